// The engine's own-order state lent to ownorders/ as a ledger.
#include "engine/ModulesAndHandles.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "estimate/EstimateHooks.h"

namespace sha {
namespace {

// Lends the engine's order state to the own-order code as pointers, together with the estimate
// hooks and ModuleOfCode, a callback that gets the engine back through the untyped pointer stored
// beside it.
ModuleState* ModuleOfCode(void* engine, int code) {
  return modules::Find(*static_cast<TShaEngine*>(engine), code);
}

}  // namespace

// The ledger points into e and back to it, so e must outlive it.
own::Ledger LedgerOf(TShaEngine& e) {
  return own::Ledger{core::SentList(e),
                     core::AcceptedList(e),
                     core::OpenList(e),
                     &core::OpenByCode(e),
                     &core::SentWaiting(e),
                     &core::AcceptedWaiting(e),
                     &core::OpenListLoaded(e),
                     &core::DebugSwitch(e),
                     &ModuleOfCode,
                     &e,
                     est::HooksOf(core::Estimate(e))};
}

}  // namespace sha
