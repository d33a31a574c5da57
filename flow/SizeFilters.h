// Order sizes at the visible prices: the largest useful filter, the n-th
// largest order of a side, and the size distribution in host buckets.
#pragma once

#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::flow {

// n is taken within 1..10; at least 1.
int MaxFilter(ModuleState& m, int n);
int MaxBold(ModuleState& m, int n, int side);
// n+1 buckets into out; a negative n writes nothing. Returns n+1.
int Distribution(ModuleState& m, const int* bounds, int n, SHA_DIST_ITEM* out);

}  // namespace sha::flow
