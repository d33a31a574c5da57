// What stands ahead of an own order, and lookups by order number.
#include <gtest/gtest.h>

#include <vector>

#include "base/Link.h"
#include "support/LinkInvariants.h"
#include "support/OwnOrderWorld.h"

using namespace shatest::own;

namespace {

// Builds each queue by hand, entries newest first, and then loads own orders, so the positions
// expected below can be added up from the literals. No quote or trade is sent.
class Remain : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    module_ = Module();
  }
  void TearDown() override {
    // Must run before the reset, while there are still links to check. The soak test passes true
    // only after a quote or snapshot step, and no test here sends a quote.
    EXPECT_TRUE(shatest::OwnOrderLinksHold(false));
    ResetEngine();
  }
  // Entries newest first 10, 20, 30, 40 with the own order at the 20.
  _sha_index* OwnAtSecond(int hoga_qty) {
    _sha_index* lv = PutLevel(
        module_, 0, 5000,
        {{10, 100004}, {20, 100003}, {30, 100002}, {40, 100001}}, hoga_qty);
    SHA_MICHE_INFO m = Miche(100, 5000, 999, 100003);
    // The level has to exist by now, because the link is expected as soon as the list is loaded.
    // The quantity 999 matches no entry, so only the time 100003 can pick the entry of 20.
    sha_set_miche(kAcctA, 1, &m);
    EXPECT_EQ(LinkedEntry(lv, sha_get_miche(kAcctA, 100)), 1);
    return lv;
  }

  TStockHogaModule* module_ = nullptr;
};

// The displayed quantity of the level, which may differ from the 100 its entries add up to, and
// the volume then expected ahead.
struct AheadCase {
  int hoga_qty;
  int remain_vol;
};

class Ahead : public Remain, public ::testing::WithParamInterface<AheadCase> {};

TEST_P(Ahead, CountsWhatIsOlderThanTheOwnEntry) {
  _sha_index* lv = OwnAtSecond(GetParam().hoga_qty);
  SHA_REMAIN_ORDER_VOL out{};
  sha_get_remain_order_vol(lv, sha_get_miche(kAcctA, 100), &out);
  EXPECT_EQ(out.price, 5000);
  EXPECT_EQ(out.remain_vol, GetParam().remain_vol);
  EXPECT_EQ(out.remain_cnt, 2);
  // The lookup by number has to find the order and its level itself, and must give the same answer
  // as the direct call.
  SHA_REMAIN_ORDER_VOL by_no{};
  EXPECT_EQ(sha_get_remain_order_vol_by_orderno(kAcctA, 100, &by_no), 1);
  EXPECT_EQ(by_no.remain_vol, GetParam().remain_vol);
  EXPECT_EQ(by_no.remain_cnt, 2);
}

// The volume ahead is the displayed quantity less the newer 10 and the own entry's 20: 100 gives
// 70, 150 gives 120. With 25 the result would be negative, so -1 is reported, while the count
// stays at 2.
INSTANTIATE_TEST_SUITE_P(Displayed, Ahead,
                         ::testing::Values(AheadCase{100, 70},
                                           AheadCase{150, 120},
                                           AheadCase{25, -1}));

TEST_F(Remain, OwnOrderAtTheHeadHasNothingAhead) {
  _sha_index* lv = PutLevel(module_, 0, 5000, {{10, 100004}, {40, 100001}});
  // Time 95000 is earlier than both entries, so nothing can be older. The answer is 0 and 0,
  // distinct from the -1 of an order with no position.
  SHA_MICHE_INFO m = Miche(100, 5000, 999, 95000);
  sha_set_miche(kAcctA, 1, &m);
  SHA_REMAIN_ORDER_VOL out{};
  sha_get_remain_order_vol(lv, sha_get_miche(kAcctA, 100), &out);
  EXPECT_EQ(out.remain_vol, 0);
  EXPECT_EQ(out.remain_cnt, 0);
}

TEST_F(Remain, UnlinkedOrderHasNoPosition) {
  _sha_index* lv = OwnAtSecond(100);
  SHA_MICHE_INFO* rec = sha_get_miche(kAcctA, 100);
  // Only the link goes; the order stays registered and its level stays in place. So the price is
  // still filled in, and -1 marks the unknown position.
  sha::link::Release(lv->detail[1]);
  SHA_REMAIN_ORDER_VOL out{};
  sha_get_remain_order_vol(lv, rec, &out);
  EXPECT_EQ(out.price, 5000);
  EXPECT_EQ(out.remain_vol, -1);
  EXPECT_EQ(out.remain_cnt, -1);
  EXPECT_EQ(sha_get_remain_order_vol_by_orderno(kAcctA, 100, &out), -1);
  EXPECT_EQ(out.price, 5000);
  EXPECT_EQ(out.remain_vol, -1);
}

TEST_F(Remain, OrderWithoutLevelIsResetForTheNextRun) {
  OwnAtSecond(100);
  SHA_MICHE_INFO* rec = sha_get_miche(kAcctA, 100);
  module_->ResetHogaPrice(0);
  // Filled with non-zero values to prove that a failed lookup writes zeros when the level is gone,
  // unlike the unlinked case, which keeps the price.
  SHA_REMAIN_ORDER_VOL out{1, 2, 3};
  EXPECT_EQ(sha_get_remain_order_vol_by_orderno(kAcctA, 100, &out), -1);
  EXPECT_EQ(out.price, 0);
  EXPECT_EQ(out.remain_vol, 0);
  EXPECT_EQ(out.remain_cnt, 0);
  EXPECT_EQ(TraceOf(rec)->track_state, SHA_TRACK_UNLINKED);
  EXPECT_EQ(TraceOf(rec)->pos_kind, SHA_POS_NONE);
  EXPECT_EQ(sha_get_remain_order_vol_by_orderno(kAcctA, 999, &out), -1);
  EXPECT_EQ(sha_get_remain_order_vol_by_orderno(kAcctA, 0, &out), -1);
}

TEST_F(Remain, LevelAndEntryByOrderNumber) {
  _sha_index* lv = OwnAtSecond(100);
  EXPECT_EQ(sha_get_price_by_orderno(kAcctA, 100), lv);
  // This is the first entry of the level, not the linked one, which is at index 1.
  EXPECT_EQ(sha_get_detail_by_orderno(kAcctA, 100), &lv->detail[0]);
  EXPECT_EQ(sha_get_price_by_orderno(kAcctA, 101), nullptr);
  EXPECT_EQ(sha_get_detail_by_orderno(kAcctA, 101), nullptr);
  EXPECT_EQ(sha_get_price_by_orderno(kAcctB, 100), nullptr);
  SHA_MICHE_INFO elsewhere = Miche(200, 5000, 10, 100000, kAcctB, kOtherCode);
  sha_set_miche(kAcctB, 1, &elsewhere);
  EXPECT_EQ(sha_get_price_by_orderno(kAcctB, 200), nullptr);
}

TEST_F(Remain, ArrayShowsTheQuotedPricesFromTheTenthAskToTheTenthBid) {
  _sha_packet& last = *module_->m_pLast;
  for (int k = 0; k < 10; ++k) {
    last.hoga[k].medo_price = 5100 + k * 10;
    // Only three bids are quoted, so the slots from 13 on have price 0.
    last.hoga[k].mesu_price = k < 3 ? 5090 - k * 10 : 0;
  }
  PutLevel(module_, 0, 5100, {{10, 100004}, {20, 100001}}, 30);
  PutLevel(module_, 1, 5090, {{50, 100001}}, 50);
  // Orders 101 and 102 compete for the single entry at 5090, which can hold one link, so 102 is
  // left without one.
  std::vector<SHA_MICHE_INFO> list = {Miche(100, 5100, 999, 100005),
                                      Miche(101, 5090, 999, 100005),
                                      Miche(102, 5090, 999, 100005)};
  sha_set_miche(kAcctA, 3, list.data());
  SHA_REMAIN_ORDER_VOL out[20];
  EXPECT_EQ(sha_get_remain_order_vol_array(kAcctA, kCode, out), 1);
  // Asks run backwards, slot i showing ask 9 - i: 5100 + 90 = 5190 comes first. Bids follow from
  // slot 10. A quoted price appears even where no level was put.
  EXPECT_EQ(out[0].price, 5190);
  EXPECT_EQ(out[8].price, 5110);
  EXPECT_EQ(out[8].remain_vol, 0);
  EXPECT_EQ(out[8].remain_cnt, 0);
  // Best ask: order 100 at the newest entry.
  EXPECT_EQ(out[9].price, 5100);
  EXPECT_EQ(out[9].remain_vol, 20);
  EXPECT_EQ(out[9].remain_cnt, 1);
  // Best bid: two own orders, the last one (102, unlinked) is shown.
  EXPECT_EQ(out[10].price, 5090);
  EXPECT_EQ(out[10].remain_vol, -1);
  EXPECT_EQ(out[10].remain_cnt, -1);
  EXPECT_EQ(out[12].price, 5070);
  EXPECT_EQ(out[13].price, 0);
  EXPECT_EQ(out[19].remain_vol, 0);
  // For this code the call returns 0 and leaves the caller's array as it was.
  SHA_REMAIN_ORDER_VOL untouched[20] = {{7, 7, 7}};
  EXPECT_EQ(sha_get_remain_order_vol_array(kAcctA, kOtherCode, untouched), 0);
  EXPECT_EQ(untouched[0].price, 7);
}

TEST_F(Remain, PreviousExecutionQueueCopiesEntriesOfTheMinimumSize) {
  _sha_index& ask = module_->m_prvMedo;
  ask.price = 5100;
  ask.detail_cnt = 3;
  ask.detail[0] = {5, 0, 100003};
  ask.detail[1] = {50, 0, 100002};
  ask.detail[2] = {20, 0, 100001};
  module_->m_prvMesu.detail_cnt = 1;
  module_->m_prvMesu.detail[0] = {7, 0, 100000};
  std::vector<_sha_detail> out(500);
  // The minimum is inclusive: 5 is dropped, while 50 and 20 are packed to the front in their old
  // order. No buffer size is passed, so the caller must provide enough room.
  EXPECT_EQ(sha_get_prv_chegyul_detail(kCode, 20, 1, out.data()), 2);
  EXPECT_EQ(out[0].qty, 50);
  EXPECT_EQ(out[1].qty, 20);
  EXPECT_EQ(out[1].time, 100001);
  EXPECT_EQ(sha_get_prv_chegyul_detail(kCode, 0, 1, out.data()), 3);
  // The third argument picks the side: 1 reads the ask queue, -1 the bid queue.
  EXPECT_EQ(sha_get_prv_chegyul_detail(kCode, 0, -1, out.data()), 1);
  EXPECT_EQ(sha_get_prv_chegyul_detail(10000000, 0, 1, out.data()), 0);
  EXPECT_EQ(sha_get_prv_chegyul_detail(kOtherCode, 0, 1, out.data()), 0);
}

}  // namespace
