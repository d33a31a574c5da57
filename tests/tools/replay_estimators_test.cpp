#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/LogTexts.h"
#include "replay/Estimators.h"
#include "replay/Report.h"

namespace {

constexpr int32_t kCode = 10000010;
const std::string kAccount = "00012345678";

SHA_REAL_INFO Event(const char* gubun, int order_gubun, int32_t org,
                    int32_t ord, int32_t price, int32_t qty) {
  SHA_REAL_INFO e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.account, kAccount.data(), 11);
  std::strcpy(e.gubun, gubun);
  e.code = kCode;
  e.order_gubun = order_gubun;
  e.org_ord_no = org;
  e.ord_no = ord;
  e.buy_sell_tp[0] = '2';  // buy: rests on the bid side
  e.price = price;
  e.order_qty = qty;
  e.che_qty = qty;
  return e;
}

// A quote whose only bid level is (price, qty).
void Quote(sharep::Estimators* est, int32_t price, int32_t qty) {
  _sha_hoga_item lv[10] = {};
  lv[0] = {price + 10, price, 100, qty};
  est->OnQuote(kCode, lv, 10);
}

class EstimatorsTest : public ::testing::Test {
 protected:
  // An own order of 10 at 5000 that joins behind 90 shown there.
  void SetUp() override {
    SHA_REAL_INFO e = Event(sha::text::kGubunJubsu, 1, 0, 7, 5000, 10);
    est.OnReal(e);
    Quote(&est, 5000, 100);
    Expect(90, 90);
  }
  void Expect(double risk_averse, double probabilistic) {
    double ra = -1, pr = -1;
    ASSERT_TRUE(est.Estimate(kAccount, 7, &ra, &pr));
    EXPECT_NEAR(ra, risk_averse, 1e-9);
    EXPECT_NEAR(pr, probabilistic, 1e-9);
  }
  sharep::Estimators est;
};

TEST_F(EstimatorsTest, TradesAtThePriceShrinkBothFromTheHead) {
  est.OnTrade(kCode, 5000, 30);
  Quote(&est, 5000, 70);
  Expect(60, 60);
  est.OnTrade(kCode, 4990, 30);  // another price: nothing
  Expect(60, 60);
}

TEST_F(EstimatorsTest, CancellationsSplitByThePowerOfAheadAndBehind) {
  Quote(&est, 5000, 130);  // 30 join behind
  Expect(90, 90);
  Quote(&est, 5000, 100);  // 30 leave: ahead 90, behind 30
  double share = 90.0 * 90 / (90.0 * 90 + 30.0 * 30);
  Expect(90, 90 - 30 * share);
  double a = 90 - 30 * share, b = 30 * share;
  Quote(&est, 5000, 40);  // 60 leave: mostly from ahead, never below zero
  double share2 = a * a / (a * a + b * b);
  Expect(30, std::max(0.0, a - 60 * share2));
}

TEST_F(EstimatorsTest, OwnCancellationIsNotTakenForOthers) {
  SHA_REAL_INFO e = Event(sha::text::kGubunHwakin, 4, 7, 8, 5000, 4);
  est.OnReal(e);
  Quote(&est, 5000, 96);
  Expect(90, 90);
}

TEST_F(EstimatorsTest, OrderLeavesOnFullExecutionOrAmendment) {
  SHA_REAL_INFO fill = Event(sha::text::kGubunChegyul, 1, 0, 7, 5000, 10);
  est.OnReal(fill);
  double a, b;
  EXPECT_FALSE(est.Estimate(kAccount, 7, &a, &b));
  SHA_REAL_INFO amend = Event(sha::text::kGubunHwakin, 3, 7, 9, 4990, 10);
  est.OnReal(amend);
  EXPECT_FALSE(est.Estimate(kAccount, 9, &a, &b)) << "not yet seen in a quote";
  Quote(&est, 4990, 25);
  ASSERT_TRUE(est.Estimate(kAccount, 9, &a, &b));
  EXPECT_EQ(a, 15);
}

TEST(ReplayAccuracy, UnlocatedSamplesCountAgainstTheShareOnly) {
  sharep::Accuracy a;
  a.Add(true, 100, 100);
  a.Add(true, 109, 100);
  a.Add(true, 120, 100);
  a.Add(false, 0, 100);
  a.Add(true, 0, 0);
  EXPECT_EQ(a.samples, 5u);
  EXPECT_EQ(a.located, 4u);
  EXPECT_NEAR(a.Mae(), 29.0 / 4, 1e-9);
  EXPECT_NEAR(a.WithinShare(), 3.0 / 5, 1e-9);
  EXPECT_NEAR(a.Bias(), (0 + 9 + 20 + 0) / 4.0, 1e-9);
  EXPECT_FALSE(a.ranged);
}

// The range counts a truth on either bound as inside; an unlocated sample
// counts as outside, like an estimate that misses.
TEST(ReplayAccuracy, RangeHoldsTheTruthOrNot) {
  sharep::Accuracy a;
  a.Add(true, 100, 90, 110, 110);
  a.Add(true, 100, 90, 110, 89);
  a.Add(true, 80, 80, 80, 80);
  a.Add(false, 0, 0, 0, 50);
  EXPECT_TRUE(a.ranged);
  EXPECT_EQ(a.in_range, 2u);
  EXPECT_NEAR(a.InRangeShare(), 2.0 / 4, 1e-9);
  EXPECT_NEAR(a.Bias(), (-10 + 11 + 0) / 3.0, 1e-9);
}

}  // namespace

// Orders of many instruments, added after the first one's: a quote or a
// trade of one code moves only the orders of that code, and the first
// order is still found and still learns once the others are in.
TEST_F(EstimatorsTest, EachInstrumentLearnsOnlyFromItsOwnPackets) {
  constexpr int kOthers = 300;
  auto other_code = [](int i) { return kCode + 10 * (i + 1); };
  for (int i = 0; i < kOthers; ++i) {
    SHA_REAL_INFO e =
        Event(sha::text::kGubunJubsu, 1, 0, 100 + i, 5000, 10);
    e.code = other_code(i);
    est.OnReal(e);
    _sha_hoga_item lv[10] = {};
    lv[0] = {5010, 5000, 100, 20 + i};
    est.OnQuote(other_code(i), lv, 10);
    est.OnTrade(other_code(i), 5000, 5);  // same price as the first order
  }
  Expect(90, 90);
  for (int i = 0; i < kOthers; ++i) {
    double ra = -1, pr = -1;
    ASSERT_TRUE(est.Estimate(kAccount, 100 + i, &ra, &pr)) << i;
    EXPECT_EQ(ra, std::max(0, 20 + i - 10 - 5)) << i;
    EXPECT_EQ(pr, ra) << i;
  }
  est.OnTrade(kCode, 5000, 30);
  Expect(60, 60);
  double a, b;
  EXPECT_FALSE(est.Estimate(kAccount, 100 + kOthers, &a, &b));
}
