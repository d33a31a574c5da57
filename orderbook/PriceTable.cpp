// The 30-level price table: finding, inserting and clearing levels.
#include <cstdint>
#include <cstring>

#include "base/Capacity.h"
#include "base/Link.h"
#include "engine/StockHogaModule.h"
#include "orderbook/LevelAccess.h"

namespace sha {

void ReleaseLinks(_sha_index& level) {
  const int n = EntryCount(level);
  for (int k = 0; k < n; ++k) link::Release(level.detail[k]);
}

int SumEntries(const _sha_index& level) {
  const int n = EntryCount(level);
  std::uint32_t sum = 0;
  for (int k = 0; k < n; ++k)
    sum += static_cast<std::uint32_t>(level.detail[k].qty);
  return static_cast<int>(sum);
}

_sha_index* FindLevel(_sha_index* table, int price, int hint) {
  if (price <= 0) return nullptr;
  if (hint >= 0 && hint < kLevelCount && table[hint].price == price)
    return &table[hint];
  // Empty slots (price 0) sort below every price, so the whole table is
  // in descending order.
  int lo = 0, hi = kLevelCount;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (table[mid].price > price)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < kLevelCount && table[lo].price == price ? &table[lo] : nullptr;
}

_sha_index* FindLevelAnywhere(_sha_index* table, int price) {
  if (table == nullptr || price <= 0) return nullptr;
  for (int i = 0; i < kLevelCount; ++i)
    if (table[i].price == price) return &table[i];
  return nullptr;
}

}  // namespace sha

// Zeroing a level drops its links without telling the orders: tracking
// finds them unlinked at its next run and locates them again.
void TStockHogaModule::ResetHogaPrice(int index) {
  if (index < 0 || index >= sha::kLevelCount) return;
  std::memset(&m_pIndex[index], 0, sizeof(_sha_index));
}

void TStockHogaModule::ClearHogaPrice(_sha_index* level) {
  if (level == nullptr) return;
  std::memset(level, 0, sizeof(_sha_index));
}

_sha_index* TStockHogaModule::GetHogaPrice(int price) {
  if (price <= 0) return nullptr;
  for (int i = 0; i < sha::kLevelCount; ++i) {
    if (m_pIndex[i].price == price) return &m_pIndex[i];
    if (m_pIndex[i].price == 0) return nullptr;  // empty slots come last
  }
  return nullptr;
}

// A new price always finds a place. The level that gives way is the one at
// the far end of the table from the insertion point, the one least likely
// to be shown again soon.
_sha_index* TStockHogaModule::GetNewHoga(int price) {
  if (price <= 0) return nullptr;
  constexpr int kLast = sha::kLevelCount - 1;
  int i = 0;
  while (i < sha::kLevelCount && m_pIndex[i].price >= price) ++i;

  int target;
  if (i < sha::kUpperHalf) {
    sha::ReleaseLinks(m_pIndex[kLast]);
    std::memmove(&m_pIndex[i + 1], &m_pIndex[i],
                 sizeof(_sha_index) * static_cast<std::size_t>(kLast - i));
    target = i;
  } else if (i < sha::kLevelCount && m_pIndex[i].price == 0) {
    target = i;
  } else {
    sha::ReleaseLinks(m_pIndex[0]);
    std::memmove(&m_pIndex[0], &m_pIndex[1],
                 sizeof(_sha_index) * static_cast<std::size_t>(i - 1));
    target = i - 1;
  }

  _sha_index* level = &m_pIndex[target];
  std::memset(level, 0, sizeof(_sha_index));
  level->price = price;
  level->lump_flag = 1;
  return level;
}
