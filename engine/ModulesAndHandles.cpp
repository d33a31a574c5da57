// The engine's module registry: every step keeps the lists and their index
// in step, and a step that runs out of memory leaves both as they were.
#include "engine/ModulesAndHandles.h"

#include <new>

#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/Tracking.h"

namespace sha::modules {

TStockHogaModule* Find(TShaEngine& e, int code) {
  bool held;
  return core::RegistryIndexOf(e).Module(*core::ModuleList(e), code, &held);
}

bool Has(TShaEngine& e, int code) {
  bool held;
  core::RegistryIndexOf(e).Module(*core::ModuleList(e), code, &held);
  return held;
}

bool HasPair(TShaEngine& e, int code, HostHandle handle) {
  return core::RegistryIndexOf(e).HasPair(*core::PairList(e), code,
                                          sha::HandleToInt(handle));
}

TStockHogaModule* Create(TShaEngine& e, int code) {
  bool held;
  TStockHogaModule* found =
      core::RegistryIndexOf(e).Module(*core::ModuleList(e), code, &held);
  if (held) return found;
  if (core::ModuleList(e)->IsFull()) return nullptr;
  auto* module = new (std::nothrow) TStockHogaModule(code);
  if (module == nullptr) return nullptr;
  if (!module->Valid()) {
    delete module;
    return nullptr;
  }
  if (core::ModuleList(e)->Add(code, module) < 0) {
    delete module;
    return nullptr;
  }
  core::RegistryIndexOf(e).ModuleAdded(*core::ModuleList(e), code, module);
  return module;
}

TStockHogaModule* CreatePair(TShaEngine& e, int code, HostHandle handle) {
  const int key2 = sha::HandleToInt(handle);
  // A pair whose module was deleted by code names no module: it gets the
  // module made for the code since, or a new one (never the destroyed one),
  // so that registering it again holds a module as its answer says.
  if (core::RegistryIndexOf(e).HasPair(*core::PairList(e), code, key2))
    return Create(e, code);
  if (core::PairList(e)->IsFull()) return nullptr;
  const bool made_here = !Has(e, code);
  TStockHogaModule* module = Create(e, code);
  if (module == nullptr) return nullptr;
  // A pair that could not be registered, for want of memory, leaves no
  // module behind that it made.
  if (core::PairList(e)->Add(code, key2, module) < 0) {
    if (made_here) Delete(e, code);
    return nullptr;
  }
  core::RegistryIndexOf(e).PairAdded(*core::PairList(e), code, key2);
  return module;
}

bool Register(TShaEngine& e, int code, HostHandle handle) {
  // A registered pair whose module was deleted by code is given a new one;
  // one that cannot be made is a failure like any other.
  if (CreatePair(e, code, handle) == nullptr) return false;
  own::Track(LedgerOf(e), code);
  return true;
}

void RemoveModuleAt(TShaEngine& e, int index) {
  const int code = core::ModuleList(e)->GetKey(index);
  own::MarkUnlocated(LedgerOf(e), code);
  core::Estimate(e).BookReplaced(code);
  delete static_cast<TStockHogaModule*>(core::ModuleList(e)->GetItem(index));
  core::ModuleList(e)->Delete(index);
  core::RegistryIndexOf(e).ModuleRemoved(*core::ModuleList(e), code);
}

int Delete(TShaEngine& e, int code) {
  if (!Has(e, code)) return 0;
  RemoveModuleAt(e, core::ModuleList(e)->Find(code));
  return 1;
}

void RemovePairAt(TShaEngine& e, int index) {
  const int code = core::PairList(e)->GetKey(index);
  const int key2 = core::PairList(e)->GetKey2(index);
  core::PairList(e)->Delete(index);
  core::RegistryIndexOf(e).PairRemoved(*core::PairList(e), code, key2);
}

int DeletePair(TShaEngine& e, int code, HostHandle handle) {
  const int key2 = sha::HandleToInt(handle);
  if (!core::RegistryIndexOf(e).HasPair(*core::PairList(e), code, key2))
    return 0;
  RemovePairAt(e, core::PairList(e)->Find(code, key2));
  if (core::RegistryIndexOf(e).HasCode(*core::PairList(e), code)) return 1;
  if (Has(e, code)) RemoveModuleAt(e, core::ModuleList(e)->Find(code));
  return 2;
}

int DeleteHandle(TShaEngine& e, HostHandle handle) {
  const int key2 = sha::HandleToInt(handle);
  int removed = 0;
  for (int at = core::PairList(e)->FindKey2(key2); at >= 0;
       at = core::PairList(e)->FindKey2(key2)) {
    const int code = core::PairList(e)->GetKey(at);
    RemovePairAt(e, at);
    ++removed;
    if (!core::RegistryIndexOf(e).HasCode(*core::PairList(e), code) &&
        Has(e, code))
      RemoveModuleAt(e, core::ModuleList(e)->Find(code));
  }
  return removed;
}

int HandleList(TShaEngine& e, int code, int* handles) {
  int n = 0;
  for (int i = 0; i < core::PairList(e)->Count; ++i)
    if (core::PairList(e)->GetKey(i) == code)
      handles[n++] = core::PairList(e)->GetKey2(i);
  return n;
}

void SetDebug(TShaEngine& e, int code, int flag) {
  core::DebugSwitch(e) = flag != 0;
  if (TStockHogaModule* m = Find(e, code)) m->m_bDebug = core::DebugSwitch(e);
}

}  // namespace sha::modules
