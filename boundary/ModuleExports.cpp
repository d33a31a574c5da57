// Module registry exports: each records the call, checks and logs what the
// host passed, and makes one call into the engine's registry.
#include "base/Capacity.h"
#include "base/Export.h"
#include "base/Log.h"
#include "base/LogTexts.h"
#include "base/Recording.h"
#include "engine/BlockLoad.h"
#include "engine/ModulesAndHandles.h"
#include "engine/SelfCheck.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "orderbook/BlockCheck.h"
#include "sha.h"

namespace modules = sha::modules;
namespace text = sha::text;
using sha::HandleFromInt;
using sha::IsRefusedCode;

extern "C" {

int sha_is_exist(int code) {
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kIsExistCodeError, code);
    return 0;
  }
  // Only an accepted code without a module gets past this line, so the log tells the two zero
  // results apart.
  if (modules::Has(TheEngine(), code)) return 1;
  ShaLogWrite(text::kIsExistNoModule, code);
  return 0;
}

int sha_create(int code, _sha_data* block) {
  sha::capture::Create(code, block);
  // Built before the checks and given a name, so it lives until the function returns and its
  // destructor runs on each early return too.
  const sha::core::CheckOnReturn checked(TheEngine());
  TShaEngine& engine = TheEngine();
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kCreateCodeError, code);
    return 0;
  }
  // An existing module counts as a failure, so creating again cannot replace its block; sha_set is
  // the call that loads into a module already there.
  if (modules::Has(engine, code)) {
    ShaLogWrite(text::kCreateExists, code);
    return 0;
  }
  // A block that could not have come from this library would lead later
  // packets outside the levels: nothing is created for it.
  if (block != nullptr && !sha::book::IsProducibleBlock(*block)) {
    ShaLogWrite(text::kCreateBlockRefused, code);
    return 0;
  }
  // The block may still be null here, since the test above lets null through.
  if (sha::blocks::CreateLoaded(engine, code, block) == nullptr) {
    ShaLogWrite(text::kCreateFailed, code);
    return 0;
  }
  ShaLogWrite(text::kCreateDone, code);
  return 1;
}

int sha_create_by_handle(int code, int handle) {
  sha::capture::CreateByHandle(code, handle);
  const sha::core::CheckOnReturn checked(TheEngine());
  // A refused code gives -1 and a failed registration 0, though both write the same log text.
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kCreateByHandleError, code, handle);
    return -1;
  }
  if (!modules::Register(TheEngine(), code, HandleFromInt(handle))) {
    ShaLogWrite(text::kCreateByHandleError, code, handle);
    return 0;
  }
  ShaLogWrite(text::kCreateByHandleOk, code, handle);
  return 1;
}

int sha_delete(int code) {
  sha::capture::Delete(code);
  const sha::core::CheckOnReturn checked(TheEngine());
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kDeleteError, code);
    return 0;
  }
  // Written before the deletion, so the line shows only that the code was accepted; the outcome is
  // in the value returned by the registry.
  ShaLogWrite(text::kDeleteOk, code);
  return modules::Delete(TheEngine(), code);
}

int sha_delete_by_handle(int code, int handle) {
  sha::capture::DeleteByHandle(code, handle);
  const sha::core::CheckOnReturn checked(TheEngine());
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kDeleteByHandleError, code, handle);
    return -1;
  }
  ShaLogWrite(text::kDeleteByHandleOk, code, handle);
  return modules::DeletePair(TheEngine(), code, HandleFromInt(handle));
}

// No code is involved, so nothing is refused: the handle alone goes to the registry, and its
// result comes back unchanged.
int sha_delete_all_by_handle(int handle) {
  sha::capture::DeleteAllByHandle(handle);
  const sha::core::CheckOnReturn checked(TheEngine());
  ShaLogWrite(text::kDeleteAllByHandle, handle);
  return modules::DeleteHandle(TheEngine(), HandleFromInt(handle));
}

// No buffer size is passed on, so the caller must give handles enough room for whatever HandleList
// writes.
int sha_get_handle_list(int code, int* handles) {
  if (IsRefusedCode(code) || handles == nullptr) return 0;
  return modules::HandleList(TheEngine(), code, handles);
}

int sha_is_exist_by_handle(int code, int handle) {
  if (IsRefusedCode(code)) return 0;
  return modules::HasPair(TheEngine(), code, HandleFromInt(handle)) ? 1 : 0;
}

// There is no test for an existing module as in sha_create; the code goes straight to Create, and
// a non-null answer counts as success.
int sha_create_dummy(int code) {
  sha::capture::CreateDummy(code);
  const sha::core::CheckOnReturn checked(TheEngine());
  // The || stops at a refused code, so Create is not called for one; both failures share the log
  // text and the result 0.
  if (IsRefusedCode(code) || modules::Create(TheEngine(), code) == nullptr) {
    ShaLogWrite(text::kCreateDummyError, code);
    return 0;
  }
  ShaLogWrite(text::kCreateDummyOk, code);
  return 1;
}

void sha_set(int code, _sha_data* block) {
  sha::capture::Set(code, block);
  const sha::core::CheckOnReturn checked(TheEngine());
  if (IsRefusedCode(code) || block == nullptr) return;
  TShaEngine& engine = TheEngine();
  TStockHogaModule* module = modules::Find(engine, code);
  // A missing module is not made, and the call ends without a log line; only a block that
  // LoadTracked turns down is logged.
  if (module == nullptr) return;
  if (!sha::blocks::LoadTracked(engine, code, module, block))
    ShaLogWrite(text::kSetBlockRefused, code);
}

_sha_data* sha_get(int code) {
  if (IsRefusedCode(code)) return nullptr;
  TStockHogaModule* module = modules::Find(TheEngine(), code);
  // The pointer the module itself holds, not a copy, so later changes to that block show through
  // it.
  return module == nullptr ? nullptr : module->m_pData;
}

}  // extern "C"
