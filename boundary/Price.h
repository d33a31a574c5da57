// The price-level export's checks; boundary/PriceExports.cpp forwards to it.
#pragma once

#include "sha.h"

namespace sha::price {

// The live level of the price among all 30 slots (even past an empty one);
// null for a refused code, a price <= 0 or no module.
_sha_index* Get(int code, int price);

}  // namespace sha::price
