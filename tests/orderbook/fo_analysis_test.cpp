// Futures and options: five analysed levels and the rules in which they
// differ from stocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/BookInvariants.h"
#include "support/Packets.h"
#include "support/StockSession.h"

namespace {

using shatest::Ladder;
using shatest::LevelIs;
using shatest::Side;

// The default code can be replaced through the constructor. Tests that need a stock beside it
// create and delete that one themselves.
class FoBook : public shatest::BookSession {
 protected:
  explicit FoBook(int code = 41000300) : BookSession(code) {}
  // Starting book of most tests: asks 101 to 105 and bids 99 down to 95, 100 at each price, time
  // 90000.
  void OpenBook() {
    SendFoQuote(Ladder(101, 1, 100, 5), Ladder(99, -1, 100, 5), 90000);
  }
  TStockHogaModule* Module() { return TheEngine().GetSHAModule(code_); }
};

TEST_F(FoBook, SameFiveLevelsAreAnalysedOnlyWithANewTime) {
  OpenBook();
  Side asks = Ladder(101, 1, 100, 10);  // levels 6..10 do not count
  _sha_data before;
  std::memcpy(&before, Block(), sizeof before);
  // The last two arguments are price and volume, so this packet differs from the book in asks 106
  // to 110 and in volume 77, yet must not alter one byte of the block while its time stays 90000.
  _sha_fo_hoga_packet p =
      shatest::FoPacket(code_, 90000, asks, Ladder(99, -1, 100, 5), 0, 77);
  sha_set_fo_hoga(&p);
  EXPECT_EQ(std::memcmp(&before, Block(), sizeof before), 0);

  p.time = 90001;
  sha_set_fo_hoga(&p);
  EXPECT_EQ(Header().time, 90001);
  EXPECT_EQ(Header().hoga[9].medo_price, 110);  // carried, not analysed
  EXPECT_EQ(At(110), nullptr);
  // The accepted packet carried volume 77, but a quote leaves the header's volume at 0.
  EXPECT_EQ(Header().vol, 0);
  EXPECT_TRUE(shatest::BookInvariantsHold(Block()));
}

TEST_F(FoBook, NewPriceShowingNothingGetsNoLevelUnlikeAStock) {
  Side asks = {{101, 100}, {102, 0}, {103, 100}};
  SendFoQuote(asks, {}, 90000);
  EXPECT_EQ(At(102), nullptr);
  EXPECT_NE(At(103), nullptr);

  const int stock = 11000301;
  ASSERT_EQ(sha_create(stock, nullptr), 1);
  _sha_hoga_packet q = shatest::Quote(stock, 90000, asks, {});
  sha_set_hoga(&q);
  EXPECT_TRUE(LevelIs(sha_get_price(stock, 102), 102, {}, 1, 0));
  EXPECT_TRUE(shatest::BookInvariantsHold(sha_get(stock)));
  sha_delete(stock);
}

// The two rounds sit on either side of the limit: a drop of 100000 leaves cancel_qty at 0, a drop
// of 99999 is recorded in full.
TEST_F(FoBook, LargeCancellationIsBookedUnrecordedAndEmptiesTheQueue) {
  SendFoQuote({{101, 100000}}, {}, 90000);
  SendFoQuote({{101, 0}}, {}, 90001);
  _sha_index* l = At(101);
  EXPECT_TRUE(LevelIs(l, 101, {}, 0, 0));
  EXPECT_EQ(l->cancel_qty, 0);
  EXPECT_EQ(l->detail_cnt, 0);
  EXPECT_EQ(l->hoga_tp, SHA_SIDE_ASK);  // an emptied level stays in the table

  SendFoQuote({{101, 99999}}, {}, 90002);
  SendFoQuote({{101, 0}}, {}, 90003);
  EXPECT_EQ(At(101)->cancel_qty, 99999);
}

TEST_F(FoBook, LevelThatMovedInTheViewIsChangedWithoutAnyFlow) {
  OpenBook();
  // Without 102, price 103 moves from third to second ask with its 100 unchanged, so it is marked
  // changed while new_qty stays 0. 101 keeps its place and its mark stays 0.
  Side asks = {{101, 100}, {103, 100}, {104, 100}, {105, 100}, {106, 100}};
  SendFoQuote(asks, Ladder(99, -1, 100, 5), 90001);
  EXPECT_EQ(At(103)->changed, 1);
  EXPECT_EQ(At(103)->new_qty, 0);
  EXPECT_EQ(At(101)->changed, 0);
  EXPECT_EQ(At(102), nullptr);  // vanished between 101 and 103
  EXPECT_TRUE(LevelIs(At(106), 106, {100}, 1, 100));
}

TEST_F(FoBook, QuotesLeaveTheStockVolumesAlone) {
  // Distinct nonzero values, so that a quote overwriting either field would show.
  Module()->m_vol = 7;
  Module()->m_hvol = 8;
  OpenBook();
  SendFoQuote(Ladder(102, 1, 100, 5), Ladder(99, -1, 100, 5), 90001, 5);
  EXPECT_EQ(Module()->m_vol, 7);
  EXPECT_EQ(Module()->m_hvol, 8);
}

TEST_F(FoBook, OuterEdgeRestartIsAlwaysALump) {
  Side out = Ladder(102, 1, 100, 5);
  out[4].second = 500;
  SendFoQuote(out, Ladder(99, -1, 100, 5), 90000);
  // Asks 101 to 105 push 106, last seen with 500, out of the five visible levels.
  SendFoQuote(Ladder(101, 1, 100, 5), Ladder(99, -1, 100, 5), 90001);
  out[4].second = 580;  // 16 percent, difference 80: a stock restarts plain
  SendFoQuote(out, Ladder(99, -1, 100, 5), 90002);
  // One entry of 580, not 500 followed by 80.
  EXPECT_TRUE(LevelIs(At(106), 106, {580}, 1, 580));
}

TEST_F(FoBook, TradeExecutesAtTheBestAndStampsItsTime) {
  OpenBook();
  SendFoTrade(101, 30, 90005);
  EXPECT_TRUE(LevelIs(At(101), 101, {70}, 1, 70));
  EXPECT_EQ(At(101)->che_qty, 30);
  EXPECT_EQ(Header().vol, 30);
  EXPECT_EQ(Header().price, 101);
  EXPECT_EQ(Header().h_vol, 30);  // taken while the carried h_vol was 0
  EXPECT_EQ(Header().hoga_time, 90005);
  EXPECT_EQ(Header().hoga[0].medo_qty, 70);
  // Trade volumes are cumulative: 50 after 30 executes 20, which leaves 80 of the 100 bid at 99.
  SendFoTrade(99, 50, 90006);
  EXPECT_EQ(Header().h_vol, 30);
  EXPECT_TRUE(LevelIs(At(99), 99, {80}, 1, 80));
}

struct ClosingCase {
  const char* name;
  int code, time;
  bool as_quote;
};

class ClosingQuote : public ::testing::TestWithParam<ClosingCase> {};

// One family's closing trade comes stamped 199900 and carries the book.
TEST_P(ClosingQuote, OnlyTheFamilyAtTheClosingTimeIsReadAsAQuote) {
  const ClosingCase& c = GetParam();
  ASSERT_EQ(sha_create(c.code, nullptr), 1);
  _sha_fo_hoga_packet q = shatest::FoPacket(
      c.code, 150000, Ladder(101, 1, 100, 5), Ladder(99, -1, 100, 5));
  sha_set_fo_hoga(&q);
  // The packet holds both a new book and a trade, so the header tells which was used: best ask 103
  // with volume 0 for a quote, 101 with volume 40 for a trade.
  _sha_fo_hoga_packet t = shatest::FoPacket(
      c.code, c.time, Ladder(103, 1, 50, 5), Ladder(100, -1, 50, 5), 101, 40);
  sha_set_fo_sise(&t);
  const _sha_packet& h = sha_get(c.code)->last;
  EXPECT_EQ(h.time, c.time);
  EXPECT_EQ(h.hoga[0].medo_price, c.as_quote ? 103 : 101);
  EXPECT_EQ(h.vol, c.as_quote ? 0 : 40);
  EXPECT_EQ(h.price, c.as_quote ? 0 : 101);
  EXPECT_TRUE(shatest::BookInvariantsHold(sha_get(c.code)));
  sha_delete(c.code);
}

// The second case changes only the family and the third only the time, so each condition is shown
// to be needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClosingQuote,
    ::testing::Values(ClosingCase{"FamilyFiveAtClose", 51000310, 199900, true},
                      ClosingCase{"FamilySixAtClose", 61000310, 199900, false},
                      ClosingCase{"FamilyFiveEarlier", 51000311, 199859,
                                  false}),
    [](const ::testing::TestParamInfo<ClosingCase>& i) {
      // GoogleTest builds test names from this, so names must be unique and hold only letters,
      // digits or underscores.
      return std::string(i.param.name);
    });

TEST_F(FoBook, ClosingPacketThatDoesNotRaiseTheVolumeIsIgnored) {
  OpenBook();
  // Volume 0 equals the header's, so the packet is dropped whole and its time never reaches the
  // header.
  _sha_fo_hoga_packet t = shatest::FoPacket(
      code_, 199900, Ladder(103, 1, 50, 5), Ladder(100, -1, 50, 5), 101, 0);
  sha_set_fo_sise(&t);
  EXPECT_EQ(Header().time, 90000);
}

}  // namespace
