// Reading a level's bookkeeping as the operations may trust it: whatever a
// host wrote into a live block, an entry count outside the queue's
// capacity never leads an operation outside the level.
#pragma once

#include "base/Capacity.h"
#include "base/Quantities.h"
#include "sha.h"

namespace sha::book {

inline int EntryCount(const _sha_index& level) {
  if (level.detail_cnt < 0) return 0;
  if (level.detail_cnt > kDetailCount) return kDetailCount;
  return level.detail_cnt;
}

// The table's levels lie 6,044 bytes apart, so what an analysis reads of
// each (the price in front, the counts behind the entries) sits on lines
// of its own, and in a market of thousands of instruments those lines are
// seldom cached. Asking for all of them at once lets the misses overlap
// instead of coming one after another. A hint to the processor only: it
// never faults a page in, so the fresh levels past the extent cost nothing.
inline void PrefetchLevels(const _sha_index* table) {
#if defined(__GNUC__)
#pragma GCC unroll 30
  for (int j = 0; j < kLevelCount; ++j) {
    __builtin_prefetch(&table[j].price);
    __builtin_prefetch(&table[j].detail_cnt);
    __builtin_prefetch(&table[j].hoga_qty);
  }
#else
  (void)table;
#endif
}

// Marks every linked own order of the level as no longer located.
void ReleaseLinks(_sha_index& level);

// The sum of the queued quantities, wrapping as 32-bit arithmetic does.
Qty SumEntries(const _sha_index& level);

// The level of a positive price, as GetHogaPrice finds it, relying on the
// order the table keeps (strictly descending, empty slots last): the slot
// at hint is tried first, then a binary search, so the analyses touch a
// handful of levels instead of walking the table for every shown price.
// hint may lie outside the table. Slots from extent on are known to be
// zero bytes and are not read (ExtentOf, LevelMarks.h). The hint, right
// for all but the first price of a side, is tried inline.
int SearchSlot(const _sha_index* table, int extent, Price price);
// The same as the level's slot, or -1.
inline int FindSlot(const _sha_index* table, int extent, Price price,
                    int hint) {
  if (price <= 0) return -1;
  if (hint >= 0 && hint < extent && table[hint].price == price) return hint;
  return SearchSlot(table, extent, price);
}
inline _sha_index* FindLevel(_sha_index* table, int extent, Price price,
                             int hint) {
  const int slot = FindSlot(table, extent, price, hint);
  return slot < 0 ? nullptr : &table[slot];
}

// Any of the 30 slots holding the price, even past an empty slot; null when
// none does or the price is not positive.
_sha_index* FindLevelAnywhere(_sha_index* table, Price price);

}  // namespace sha::book
