// Power: the quantity large orders hold at the visible prices.
#pragma once

#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::flow {

// Sum of the entries of at least filter, in 64 bits; *qualified set when
// any counted. The records' 32-bit fields get it saturated.
int64_t LevelPower(const _sha_index& level, int filter, bool* qualified);

// Fills out per price and per side total; 1 if any entry qualified, else -1.
int PowerRange(ModuleState& m, int code, int filter, int count, SHA_POWER* out);
// Bid share of the power in whole percent, or -1 when nothing qualified.
int PowerRatio(ModuleState& m, int code, int filter, int count);
// Per price, as a percentage of the largest power; no totals.
void PowerPercent(ModuleState& m, int code, int filter, int count,
                  SHA_POWER* out);

}  // namespace sha::flow
