// Summaries of a flow watch over the visible prices: all large flows with
// the bid share, or large executions with the buyer-initiated share.
#pragma once

#include "engine/StockHogaModule.h"
#include "sha.h"

namespace sha::flow {

// The watch's first per-price record carrying price (0 included), or null.
SHA_IO_PRICE* SlotOfPrice(SHA_IO* io, int price);

// 0 when summed or when the pair has no watch (rec untouched), -1 when
// nothing reached min_qty.
int IoPower(TStockHogaModule& m, int filter, HostHandle handle,
            SHA_IO_POWER* rec);
int ChPower(TStockHogaModule& m, int filter, HostHandle handle,
            SHA_IO_POWER* rec);
// Either summary with min_qty = filter as passed, as a whole percentage.
int IoPowerRatio(TStockHogaModule* m, int filter, int level_cnt,
                 HostHandle handle);
int ChPowerRatio(TStockHogaModule* m, int filter, int level_cnt,
                 HostHandle handle);

}  // namespace sha::flow
