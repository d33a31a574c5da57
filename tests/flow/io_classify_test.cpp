// Turning a packet's per-level numbers into flow-watch records, replaying
// saved events, and keeping the per-price records on the table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "sha.h"
#include "support/FlowBook.h"

namespace {

using shatest::PutLevel;
using shatest::ScopedModule;

// Drives the watch code directly: the fixture lays a six-level table, a test writes execution, new
// and cancel quantities into the levels by hand, and SetHogaIo turns them into per-price flows and
// into the new, cancel and amendment lists. The replay tests feed saved events through sha_io_set
// and look at the same records. The last group changes the table or the slots and calls
// RealignShaIo, judging the result against a plain whole-record copy. Watches are created after
// the table is laid, since their slots take the prices from it.
constexpr int kCode = 11000004;
constexpr int kTime = 90001;

// Asks 101 (best) 102 103 and bids 100 (best) 99 98, one entry each.
class ClassifyTest : public ::testing::Test {
 protected:
  // The table holds 103 down to 98 at indexes 0 to 5, while the packet lists each side best first.
  // A level number follows the packet: 103 is table index 0 but ask level 2.
  void SetUp() override {
    const int prices[] = {103, 102, 101, 100, 99, 98};
    for (int j = 0; j < 6; ++j)
      PutLevel(mod.get(), j, prices[j], j < 3 ? 1 : -1, {5000});
    // The packet member has no initialiser. Zeroing it also leaves the trade price at 0, so an
    // execution reaches a per-price record only in tests that set kos.price.
    std::memset(&kos, 0, sizeof(kos));
    kos.code = kCode;
    kos.time = kTime;
    for (int i = 0; i < 3; ++i) {
      kos.hoga[i].medo_price = 101 + i;
      kos.hoga[i].mesu_price = 100 - i;
    }
  }
  // Gives the live table entry, so writes to it are what SetHogaIo reads. Callers dereference it
  // unchecked; ask only for prices in the table.
  _sha_index* Level(int price) { return mod->GetHogaPrice(price); }
  // The handle is fixed at 7, so a test that wants two watches must give them different filters.
  SHA_IO* Watch(int filter) {
    EXPECT_EQ(sha_io_create(kCode, filter, 7), 1);
    return sha_io_get(kCode, filter, 7);
  }
  SHA_IO_PRICE* At(SHA_IO* io, int price) {
    return mod->GetShaIoPrice(io, price);
  }

  ScopedModule mod{kCode};
  _sha_packet kos;
};

// Flow quantities are signed: a new order is positive, a cancellation or execution negative.
// ExpectItem, by contrast, takes the positive quantity the lists hold.
void ExpectFlow(const SHA_IO_FLOW& f, int io_tp, int qty, int seq) {
  EXPECT_EQ(f.io_tp, io_tp);
  EXPECT_EQ(f.time, kTime);
  EXPECT_EQ(f.qty, qty);
  EXPECT_EQ(f.seq, seq);
}

void ExpectItem(const SHA_IO_ITEM& it, int io_tp, int price, int level, int qty,
                int seq) {
  EXPECT_EQ(it.time, kTime);
  EXPECT_EQ(it.io_tp, io_tp);
  EXPECT_EQ(it.price, price);
  EXPECT_EQ(it.level, level);
  EXPECT_EQ(it.qty, qty);
  EXPECT_EQ(it.seq, seq);
}

TEST_F(ClassifyTest, AWatchOffTheTableIsStillFoundByPrice) {
  SHA_IO* io = Watch(1);
  // Without the foreign code, re-alignment would undo the swap below before the price lookup was
  // put to use.
  io->code = kCode + 5;  // never re-aligned for this module's packets
  std::swap(io->io_price[0], io->io_price[2]);
  Level(101)->new_qty = 40;
  mod->SetHogaIo(&kos);
  // 101 was moved from slot 2 to slot 0. A write by table index would have landed in slot 2, which
  // now carries 103.
  EXPECT_EQ(io->io_price[0].price, 101);
  EXPECT_EQ(io->io_price[0].flow_cnt, 1);
  EXPECT_EQ(io->io_price[2].flow_cnt, 0);
}

TEST_F(ClassifyTest, NewCancelAndSmallExecution) {
  SHA_IO* io = Watch(1000);
  Level(101)->new_qty = 1500;
  Level(103)->cancel_qty = 2000;
  // 700 is below the filter of 1000, so this execution must reach neither the record of 100 nor
  // io_new.
  Level(100)->che_qty = 700;
  kos.price = 100;
  mod->SetHogaIo(&kos);
  ASSERT_EQ(At(io, 101)->flow_cnt, 1);
  ExpectFlow(At(io, 101)->flow[0], 1, 1500, 1);
  ASSERT_EQ(At(io, 103)->flow_cnt, 1);
  // The cancellation is -2000 in the per-price record but 2000 in io_cancel, where the list itself
  // tells the kind.
  ExpectFlow(At(io, 103)->flow[0], 1, -2000, 1);
  EXPECT_EQ(At(io, 100)->flow_cnt, 0);
  ASSERT_EQ(io->io_new.item_cnt, 1);
  ExpectItem(io->io_new.io_item[0], 1, 101, 0, 1500, 1);
  ASSERT_EQ(io->io_cancel.item_cnt, 1);
  ExpectItem(io->io_cancel.io_item[0], 1, 103, 2, 2000, 1);
  EXPECT_EQ(io->io_jj.item_cnt, 0);
}

TEST_F(ClassifyTest, EqualNewAndCancelOnOneSideIsAnAmendment) {
  SHA_IO* io = Watch(1000);
  Level(101)->new_qty = 1500;
  Level(103)->cancel_qty = 1500;
  mod->SetHogaIo(&kos);
  // Pairing affects only the lists: both per-price records still get their own flow, and io_jj
  // replaces the entries in io_new and io_cancel.
  ExpectFlow(At(io, 101)->flow[0], 1, 1500, 1);
  ExpectFlow(At(io, 103)->flow[0], 1, -1500, 1);
  ASSERT_EQ(io->io_jj.item_cnt, 1);
  const SHA_IO_JJ_ITEM& jj = io->io_jj.io_item[0];
  EXPECT_EQ(jj.time, kTime);
  EXPECT_EQ(jj.io_tp, SHA_IO_ASK);
  EXPECT_EQ(jj.from_price, 103);
  EXPECT_EQ(jj.from_level, 2);
  EXPECT_EQ(jj.to_price, 101);
  EXPECT_EQ(jj.to_level, 0);
  EXPECT_EQ(jj.qty, 1500);
  EXPECT_EQ(jj.seq, 1);
  EXPECT_EQ(io->io_new.item_cnt, 0);
  EXPECT_EQ(io->io_cancel.item_cnt, 0);
}

TEST_F(ClassifyTest, OnlyTheFirstCancelPairsAndBothSidesAreRecorded) {
  SHA_IO* io = Watch(500);
  // Two cancels of 800 compete for one new order of 800. The one at 101 wins because levels are
  // taken from the best price outward; in table order 103 would come first.
  Level(101)->cancel_qty = 800;
  Level(102)->new_qty = 800;
  Level(103)->cancel_qty = 800;
  Level(99)->new_qty = 600;
  Level(98)->cancel_qty = 600;
  mod->SetHogaIo(&kos);
  ASSERT_EQ(io->io_jj.item_cnt, 2);
  // Bid side is processed after the ask side: newest first.
  EXPECT_EQ(io->io_jj.io_item[0].io_tp, SHA_IO_BID);
  EXPECT_EQ(io->io_jj.io_item[0].from_price, 98);
  EXPECT_EQ(io->io_jj.io_item[0].to_price, 99);
  EXPECT_EQ(io->io_jj.io_item[1].from_price, 101);
  EXPECT_EQ(io->io_jj.io_item[1].to_price, 102);
  // Numbering runs across both sides of the list: the ask pair gets 1 and the bid pair 2.
  EXPECT_EQ(io->io_jj.io_item[1].seq, 1);
  EXPECT_EQ(io->io_jj.io_item[0].seq, 2);
  ASSERT_EQ(io->io_cancel.item_cnt, 1);
  ExpectItem(io->io_cancel.io_item[0], 1, 103, 2, 800, 1);
  EXPECT_EQ(io->io_new.item_cnt, 0);
}

TEST_F(ClassifyTest, AmendmentNeedsTheWatchFilterButIsLeftOutOfTheLists) {
  SHA_IO* small = Watch(100);
  SHA_IO* large = Watch(1000);
  Level(101)->new_qty = 300;
  Level(102)->cancel_qty = 300;
  mod->SetHogaIo(&kos);
  // The 300 passes the filter of 100 but not that of 1000.
  EXPECT_EQ(small->io_jj.item_cnt, 1);
  EXPECT_EQ(large->io_jj.item_cnt, 0);
  // The pair is an amendment for every watch, so no list gets it.
  EXPECT_EQ(large->io_new.item_cnt + large->io_cancel.item_cnt, 0);
  EXPECT_EQ(At(large, 101)->flow_cnt, 0);
  EXPECT_EQ(At(small, 101)->flow_cnt, 1);
}

TEST_F(ClassifyTest, ExecutionBeyondTheDisplayIsMarkedInTheListOnly) {
  SHA_IO* io = Watch(1000);
  Level(101)->che_qty = 3000;
  Level(101)->che_over = 1;
  kos.price = 101;
  mod->SetHogaIo(&kos);
  // The per-price flow keeps the ordinary execution kind -2; only the list entry turns into -3. On
  // the bid side the kinds are 2 and 3.
  ExpectFlow(At(io, 101)->flow[0], -2, -3000, 1);
  ExpectItem(io->io_new.io_item[0], -3, 101, 0, 3000, 1);

  // Cleared by hand so that the second packet carries the bid execution alone.
  Level(101)->che_qty = 0;
  Level(100)->che_qty = 3000;
  Level(100)->che_over = 1;
  kos.price = 100;
  mod->SetHogaIo(&kos);
  // Sequence numbers are kept per record and per list. This is the first flow at price 100, so 1,
  // but the second entry in io_new, so 2.
  ExpectFlow(At(io, 100)->flow[0], 2, -3000, 1);
  ExpectItem(io->io_new.io_item[0], 3, 100, 0, 3000, 2);
}

TEST_F(ClassifyTest, ExecutionAwayFromTheTradePriceSkipsThePerPriceRecord) {
  SHA_IO* io = Watch(1000);
  Level(102)->che_qty = 1200;
  // The trade price differs from the level that shows the execution. The per-price record needs
  // the two to match, the list does not.
  kos.price = 101;
  mod->SetHogaIo(&kos);
  EXPECT_EQ(At(io, 102)->flow_cnt, 0);
  ExpectItem(io->io_new.io_item[0], -2, 102, 1, 1200, 1);
}

TEST_F(ClassifyTest, OneLevelAddsUpToThreeFlowsCancellationNewest) {
  SHA_IO* io = Watch(10);
  _sha_index* l = Level(101);
  // New 30 and cancel 40 differ, so they do not pair as an amendment and each is recorded as its
  // own kind.
  l->che_qty = 20;
  l->new_qty = 30;
  l->cancel_qty = 40;
  kos.price = 101;
  mod->SetHogaIo(&kos);
  const SHA_IO_PRICE* r = At(io, 101);
  ASSERT_EQ(r->flow_cnt, 3);
  // Flows are pushed to the front in the order execution, new, cancel, so the first one pushed
  // ends at index 2 with seq 1.
  ExpectFlow(r->flow[2], -2, -20, 1);
  ExpectFlow(r->flow[1], 1, 30, 2);
  ExpectFlow(r->flow[0], 1, -40, 3);
  // Execution first, then the new quantity, in io_new.
  ASSERT_EQ(io->io_new.item_cnt, 2);
  EXPECT_EQ(io->io_new.io_item[1].io_tp, SHA_IO_CHE_ASK);
  EXPECT_EQ(io->io_new.io_item[0].io_tp, SHA_IO_ASK);
}

TEST_F(ClassifyTest, FullListsKeepTheNewestHundredWithRunningSeq) {
  SHA_IO* io = Watch(1);
  Level(101)->new_qty = 5;
  // One push more than a list holds. Push k has quantity k + 1 and seq k + 1, so the first one
  // drops out and index 99 holds seq 2, while the count stays at 100.
  for (int k = 0; k < 101; ++k) {
    Level(101)->new_qty = k + 1;
    mod->SetHogaIo(&kos);
  }
  EXPECT_EQ(io->io_new.item_cnt, 100);
  EXPECT_EQ(io->io_new.io_item[0].seq, 101);
  EXPECT_EQ(io->io_new.io_item[0].qty, 101);
  EXPECT_EQ(io->io_new.io_item[99].seq, 2);
  EXPECT_EQ(io->io_new.io_item[99].qty, 2);
  EXPECT_EQ(At(io, 101)->flow_cnt, 100);
  EXPECT_EQ(At(io, 101)->flow[0].seq, 101);
}

TEST_F(ClassifyTest, CountsScribbledByTheHostNeverSendWritesOutside) {
  SHA_IO* io = Watch(1);
  // Counts lie in memory the host can write, so they are brought into 0..100 before use: 5000 ends
  // at 100 after the push, and -9 counts as empty and ends at 1.
  io->io_new.item_cnt = 5000;
  io->io_cancel.item_cnt = -9;
  At(io, 101)->flow_cnt = 1 << 30;
  Level(101)->new_qty = 10;
  Level(102)->cancel_qty = 20;
  mod->SetHogaIo(&kos);
  EXPECT_EQ(io->io_new.item_cnt, 100);
  EXPECT_EQ(io->io_cancel.item_cnt, 1);
  EXPECT_EQ(At(io, 101)->flow_cnt, 100);
}

TEST_F(ClassifyTest, NoWatchOrNullPacketDoesNothing) {
  Level(101)->new_qty = 1500;
  // No watch exists yet. The one created below must not receive this packet's 1500 afterwards.
  mod->SetHogaIo(&kos);
  mod->SetHogaIo(nullptr);
  SHA_IO* io = Watch(1);
  mod->SetHogaIo(nullptr);
  mod->RealignShaIo(nullptr);
  EXPECT_EQ(io->io_new.item_cnt, 0);
}

// ---- replay ----

SHA_EVENT Event(int tp, int side, int price, int level, int qty, int time) {
  // Kind 0 is a new order, 1 a cancellation, 2 an execution and 3 an execution beyond the display;
  // side 1 is ask and -1 bid.
  SHA_EVENT e{};
  e.time = time;
  e.hoga_tp = side;
  e.price = price;
  e.level = static_cast<int16_t>(level);
  e.event_tp = static_cast<int16_t>(tp);
  e.qty = qty;
  return e;
}

TEST_F(ClassifyTest, ReplayFillsOnlyTheExactFilterAndEmptiesEveryWatch) {
  SHA_IO* w500 = Watch(500);
  SHA_IO* w2000 = Watch(2000);
  At(w500, 101)->flow_cnt = 1;
  At(w2000, 102)->flow_cnt = 1;
  SHA_EVENT events[] = {Event(0, 1, 101, 0, 700, 3)};
  // Both watches lose their per-price flows, but only the one whose filter equals 500 is refilled.
  // The 700 would pass no other test of size here: a watch with a different filter gets nothing.
  sha_io_set(kCode, 500, 1, events);
  EXPECT_EQ(At(w2000, 102)->flow_cnt, 0);
  ASSERT_EQ(At(w500, 101)->flow_cnt, 1);
  EXPECT_EQ(At(w500, 101)->flow[0].qty, 700);
  EXPECT_EQ(w2000->io_new.item_cnt, 0);
  // A count of zero still empties the per-price records.
  sha_io_set(kCode, 500, 0, events);
  EXPECT_EQ(At(w500, 101)->flow_cnt, 0);
  EXPECT_EQ(w500->io_new.item_cnt, 1);  // the lists are never emptied
  // A filter no watch has still empties them all; a null array too.
  At(w2000, 102)->flow_cnt = 1;
  // The count of 5 exceeds the one-element array, so this relies on the events not being read when
  // no watch has the filter.
  sha_io_set(kCode, 0, 5, events);
  EXPECT_EQ(At(w2000, 102)->flow_cnt, 0);
  At(w500, 101)->flow_cnt = 1;
  sha_io_set(kCode, 500, 5, nullptr);
  EXPECT_EQ(At(w500, 101)->flow_cnt, 0);
  // Neither code has a module in this test; the calls must simply return.
  sha_io_set(10000000, 500, 1, events);
  sha_io_set(kCode + 1, 500, 1, events);
}

TEST_F(ClassifyTest, ReplayTakesTheArrayNewestFirstAndLivePushesContinue) {
  SHA_IO* io = Watch(1);
  SHA_EVENT events[] = {Event(0, 1, 101, 0, 30, 3), Event(0, 1, 102, 1, 20, 2),
                        Event(0, -1, 100, 0, 10, 1)};
  sha_io_set(kCode, 1, 3, events);
  ASSERT_EQ(io->io_new.item_cnt, 3);
  // Replay numbers backwards from the end: of three events the newest gets 2 and the oldest 0. The
  // next live push then takes 3.
  EXPECT_EQ(io->io_new.io_item[0].seq, 2);
  EXPECT_EQ(io->io_new.io_item[0].qty, 30);
  EXPECT_EQ(io->io_new.io_item[1].seq, 1);
  EXPECT_EQ(io->io_new.io_item[2].seq, 0);
  EXPECT_EQ(io->io_new.io_item[2].io_tp, SHA_IO_BID);
  Level(101)->new_qty = 40;
  mod->SetHogaIo(&kos);
  EXPECT_EQ(io->io_new.item_cnt, 4);
  EXPECT_EQ(io->io_new.io_item[0].seq, 3);
  EXPECT_EQ(io->io_new.io_item[0].qty, 40);
}

TEST_F(ClassifyTest, ReplayedKindsMapLikeTheLivePath) {
  SHA_IO* io = Watch(1);
  SHA_EVENT events[] = {Event(1, 1, 102, 1, 20, 5), Event(2, 1, 101, 0, 30, 6),
                        Event(3, -1, 100, 0, 40, 7), Event(9, 1, 103, 2, 50, 8),
                        Event(0, 1, 555, 4, 60, 9)};
  // The kinds 9 and the price 555 are the odd ones: 9 matches no known kind, and 555 is not in the
  // table, so it has no per-price record and can only go to io_new.
  sha_io_set(kCode, 1, 5, events);
  EXPECT_EQ(At(io, 102)->flow[0].io_tp, SHA_IO_ASK);
  EXPECT_EQ(At(io, 102)->flow[0].qty, -20);
  EXPECT_EQ(At(io, 101)->flow[0].io_tp, SHA_IO_CHE_ASK);
  EXPECT_EQ(At(io, 101)->flow[0].qty, -30);
  EXPECT_EQ(At(io, 100)->flow[0].io_tp, SHA_IO_CHE_BID);
  EXPECT_EQ(At(io, 100)->flow[0].qty, -40);
  // An unknown kind takes its place in the record and nothing else.
  ASSERT_EQ(At(io, 103)->flow_cnt, 1);
  EXPECT_EQ(At(io, 103)->flow[0].qty, 0);
  ASSERT_EQ(io->io_cancel.item_cnt, 1);
  EXPECT_EQ(io->io_cancel.io_item[0].qty, 20);
  // Executions and the priceless new order, in array order.
  ASSERT_EQ(io->io_new.item_cnt, 3);
  EXPECT_EQ(io->io_new.io_item[0].io_tp, SHA_IO_CHE_ASK);
  // As on the live path, the list marks the execution beyond the display while the per-price
  // record above holds the plain kind.
  EXPECT_EQ(io->io_new.io_item[1].io_tp, SHA_IO_CHE_OVER_BID);
  EXPECT_EQ(io->io_new.io_item[2].price, 555);
  EXPECT_EQ(io->io_new.io_item[2].level, 4);
}

TEST_F(ClassifyTest, ReplayStopsAtAFullList) {
  SHA_IO* io = Watch(1);
  std::vector<SHA_EVENT> events;
  for (int k = 0; k < 150; ++k) events.push_back(Event(0, 1, 101, 0, k + 1, k));
  sha_io_set(kCode, 1, 150, events.data());
  EXPECT_EQ(io->io_new.item_cnt, 100);
  // The array is read as newest first, so the first 100 events stay and the last 50 are dropped.
  // Event 99 has quantity 100 and, being the oldest one kept, seq 0.
  EXPECT_EQ(io->io_new.io_item[99].qty, 100);
  EXPECT_EQ(io->io_new.io_item[99].seq, 0);
  EXPECT_EQ(At(io, 101)->flow_cnt, 100);
}

// ---- re-alignment ----

// The whole-record copy: slot j takes the copy's first record of the price
// at table index j, or an empty record.
void ReferenceRealign(SHA_IO* io, const _sha_index* table) {
  // Sources are looked up in a copy because writing slot j may overwrite a record that a later
  // slot still needs.
  auto copy = std::make_unique<SHA_IO>(*io);
  for (int j = 0; j < 30; ++j) {
    const SHA_IO_PRICE* from = nullptr;
    if (table[j].price > 0)
      for (int k = 0; k < 30 && from == nullptr; ++k)
        if (copy->io_price[k].price == table[j].price)
          from = &copy->io_price[k];
    // If a price stands twice in the table, both slots get the same first record. A table price of
    // zero or below never matches, even when a slot carries it.
    if (from != nullptr) {
      io->io_price[j] = *from;
    } else {
      // Old flows must go as well as the count, since the results are compared byte for byte.
      std::memset(&io->io_price[j], 0, sizeof(SHA_IO_PRICE));
      io->io_price[j].code = io->code;
      io->io_price[j].price = table[j].price;
      io->io_price[j].filter = io->filter;
    }
  }
}

void MarkSlots(SHA_IO* io) {
  for (int j = 0; j < 30; ++j) {
    io->io_price[j].flow_cnt = io->io_price[j].price > 0 ? j % 5 + 1 : 0;
    // Storing the slot's own price in its first flow shows after a move whether the record
    // travelled with its price.
    io->io_price[j].flow[0].qty = io->io_price[j].price;
    io->io_price[j].flow[99].seq = j;
  }
}

TEST_F(ClassifyTest, RealignFollowsRemovalsAndInsertions) {
  SHA_IO* io = Watch(1);
  MarkSlots(io);
  // 102 vanishes and 104 arrives in front: 104 103 101 100 99 98.
  const int prices[] = {104, 103, 101, 100, 99, 98};
  // The record of 103 must move from slot 0 to slot 1, over that of the vanished 102; 101 to 98
  // stay where they are, and 104 starts empty.
  for (int j = 0; j < 6; ++j) PutLevel(mod.get(), j, prices[j], 1, {1});
  mod->RealignShaIo(&kos);
  EXPECT_EQ(io->io_price[0].price, 104);
  EXPECT_EQ(io->io_price[0].flow_cnt, 0);
  for (int j = 1; j < 6; ++j) {
    EXPECT_EQ(io->io_price[j].price, prices[j]);
    EXPECT_EQ(io->io_price[j].flow[0].qty, prices[j]);
    EXPECT_GT(io->io_price[j].flow_cnt, 0);
  }
  EXPECT_EQ(io->io_price[6].price, 0);
}

TEST_F(ClassifyTest, RealignSkipsWatchesOfAnotherCode) {
  SHA_IO* io = Watch(1);
  io->code = kCode + 5;
  PutLevel(mod.get(), 0, 104, 1, {1});
  mod->RealignShaIo(&kos);
  // Slot 0 keeps 103 though the table now has 104 there, because the watch's code differs from the
  // packet's.
  EXPECT_EQ(io->io_price[0].price, 103);
}

// Random tables against random old slots, duplicates and cycles included:
// the in-place moves give exactly the whole-record copy.
TEST_F(ClassifyTest, RealignEqualsTheWholeRecordCopy) {
  SHA_IO* io = Watch(3);
  std::mt19937 rng(12345);
  auto ref = std::make_unique<SHA_IO>();
  for (int round = 0; round < 3000; ++round) {
    // A spread of 1 puts the same price everywhere and forces duplicates; near 40 the prices are
    // mostly distinct and need longer chains of moves.
    const int spread = 1 + static_cast<int>(rng() % 40);
    for (int j = 0; j < 30; ++j) {
      const bool empty = rng() % 6 == 0;
      io->io_price[j].code = kCode;
      io->io_price[j].filter = 3;
      io->io_price[j].price =
          empty ? 0 : 100 + static_cast<int>(rng() % spread);
      io->io_price[j].flow_cnt = static_cast<int>(rng() % 3);
      io->io_price[j].flow[0].qty = static_cast<int>(rng());
      // Marks which slot the record came from, deep in the flow array, so a move that copies too
      // few flows fails the comparison.
      io->io_price[j].flow[50].time = j;
      mod->m_pIndex[j].price =
          rng() % 5 == 0 ? 0 : 100 + static_cast<int>(rng() % spread);
    }
    if (round % 3 == 0) {  // a strictly ordered table, as the live path has
      for (int j = 0; j < 30; ++j) {
        // In even rounds the first 20 table prices equal the slots' and the five behind them
        // vanish. In odd rounds they are one lower (index 2: 295 against 296), so no record
        // survives.
        mod->m_pIndex[j].price = j < 20 ? 300 - j * 2 - (round % 2) : 0;
        io->io_price[j].price = j < 25 ? 300 - j * 2 : 0;
      }
    }
    // Nothing but a host writing into the watch gives an empty slot
    // flows; a stray count alone is repaired.
    for (SHA_IO_PRICE& slot : io->io_price)
      if (slot.price == 0) {
        // The slot is zeroed because re-alignment leaves flows behind a zero count alone, whereas
        // the reference clears them. A count of 1 may stay, as that is repaired.
        const int cnt = slot.flow_cnt % 2;
        std::memset(&slot, 0, sizeof(slot));
        slot.code = kCode;
        slot.filter = 3;
        slot.flow_cnt = cnt;
      }
    *ref = *io;
    ReferenceRealign(ref.get(), mod->m_pIndex);
    mod->RealignShaIo(&kos);
    ASSERT_EQ(std::memcmp(ref->io_price, io->io_price, sizeof(io->io_price)), 0)
        << "round " << round;
  }
}

// A watch that matches the table at every positive price, with one slot of
// an empty (or negative) table price written by a host: the check that
// lets a matching watch be is exact, and the slot is repaired as the
// whole-record copy repairs it.
TEST_F(ClassifyTest, RealignRepairsWhatAHostWroteOnAMatchingWatch) {
  struct Case {
    const char* name;
    int table_price;  // at index 10, behind the levels
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    void (*write)(SHA_IO_PRICE& slot);
    bool kept;  // the slot stays as the host left it, as it always has
  };
  const Case cases[] = {
      {"nothing written", 0, [](SHA_IO_PRICE&) {}, false},
      {"a count", 0, [](SHA_IO_PRICE& s) { s.flow_cnt = 3; }, false},
      {"a negative count", 0, [](SHA_IO_PRICE& s) { s.flow_cnt = -1; }, false},
      {"the code", 0, [](SHA_IO_PRICE& s) { s.code = kCode + 1; }, false},
      {"the filter", 0, [](SHA_IO_PRICE& s) { s.filter = 9; }, false},
      {"a price where the table has none", 0,
       [](SHA_IO_PRICE& s) { s.price = 97; }, false},
      {"a count at a negative price", -5,
       [](SHA_IO_PRICE& s) { s.flow_cnt = 2; }, false},
      {"a flow past a zero count", 0,
       [](SHA_IO_PRICE& s) { s.flow[4].qty = 8; }, true},
  };
  SHA_IO* io = Watch(3);
  auto ref = std::make_unique<SHA_IO>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before ShaIoMapping, so the watch is laid on this case's table and the host's write
    // comes last.
    mod->m_pIndex[10].price = c.table_price;
    mod->ShaIoMapping(io);
    for (SHA_IO_PRICE& slot : io->io_price)
      if (slot.price > 0) {
        // Gives the real levels flows that a repair of slot 10 must not disturb.
        slot.flow_cnt = 2;
        slot.flow[1].qty = slot.price;
      }
    c.write(io->io_price[10]);
    *ref = *io;
    // For a kept case the reference remains the plain copy, so re-alignment must change nothing at
    // all.
    if (!c.kept) ReferenceRealign(ref.get(), mod->m_pIndex);
    mod->RealignShaIo(&kos);
    // Covers the entire watch, lists and header fields included, not just the per-price slots.
    EXPECT_EQ(std::memcmp(ref.get(), io, sizeof(SHA_IO)), 0);
  }
}

}  // namespace
