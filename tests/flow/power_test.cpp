// Power per visible price, totals, ratios and percentages.
#include <gtest/gtest.h>

#include <cstring>

#include "sha.h"
#include "support/FlowBook.h"

namespace {

using shatest::PutLevel;
using shatest::ScopedModule;
using shatest::ShowAsks;
using shatest::ShowBids;

constexpr int kCode = 11000001;

// Every item the caller passes starts as this marker, so unwritten items
// show.
SHA_POWER Marked() {
  SHA_POWER out;
  std::memset(&out, 0x5A, sizeof(out));
  return out;
}

// This compares raw bytes, padding included, which works because Marked fills the block with
// memset rather than field by field.
bool Untouched(const SHA_POWER_ITEM& item) {
  SHA_POWER_ITEM marker;
  std::memset(&marker, 0x5A, sizeof(marker));
  return std::memcmp(&item, &marker, sizeof(item)) == 0;
}

void ExpectItem(const SHA_POWER_ITEM& item, int price, int side, int qty,
                int power, double percent) {
  EXPECT_EQ(item.price, price);
  EXPECT_EQ(item.hoga_tp, side);
  EXPECT_EQ(item.hoga_qty, qty);
  EXPECT_EQ(item.power, power);
  // The comparison allows a few units in the last place, so callers can write the expected value
  // as a quotient such as 300.0 / 10350 * 100.
  EXPECT_DOUBLE_EQ(item.percent, percent);
}

class PowerTest : public ::testing::Test {
 protected:
  // Asks 103 102 101 over bids 100 99; 101's head is a lump of 10,000.
  void SetUp() override {
    PutLevel(mod.get(), 0, 103, 1, {200});
    PutLevel(mod.get(), 1, 102, 1, {50, 150});
    // Entries are listed with the head last, so 10000 is the head and the trailing 1 marks it as a
    // lump. The displayed quantity is the sum of the entries: 50 + 300 + 10000 = 10350.
    PutLevel(mod.get(), 2, 101, 1, {50, 300, 10000}, 1);
    PutLevel(mod.get(), 3, 100, -1, {400, 100});
    PutLevel(mod.get(), 4, 99, -1, {90});
    ShowAsks(mod.get(), {101, 102, 103});
    ShowBids(mod.get(), {100, 99});
  }
  ScopedModule mod{kCode};
};

TEST_F(PowerTest, LumpHeadNeverCountsButOtherEntriesDo) {
  SHA_POWER out = Marked();
  ASSERT_EQ(sha_get_power_range(kCode, 100, 3, &out), 1);
  // With filter 100 the 50 is too small and the lump is left out, which leaves 300. Filter 1 below
  // lets the 50 in as well: 350.
  ExpectItem(out.power_item[2], 101, 1, 10350, 300, 300.0 / 10350 * 100);
  ASSERT_EQ(sha_get_power_range(kCode, 1, 3, &out), 1);
  EXPECT_EQ(out.power_item[2].power, 350);
  // Without the lump flag the head is an order like any other.
  mod->m_pIndex[2].lump_flag = 0;
  ASSERT_EQ(sha_get_power_range(kCode, 100, 3, &out), 1);
  // The former lump now counts, 300 + 10000, while the 50 is still below the filter.
  EXPECT_EQ(out.power_item[2].power, 10300);
}

TEST_F(PowerTest, CountThreePlacesAsksDescendingThenBidsAndTotals) {
  SHA_POWER out = Marked();
  ASSERT_EQ(sha_get_power_range(kCode, 100, 3, &out), 1);
  EXPECT_EQ(out.code, kCode);
  EXPECT_EQ(out.filter, 100);
  // Asks fill items 0 to 2 with the best ask last, and bids follow from item 3, so the two best
  // prices sit next to each other in the middle.
  ExpectItem(out.power_item[0], 103, 1, 200, 200, 100.0);
  ExpectItem(out.power_item[1], 102, 1, 200, 150, 75.0);
  ExpectItem(out.power_item[2], 101, 1, 10350, 300, 300.0 / 10350 * 100);
  // The entry of exactly 100 counts, 400 + 100 = 500, so the filter includes its own value.
  ExpectItem(out.power_item[3], 100, -1, 500, 500, 100.0);
  // An order of 90 fails the filter, but the item is still written with its displayed quantity and
  // zero power.
  ExpectItem(out.power_item[4], 99, -1, 90, 0, 0.0);
  // The third bid has no level: its item keeps what the caller left.
  for (int k = 5; k < 20; ++k) EXPECT_TRUE(Untouched(out.power_item[k])) << k;
  // Totals stay at items 20 and 21 whatever the count. Asks: 200 + 200 + 10350 = 10750 displayed
  // and 200 + 150 + 300 = 650 power.
  ExpectItem(out.power_item[20], 0, 1, 10750, 650, 650.0 / 10750 * 100);
  ExpectItem(out.power_item[21], 0, -1, 590, 500, 500.0 / 590 * 100);
}

TEST_F(PowerTest, DefaultsForFilterAndCount) {
  SHA_POWER a = Marked();
  SHA_POWER b = Marked();
  ASSERT_EQ(sha_get_power_range(kCode, -5, 0, &a), 1);
  EXPECT_EQ(a.filter, 1);
  ASSERT_EQ(sha_get_power(kCode, 1, &b), 1);
  // Equal bytes show that filter -5 acts as 1, count 0 acts as 10, and sha_get_power is the
  // ten-price form. Items left at the marker are compared too.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
  // Count 10: best ask at item 9, best bid at item 10.
  ExpectItem(a.power_item[9], 101, 1, 10350, 350, 350.0 / 10350 * 100);
  ExpectItem(a.power_item[10], 100, -1, 500, 500, 100.0);
}

TEST_F(PowerTest, CountAboveTenIsTakenAsTenAndStaysInsideTheBlock) {
  // The guard bytes directly follow the block, so a write past the last item changes them and the
  // loop at the end catches it.
  struct Guarded {
    SHA_POWER out;
    char after[64];
  } g;
  std::memset(&g, 0x5A, sizeof(g));
  ASSERT_EQ(sha_get_power_range(kCode, 1, 1000, &g.out), 1);
  SHA_POWER ten = Marked();
  sha_get_power_range(kCode, 1, 10, &ten);
  EXPECT_EQ(std::memcmp(&g.out, &ten, sizeof(ten)), 0);
  for (char c : g.after) EXPECT_EQ(c, 0x5A);
}

TEST_F(PowerTest, NegativeCountExaminesNoPriceButWritesTotals) {
  SHA_POWER out = Marked();
  // Zero asks for the default count of ten, but a negative count examines no price. With no power
  // found the result is -1, although both totals are written as zeros.
  EXPECT_EQ(sha_get_power_range(kCode, 1, -3, &out), -1);
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(Untouched(out.power_item[k]));
  ExpectItem(out.power_item[20], 0, 1, 0, 0, 0.0);
  ExpectItem(out.power_item[21], 0, -1, 0, 0, 0.0);
}

TEST_F(PowerTest, NothingQualifyingStillFillsTheItems) {
  SHA_POWER out = Marked();
  // The lump is the only entry of 1000 or more and it never counts, so no power is found. The
  // result is -1, yet the items and the displayed total of 10750 are filled in.
  EXPECT_EQ(sha_get_power_range(kCode, 1000, 3, &out), -1);
  ExpectItem(out.power_item[0], 103, 1, 200, 0, 0.0);
  ExpectItem(out.power_item[20], 0, 1, 10750, 0, 0.0);
  EXPECT_EQ(sha_get_power_ratio(kCode, 1000), -1);
  EXPECT_EQ(sha_get_power_range_ratio(kCode, 1000, 3), -1);
}

TEST_F(PowerTest, ZeroDisplayedQuantityGivesZeroPercent) {
  // Only the displayed quantity is cleared; the entry of 200 stays. Power is therefore 200 and the
  // percentage must come out as 0 instead of a division by zero.
  mod->m_pIndex[0].hoga_qty = 0;
  SHA_POWER out = Marked();
  sha_get_power_range(kCode, 1, 3, &out);
  ExpectItem(out.power_item[0], 103, 1, 0, 200, 0.0);
}

TEST_F(PowerTest, RatioIsTheBidShareTruncated) {
  // Ask power 650, bid 500 with filter 100: 500 / 1150 = 43.47 %.
  EXPECT_EQ(sha_get_power_ratio(kCode, 100), 43);
  // Best price of each side only: ask 300, bid 500: 62.5 %.
  EXPECT_EQ(sha_get_power_range_ratio(kCode, 100, 1), 62);
  // A refused code and a code without a module both give -1, which keeps 0 free to mean that only
  // the ask side has power.
  EXPECT_EQ(sha_get_power_ratio(10000000, 100), -1);
  EXPECT_EQ(sha_get_power_range_ratio(kCode + 1, 100, 3), -1);
}

// A power of 0 means that the level is not built at all, not that it holds an entry of 0.
struct RatioCase {
  int ask_power;
  int bid_power;
  int expected;
};

class PowerRatioTable : public ::testing::TestWithParam<RatioCase> {};

TEST_P(PowerRatioTable, ShareOfBids) {
  ScopedModule mod(kCode);
  const RatioCase c = GetParam();
  int n = 0;
  // Counting with n keeps the levels in consecutive slots from 0, even when the ask is left out.
  if (c.ask_power > 0) PutLevel(mod.get(), n++, 101, 1, {c.ask_power});
  if (c.bid_power > 0) PutLevel(mod.get(), n++, 100, -1, {c.bid_power});
  // Both prices are shown in every case, so a side with zero power is a visible price without a
  // level.
  ShowAsks(mod.get(), {101});
  ShowBids(mod.get(), {100});
  EXPECT_EQ(sha_get_power_ratio(kCode, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerRatioTable,
                         ::testing::Values(RatioCase{0, 300, 100},
                                           RatioCase{300, 0, 0},
                                           RatioCase{100, 200, 66},
                                           // Whole percents whose double
                                           // quotient lies just below them.
                                           RatioCase{43, 57, 57},
                                           RatioCase{71, 29, 29},
                                           RatioCase{430, 570, 57}));

TEST_F(PowerTest, PercentOfTheLargestPower) {
  SHA_POWER out = Marked();
  sha_get_power_percent(kCode, 100, 3, &out);
  EXPECT_EQ(out.filter, 100);
  // The base is the largest power of any single price, here 500 at price 100, not the displayed
  // quantity: 200 / 500 is 40 % and 300 / 500 is 60 %.
  ExpectItem(out.power_item[0], 103, 1, 200, 200, 40.0);
  ExpectItem(out.power_item[2], 101, 1, 10350, 300, 60.0);
  ExpectItem(out.power_item[3], 100, -1, 500, 500, 100.0);
  ExpectItem(out.power_item[4], 99, -1, 90, 0, 0.0);
  // Unlike sha_get_power_range, this call does not write the two totals.
  EXPECT_TRUE(Untouched(out.power_item[20]));
  EXPECT_TRUE(Untouched(out.power_item[21]));
  // No entry reaches this filter, so the largest power is 0 and the percentages must be 0 rather
  // than the result of dividing by it.
  sha_get_power_percent(kCode, 100000, 3, &out);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(out.power_item[k].percent, 0.0);
}

TEST(PowerArguments, MissingModuleRefusedCodeAndNullBlock) {
  SHA_POWER out = Marked();
  const SHA_POWER before = out;
  EXPECT_EQ(sha_get_power_range(kCode, 1, 10, &out), -1);
  EXPECT_EQ(sha_get_power(10000000, 1, &out), -1);
  sha_get_power_percent(kCode, 1, 10, &out);
  // Without a module or with a refused code the block is left exactly as it was, totals included.
  EXPECT_EQ(std::memcmp(&out, &before, sizeof(out)), 0);
  ScopedModule mod(kCode);
  sha_get_power_percent(10000000, 1, 10, &out);
  EXPECT_EQ(std::memcmp(&out, &before, sizeof(out)), 0);
  EXPECT_EQ(sha_get_power_range(kCode, 1, 10, nullptr), -1);
  sha_get_power_percent(kCode, 1, 10, nullptr);
}

TEST(PowerArguments, VisiblePricesWithoutLevelsGiveMinusOneAndZeroTotals) {
  ScopedModule mod(kCode);
  ShowAsks(mod.get(), {101, 102});
  ShowBids(mod.get(), {100});
  SHA_POWER out = Marked();
  // Visible prices that have no level are skipped and their items stay unwritten. The totals are
  // still written, which differs from the case of a missing module.
  EXPECT_EQ(sha_get_power_range(kCode, 1, 10, &out), -1);
  ExpectItem(out.power_item[20], 0, 1, 0, 0, 0.0);
  ExpectItem(out.power_item[21], 0, -1, 0, 0, 0.0);
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(Untouched(out.power_item[k]));
}

}  // namespace
