// Finding and inserting price levels: where a new price lands and which
// level gives way for it.
#include <gtest/gtest.h>

#include <vector>

#include "base/Link.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/BookInvariants.h"
#include "support/Packets.h"

namespace {

constexpr int kCode = 11000001;

// Prices 1000, 990, ... one per slot, each level holding one entry of its
// own price so a moved level can be recognised.
void Fill(TStockHogaModule& m, int levels) {
  for (int i = 0; i < levels; ++i) {
    const int price = 1000 - 10 * i;
    _sha_index* l = m.GetNewHoga(price);
    ASSERT_NE(l, nullptr);
    m.AddDetail(l, price, 90000, 0);
  }
}

std::vector<int> Ladder(int from_index, int to_index) {
  std::vector<int> v;
  for (int i = from_index; i <= to_index; ++i) v.push_back(1000 - 10 * i);
  return v;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct InsertCase {
  const char* name;
  int occupied;
  int price;
  int target;  // index the new level must take
  std::vector<int> after;
};

class GetNewHogaTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(GetNewHogaTest, PlacesThePriceAndDropsTheFarEnd) {
  const InsertCase& c = GetParam();
  TStockHogaModule m(kCode);
  Fill(m, c.occupied);
  _sha_index* l = m.GetNewHoga(c.price);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l - m.m_pIndex, c.target);
  EXPECT_TRUE(shatest::LevelIs(l, c.price, {}, 1, 0));
  EXPECT_EQ(shatest::TablePrices(m.m_pIndex), c.after);
  // Moved levels keep their queues.
  for (int i = 0; i < 30 && m.m_pIndex[i].price != 0; ++i)
    if (i != c.target) {
      EXPECT_TRUE(shatest::LevelIs(&m.m_pIndex[i], m.m_pIndex[i].price,
                                   {m.m_pIndex[i].price}, 1, 0));
    }
  EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetNewHogaTest,
    ::testing::Values(
        InsertCase{"EmptyTable", 0, 500, 0, {500}},
        InsertCase{"BelowSixteenUsesFreeSlot", 16, 500, 16,
                   Concat(Ladder(0, 15), {500})},
        InsertCase{"UpperHalfOfPartialTableShiftsDown", 10, 985, 2,
                   Concat(Concat(Ladder(0, 1), {985}), Ladder(2, 9))},
        // Lower half with a level still below: the top gives way even
        // though free slots remain at the end.
        InsertCase{"LowerHalfOfPartialTableDropsTop", 20, 825, 17,
                   Concat(Concat(Ladder(1, 17), {825}), Ladder(18, 19))},
        InsertCase{"AboveAllOfFullTableDropsBottom", 30, 2000, 0,
                   Concat({2000}, Ladder(0, 28))},
        InsertCase{"BelowAllOfFullTableDropsTop", 30, 5, 29,
                   Concat(Ladder(1, 29), {5})},
        InsertCase{"BetweenNineteenAndTwentyDropsTop", 30, 805, 19,
                   Concat(Concat(Ladder(1, 19), {805}), Ladder(20, 29))},
        // Index 14 is the last of the upper half, 15 the first of the lower.
        InsertCase{"LandingOnFourteenShiftsDown", 30, 865, 14,
                   Concat(Concat(Ladder(0, 13), {865}), Ladder(14, 28))},
        InsertCase{"LandingOnFifteenShiftsUp", 30, 855, 14,
                   Concat(Concat(Ladder(1, 14), {855}), Ladder(15, 29))}),
    [](const ::testing::TestParamInfo<InsertCase>& i) {
      return std::string(i.param.name);
    });

TEST(GetNewHoga, ThirtyOneDescendingPricesKeepTheThirtyLowest) {
  TStockHogaModule m(kCode);
  Fill(m, 31);
  EXPECT_EQ(shatest::TablePrices(m.m_pIndex), Ladder(1, 30));
  EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
}

TEST(GetNewHoga, RefusesPricesThatAreNotPositive) {
  TStockHogaModule m(kCode);
  Fill(m, 30);
  EXPECT_EQ(m.GetNewHoga(0), nullptr);
  EXPECT_EQ(m.GetNewHoga(-10), nullptr);
  EXPECT_EQ(shatest::TablePrices(m.m_pIndex), Ladder(0, 29));
}

TEST(GetNewHoga, DroppedLevelReleasesItsLinksAndMovedLevelsKeepTheirs) {
  TStockHogaModule m(kCode);
  Fill(m, 30);
  shatest::OwnOrder bottom, top, middle;
  bottom.LinkTo(m.m_pIndex[29].detail[0]);
  top.LinkTo(m.m_pIndex[0].detail[0]);
  middle.LinkTo(m.m_pIndex[10].detail[0]);

  m.GetNewHoga(2000);  // upper half: index 29 gives way
  EXPECT_FALSE(bottom.Located());
  EXPECT_TRUE(top.Located());
  EXPECT_EQ(sha::link::Order(m.m_pIndex[1].detail[0]), top.rec);
  EXPECT_EQ(sha::link::Order(m.m_pIndex[11].detail[0]), middle.rec);

  m.GetNewHoga(1);  // lower half: index 0 (2000, no links) gives way
  EXPECT_TRUE(top.Located());
  m.GetNewHoga(2);  // now index 0 is the level of 1000 with the top order
  EXPECT_FALSE(top.Located());
  EXPECT_TRUE(middle.Located());
  EXPECT_EQ(sha::link::Order(m.m_pIndex[9].detail[0]), middle.rec);
  EXPECT_TRUE(shatest::BookInvariantsHold(m.m_pIndex));
}

TEST(GetHogaPrice, FindsOccupiedPricesAndStopsAtTheFirstEmptySlot) {
  TStockHogaModule m(kCode);
  Fill(m, 5);
  EXPECT_EQ(m.GetHogaPrice(980), &m.m_pIndex[2]);
  EXPECT_EQ(m.GetHogaPrice(985), nullptr);
  EXPECT_EQ(m.GetHogaPrice(0), nullptr);
  EXPECT_EQ(m.GetHogaPrice(-5), nullptr);
  // A price past an empty slot is not found by the table walk.
  m.m_pIndex[10].price = 700;
  EXPECT_EQ(m.GetHogaPrice(700), nullptr);
  m.m_pIndex[10].price = 0;
}

TEST(ResetAndClear, ZeroTheWholeLevelWithoutReleasingLinks) {
  TStockHogaModule m(kCode);
  Fill(m, 3);
  shatest::OwnOrder o;
  o.LinkTo(m.m_pIndex[1].detail[0]);
  m.ResetHogaPrice(1);
  EXPECT_EQ(m.m_pIndex[1].price, 0);
  EXPECT_EQ(m.m_pIndex[1].detail_cnt, 0);
  EXPECT_FALSE(sha::link::HasLink(m.m_pIndex[1].detail[0]));
  EXPECT_TRUE(o.Located());  // tracking notices at its next run
  m.ClearHogaPrice(&m.m_pIndex[2]);
  EXPECT_EQ(m.m_pIndex[2].total_qty, 0);
  m.ResetHogaPrice(30);  // outside the table: nothing happens
  m.ResetHogaPrice(-1);
  EXPECT_EQ(m.m_pIndex[0].price, 1000);
}

}  // namespace
