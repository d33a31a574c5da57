// Dropping the levels that vanished from between the visible prices of one
// side of a packet.
#pragma once

#include "orderbook/AnalysisHooks.h"
#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::book {

// side 1 reads the ask prices of kos, any other the bid prices; the levels
// strictly between two of them go, and then hooks.levels_moved runs. A
// null kos changes nothing.
//
// slots, when given (kQuoteLevels of them), holds where the side's
// analysis just found each shown price, -1 where it found none: the
// analysis looked for the same prices with the same hints on the same
// table, so until a level is dropped those are the levels a search finds.
void DropVanishedLevels(ModuleState& m, int side, _sha_packet* kos,
                        const AnalysisHooks& hooks, const int* slots = nullptr);

}  // namespace sha::book
