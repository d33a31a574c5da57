// Remaining-volume and order-number lookup exports.
#include "base/Capacity.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/RemainVolume.h"
#include "sha.h"

extern "C" {

// With any null argument out keeps its old contents, and no result tells the caller so.
void sha_get_remain_order_vol(_sha_index* level, SHA_MICHE_INFO* order,
                              SHA_REMAIN_ORDER_VOL* out) {
  if (level == nullptr || order == nullptr || out == nullptr) return;
  TheEngine().GetRemainOrderVol(level, order, out);
}

// 0 for a null argument; otherwise the engine's own result is returned unchanged.
int sha_get_remain_order_vol_array(const char* account, int code,
                                   SHA_REMAIN_ORDER_VOL* out) {
  if (account == nullptr || out == nullptr) return 0;
  return TheEngine().GetRemainOrderVolArray(account, code, out);
}

// Folds the engine's result into two answers: a positive one, say 3, becomes 1, while 0 or a
// negative one becomes -1, the same as for null arguments.
int sha_get_remain_order_vol_by_orderno(const char* account, int ord_no,
                                        SHA_REMAIN_ORDER_VOL* out) {
  if (account == nullptr || out == nullptr) return -1;
  return TheEngine().GetRemainOrderVolbyOrdNo(account, ord_no, out) > 0 ? 1
                                                                        : -1;
}

// Only the account is checked here; the order number goes to the engine as given.
_sha_index* sha_get_price_by_orderno(const char* account, int ord_no) {
  if (account == nullptr) return nullptr;
  return TheEngine().GetShaPricebyOrdNo(account, ord_no);
}

_sha_detail* sha_get_detail_by_orderno(const char* account, int ord_no) {
  if (account == nullptr) return nullptr;
  return TheEngine().GetShaDetailbyOrdNo(account, ord_no);
}

// 0 for a refused code, a null out or a missing module, in which cases out is not written.
int sha_get_prv_chegyul_detail(int code, int min_qty, int side,
                               _sha_detail* out) {
  if (code <= sha::kCodeFloor || out == nullptr) return 0;
  TStockHogaModule* m = TheEngine().GetSHAModule(code);
  return m == nullptr ? 0
                      : sha::own::CopyLastTradeQueue(*m, min_qty, side, out);
}

}  // extern "C"
