// Stock quotes turned into queue events: which case each shown price takes,
// what it books, and which levels vanish.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/Link.h"
#include "sha.h"
#include "support/BookInvariants.h"
#include "support/Packets.h"
#include "support/StockSession.h"

namespace {

using shatest::Ladder;
using shatest::LevelIs;
using shatest::Side;

// The tests send whole quotes through the session and then read the level table, the header or an
// order's link. Analysis compares a packet with the quote before it, so the order and content of
// earlier sends decide which case a price takes.
class StockQuote : public shatest::BookSession {
 protected:
  StockQuote() : BookSession(11000100) {}
  // Asks 101..110 and bids 99..90, 100 at every price.
  void OpenBook() {
    SendQuote(Ladder(101, 1, 100), Ladder(99, -1, 100), 90000);
  }
};

TEST_F(StockQuote, FirstQuoteQueuesEveryShownQuantityAsALump) {
  SendQuote({{101, 100}, {102, 200}}, {{99, 300}, {98, 400}}, 90001);
  const std::vector<int> prices = shatest::TablePrices(Block()->index);
  EXPECT_EQ(prices, (std::vector<int>{102, 101, 99, 98}));
  struct {
    int price, qty, side;
  } want[] = {{101, 100, 1}, {102, 200, 1}, {99, 300, -1}, {98, 400, -1}};
  for (const auto& w : want) {
    _sha_index* l = At(w.price);
    EXPECT_TRUE(LevelIs(l, w.price, {w.qty}, 1, w.qty));
    EXPECT_EQ(l->new_qty, w.qty);
    EXPECT_EQ(l->hoga_tp, w.side);
    EXPECT_EQ(l->hoga_qty, w.qty);
    EXPECT_EQ(l->changed, 1);
    EXPECT_EQ(l->detail[0].time, 90001);
  }
  EXPECT_EQ(Header().time, 90001);
  EXPECT_EQ(Header().hoga_time, 90001);
  EXPECT_EQ(Header().hoga[1].mesu_qty, 400);
}

// entries is newest first, so its last element is the head, the lump left by the opening quote.
struct ChangeCase {
  const char* name;
  int shown;  // new displayed quantity at the best ask (was 100)
  std::vector<int> entries;
  int new_qty, cancel_qty, changed;
};

class DisplayChange : public StockQuote,
                      public ::testing::WithParamInterface<ChangeCase> {};

// For HugeIncrease the difference is 1000100 - 100 = 1000000: it enters the queue like the smaller
// increase, yet new_qty and changed stay 0.
TEST_P(DisplayChange, IncreaseIsOneNewOrderDecreaseACancellation) {
  const ChangeCase& c = GetParam();
  OpenBook();
  Side asks = Ladder(101, 1, 100);
  asks[0].second = c.shown;
  SendQuote(asks, Ladder(99, -1, 100), 90005);
  _sha_index* l = At(101);
  const int lump = c.entries.back();
  EXPECT_TRUE(LevelIs(l, 101, c.entries, 1, lump));
  EXPECT_EQ(l->new_qty, c.new_qty);
  EXPECT_EQ(l->cancel_qty, c.cancel_qty);
  EXPECT_EQ(l->che_qty, 0);
  EXPECT_EQ(l->changed, c.changed);
  // An increase adds an entry stamped with the second quote's time. A decrease only cuts the
  // opening lump from 100 to 70, and that entry keeps its first time.
  EXPECT_EQ(l->detail[0].time, c.entries.size() > 1 ? 90005 : 90000);
  // Levels the packet left alone book nothing.
  EXPECT_EQ(At(102)->changed, 0);
  EXPECT_EQ(At(102)->new_qty, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayChange,
    ::testing::Values(ChangeCase{"Increase", 130, {30, 100}, 30, 0, 1},
                      ChangeCase{"Decrease", 70, {70}, 0, 30, 1},
                      // A million or more is booked but not recorded.
                      ChangeCase{
                          "HugeIncrease", 1000100, {1000000, 100}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ChangeCase>& i) {
      return std::string(i.param.name);
    });

TEST_F(StockQuote, IdenticalQuoteChangesNothingAndVolumeAloneIsAnalysed) {
  OpenBook();
  _sha_data before;
  std::memcpy(&before, Block(), sizeof before);
  // Only the time differs, and that is not enough: even the header keeps its old time.
  SendQuote(Ladder(101, 1, 100), Ladder(99, -1, 100), 90010);
  EXPECT_EQ(std::memcmp(&before, Block(), sizeof before), 0);

  // The ladders are the same again; the differing volume alone gets the packet analysed, so the
  // header moves on while no level is marked as changed.
  SendQuote(Ladder(101, 1, 100), Ladder(99, -1, 100), 90011, 5555);
  EXPECT_EQ(Header().time, 90011);
  EXPECT_EQ(Header().hoga_time, 90011);
  EXPECT_EQ(Header().vol, 0);  // a quote carries the trades' volume over
  for (int p = 90; p <= 110; ++p)
    if (At(p) != nullptr) {
      EXPECT_EQ(At(p)->changed, 0) << p;
    }
}

TEST_F(StockQuote, PriceCrossingToTheOtherSideRestartsItsQueue) {
  OpenBook();
  shatest::OwnOrder bid_order;
  bid_order.LinkTo(At(99)->detail[0]);
  // The book moves down: 99 and 100 are now asks.
  SendQuote(Ladder(99, 1, 250), Ladder(97, -1, 100), 90020);
  _sha_index* l = At(99);
  EXPECT_TRUE(LevelIs(l, 99, {250}, 0, 0));
  EXPECT_EQ(l->hoga_tp, SHA_SIDE_ASK);
  // The whole 250 counts as new; the 100 that stood there as a bid is not offset against it.
  EXPECT_EQ(l->new_qty, 250);
  // Inside the old view 100 showed nothing: known new flow, not a lump.
  EXPECT_TRUE(LevelIs(At(100), 100, {250}, 0, 0));
  // The bid queue is zeroed with its links, unannounced: tracking finds the
  // order unlinked at its next run.
  EXPECT_FALSE(sha::link::HasLink(l->detail[0]));
}

TEST_F(StockQuote, AskCrossingToTheBidSideRestartsItsQueue) {
  OpenBook();
  SendTrade(101, 30, 90010);  // an execution the restart must not undo
  SendQuote(Ladder(103, 1, 100), Ladder(102, -1, 70), 90020);
  _sha_index* l = At(101);
  EXPECT_TRUE(LevelIs(l, 101, {70}, 0, 0));
  EXPECT_EQ(l->hoga_tp, SHA_SIDE_BID);
  EXPECT_EQ(l->new_qty, 70);  // no trade volume in a quote
  EXPECT_EQ(At(102)->hoga_tp, SHA_SIDE_BID);
}

TEST_F(StockQuote, BothSidesAtOnePriceLeaveOneBidLevel) {
  // The bid's 60 replaces the ask's 40 rather than adding to it, and the entry is no lump although
  // this is the first quote.
  SendQuote({{100, 40}}, {{100, 60}}, 90000);
  EXPECT_TRUE(LevelIs(At(100), 100, {60}, 0, 0));
  EXPECT_EQ(At(100)->hoga_tp, SHA_SIDE_BID);
  // A trade record restarts it twice; the traded volume counts as new.
  SendTrade(100, 5, 90001);
  EXPECT_TRUE(LevelIs(At(100), 100, {60}, 0, 0));
  // 60 shown plus the 5 traded makes 65.
  EXPECT_EQ(At(100)->new_qty, 65);
  EXPECT_EQ(shatest::TablePrices(Block()->index), std::vector<int>{100});
}

TEST_F(StockQuote, NewPriceInsideThePreviousViewIsNoLumpOutsideItIs) {
  // Gaps at 103 (ask) and 97 (bid) inside full ten-level books.
  Side asks = {{101, 100}, {102, 100}, {104, 100}, {105, 100}, {106, 100},
               {107, 100}, {108, 100}, {109, 100}, {110, 100}, {111, 100}};
  Side bids = {{99, 100}, {98, 100}, {96, 100}, {95, 100}, {94, 100},
               {93, 100}, {92, 100}, {91, 100}, {90, 100}, {89, 100}};
  SendQuote(asks, bids, 90000);
  asks.insert(asks.begin() + 2, {103, 40});
  asks.pop_back();
  bids.insert(bids.begin() + 2, {97, 60});
  bids.pop_back();
  asks[8] = {112, 100};  // beyond the old outer edge: a lump
  SendQuote(asks, bids, 90030);
  // 103 lies inside the old span of 101 to 111 and showed nothing there, so its 40 arrived since.
  // 112 was out of sight, where quantity could have stood already, so it is taken as a lump.
  EXPECT_TRUE(LevelIs(At(103), 103, {40}, 0, 0));
  EXPECT_TRUE(LevelIs(At(97), 97, {60}, 0, 0));
  EXPECT_TRUE(LevelIs(At(112), 112, {100}, 1, 100));
}

TEST_F(StockQuote, FirstQuoteBidsAreLumpsBecauseTheEmptyHeaderShowsNoEdge) {
  SendQuote({}, Ladder(99, -1, 100), 90000);
  // The header's outer bid is 0 before the first quote. A plain comparison would put 95 above that
  // edge, inside the old view, and call it new flow.
  EXPECT_TRUE(LevelIs(At(95), 95, {100}, 1, 100));
}

// The outer edge moves outward onto a price whose level the table kept.
struct EdgeCase {
  const char* name;
  int shown;  // the kept level holds 500
  std::vector<int> entries;
  int lump_flag, lump_qty;
};

class OuterEdge : public StockQuote,
                  public ::testing::WithParamInterface<EdgeCase> {};

// The level is kept with 500 while hidden, then shown again. A small gap is settled in the queue:
// 520 adds an entry of 20, 470 cuts the head by 30. Larger ones drop the queue for a single entry:
// 650 as a lump, 580 as a plain one.
TEST_P(OuterEdge, SmallDifferenceIsFlowLargeOneRestartsTheQueue) {
  const EdgeCase& c = GetParam();
  for (int side : {1, -1}) {
    SCOPED_TRACE(side == 1 ? "ask" : "bid");
    // Each side starts from an empty module, so nothing from the ask run is left in the table for
    // the bid run.
    sha_delete(code_);
    ASSERT_EQ(sha_create(code_, nullptr), 1);
    // Outer price shown with 500, then hidden, then shown again.
    const int outer = side == 1 ? 111 : 89;
    Side asks_out = Ladder(102, 1, 100), bids_out = Ladder(98, -1, 100);
    Side asks_in = Ladder(101, 1, 100), bids_in = Ladder(99, -1, 100);
    // This has to be a reference: the change to the outermost quantity must reach the ladder that
    // is sent. Only the side under test moves its edge.
    Side& edge_out = side == 1 ? asks_out : bids_out;
    edge_out[9].second = 500;
    SendQuote(side == 1 ? asks_out : asks_in, side == 1 ? bids_in : bids_out,
              90000);
    SendQuote(asks_in, bids_in, 90001);
    ASSERT_NE(At(outer), nullptr);
    edge_out[9].second = c.shown;
    SendQuote(side == 1 ? asks_out : asks_in, side == 1 ? bids_in : bids_out,
              90002);
    _sha_index* l = At(outer);
    EXPECT_TRUE(LevelIs(l, outer, c.entries, c.lump_flag, c.lump_qty));
    // The queue may have changed by 20 or 30, but a difference built up out of view is booked
    // neither as new nor as cancelled.
    EXPECT_EQ(l->new_qty, 0);
    EXPECT_EQ(l->cancel_qty, 0);
    EXPECT_EQ(l->hoga_qty, c.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OuterEdge,
    ::testing::Values(
        EdgeCase{"FourPercentUp", 520, {20, 500}, 1, 500},
        EdgeCase{"SixPercentDown", 470, {470}, 1, 470},
        EdgeCase{"ThirtyPercentRestartsAsLump", 650, {650}, 1, 650},
        EdgeCase{"SixteenPercentRestartsPlain", 580, {580}, 0, 0}),
    [](const ::testing::TestParamInfo<EdgeCase>& i) {
      return std::string(i.param.name);
    });

TEST_F(StockQuote, OuterEdgeRestartReleasesTheKeptQueuesLinks) {
  Side asks_out = Ladder(102, 1, 100);
  asks_out[9].second = 500;
  SendQuote(asks_out, Ladder(99, -1, 100), 90000);
  SendQuote(Ladder(101, 1, 100), Ladder(99, -1, 100), 90001);
  shatest::OwnOrder o;
  o.LinkTo(At(111)->detail[0]);
  asks_out[9].second = 900;
  SendQuote(asks_out, Ladder(99, -1, 100), 90002);
  // The order learns of the loss at once here, unlike after a crossing, where only the entry's
  // link goes.
  EXPECT_FALSE(o.Located());
}

TEST_F(StockQuote, LevelsThatVanishBetweenVisiblePricesAreRemoved) {
  SendQuote({{101, 10}, {102, 10}, {103, 10}, {104, 10}},
            {{99, 10}, {98, 10}, {97, 10}, {96, 10}, {95, 10}, {94, 10}},
            90000);
  shatest::OwnOrder kept;
  kept.LinkTo(At(96)->detail[0]);
  // 103, 97 and 95 are missing between prices still shown on their own side, so they go. 93 is new
  // at the outer end.
  SendQuote({{101, 10}, {102, 10}, {104, 10}},
            {{99, 10}, {98, 10}, {96, 10}, {94, 10}, {93, 10}}, 90040);
  EXPECT_EQ(shatest::TablePrices(Block()->index),
            (std::vector<int>{104, 102, 101, 99, 98, 96, 94, 93}));
  // Removing levels moves 96 up from slot 7 to slot 5; the order's link has to travel with it.
  EXPECT_EQ(sha::link::Order(At(96)->detail[0]), kept.rec);
  EXPECT_TRUE(LevelIs(At(104), 104, {10}, 1, 10));
}

TEST_F(StockQuote, FlowWatchesFollowTheTableAfterARemoval) {
  ASSERT_EQ(sha_io_create(code_, 1, 7), 1);
  SendQuote({{101, 10}, {102, 10}, {103, 10}, {104, 10}},
            {{99, 10}, {98, 10}, {97, 10}}, 90000);
  SendQuote({{101, 10}, {102, 10}, {104, 10}}, {{99, 10}, {97, 10}}, 90001);
  const SHA_IO* io = sha_io_get(code_, 1, 7);
  ASSERT_NE(io, nullptr);
  // All 30 rows are compared, the empty ones too, so a watch row left behind by the shift shows
  // up.
  for (int j = 0; j < 30; ++j)
    EXPECT_EQ(io->io_price[j].price, Block()->index[j].price) << j;
}

TEST_F(StockQuote, KeptLevelsOutsideTheViewStay) {
  OpenBook();
  SendQuote(Ladder(103, 1, 100), Ladder(97, -1, 100), 90050);
  // 101, 102 (old asks) and 99, 98 (old bids) sit between the two sides,
  // not between visible prices of one side.
  for (int p : {101, 102, 99, 98}) EXPECT_NE(At(p), nullptr) << p;
  // Asks 101 to 112 and bids 99 to 88, twelve a side.
  EXPECT_EQ(shatest::TablePrices(Block()->index).size(), 24u);
}

TEST_F(StockQuote, NegativePriceOnAFullTableRemovesNothing) {
  OpenBook();
  // The two quotes name 40 different prices for 30 slots, so the table ends up full.
  SendQuote(Ladder(111, 1, 100), Ladder(89, -1, 100), 90001);
  const std::vector<int> before = shatest::TablePrices(Block()->index);
  ASSERT_EQ(before.size(), 30u);
  Side asks = Ladder(111, 1, 100);
  asks[5].first = -5;
  SendQuote(asks, Ladder(89, -1, 100), 90002);
  EXPECT_EQ(shatest::TablePrices(Block()->index), before);
}

}  // namespace
