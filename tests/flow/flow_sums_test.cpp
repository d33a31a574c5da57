// Sums of quantities too large for 32 bits: the power, distribution and
// flow queries sum in 64 bits, hold a total that does not fit at the
// nearest 32-bit value, and keep every percentage within 0..100.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "sha.h"
#include "support/FlowBook.h"

namespace {

using shatest::PutLevel;
using shatest::ScopedModule;
using shatest::ShowAsks;
using shatest::ShowBids;

// Builds books and flow records whose totals pass the 32-bit range, then compares the query
// results with hand-worked figures. Lay writes a Book into the module's price table and into the
// displayed quote, after which the power and distribution queries read it through the public sha_
// calls. The flow test plants its quantities straight into a watch's per-price records instead.
// Small books sit beside the large ones, so a change made for overflow that disturbs ordinary sums
// shows too.
constexpr int kCode = 11000007;
constexpr int kHandle = 9;

// Entry i of asks is the quantity at price 200 + i, and entry i of bids the quantity at 100 - i.
struct Book {
  std::vector<int> asks;  // one entry per level, best first
  std::vector<int> bids;
};

// Asks from 200 up, bids from 100 down, one entry per level. The table
// runs from the highest price down, as the library keeps it, so the
// sanitizer build's own checks accept the book.
void Lay(TStockHogaModule* m, const Book& b) {
  // The table index runs on from the asks into the bids. Asks {300, 100} with bids {200} give
  // index 0 = 201 (100), index 1 = 200 (300), index 2 = 100 (200).
  int at = 0;
  std::vector<int> ask_prices, bid_prices;
  // The test comes before the decrement, so an empty side runs no pass and the unsigned index
  // never goes below zero inside the body.
  for (size_t i = b.asks.size(); i-- > 0;)
    PutLevel(m, at++, 200 + static_cast<int>(i), 1, {b.asks[i]});
  for (size_t i = 0; i < b.asks.size(); ++i)
    ask_prices.push_back(200 + static_cast<int>(i));
  for (size_t i = 0; i < b.bids.size(); ++i) {
    PutLevel(m, at++, 100 - static_cast<int>(i), -1, {b.bids[i]});
    bid_prices.push_back(100 - static_cast<int>(i));
  }
  ShowAsks(m, {});
  ShowBids(m, {});
  _sha_data* d = m->m_pData;
  // The displayed quote runs best first, unlike the table, so hoga[0] gets 200 here and 100 on the
  // bid side.
  for (size_t i = 0; i < ask_prices.size(); ++i)
    d->last.hoga[i].medo_price = ask_prices[i];
  for (size_t i = 0; i < bid_prices.size(); ++i)
    d->last.hoga[i].mesu_price = bid_prices[i];
}

// Eight of these make 2,400,000,008, past INT_MAX (2,147,483,647), while two make 600,000,002,
// which still fits.
const int kBig = 300000001;

TEST(FlowSums, PowerTotalsSaturateAndTheShareIsTheTrueOne) {
  struct Case {
    const char* name;
    Book book;
    int ask_power, bid_power;  // items 20 and 21
    // The bid share in whole percent. In the first case it is 600,000,002 of 3,000,000,010, or 20;
    // dividing by the clamped ask total would give 21.
    int ratio;
  };
  const Case cases[] = {
      {"eight asks of 300,000,001 against two bids",
       {std::vector<int>(8, kBig), {kBig, kBig}},
       INT_MAX,
       2 * kBig,
       20},
      {"both sides past 32 bits, even", {{INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}},
       INT_MAX, INT_MAX, 50},
      {"small quantities as before", {{300, 100}, {200}}, 400, 200, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new module per case matters because Lay writes only as many table entries as the book has,
    // and clears none beyond them.
    ScopedModule mod{kCode};
    Lay(mod.get(), c.book);
    SHA_POWER out{};
    // With a minimum of 1 every entry counts, so the power of a side equals its whole quantity and
    // one expected value serves both fields.
    ASSERT_EQ(sha_get_power(kCode, 1, &out), 1);
    EXPECT_EQ(out.power_item[20].power, c.ask_power);
    EXPECT_EQ(out.power_item[21].power, c.bid_power);
    EXPECT_EQ(out.power_item[20].hoga_qty, c.ask_power);
    for (const SHA_POWER_ITEM& item : out.power_item) {
      EXPECT_GE(item.percent, 0.0);
      EXPECT_LE(item.percent, 100.0);
    }
    EXPECT_EQ(sha_get_power_ratio(kCode, 1), c.ratio);
    // Ten levels cover even the longest book here, so the range query must agree with the
    // whole-book one.
    EXPECT_EQ(sha_get_power_range_ratio(kCode, 1, 10), c.ratio);
    sha_get_power_percent(kCode, 1, 10, &out);
    for (int i = 0; i < 20; ++i) {
      EXPECT_GE(out.power_item[i].percent, 0.0);
      EXPECT_LE(out.power_item[i].percent, 100.0);
    }
  }
}

TEST(FlowSums, DistributionPercentagesStayWithinAHundred) {
  struct Case {
    const char* name;
    Book book;
    int over_vol;  // the overflow bucket's ask quantity
    // Percentages are cut, not rounded: with two INT_MAX and 50, the upper bucket holds 99.99...%
    // and reads 99.
    int small_pct, over_pct;  // ask side
  };
  const Case cases[] = {
      {"two of INT_MAX and one small", {{INT_MAX, INT_MAX, 50}, {}}, INT_MAX,
       0, 99},
      {"INT_MAX alone", {{INT_MAX}, {}}, INT_MAX, 0, 100},
      {"small quantities as before", {{50, 150, 300}, {}}, 450, 10, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedModule mod{kCode};
    Lay(mod.get(), c.book);
    // One bound makes two buckets: out[0] takes the small quantities and out[1] the rest. Of 50,
    // 150 and 300, that is 50 against 450, so 10 and 90 percent.
    int bounds[1] = {100};
    SHA_DIST_ITEM out[2];
    ASSERT_EQ(sha_get_distribution(kCode, bounds, 1, out), 2);
    EXPECT_EQ(out[1].medo_vol, c.over_vol);
    EXPECT_EQ(out[0].medo_pct, c.small_pct);
    EXPECT_EQ(out[1].medo_pct, c.over_pct);
    for (const SHA_DIST_ITEM& item : out) {
      EXPECT_GE(item.medo_pct, 0);
      EXPECT_LE(item.medo_pct, 100);
      // The bid side is empty in these books, so this also covers a percentage of a zero total.
      EXPECT_GE(item.mesu_pct, 0);
      EXPECT_LE(item.mesu_pct, 100);
    }
  }
}

TEST(FlowSums, FlowSumsSaturate) {
  ScopedModule mod{kCode};
  Lay(mod.get(), {{10, 10}, {10}});
  // Created after Lay, because the watch takes its slot prices from the table and no packet
  // follows here to re-align it.
  ASSERT_EQ(sha_io_create(kCode, 500, kHandle), 1);
  SHA_IO* io = sha_io_get(kCode, 500, kHandle);
  for (int price : {200, 201}) {
    SHA_IO_PRICE* r = mod->GetShaIoPrice(io, price);
    ASSERT_NE(r, nullptr);
    // Live executions are stored with a negative quantity; a positive one here makes the signed
    // flow sum grow towards the upper limit.
    r->flow[0] = SHA_IO_FLOW{-2, 90000, INT_MAX, 0};
    r->flow_cnt = 1;
  }
  SHA_IO_PRICE* r = mod->GetShaIoPrice(io, 100);
  ASSERT_NE(r, nullptr);
  r->flow[0] = SHA_IO_FLOW{2, 90000, INT_MAX, 0};
  r->flow_cnt = 1;
  SHA_IO_POWER rec{};
  rec.min_qty = 1;
  ASSERT_EQ(sha_io_get_power(kCode, 500, kHandle, &rec), 0);
  EXPECT_EQ(rec.medo_sum, INT_MAX);
  EXPECT_EQ(rec.mesu_sum, INT_MAX);
  // The bid share is one INT_MAX out of three. Taken from the clamped sums it would be 50.
  EXPECT_NEAR(rec.ratio, 100.0 / 3, 1e-9);  // from the true sums
  EXPECT_EQ(sha_get_io_power_ratio(kCode, 500, 0, kHandle), 33);
  ASSERT_EQ(sha_ch_get_power(kCode, 500, kHandle, &rec), 0);
  EXPECT_EQ(rec.medo_sum, INT_MAX);
  // The execution query gives the ask share, the opposite side from the flow query above, hence
  // two thirds; the integer form cuts 66.67 to 66.
  EXPECT_NEAR(rec.ratio, 200.0 / 3, 1e-9);
  EXPECT_EQ(sha_get_ch_power_ratio(kCode, 500, 0, kHandle), 66);
}

}  // namespace
