/*
 * Walks a price table from the top slot down and returns at the first broken rule, with a message
 * naming the level and the values that clash. The block overload hands its index to the table
 * overload, so both apply the same rules. LevelIs and TablePrices only read: one compares a single
 * level with expected values, the other collects prices until the first slot priced 0.
 */
#include "support/BookInvariants.h"

#include <cstdint>
#include <cstring>
#include <sstream>

namespace shatest {
namespace {

// The checks receive a bare pointer, so these two bounds alone keep the loops inside the table and
// each level's entries.
constexpr int kLevels = 30;
constexpr int kEntries = 500;

std::string Join(const std::vector<int>& v) {
  std::ostringstream out;
  out << "{";
  for (std::size_t i = 0; i < v.size(); ++i) out << (i ? ", " : "") << v[i];
  out << "}";
  return out.str();
}

// Fuzzers run this after every call, so it compares whole blocks at once.
bool AllZero(const _sha_index& level) {
  // Static, so the zero block is set up once and not on each call.
  static const _sha_index kZero{};
  return std::memcmp(&level, &kZero, sizeof level) == 0;
}

}  // namespace

::testing::AssertionResult BookInvariantsHold(const _sha_index* table) {
  // Once set, this stays set: prices 300, 0, 200 fail at level 2, because an occupied level may
  // not follow a gap.
  bool seen_empty = false;
  for (int i = 0; i < kLevels; ++i) {
    const _sha_index& l = table[i];
    if (l.price == 0) {
      seen_empty = true;
      if (!AllZero(l))
        return ::testing::AssertionFailure()
               << "empty slot " << i << " is not zero bytes";
      continue;
    }
    if (seen_empty)
      return ::testing::AssertionFailure()
             << "level " << i << " (price " << l.price
             << ") follows an empty slot";
    if (l.price < 0)
      return ::testing::AssertionFailure()
             << "level " << i << " holds price " << l.price;
    // Equal prices fail too, so a price can't occupy two levels.
    if (i > 0 && l.price >= table[i - 1].price)
      return ::testing::AssertionFailure()
             << "level " << i << " price " << l.price << " is not below level "
             << i - 1 << " price " << table[i - 1].price;
    // Must precede the loops below, which use detail_cnt to index the entries.
    if (l.detail_cnt < 0 || l.detail_cnt > kEntries)
      return ::testing::AssertionFailure()
             << "level " << i << " detail_cnt " << l.detail_cnt;
    // Unsigned, so a large sum wraps instead of overflowing a signed int: 2147483647 + 1 is
    // compared as -2147483648.
    std::uint32_t sum = 0;
    for (int k = 0; k < l.detail_cnt; ++k)
      sum += static_cast<std::uint32_t>(l.detail[k].qty);
    if (static_cast<std::int32_t>(sum) != l.total_qty)
      return ::testing::AssertionFailure()
             << "level " << i << " (price " << l.price << ") total_qty "
             << l.total_qty << " but entries sum to "
             << static_cast<std::int32_t>(sum);
    // Only the link is checked here; an old quantity may remain in an unused slot.
    for (int k = l.detail_cnt; k < kEntries; ++k)
      if (l.detail[k].miche != 0)
        return ::testing::AssertionFailure()
               << "level " << i << " slot " << k << " past detail_cnt "
               << l.detail_cnt << " keeps a link";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult BookInvariantsHold(const _sha_data* block) {
  return BookInvariantsHold(block->index);
}

::testing::AssertionResult LevelIs(const _sha_index* level, int price,
                                   const std::vector<int>& newest_first,
                                   int lump_flag, int lump_qty) {
  if (level == nullptr)
    return ::testing::AssertionFailure() << "no level for price " << price;
  std::vector<int> got;
  // The second bound stops the copy at the end of the array even when detail_cnt is too large.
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
  for (int i = 0; i < kLevels && table[i].price != 0; ++i)
    prices.push_back(table[i].price);
  return prices;
}

}  // namespace shatest
