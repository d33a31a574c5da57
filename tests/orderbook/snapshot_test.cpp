// The snapshot block: what a module hands out, what it accepts back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/Link.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "orderbook/BlockCheck.h"
#include "sha.h"
#include "support/FreshEngine.h"

namespace {

constexpr int kCode = 10123400;

class Snapshot : public shatest::FreshEngine {};

// A block with a few levels as a module could have left them.
std::unique_ptr<_sha_data> SampleBlock(int code) {
  // The tests compare whole blocks with memcmp, so every byte, padding included, has to start from
  // zero.
  auto block = std::make_unique<_sha_data>();
  std::memset(block.get(), 0, sizeof(_sha_data));
  block->code = code;
  block->last.code = code;
  block->last.time = 93000;
  block->last.hoga[0] = {5010, 5000, 300, 200};
  // Prices fall from slot to slot across both sides, asks 5020 and 5010 first, then bids 5000 and
  // 4990. Slots 4 to 29 stay empty, which the bad-block cases rely on.
  const int prices[] = {5020, 5010, 5000, 4990};
  for (int i = 0; i < 4; ++i) {
    _sha_index& level = block->index[i];
    level.price = prices[i];
    level.hoga_tp = i < 2 ? SHA_SIDE_ASK : SHA_SIDE_BID;
    level.detail_cnt = 2;
    // Entries run newest first, so detail[1] with the earlier time is the head of the queue.
    // total_qty has to be the sum of the entries: slot 3 holds 100 + 53 = 153.
    level.detail[0] = {100, 0, 93000};
    level.detail[1] = {50 + i, 0, 92959};
    level.total_qty = 150 + i;
    level.hoga_qty = level.total_qty;
  }
  return block;
}

bool AllZeroExceptCode(const _sha_data& block, int code) {
  std::vector<unsigned char> expected(sizeof(_sha_data), 0);
  std::memcpy(expected.data() + offsetof(_sha_data, code), &code, 4);
  return std::memcmp(expected.data(), &block, sizeof block) == 0;
}

TEST_F(Snapshot, FreshModuleBlockIsZeroButItsCode) {
  ASSERT_EQ(sha_create(kCode, nullptr), 1);
  EXPECT_TRUE(AllZeroExceptCode(*sha_get(kCode), kCode));
  EXPECT_EQ(TheEngine().GetSHAModule(kCode)->GetSerializeSize(), 181552);
}

TEST_F(Snapshot, SavedBlockLoadsIntoAnotherModuleByteForByte) {
  auto saved = SampleBlock(kCode);
  ASSERT_EQ(sha_create(kCode, saved.get()), 1);
  auto copy = std::make_unique<_sha_data>();
  *TheEngine().GetSHAModule(kCode) >> copy.get();
  EXPECT_EQ(std::memcmp(copy.get(), saved.get(), sizeof(_sha_data)), 0);
  EXPECT_EQ(std::memcmp(sha_get(kCode), saved.get(), sizeof(_sha_data)), 0);

  // operator<< replaces header, code and levels, nothing else.
  TStockHogaModule other(kCode + 1);
  other.m_qcnt = 3;
  other.m_vol = 77;
  // The module was built for kCode + 1, so the checks below show that the block's own code wins
  // over the one given at construction.
  other << copy.get();
  EXPECT_EQ(other.m_code, kCode);
  EXPECT_EQ(other.m_pData->code, kCode);
  EXPECT_EQ(std::memcmp(other.m_pData, saved.get(), sizeof(_sha_data)), 0);
  EXPECT_EQ(other.m_qcnt, 3);
  EXPECT_EQ(other.m_vol, 77);
}

TEST_F(Snapshot, ResetAllClearsLevelsAndKeepsHeader) {
  auto saved = SampleBlock(kCode);
  ASSERT_EQ(sha_create(kCode, saved.get()), 1);
  TStockHogaModule* m = TheEngine().GetSHAModule(kCode);
  m->ResetAll();
  const _sha_data* block = sha_get(kCode);
  EXPECT_EQ(block->last.time, 93000);
  std::vector<unsigned char> zero(sizeof(block->index), 0);
  EXPECT_EQ(std::memcmp(block->index, zero.data(), zero.size()), 0);
}

TEST_F(Snapshot, ViewServesTableOperationsAndLeavesTheBlock) {
  auto saved = SampleBlock(kCode);
  auto before = std::make_unique<_sha_data>(*saved);
  {
    // The view works on the caller's buffer itself: the pointer GetHogaPrice returns is the
    // address of a slot in saved, not of a copy. The inner scope ends the view before the
    // comparison, so its destructor is covered too.
    TStockHogaModule view(saved.get());
    EXPECT_EQ(view.m_code, kCode);
    EXPECT_EQ(view.GetHogaPrice(5000), &saved->index[2]);
    EXPECT_EQ(view.GetSerializeSize(), 181552);
  }
  EXPECT_EQ(std::memcmp(before.get(), saved.get(), sizeof(_sha_data)), 0);
}

TEST_F(Snapshot, DummiesAnswerZero) {
  TStockHogaModule m(kCode);
  EXPECT_EQ(m.dummy(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(m.dummy1(&m, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(m.dummy2(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(m.dummy3(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(m.dummy4(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

struct BadBlock {
  const char* what;
  void (*spoil)(_sha_data&);
};

const BadBlock kBadBlocks[] = {
    {"detail_cnt above 500", [](_sha_data& b) { b.index[1].detail_cnt = 501; }},
    {"negative detail_cnt", [](_sha_data& b) { b.index[0].detail_cnt = -1; }},
    {"count in an empty slot",
     [](_sha_data& b) { b.index[29].detail_cnt = 1000; }},
    {"ascending prices", [](_sha_data& b) { b.index[1].price = 5030; }},
    {"a price twice", [](_sha_data& b) { b.index[1].price = 5020; }},
    {"level after an empty slot", [](_sha_data& b) { b.index[6].price = 10; }},
    {"negative price", [](_sha_data& b) { b.index[4].price = -5; }},
    {"leftovers in an empty slot",
     [](_sha_data& b) { b.index[8].hoga_qty = 3; }},
    {"total_qty in an empty slot",
     [](_sha_data& b) { b.index[8].total_qty = 501; }},
    {"lump_flag neither 0 nor 1",
     [](_sha_data& b) { b.index[1].lump_flag = 2; }},
    {"lump_qty without lump_flag",
     [](_sha_data& b) { b.index[1].lump_qty = 51; }},
    {"lump_qty not the head's",
     [](_sha_data& b) {
       // The head of slot 1 is detail[1] with 50 + 1 = 51, so 50 is off by one. The case before it
       // uses the right 51 and leaves the flag off, so each half of the rule fails alone.
       b.index[1].lump_flag = 1;
       b.index[1].lump_qty = 50;
     }},
    {"total_qty not the sum of the queue",
     [](_sha_data& b) { b.index[2].total_qty += 1; }},
};

// Each bad block has to be turned away three ways: by the check itself, by sha_create, which must
// leave no module behind, and by sha_set, which must leave the loaded block as it was.
TEST_F(Snapshot, BlocksTheLibraryCouldNotHaveMadeAreRefused) {
  for (const BadBlock& bad : kBadBlocks) {
    SCOPED_TRACE(bad.what);
    auto block = SampleBlock(kCode);
    bad.spoil(*block);
    EXPECT_FALSE(sha::book::IsProducibleBlock(*block));
    EXPECT_EQ(sha_create(kCode, block.get()), 0);
    EXPECT_EQ(sha_is_exist(kCode), 0);

    auto good = SampleBlock(kCode);
    ASSERT_EQ(sha_create(kCode, good.get()), 1);
    sha_set(kCode, block.get());
    EXPECT_EQ(std::memcmp(sha_get(kCode), good.get(), sizeof(_sha_data)), 0);
    // The next case expects its refused sha_create to leave no module for this code, so this one
    // has to go first.
    sha_delete(kCode);
  }
}

TEST_F(Snapshot, EveryBlockAModuleProducedLoads) {
  auto block = SampleBlock(kCode);
  for (int i = 0; i < sha::kLevelCount; ++i) {
    _sha_index& level = block->index[i];
    std::memset(&level, 0, sizeof level);
    level.price = 9000 - i;
    level.detail_cnt = i == 3 ? sha::kDetailCount : 0;
    for (int j = 0; j < level.detail_cnt; ++j) level.detail[j] = {7, 0, 90000};
    level.total_qty = 7 * level.detail_cnt;
  }
  EXPECT_TRUE(sha::book::IsProducibleBlock(*block));
  // Two lump forms that must pass: lump_qty equal to the head's 7, and below, a flag on an empty
  // queue with lump_qty left at 0.
  block->index[3].lump_flag = 1;
  block->index[3].lump_qty = 7;
  block->index[5].lump_flag = 1;  // made for a new price, nothing queued yet
  EXPECT_TRUE(sha::book::IsProducibleBlock(*block));
  _sha_data empty{};
  EXPECT_TRUE(sha::book::IsProducibleBlock(empty));
  // A head lump that wrapped past the largest quantity is still the head's.
  auto wrapped = SampleBlock(kCode);
  wrapped->index[0].detail[1].qty = 2147483647;
  wrapped->index[0].total_qty = -2147483549;  // 100 + 2147483647, wrapped
  wrapped->index[0].lump_flag = 1;
  wrapped->index[0].lump_qty = 2147483647;
  EXPECT_TRUE(sha::book::IsProducibleBlock(*wrapped));
}

// An own order linked at an entry, made the way the registry makes them.
SHA_MICHE_INFO* LinkedOrder(_sha_index& level, int j, int pos_kind) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  SHA_TRACE_INFO* t = sha::link::NewTrace();
  sha::link::SetTrace(rec, t);
  rec->code = kCode;
  rec->price = level.price;
  t->track_state = SHA_TRACK_LINKED;
  // The entry's stamp goes into one of the record's two times, chosen by pos_kind. Loading later
  // holds the entry's time against the record.
  t->pos_kind = pos_kind;
  (pos_kind == SHA_POS_PRESUMED ? t->presume_time : t->capture_time) =
      level.detail[j].time;
  sha::link::SetOrder(level.detail[j], rec);
  sha::core::OpenList(TheEngine())->Add(rec);
  return rec;
}

TEST_F(Snapshot, LoadKeepsLiveLinksAndDropsStaleOnes) {
  auto block = SampleBlock(kCode);
  SHA_MICHE_INFO* kept = LinkedOrder(block->index[0], 1, 1);
  // Added second, so this order sits at position 1 of the open list, the one deleted below.
  SHA_MICHE_INFO* gone = LinkedOrder(block->index[2], 0, 2);
  const auto stale = block->index[2].detail[0].miche;
  // Release the second order: its identifier must never resolve again.
  sha::core::OpenList(TheEngine())->Delete(1);
  // The trace is reached through the order, so it has to be freed first.
  sha::link::FreeTrace(sha::link::Trace(gone));
  sha::link::FreeOrder(gone);
  // Another order made right after the release would expose a recycled identifier: the saved entry
  // still carries the old value and must resolve to nothing, not to this order.
  SHA_MICHE_INFO* fresh = sha::link::NewOrder();
  EXPECT_EQ(block->index[2].detail[0].miche, stale);
  EXPECT_EQ(sha::link::Order(block->index[2].detail[0]), nullptr);

  ASSERT_EQ(sha_create(kCode, block.get()), 1);
  const _sha_data* live = sha_get(kCode);
  EXPECT_EQ(sha::link::Order(live->index[0].detail[1]), kept);
  // HasLink being false asks for more than a null Order: the load clears the stale identifier
  // instead of leaving it unresolvable, as it was in the saved block.
  EXPECT_FALSE(sha::link::HasLink(live->index[2].detail[0]));
  sha::link::FreeOrder(fresh);
}

TEST_F(Snapshot, LoadDropsALinkThatNoLongerDescribesTheOrder) {
  auto block = SampleBlock(kCode);
  // The record says price 5020 and time 92959. The two extra links each miss in one point only:
  // slot 0's detail[0] has the price but time 93000, and slot 3's detail[1] has the time but price
  // 4990.
  SHA_MICHE_INFO* rec = LinkedOrder(block->index[0], 1, 1);
  // A second saved entry naming the same order, and one at another price.
  sha::link::SetOrder(block->index[0].detail[0], rec);
  sha::link::SetOrder(block->index[3].detail[1], rec);
  ASSERT_EQ(sha_create(kCode, block.get()), 1);
  const _sha_data* live = sha_get(kCode);
  EXPECT_FALSE(sha::link::HasLink(live->index[0].detail[0]));  // wrong time
  EXPECT_EQ(sha::link::Order(live->index[0].detail[1]), rec);
  EXPECT_FALSE(sha::link::HasLink(live->index[3].detail[1]));  // wrong price
}

}  // namespace
