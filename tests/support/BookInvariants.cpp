/*
 * Turns checks of a price table into googletest results that explain themselves. The table rules
 * are left to sha::book::TableHolds, whose reason becomes the failure message, while LevelIs
 * compares one level field by field and prints both the found and the expected state.
 */
#include "support/BookInvariants.h"

#include <cstdint>
#include <cstring>
#include <sstream>

#include "orderbook/BlockCheck.h"

namespace shatest {
namespace {

constexpr int kLevels = 30;
constexpr int kEntries = 500;

std::string Join(const std::vector<int>& v) {
  std::ostringstream out;
  out << "{";
  for (std::size_t i = 0; i < v.size(); ++i) out << (i ? ", " : "") << v[i];
  out << "}";
  return out.str();
}

}  // namespace

::testing::AssertionResult BookInvariantsHold(const _sha_index* table,
                                              unsigned rules) {
  char why[160];
  if (sha::book::TableHolds(table, rules, why, sizeof why))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

::testing::AssertionResult BookInvariantsHold(const _sha_data* block) {
  return BookInvariantsHold(block->index);
}

::testing::AssertionResult LevelIs(const _sha_index* level, int price,
                                   const std::vector<int>& newest_first,
                                   int lump_flag, int lump_qty) {
  // A lookup that found no level may be passed straight in; it gives a failure naming the price,
  // not a crash.
  if (level == nullptr)
    return ::testing::AssertionFailure() << "no level for price " << price;
  std::vector<int> got;
  // Reads at most 500 entries, even when a damaged detail_cnt claims more.
  for (int k = 0; k < level->detail_cnt && k < kEntries; ++k)
    got.push_back(level->detail[k].qty);
  if (level->price != price || got != newest_first ||
      level->lump_flag != lump_flag || level->lump_qty != lump_qty)
    return ::testing::AssertionFailure()
           << "level is price " << level->price << " entries " << Join(got)
           << " lump " << level->lump_flag << "/" << level->lump_qty
           << "; expected price " << price << " entries " << Join(newest_first)
           << " lump " << lump_flag << "/" << lump_qty;
  return ::testing::AssertionSuccess();
}

std::vector<int> TablePrices(const _sha_index* table) {
  std::vector<int> prices;
  // A price of 0 ends the table, so levels after a gap are not listed.
  for (int i = 0; i < kLevels && table[i].price != 0; ++i)
    prices.push_back(table[i].price);
  return prices;
}

}  // namespace shatest
