/*
 * Measures what stands before an own order in the queue at its price. QueuedAhead walks the level
 * up to the entry linked to the order and takes the rest from the level's total, so an answer
 * needs tracking to have linked the order first. AheadOfOrderNo asks this for one order number,
 * AheadAtVisiblePrices for the quoted prices. CopyLastTradeQueue stands apart and filters a saved
 * level by quantity.
 */
#include "ownorders/RemainVolume.h"

#include <cstring>

#include "base/Capacity.h"
#include "base/Link.h"
#include "base/Wrap32.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/PriceTable.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/OpenOrders.h"
#include "ownorders/OrderRecords.h"

namespace sha::own {

void QueuedAhead(const _sha_index* level, const SHA_MICHE_INFO* order,
                 SHA_REMAIN_ORDER_VOL* out) {
  if (level == nullptr || out == nullptr) return;
  out->price = level->price;
  out->remain_vol = 0;
  out->remain_cnt = 0;
  const int n = book::EntryCount(*level);
  int own_and_newer = 0;
  for (int c = 1; c <= n; ++c) {
    const _sha_detail& e = level->detail[c - 1];
    own_and_newer = Add32(own_and_newer, e.qty);
    // Entries after this one are ahead of the order. With hoga_qty 100 and entries 10, 20 (own),
    // 30, the sum here is 30, so 70 is ahead: 30 in one entry and 40 unsplit.
    if (!link::Links(e, order)) continue;
    // Quantity the model never split into entries counts as ahead.
    const int ahead = Sub32(level->hoga_qty, own_and_newer);
    // Entries adding up to more than the level's total give -1 here, while the count below stays
    // valid.
    out->remain_vol = ahead < 0 ? -1 : ahead;
    out->remain_cnt = n - c;
    return;
  }
  out->remain_vol = -1;
  out->remain_cnt = -1;
}

_sha_detail* DetailsOfOrder(const Ledger& l, const char* account, int ord_no) {
  _sha_index* level = LevelOfOrder(l, account, ord_no);
  return level == nullptr ? nullptr : &level->detail[0];
}

int AheadOfOrderNo(const Ledger& l, const char* account, int ord_no,
                   SHA_REMAIN_ORDER_VOL* out) {
  if (out == nullptr) return -1;
  std::memset(out, 0, sizeof *out);
  _sha_index* level = LevelOfOrder(l, account, ord_no);
  SHA_MICHE_INFO* order = FindOpen(l, account, ord_no);
  if (level != nullptr) {
    if (order == nullptr) return -1;
    QueuedAhead(level, order, out);
    // Both must be negative to mean "no entry links it"; a negative volume alone still returns 1.
    return out->remain_vol < 0 && out->remain_cnt < 0 ? -1 : 1;
  }
  // No level: the order is located afresh by the next tracking run.
  SHA_TRACE_INFO* t = link::Trace(order);
  if (t != nullptr && t->track_state != SHA_TRACK_UNLINKED) {
    t->track_state = SHA_TRACK_UNLINKED;
    t->pos_kind = SHA_POS_NONE;
  }
  return -1;
}

int AheadAtVisiblePrices(const Ledger& l, const char* account, int code,
                         SHA_REMAIN_ORDER_VOL* out) {
  ModuleState* module = ModuleOf(l, code);
  if (module == nullptr) return 0;
  if (account == nullptr || out == nullptr) return 0;
  auto fill = [&](int index, int price) {
    SHA_REMAIN_ORDER_VOL& r = out[index];
    r = SHA_REMAIN_ORDER_VOL{price, 0, 0};
    // Several orders at one price: the last in registry order is shown.
    ForEachOfCode(l, code, [&](SHA_MICHE_INFO* rec) {
      if (rec->price != price || !OfAccount(rec, account)) return;
      if (_sha_index* level = book::LevelOf(*module, price))
        QueuedAhead(level, rec, &r);
    });
  };
  const _sha_packet& last = *module->m_pLast;
  // Asks fill downwards: k = 0 lands at kQuoteLevels - 1, right before the first bid, so out needs
  // 2 * kQuoteLevels records.
  for (int k = 0; k < kQuoteLevels; ++k)
    fill(kQuoteLevels - 1 - k, last.hoga[k].medo_price);
  for (int k = 0; k < kQuoteLevels; ++k)
    fill(kQuoteLevels + k, last.hoga[k].mesu_price);
  return 1;
}

int CopyLastTradeQueue(const ModuleState& m, int min_qty, int side,
                       _sha_detail* out) {
  if (min_qty <= 0) min_qty = 1;
  const _sha_index& copy = side == SHA_SIDE_ASK ? m.m_prvMedo : m.m_prvMesu;
  const int n = book::EntryCount(copy);
  int written = 0;
  for (int i = 0; i < n; ++i)
    if (copy.detail[i].qty >= min_qty) out[written++] = copy.detail[i];
  return written;
}

}  // namespace sha::own
