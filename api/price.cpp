// Price-level lookup export.
#include "base/Capacity.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "orderbook/LevelAccess.h"
#include "sha.h"

extern "C" {

// Null stands for a refused code, a price of 0 or less, a code without a module, or whatever
// FindLevelAnywhere reports as not found, so callers must test the result.
_sha_index* sha_get_price(int code, int price) {
  if (code <= sha::kCodeFloor || price <= 0) return nullptr;
  TStockHogaModule* module = TheEngine().GetSHAModule(code);
  if (module == nullptr) return nullptr;
  return sha::book::FindLevelAnywhere(module->m_pIndex, price);
}

}  // extern "C"
