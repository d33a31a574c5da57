// The engine's module registry: every step keeps the lists and their index
// in step, and a step that runs out of memory leaves both as they were.
#include "engine/ModuleRegistry.h"

#include <new>

#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/Tracking.h"

namespace sha::modules {

TStockHogaModule* Find(TShaEngine& e, int code) {
  bool held;
  return e.m_registryIndex.Module(*e.m_pShaModule, code, &held);
}

bool Has(TShaEngine& e, int code) {
  bool held;
  e.m_registryIndex.Module(*e.m_pShaModule, code, &held);
  return held;
}

bool HasPair(TShaEngine& e, int code, HostHandle handle) {
  return e.m_registryIndex.HasPair(*e.m_pShaHandle, code,
                                   sha::HandleToInt(handle));
}

TStockHogaModule* Create(TShaEngine& e, int code) {
  bool held;
  TStockHogaModule* found =
      e.m_registryIndex.Module(*e.m_pShaModule, code, &held);
  if (held) return found;
  if (e.m_pShaModule->IsFull()) return nullptr;
  auto* module = new (std::nothrow) TStockHogaModule(code);
  if (module == nullptr) return nullptr;
  if (!module->Valid()) {
    delete module;
    return nullptr;
  }
  if (e.m_pShaModule->Add(code, module) < 0) {
    delete module;
    return nullptr;
  }
  e.m_registryIndex.ModuleAdded(*e.m_pShaModule, code, module);
  return module;
}

TStockHogaModule* CreatePair(TShaEngine& e, int code, HostHandle handle) {
  const int key2 = sha::HandleToInt(handle);
  // A pair whose module was deleted by code names no module; it is given the
  // module made for the code since, if any, never the destroyed one.
  if (e.m_registryIndex.HasPair(*e.m_pShaHandle, code, key2))
    return Find(e, code);
  if (e.m_pShaHandle->IsFull()) return nullptr;
  const bool made_here = !Has(e, code);
  TStockHogaModule* module = Create(e, code);
  if (module == nullptr) return nullptr;
  // A pair that could not be registered, for want of memory, leaves no
  // module behind that it made.
  if (e.m_pShaHandle->Add(code, key2, module) < 0) {
    if (made_here) Delete(e, code);
    return nullptr;
  }
  e.m_registryIndex.PairAdded(*e.m_pShaHandle, code, key2);
  return module;
}

bool Register(TShaEngine& e, int code, HostHandle handle) {
  const bool registered = HasPair(e, code, handle);
  // A registered pair answers even when its module was deleted by code.
  if (CreatePair(e, code, handle) == nullptr && !registered) return false;
  own::Track(LedgerOf(e), code);
  return true;
}

void RemoveModuleAt(TShaEngine& e, int index) {
  const int code = e.m_pShaModule->GetKey(index);
  own::MarkUnlocated(LedgerOf(e), code);
  e.m_estimate.BookReplaced(code);
  delete static_cast<TStockHogaModule*>(e.m_pShaModule->GetItem(index));
  e.m_pShaModule->Delete(index);
  e.m_registryIndex.ModuleRemoved(*e.m_pShaModule, code);
}

int Delete(TShaEngine& e, int code) {
  if (!Has(e, code)) return 0;
  RemoveModuleAt(e, e.m_pShaModule->Find(code));
  return 1;
}

void RemovePairAt(TShaEngine& e, int index) {
  const int code = e.m_pShaHandle->GetKey(index);
  const int key2 = e.m_pShaHandle->GetKey2(index);
  e.m_pShaHandle->Delete(index);
  e.m_registryIndex.PairRemoved(*e.m_pShaHandle, code, key2);
}

int DeletePair(TShaEngine& e, int code, HostHandle handle) {
  const int key2 = sha::HandleToInt(handle);
  if (!e.m_registryIndex.HasPair(*e.m_pShaHandle, code, key2)) return 0;
  RemovePairAt(e, e.m_pShaHandle->Find(code, key2));
  if (e.m_registryIndex.HasCode(*e.m_pShaHandle, code)) return 1;
  if (Has(e, code)) RemoveModuleAt(e, e.m_pShaModule->Find(code));
  return 2;
}

int DeleteHandle(TShaEngine& e, HostHandle handle) {
  const int key2 = sha::HandleToInt(handle);
  int removed = 0;
  for (int at = e.m_pShaHandle->FindKey2(key2); at >= 0;
       at = e.m_pShaHandle->FindKey2(key2)) {
    const int code = e.m_pShaHandle->GetKey(at);
    RemovePairAt(e, at);
    ++removed;
    if (!e.m_registryIndex.HasCode(*e.m_pShaHandle, code) && Has(e, code))
      RemoveModuleAt(e, e.m_pShaModule->Find(code));
  }
  return removed;
}

int HandleList(TShaEngine& e, int code, int* handles) {
  int n = 0;
  for (int i = 0; i < e.m_pShaHandle->Count; ++i)
    if (e.m_pShaHandle->GetKey(i) == code)
      handles[n++] = e.m_pShaHandle->GetKey2(i);
  return n;
}

void SetDebug(TShaEngine& e, int code, int flag) {
  e.m_bDebug = flag != 0;
  if (TStockHogaModule* m = Find(e, code)) m->m_bDebug = e.m_bDebug;
}

}  // namespace sha::modules
