// The feed and price-level exports: what they write into the host's
// packets, what they log, and what they refuse.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/BookInvariants.h"
#include "support/Packets.h"
#include "support/StockSession.h"
#include "support/TempDir.h"

namespace {

using shatest::Ladder;

// The name is relative, so each test that reads the log first makes its own ScopedTempDir. The
// text is converted to UTF-8 to compare with the Korean literals in this source.
std::string Log() {
  return shatest::Cp949ToUtf8(shatest::ReadFile("sha_debug.txt"));
}

// The three spaces and the newline pin both ends of the message, so a longer line that merely
// contains it does not count, while whatever stands before the spaces is ignored.
bool Logged(const std::string& log, const std::string& message) {
  return log.find("   " + message + "\n") != std::string::npos;
}

// Reads by byte offset rather than by field name, so the checks also pin where the value lies in
// the packet. memcpy keeps the read valid at any alignment.
int32_t At32(const void* p, std::size_t offset) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(p) + offset, sizeof v);
  return v;
}

// No module is created here, so the time has to be written even when no book takes the packet.
TEST(Feed, QuotePacketsGetTheirTimeAsQueueTimeTradesAreNotWritten) {
  _sha_hoga_packet q = shatest::Quote(11000400, 93015, {}, {});
  q.hoga_time = 0;
  sha_set_hoga(&q);
  EXPECT_EQ(At32(&q, 172), 93015);

  _sha_fo_hoga_packet f = shatest::FoPacket(41000400, 93016, {}, {});
  f.hoga_time = 0;
  sha_set_fo_hoga(&f);
  EXPECT_EQ(At32(&f, 180), 93016);
  // Cleared and given a new time, so that 93017 can only come from the trade call and not from the
  // quote call before it.
  f.hoga_time = 0;
  f.time = 93017;
  sha_set_fo_sise(&f);
  EXPECT_EQ(At32(&f, 180), 93017);

  _sha_sise_packet t = shatest::Trade(11000400, 93018, 100, 5);
  const _sha_sise_packet copy = t;
  sha_set_sise(&t);
  EXPECT_EQ(std::memcmp(&copy, &t, sizeof t), 0);
}

TEST(Feed, NullPacketsAreIgnored) {
  shatest::ScopedTempDir dir;
  sha_set_debug(11000401, 1);
  sha_set_hoga(nullptr);
  sha_set_sise(nullptr);
  sha_set_fo_hoga(nullptr);
  sha_set_fo_sise(nullptr);
  sha_set_debug(11000401, 0);
  EXPECT_EQ(Log(), "");
}

TEST(Feed, PacketsWithoutAModuleAreLoggedByTheEngine) {
  shatest::ScopedTempDir dir;
  sha_set_debug(11000402, 1);
  _sha_hoga_packet q = shatest::Quote(11000402, 90000, {{101, 1}}, {});
  _sha_sise_packet t = shatest::Trade(11000402, 90000, 101, 1);
  // The futures packet carries the same code as the others, so the one debug switch covers all
  // four exports.
  _sha_fo_hoga_packet f = shatest::FoPacket(11000402, 90000, {{101, 1}}, {});
  sha_set_hoga(&q);
  sha_set_sise(&t);
  sha_set_fo_hoga(&f);
  sha_set_fo_sise(&f);
  sha_set_debug(11000402, 0);
  const std::string log = Log();
  for (const char* name :
       {"UpdateHoga", "UpdateSise", "UpdateFOHoga", "UpdateFOSise"})
    EXPECT_TRUE(Logged(
        log, std::string("[") + name + "] code[11000402] 호가모듈 Not Exist.."))
        << log;
}

class FeedLog : public shatest::BookSession {
 protected:
  FeedLog() : BookSession(11000403) {}
};

// Four packets give three lines. The second quote differs from the first in its time alone and
// writes nothing. The last one repeats the same ladders but does write a line, because the trade
// of 4 at 101 came in between.
TEST_F(FeedLog, AnalysedPacketsWriteTheirLinesAndUnchangedOnesNone) {
  shatest::ScopedTempDir dir;
  sha_set_debug(code_, 1);
  SendQuote(Ladder(101, 1, 10), Ladder(99, -1, 10), 90000);
  SendQuote(Ladder(101, 1, 10), Ladder(99, -1, 10), 90001);  // unchanged
  SendTrade(101, 4, 90002);
  SendQuote(Ladder(101, 1, 10), Ladder(99, -1, 10), 90003);
  sha_set_debug(code_, 0);
  const std::string log = Log();
  EXPECT_TRUE(Logged(log,
                     "HOGA Scode[11000403] [0] vol[0][0] h_vol[0][0] "
                     "diff[0][0]"))
      << log;
  EXPECT_TRUE(Logged(log,
                     "SISE Scode[11000403] [101] vol[0][4] h_vol[0][0] "
                     "diff[4][0]"))
      << log;
  EXPECT_TRUE(Logged(log,
                     "HOGA Scode[11000403] [101] vol[4][4] h_vol[0][4] "
                     "diff[0][4]"))
      << log;
  // The exact count shows what the searches above cannot: that the unchanged quote added no line
  // of its own.
  std::size_t lines = 0;
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(lines, 3u);
}

// Calls the module directly, without the exports, so debug is set on the object itself. The
// records carry 11000405 while the module has 11000404, which makes every non-null one foreign.
TEST(ModuleLog, NullAndForeignRecordsAreLoggedWithTheirAnalysisName) {
  shatest::ScopedTempDir dir;
  TStockHogaModule m(11000404);
  m.m_bDebug = true;
  _sha_hoga_packet q = shatest::Quote(11000405, 90000, {{101, 1}}, {});
  _sha_fo_hoga_packet f = shatest::FoPacket(11000405, 90000, {{101, 1}}, {});
  _sha_packet kos{};
  kos.code = 11000405;
  m.AnalysisHoga(nullptr, 4);
  m.AnalysisHoga(&q, 4);
  m.AnalysisSHA(nullptr);
  m.AnalysisSHA(&kos);
  m.AnalysisHoga(&kos);
  m.AnalysisFOHoga(nullptr);
  m.AnalysisFOHoga(&f);
  m.AnalysisFOSise(nullptr);
  m.AnalysisFOSise(&f);
  m.AnalysisFOSHA(nullptr);
  m.AnalysisFOSHA(&kos);
  // These three calls have no expected line below; they only have to return when given null.
  m.AnalysisMedoHoga(nullptr);
  m.AnalysisFOMesuHoga(nullptr);
  m.GetResetEmptyHoga(1, nullptr);
  // The foreign quote held a level at 101, so a price of 0 here shows that it did not reach the
  // table.
  EXPECT_EQ(m.m_pIndex[0].price, 0);
  const std::string log = Log();
  const std::string codes = "code[11000405] m_code[11000404]";
  for (const std::string& line : {std::string("[AnalysisHoga] shp = NULL"),
                                  "[AnalysisHoga] 코드 불일치  shp->" + codes,
                                  std::string("[AnalysisSHA] KOS = NULL"),
                                  "[AnalysisSHA] 코드 불일치  kos->" + codes,
                                  std::string("[AnalysisFOHoga] shp = NULL"),
                                  "[AnalysisFOHoga] 코드 불일치  shp->" + codes,
                                  std::string("[AnalysisFOSise] ssp = NULL"),
                                  "[AnalysisFOSise] 코드 불일치  ssp->" + codes,
                                  std::string("[AnalysisFOSHA] KOS = NULL"),
                                  "[AnalysisFOSHA] 코드 불일치  kos->" + codes})
    EXPECT_TRUE(Logged(log, line)) << line << "\n" << log;
}

class PriceLookup : public shatest::BookSession {
 protected:
  PriceLookup() : BookSession(11000406) {}
};

TEST_F(PriceLookup, NamesTheLiveLevelAndRefusesBadArguments) {
  SendQuote({{101, 10}}, {{99, 20}}, 90000);
  _sha_index* l = sha_get_price(code_, 99);
  ASSERT_NE(l, nullptr);
  // The result points into the block itself and is not a copy, so it shows the level as it stands
  // there.
  EXPECT_EQ(l, &Block()->index[1]);
  EXPECT_EQ(l->total_qty, 20);
  EXPECT_EQ(sha_get_price(code_, 100), nullptr);
  // An unused slot has price 0, so a plain search for 0 would return an empty slot as if it were a
  // level.
  EXPECT_EQ(sha_get_price(code_, 0), nullptr);
  EXPECT_EQ(sha_get_price(code_, -99), nullptr);
  EXPECT_EQ(sha_get_price(10000000, 99), nullptr);
  EXPECT_EQ(sha_get_price(11000407, 99), nullptr);
  // Unlike the table walk of the analyses, the export looks at every slot.
  Block()->index[5].price = 77;
  EXPECT_EQ(sha_get_price(code_, 77), &Block()->index[5]);
  // Puts the slot back to unused before the fixture ends, as no packet ever created this level.
  Block()->index[5].price = 0;
}

TEST(Header, ReservedBytesOfALoadedHeaderSurviveEveryPacket) {
  const int code = 11000408;
  static _sha_data block;
  std::memset(&block, 0, sizeof block);
  block.code = code;
  // A non-zero pattern makes a cleared or overwritten byte show up in the comparison below.
  std::memset(block.last.reserved3, 0x5A, sizeof block.last.reserved3);
  block.last.reserved1[0] = 3;
  ASSERT_EQ(sha_create(code, &block), 1);
  _sha_hoga_packet q = shatest::Quote(code, 90000, {{101, 10}}, {{99, 10}});
  sha_set_hoga(&q);
  _sha_sise_packet t = shatest::Trade(code, 90001, 101, 5);
  sha_set_sise(&t);
  const _sha_packet& h = sha_get(code)->last;
  EXPECT_EQ(std::memcmp(h.reserved3, block.last.reserved3, 32), 0);
  EXPECT_EQ(h.reserved1[0], 3);
  // The trade of 5 took the 10 offered at 101 down to 5. This proves that both packets were worked
  // into the header, so the reserved bytes did not survive merely because nothing was written.
  EXPECT_EQ(h.hoga[0].medo_qty, 5);
  // The header reference h comes from sha_get for this code, so the delete has to follow its last
  // use.
  sha_delete(code);
}

}  // namespace
