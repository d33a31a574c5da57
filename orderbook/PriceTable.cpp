// The 30-level price table: finding, inserting and clearing levels.
#include "orderbook/PriceTable.h"

#include <cstring>

#include "base/Capacity.h"
#include "base/Link.h"
#include "base/Wrap32.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/LevelMarks.h"

namespace sha::book {

void ReleaseLinks(_sha_index& level) {
  const int n = EntryCount(level);
  for (int k = 0; k < n; ++k) link::Release(level.detail[k]);
}

int SumEntries(const _sha_index& level) {
  const int n = EntryCount(level);
  int sum = 0;
  for (int k = 0; k < n; ++k) sum = Add32(sum, level.detail[k].qty);
  return sum;
}

int SearchSlot(const _sha_index* table, int extent, int price) {
  // Empty slots (price 0) sort below every price, so the whole table is
  // in descending order. Slots from the extent on are read as the zero
  // they hold, so the search takes the same steps on any table.
  int lo = 0, hi = kLevelCount;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (mid < extent && table[mid].price > price)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < extent && table[lo].price == price ? lo : -1;
}

_sha_index* FindLevelAnywhere(_sha_index* table, int price) {
  if (table == nullptr || price <= 0) return nullptr;
  for (int i = 0; i < kLevelCount; ++i)
    if (table[i].price == price) return &table[i];
  return nullptr;
}

// Zeroing a level drops its links without telling the orders: tracking
// finds them unlinked at its next run and locates them again.
void ZeroLevelAt(ModuleState& m, int index) {
  if (index < 0 || index >= kLevelCount) return;
  std::memset(&m.m_pIndex[index], 0, sizeof(_sha_index));
  if (std::uint16_t* mark = MarkAt(MarksOf(m), index)) *mark = 0;
}

void ZeroLevel(_sha_index* level) {
  if (level == nullptr) return;
  std::memset(level, 0, sizeof(_sha_index));
}

_sha_index* LevelOf(ModuleState& m, int price) {
  if (price <= 0) return nullptr;
  _sha_index* table = m.m_pIndex;
  const int extent = ExtentOf(table, MarksOf(m));
  for (int i = 0; i < extent; ++i) {
    if (table[i].price == price) return &table[i];
    if (table[i].price == 0) return nullptr;  // empty slots come last
  }
  return nullptr;
}

// A new price always finds a place. The level that gives way is the one at
// the far end of the table from the insertion point, the one least likely
// to be shown again soon.
_sha_index* InsertLevel(ModuleState& m, int price) {
  if (price <= 0) return nullptr;
  _sha_index* table = m.m_pIndex;
  LevelMarks* marks = MarksOf(m);
  // Past the extent every level is zero bytes: none holds the price, and
  // moving one onto the next changes nothing.
  const int extent = ExtentOf(table, marks);
  constexpr int kLast = kLevelCount - 1;
  int i = 0;
  while (i < extent && table[i].price >= price) ++i;

  // Levels move one by one, each only as far as its entries were written.
  int target;
  if (i < kUpperHalf) {
    const int top = extent < kLast ? extent : kLast;  // the last slot written
    if (extent == kLevelCount) ReleaseLinks(table[kLast]);
    for (int j = top - 1; j >= i; --j)
      CopyLevel(table[j + 1], MarkAt(marks, j + 1), table[j], MarkAt(marks, j));
    Reach(marks, top);
    target = i;
  } else if (i < kLevelCount && (i >= extent || table[i].price == 0)) {
    target = i;
  } else {
    ReleaseLinks(table[0]);
    for (int j = 0; j + 1 < i; ++j)
      CopyLevel(table[j], MarkAt(marks, j), table[j + 1], MarkAt(marks, j + 1));
    target = i - 1;
  }

  _sha_index* level = &table[target];
  ClearLevel(*level, MarkAt(marks, target));
  Reach(marks, target);
  level->price = price;
  level->lump_flag = 1;
  return level;
}

}  // namespace sha::book
