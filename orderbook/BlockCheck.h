// Whether a snapshot block handed in by a host is one this library could
// have produced. A block that is not would make later packets read and
// write outside a level, so it is refused whole.
#pragma once

#include "sha.h"

namespace sha {

// detail_cnt within 0..500 in every level, occupied levels first in
// strictly descending price, none after an empty one, and each occupied
// level's total_qty the (32-bit) sum of its entries in use.
bool IsProducibleBlock(const _sha_data& block);

}  // namespace sha
