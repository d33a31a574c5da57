// The engine's own-order state lent to ownorders/ as a ledger.
#include "engine/ModuleRegistry.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"

namespace sha {
namespace {

ModuleState* ModuleOfCode(void* engine, int code) {
  return modules::Find(*static_cast<TShaEngine*>(engine), code);
}

}  // namespace

own::Ledger LedgerOf(TShaEngine& e) {
  return own::Ledger{e.m_pOrder,        e.m_pJubsu,        e.m_pMiche,
                     &e.m_micheIndex,  &e.m_orderWaiting, &e.m_jubsuWaiting,
                     &e.m_nMicheSet,   &e.m_bDebug,       &ModuleOfCode,
                     &e,               &e.m_estimate};
}

}  // namespace sha
