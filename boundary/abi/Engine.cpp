// The engine's members hosts link by name: construction and destruction,
// and one-line forwards to the core (the module registry, packet dispatch,
// block loads, code conversion, the dump and the log); the own-order
// members are in EngineOwnOrders.cpp.
#include <cstdarg>

#include "base/Link.h"
#include "engine/BlockLoad.h"
#include "engine/CodeConv.h"
#include "engine/EngineLog.h"
#include "engine/ModulesAndHandles.h"
#include "engine/PacketDispatch.h"
#include "engine/ShaEngine.h"
#include "engine/StateDump.h"
#include "engine/StockHogaModule.h"

TShaEngine::TShaEngine()
    : m_pOrder(nullptr),
      m_pJubsu(nullptr),
      m_pMiche(nullptr),
      m_pShaModule(new TzList),
      m_pShaHandle(new TzList),
      m_bDebug(false),
      m_nMicheSet(0) {
  // What is installed is the address of a member, so it is good only while this engine lives; the
  // destructor has to take it out again.
  sha::link::Install(&m_links);
  m_pOrder = new TzList;
  m_pJubsu = new TzList;
  m_pMiche = new TzList;
}

TShaEngine::~TShaEngine() {
  // The records are freed while the list still exists, because the list is what leads to them;
  // only then is the list itself deleted.
  ClearList(m_pOrder);
  delete m_pOrder;
  ClearList(m_pJubsu);
  delete m_pJubsu;
  ClearList(m_pMiche);
  delete m_pMiche;
  delete m_pShaHandle;
  // The engine owns its modules. The cast gives delete the real type, so the module's destructor
  // runs, and the loop must finish before the list goes.
  for (int i = 0; i < m_pShaModule->Count; ++i)
    delete static_cast<TStockHogaModule*>(m_pShaModule->GetItem(i));
  delete m_pShaModule;
  m_pOrder = m_pJubsu = m_pMiche = m_pShaHandle = m_pShaModule = nullptr;
  // Another engine may have installed its own table since. If A is built and then B, destroying A
  // finds B's table in place and leaves it there.
  if (sha::link::Installed() == &m_links) sha::link::Install(nullptr);
}

// ---- the module registry (engine/ModulesAndHandles.cpp) ----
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
// Only the argument's type separates this overload from the one that takes a code: a plain int
// picks that one, so the caller must pass a real HostHandle.
int TShaEngine::DeleteSHAModule(HostHandle handle) {
  return modules::DeleteHandle(*this, handle);
}
int TShaEngine::GetHandleList(int code, int* handles) {
  return modules::HandleList(*this, code, handles);
}
void TShaEngine::SetDebug(int code, int flag) {
  modules::SetDebug(*this, code, flag);
}

// ---- packets (engine/PacketDispatch.cpp) ----
void TShaEngine::UpdateHoga(_sha_hoga_packet* packet) {
  sha::dispatch::Hoga(*this, packet);
}
void TShaEngine::UpdateSise(_sha_sise_packet* packet) {
  sha::dispatch::Sise(*this, packet);
}
void TShaEngine::UpdateFOHoga(_sha_fo_hoga_packet* packet) {
  sha::dispatch::FoHoga(*this, packet);
}
void TShaEngine::UpdateFOSise(_sha_fo_hoga_packet* packet) {
  sha::dispatch::FoSise(*this, packet);
}

// ---- block loads (engine/BlockLoad.cpp) ----
bool TShaEngine::LoadBlock(TStockHogaModule* module, _sha_data* block) {
  return sha::blocks::Load(*this, module, block);
}
void TShaEngine::SetShaData(_sha_data* block) {
  sha::blocks::LoadByCode(*this, block);
}

// ---- code conversion (engine/CodeConv.cpp) ----
char* TShaEngine::asciiTocode_set(char c, char* out) {
  // Writes up to two characters and a zero byte, so out needs room for three: '7' gives 07, 'C'
  // gives 12, and a character that is neither digit nor capital gives an empty text.
  return sha::code::LetterPlace(c, out);
}
// The digits run on across the skipped letters: 'H' gives '3' and 'J' gives '4'. A character that
// is no year letter comes back unchanged.
char TShaEngine::fo_yearcode_set(char c) { return sha::code::YearDigit(c); }
int TShaEngine::ksc2anchor(const char* text, char kind) {
  // For kind '1' the text 123456 becomes 1, 12345 and 06, so 11234506. A wrong length, an unknown
  // kind or a null text gives -1, but a lower-case last letter leaves a shorter number.
  return sha::code::CodeOfText(text, kind);
}
char* TShaEngine::str_trim_right(char* s, char c) {
  return sha::code::TrimRight(s, c);
}

// ---- diagnostics (engine/StateDump.cpp, engine/EngineLog.cpp) ----
void TShaEngine::SetLogging(int code, int filter, HostHandle handle, int flag) {
  sha::dump::WriteModule(*this, code, filter, handle, flag);
}

// Variadic, so it forwards its list.
void TShaEngine::LogWrite(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  sha::core::LogV(*this, fmt, args);
  va_end(args);
}
