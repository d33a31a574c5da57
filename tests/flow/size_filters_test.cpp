// Largest useful filter, n-th largest order and size distribution.
#include <gtest/gtest.h>

#include <cstring>

#include "sha.h"
#include "support/FlowBook.h"

namespace {

using shatest::PutLevel;
using shatest::ScopedModule;
using shatest::ShowAsks;
using shatest::ShowBids;

constexpr int kCode = 11000002;

class SizeTest : public ::testing::Test {
 protected:
  // Two ask prices: 500 300 300 100 and 900 50; one bid price whose head
  // is a lump of 10,000.
  void SetUp() override {
    PutLevel(mod.get(), 0, 102, 1, {900, 50});
    PutLevel(mod.get(), 1, 101, 1, {500, 300, 300, 100});
    // The head is the last entry given, so 10000 is the lump and 20 is the one ordinary bid.
    PutLevel(mod.get(), 2, 100, -1, {20, 10000}, 1);
    ShowAsks(mod.get(), {101, 102});
    ShowBids(mod.get(), {100});
  }
  ScopedModule mod{kCode};
};

TEST_F(SizeTest, MaxFilterIsTheLargestNthEntryOfAnyPrice) {
  // The second largest entry is 50 at 102 and 300 at 101; the bid price has only the 20 besides
  // its lump. The largest of these is 300.
  EXPECT_EQ(sha_get_max_filter(kCode, 2), 300);
  EXPECT_EQ(sha_get_max_filter(kCode, 1), 900);
  // No price holds five entries, so the answer falls back to 1.
  EXPECT_EQ(sha_get_max_filter(kCode, 5), 1);
}

TEST_F(SizeTest, MaxBoldIsTheNthLargestOfTheSide) {
  // Here the whole side is ranked as one list, 900 500 300 300 100 50, so the second is 500, not
  // the 300 that the per-price ranking gives.
  EXPECT_EQ(sha_get_max_bold(kCode, 2, 1), 500);
  EXPECT_EQ(sha_get_max_bold(kCode, 3, 1), 300);
  // Any side but 1 is the bid side, where the lump head does not count.
  EXPECT_EQ(sha_get_max_bold(kCode, 1, 0), 20);
  EXPECT_EQ(sha_get_max_bold(kCode, 1, -1), 20);
}

TEST_F(SizeTest, LumpHeadStaysOutOfBothMaximaButCountsInDistribution) {
  EXPECT_EQ(sha_get_max_filter(kCode, 1), 900);
  // With the lump left out the bid side has a single entry, so there is no second one and the
  // result is 1.
  EXPECT_EQ(sha_get_max_bold(kCode, 2, -1), 1);
  SHA_DIST_ITEM out[1];
  ASSERT_EQ(sha_get_distribution(kCode, nullptr, 0, out), 1);
  // The distribution does count the lump: 20 + 10000.
  EXPECT_EQ(out[0].mesu_vol, 10020);
  EXPECT_EQ(out[0].mesu_cnt, 2);
}

struct NCase {
  int n;
  int filter;
  int bold_ask;
};

// SizeTest supplies the book and WithParamInterface the parameter; TEST_P needs both in one
// fixture.
class SizeNTable : public SizeTest,
                   public ::testing::WithParamInterface<NCase> {};

// Outside 1..10 the top-n list is taken at its nearest size.
TEST_P(SizeNTable, OutOfRangeN) {
  const NCase c = GetParam();
  EXPECT_EQ(sha_get_max_filter(kCode, c.n), c.filter);
  EXPECT_EQ(sha_get_max_bold(kCode, c.n, 1), c.bold_ask);
}

// 0 and -7 act as 1 and find 900. 11 and 1 << 30 act as 10, and with only six ask entries there is
// no tenth, so both answers are 1.
INSTANTIATE_TEST_SUITE_P(Cases, SizeNTable,
                         ::testing::Values(NCase{0, 900, 900},
                                           NCase{-7, 900, 900}, NCase{11, 1, 1},
                                           NCase{1 << 30, 1, 1}));

TEST_F(SizeTest, TenLargestAcrossTheSideWithNAboveTen) {
  // Writing slot 0 again replaces the entries of 102, which gives the side 4 + 7 = 11 entries, one
  // more than the list of ten keeps.
  PutLevel(mod.get(), 0, 102, 1, {9, 8, 7, 6, 5, 4, 3});
  // Side entries: 500 300 300 100 9 8 7 6 5 4 3: the tenth is 4.
  EXPECT_EQ(sha_get_max_bold(kCode, 10, 1), 4);
  EXPECT_EQ(sha_get_max_bold(kCode, 40, 1), 4);
}

TEST_F(SizeTest, DistributionBucketsUpToAndIncludingEachBound) {
  PutLevel(mod.get(), 0, 102, 1, {100, 101, 1000, 1001});
  // The level for 101 still exists but is no longer shown, and only shown prices count: the ask
  // total is 100 + 101 + 1000 + 1001 = 2202.
  ShowAsks(mod.get(), {102});
  // Two bounds make three buckets, so out needs one item more than there are bounds: up to 100,
  // 101 to 1000, and above 1000.
  int bounds[] = {100, 1000};
  SHA_DIST_ITEM out[3];
  ASSERT_EQ(sha_get_distribution(kCode, bounds, 2, out), 3);
  EXPECT_EQ(out[0].medo_vol, 100);
  EXPECT_EQ(out[0].medo_cnt, 1);
  EXPECT_EQ(out[1].medo_vol, 1101);
  EXPECT_EQ(out[1].medo_cnt, 2);
  EXPECT_EQ(out[2].medo_vol, 1001);
  EXPECT_EQ(out[2].medo_cnt, 1);
  EXPECT_EQ(out[0].medo_pct, 4);   // 100 / 2202
  EXPECT_EQ(out[1].medo_pct, 50);  // 1101 / 2202
  // 1001 / 2202 is 45.4 %, cut to 45. As each share is truncated on its own, the three add up to
  // 99, not 100.
  EXPECT_EQ(out[2].medo_pct, 45);
  // Bids: 20 in bucket 0, the 10,000 lump in the overflow bucket.
  EXPECT_EQ(out[0].mesu_vol, 20);
  EXPECT_EQ(out[2].mesu_vol, 10000);
  EXPECT_EQ(out[2].mesu_pct, 99);
}

TEST_F(SizeTest, DistributionSideWithoutEntriesAndTruncation) {
  PutLevel(mod.get(), 0, 102, 1, {10, 20, 30});
  PutLevel(mod.get(), 1, 101, 1, {});
  PutLevel(mod.get(), 2, 100, -1, {});
  ShowAsks(mod.get(), {102, 101});
  int bounds[] = {10, 20};
  SHA_DIST_ITEM out[3];
  ASSERT_EQ(sha_get_distribution(kCode, bounds, 2, out), 3);
  // A side without entries has a total of 0, so its shares must be set to 0 without dividing.
  for (const SHA_DIST_ITEM& b : out) {
    EXPECT_EQ(b.mesu_pct, 0);
    EXPECT_EQ(b.mesu_cnt, 0);
  }
  // The total is 60, so the shares are 16.6, 33.3 and 50, each cut to a whole number.
  EXPECT_EQ(out[0].medo_pct, 16);
  EXPECT_EQ(out[1].medo_pct, 33);
  EXPECT_EQ(out[2].medo_pct, 50);
}

// 57 of 100 is 57 percent on every target, although 57.0 / 100 * 100 is
// just below 57 in double precision.
TEST_F(SizeTest, DistributionWholePercentsAreExact) {
  PutLevel(mod.get(), 0, 102, 1, {57, 43});
  PutLevel(mod.get(), 1, 101, 1, {});
  PutLevel(mod.get(), 2, 100, -1, {29, 71});
  ShowAsks(mod.get(), {102, 101});
  // The bound of 50 puts 43 and 29 in the first bucket and 57 and 71 in the second, so each share
  // equals its volume.
  int bounds[] = {50};
  SHA_DIST_ITEM out[2];
  ASSERT_EQ(sha_get_distribution(kCode, bounds, 1, out), 2);
  EXPECT_EQ(out[0].medo_pct, 43);
  EXPECT_EQ(out[1].medo_pct, 57);
  EXPECT_EQ(out[0].mesu_pct, 29);
  EXPECT_EQ(out[1].mesu_pct, 71);
}

TEST_F(SizeTest, DistributionWithNoBoundsPutsEverythingInBucketZero) {
  SHA_DIST_ITEM out[2];
  std::memset(out, 0x5A, sizeof(out));
  // Null bounds are accepted only because the count is 0; DistributionRefusals shows a null
  // pointer with count 2 being turned away.
  ASSERT_EQ(sha_get_distribution(kCode, nullptr, 0, out), 1);
  EXPECT_EQ(out[0].medo_vol, 2150);
  EXPECT_EQ(out[0].medo_cnt, 6);
  EXPECT_EQ(out[0].medo_pct, 100);
  EXPECT_EQ(out[0].mesu_pct, 100);
  // The second item is a guard: one bucket is reported, so nothing may be written beyond out[0].
  const unsigned char* past = reinterpret_cast<unsigned char*>(&out[1]);
  for (size_t k = 0; k < sizeof(out[1]); ++k) EXPECT_EQ(past[k], 0x5A);
}

TEST_F(SizeTest, DistributionRefusals) {
  SHA_DIST_ITEM out[3];
  std::memset(out, 0x5A, sizeof(out));
  SHA_DIST_ITEM before[3];
  std::memcpy(before, out, sizeof(out));
  int bounds[] = {100, 1000};
  // A negative count returns count + 1, here -2, while the other refusals return 0. None of them
  // writes to out.
  EXPECT_EQ(sha_get_distribution(kCode, bounds, -3, out), -2);
  EXPECT_EQ(sha_get_distribution(10000000, bounds, 2, out), 0);
  EXPECT_EQ(sha_get_distribution(kCode + 1, bounds, 2, out), 0);
  EXPECT_EQ(sha_get_distribution(kCode, nullptr, 2, out), 0);
  EXPECT_EQ(sha_get_distribution(kCode, bounds, 2, nullptr), 0);
  EXPECT_EQ(std::memcmp(out, before, sizeof(out)), 0);
}

TEST(SizeArguments, RefusedCodeAndMissingModule) {
  EXPECT_EQ(sha_get_max_filter(10000000, 2), 0);
  EXPECT_EQ(sha_get_max_bold(10000000, 2, 1), 0);
  // A refused code gives 0, but an accepted code without a module gives 1, the same answer as a
  // book with no such entry.
  EXPECT_EQ(sha_get_max_filter(kCode, 2), 1);
  EXPECT_EQ(sha_get_max_bold(kCode, 2, 1), 1);
}

}  // namespace
