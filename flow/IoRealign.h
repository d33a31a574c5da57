// Putting the flow watches' per-price records back on the price table after
// the table moved.
#pragma once

#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::flow {

// Every watch opened under kos->code: slot j takes the records of the price
// now at table index j, or starts empty. A null kos changes nothing.
void RealignWatches(ModuleState& m, _sha_packet* kos);

}  // namespace sha::flow
