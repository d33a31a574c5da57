// Remaining-volume and order-number lookup exports.
#include "boundary/Remain.h"

#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

void sha_get_remain_order_vol(_sha_index* level, SHA_MICHE_INFO* order,
                              SHA_REMAIN_ORDER_VOL* out) {
  sha::remain::OrderVol(level, order, out);
}

int sha_get_remain_order_vol_array(const char* account, int code,
                                   SHA_REMAIN_ORDER_VOL* out) {
  return TheEngine().GetRemainOrderVolArray(account, code, out);
}

int sha_get_remain_order_vol_by_orderno(const char* account, int ord_no,
                                        SHA_REMAIN_ORDER_VOL* out) {
  return sha::remain::OrderVolByOrderNo(account, ord_no, out);
}

_sha_index* sha_get_price_by_orderno(const char* account, int ord_no) {
  return TheEngine().GetShaPricebyOrdNo(account, ord_no);
}

_sha_detail* sha_get_detail_by_orderno(const char* account, int ord_no) {
  return TheEngine().GetShaDetailbyOrdNo(account, ord_no);
}

int sha_get_prv_chegyul_detail(int code, int min_qty, int side,
                               _sha_detail* out) {
  return sha::remain::PrvChegyulDetail(code, min_qty, side, out);
}

}  // extern "C"
