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
void DropVanishedLevels(ModuleState& m, int side, _sha_packet* kos,
                        const AnalysisHooks& hooks);

}  // namespace sha::book
