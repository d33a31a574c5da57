/*
 * Sets up own-order tests without replaying a feed. ResetEngine empties the shared engine, Module
 * and PutLevel give it a book, and Event and Miche build order records for the test to pass in.
 * Records start zeroed, so a field that no parameter sets stays 0. TraceOf and LinkedEntry read
 * back the links.
 */
#include "OwnOrderWorld.h"

#include <cstring>

#include "base/Link.h"

namespace shatest::own {

void ResetEngine() {
  TShaEngine& e = TheEngine();
  // Takes key 0 until none is left, because a rising index would skip modules as the list shrinks.
  while (sha::core::ModuleList(e)->Count > 0)
    e.DeleteSHAModule(sha::core::ModuleList(e)->GetKey(0));
  sha::core::PairList(e)->Clear();
  e.ClearList(sha::core::SentList(e));
  e.ClearList(sha::core::AcceptedList(e));
  e.ClearList(sha::core::OpenList(e));
  // Rebuilt only after the open list is cleared, so it starts out empty as well.
  sha::core::OpenByCode(e).Rebuild(*sha::core::OpenList(e));
  sha::core::OpenByCode(e).SetEnabled(true);
  sha::core::OpenByCode(e).Scope().SetEnabled(true);
  sha::core::OpenListLoaded(e) = 0;
  sha::core::DebugSwitch(e) = false;
  // The queue estimate starts over too, switched on as a fresh engine has it.
  sha::core::Estimate(e).SetEnabled(sha::LedgerOf(e), false);
  sha::core::Estimate(e).SetEnabled(sha::LedgerOf(e), true);
}

TStockHogaModule* Module(int code) {
  TShaEngine& e = TheEngine();
  if (TStockHogaModule* m = e.GetSHAModule(code)) return m;
  return e.CreateSHAModule(code);
}

// Entries of 30 and 20 give total_qty 50, and hoga_qty 50 by default; passing 45 shows 45 while
// total_qty stays 50. The entries must fit the level's detail array.
_sha_index* PutLevel(TStockHogaModule* m, int slot, int price,
                     const std::vector<Entry>& newest_first, int hoga_qty) {
  _sha_index& lv = m->m_pIndex[slot];
  std::memset(&lv, 0, sizeof lv);
  lv.price = price;
  int sum = 0;
  for (std::size_t i = 0; i < newest_first.size(); ++i) {
    lv.detail[i].qty = newest_first[i].qty;
    lv.detail[i].time = newest_first[i].time;
    sum += newest_first[i].qty;
  }
  lv.detail_cnt = static_cast<int>(newest_first.size());
  lv.total_qty = sum;
  lv.hoga_qty = hoga_qty < 0 ? sum : hoga_qty;
  return &lv;
}

SHA_REAL_INFO Event(const char* gubun, int order_gubun, int ord_no,
                    int org_ord_no, int price, int qty, int rcv_time,
                    const char* account, int code) {
  SHA_REAL_INFO e{};
  // Exactly 11 bytes are copied, so kAcctA and kAcctA2, which differ in the twelfth, give the same
  // account.
  std::memcpy(e.account, account, 11);
  std::strncpy(e.gubun, gubun, sizeof e.gubun - 1);
  e.code = code;
  e.order_gubun = order_gubun;
  e.ord_no = ord_no;
  e.org_ord_no = org_ord_no;
  e.price = price;
  e.order_qty = qty;
  e.rcv_time = rcv_time;
  std::strcpy(e.buy_sell_tp, "2");
  return e;
}

SHA_REAL_INFO Accept(int ord_no, int price, int qty, int rcv_time,
                     const char* account, int code) {
  return Event(sha::text::kGubunJubsu, 1, ord_no, 0, price, qty, rcv_time,
               account, code);
}

SHA_REAL_INFO Execute(int ord_no, int che_qty, int rcv_time,
                      const char* account, int code) {
  // Only che_qty carries an amount in an execution; price and order_qty stay 0.
  SHA_REAL_INFO e = Event(sha::text::kGubunChegyul, 1, ord_no, 0, 0, 0,
                          rcv_time, account, code);
  e.che_qty = che_qty;
  return e;
}

SHA_MICHE_INFO Miche(int ord_no, int price, int qty, int rcv_time,
                     const char* account, int code) {
  SHA_MICHE_INFO m{};
  std::memcpy(m.account, account, 11);
  m.code = code;
  m.ord_no = ord_no;
  m.order_gubun = SHA_ORDER_NEW;
  m.price = price;
  m.order_qty = qty;
  // Nothing is executed yet, so all of the quantity remains.
  m.che_remn_qty = qty;
  m.rcv_time = rcv_time;
  return m;
}

SHA_TRACE_INFO* TraceOf(const SHA_MICHE_INFO* rec) {
  return sha::link::Trace(rec);
}

int LinkedEntry(const _sha_index* level, const SHA_MICHE_INFO* rec) {
  if (level == nullptr) return -1;
  // Entries from detail_cnt on are out of use and are not searched.
  for (int i = 0; i < level->detail_cnt; ++i)
    if (sha::link::Links(level->detail[i], rec)) return i;
  return -1;
}

}  // namespace shatest::own
