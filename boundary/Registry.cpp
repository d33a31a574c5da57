/*
 * Creates, finds, loads and deletes the engine's per-code modules for the host. Calls that create,
 * load or delete are captured before any check, so refused ones are recorded too; then refused
 * codes are turned away and the rest go to the shared engine. A module can be addressed by its
 * code alone or through a code and handle pair. Where a block is loaded, SetMySeqNo comes after
 * the load.
 */
#include "boundary/Registry.h"

#include "base/Capacity.h"
#include "base/Log.h"
#include "base/Recording.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "orderbook/BlockCheck.h"

namespace sha::registry {

int IsExist(int code) {
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kIsExistCodeError, code);
    return 0;
  }
  if (TheEngine().IsExistsCodeSHA(code)) return 1;
  ShaLogWrite(text::kIsExistNoModule, code);
  return 0;
}

int Create(int code, _sha_data* block) {
  capture::Create(code, block);
  TShaEngine& engine = TheEngine();
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kCreateCodeError, code);
    return 0;
  }
  // Tested before the block is looked at, so an existing code logs kCreateExists even when its
  // block would also be refused.
  if (engine.IsExistsCodeSHA(code)) {
    ShaLogWrite(text::kCreateExists, code);
    return 0;
  }
  // A block that could not have come from this library would lead later
  // packets outside the levels: nothing is created for it.
  if (block != nullptr && !book::IsProducibleBlock(*block)) {
    ShaLogWrite(text::kCreateBlockRefused, code);
    return 0;
  }
  TStockHogaModule* module = engine.CreateSHAModule(code);
  if (module == nullptr) {
    ShaLogWrite(text::kCreateFailed, code);
    return 0;
  }
  // Without a block the new module stays as CreateSHAModule left it, and SetMySeqNo is not called.
  if (block != nullptr) {
    engine.LoadBlock(module, block);
    engine.SetMySeqNo(code);
  }
  ShaLogWrite(text::kCreateDone, code);
  return 1;
}

int CreateByHandle(int code, int handle) {
  capture::CreateByHandle(code, handle);
  TShaEngine& engine = TheEngine();
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kCreateByHandleError, code, handle);
    return -1;
  }
  const HostHandle h = HandleFromInt(handle);
  // Read before CreateSHAModule, since that call may itself register the pair and the earlier
  // state would be lost. If the pair was registered and the creation returns null, the test below
  // is true && false, so the call goes on and returns 1; an unregistered pair gives true && true
  // and returns 0.
  const bool registered = engine.IsExistsCodeSHA(code, h);
  // A registered pair answers 1 even when its module was deleted by code.
  if (engine.CreateSHAModule(code, h) == nullptr && !registered) {
    ShaLogWrite(text::kCreateByHandleError, code, handle);
    return 0;
  }
  engine.SetMySeqNo(code);
  ShaLogWrite(text::kCreateByHandleOk, code, handle);
  return 1;
}

int Delete(int code) {
  capture::Delete(code);
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kDeleteError, code);
    return 0;
  }
  // Logged ahead of the deletion, so the line does not prove that a module was there; the engine's
  // return value carries the outcome.
  ShaLogWrite(text::kDeleteOk, code);
  return TheEngine().DeleteSHAModule(code);
}

int DeleteByHandle(int code, int handle) {
  capture::DeleteByHandle(code, handle);
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kDeleteByHandleError, code, handle);
    return -1;
  }
  ShaLogWrite(text::kDeleteByHandleOk, code, handle);
  return TheEngine().DeleteSHAModule(code, HandleFromInt(handle));
}

int DeleteAllByHandle(int handle) {
  capture::DeleteAllByHandle(handle);
  ShaLogWrite(text::kDeleteAllByHandle, handle);
  // The converted handle must be passed, not the plain int: Delete calls the same name with an
  // int, and there it means a code.
  return TheEngine().DeleteSHAModule(HandleFromInt(handle));
}

int GetHandleList(int code, int* handles) {
  if (IsRefusedCode(code) || handles == nullptr) return 0;
  return TheEngine().GetHandleList(code, handles);
}

int IsExistByHandle(int code, int handle) {
  if (IsRefusedCode(code)) return 0;
  return TheEngine().IsExistsCodeSHA(code, HandleFromInt(handle)) ? 1 : 0;
}

int CreateDummy(int code) {
  capture::CreateDummy(code);
  // CreateSHAModule runs only for an accepted code, because || stops at the first true test.
  if (IsRefusedCode(code) || TheEngine().CreateSHAModule(code) == nullptr) {
    ShaLogWrite(text::kCreateDummyError, code);
    return 0;
  }
  ShaLogWrite(text::kCreateDummyOk, code);
  return 1;
}

void Set(int code, _sha_data* block) {
  capture::Set(code, block);
  TShaEngine& engine = TheEngine();
  if (IsRefusedCode(code) || block == nullptr) return;
  TStockHogaModule* module = engine.GetSHAModule(code);
  if (module == nullptr) return;
  if (!engine.LoadBlock(module, block)) {
    ShaLogWrite(text::kSetBlockRefused, code);
    return;
  }
  // Reached only after an accepted load; a refused block has already returned with its log line.
  engine.SetMySeqNo(code);
}

_sha_data* Get(int code) {
  if (IsRefusedCode(code)) return nullptr;
  TStockHogaModule* module = TheEngine().GetSHAModule(code);
  return module == nullptr ? nullptr : module->m_pData;
}

}  // namespace sha::registry
