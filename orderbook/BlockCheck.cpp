#include "orderbook/BlockCheck.h"

#include "engine/Capacity.h"
#include "orderbook/LevelAccess.h"

namespace sha {

bool IsProducibleBlock(const _sha_data& block) {
  bool seen_empty = false;
  for (int i = 0; i < kLevelCount; ++i) {
    const _sha_index& level = block.index[i];
    if (level.detail_cnt < 0 || level.detail_cnt > kDetailCount) return false;
    if (level.price == 0) {
      seen_empty = true;
      continue;
    }
    if (seen_empty) return false;
    if (i > 0 && level.price >= block.index[i - 1].price) return false;
    // The analyses read total_qty as the sum of the queue.
    if (SumEntries(level) != level.total_qty) return false;
  }
  return true;
}

}  // namespace sha
