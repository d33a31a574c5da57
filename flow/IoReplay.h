// Replaying saved events into the watches of one filter: the records the
// live path would have made, appended behind what the lists hold.
#pragma once

#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::flow {

// Every watch is first mapped afresh onto the table; the count events
// (none for a null array) then go into the watches of the filter.
void ReplayEvents(ModuleState& m, int filter, int count, SHA_EVENT* events);

}  // namespace sha::flow
