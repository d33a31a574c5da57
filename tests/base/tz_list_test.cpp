/*
 * Checks a list of item pointers, each stored with two integer keys, through its additions,
 * lookups, deletions, sorting and growth. Additions return the slot index, and the same index then
 * reads the item and both keys back, while a lookup by key returns an index or -1. The list keeps
 * only the pointers, so each test owns its items and has them outlive their use. Allocation
 * failures are switched on and off around single calls.
 */
#include "base/TzList.h"

#include <gtest/gtest.h>

#include <vector>

#include "sha.h"
#include "support/CountingNew.h"

namespace {

TEST(TzList, AddReturnsIndexesAndGrowsCount) {
  TzList list;
  int a = 1, b = 2;
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Count, 1);
  EXPECT_EQ(list.Add(5, &b), 1);
  EXPECT_EQ(list.Add(6, 7, &a), 2);
  EXPECT_EQ(list.GetKey(0), 0);
  EXPECT_EQ(list.GetKey2(0), 0);
  EXPECT_EQ(list.GetKey(1), 5);
  EXPECT_EQ(list.GetKey2(2), 7);
  // Add(item) stores key 0, so Find(0) finds it.
  EXPECT_EQ(list.Find(0), 0);
}

TEST(TzList, FindsOnEmptyListFail) {
  TzList list;
  EXPECT_EQ(list.Find(1), -1);
  EXPECT_EQ(list.Find(1, 2), -1);
  EXPECT_EQ(list.FindKey2(2), -1);
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_EQ(list.GetKey(0), 0);
}

TEST(TzList, FirstMatchWinsAndDeleteClosesTheGap) {
  TzList list;
  int a, b, c;
  list.Add(9, &a);
  list.Add(9, &b);
  list.Add(3, 4, &c);
  EXPECT_EQ(list.Find(9), 0);
  EXPECT_EQ(list.Delete(0), 2);
  EXPECT_EQ(list.Find(9), 0);
  EXPECT_EQ(list.GetItem(0), &b);
  EXPECT_EQ(list.GetItem(1), &c);
  EXPECT_EQ(list.Find(3, 4), 1);
  EXPECT_EQ(list.FindKey2(4), 1);
  EXPECT_EQ(list.GetItem(list.Count), nullptr);
  EXPECT_EQ(list.GetKey(list.Count), 0);
}

// Delete returns the count that is left, so an index below zero or equal to Count gives back the
// unchanged 1.
TEST(TzList, DeleteOutsideTheUsedSlotsChangesNothing) {
  TzList list;
  int a;
  list.Add(1, &a);
  EXPECT_EQ(list.Delete(-1), 1);
  EXPECT_EQ(list.Delete(1), 1);
  EXPECT_EQ(list.GetItem(0), &a);
}

TEST(TzList, ClearEmptiesWithoutReleasing) {
  TzList list;
  int a;
  list.Add(1, 2, &a);
  list.Clear();
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.GetItem(0), nullptr);
}

// Storage comes in steps as the list fills: an empty list holds none, and
// every slot keeps its Item, keys and place across each step, also between
// deletions.
TEST(TzList, GrowsInStepsKeepingEverySlot) {
  TzList list;
  EXPECT_EQ(list.Capacity(), 0);
  std::vector<int> items(3000);
  for (int i = 0; i < 3000; ++i) {
    // One item in three has been dropped before this one arrives, so for i = 5 the index is 5 - 1
    // = 4.
    ASSERT_EQ(list.Add(i, -i, &items[i]), i - i / 3);
    if (i % 3 == 2) list.Delete(list.Count - 2);  // drops item i - 1
    ASSERT_GE(list.Capacity(), list.Count);
    ASSERT_LE(list.Capacity(), 2 * list.Count + sha::kListFirstStep);
  }
  ASSERT_EQ(list.Count, 2000);
  for (int n = 0; n < list.Count; ++n) {
    // Each group of three keeps its first and third item: n = 3 gives 1 * 3 + 2 = 5.
    const int i = n / 2 * 3 + n % 2 * 2;  // 0, 2, 3, 5, 6, 8, ...
    ASSERT_EQ(list.GetItem(n), &items[i]) << n;
    ASSERT_EQ(list.GetKey(n), i);
    ASSERT_EQ(list.GetKey2(n), -i);
    ASSERT_EQ(list.Find(i), n);
  }
  EXPECT_EQ(list.Find(1), -1);
  // Emptying keeps the storage for the next fill.
  const int held = list.Capacity();
  list.Clear();
  EXPECT_EQ(list.Capacity(), held);
  EXPECT_EQ(list.Add(7, &items[0]), 0);
  EXPECT_EQ(list.Find(7), 0);
}

// A step that cannot be had refuses the addition the way a full list does,
// and the list goes on once memory is back.
TEST(TzList, AStepThatCannotBeHadRefusesTheAddition) {
  TzList list;
  int a, b;
  shatest::FailNewsFrom(1);
  const int first = list.Add(1, &a);
  // Memory is allowed again before the first EXPECT, because gtest may itself allocate when it
  // reports. The result waits in a local until then.
  shatest::AllowNews();
  EXPECT_EQ(first, -1);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.GetItem(0), nullptr);

  // Fills the first step exactly, so the next addition has to ask for more storage.
  for (int i = 0; i < sha::kListFirstStep; ++i) ASSERT_EQ(list.Add(i, &a), i);
  shatest::FailNewsFrom(1);
  const int beyond_step = list.Add(-1, -2, &b);
  shatest::AllowNews();
  EXPECT_EQ(beyond_step, -1);
  EXPECT_EQ(list.Find(-1), -1);
  EXPECT_EQ(list.Count, sha::kListFirstStep);
  for (int i = 0; i < sha::kListFirstStep; ++i) {
    EXPECT_EQ(list.GetKey(i), i);
    EXPECT_EQ(list.GetItem(i), &a);
  }
  // The refused addition left no gap: the same call now gets the slot right after the first step.
  EXPECT_EQ(list.Add(-1, -2, &b), sha::kListFirstStep);
  EXPECT_EQ(list.Find(-1, -2), sha::kListFirstStep);
}

TEST(TzList, FullListRefusesAndWritesNothing) {
  TzList list;
  int a, b;
  for (int i = 0; i < sha::kListSlots; ++i) ASSERT_EQ(list.Add(i, &a), i);
  EXPECT_TRUE(list.IsFull());
  EXPECT_EQ(list.Capacity(), sha::kListSlots);
  // Keys so far run from 0 to kListSlots - 1, so finding -1 later could only mean that the refused
  // addition was written.
  EXPECT_EQ(list.Add(-1, -1, &b), -1);
  EXPECT_EQ(list.Count, sha::kListSlots);
  EXPECT_EQ(list.Find(-1), -1);
  EXPECT_EQ(list.GetItem(sha::kListSlots - 1), &a);
}

std::vector<SHA_MICHE_INFO> Orders(std::initializer_list<int> nos) {
  std::vector<SHA_MICHE_INFO> recs;
  for (int no : nos) {
    SHA_MICHE_INFO r{};
    r.ord_no = no;
    recs.push_back(r);
  }
  return recs;
}

// Only the items move. Order 7 goes in with key 100 and ends in slot 2, whose key is still 102, so
// after a sort a key no longer leads to the item it was added with.
TEST(TzList, SortOrdersItemsAndLeavesKeys) {
  auto recs = Orders({7, 2, 9, 1});
  TzList list;
  for (int i = 0; i < 4; ++i) list.Add(100 + i, i, &recs[i]);
  EXPECT_EQ(list.Sort(), 1);
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) {
    got.push_back(static_cast<SHA_MICHE_INFO*>(list.GetItem(i))->ord_no);
    EXPECT_EQ(list.GetKey(i), 100 + i);
    EXPECT_EQ(list.GetKey2(i), i);
  }
  EXPECT_EQ(got, (std::vector<int>{1, 2, 7, 9}));
}

// Comparing slot 0 with each later slot, then slot 1 and so on, and swapping only when the earlier
// number is greater, gives b a c d and then b d c a. A stable sort would end with a before c
// instead.
TEST(TzList, SortOfEqualNumbersIsTheExchangeSort) {
  // 5 (a), 3 (b), 5 (c), 3 (d) come out as b, d, c, a.
  auto recs = Orders({5, 3, 5, 3});
  TzList list;
  for (auto& r : recs) list.Add(&r);
  list.Sort();
  EXPECT_EQ(list.GetItem(0), &recs[1]);
  EXPECT_EQ(list.GetItem(1), &recs[3]);
  EXPECT_EQ(list.GetItem(2), &recs[2]);
  EXPECT_EQ(list.GetItem(3), &recs[0]);
}

}  // namespace
