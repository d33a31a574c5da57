// The queue of one price level: new orders join the tail (index 0),
// executions and cancellations leave from the head (index detail_cnt-1).
// Each gives 1, or -1 with the level untouched for a quantity <= 0 and, for
// executions and cancellations, an empty queue.
#pragma once

#include "base/Quantities.h"
#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::book {

// qty joins the tail as one entry queued at time; a full queue first merges
// its two oldest entries into a lump.
int QueueNew(_sha_index* level, Qty qty, Hhmmss time);
// The same for a level of the module's, keeping its mark and the table's
// extent (LevelMarks.h).
int QueueNewMarked(ModuleState& m, _sha_index* level, Qty qty, Hhmmss time);

// qty leaves from the head; what the queue cannot cover is dropped.
int Execute(_sha_index* level, Qty qty);

// qty is cancelled: at most one pending cancellation of the user's own
// order at this price is taken at the order's queued entry, the rest from
// the head.
int Cancel(ModuleState& m, _sha_index* level, Qty qty);

}  // namespace sha::book
