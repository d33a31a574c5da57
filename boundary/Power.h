// The power and size exports' checks, defaults and results;
// boundary/PowerExports.cpp forwards to these. Prices are the visible ones
// of the module's last analysed packet.
#pragma once

#include "sha.h"

namespace sha::power {

// Per price and per side; 1 if any entry reached the filter, else -1 (also
// for no module or no record). Get reads ten prices per side.
int Range(int code, int filter, int count, SHA_POWER* out);
int Get(int code, int filter, SHA_POWER* out);
// Bid share in whole percent; -1 refused, no module or nothing qualified.
int RangeRatio(int code, int filter, int count);
int Ratio(int code, int filter);
// Per price as a percentage of the largest power.
void Percent(int code, int filter, int count, SHA_POWER* out);

// 0 refused, 1 no module; otherwise the size asked for.
int MaxFilter(int code, int n);
int MaxBold(int code, int n, int side);
// n+1 buckets; 0 refused, no module or missing arrays.
int Distribution(int code, int* bounds, int n, SHA_DIST_ITEM* out);

}  // namespace sha::power
