// The flow steps every analysis carries down into the book: the watches
// follow the table after vanished levels, and take a packet's large events
// once both sides are booked. One statement for the engine's dispatch and
// the exported module's members alike.
#pragma once

#include "flow/IoClassify.h"
#include "flow/IoRealign.h"
#include "orderbook/AnalysisHooks.h"

namespace sha {

inline constexpr book::AnalysisHooks kWatches = {&flow::RealignWatches,
                                                 &flow::RecordPacket};

}  // namespace sha
