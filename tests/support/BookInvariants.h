// What every price table must satisfy between packets, whatever the host
// sent, and a compact way to state what one level should hold.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sha.h"

namespace shatest {

// Occupied levels first in strictly descending price, empty slots (price 0)
// zero bytes and last, detail_cnt within 0..500, total_qty the 32-bit sum
// of the entries in use, and no link left on a slot past detail_cnt.
::testing::AssertionResult BookInvariantsHold(const _sha_index* table);
::testing::AssertionResult BookInvariantsHold(const _sha_data* block);

// The level's price, its entries' quantities newest first (tail to head),
// and its lump flag and lump quantity.
::testing::AssertionResult LevelIs(const _sha_index* level, int price,
                                   const std::vector<int>& newest_first,
                                   int lump_flag = 0, int lump_qty = 0);

// The prices of the occupied levels, top of the table first.
std::vector<int> TablePrices(const _sha_index* table);

}  // namespace shatest
