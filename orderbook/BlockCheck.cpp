#include "orderbook/BlockCheck.h"

#include <cstddef>

#include "base/Capacity.h"
#include "orderbook/LevelAccess.h"

namespace sha::book {
namespace {

// lump_qty is the head's quantity exactly while lump_flag is set.
bool IsProducibleLevel(const _sha_index& level) {
  if (level.detail_cnt < 0 || level.detail_cnt > kDetailCount) return false;
  if (level.lump_flag == 0) return level.lump_qty == 0;
  if (level.lump_flag != 1) return false;
  return level.detail_cnt == 0 ||
         level.lump_qty == level.detail[level.detail_cnt - 1].qty;
}

bool IsZeroBytes(const _sha_index& level) {
  const auto* b = reinterpret_cast<const unsigned char*>(&level);
  for (std::size_t i = 0; i < sizeof level; ++i)
    if (b[i] != 0) return false;
  return true;
}

}  // namespace

bool IsProducibleBlock(const _sha_data& block) {
  bool seen_empty = false;
  for (int i = 0; i < kLevelCount; ++i) {
    const _sha_index& level = block.index[i];
    // Every way a level empties clears it whole.
    if (level.price == 0) {
      if (!IsZeroBytes(level)) return false;
      seen_empty = true;
      continue;
    }
    if (!IsProducibleLevel(level)) return false;
    // No level is ever made for a price of 0 or less.
    if (seen_empty || level.price < 0) return false;
    if (i > 0 && level.price >= block.index[i - 1].price) return false;
    // The analyses read total_qty as the sum of the queue.
    if (SumEntries(level) != level.total_qty) return false;
  }
  return true;
}

}  // namespace sha::book
