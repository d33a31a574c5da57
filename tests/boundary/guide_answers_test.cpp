// What the host guide and the header say the library answers where a host
// would otherwise have to guess, each checked through the exports alone.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "sha.h"
#include "support/FreshEngine.h"
#include "support/Packets.h"

namespace {

using shatest::Quote;
using shatest::Side;

constexpr int kCode = 10123400;
constexpr int kHandle = 7;
const char kAccount[11] = {'0', '0', '0', '1', '2', '3',
                           '4', '5', '6', '7', '8'};

SHA_REAL_INFO Event(const char* gubun, int order_gubun, int org_ord_no,
                    int ord_no, int price, int qty, int time) {
  SHA_REAL_INFO e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.account, kAccount, sizeof e.account);
  std::strcpy(e.gubun, gubun);
  e.code = kCode;
  e.order_gubun = order_gubun;
  e.org_ord_no = org_ord_no;
  e.ord_no = ord_no;
  e.price = price;
  e.order_qty = qty;
  e.rcv_time = time;
  return e;
}

void Send(_sha_hoga_packet p) { sha_set_hoga(&p); }
void Real(SHA_REAL_INFO e) { sha_set_real(&e); }

const Side kAsks = {{10100, 500}, {10110, 300}};
const Side kBids = {{10090, 400}, {10080, 600}};

class GuideAnswers : public shatest::FreshEngine {};

// inspect_time is not the first quote's time of an order registered by
// sha_set_real: it stays 0. A listed order's is its rcv_time. The time
// tracking searches from is the trace's seq_time.
TEST_F(GuideAnswers, InspectTimeOfAnAcceptedOrderStaysZero) {
  ASSERT_EQ(sha_create_by_handle(kCode, kHandle), 1);
  Send(Quote(kCode, 90000, kAsks, kBids));
  Real(Event(SHA_GUBUN_JUBSU, SHA_ORDER_NEW, 0, 1001, 10100, 70, 90010));
  Real(Event(SHA_GUBUN_JUBSU, SHA_ORDER_NEW, 0, 1002, 10100, 20, 0));
  Send(Quote(kCode, 90011, {{10100, 590}, {10110, 300}}, kBids));
  Send(Quote(kCode, 90012, {{10100, 590}, {10110, 310}}, kBids));
  SHA_MICHE_INFO* at_time = sha_get_miche(kAccount, 1001);
  SHA_MICHE_INFO* no_time = sha_get_miche(kAccount, 1002);
  ASSERT_NE(at_time, nullptr);
  ASSERT_NE(no_time, nullptr);
  EXPECT_EQ(at_time->inspect_time, 0);
  EXPECT_EQ(no_time->inspect_time, 0);
  EXPECT_EQ(sha_get_trace_info(at_time)->seq_time, 90010);
  EXPECT_EQ(sha_get_trace_info(no_time)->seq_time, 90011);

  SHA_MICHE_INFO listed = *at_time;
  listed.ord_no = 1003;
  listed.rcv_time = 85500;
  listed.inspect_time = 12345;
  sha_set_miche(kAccount, 1, &listed);
  EXPECT_EQ(sha_get_miche(kAccount, 1003)->inspect_time, 85500);
}

// An amendment seen in the quotes (one side, one packet, a cancellation at
// one price equal to a new quantity at another) goes to io_jj only, but
// both of its legs stand in the per-price records, and sha_io_get_power
// sums them with everything else recorded there.
TEST_F(GuideAnswers, FlowPowerCountsBothLegsOfAnAmendment) {
  ASSERT_EQ(sha_create_by_handle(kCode, kHandle), 1);
  Send(Quote(kCode, 90000, kAsks, kBids));
  ASSERT_EQ(sha_io_create(kCode, 100, kHandle), 1);
  Send(Quote(kCode, 90005, {{10100, 300}, {10110, 500}}, kBids));
  const SHA_IO_JJ_LIST* jj = sha_io_get_jj(kCode, 100, kHandle);
  ASSERT_EQ(jj->item_cnt, 1);
  EXPECT_EQ(jj->io_item[0].from_price, 10100);
  EXPECT_EQ(jj->io_item[0].to_price, 10110);
  EXPECT_EQ(jj->io_item[0].qty, 200);
  EXPECT_EQ(sha_io_get_new(kCode, 100, kHandle)->item_cnt, 0);
  EXPECT_EQ(sha_io_get_cancel(kCode, 100, kHandle)->item_cnt, 0);
  EXPECT_EQ(sha_io_get_price(kCode, 100, kHandle, 10100)->flow_cnt, 1);
  EXPECT_EQ(sha_io_get_price(kCode, 100, kHandle, 10110)->flow_cnt, 1);
  SHA_IO_POWER rec;
  std::memset(&rec, 0, sizeof rec);
  rec.min_qty = 100;
  ASSERT_EQ(sha_io_get_power(kCode, 100, kHandle, &rec), 0);
  EXPECT_EQ(rec.medo_sum, 400);  // 200 out at 10100, 200 in at 10110
  EXPECT_EQ(rec.mesu_sum, 0);
}

// An order on a code without a module is registered at once and answers
// its queries, but is located only once a module exists and quotes it;
// deleting the module leaves it registered, unlocated.
TEST_F(GuideAnswers, AnOrderWithoutAModuleIsRegisteredAndOutlivesItsModule) {
  Real(Event(SHA_GUBUN_JUBSU, SHA_ORDER_NEW, 0, 1001, 10100, 70, 90010));
  SHA_MICHE_INFO* order = sha_get_miche(kAccount, 1001);
  ASSERT_NE(order, nullptr);
  SHA_REMAIN_ORDER_VOL ahead;
  EXPECT_EQ(sha_get_remain_order_vol_by_orderno(kAccount, 1001, &ahead), -1);
  EXPECT_EQ(sha_get_trace_info(order)->pos_kind, SHA_POS_NONE);

  ASSERT_EQ(sha_create_by_handle(kCode, kHandle), 1);
  Send(Quote(kCode, 90010, {{10100, 570}, {10110, 300}}, kBids));
  EXPECT_NE(sha_get_trace_info(order)->pos_kind, SHA_POS_NONE);
  EXPECT_EQ(sha_get_remain_order_vol_by_orderno(kAccount, 1001, &ahead), 1);

  ASSERT_EQ(sha_delete_by_handle(kCode, kHandle), 2);
  EXPECT_EQ(sha_get_miche(kAccount, 1001), order);
  EXPECT_EQ(sha_count_miche(), 1);
  EXPECT_EQ(sha_get_trace_info(order)->track_state, SHA_TRACK_UNLINKED);
  EXPECT_EQ(sha_get_remain_order_vol_by_orderno(kAccount, 1001, &ahead), -1);
}

// buy_sell_tp and extra_text are bytes, copied as given up to 7 of them
// and a terminator, never interpreted.
TEST_F(GuideAnswers, TextFieldsAreCopiedBytesCutAtSeven) {
  SHA_REAL_INFO e =
      Event(SHA_GUBUN_JUBSU, SHA_ORDER_NEW, 0, 1001, 10100, 70, 90010);
  std::memcpy(e.buy_sell_tp, "\xB8\xC5\xB5\xB5", 5);  // CP949 "sell", as is
  std::memset(e.extra_text, 'x', sizeof e.extra_text);  // no terminator
  Real(e);
  const SHA_MICHE_INFO* order = sha_get_miche(kAccount, 1001);
  ASSERT_NE(order, nullptr);
  EXPECT_STREQ(order->buy_sell_tp, "\xB8\xC5\xB5\xB5");
  EXPECT_STREQ(order->extra_text, "xxxxxxx");
}

// Calls may come from several threads as long as they come one at a time:
// the engine keeps nothing per thread. Here each step of a session runs in
// a thread of its own, serialised by a lock, and gives what one thread
// gets.
TEST_F(GuideAnswers, CallsFromSeveralThreadsOneAtATime) {
  std::mutex one_at_a_time;
  auto on_thread = [&](auto step) {
    std::thread t([&] {
      std::lock_guard<std::mutex> lock(one_at_a_time);
      step();
    });
    t.join();
  };
  on_thread([] { ASSERT_EQ(sha_create_by_handle(kCode, kHandle), 1); });
  on_thread([] { Send(Quote(kCode, 90000, kAsks, kBids)); });
  on_thread([] {
    Real(Event(SHA_GUBUN_JUBSU, SHA_ORDER_NEW, 0, 1001, 10100, 70, 90010));
  });
  on_thread([] { Send(Quote(kCode, 90010, {{10100, 570}, {10110, 300}}, kBids)); });
  SHA_REMAIN_ORDER_VOL ahead;
  ASSERT_EQ(sha_get_remain_order_vol_by_orderno(kAccount, 1001, &ahead), 1);
  EXPECT_EQ(ahead.remain_vol, 500);
  EXPECT_EQ(ahead.remain_cnt, 1);
}

}  // namespace
