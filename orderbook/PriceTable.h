// The 30-level price table of a module: finding, inserting and zeroing
// levels. Occupied levels come first, in strictly descending price; empty
// levels (price 0) follow.
#pragma once

#include "base/Quantities.h"
#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::book {

// The level holding a positive price, walking from the top and stopping at
// the first empty slot; null for a price <= 0 or one not held.
_sha_index* LevelOf(ModuleState& m, Price price);

// A freshly cleared level for a price the table does not hold, inserted in
// order, lump_flag set; the level at the far end of the table from the
// insertion point gives way. Null for a price <= 0.
_sha_index* InsertLevel(ModuleState& m, Price price);

// Zero bytes over a whole level, links included, without releasing them:
// tracking finds those orders unlinked and locates them again. An index
// outside the table changes nothing.
void ZeroLevelAt(ModuleState& m, int index);
void ZeroLevel(_sha_index* level);

}  // namespace sha::book
