#include "engine/SelfCheck.h"

#if !defined(SHA_SELF_CHECK)

namespace sha::core {

bool SelfChecking() { return false; }
SelfCheckPause::SelfCheckPause() = default;
SelfCheckPause::~SelfCheckPause() = default;

}  // namespace sha::core

#else

#include <cstdio>
#include <cstdlib>

#include "engine/LinkRules.h"
#include "engine/ModuleRules.h"
#include "engine/StockHogaModule.h"
#include "flow/WatchRules.h"
#include "orderbook/BlockCheck.h"

namespace sha::core {
namespace {

int g_next = 0;    // the slot of the module checked fully next
int g_paused = 0;  // live SelfCheckPause objects
long g_calls = 0;  // calls since the whole engine was last checked

[[noreturn]] void Stop(const char* what, const char* why) {
  std::fprintf(stderr, "sha: %s breaks a rule: %s\n", what, why);
  std::abort();
}

// The analyses keep the lump rule; links past a queue's end are looked for
// in the full check only, as they cost a walk of every slot.
// The extent beside the marks is held in the full check, where the walk
// of every level is paid for anyway.
void CheckModule(const ModuleState& m, unsigned rules) {
  char why[160];
  if (m.m_pIndex == nullptr ||
      (book::TableHolds(m.m_pIndex, rules, why, sizeof why) &&
       (rules != book::kEveryRule || book::ExtentHolds(m, why, sizeof why))))
    return;
  std::fprintf(stderr, "sha: the table of %d breaks a rule: %s\n", m.m_code,
               why);
  std::abort();
}

// The registry and the links span the whole engine: they are checked once
// every n calls, n the modules, registrations and records the engine
// holds, so a call pays for about one of those's share, as the tables do.
void CheckWholeEngine(const TShaEngine& engine) {
  long held = 1;
  for (const TzList* list : {ModuleList(engine), PairList(engine),
                             OpenList(engine), SentList(engine),
                             AcceptedList(engine)})
    if (list != nullptr) held += list->Count;
  if (++g_calls < held) return;
  g_calls = 0;
  char why[256];
  if (!RegistryHolds(engine, why, sizeof why)) Stop("the module registry", why);
  if (!LinksHold(engine, false, why, sizeof why)) Stop("an own-order link", why);
}

}  // namespace

bool SelfChecking() { return true; }
SelfCheckPause::SelfCheckPause() { ++g_paused; }
SelfCheckPause::~SelfCheckPause() { --g_paused; }

void CheckAfterCall(TShaEngine& engine, const ModuleState* changed) {
  if (g_paused > 0) return;
  if (changed != nullptr) CheckModule(*changed, book::kLumpRule);
  CheckWholeEngine(engine);
  const TzList& modules = *ModuleList(engine);
  if (modules.Count == 0) return;
  if (g_next >= modules.Count) g_next = 0;
  const int code = modules.GetKey(g_next);
  if (const auto* m =
          static_cast<const TStockHogaModule*>(modules.GetItem(g_next++))) {
    CheckModule(*m, book::kEveryRule);
    char why[256];
    // A host may write a watch's filter (it counts by it from then on).
    if (!flow::WatchesHold(*m, code, flow::kWatchLists, why, sizeof why))
      Stop("a flow watch", why);
  }
}

}  // namespace sha::core

#endif
