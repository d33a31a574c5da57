/*
 * Looks up a price's level through the m_pIndex of the code's module, turning away bad input
 * before the engine is asked.
 */
#include "boundary/Price.h"

#include "base/Capacity.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "orderbook/LevelAccess.h"

namespace sha::price {

_sha_index* Get(int code, int price) {
  if (IsRefusedCode(code) || price <= 0) return nullptr;
  TStockHogaModule* module = TheEngine().GetSHAModule(code);
  if (module == nullptr) return nullptr;
  return book::FindLevelAnywhere(module->m_pIndex, price);
}

}  // namespace sha::price
