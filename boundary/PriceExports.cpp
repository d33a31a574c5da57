// Price-level lookup export.
#include "base/Capacity.h"
#include "engine/ModulesAndHandles.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "orderbook/LevelAccess.h"
#include "sha.h"

extern "C" {

// The live level of the price among all 30 slots (even past an empty one);
// null for a refused code, a price <= 0 or no module.
_sha_index* sha_get_price(int code, int price) {
  if (sha::IsRefusedCode(code) || price <= 0) return nullptr;
  TStockHogaModule* module = sha::modules::Find(TheEngine(), code);
  if (module == nullptr) return nullptr;
  return sha::book::FindLevelAnywhere(module->m_pIndex, price);
}

}  // extern "C"
