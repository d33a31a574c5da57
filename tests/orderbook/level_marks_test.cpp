// Levels move, copy and clear only as far as their entries were written
// (their marks), yet every byte must come out as a whole-level copy leaves
// it, stale entries past detail_cnt included: hosts and the snapshot
// digests read them. A module with marks is held against a view over a
// block of its own, which has none and moves whole levels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Capacity.h"
#include "orderbook/AnalysisHooks.h"
#include "orderbook/BlockCheck.h"
#include "orderbook/LevelMarks.h"
#include "orderbook/ModuleState.h"
#include "orderbook/PacketAnalysis.h"
#include "orderbook/PriceTable.h"
#include "orderbook/Snapshot.h"
#include "sha.h"

namespace {

constexpr int kCode = 11000001;

void NoStep(sha::ModuleState&, _sha_packet*) {}
const sha::book::AnalysisHooks kNoHooks = {NoStep, NoStep};

struct Pair {
  Pair() : marked(kCode), block(std::make_unique<_sha_data>()) {
    std::memset(block.get(), 0, sizeof *block);
    block->code = kCode;
    whole = std::make_unique<sha::ModuleState>(block.get());
  }
  sha::ModuleState marked;
  std::unique_ptr<_sha_data> block;
  std::unique_ptr<sha::ModuleState> whole;  // a view: no marks
};

bool SameBytes(const sha::ModuleState& a, const sha::ModuleState& b) {
  return std::memcmp(a.m_pIndex, b.m_pIndex,
                     sizeof(_sha_index) * sha::kLevelCount) == 0 &&
         std::memcmp(&a.m_prvMedo, &b.m_prvMedo, sizeof a.m_prvMedo) == 0 &&
         std::memcmp(&a.m_prvMesu, &b.m_prvMesu, sizeof a.m_prvMesu) == 0 &&
         std::memcmp(a.m_pLast, b.m_pLast, sizeof(_sha_packet)) == 0;
}

// Past its mark, every entry of a level is zero bytes.
void ExpectMarksHold(const sha::ModuleState& m) {
  const sha::book::LevelMarks* marks = sha::book::MarksOf(m);
  ASSERT_NE(marks, nullptr);
  static const _sha_detail kZero{};
  for (int j = 0; j < sha::book::kMarkedLevels; ++j) {
    const _sha_index& level = j < sha::kLevelCount           ? m.m_pIndex[j]
                              : j == sha::book::kPrvMedoMark ? m.m_prvMedo
                                                             : m.m_prvMesu;
    for (int k = marks->entries[j]; k < sha::kDetailCount; ++k)
      ASSERT_EQ(std::memcmp(&level.detail[k], &kZero, sizeof kZero), 0)
          << "level " << j << " entry " << k;
  }
}

// Past the table's extent every level is zero bytes.
void ExpectExtentHolds(const sha::ModuleState& m) {
  char why[160] = "";
  EXPECT_TRUE(sha::book::ExtentHolds(m, why, sizeof why)) << why;
}

int Extent(const sha::ModuleState& m) { return sha::book::MarksOf(m)->extent; }

int Occupied(const sha::ModuleState& m) {
  int n = 0;
  for (int j = 0; j < sha::kLevelCount; ++j) n += m.m_pIndex[j].price != 0;
  return n;
}

// A quote of asks ask prices upward from 50010 and bids bid prices downward
// from 50000, every gap-th tick, qty growing with the level.
_sha_hoga_packet Ladder(int asks, int bids, int gap, int base = 50000,
                        int time = 90000) {
  _sha_hoga_packet p{};
  p.code = kCode;
  p.time = time;
  p.hoga_time = time;
  for (int k = 0; k < asks; ++k) {
    p.hoga[k].medo_price = base + 10 * (1 + k * gap);
    p.hoga[k].medo_qty = 100 + k;
  }
  for (int k = 0; k < bids; ++k) {
    p.hoga[k].mesu_price = base - 10 * k * gap;
    p.hoga[k].mesu_qty = 200 + k;
  }
  return p;
}

void QuoteBoth(Pair& m, const _sha_hoga_packet& quote) {
  _sha_hoga_packet a = quote;
  _sha_hoga_packet b = quote;
  sha::book::AnalyseStockQuote(m.marked, &a, kNoHooks);
  sha::book::AnalyseStockQuote(*m.whole, &b, kNoHooks);
}

// Entries past the count that hold bytes, over the table.
int StaleEntries(const sha::ModuleState& m) {
  static const _sha_detail kZero{};
  int n = 0;
  for (int j = 0; j < sha::kLevelCount; ++j) {
    const _sha_index& level = m.m_pIndex[j];
    for (int k = level.detail_cnt; k < sha::kDetailCount; ++k)
      n += std::memcmp(&level.detail[k], &kZero, sizeof kZero) != 0;
  }
  return n;
}

// A market that wanders and jumps, so that prices enter the table at both
// halves, vanish from between the visible ones and cross sides; trades
// take the head of the best levels.
class Market {
 public:
  explicit Market(unsigned seed) : rng_(seed) {}

  void Step(sha::ModuleState& a, sha::ModuleState& b) {
    ++time_;
    const unsigned r = rng_() % 100;
    if (r < 20) {
      vol_ += 1 + static_cast<int>(rng_() % 300);
      _sha_sise_packet t{};
      t.code = kCode;
      t.time = time_;
      t.price = rng_() % 2 ? mid_ + kTick : mid_;
      t.vol = vol_;
      _sha_sise_packet t2 = t;
      sha::book::AnalyseStockTrade(a, &t, kNoHooks);
      sha::book::AnalyseStockTrade(b, &t2, kNoHooks);
      return;
    }
    if (r < 30) mid_ += kTick * (static_cast<int>(rng_() % 13) - 6);
    if (r < 33) mid_ += kTick * (static_cast<int>(rng_() % 61) - 30);
    if (mid_ < 100 * kTick) mid_ = 100 * kTick;
    _sha_hoga_packet p{};
    p.code = kCode;
    p.time = time_;
    p.hoga_time = time_;
    p.vol = vol_;
    for (int k = 0; k < 10; ++k) {
      // Gaps in the ladder now and then: levels vanish between prices.
      const int gap = rng_() % 8 == 0 ? 2 : 1;
      p.hoga[k].medo_price = mid_ + kTick * (1 + k * gap);
      p.hoga[k].mesu_price = mid_ - kTick * k * gap;
      p.hoga[k].medo_qty = 1 + static_cast<int>(rng_() % 900);
      p.hoga[k].mesu_qty = 1 + static_cast<int>(rng_() % 900);
    }
    _sha_hoga_packet p2 = p;
    sha::book::AnalyseStockQuote(a, &p, kNoHooks);
    sha::book::AnalyseStockQuote(b, &p2, kNoHooks);
  }

 private:
  static constexpr int kTick = 10;
  std::mt19937 rng_;
  int mid_ = 50000;
  int vol_ = 0;
  int time_ = 90000;
};

TEST(LevelMarks, MarkedMovesLeaveEveryByteAsWholeLevelMoves) {
  int stale_seen = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Pair m;
    Market market(seed);
    for (int step = 0; step < 3000; ++step) {
      market.Step(m.marked, *m.whole);
      ASSERT_TRUE(SameBytes(m.marked, *m.whole)) << "step " << step;
      if (step % 100 == 0) {
        ExpectMarksHold(m.marked);
        ExpectExtentHolds(m.marked);
        stale_seen += StaleEntries(m.marked);
      }
    }
    ExpectMarksHold(m.marked);
  }
  // The stream leaves stale entries behind, so the comparison covers them.
  EXPECT_GT(stale_seen, 0);
}

// A loaded block may hold bytes anywhere; its marks are found from them,
// and the table operations keep both modules alike from there.
TEST(LevelMarks, LoadedBlockGetsMarksFromItsBytes) {
  auto block = std::make_unique<_sha_data>();
  std::memset(block.get(), 0, sizeof *block);
  block->code = kCode;
  for (int j = 0; j < 12; ++j) {
    _sha_index& level = block->index[j];
    level.price = 60000 - 10 * j;
    level.hoga_tp = j < 6 ? SHA_SIDE_ASK : SHA_SIDE_BID;
    level.detail_cnt = 3;
    for (int k = 0; k < 3; ++k) {
      level.detail[k].qty = 10 + k;
      level.total_qty += 10 + k;
      level.detail[k].time = 90000;
    }
    level.detail[40 + 30 * j].time = 123;  // a stale entry far out
  }
  Pair m;
  sha::book::CopyBlockIn(m.marked, block.get());
  sha::book::CopyBlockIn(*m.whole, block.get());
  EXPECT_EQ(sha::book::MarksOf(m.marked)->entries[5], 41 + 30 * 5);
  EXPECT_EQ(sha::book::MarksOf(m.marked)->entries[20], 0);
  ExpectMarksHold(m.marked);
  for (int price : {60010, 59945, 59885, 70000, 100}) {
    sha::book::InsertLevel(m.marked, price);
    sha::book::InsertLevel(*m.whole, price);
    ASSERT_TRUE(SameBytes(m.marked, *m.whole)) << price;
    ExpectMarksHold(m.marked);
  }
  sha::book::ZeroLevelAt(m.marked, 3);
  EXPECT_EQ(sha::book::MarksOf(m.marked)->entries[3], 0);
}

// A fresh module's first quotes touch only the levels they show: the
// levels past them are never moved or read, yet the block comes out as the
// whole-table passes of a view leave it. Later quotes move the book up and
// down from there, so levels also vanish and shift back over the extent.
TEST(LevelExtent, FreshModuleReachesOnlyTheLevelsItsQuotesShow) {
  struct Case {
    const char* name;
    int asks, bids, gap;
  };
  const Case cases[] = {
      {"full quote", 10, 10, 1}, {"asks only", 10, 0, 1},
      {"bids only", 0, 10, 1},   {"sparse ladder", 3, 7, 2},
      {"one a side", 1, 1, 1},   {"wide gaps", 10, 10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair m;
    QuoteBoth(m, Ladder(c.asks, c.bids, c.gap));
    ASSERT_TRUE(SameBytes(m.marked, *m.whole));
    EXPECT_EQ(Extent(m.marked), c.asks + c.bids);
    ExpectExtentHolds(m.marked);
    ExpectMarksHold(m.marked);
    // Up two ticks, then sparser at the same prices (levels vanish between
    // the shown ones), far down, and back: every level moves.
    struct Move {
      int base, gap;
    };
    int time = 90001;
    for (const Move& q : {Move{50020, 1}, Move{50020, 2}, Move{49000, 1},
                          Move{50000, 3}, Move{52000, 1}}) {
      SCOPED_TRACE(testing::Message() << "base " << q.base << " gap " << q.gap);
      QuoteBoth(m, Ladder(c.asks, c.bids, q.gap, q.base, time++));
      ASSERT_TRUE(SameBytes(m.marked, *m.whole));
      // The table keeps its occupied levels first: the extent ends with them.
      EXPECT_EQ(Extent(m.marked), Occupied(m.marked));
      ExpectExtentHolds(m.marked);
      ExpectMarksHold(m.marked);
    }
  }
}

// A block may come in with bytes past the count of any level, even of an
// empty one (the raw load takes it): the extent found on loading covers
// them, so the first shift moves them as a whole-table shift does.
TEST(LevelExtent, LoadedBlockKeepsItsStaleBytesMovingAsAWholeTable) {
  auto block = std::make_unique<_sha_data>();
  std::memset(block.get(), 0, sizeof *block);
  block->code = kCode;
  for (int j = 0; j < 8; ++j) {
    _sha_index& level = block->index[j];
    level.price = 50040 - 10 * j;
    level.hoga_tp = j < 4 ? SHA_SIDE_ASK : SHA_SIDE_BID;
    level.detail_cnt = 1;
    level.detail[0].qty = 50;
    level.total_qty = 50;
    level.detail[9 + j].qty = 7;  // stale, past the count
  }
  block->index[12].detail[3].time = 5;  // stale bytes in an empty level
  block->index[14].hoga_qty = 9;        // and in an empty level's trailer
  Pair m;
  sha::book::CopyBlockIn(m.marked, block.get());
  sha::book::CopyBlockIn(*m.whole, block.get());
  EXPECT_EQ(Extent(m.marked), 15);
  ExpectExtentHolds(m.marked);
  int time = 90001;
  for (int base : {50100, 50000, 49000}) {
    QuoteBoth(m, Ladder(10, 10, 1, base, time++));
    ASSERT_TRUE(SameBytes(m.marked, *m.whole)) << "base " << base;
    ExpectExtentHolds(m.marked);
  }
}

// A host that fills the live table itself, in order, leaves a price at
// the extent: the module takes its table whole from then on.
TEST(LevelExtent, HostFillingTheLiveTableIsSeenAtTheExtent) {
  Pair m;
  QuoteBoth(m, Ladder(2, 2, 1));
  ASSERT_EQ(Extent(m.marked), 4);
  for (sha::ModuleState* s : {&m.marked, m.whole.get()}) {
    for (int j = 4; j < 9; ++j) {
      _sha_index& level = s->m_pIndex[j];
      level.price = 49980 - 10 * j;
      level.hoga_tp = SHA_SIDE_BID;
      level.detail_cnt = 1;
      level.detail[0].qty = 30;
      level.total_qty = 30;
      level.detail[2].qty = 4;  // stale, past the count
    }
  }
  ExpectExtentHolds(m.marked);
  sha::book::InsertLevel(m.marked, 60000);
  sha::book::InsertLevel(*m.whole, 60000);
  EXPECT_TRUE(SameBytes(m.marked, *m.whole));
  EXPECT_EQ(Extent(m.marked), sha::kLevelCount);
  ExpectExtentHolds(m.marked);
}

// The check sees bytes past the extent, wherever in the level they are.
TEST(LevelExtent, CheckFindsBytesPastTheExtent) {
  for (int offset :
       {0, 4 + 12 * 17, static_cast<int>(sizeof(_sha_index)) - 1}) {
    SCOPED_TRACE(offset);
    Pair m;
    QuoteBoth(m, Ladder(10, 10, 1));
    ExpectExtentHolds(m.marked);
    reinterpret_cast<unsigned char*>(&m.marked.m_pIndex[25])[offset] = 1;
    char why[160] = "";
    EXPECT_FALSE(sha::book::ExtentHolds(m.marked, why, sizeof why));
    EXPECT_NE(std::string(why).find("level 25"), std::string::npos) << why;
  }
}

// A view and a module whose table a host pointed at another block have no
// marks: they move whole levels.
TEST(LevelMarks, OnlyAModuleOnItsOwnBlockHasMarks) {
  Pair m;
  EXPECT_NE(sha::book::MarksOf(m.marked), nullptr);
  EXPECT_EQ(sha::book::MarksOf(*m.whole), nullptr);
  _sha_index* saved = m.marked.m_pIndex;
  m.marked.m_pIndex = m.block->index;
  EXPECT_EQ(sha::book::MarksOf(m.marked), nullptr);
  m.marked.m_pIndex = saved;
  EXPECT_EQ(sha::book::MarkOfLevel(m.marked, &m.marked.m_prvMesu),
            &sha::book::MarksOf(m.marked)->entries[sha::book::kPrvMesuMark]);
  EXPECT_EQ(sha::book::MarkOfLevel(m.marked, &m.block->index[0]), nullptr);
}

}  // namespace
