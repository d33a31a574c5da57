// The accuracy by level class: each truth sample counts in the class of
// its order's price among its own side's displayed prices in the last
// quote of its instrument, and in "with something ahead" when its truth is
// positive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "replay/LevelClass.h"
#include "replay/Replayer.h"
#include "sha_gubun.h"

namespace {

using sharep::LevelClassOf;
using sharep::ShownPrices;

constexpr int32_t kCode = 10000010;
const char kAccount[] = "00012345678";

// asks 1010, 1020, ...; bids 1000, 990, ... over `levels` levels.
ShownPrices Shown(int levels) {
  _sha_hoga_item lv[10] = {};
  for (int k = 0; k < levels; ++k)
    lv[k] = {1010 + 10 * k, 1000 - 10 * k, 100, 100};
  ShownPrices s;
  s.Take(lv, levels);
  return s;
}

TEST(LevelClass, RankAmongTheOwnSidesDisplayedPrices) {
  struct Case {
    int levels, side;
    int32_t price;
    sharep::SampleClass want;
  } cases[] = {
      {10, SHA_SIDE_ASK, 1010, sharep::kAtBest},
      {10, SHA_SIDE_BID, 1000, sharep::kAtBest},
      {10, SHA_SIDE_ASK, 1020, sharep::kOtherDisplayed},
      {10, SHA_SIDE_BID, 910, sharep::kOtherDisplayed},   // 10th
      {10, SHA_SIDE_BID, 900, sharep::kNotDisplayed},     // 11th
      {10, SHA_SIDE_ASK, 1000, sharep::kNotDisplayed},    // the other side's
      {10, SHA_SIDE_BID, 1005, sharep::kNotDisplayed},    // between prices
      {5, SHA_SIDE_BID, 960, sharep::kOtherDisplayed},    // 5th of 5 shown
      {5, SHA_SIDE_BID, 950, sharep::kNotDisplayed},      // beyond a 5-level quote
      {0, SHA_SIDE_ASK, 1010, sharep::kNotDisplayed},     // no quote yet
      {10, SHA_SIDE_ASK, 0, sharep::kNotDisplayed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelClassOf(Shown(c.levels), c.side, c.price), c.want)
        << c.levels << " levels, side " << c.side << ", price " << c.price;
  }
  // An empty level is not a displayed price, even for a price of 0.
  _sha_hoga_item lv[10] = {};
  lv[0] = {0, 1000, 0, 5};
  ShownPrices s;
  s.Take(lv, 10);
  EXPECT_EQ(LevelClassOf(s, SHA_SIDE_ASK, 0), sharep::kNotDisplayed);
}

shacap::Record Rec(shacap::Kind kind, const void* p, size_t n) {
  shacap::Record r;
  r.kind = kind;
  r.payload.assign(static_cast<const uint8_t*>(p),
                   static_cast<const uint8_t*>(p) + n);
  return r;
}

shacap::Record Accept(int32_t ord_no, char side, int32_t price) {
  SHA_REAL_INFO e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.account, kAccount, 11);
  std::strcpy(e.gubun, SHA_GUBUN_JUBSU);
  e.code = kCode;
  e.order_gubun = 1;
  e.ord_no = ord_no;
  e.buy_sell_tp[0] = side;
  e.price = price;
  e.order_qty = e.che_remn_qty = 10;
  e.rcv_time = 90000;
  return Rec(shacap::Kind::kReal, &e, sizeof e);
}

shacap::Record Quote(int32_t best_bid) {
  _sha_hoga_packet p;
  std::memset(&p, 0, sizeof p);
  p.code = kCode;
  p.time = 90001;
  for (int k = 0; k < 10; ++k)
    p.hoga[k] = {1010 + 10 * k, best_bid - 10 * k, 100, 100};
  return Rec(shacap::Kind::kHoga, &p, sizeof p);
}

shacap::Record Trade(int32_t price) {
  _sha_sise_packet p = {kCode, 90002, price, 50};
  return Rec(shacap::Kind::kSise, &p, sizeof p);
}

shasim::TruthRow Row(int32_t ord_no, int32_t price, int64_t ahead) {
  shasim::TruthRow r;
  r.code = kCode;
  r.ord_no = ord_no;
  r.price = price;
  r.qty_ahead = ahead;
  r.own_qty = 10;
  return r;
}

TEST(LevelClass, ReplaySortsEverySampleIntoOneClass) {
  sharep::ReplayOptions opt;
  opt.flow = false;
  sharep::Replayer rp(opt);
  std::string error;
  ASSERT_TRUE(rp.Load(&error)) << error;
  int32_t create[2] = {kCode, 1};
  rp.Apply(Rec(shacap::Kind::kCreateByHandle, create, sizeof create));
  rp.Apply(Accept(1, '1', 1010));  // a sell at the best ask
  rp.Apply(Accept(2, '2', 990));   // a buy at the 2nd bid
  rp.Apply(Accept(3, '2', 800));   // a buy beyond the 10th bid
  rp.Apply(Accept(4, '1', 1000));  // a sell at a price shown only as a bid
  // Before any quote nothing is displayed.
  rp.ApplyTruth(Row(1, 1010, 0));
  rp.Apply(Quote(1000));
  for (int32_t ord : {1, 2, 3, 4}) {
    const int32_t price[] = {0, 1010, 990, 800, 1000};
    rp.ApplyTruth(Row(ord, price[ord], ord == 2 ? 40 : 0));
  }
  // A trade leaves the classes of the last quote.
  rp.Apply(Trade(1010));
  rp.ApplyTruth(Row(2, 990, 30));
  // The bids move down a tick: order 2 is now at the best bid, order 3
  // still out of view.
  rp.Apply(Quote(990));
  rp.ApplyTruth(Row(2, 990, 20));
  rp.ApplyTruth(Row(3, 800, 5));

  const sharep::Report r = rp.MakeReport("fixture", "end of capture");
  EXPECT_EQ(r.overall.engine.samples, 8u);
  const uint64_t want[sharep::kSampleClasses] = {2, 2, 4, 4};
  for (int c = 0; c < sharep::kSampleClasses; ++c) {
    EXPECT_EQ(r.classes[c].engine.samples, want[c]) << sharep::SampleClassKey(c);
    EXPECT_EQ(r.classes[c].risk_averse.samples, want[c]) << sharep::SampleClassKey(c);
    EXPECT_EQ(r.classes[c].estimate.samples, want[c]) << sharep::SampleClassKey(c);
  }
  const std::string text = sharep::RenderText(r, 12);
  size_t at = text.find("  by level class:\n");
  ASSERT_NE(at, std::string::npos) << text;
  for (int c = 0; c < sharep::kSampleClasses; ++c) {
    at = text.find(std::string("  ") + sharep::SampleClassHeading(c) + "\n", at);
    EXPECT_NE(at, std::string::npos) << sharep::SampleClassHeading(c);
  }
  const std::string json = sharep::RenderJson(r);
  EXPECT_NE(json.find("\"by_class\":{\"best\":{\"engine\":{\"samples\":2,"),
            std::string::npos)
      << json;
  for (const char* key : {"\"second_tenth\":{\"engine\":{\"samples\":2,",
                          "\"not_displayed\":{\"engine\":{\"samples\":4,",
                          "\"ahead\":{\"engine\":{\"samples\":4,"})
    EXPECT_NE(json.find(key), std::string::npos) << key;
}

}  // namespace
