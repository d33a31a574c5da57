// Quotes, trades and own-order events replayed together: where each own
// order is presumed and captured, what stands ahead of it, and that no
// queue entry is ever left naming a released order.
#include <gtest/gtest.h>

#include <vector>

#include "base/Link.h"
#include "support/BookInvariants.h"
#include "support/LinkInvariants.h"
#include "support/OwnOrderWorld.h"
#include "support/Packets.h"

using namespace shatest::own;
using shatest::LevelIs;
using shatest::Quote;
using shatest::Side;
using shatest::Trade;
namespace text = sha::text;

namespace {

// Plays quotes, trades and order events through the public calls and checks the book and the order
// links after each of them, so a broken link shows at the step that caused it. Quotes ask for the
// settled form of the link check, trades and order events for the looser one. The traded volume is
// kept as a running total and goes into every stock quote and trade packet, so the helpers have to
// be used in the order in which things happen.
class Scenario : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    ASSERT_EQ(sha_create(kCode, nullptr), 1);
  }
  void TearDown() override { ResetEngine(); }

  void Hoga(int time, const Side& asks, const Side& bids = {{4990, 100}}) {
    _sha_hoga_packet p = Quote(kCode, time, asks, bids, vol_);
    sha_set_hoga(&p);
    Check();
  }
  void Sise(int time, int price, int qty) {
    // Packets carry the total volume so far, not the size of the trade: trades of 300 and 570 are
    // sent as 300 and 870.
    vol_ += qty;
    _sha_sise_packet p = Trade(kCode, time, price, vol_);
    sha_set_sise(&p);
    Check(false);
  }
  void Real(SHA_REAL_INFO e) {
    sha_set_real(&e);
    Check(false);
  }
  void Check(bool settled = true) {
    EXPECT_TRUE(shatest::BookInvariantsHold(sha_get(kCode)));
    EXPECT_TRUE(shatest::OwnOrderLinksHold(settled));
  }
  // The pointer is good only while the price has a level; after a quote that may drop or move
  // levels it has to be fetched again.
  _sha_index* Level(int price) { return sha_get_price(kCode, price); }
  SHA_MICHE_INFO* Order(int ord_no) { return sha_get_miche(kAcctA, ord_no); }
  // remain_vol, remain_cnt of an order, by its number.
  std::pair<int, int> Ahead(int ord_no) {
    SHA_REMAIN_ORDER_VOL out{};
    sha_get_remain_order_vol_by_orderno(kAcctA, ord_no, &out);
    return {out.remain_vol, out.remain_cnt};
  }

  int vol_ = 0;
};

// A quote stamped earlier than the one before it puts the own order's
// entry in front of a younger one; capturing it must free the presumed
// entry, or a released record would stay linked there.
TEST_F(Scenario, CaptureAfterAnOlderStampedQuoteLeavesOneLink) {
  Hoga(95950, {{5000, 300}});
  Hoga(100010, {{5000, 800}});
  Real(Accept(100, 5000, 70, 100000));
  // The order is first presumed at the 500 added at 100010. This quote, stamped 100005, adds 70,
  // the order's own quantity, and that entry captures it. The queue lists the youngest first: 70,
  // 500, 300.
  Hoga(100005, {{5000, 870}});
  _sha_index* lv = Level(5000);
  ASSERT_TRUE(LevelIs(lv, 5000, {70, 500, 300}, 1, 300));
  SHA_TRACE_INFO* t = TraceOf(Order(100));
  EXPECT_EQ(t->pos_kind, SHA_POS_CAPTURED);
  EXPECT_EQ(t->capture_time, 100005);
  EXPECT_EQ(t->presume_time, 100010);
  EXPECT_EQ(LinkedEntry(lv, Order(100)), 0);
  EXPECT_FALSE(sha::link::HasLink(lv->detail[1]));
  // Ahead are the 500 and the 300, two entries with 800 together.
  EXPECT_EQ(Ahead(100), std::make_pair(800, 2));

  Sise(100011, 5000, 300);
  EXPECT_EQ(Ahead(100), std::make_pair(500, 1));
  // 570 is the 500 still ahead plus the order's own 70. The order loses its entry but stays
  // registered until its execution is reported.
  Sise(100012, 5000, 570);  // the own entry trades too
  EXPECT_EQ(TraceOf(Order(100))->track_state, SHA_TRACK_UNLINKED);
  Real(Execute(100, 70, 100012));
  EXPECT_EQ(Order(100), nullptr);
  Hoga(100013, {{5000, 0}, {5010, 200}});
  for (int i = 0; i < 30; ++i)
    for (const _sha_detail& e : sha_get(kCode)->index[i].detail)
      EXPECT_FALSE(sha::link::HasLink(e));
}

TEST_F(Scenario, OwnCancellationLeavesTheQueueAtTheOrdersPosition) {
  Hoga(100000, {{5000, 200}});
  Real(Accept(100, 5000, 50, 100001));
  Hoga(100002, {{5000, 250}});
  EXPECT_EQ(TraceOf(Order(100))->pos_kind, SHA_POS_CAPTURED);
  Hoga(100003, {{5000, 330}});
  EXPECT_EQ(LinkedEntry(Level(5000), Order(100)), 1);
  EXPECT_EQ(Ahead(100), std::make_pair(200, 1));

  Real(Event(text::kGubunHwakin, 4, 101, 100, 5000, 50, 100004));
  EXPECT_EQ(Order(100), nullptr);
  EXPECT_EQ(TheEngine().GetSHAModule(kCode)->m_pCancelList->Count, 1);
  // 330 - 50 = 280: the 50 are taken out of the middle, where the cancelled order stood, leaving
  // 80 and 200. The quote uses up the cancel info.
  Hoga(100005, {{5000, 280}});
  EXPECT_TRUE(LevelIs(Level(5000), 5000, {80, 200}, 1, 200));
  EXPECT_EQ(TheEngine().GetSHAModule(kCode)->m_pCancelList->Count, 0);
}

TEST_F(Scenario, PartialExecutionAndAmendmentToAnotherPrice) {
  Hoga(100000, {{5000, 100}, {5010, 100}});
  Real(Accept(100, 5000, 40, 100001));
  Hoga(100002, {{5000, 140}, {5010, 100}});
  ASSERT_EQ(TraceOf(Order(100))->pos_kind, SHA_POS_CAPTURED);
  Sise(100003, 5000, 120);  // the head lump and 20 of the own order
  EXPECT_TRUE(LevelIs(Level(5000), 5000, {20}));
  EXPECT_EQ(Ahead(100), std::make_pair(0, 0));
  Real(Execute(100, 20, 100003));
  EXPECT_EQ(Order(100)->che_remn_qty, 20);
  // The trade already cut the entry to 20; the report only brings the order's own remainder into
  // line and leaves the link alone.
  EXPECT_EQ(LinkedEntry(Level(5000), Order(100)), 0);

  // The 20 left move up to 5010: cancelled at the own entry here, new at
  // the tail there.
  Real(Event(text::kGubunHwakin, 3, 102, 100, 5010, 20, 100004));
  EXPECT_EQ(Order(100), nullptr);
  ASSERT_NE(Order(102), nullptr);
  Hoga(100005, {{5000, 0}, {5010, 120}});
  EXPECT_EQ(Level(5000)->detail_cnt, 0);
  // The cancel info is used up even though the quote empties the whole level.
  EXPECT_EQ(TheEngine().GetSHAModule(kCode)->m_pCancelList->Count, 0);
  _sha_index* up = Level(5010);
  ASSERT_TRUE(LevelIs(up, 5010, {20, 100}, 1, 100));
  EXPECT_EQ(LinkedEntry(up, Order(102)), 0);
  EXPECT_EQ(TraceOf(Order(102))->pos_kind, SHA_POS_CAPTURED);
  EXPECT_EQ(Ahead(102), std::make_pair(100, 1));
}

TEST_F(Scenario, OrdersFollowTheirEntriesAndAreFoundAgainWhenTheyGo) {
  Hoga(100000, {{5000, 100}, {5010, 100}, {5020, 100}});
  // 999 and 998 match no entry that appears below, so both orders can only be presumed, not
  // captured.
  Real(Accept(100, 5010, 999, 100001));
  Real(Accept(101, 5010, 998, 100001));
  Hoga(100002, {{5000, 100}, {5010, 150}, {5020, 100}});
  _sha_index* lv = Level(5010);
  EXPECT_EQ(LinkedEntry(lv, Order(100)), 0);
  EXPECT_EQ(LinkedEntry(lv, Order(101)), -1);  // one entry, two orders
  // The 30 added give order 101 an entry of its own, and order 100 moves from index 0 to 1 with
  // its entry of 50.
  Hoga(100003, {{5000, 100}, {5010, 180}, {5020, 100}});
  lv = Level(5010);
  EXPECT_EQ(LinkedEntry(lv, Order(100)), 1);
  EXPECT_EQ(LinkedEntry(lv, Order(101)), 0);
  EXPECT_EQ(Ahead(100), std::make_pair(100, 1));
  EXPECT_EQ(Ahead(101), std::make_pair(150, 2));
  // The price vanishes from between two shown prices: its level goes with
  // the links, and tracking finds both orders without a place.
  Hoga(100004, {{5000, 100}, {5020, 100}});
  EXPECT_EQ(Level(5010), nullptr);
  EXPECT_EQ(TraceOf(Order(100))->track_state, SHA_TRACK_UNLINKED);
  EXPECT_EQ(TraceOf(Order(101))->track_state, SHA_TRACK_UNLINKED);
  // It comes back: the older order is placed first.
  Hoga(100005, {{5000, 100}, {5010, 70}, {5020, 100}});
  lv = Level(5010);
  EXPECT_EQ(LinkedEntry(lv, Order(100)), 0);
  // There is one entry of 70 for two orders, so the younger one has to wait.
  EXPECT_EQ(TraceOf(Order(101))->track_state, SHA_TRACK_UNLINKED);
}

TEST_F(Scenario, ReloadedListAndSnapshotKeepTheCapture) {
  Hoga(100000, {{5000, 100}});
  SHA_MICHE_INFO m = Miche(100, 5000, 30, 100001);
  sha_set_miche(kAcctA, 1, &m);
  Hoga(100002, {{5000, 130}});
  ASSERT_EQ(TraceOf(Order(100))->pos_kind, SHA_POS_CAPTURED);
  m.che_remn_qty = 25;
  // The entry still holds 30 while the list now says 25; the capture is handed over all the same.
  sha_set_miche(kAcctA, 1, &m);
  Check();
  EXPECT_EQ(TraceOf(Order(100))->pos_kind, SHA_POS_CAPTURED);
  EXPECT_EQ(LinkedEntry(Level(5000), Order(100)), 0);

  std::vector<char> saved(sizeof(_sha_data));
  auto* block = reinterpret_cast<_sha_data*>(saved.data());
  *block = *sha_get(kCode);
  Hoga(100003, {{5000, 0}, {5010, 10}});
  EXPECT_EQ(Level(5000)->detail_cnt, 0);
  sha_set(kCode, block);
  Check();
  EXPECT_EQ(LinkedEntry(Level(5000), Order(100)), 0);
}

TEST_F(Scenario, DeletedModuleLeavesOrdersToBePresumedAfresh) {
  Hoga(100000, {{5000, 100}});
  Real(Accept(100, 5000, 30, 100001));
  Hoga(100002, {{5000, 130}});
  ASSERT_EQ(TraceOf(Order(100))->pos_kind, SHA_POS_CAPTURED);
  ASSERT_EQ(sha_delete(kCode), 1);
  EXPECT_EQ(TraceOf(Order(100))->track_state, SHA_TRACK_UNLINKED);
  // Deleting the module cuts the link but leaves the old kind in place; only the next quote on a
  // new module sets it afresh.
  EXPECT_EQ(TraceOf(Order(100))->pos_kind, SHA_POS_CAPTURED);
  ASSERT_EQ(sha_create_by_handle(kCode, 7), 1);
  // The new module starts without traded volume, so the running total must start over as well.
  vol_ = 0;
  Hoga(100010, {{5000, 130}});
  // The new book shows the 130 as one entry, with no entry of 30 to capture, so the order is only
  // presumed there.
  EXPECT_EQ(TraceOf(Order(100))->pos_kind, SHA_POS_PRESUMED);
  EXPECT_EQ(LinkedEntry(Level(5000), Order(100)), 0);
}

TEST_F(Scenario, FuturesQuotesTrackOwnOrdersToo) {
  auto fo = [](int time, int qty) {
    _sha_fo_hoga_packet p =
        shatest::FoPacket(kCode, time, {{25000, qty}}, {{24995, 40}});
    sha_set_fo_hoga(&p);
  };
  fo(100000, 100);
  Real(Accept(100, 25000, 5, 100001));
  // 105 - 100 = 5 is exactly the order's quantity, hence a capture.
  fo(100002, 105);
  // This quote does not go through Hoga, so the checks are called here.
  Check();
  EXPECT_EQ(TraceOf(Order(100))->pos_kind, SHA_POS_CAPTURED);
  EXPECT_EQ(LinkedEntry(Level(25000), Order(100)), 0);
  EXPECT_EQ(Ahead(100), std::make_pair(100, 1));
}

}  // namespace
