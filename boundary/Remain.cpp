/*
 * Turns away null arguments and refused codes before the remaining-volume queries reach the
 * engine, and shapes what comes back. The first two queries go through engine members, while the
 * last finds the module and copies from it directly.
 */
#include "boundary/Remain.h"

#include "base/Capacity.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/RemainVolume.h"

namespace sha::remain {

void OrderVol(_sha_index* level, SHA_MICHE_INFO* order,
              SHA_REMAIN_ORDER_VOL* out) {
  if (level == nullptr || order == nullptr || out == nullptr) return;
  TheEngine().GetRemainOrderVol(level, order, out);
}

int OrderVolByOrderNo(const char* account, int ord_no,
                      SHA_REMAIN_ORDER_VOL* out) {
  if (account == nullptr || out == nullptr) return -1;
  // Zero and negative results both become -1, and a positive one such as 3 becomes 1.
  return TheEngine().GetRemainOrderVolbyOrdNo(account, ord_no, out) > 0 ? 1
                                                                        : -1;
}

int PrvChegyulDetail(int code, int min_qty, int side, _sha_detail* out) {
  if (IsRefusedCode(code) || out == nullptr) return 0;
  TStockHogaModule* m = TheEngine().GetSHAModule(code);
  return m == nullptr ? 0 : own::CopyLastTradeQueue(*m, min_qty, side, out);
}

}  // namespace sha::remain
