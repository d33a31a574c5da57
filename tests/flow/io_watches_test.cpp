// Opening and closing flow watches by (filter, host handle).
#include <gtest/gtest.h>

#include <string>

#include "base/Log.h"
#include "sha.h"
#include "support/FlowBook.h"
#include "support/TempDir.h"

namespace {

using shatest::PutLevel;
using shatest::ScopedModule;

// Tests run against no module for this code unless they build a ScopedModule, and
// NoModuleGivesZeroAndRefusedCodeMinusOne relies on none being left over from another test.
constexpr int kCode = 11000003;

TEST(IoRegistry, HandlesOfOneFilterShareOneWatchUntilTheLastLeaves) {
  ScopedModule mod(kCode);
  ASSERT_EQ(sha_io_create(kCode, 1000, 7), 1);
  ASSERT_EQ(sha_io_create(kCode, 1000, 8), 1);
  SHA_IO* io = sha_io_get(kCode, 1000, 7);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(sha_io_get(kCode, 1000, 8), io);
  // Two handles on filter 1000 are held by one watch, so the list has one entry and both lookups
  // return the same pointer.
  EXPECT_EQ(mod->m_pIoList->Count, 1);
  sha_io_delete(kCode, 1000, 7);
  EXPECT_EQ(sha_io_get(kCode, 1000, 7), nullptr);
  // Handle 8 still holds the watch, so its earlier pointer must stay valid after handle 7 leaves.
  EXPECT_EQ(sha_io_get(kCode, 1000, 8), io);
  sha_io_delete(kCode, 1000, 8);
  EXPECT_EQ(sha_io_get(kCode, 1000, 8), nullptr);
  EXPECT_EQ(mod->m_pIoList->Count, 0);
}

TEST(IoRegistry, RegisteringAPairTwiceAddsNothing) {
  ScopedModule mod(kCode);
  ASSERT_EQ(sha_io_create(kCode, 500, 7), 1);
  // The repeated call also reports 1 but takes no second hold. If it did, the single delete below
  // would leave the watch in the list.
  ASSERT_EQ(sha_io_create(kCode, 500, 7), 1);
  EXPECT_EQ(mod->m_pIoHandleList->Count, 1);
  sha_io_delete(kCode, 500, 7);
  EXPECT_EQ(mod->m_pIoList->Count, 0);
}

TEST(IoRegistry, ANewRegistrantSeesWhatTheWatchCollected) {
  ScopedModule mod(kCode);
  ASSERT_EQ(sha_io_create(kCode, 500, 7), 1);
  // The count is written straight into the shared watch. Handle 9 then reads 3 through its own
  // registration, which shows that joining an existing watch does not reset it.
  sha_io_get(kCode, 500, 7)->io_new.item_cnt = 3;
  ASSERT_EQ(sha_io_create(kCode, 500, 9), 1);
  EXPECT_EQ(sha_io_get_new(kCode, 500, 9)->item_cnt, 3);
}

TEST(IoRegistry, DeletesThatMatchNothingChangeNothing) {
  ScopedModule mod(kCode);
  ASSERT_EQ(sha_io_create(kCode, 500, 7), 1);
  SHA_IO* io = sha_io_get(kCode, 500, 7);
  // The first delete has a known filter with a strange handle, the second a known handle with a
  // strange filter. Neither may touch the pair (500, 7).
  sha_io_delete(kCode, 500, 8);
  sha_io_delete(kCode, 600, 7);
  EXPECT_EQ(sha_io_get(kCode, 500, 7), io);
  EXPECT_EQ(mod->m_pIoList->Count, 1);
  EXPECT_EQ(mod->m_pIoHandleList->Count, 1);
  // The member reports false only when the filter has nothing left at all.
  EXPECT_FALSE(mod->DeleteShaIo(600, sha::HandleFromInt(7)));
  // Handle 8 was never registered, yet the result is true because handle 7 still holds filter 500.
  // The next call removes that last holder, so the same call after it reports false.
  EXPECT_TRUE(mod->DeleteShaIo(500, sha::HandleFromInt(8)));
  EXPECT_TRUE(mod->DeleteShaIo(500, sha::HandleFromInt(7)));
  EXPECT_FALSE(mod->DeleteShaIo(500, sha::HandleFromInt(7)));
}

TEST(IoRegistry, FilterAtOrBelowZeroIsOne) {
  ScopedModule mod(kCode);
  ASSERT_EQ(sha_io_create(kCode, 0, 7), 1);
  SHA_IO* io = sha_io_get(kCode, 1, 7);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->filter, 1);
  EXPECT_EQ(sha_io_get(kCode, -5, 7), io);
  // The filter is raised to 1 before the pair is compared, so (-5, 7) is the pair already
  // registered and the handle count stays at 1.
  ASSERT_EQ(sha_io_create(kCode, -5, 7), 1);
  EXPECT_EQ(mod->m_pIoHandleList->Count, 1);
  sha_io_delete(kCode, -1, 7);
  EXPECT_EQ(sha_io_get(kCode, 1, 7), nullptr);
}

TEST(IoRegistry, NewWatchCarriesCodeFilterAndTablePrices) {
  ScopedModule mod(kCode);
  // Twelve levels, priced 200 down to 189, fill only the start of the table, so the loop below
  // also covers slots without a price.
  for (int j = 0; j < 12; ++j) PutLevel(mod.get(), j, 200 - j, 1, {10});
  ASSERT_EQ(sha_io_create(kCode, 300, 7), 1);
  const SHA_IO* io = sha_io_get(kCode, 300, 7);
  EXPECT_EQ(io->code, kCode);
  EXPECT_EQ(io->filter, 300);
  for (const SHA_IO_LIST* l : {&io->io_new, &io->io_cancel}) {
    EXPECT_EQ(l->code, kCode);
    EXPECT_EQ(l->filter, 300);
    EXPECT_EQ(l->item_cnt, 0);
  }
  EXPECT_EQ(io->io_jj.code, kCode);
  EXPECT_EQ(io->io_jj.filter, 300);
  for (int j = 0; j < 30; ++j) {
    EXPECT_EQ(io->io_price[j].code, kCode);
    EXPECT_EQ(io->io_price[j].filter, 300);
    // Slot j takes the price at table index j: slot 0 has 200, slot 11 has 189, and slots 12 to 29
    // stay 0.
    EXPECT_EQ(io->io_price[j].price, j < 12 ? 200 - j : 0) << j;
    EXPECT_EQ(io->io_price[j].flow_cnt, 0);
  }
}

TEST(IoRegistry, PriceLookupNeverMatchesEmptySlots) {
  ScopedModule mod(kCode);
  PutLevel(mod.get(), 0, 101, 1, {10});
  ASSERT_EQ(sha_io_create(kCode, 1, 7), 1);
  SHA_IO* io = sha_io_get(kCode, 1, 7);
  // Unused slots hold price 0, so a bare equality search for 0 would return the first empty slot.
  // The lookup has to turn away prices at or below zero first.
  EXPECT_EQ(mod->GetShaIoPrice(io, 0), nullptr);
  EXPECT_EQ(mod->GetShaIoPrice(io, -3), nullptr);
  EXPECT_EQ(mod->GetShaIoPrice(io, 101), &io->io_price[0]);
  EXPECT_EQ(mod->GetShaIoPrice(io, 102), nullptr);
  EXPECT_EQ(mod->GetShaIoPrice(nullptr, 101), nullptr);
}

TEST(IoRegistry, MappingEmptiesThePerPriceRecordsOnly) {
  ScopedModule mod(kCode);
  PutLevel(mod.get(), 0, 101, 1, {10});
  ASSERT_EQ(sha_io_create(kCode, 1, 7), 1);
  SHA_IO* io = sha_io_get(kCode, 1, 7);
  io->io_price[0].flow_cnt = 2;
  io->io_price[0].flow[0].qty = 55;
  io->io_new.item_cnt = 4;
  // Price 101 moves from index 0 to index 1 and 105 takes its place, so a record left behind would
  // show up under the wrong price.
  PutLevel(mod.get(), 0, 105, 1, {10});
  PutLevel(mod.get(), 1, 101, 1, {10});
  mod->ShaIoMapping(io);
  EXPECT_EQ(io->io_price[0].price, 105);
  EXPECT_EQ(io->io_price[1].price, 101);
  // The two flows recorded for 101 do not follow it to its new slot: mapping starts each price
  // afresh.
  EXPECT_EQ(io->io_price[1].flow_cnt, 0);
  EXPECT_EQ(io->io_price[0].flow[0].qty, 0);
  EXPECT_EQ(io->io_new.item_cnt, 4);
  // A null watch is accepted; getting past this call is the whole check.
  mod->ShaIoMapping(nullptr);
}

TEST(IoRegistry, NoModuleGivesZeroAndRefusedCodeMinusOne) {
  EXPECT_EQ(sha_io_create(kCode, 500, 7), 0);
  sha_io_delete(kCode, 500, 7);
  // A refused code gives -1 even without a module, which sets it apart from the 0 given for an
  // accepted code that has no module.
  EXPECT_EQ(sha_io_create(10000000, 500, 7), -1);
  sha_io_delete(10000000, 500, 7);
  EXPECT_EQ(sha_io_get(kCode, 500, 7), nullptr);
}

TEST(IoRegistry, DeletingTheModuleReleasesItsWatches) {
  // The sanitizer build proves the release: nothing may leak here.
  {
    ScopedModule mod(kCode);
    ASSERT_EQ(sha_io_create(kCode, 500, 7), 1);
    ASSERT_EQ(sha_io_create(kCode, 900, 7), 1);
  }
  EXPECT_EQ(sha_io_get(kCode, 500, 7), nullptr);
}

class IoRegistryLog : public ::testing::Test {
 protected:
  void SetUp() override { g_bShaLog = true; }
  void TearDown() override { g_bShaLog = saved_; }
  // The log is converted to UTF-8 because the expected lines below hold Korean text as UTF-8
  // literals.
  std::string Log() {
    return shatest::Cp949ToUtf8(shatest::ReadFile("sha_debug.txt"));
  }
  shatest::ScopedTempDir dir_;
  // This initialiser runs while the fixture is constructed, before SetUp turns logging on, so
  // TearDown restores the earlier setting.
  bool saved_ = g_bShaLog;
};

TEST_F(IoRegistryLog, LinesOfCreateAndDelete) {
  EXPECT_EQ(sha_io_create(10000000, -5, 3), -1);
  EXPECT_EQ(sha_io_create(kCode, 0, 3), 0);
  sha_io_delete(kCode, 0, 3);  // no module: no line
  ScopedModule mod(kCode);
  EXPECT_EQ(sha_io_create(kCode, -5, 3), 1);
  sha_io_delete(kCode, -5, 3);
  sha_io_delete(10000000, -2, 3);
  const std::string log = Log();
  // A refused code is logged with the filter as passed, -5 or -2, while an accepted code is logged
  // with the filter already raised to 1.
  const char* lines[] = {
      "[sha_io_create] code[10000000] filter[-5] handle[3] error\n",
      "[sha_io_create] code[11000003] filter[1] handle[3] ret[0] 정상\n",
      "[sha_io_create] code[11000003] filter[1] handle[3] ret[1] 정상\n",
      "[sha_io_delete] code[11000003] filter[1] handle[3] 정상\n",
      "[sha_io_delete] code[10000000] filter[-2] handle[3] error\n"};
  size_t at = 0;
  for (const char* line : lines) {
    // Each search starts at the previous match, so the lines must appear in this order, though
    // other lines may lie between them.
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << log;
    at = found;
  }
  // First and last occurrence coincide, so the line was written exactly once and the delete made
  // before the module existed logged nothing.
  EXPECT_EQ(log.find("[sha_io_delete] code[11000003] filter[1] handle[3]"),
            log.rfind("[sha_io_delete] code[11000003] filter[1] handle[3]"));
}

}  // namespace
