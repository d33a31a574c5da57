// Whether a snapshot block handed in by a host is one this library could
// have produced. A block that is not would make later packets read and
// write outside a level, so it is refused whole.
#pragma once

#include "sha.h"

namespace sha::book {

// detail_cnt within 0..500 in every level; occupied levels first, at
// positive prices in strictly descending order, none after an empty one,
// each with total_qty the (32-bit) sum of its entries in use and lump_qty
// its head's while lump_flag (0 or 1) is set; empty levels are zero bytes.
bool IsProducibleBlock(const _sha_data& block);

}  // namespace sha::book
