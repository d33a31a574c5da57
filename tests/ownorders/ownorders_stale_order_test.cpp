// An own order the exchange has finished with must not stay open: left
// open, it is found by its price in a queue of the other side of the book
// once that price changes side. The test replays the shortest host
// sequence that showed it.
#include <gtest/gtest.h>

#include <cstring>

#include "base/Link.h"
#include "support/LinkInvariants.h"
#include "support/OwnOrderWorld.h"
#include "support/Packets.h"

using namespace shatest::own;
using shatest::Quote;
using shatest::Side;
using shatest::Trade;
namespace text = sha::text;

namespace {

constexpr char kSell[] = "1";  // the host's side code of a sell order

class StaleOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    ASSERT_EQ(sha_create(kCode, nullptr), 1);
  }
  void TearDown() override {
    EXPECT_TRUE(shatest::OwnOrderLinksHold());
    ResetEngine();
  }
  void Hoga(int time, const Side& asks, const Side& bids = {{4990, 100}}) {
    _sha_hoga_packet p = Quote(kCode, time, asks, bids, vol_);
    sha_set_hoga(&p);
  }
  void Sise(int time, int price, int qty) {
    vol_ += qty;
    _sha_sise_packet p = Trade(kCode, time, price, vol_);
    sha_set_sise(&p);
  }
  static SHA_REAL_INFO Sell(SHA_REAL_INFO e) {
    std::memset(e.buy_sell_tp, 0, sizeof e.buy_sell_tp);
    std::strcpy(e.buy_sell_tp, kSell);
    return e;
  }
  void Real(SHA_REAL_INFO e) { sha_set_real(&e); }
  SHA_MICHE_INFO* Order(int ord_no) { return sha_get_miche(kAcctA, ord_no); }
  // A level that has turned into a bid holds no sell order.
  static bool BidLevelLinksNoOrder(const _sha_index* lv) {
    if (lv == nullptr) return true;
    EXPECT_EQ(lv->hoga_tp, -1);
    for (int i = 0; i < lv->detail_cnt; ++i)
      if (sha::link::HasLink(lv->detail[i])) return false;
    return true;
  }

  int vol_ = 0;
};

// Two fills of one order inside one second arrive as two execution reports
// with the same time. Taking the second for a repeat of the first leaves
// the order open after the exchange has cancelled its last shares; once
// its price turns into a bid, the sell order stands at the head of that
// bid queue with nothing ahead of it.
TEST_F(StaleOrder, TwoFillsInOneSecondBothCount) {
  Hoga(100000, {{5000, 100}});
  Real(Sell(Accept(100, 5000, 10, 100001)));
  Hoga(100001, {{5000, 110}});
  ASSERT_EQ(TraceOf(Order(100))->pos_kind, 2);

  Sise(100002, 5000, 103);  // the head and 3 of the own order
  SHA_REAL_INFO fill = Sell(Execute(100, 3, 100002));
  fill.che_remn_qty = 7;
  Real(fill);
  Sise(100002, 5000, 3);  // another trade in the same second
  fill.che_remn_qty = 4;
  Real(fill);
  Hoga(100002, {{5000, 4}});
  EXPECT_EQ(Order(100)->che_remn_qty, 4);

  Real(Sell(Event(text::kGubunHwakin, 4, 101, 100, 5000, 4, 100003)));
  EXPECT_EQ(Order(100), nullptr);

  Hoga(100004, {{5010, 50}}, {{5000, 20}, {4990, 100}});
  EXPECT_TRUE(BidLevelLinksNoOrder(sha_get_price(kCode, 5000)));
}

}  // namespace
