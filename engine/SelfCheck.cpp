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

#include "engine/StockHogaModule.h"
#include "orderbook/BlockCheck.h"

namespace sha::core {
namespace {

int g_next = 0;    // the slot of the module checked fully next
int g_paused = 0;  // live SelfCheckPause objects

// The analyses keep the lump rule; links past a queue's end are looked for
// in the full check only, as they cost a walk of every slot.
void CheckModule(const ModuleState& m, unsigned rules) {
  char why[160];
  if (m.m_pIndex == nullptr ||
      book::TableHolds(m.m_pIndex, rules, why, sizeof why))
    return;
  std::fprintf(stderr, "sha: the table of %d breaks a rule: %s\n", m.m_code,
               why);
  std::abort();
}

}  // namespace

bool SelfChecking() { return true; }
SelfCheckPause::SelfCheckPause() { ++g_paused; }
SelfCheckPause::~SelfCheckPause() { --g_paused; }

void CheckAfterCall(TShaEngine& engine, const ModuleState* changed) {
  if (g_paused > 0) return;
  if (changed != nullptr) CheckModule(*changed, book::kLumpRule);
  const TzList& modules = *ModuleList(engine);
  if (modules.Count == 0) return;
  if (g_next >= modules.Count) g_next = 0;
  if (const auto* m =
          static_cast<const TStockHogaModule*>(modules.GetItem(g_next++)))
    CheckModule(*m, book::kEveryRule);
}

}  // namespace sha::core

#endif
