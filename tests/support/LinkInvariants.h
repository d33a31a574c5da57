// The two-way link between queue entries and own orders, checked over the
// whole engine: an entry links at most one live registered order, an order
// is linked from at most one entry, in the level of its own price, and the
// order's trace names that entry's time.
#pragma once

#include <gtest/gtest.h>

namespace shatest {

// settled: also every registered order whose trace says it is linked is
// linked somewhere (true right after a tracking run; a zeroed level leaves
// orders claiming a link until the next run).
::testing::AssertionResult OwnOrderLinksHold(bool settled = true);

}  // namespace shatest
