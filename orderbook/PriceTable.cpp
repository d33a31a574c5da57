// The 30-level price table: finding, inserting and clearing levels.
#include <cstring>

#include "engine/Capacity.h"
#include "orderbook/StockHogaModule.h"

// Zeroing a level drops its links without telling the orders: tracking
// finds them unlinked at its next run and locates them again.
void TStockHogaModule::ResetHogaPrice(int index) {
  if (index < 0 || index >= sha::kLevelCount) return;
  std::memset(&m_pIndex[index], 0, sizeof(_sha_index));
}

void TStockHogaModule::ClearHogaPrice(_sha_index* level) {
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
