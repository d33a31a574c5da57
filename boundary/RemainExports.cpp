// Remaining-volume and order-number lookup exports.
#include "base/Capacity.h"
#include "engine/ModulesAndHandles.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/OpenOrders.h"
#include "ownorders/RemainVolume.h"
#include "sha.h"

namespace own = sha::own;
using sha::LedgerOf;

extern "C" {

// What stands ahead of order in level; any null argument writes nothing.
void sha_get_remain_order_vol(_sha_index* level, SHA_MICHE_INFO* order,
                              SHA_REMAIN_ORDER_VOL* out) {
  if (level == nullptr || order == nullptr || out == nullptr) return;
  own::QueuedAhead(level, order, out);
}

int sha_get_remain_order_vol_array(const char* account, int code,
                                   SHA_REMAIN_ORDER_VOL* out) {
  return own::AheadAtVisiblePrices(LedgerOf(TheEngine()), account, code, out);
}

// 1, or -1 when the order is not located or an argument is null (out is
// then left as it was).
int sha_get_remain_order_vol_by_orderno(const char* account, int ord_no,
                                        SHA_REMAIN_ORDER_VOL* out) {
  if (account == nullptr || out == nullptr) return -1;
  return own::AheadOfOrderNo(LedgerOf(TheEngine()), account, ord_no, out) > 0
             ? 1
             : -1;
}

_sha_index* sha_get_price_by_orderno(const char* account, int ord_no) {
  return own::LevelOfOrder(LedgerOf(TheEngine()), account, ord_no);
}

_sha_detail* sha_get_detail_by_orderno(const char* account, int ord_no) {
  return own::DetailsOfOrder(LedgerOf(TheEngine()), account, ord_no);
}

// The queue of the best level of side as of the last trade: entries of at
// least min_qty into out; how many (0 refused code, no module or no out).
int sha_get_prv_chegyul_detail(int code, int min_qty, int side,
                               _sha_detail* out) {
  if (sha::IsRefusedCode(code) || out == nullptr) return 0;
  TStockHogaModule* m = sha::modules::Find(TheEngine(), code);
  return m == nullptr ? 0 : own::CopyLastTradeQueue(*m, min_qty, side, out);
}

}  // extern "C"
