// Stock trades executing at the head of the best level they reached, and
// the buffer of quotes held back for replay.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/BookInvariants.h"
#include "support/Packets.h"
#include "support/StockSession.h"
#include "support/TempDir.h"

namespace {

using shatest::Ladder;
using shatest::LevelIs;

// Packets go in through the session, and Module() gives access to members the session does not
// show. Volumes in SendTrade are running totals, so what a trade executes is its rise over the
// header's volume.
class StockTrade : public shatest::BookSession {
 protected:
  StockTrade() : BookSession(11000200) {}
  void SetUp() override {
    BookSession::SetUp();
    // Best ask 101 holds 20 then 30 (head 20 is older); best bid 99 holds 100.
    shatest::Side asks = Ladder(101, 1, 100);
    asks[0].second = 20;
    SendQuote(asks, Ladder(99, -1, 100), 90000);
    // Raising the best ask from 20 to 50 queues the difference as a second entry, giving {30, 20}
    // with the older 20 still a lump.
    asks[0].second = 50;
    SendQuote(asks, Ladder(99, -1, 100), 90001);
  }
  TStockHogaModule* Module() { return TheEngine().GetSHAModule(code_); }
};

// No trade has come before, so dv is both the packet's running volume and the quantity executed.
// che_over is expected as a flag, not as the excess.
struct HitCase {
  const char* name;
  int price, dv;
  int level_price;
  std::vector<int> entries;
  int shown_after, che_over;
  int lump_flag, lump_qty;  // a head cut only in part stays a lump
};

class TradeHit : public StockTrade,
                 public ::testing::WithParamInterface<HitCase> {};

TEST_P(TradeHit, ExecutesTheTradedVolumeFromTheHeadOfTheLevelItReached) {
  const HitCase& c = GetParam();
  // A trade of 25 takes the head's 20 and 5 of the 30 behind it, leaving {25} and no lump. One of
  // 70 empties the 50, is counted in full in che_qty and sets che_over to 1. On the bid, 40 cuts
  // the lump from 100 to 60.
  SendTrade(c.price, c.dv, 90010);
  _sha_index* l = At(c.level_price);
  EXPECT_TRUE(LevelIs(l, c.level_price, c.entries, c.lump_flag, c.lump_qty));
  EXPECT_EQ(l->che_qty, c.dv);
  EXPECT_EQ(l->che_over, c.che_over);
  EXPECT_EQ(l->hoga_qty, c.shown_after);
  EXPECT_EQ(l->changed, 1);
  const _sha_hoga_item& best = Header().hoga[0];
  EXPECT_EQ(c.level_price == 101 ? best.medo_qty : best.mesu_qty,
            c.shown_after);
  // The copy of the level the trade hit, taken after the execution.
  const _sha_index& copy =
      c.level_price == 101 ? Module()->m_prvMedo : Module()->m_prvMesu;
  EXPECT_EQ(std::memcmp(&copy, l, sizeof copy), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TradeHit,
    ::testing::Values(
        HitCase{"PartOfTheBestAsk", 101, 25, 101, {25}, 25, 0, 0, 0},
        HitCase{"AllOfTheBestAskAndMore", 101, 70, 101, {}, 0, 1, 0, 0},
        HitCase{"PartOfTheBestBid", 99, 40, 99, {60}, 60, 0, 1, 60}),
    [](const ::testing::TestParamInfo<HitCase>& i) {
      return std::string(i.param.name);
    });

TEST_F(StockTrade, ExecutionReleasesTheLinksOfEntriesThatLeave) {
  shatest::OwnOrder head, tail;
  head.LinkTo(At(101)->detail[1]);
  tail.LinkTo(At(101)->detail[0]);
  // 25 removes the head of 20 and only cuts the tail entry to 25, so the tail's order keeps its
  // place.
  SendTrade(101, 25, 90010);
  EXPECT_FALSE(head.Located());
  EXPECT_TRUE(tail.Located());
}

TEST_F(StockTrade, TradeOutsideTheBestPricesExecutesNothingButBecomesHeader) {
  for (int price : {100, 102, 98}) {
    SCOPED_TRACE(price);
    // The volume has to rise in each round, or the packet would be ignored and the header would
    // not move.
    const int vol = Header().vol + 10;
    SendTrade(price, vol, 90020 + price);
    EXPECT_EQ(Header().price, price);
    EXPECT_EQ(Header().vol, vol);
    EXPECT_EQ(Header().time, 90020 + price);
    EXPECT_EQ(Header().hoga[0].medo_qty, 50);
    EXPECT_EQ(Header().hoga[0].mesu_qty, 100);
    EXPECT_EQ(At(101)->che_qty, 0);
    EXPECT_EQ(At(99)->che_qty, 0);
    EXPECT_EQ(At(101)->total_qty, 50);
  }
}

TEST_F(StockTrade, TradeThatDoesNotRaiseTheVolumeIsIgnoredSilently) {
  shatest::ScopedTempDir dir;
  sha_set_debug(code_, 1);
  SendTrade(101, 30, 90010);
  _sha_data before;
  std::memcpy(&before, Block(), sizeof before);
  // The first repeats volume 30 at another price, the second falls to 29; neither may touch the
  // block, not even its price or time.
  SendTrade(102, 30, 90011);
  SendTrade(101, 29, 90012);
  EXPECT_EQ(std::memcmp(&before, Block(), sizeof before), 0);
  sha_set_debug(code_, 0);
  const std::string log = shatest::ReadFile("sha_debug.txt");
  EXPECT_NE(log.find("   SISE Scode[11000200] [101] vol[0][30] h_vol[0][0] "
                     "diff[30][0]\n"),
            std::string::npos)
      << log;
  // An accepted trade prints the old and the new volume, so these are the texts the two ignored
  // ones would have left.
  EXPECT_EQ(log.find("vol[30][30]"), std::string::npos);
  EXPECT_EQ(log.find("vol[30][29]"), std::string::npos);
}

TEST_F(StockTrade, QuoteAfterATradeKeepsItsPriceAndVolume) {
  SendTrade(101, 30, 90010);
  SendQuote(Ladder(101, 1, 100), Ladder(99, -1, 100), 90011);
  EXPECT_EQ(Header().price, 101);
  EXPECT_EQ(Header().vol, 30);
  EXPECT_EQ(Header().h_vol, 30);
}

TEST(AnalysisSise, NullAndForeignPacketsAreLoggedAndIgnored) {
  shatest::ScopedTempDir dir;
  TStockHogaModule m(11000201);
  m.m_bDebug = true;
  _sha_sise_packet foreign = shatest::Trade(11000202, 90000, 100, 10);
  m.AnalysisSise(nullptr);
  m.AnalysisSise(&foreign);
  EXPECT_EQ(m.m_pLast->vol, 0);
  // The log is written in CP949; converting it lets the Korean text compare with the UTF-8
  // literals here.
  const std::string log =
      shatest::Cp949ToUtf8(shatest::ReadFile("sha_debug.txt"));
  EXPECT_NE(log.find("   [AnalysisSise] ssp = NULL\n"), std::string::npos);
  EXPECT_NE(log.find("   [AnalysisSise] 코드 불일치  ssp->code[11000202] "
                     "m_code[11000201]\n"),
            std::string::npos)
      << log;
}

// ---- the pending-quote buffer ----

class QuoteBuffer : public ::testing::Test {
 protected:
  static constexpr int kCode = 11000210;
  QuoteBuffer() : m(kCode) {}
  // Held quote number i shows i+1 at the best ask and claims h_vol.
  void Hold(int i, int time, int h_vol) {
    // The best ask quantity i + 1 names the held quote, so a test can tell from the header or the
    // buffer which one it is looking at.
    _sha_hoga_packet shp =
        shatest::Quote(kCode, time, {{101, i + 1}}, {{99, 10}});
    _sha_packet kos{};
    kos.time = time;
    kos.h_vol = h_vol;
    m.add_hoka_q(&shp, &kos);
  }
  TStockHogaModule m;
};

TEST_F(QuoteBuffer, HoldsFortyNineQuotesAndRefusesTheFiftieth) {
  for (int i = 0; i < 50; ++i) Hold(i, 90000 + i, 0);
  // Slot 48 still shows 49, the forty-ninth quote: the full buffer turns the newcomer away instead
  // of dropping an old one.
  EXPECT_EQ(m.m_qcnt, 49);
  EXPECT_EQ(m.m_qhoga[48].hoga[0].medo_qty, 49);
  EXPECT_EQ(m.m_qsha[48].time, 90048);
}

TEST_F(QuoteBuffer, TimeReplaysTheOlderQuotesInOrder) {
  Hold(0, 90000, 0);
  Hold(1, 90001, 0);
  Hold(2, 90002, 0);
  // The limit is exclusive: the quote stamped 90000 is not older than 90000 and stays held.
  m.set_hoka_q_time(90000);
  EXPECT_EQ(m.m_qcnt, 3);
  EXPECT_EQ(m.m_pLast->time, 0);
  m.set_hoka_q_time(90002);
  EXPECT_EQ(m.m_qcnt, 1);
  EXPECT_EQ(m.m_pLast->time, 90001);  // the later of the two replayed
  EXPECT_EQ(m.m_qsha[0].time, 90002);
  EXPECT_EQ(m.m_qhoga[0].hoga[0].medo_qty, 3);
  m.set_hoka_q_time(99999);
  EXPECT_EQ(m.m_qcnt, 0);
  EXPECT_EQ(m.m_pLast->hoga[0].medo_qty, 3);
  m.set_hoka_q_time(99999);  // empty: nothing to do
  EXPECT_EQ(m.m_qcnt, 0);
  EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
}

TEST_F(QuoteBuffer, VolumeReplaysUntilTheFirstQuoteThatDoesNotQualify) {
  Hold(0, 90000, 100);  // 200 - 0 >= 100 - 0: replayed
  Hold(1, 90001, 300);  // neither rule: the walk stops here
  Hold(2, 90002, 150);  // would qualify, stays held
  _sha_packet trade{};
  trade.vol = 200;
  trade.vol_gap = 999;
  m.set_hoka_q_volume(&trade);
  EXPECT_EQ(m.m_qcnt, 2);
  EXPECT_EQ(m.m_pLast->time, 90000);
  EXPECT_EQ(m.m_qsha[0].h_vol, 300);
  EXPECT_EQ(m.m_qsha[1].h_vol, 150);

  trade.vol_gap = 100;  // 300 - 200 == the declared gap
  m.set_hoka_q_volume(&trade);
  // With the 300 released, the 150 behind it is reached in the same call.
  EXPECT_EQ(m.m_qcnt, 0);
  EXPECT_EQ(m.m_pLast->time, 90002);
  m.set_hoka_q_volume(&trade);
  EXPECT_EQ(m.m_qcnt, 0);
}

}  // namespace
