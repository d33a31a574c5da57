/*
 * Checks a price-level table against its rules and stops at the first one broken, whose
 * description goes through Broken into the caller's buffer. TableHolds walks the table from level
 * 0 and hands each occupied level to LevelHolds, which calls LumpHolds when the caller's rule bits
 * ask for it. ExtentHolds is a separate check on the unused tail of a module's table, and
 * IsProducibleBlock applies the table walk to a host's block. The checks change neither the table
 * nor the module.
 */
#include "orderbook/BlockCheck.h"

#include <cstring>

#include "base/BrokenRule.h"
#include "base/Capacity.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/LevelMarks.h"

namespace sha::book {
namespace {

// The sanitizer build checks tables after its calls, so whole levels are
// compared at once.
bool IsZeroBytes(const _sha_index& level) {
  static const _sha_index kZero{};
  // Compares the whole level, so a leftover queue entry or flag counts even when price and
  // detail_cnt are 0.
  return std::memcmp(&level, &kZero, sizeof level) == 0;
}

// lump_qty is the head's quantity exactly while lump_flag (0 or 1) is set.
bool LumpHolds(const _sha_index& l, int i, char* why, std::size_t size) {
  if (l.lump_flag != 0 && l.lump_flag != 1)
    return Broken(why, size, "level %d (price %d): lump_flag %d", i, l.price,
                  l.lump_flag);
  if (l.lump_flag == 0 && l.lump_qty != 0)
    return Broken(why, size,
                  "level %d (price %d): lump_qty %d without lump_flag", i,
                  l.price, l.lump_qty);
  // The head is the last entry in use: with detail_cnt 3 it is detail[2]. An empty queue has no
  // head, and the count test keeps the index from becoming -1.
  if (l.lump_flag == 1 && l.detail_cnt > 0 &&
      l.lump_qty != l.detail[l.detail_cnt - 1].qty)
    return Broken(why, size,
                  "level %d (price %d): lump_qty %d but the head holds %d", i,
                  l.price, l.lump_qty, l.detail[l.detail_cnt - 1].qty);
  return true;
}

// The rules of one occupied level, i of the table.
bool LevelHolds(const _sha_index& l, int i, unsigned rules, char* why,
                std::size_t size) {
  // Must come first, since the lump and link checks below index detail by this count.
  if (l.detail_cnt < 0 || l.detail_cnt > kDetailCount)
    return Broken(why, size, "level %d detail_cnt %d", i, l.detail_cnt);
  // The analyses read total_qty as the sum of the queue.
  const int sum = SumEntries(l);
  if (sum != l.total_qty)
    return Broken(why, size,
                  "level %d (price %d) total_qty %d but entries sum to %d", i,
                  l.price, l.total_qty, sum);
  if ((rules & kLumpRule) != 0 && !LumpHolds(l, i, why, size)) return false;
  if ((rules & kLinkRule) != 0)
    for (int k = l.detail_cnt; k < kDetailCount; ++k)
      if (l.detail[k].miche != 0)
        return Broken(why, size,
                      "level %d slot %d past detail_cnt %d keeps a link", i, k,
                      l.detail_cnt);
  return true;
}

}  // namespace

bool TableHolds(const _sha_index* table, unsigned rules, char* why,
                std::size_t size) {
  bool seen_empty = false;
  for (int i = 0; i < kLevelCount; ++i) {
    const _sha_index& l = table[i];
    // Every way a level empties clears it whole.
    if (l.price == 0) {
      if (!IsZeroBytes(l))
        return Broken(why, size, "empty slot %d is not zero bytes", i);
      seen_empty = true;
      continue;
    }
    // Prices 300, 0, 200 fail here at level 2. Past this test the level before is known to be
    // occupied, so the order test below compares two real prices.
    if (seen_empty)
      return Broken(why, size, "level %d (price %d) follows an empty slot", i,
                    l.price);
    // No level is ever made for a price of 0 or less.
    if (l.price < 0)
      return Broken(why, size, "level %d holds price %d", i, l.price);
    // Equal prices fail too: 300, 200, 200 breaks at level 2.
    if (i > 0 && l.price >= table[i - 1].price)
      return Broken(why, size,
                    "level %d price %d is not below level %d price %d", i,
                    l.price, i - 1, table[i - 1].price);
    if (!LevelHolds(l, i, rules, why, size)) return false;
  }
  return true;
}

bool ExtentHolds(const ModuleState& m, char* why, std::size_t size) {
  const LevelMarks* marks = MarksOf(m);
  if (marks == nullptr) return true;
  const int extent = marks->extent;
  if (extent > kLevelCount)
    return Broken(why, size, "extent %d past the table", extent);
  // An extent equal to kLevelCount has no slot to read, so the bound is tested before the price;
  // the loop below then runs zero times.
  if (extent < kLevelCount && m.m_pIndex[extent].price != 0) return true;
  for (int i = extent; i < kLevelCount; ++i)
    if (!IsZeroBytes(m.m_pIndex[i]))
      return Broken(why, size,
                    "level %d at or past the extent %d is not zero bytes", i,
                    extent);
  return true;
}

bool IsProducibleBlock(const _sha_data& block) {
  // Looks at the level table alone and passes no buffer, so the caller learns only yes or no.
  return TableHolds(block.index, kLumpRule);
}

}  // namespace sha::book
