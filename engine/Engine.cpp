// Construction, destruction and the module registry of the engine.
#include <cstdarg>
#include <new>

#include "base/Log.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"

// Builds and tears down the engine's lists and keeps the registry that ties instrument codes and
// host handles to modules. m_pShaModule owns the modules, m_pShaHandle records which (code,
// handle) pairs use them, and m_registryIndex answers lookups on both. A pair is registered only
// once its module exists, and removing the last pair of a code destroys the module. Each change is
// made on the list first and then reported to the index, which relies on that order.
TShaEngine::TShaEngine()
    : m_pOrder(nullptr),
      m_pJubsu(nullptr),
      m_pMiche(nullptr),
      m_pShaModule(new TzList),
      m_pShaHandle(new TzList),
      m_bDebug(false),
      m_nMicheSet(0) {
  sha::link::Install(&m_links);
  m_pOrder = new TzList;
  m_pJubsu = new TzList;
  m_pMiche = new TzList;
}

TShaEngine::~TShaEngine() {
  ClearList(m_pOrder);
  delete m_pOrder;
  ClearList(m_pJubsu);
  delete m_pJubsu;
  ClearList(m_pMiche);
  delete m_pMiche;
  delete m_pShaHandle;
  for (int i = 0; i < m_pShaModule->Count; ++i)
    delete static_cast<TStockHogaModule*>(m_pShaModule->GetItem(i));
  delete m_pShaModule;
  m_pOrder = m_pJubsu = m_pMiche = m_pShaHandle = m_pShaModule = nullptr;
  // The table is withdrawn last, after the lists and modules are gone, and only if it is still
  // this engine's, so one installed since by another engine stays.
  if (sha::link::Installed() == &m_links) sha::link::Install(nullptr);
}

TStockHogaModule* TShaEngine::GetSHAModule(int code) {
  bool held;
  return m_registryIndex.Module(*m_pShaModule, code, &held);
}

bool TShaEngine::IsExistsCodeSHA(int code) {
  bool held;
  m_registryIndex.Module(*m_pShaModule, code, &held);
  return held;
}

bool TShaEngine::IsExistsCodeSHA(int code, HostHandle handle) {
  return m_registryIndex.HasPair(*m_pShaHandle, code, sha::HandleToInt(handle));
}

TStockHogaModule* TShaEngine::CreateSHAModule(int code) {
  bool held;
  TStockHogaModule* found = m_registryIndex.Module(*m_pShaModule, code, &held);
  if (held) return found;
  // Room is checked before anything is built. Until Add succeeds no list owns the module, so each
  // failure below deletes it here.
  if (m_pShaModule->IsFull()) return nullptr;
  auto* module = new (std::nothrow) TStockHogaModule(code);
  if (module == nullptr) return nullptr;
  if (!module->Valid()) {
    delete module;
    return nullptr;
  }
  if (m_pShaModule->Add(code, module) < 0) {
    delete module;
    return nullptr;
  }
  m_registryIndex.ModuleAdded(*m_pShaModule, code, module);
  return module;
}

TStockHogaModule* TShaEngine::CreateSHAModule(int code, HostHandle handle) {
  const int key2 = sha::HandleToInt(handle);
  // A pair whose module was deleted by code names no module; it is given the
  // module made for the code since, if any, never the destroyed one.
  if (m_registryIndex.HasPair(*m_pShaHandle, code, key2))
    return GetSHAModule(code);
  if (m_pShaHandle->IsFull()) return nullptr;
  // Must be asked before the module is made: afterwards the code exists either way, and a failed
  // registration would delete a module others already use.
  const bool made_here = !IsExistsCodeSHA(code);
  TStockHogaModule* module = CreateSHAModule(code);
  if (module == nullptr) return nullptr;
  // A pair that could not be registered, for want of memory, leaves no
  // module behind that it made.
  if (m_pShaHandle->Add(code, key2, module) < 0) {
    if (made_here) DeleteSHAModule(code);
    return nullptr;
  }
  m_registryIndex.PairAdded(*m_pShaHandle, code, key2);
  return module;
}

// The code is read before its slot goes, and TraceClear and BookReplaced run while the module is
// still registered. ModuleRemoved follows Delete because the index expects the list's version to
// have moved by one.
void TShaEngine::RemoveModuleAt(int index) {
  const int code = m_pShaModule->GetKey(index);
  TraceClear(code);
  m_estimate.BookReplaced(code);
  delete static_cast<TStockHogaModule*>(m_pShaModule->GetItem(index));
  m_pShaModule->Delete(index);
  m_registryIndex.ModuleRemoved(*m_pShaModule, code);
}

int TShaEngine::DeleteSHAModule(int code) {
  if (!IsExistsCodeSHA(code)) return 0;
  RemoveModuleAt(m_pShaModule->Find(code));
  return 1;
}

void TShaEngine::RemovePairAt(int index) {
  const int code = m_pShaHandle->GetKey(index);
  const int key2 = m_pShaHandle->GetKey2(index);
  m_pShaHandle->Delete(index);
  m_registryIndex.PairRemoved(*m_pShaHandle, code, key2);
}

// Gives 0 for an unknown pair, 1 while other handles keep the code, and 2 when the last pair went.
// With handles A and B on one code, removing A gives 1; removing B then gives 2 and destroys the
// module.
int TShaEngine::DeleteSHAModule(int code, HostHandle handle) {
  const int key2 = sha::HandleToInt(handle);
  if (!m_registryIndex.HasPair(*m_pShaHandle, code, key2)) return 0;
  RemovePairAt(m_pShaHandle->Find(code, key2));
  if (m_registryIndex.HasCode(*m_pShaHandle, code)) return 1;
  if (IsExistsCodeSHA(code)) RemoveModuleAt(m_pShaModule->Find(code));
  return 2;
}

int TShaEngine::DeleteSHAModule(HostHandle handle) {
  const int key2 = sha::HandleToInt(handle);
  int removed = 0;
  // A removal can change slot numbers, so the handle is looked up afresh each time. The result
  // counts pairs, not modules.
  for (int at = m_pShaHandle->FindKey2(key2); at >= 0;
       at = m_pShaHandle->FindKey2(key2)) {
    const int code = m_pShaHandle->GetKey(at);
    RemovePairAt(at);
    ++removed;
    if (!m_registryIndex.HasCode(*m_pShaHandle, code) && IsExistsCodeSHA(code))
      RemoveModuleAt(m_pShaModule->Find(code));
  }
  return removed;
}

// handles needs room for one int per pair of the code.
int TShaEngine::GetHandleList(int code, int* handles) {
  int n = 0;
  for (int i = 0; i < m_pShaHandle->Count; ++i)
    if (m_pShaHandle->GetKey(i) == code)
      handles[n++] = m_pShaHandle->GetKey2(i);
  return n;
}

void TShaEngine::SetDebug(int code, int flag) {
  // The switch is engine-wide and changes even when no module has the code.
  m_bDebug = flag != 0;
  if (TStockHogaModule* m = GetSHAModule(code)) m->m_bDebug = m_bDebug;
}

void TShaEngine::LogWrite(const char* fmt, ...) {
  if (!m_bDebug) return;
  std::va_list args;
  va_start(args, fmt);
  sha::log::WriteV(fmt, args);
  va_end(args);
}
