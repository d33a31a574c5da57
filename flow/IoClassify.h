// Recording each analysed packet's large events in the module's flow
// watches: per price, and per kind in the new, cancel and amendment lists.
// An event counts for a watch when its quantity reaches the watch's filter.
#pragma once

#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::flow {

// Every watch, both sides of kos, after the table booked it.
void RecordPacket(ModuleState& m, _sha_packet* kos);

// One level's entries in the lists, j being its place among the side's
// visible prices: new quantity and executions, cancellations, and one
// order moved from cancel_level to new_level.
void RecordNew(ModuleState& m, int side, _sha_packet* kos, _sha_index* level,
               int j);
void RecordCancel(ModuleState& m, int side, _sha_packet* kos, _sha_index* level,
                  int j);
void RecordAmend(ModuleState& m, int side, _sha_packet* kos,
                 _sha_index* new_level, _sha_index* cancel_level, int j_new,
                 int j_cancel);

}  // namespace sha::flow
