// What every price table must satisfy between packets, whatever the host
// sent, and a compact way to state what one level should hold.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orderbook/BlockCheck.h"
#include "sha.h"

namespace shatest {

// The rules of a price-level table (book::TableHolds): by default those a
// table keeps between any two of its own operations, all but the lump rule,
// which the analyses keep.
::testing::AssertionResult BookInvariantsHold(
    const _sha_index* table, unsigned rules = sha::book::kLinkRule);
::testing::AssertionResult BookInvariantsHold(const _sha_data* block);

// The level's price, its entries' quantities newest first (tail to head),
// and its lump flag and lump quantity.
::testing::AssertionResult LevelIs(const _sha_index* level, int price,
                                   const std::vector<int>& newest_first,
                                   int lump_flag = 0, int lump_qty = 0);

// The prices of the occupied levels, top of the table first.
std::vector<int> TablePrices(const _sha_index* table);

}  // namespace shatest
