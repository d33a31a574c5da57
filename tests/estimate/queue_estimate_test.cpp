// The queue-position estimate through its exports: the record and its
// size, an own order's life from acceptance to execution, own orders
// queued one behind another, the switch, and books that are replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/ShaEngine.h"
#include "sha.h"
#include "support/OwnOrderWorld.h"
#include "support/Packets.h"

namespace {

using namespace shatest::own;
using shatest::Quote;
using shatest::Side;
using shatest::Trade;

constexpr int kPrice = 5000;

SHA_QUEUE_ESTIMATE Estimate(int ord_no, int* result = nullptr) {
  SHA_QUEUE_ESTIMATE out;
  std::memset(&out, 0x5A, sizeof out);
  out.size = sizeof out;
  const int r = sha_get_queue_estimate(kAcctA, ord_no, &out);
  if (result) *result = r;
  return out;
}

class QueueEstimate : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    ASSERT_EQ(sha_create(kCode, nullptr), 1);
    time_ = 90000;
  }
  void TearDown() override { ResetEngine(); }
  // One quote with `bid` at kPrice on the bid side and a fixed ask.
  void Show(int bid) {
    _sha_hoga_packet q =
        Quote(kCode, ++time_, Side{{kPrice + 10, 500}}, Side{{kPrice, bid}});
    sha_set_hoga(&q);
  }
  void Traded(int qty) {
    vol_ += qty;
    _sha_sise_packet t = Trade(kCode, ++time_, kPrice, vol_);
    sha_set_sise(&t);
  }
  void Real(SHA_REAL_INFO e) { sha_set_real(&e); }
  void ExpectAhead(int ord_no, double ahead) {
    int r = 0;
    SHA_QUEUE_ESTIMATE e = Estimate(ord_no, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(e.located, 1);
    EXPECT_EQ(e.ahead, ahead) << "order " << ord_no;
  }
  int time_ = 90000, vol_ = 0;
};

TEST_F(QueueEstimate, RefusesWhatItCannotFillAndWritesOnlyWholeFields) {
  SHA_QUEUE_ESTIMATE out{};
  out.size = sizeof out;
  EXPECT_EQ(sha_get_queue_estimate(nullptr, 1, &out), -1);
  EXPECT_EQ(sha_get_queue_estimate(kAcctA, 1, nullptr), -1);
  unsigned char bytes[sizeof(SHA_QUEUE_ESTIMATE)];
  struct Case {
    int32_t size;
    int result;
    size_t written;  // bytes changed from the fill pattern
  };
  const Case cases[] = {
      {0, -1, 0}, {7, -1, 0}, {8, 0, 8}, {30, 0, 24}, {31, 0, 24},
      {72, 0, 72}, {80, 0, 80}, {4096, 0, 80},
  };
  for (const Case& c : cases) {
    std::memset(bytes, 0x5A, sizeof bytes);
    std::memcpy(bytes, &c.size, sizeof c.size);
    EXPECT_EQ(sha_get_queue_estimate(
                  kAcctA, 77, reinterpret_cast<SHA_QUEUE_ESTIMATE*>(bytes)),
              c.result)
        << c.size;
    int32_t size_after, located;
    std::memcpy(&size_after, bytes, 4);
    EXPECT_EQ(size_after, c.size) << "the caller's size stays";
    if (c.written >= 8) {
      std::memcpy(&located, bytes + 4, 4);
      EXPECT_EQ(located, 0) << c.size;
    }
    if (c.written >= 24) {
      int32_t seed;
      std::memcpy(&seed, bytes + 16, 4);
      EXPECT_EQ(seed, -1) << c.size;
    }
    for (size_t i = std::max<size_t>(c.written, 4); i < sizeof bytes; ++i)
      EXPECT_EQ(bytes[i], 0x5A) << c.size << ": byte " << i << " written";
  }
}

TEST_F(QueueEstimate, UnknownOrderIsNotLocatedAndNamesNoSeedPosition) {
  int r = 0;
  SHA_QUEUE_ESTIMATE e = Estimate(4242, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(e.located, 0);
  EXPECT_EQ(e.price, 0);
  EXPECT_EQ(e.seed_ahead, -1);
  EXPECT_EQ(e.seed_orders, -1);
  EXPECT_EQ(e.ahead, 0);
  EXPECT_EQ(e.flags, 0);
}

// Accepted behind 300, then others join behind it, one of them leaves,
// trades take from the head, and its own execution ends the queue.
TEST_F(QueueEstimate, FollowsAnOrderFromItsFirstQuoteToItsExecution) {
  Show(300);
  Real(Accept(1, kPrice, 40, time_));
  int r = -2;
  Estimate(1, &r);
  EXPECT_EQ(r, 0) << "not yet seen in a quote";
  Show(340);
  ExpectAhead(1, 300);
  SHA_QUEUE_ESTIMATE e = Estimate(1);
  EXPECT_EQ(e.price, kPrice);
  EXPECT_EQ(e.remain_qty, 40);
  EXPECT_EQ(e.ahead_low, 300);
  EXPECT_EQ(e.ahead_high, 300);
  EXPECT_EQ(e.ahead_mean, 300);
  EXPECT_GT(e.back_share, 0);
  EXPECT_LT(e.back_share, 1);
  Show(340 + 173);  // behind, of a size nothing ahead has
  Show(340);        // and it leaves again
  ExpectAhead(1, 300);
  Traded(120);
  Show(340 + 173 - 173 - 120);
  ExpectAhead(1, 180);
  Traded(200);  // 180 ahead, then 20 of the order's own
  Real(Execute(1, 20, time_));
  ExpectAhead(1, 0);
  EXPECT_EQ(Estimate(1).remain_qty, 20);
  EXPECT_GE(Estimate(1).evidence, 1) << "the execution was learned from";
}

// A second own order queued behind the first: the first's cancellation is
// known to come from ahead of the second, not guessed.
TEST_F(QueueEstimate, OwnOrdersAheadAreKnownExactly) {
  Show(200);
  Real(Accept(1, kPrice, 50, time_));
  Show(250);
  Real(Accept(2, kPrice, 30, time_));
  Show(280);
  ExpectAhead(1, 200);
  ExpectAhead(2, 250);
  Real(Event(sha::text::kGubunHwakin, 4, 3, 1, kPrice, 20, time_));  // cut 20
  Show(260);
  ExpectAhead(1, 200);
  ExpectAhead(2, 230);
  EXPECT_EQ(Estimate(1).remain_qty, 30);
  Real(Event(sha::text::kGubunHwakin, 4, 4, 1, kPrice, 30, time_));  // the rest
  Show(230);
  ExpectAhead(2, 200);
  int r = -2;
  Estimate(1, &r);
  EXPECT_EQ(r, 0) << "gone from the registry";
}

TEST_F(QueueEstimate, SwitchedOffItForgetsEverythingAndOnItStartsFromTheSeed) {
  Show(300);
  Real(Accept(1, kPrice, 40, time_));
  Show(340);
  ExpectAhead(1, 300);
  EXPECT_EQ(sha_set_queue_estimate(0), 1);
  EXPECT_EQ(sha::core::Estimate(TheEngine()).orders(), 0u);
  EXPECT_EQ(sha::core::Estimate(TheEngine()).instruments(), 0u);
  int r = -2;
  SHA_QUEUE_ESTIMATE e = Estimate(1, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(e.located, 0);
  EXPECT_EQ(e.price, kPrice) << "the order and the seed's answer still come";
  EXPECT_EQ(e.remain_qty, 40);
  Show(360);  // nothing follows it meanwhile
  EXPECT_EQ(Estimate(1).located, 0);
  EXPECT_EQ(sha_set_queue_estimate(0), 0);
  EXPECT_EQ(sha_set_queue_estimate(7), 0);
  EXPECT_EQ(sha::core::Estimate(TheEngine()).orders(), 1u);
  Show(380);
  e = Estimate(1, &r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(e.ahead, e.seed_ahead) << "taken up where the seed has it";
  EXPECT_EQ(sha_set_queue_estimate(1), 1);
}

TEST_F(QueueEstimate, ReplacedBookPlacesItsOrdersAfresh) {
  Show(300);
  Real(Accept(1, kPrice, 40, time_));
  Show(340);
  ExpectAhead(1, 300);
  std::vector<_sha_data> saved(1);
  std::memcpy(saved.data(), sha_get(kCode), sizeof(_sha_data));
  sha_set(kCode, saved.data());
  EXPECT_EQ(Estimate(1).located, 0) << "until the next quote";
  Show(340);
  SHA_QUEUE_ESTIMATE e = Estimate(1);
  EXPECT_EQ(e.located, 1);
  EXPECT_EQ(e.ahead, e.seed_ahead);
  sha_delete(kCode);
  EXPECT_EQ(Estimate(1).located, 0);
}

// Orders of a price the quotes do not show are followed once they do. What
// shows there then may have stood out of view before the order came, or
// joined after it: the order is presumed inside that lump, anywhere in it.
TEST_F(QueueEstimate, PriceOutOfViewWaitsForItsFirstQuote) {
  Show(300);
  Real(Accept(1, kPrice - 100, 25, time_));
  Show(310);
  EXPECT_EQ(Estimate(1).located, 0);
  _sha_hoga_packet q = Quote(kCode, ++time_, Side{{kPrice + 10, 500}},
                             Side{{kPrice, 310}, {kPrice - 100, 125}});
  sha_set_hoga(&q);
  ExpectAhead(1, 50);
  const SHA_QUEUE_ESTIMATE e = Estimate(1);
  EXPECT_EQ(e.flags, SHA_QUEUE_ESTIMATE_IN_LUMP);
  EXPECT_GE(e.ahead_low, 0);
  EXPECT_LE(e.ahead_low, 15);
  EXPECT_GE(e.ahead_high, 85);
  EXPECT_LE(e.ahead_high, 100);
}

// Beyond the last price of a full display the book goes on unseen: what
// shows there once it comes into view stood there before the order came.
TEST_F(QueueEstimate, OrderBeyondAFullDisplayStandsBehindWhatWasThere) {
  Side bids;
  for (int k = 0; k < 10; ++k) bids.push_back({kPrice - 10 * k, 100});
  _sha_hoga_packet q =
      Quote(kCode, ++time_, Side{{kPrice + 10, 500}}, bids);
  sha_set_hoga(&q);
  Real(Accept(1, kPrice - 100, 25, time_));  // an 11th price
  bids.pop_back();
  bids.push_back({kPrice - 100, 125});
  q = Quote(kCode, ++time_, Side{{kPrice + 10, 500}}, bids);
  sha_set_hoga(&q);
  ExpectAhead(1, 100);
  EXPECT_EQ(Estimate(1).flags, 0);
}

// The documented start of day: the open orders are loaded before the first
// quote, which shows each price as one lump. The seed presumes an order at
// the lump's head (0 ahead); the estimate says it is inside the lump, with
// the lump's range, until its execution tells where it stood.
TEST_F(QueueEstimate, OrderLoadedIntoTheOpeningLumpGetsTheLumpsRange) {
  SHA_MICHE_INFO open = Miche(1, kPrice, 40, 85000);
  sha_set_miche(kAcctA, 1, &open);
  Show(440);
  int r = 0;
  SHA_QUEUE_ESTIMATE e = Estimate(1, &r);
  ASSERT_EQ(r, 1);
  EXPECT_EQ(e.seed_ahead, 0) << "the seed's answer is kept as it is";
  EXPECT_EQ(e.flags, SHA_QUEUE_ESTIMATE_IN_LUMP);
  // The host guide's example: evenly over the 400 besides it.
  EXPECT_EQ(e.ahead, 200);
  EXPECT_EQ(e.ahead_low, 44);
  EXPECT_EQ(e.ahead_high, 356);
  // A trade of 100 that does not reach it: at least 100 stood ahead.
  Traded(100);
  Show(340);
  e = Estimate(1);
  EXPECT_EQ(e.flags, SHA_QUEUE_ESTIMATE_IN_LUMP);
  EXPECT_GT(e.ahead_low, 0);
  EXPECT_LE(e.ahead_high, 300);
  // Its execution settles it.
  Traded(300);
  Real(Execute(1, 40, time_));
  Show(0);
  e = Estimate(1, &r);
  EXPECT_EQ(r, 0) << "filled and gone";
}

// Own orders sent together into one lump keep their order: each stands
// where its rank among them puts it, the earlier ahead of the later.
TEST_F(QueueEstimate, OwnOrdersComingIntoOneLumpKeepTheirOrder) {
  Real(Accept(1, kPrice, 10, time_));
  Real(Accept(2, kPrice, 10, time_));
  Real(Accept(3, kPrice, 10, time_));
  Show(630);  // 600 besides them, never seen order by order
  const SHA_QUEUE_ESTIMATE a = Estimate(1), b = Estimate(2), c = Estimate(3);
  for (const SHA_QUEUE_ESTIMATE& e : {a, b, c}) {
    EXPECT_EQ(e.located, 1);
    EXPECT_EQ(e.flags, SHA_QUEUE_ESTIMATE_IN_LUMP);
  }
  // The k-th of 3 points spread evenly over 600 falls, at its median, near
  // 600 (k + 1) / 4; the later ones also have the earlier ones ahead.
  EXPECT_NEAR(a.ahead, 150, 30);
  EXPECT_NEAR(b.ahead, 310, 30);
  EXPECT_NEAR(c.ahead, 470, 30);
  EXPECT_LT(a.ahead_high, c.ahead_high);
  EXPECT_GE(b.ahead_low, 10) << "order 1 stands ahead of it";
}

}  // namespace
