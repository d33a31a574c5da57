// Reading flow watches: pointers, flow summaries and execution summaries.
#include <gtest/gtest.h>

#include <cstring>

#include "sha.h"
#include "support/FlowBook.h"

namespace {

using shatest::PutLevel;
using shatest::ScopedModule;
using shatest::ShowAsks;
using shatest::ShowBids;

constexpr int kCode = 11000005;
constexpr int kHandle = 7;

// Table 103 102 101 | 100 99 98 with a watch of filter 500; asks 101..103
// and bids 100..98 visible.
class IoQueryTest : public ::testing::Test {
 protected:
  // Rows 0 to 2 are asks and 3 to 5 bids, highest price first. The tests count on the watch's
  // slots following this row order: 102 sits in slot 1 and the first empty slot is 6.
  void SetUp() override {
    const int prices[] = {103, 102, 101, 100, 99, 98};
    for (int j = 0; j < 6; ++j)
      PutLevel(mod.get(), j, prices[j], j < 3 ? 1 : -1, {10});
    ShowAsks(mod.get(), {101, 102, 103});
    ShowBids(mod.get(), {100, 99, 98});
    ASSERT_EQ(sha_io_create(kCode, 500, kHandle), 1);
    io = sha_io_get(kCode, 500, kHandle);
  }
  // Puts a record at the front of a price's flow in the filter-500 watch, newest first. The count
  // is raised without a limit, so a test must stay within 100 records per price.
  void AddFlow(int price, int io_tp, int qty) {
    SHA_IO_PRICE* r = mod->GetShaIoPrice(io, price);
    ASSERT_NE(r, nullptr);
    // The ranges overlap, so memmove is needed; the last of the 100 records drops off.
    std::memmove(&r->flow[1], &r->flow[0], sizeof(SHA_IO_FLOW) * 99);
    r->flow[0] = SHA_IO_FLOW{io_tp, 90000, qty, 0};
    ++r->flow_cnt;
  }
  // The 0x5A fill makes fields the call leaves alone recognisable, as 0x5A5A5A5A in an int.
  static SHA_IO_POWER Rec(int min_qty, int level_cnt) {
    SHA_IO_POWER rec;
    std::memset(&rec, 0x5A, sizeof(rec));
    rec.min_qty = min_qty;
    rec.level_cnt = level_cnt;
    return rec;
  }

  ScopedModule mod{kCode};
  SHA_IO* io = nullptr;
};

TEST_F(IoQueryTest, PointersNameTheLiveWatch) {
  EXPECT_EQ(sha_io_get_new(kCode, 500, kHandle), &io->io_new);
  EXPECT_EQ(sha_io_get_cancel(kCode, 500, kHandle), &io->io_cancel);
  EXPECT_EQ(sha_io_get_jj(kCode, 500, kHandle), &io->io_jj);
  const SHA_IO_LIST* fresh = sha_io_get_new(kCode, 500, kHandle);
  EXPECT_EQ(fresh->code, kCode);
  EXPECT_EQ(fresh->filter, 500);
  EXPECT_EQ(fresh->item_cnt, 0);
  EXPECT_EQ(sha_io_get_price(kCode, 500, kHandle, 102), &io->io_price[1]);
  // Price 0 is not refused: it names the first empty slot.
  EXPECT_EQ(sha_io_get_price(kCode, 500, kHandle, 0), &io->io_price[6]);
  EXPECT_EQ(sha_io_get_price(kCode, 500, kHandle, 555), nullptr);
}

TEST_F(IoQueryTest, MissingModuleOrRegistrationGivesNull) {
  for (int code : {kCode + 1, 10000000}) {
    EXPECT_EQ(sha_io_get(code, 500, kHandle), nullptr);
    EXPECT_EQ(sha_io_get_price(code, 500, kHandle, 101), nullptr);
    EXPECT_EQ(sha_io_get_new(code, 500, kHandle), nullptr);
    EXPECT_EQ(sha_io_get_cancel(code, 500, kHandle), nullptr);
    EXPECT_EQ(sha_io_get_jj(code, 500, kHandle), nullptr);
  }
  EXPECT_EQ(sha_io_get(kCode, 500, kHandle + 1), nullptr);
  EXPECT_EQ(sha_io_get_new(kCode, 600, kHandle), nullptr);
  EXPECT_EQ(sha_io_get_price(kCode, 600, kHandle, 0), nullptr);
}

TEST_F(IoQueryTest, FilterZeroFindsTheWatchOfOne) {
  ASSERT_EQ(sha_io_create(kCode, 1, kHandle), 1);
  EXPECT_EQ(sha_io_get(kCode, 0, kHandle), sha_io_get(kCode, 1, kHandle));
  // Two null results would also compare equal above, so this line rules that out.
  EXPECT_NE(sha_io_get(kCode, 0, kHandle), nullptr);
}

// With min_qty 1000 the ask side gives 1500 + 2000 = 3500, signs dropped, and the bid's 700 is
// left out. At 500 it counts: 700 of 4200 is 16.67 percent, which the integer export cuts to 16.
TEST_F(IoQueryTest, FlowPowerSumsEveryKindAndGivesTheBidShare) {
  AddFlow(101, 1, 1500);
  AddFlow(101, 1, -2000);
  AddFlow(100, 2, -700);
  SHA_IO_POWER rec = Rec(1000, 0);
  ASSERT_EQ(sha_io_get_power(kCode, 500, kHandle, &rec), 0);
  EXPECT_EQ(rec.medo_sum, 3500);
  EXPECT_EQ(rec.mesu_sum, 0);
  EXPECT_EQ(rec.reserved3, 0);
  EXPECT_EQ(rec.reserved4, 0);
  EXPECT_EQ(rec.ratio, 0.0);
  EXPECT_EQ(rec.reserved1, 0x5A5A5A5A);
  EXPECT_EQ(rec.reserved2, 0x5A5A5A5A);
  rec = Rec(500, 0);
  ASSERT_EQ(sha_io_get_power(kCode, 500, kHandle, &rec), 0);
  EXPECT_EQ(rec.mesu_sum, 700);
  EXPECT_DOUBLE_EQ(rec.ratio, 700.0 / 4200.0 * 100.0);
  EXPECT_EQ(sha_get_io_power_ratio(kCode, 500, 0, kHandle), 16);
}

// 5,700 of 10,000 is 57 percent on every target, although 5700.0 / 10000 *
// 100 is just below 57 in double precision.
TEST_F(IoQueryTest, WholePercentRatiosAreExact) {
  AddFlow(101, 1, 4300);
  AddFlow(100, 1, 5700);
  EXPECT_EQ(sha_get_io_power_ratio(kCode, 500, 0, kHandle), 57);
  // Added only after the first check, because the flow ratio sums executions too: with these, both
  // sides would hold 10,000 and it would be 50.
  AddFlow(101, -2, -5700);
  AddFlow(100, 3, -4300);
  EXPECT_EQ(sha_get_ch_power_ratio(kCode, 500, 0, kHandle), 57);
}

// 103 is the third visible ask and 98 the third visible bid, so counts of 1 and 2 reach only the
// 600 at 101. A count of 0 gives the same sums as 3, and a negative one returns -1.
TEST_F(IoQueryTest, LevelCountLimitsThePricesAndIsClampedAtTen) {
  AddFlow(101, 1, 600);
  AddFlow(103, 1, 800);
  AddFlow(98, -1, 900);
  struct Case {
    int level_cnt;
    int medo;
    int mesu;
  };
  for (const Case& c : {Case{0, 1400, 900}, Case{3, 1400, 900}, Case{1, 600, 0},
                        Case{2, 600, 0}, Case{1 << 30, 1400, 900}}) {
    SHA_IO_POWER rec = Rec(1, c.level_cnt);
    ASSERT_EQ(sha_io_get_power(kCode, 500, kHandle, &rec), 0);
    EXPECT_EQ(rec.medo_sum, c.medo) << c.level_cnt;
    EXPECT_EQ(rec.mesu_sum, c.mesu) << c.level_cnt;
  }
  SHA_IO_POWER none = Rec(1, -4);
  EXPECT_EQ(sha_io_get_power(kCode, 500, kHandle, &none), -1);
}

// The record at 103 still holds its 800, but visibility decides. With nothing counted the call
// returns -1, yet it still writes both sums as 0.
TEST_F(IoQueryTest, PricesNoLongerVisibleAreNotCounted) {
  AddFlow(103, 1, 800);
  ShowAsks(mod.get(), {101, 102});
  SHA_IO_POWER rec = Rec(1, 0);
  EXPECT_EQ(sha_io_get_power(kCode, 500, kHandle, &rec), -1);
  EXPECT_EQ(rec.medo_sum, 0);
  EXPECT_EQ(rec.mesu_sum, 0);
  EXPECT_EQ(sha_get_io_power_ratio(kCode, 500, 0, kHandle), -1);
}

TEST_F(IoQueryTest, RatioWithFilterZeroCountsEverySize) {
  ASSERT_EQ(sha_io_create(kCode, 1, kHandle), 1);
  SHA_IO* one = sha_io_get(kCode, 1, kHandle);
  // Written directly because AddFlow works on the filter-500 watch.
  SHA_IO_PRICE* r = mod->GetShaIoPrice(one, 100);
  r->flow[0] = SHA_IO_FLOW{-1, 90000, 0, 1};
  r->flow_cnt = 1;
  // Only a zero-sized flow: counted with min_qty 0, but the sums stay 0.
  EXPECT_EQ(sha_get_io_power_ratio(kCode, 0, 0, kHandle), 0);
  EXPECT_EQ(sha_get_io_power_ratio(kCode, 1, 0, kHandle), -1);
}

// A return of 0 is also what success gives, so for a missing module or watch the caller can tell
// only by the record staying as it was.
TEST_F(IoQueryTest, FlowPowerRefusalsWriteNothing) {
  SHA_IO_POWER rec = Rec(1, 0);
  const SHA_IO_POWER before = rec;
  EXPECT_EQ(sha_io_get_power(10000000, 500, kHandle, &rec), -1);
  EXPECT_EQ(sha_io_get_power(kCode + 1, 500, kHandle, &rec), 0);
  EXPECT_EQ(sha_io_get_power(kCode, 500, kHandle + 1, &rec), 0);
  EXPECT_EQ(sha_ch_get_power(10000000, 500, kHandle, &rec), -1);
  EXPECT_EQ(sha_ch_get_power(kCode + 1, 500, kHandle, &rec), 0);
  EXPECT_EQ(sha_ch_get_power(kCode, 600, kHandle, &rec), 0);
  EXPECT_EQ(std::memcmp(&rec, &before, sizeof(rec)), 0);
  EXPECT_EQ(sha_io_get_power(kCode, 500, kHandle, nullptr), -1);
  EXPECT_EQ(sha_ch_get_power(kCode, 500, kHandle, nullptr), -1);
  EXPECT_EQ(sha_get_io_power_ratio(10000000, 500, 0, kHandle), -1);
  EXPECT_EQ(sha_get_io_power_ratio(kCode + 1, 500, 0, kHandle), 0);
  EXPECT_EQ(sha_get_io_power_ratio(kCode, 500, 0, kHandle + 1), 0);
  EXPECT_EQ(sha_get_ch_power_ratio(10000000, 500, 0, kHandle), -1);
  EXPECT_EQ(sha_get_ch_power_ratio(kCode + 1, 500, 0, kHandle), 0);
}

// Kinds 1 and -1 are left out of the execution sums, so the share is 900 / (900 + 300) = 75
// percent.
TEST_F(IoQueryTest, ExecutionPowerIsTheBuyerInitiatedShare) {
  AddFlow(101, -2, -900);
  AddFlow(101, 1, 5000);
  AddFlow(100, 2, -300);
  AddFlow(100, -1, -4000);
  AddFlow(99, 2, -50);  // below min_qty
  SHA_IO_POWER rec = Rec(100, 0);
  ASSERT_EQ(sha_ch_get_power(kCode, 500, kHandle, &rec), 0);
  EXPECT_EQ(rec.medo_sum, 900);
  EXPECT_EQ(rec.mesu_sum, 300);
  EXPECT_DOUBLE_EQ(rec.ratio, 75.0);
  // The ratio export takes its min_qty from the filter of the watch.
  EXPECT_EQ(sha_get_ch_power_ratio(kCode, 100, 0, kHandle), 0);  // no watch
  // At filter 500 only the 900 passes, so the share is 100. The filter-100 watch created next gets
  // copies of both price records, and there the 300 counts as well, giving 75.
  EXPECT_EQ(sha_get_ch_power_ratio(kCode, 500, 0, kHandle), 100);
  ASSERT_EQ(sha_io_create(kCode, 100, kHandle), 1);
  SHA_IO* w100 = sha_io_get(kCode, 100, kHandle);
  *mod->GetShaIoPrice(w100, 101) = *mod->GetShaIoPrice(io, 101);
  *mod->GetShaIoPrice(w100, 100) = *mod->GetShaIoPrice(io, 100);
  EXPECT_EQ(sha_get_ch_power_ratio(kCode, 100, 0, kHandle), 75);
}

// The sign of the kind picks the sum, whatever side the price is on: -3 at bid 99 goes to medo_sum
// and 3 at ask 102 to mesu_sum, so 400 of 500 is 80 percent.
TEST_F(IoQueryTest, ExecutionsAreFiledByWhoInitiatedThem) {
  AddFlow(99, -3, -400);  // buyer-initiated, recorded at a bid price
  AddFlow(102, 3, -100);
  SHA_IO_POWER rec = Rec(1, 0);
  ASSERT_EQ(sha_ch_get_power(kCode, 500, kHandle, &rec), 0);
  EXPECT_EQ(rec.medo_sum, 400);
  EXPECT_EQ(rec.mesu_sum, 100);
  EXPECT_DOUBLE_EQ(rec.ratio, 80.0);
}

TEST_F(IoQueryTest, NoExecutionAtTheVisiblePricesGivesMinusOne) {
  AddFlow(101, 1, 5000);
  AddFlow(100, -1, -4000);
  SHA_IO_POWER rec = Rec(1, 0);
  // A marker value: when no execution counts, the sums are set to 0 but ratio stays as the caller
  // had it.
  rec.ratio = 42.0;
  EXPECT_EQ(sha_ch_get_power(kCode, 500, kHandle, &rec), -1);
  EXPECT_EQ(rec.medo_sum, 0);
  EXPECT_EQ(rec.mesu_sum, 0);
  EXPECT_EQ(rec.ratio, 42.0);
  EXPECT_EQ(sha_get_ch_power_ratio(kCode, 500, 0, kHandle), -1);
}

TEST_F(IoQueryTest, ScribbledFlowCountsStayInsideTheRecord) {
  SHA_IO_PRICE* r = mod->GetShaIoPrice(io, 101);
  r->flow_cnt = 1 << 30;
  // This is the last record of the array, so the reader must cap the count at 100 and still reach
  // it. Its quantity is the lowest int, whose magnitude 2^31 does not fit in an int.
  r->flow[99] = SHA_IO_FLOW{-2, 1, -2147483647 - 1, 1};
  SHA_IO_POWER rec = Rec(1, 0);
  ASSERT_EQ(sha_ch_get_power(kCode, 500, kHandle, &rec), 0);
  EXPECT_EQ(rec.medo_sum, 2147483647);  // 2^31 held at the 32-bit limit
  EXPECT_DOUBLE_EQ(rec.ratio, 100.0);
}

}  // namespace
