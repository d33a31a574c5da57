// What stands ahead of an own order at its price, and the lookups of an
// order's level by order number.
#include <cstring>

#include "base/Capacity.h"
#include "base/Link.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/OrderRecords.h"
#include "ownorders/Queries.h"
#include "ownorders/QueueSearch.h"

void TShaEngine::GetRemainOrderVol(_sha_index* level, SHA_MICHE_INFO* order,
                                   SHA_REMAIN_ORDER_VOL* out) {
  if (level == nullptr || out == nullptr) return;
  out->price = level->price;
  out->remain_vol = 0;
  out->remain_cnt = 0;
  const int n = sha::own::EntryCount(*level);
  unsigned own_and_newer = 0;
  for (int c = 1; c <= n; ++c) {
    const _sha_detail& e = level->detail[c - 1];
    own_and_newer += static_cast<unsigned>(e.qty);
    if (!sha::link::Links(e, order)) continue;
    // Quantity the model never split into entries counts as ahead.
    const int ahead =
        sha::own::Sub32(level->hoga_qty, static_cast<int>(own_and_newer));
    out->remain_vol = ahead < 0 ? -1 : ahead;
    out->remain_cnt = n - c;
    return;
  }
  out->remain_vol = -1;
  out->remain_cnt = -1;
}

_sha_index* TShaEngine::GetShaPricebyOrdNo(const char* account, int ord_no) {
  SHA_MICHE_INFO* rec = GetMicheByJumNo(account, ord_no);
  if (rec == nullptr) return nullptr;
  TStockHogaModule* module = GetSHAModule(rec->code);
  return module == nullptr ? nullptr : module->GetHogaPrice(rec->price);
}

_sha_detail* TShaEngine::GetShaDetailbyOrdNo(const char* account, int ord_no) {
  _sha_index* level = GetShaPricebyOrdNo(account, ord_no);
  return level == nullptr ? nullptr : &level->detail[0];
}

int TShaEngine::GetRemainOrderVolbyOrdNo(const char* account, int ord_no,
                                         SHA_REMAIN_ORDER_VOL* out) {
  if (out == nullptr) return -1;
  std::memset(out, 0, sizeof *out);
  _sha_index* level = GetShaPricebyOrdNo(account, ord_no);
  SHA_MICHE_INFO* order = GetMiche(account, ord_no);
  if (level != nullptr) {
    if (order == nullptr) return -1;
    GetRemainOrderVol(level, order, out);
    return out->remain_vol < 0 && out->remain_cnt < 0 ? -1 : 1;
  }
  // No level: the order is located afresh by the next tracking run.
  SHA_TRACE_INFO* t = sha::link::Trace(order);
  if (t != nullptr && t->track_state != 0) {
    t->track_state = 0;
    t->pos_kind = 0;
  }
  return -1;
}

int TShaEngine::GetRemainOrderVolArray(const char* account, int code,
                                       SHA_REMAIN_ORDER_VOL* out) {
  TStockHogaModule* module = GetSHAModule(code);
  if (module == nullptr) return 0;
  if (account == nullptr || out == nullptr) return 0;
  auto fill = [&](int index, int price) {
    SHA_REMAIN_ORDER_VOL& r = out[index];
    r = SHA_REMAIN_ORDER_VOL{price, 0, 0};
    // Several orders at one price: the last in registry order is shown.
    sha::own::ForEachOfCode(*this, code, [&](SHA_MICHE_INFO* rec) {
      if (rec->price != price || !sha::own::OfAccount(rec, account)) return;
      if (_sha_index* level = module->GetHogaPrice(price))
        GetRemainOrderVol(level, rec, &r);
    });
  };
  const _sha_packet& last = *module->m_pLast;
  for (int k = 0; k < sha::kQuoteLevels; ++k)
    fill(sha::kQuoteLevels - 1 - k, last.hoga[k].medo_price);
  for (int k = 0; k < sha::kQuoteLevels; ++k)
    fill(sha::kQuoteLevels + k, last.hoga[k].mesu_price);
  return 1;
}

namespace sha::own {

int CopyPrvChegyulDetail(int code, int min_qty, int side, _sha_detail* out) {
  if (code <= kCodeFloor || out == nullptr) return 0;
  if (min_qty <= 0) min_qty = 1;
  TStockHogaModule* module = TheEngine().GetSHAModule(code);
  if (module == nullptr) return 0;
  const _sha_index& copy = side == 1 ? module->m_prvMedo : module->m_prvMesu;
  const int n = EntryCount(copy);
  int written = 0;
  for (int i = 0; i < n; ++i)
    if (copy.detail[i].qty >= min_qty) out[written++] = copy.detail[i];
  return written;
}

}  // namespace sha::own
