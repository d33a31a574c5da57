// Reading a level's bookkeeping as the operations may trust it: whatever a
// host wrote into a live block, an entry count outside the queue's
// capacity never leads an operation outside the level.
#pragma once

#include "engine/Capacity.h"
#include "sha.h"

namespace sha {

inline int EntryCount(const _sha_index& level) {
  if (level.detail_cnt < 0) return 0;
  if (level.detail_cnt > kDetailCount) return kDetailCount;
  return level.detail_cnt;
}

// Marks every linked own order of the level as no longer located.
void ReleaseLinks(_sha_index& level);

// The sum of the queued quantities, wrapping as 32-bit arithmetic does.
int SumEntries(const _sha_index& level);

// Any of the 30 slots holding the price, even past an empty slot; null when
// none does or the price is not positive.
_sha_index* FindLevelAnywhere(_sha_index* table, int price);

}  // namespace sha
