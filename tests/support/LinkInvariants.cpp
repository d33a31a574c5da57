/*
 * Wraps the engine's link check as a gtest assertion, with its explanation of the violation as
 * failure message.
 */
#include "LinkInvariants.h"

#include "engine/LinkRules.h"
#include "engine/ShaEngine.h"

namespace shatest {

::testing::AssertionResult OwnOrderLinksHold(bool settled) {
  char why[512];
  if (sha::core::LinksHold(TheEngine(), settled, why, sizeof why))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

}  // namespace shatest
