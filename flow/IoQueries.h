// Summaries of a flow watch over the visible prices: all large flows with
// the bid share, or large executions with the buyer-initiated share.
#pragma once

#include "base/Export.h"
#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::flow {

// 0 when summed or when the pair has no watch (rec untouched), -1 when
// nothing reached min_qty.
int IoPower(ModuleState& m, int filter, HostHandle handle, SHA_IO_POWER* rec);
int ChPower(ModuleState& m, int filter, HostHandle handle, SHA_IO_POWER* rec);
// Either summary with min_qty = filter as passed, as a whole percentage.
int IoPowerRatio(ModuleState* m, int filter, int level_cnt, HostHandle handle);
int ChPowerRatio(ModuleState* m, int filter, int level_cnt, HostHandle handle);

}  // namespace sha::flow
