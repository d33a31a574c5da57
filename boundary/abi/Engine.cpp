// Construction and destruction of the engine, and its members for the
// module registry and the log.
#include <cstdarg>

#include "base/Log.h"
#include "engine/ModuleRegistry.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"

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
  if (sha::link::Installed() == &m_links) sha::link::Install(nullptr);
}

// ---- the module registry (engine/ModuleRegistry.cpp) ----
namespace modules = sha::modules;

TStockHogaModule* TShaEngine::GetSHAModule(int code) {
  return modules::Find(*this, code);
}
bool TShaEngine::IsExistsCodeSHA(int code) { return modules::Has(*this, code); }
bool TShaEngine::IsExistsCodeSHA(int code, HostHandle handle) {
  return modules::HasPair(*this, code, handle);
}
TStockHogaModule* TShaEngine::CreateSHAModule(int code) {
  return modules::Create(*this, code);
}
TStockHogaModule* TShaEngine::CreateSHAModule(int code, HostHandle handle) {
  return modules::CreatePair(*this, code, handle);
}
void TShaEngine::RemoveModuleAt(int index) {
  modules::RemoveModuleAt(*this, index);
}
int TShaEngine::DeleteSHAModule(int code) {
  return modules::Delete(*this, code);
}
void TShaEngine::RemovePairAt(int index) {
  modules::RemovePairAt(*this, index);
}
int TShaEngine::DeleteSHAModule(int code, HostHandle handle) {
  return modules::DeletePair(*this, code, handle);
}
int TShaEngine::DeleteSHAModule(HostHandle handle) {
  return modules::DeleteHandle(*this, handle);
}
int TShaEngine::GetHandleList(int code, int* handles) {
  return modules::HandleList(*this, code, handles);
}
void TShaEngine::SetDebug(int code, int flag) {
  modules::SetDebug(*this, code, flag);
}

// The engine's debug log behind its switch; variadic, so it cannot forward.
void TShaEngine::LogWrite(const char* fmt, ...) {
  if (!m_bDebug) return;
  std::va_list args;
  va_start(args, fmt);
  sha::log::WriteV(fmt, args);
  va_end(args);
}
