// The queue of one level: new quantity at the tail, executions and
// cancellations from the head, an own cancellation where the order stands,
// and the merge of the two oldest entries when the queue is full.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Link.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/BookInvariants.h"
#include "support/Packets.h"

namespace {

constexpr int kCode = 11000002;
constexpr int kPrice = 5000;

class QueueTest : public ::testing::Test {
 protected:
  QueueTest() : m(kCode), level(m.GetNewHoga(kPrice)) { level->lump_flag = 0; }

  // Entries given oldest first, each stamped 90000 + its position.
  void Queue(const std::vector<int>& oldest_first) {
    int t = 90000;
    for (int q : oldest_first) m.AddDetail(level, q, t++, 0);
  }

  void AddCancelInfo(int price, int presume, int capture) {
    auto* info = static_cast<TLumenCancelInfo*>(
        std::calloc(1, sizeof(TLumenCancelInfo)));
    info->code = kCode;
    info->price = price;
    info->presume_time = presume;
    info->capture_time = capture;
    m.AddCancelInfo(info);
  }

  // Empties the level again, keeping its price, for the next case.
  void ClearHogaLevel() {
    m.ClearHogaPrice(level);
    level->price = kPrice;
  }

  TStockHogaModule m;
  _sha_index* level;
};

TEST_F(QueueTest, AddDetailQueuesNewestFirstStampedWithItsTime) {
  EXPECT_EQ(m.AddDetail(level, 10, 90101, 123), 1);
  EXPECT_EQ(m.AddDetail(level, 20, 90102, 456), 1);
  EXPECT_TRUE(shatest::LevelIs(level, kPrice, {20, 10}));
  EXPECT_EQ(level->detail[0].time, 90102);
  EXPECT_EQ(level->detail[1].time, 90101);
  EXPECT_EQ(level->total_qty, 30);
}

TEST_F(QueueTest, NonPositiveQuantitiesAndEmptyQueuesAreRefusedUntouched) {
  EXPECT_EQ(m.ChegyulDetail(level, 5), -1);
  EXPECT_EQ(m.CancelDetail(level, 5), -1);
  Queue({40});
  const _sha_index before = *level;
  for (int q : {0, -1, -2147483647 - 1}) {
    EXPECT_EQ(m.AddDetail(level, q, 1, 0), -1);
    EXPECT_EQ(m.ChegyulDetail(level, q), -1);
    EXPECT_EQ(m.CancelDetail(level, q), -1);
  }
  EXPECT_EQ(std::memcmp(&before, level, sizeof before), 0);
}

TEST_F(QueueTest, FullQueueMergesItsTwoOldestIntoALump) {
  shatest::OwnOrder oldest, second, third;
  for (int i = 0; i < 500; ++i) m.AddDetail(level, i + 1, 90000 + i, 0);
  oldest.LinkTo(level->detail[499]);  // qty 1
  second.LinkTo(level->detail[498]);  // qty 2
  third.LinkTo(level->detail[497]);   // qty 3
  const int total = level->total_qty;

  EXPECT_EQ(m.AddDetail(level, 7, 93000, 0), 1);
  EXPECT_EQ(level->detail_cnt, 500);
  EXPECT_EQ(level->detail[0].qty, 7);
  EXPECT_EQ(level->detail[0].time, 93000);
  EXPECT_EQ(level->detail[499].qty, 3);
  EXPECT_EQ(level->detail[499].time, 90001);  // the absorbing entry's time
  EXPECT_EQ(level->detail[498].qty, 3);
  EXPECT_EQ(level->lump_flag, 1);
  EXPECT_EQ(level->lump_qty, 3);
  EXPECT_EQ(level->total_qty, total + 7);
  EXPECT_FALSE(oldest.Located());
  EXPECT_FALSE(second.Located());
  EXPECT_TRUE(third.Located());
  EXPECT_EQ(sha::link::Order(level->detail[498]), third.rec);
  EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
}

struct TakeCase {
  const char* name;
  std::vector<int> oldest_first;
  int qty;
  std::vector<int> newest_first_after;
  int lump_flag_after;  // the level starts as a lump of its head
};

class HeadTakeTest : public QueueTest,
                     public ::testing::WithParamInterface<TakeCase> {};

// Executions, and cancellations with no own order pending, take from the
// head; a head that goes entirely ends the lump.
TEST_P(HeadTakeTest, ExecutionAndPlainCancellationTakeFromTheHead) {
  const TakeCase& c = GetParam();
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "CancelDetail" : "ChegyulDetail");
    m.ClearHogaPrice(level);
    level->price = kPrice;
    Queue(c.oldest_first);
    level->lump_flag = 1;
    EXPECT_EQ(
        cancel ? m.CancelDetail(level, c.qty) : m.ChegyulDetail(level, c.qty),
        1);
    EXPECT_TRUE(shatest::LevelIs(level, kPrice, c.newest_first_after,
                                 c.lump_flag_after, 0));
    EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadTakeTest,
    ::testing::Values(TakeCase{"PartOfTheHead", {50, 20}, 30, {20, 20}, 1},
                      TakeCase{"ExactlyTheHead", {50, 20}, 50, {20}, 0},
                      TakeCase{"AcrossEntries", {50, 20, 5}, 60, {5, 10}, 0},
                      TakeCase{"MoreThanTheQueue", {50, 20}, 500, {}, 0}),
    [](const ::testing::TestParamInfo<TakeCase>& i) {
      return std::string(i.param.name);
    });

TEST_F(QueueTest, PartialExecutionKeepsTheHeadsLinkAndAWholeOneReleasesIt) {
  Queue({50, 20});
  shatest::OwnOrder head;
  head.LinkTo(level->detail[1]);
  m.ChegyulDetail(level, 30);
  EXPECT_TRUE(head.Located());
  EXPECT_EQ(sha::link::Order(level->detail[1]), head.rec);
  m.ChegyulDetail(level, 20);
  EXPECT_FALSE(head.Located());
  EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
}

TEST_F(QueueTest, OwnCancellationCutsTheOrdersEntryAndConsumesItsRecord) {
  Queue({40, 30, 25});  // times 90000, 90001, 90002
  shatest::OwnOrder own, head;
  own.LinkTo(level->detail[1]);
  head.LinkTo(level->detail[2]);
  AddCancelInfo(kPrice, 90001, 90001);

  EXPECT_EQ(m.CancelDetail(level, 10), 1);
  EXPECT_TRUE(shatest::LevelIs(level, kPrice, {25, 20, 40}, 0, 0));
  EXPECT_FALSE(own.Located());
  EXPECT_TRUE(head.Located());
  EXPECT_EQ(m.m_pCancelList->Count, 0);
}

TEST_F(QueueTest, OwnCancellationLargerThanTheEntryRemovesItThenTakesTheHead) {
  Queue({40, 30, 25});
  shatest::OwnOrder tail;
  tail.LinkTo(level->detail[0]);
  AddCancelInfo(kPrice, 90001, 90001);

  EXPECT_EQ(m.CancelDetail(level, 35), 1);  // 30 at the order, 5 at the head
  EXPECT_TRUE(shatest::LevelIs(level, kPrice, {25, 35}, 0, 0));
  EXPECT_EQ(sha::link::Order(level->detail[0]), tail.rec);
  EXPECT_EQ(level->detail[1].time, 90000);
  EXPECT_EQ(level->detail[2].qty, 0);  // the vacated head slot
  EXPECT_EQ(level->detail[2].time, 0);
  EXPECT_EQ(m.m_pCancelList->Count, 0);
  EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
}

TEST_F(QueueTest, OnlyOneOwnCancellationIsConsumedPerCall) {
  Queue({40, 30});
  AddCancelInfo(kPrice, 90000, 0);  // presumed at the head
  AddCancelInfo(kPrice, 90001, 0);
  level->lump_flag = 1;
  EXPECT_EQ(m.CancelDetail(level, 50), 1);  // 40 at the head, 10 after it
  EXPECT_TRUE(shatest::LevelIs(level, kPrice, {20}, 0, 0));
  EXPECT_EQ(m.m_pCancelList->Count, 1);
}

TEST_F(QueueTest, RecordsOfOtherPricesOrWithoutTimesAreSkipped) {
  Queue({40, 30});
  AddCancelInfo(kPrice + 10, 0, 90001);
  AddCancelInfo(kPrice, 0, 0);
  AddCancelInfo(kPrice, 95000, 95000);  // queued after every entry
  EXPECT_EQ(m.CancelDetail(level, 10), 1);
  EXPECT_TRUE(shatest::LevelIs(level, kPrice, {30, 30}));
  EXPECT_EQ(m.m_pCancelList->Count, 3);
}

// An order known by one time only is cut at its own entry in the middle of
// the queue: a time of 0 takes no part in the match, so it never names the
// head.
struct OneTimeCase {
  const char* what;
  int presume, capture;
};

TEST_F(QueueTest, AnOrderKnownByOneTimeIsCutAtItsOwnEntry) {
  const OneTimeCase cases[] = {
      {"presumed only", 90001, 0},
      {"captured only", 0, 90001},
      {"both", 90001, 90001},
  };
  for (const OneTimeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearHogaLevel();
    Queue({40, 30, 25});  // times 90000 (the head), 90001, 90002
    shatest::OwnOrder own, head;
    own.LinkTo(level->detail[1]);
    head.LinkTo(level->detail[2]);
    AddCancelInfo(kPrice, c.presume, c.capture);
    EXPECT_EQ(m.CancelDetail(level, 10), 1);
    EXPECT_TRUE(shatest::LevelIs(level, kPrice, {25, 20, 40}, 0, 0));
    EXPECT_FALSE(own.Located());
    EXPECT_TRUE(head.Located());
    EXPECT_EQ(m.m_pCancelList->Count, 0);
  }
}

TEST_F(QueueTest, WrappingQuantitiesKeepTheTotalConsistent) {
  Queue({2147483647, 2147483647});
  EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
  m.ChegyulDetail(level, 2147483647);
  EXPECT_TRUE(shatest::LevelIs(level, kPrice, {2147483647}));
  EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
}

}  // namespace
