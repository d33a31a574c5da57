// Levels move, copy and clear only as far as their entries were written
// (their marks), yet every byte must come out as a whole-level copy leaves
// it, stale entries past detail_cnt included: hosts and the snapshot
// digests read them. A module with marks is held against a view over a
// block of its own, which has none and moves whole levels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/Capacity.h"
#include "orderbook/AnalysisHooks.h"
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
    const _sha_index& level = j < sha::kLevelCount ? m.m_pIndex[j]
                              : j == sha::book::kPrvMedoMark ? m.m_prvMedo
                                                             : m.m_prvMesu;
    for (int k = marks->entries[j]; k < sha::kDetailCount; ++k)
      ASSERT_EQ(std::memcmp(&level.detail[k], &kZero, sizeof kZero), 0)
          << "level " << j << " entry " << k;
  }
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
