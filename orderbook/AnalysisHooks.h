// The steps of an analysis that belong to the layers above the book (the
// flow watches). The engine passes them down with every analysis, so the
// book never calls up into them.
#pragma once

#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::book {

struct AnalysisHooks {
  // After a side dropped its vanished levels: the flow watches follow the
  // table.
  void (*levels_moved)(ModuleState& m, _sha_packet* kos);
  // After both sides are booked, before the record becomes the header: the
  // packet's large events go into the flow watches.
  void (*record_booked)(ModuleState& m, _sha_packet* kos);
};

}  // namespace sha::book
