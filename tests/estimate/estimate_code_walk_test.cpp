// An own-order event makes the estimate walk only the orders of the code
// it names. Every answer must be what the walk of the whole registry
// gives: a random session over three instruments, with orders accepted,
// executed, cut, amended and cancelled (some events naming an order under
// another code than its own), is replayed both ways and every estimate is
// compared after every call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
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

constexpr int kCodes[] = {kCode, kOtherCode, 10999900};
constexpr int kPrices = 4;  // prices of each side that own orders use
constexpr int kBase = 5000;
constexpr int kTick = 10;
constexpr int kSteps = 3000;

struct Session {
  std::vector<SHA_QUEUE_ESTIMATE> answers;  // after every call, every order
  int located = 0;
};

void ReadAll(int orders, Session* s) {
  for (int ord_no = 1; ord_no <= orders; ++ord_no) {
    SHA_QUEUE_ESTIMATE out;
    std::memset(&out, 0, sizeof out);
    out.size = sizeof out;
    s->located += sha_get_queue_estimate(kAcctA, ord_no, &out) == 1;
    s->answers.push_back(out);
  }
}

Session Replay(bool whole_walks, unsigned seed) {
  ResetEngine();
  sha::core::Estimate(TheEngine()).set_whole_walks(whole_walks);
  for (int code : kCodes) sha_create(code, nullptr);
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  int qty[3][2][kPrices] = {};
  for (auto& c : qty)
    for (auto& side : c)
      for (int& q : side) q = 100;
  int vol[3] = {};
  int time = 90000, ord_no = 0;
  Session s;
  for (int step = 0; step < kSteps; ++step) {
    const int c = pick(3), code = kCodes[c];
    const int what = pick(10);
    ++time;
    if (what < 5) {  // a quote moving one price
      int& q = qty[c][pick(2)][pick(kPrices)];
      q = std::max(0, q + (pick(2) ? 10 : -10) * (1 + pick(3)));
      Side ask, bid;
      for (int k = 0; k < kPrices; ++k) {
        ask.push_back({kBase + (k + 1) * kTick, qty[c][0][k]});
        bid.push_back({kBase - k * kTick, qty[c][1][k]});
      }
      _sha_hoga_packet p = Quote(code, time, ask, bid);
      sha_set_hoga(&p);
    } else if (what == 5) {  // a trade at the best bid
      vol[c] += 10 * (1 + pick(3));
      _sha_sise_packet t = Trade(code, time, kBase, vol[c]);
      sha_set_sise(&t);
    } else if (what == 6 || ord_no == 0) {  // a new order
      const int price = kBase - pick(kPrices) * kTick;
      SHA_REAL_INFO e = Accept(++ord_no, price, 10 * (1 + pick(5)), time,
                               kAcctA, code);
      sha_set_real(&e);
    } else {  // an event of an earlier order, now and then under a wrong code
      const int of = 1 + pick(ord_no);
      const int named = pick(8) == 0 ? kCodes[pick(3)] : code;
      SHA_REAL_INFO e;
      if (what == 7) {
        e = Execute(of, 10, time, kAcctA, named);
      } else if (what == 8) {
        e = Event(sha::text::kGubunHwakin, SHA_ORDER_CANCEL, ++ord_no, of,
                  kBase, 10 * (1 + pick(2)), time, kAcctA, named);
      } else {
        e = Event(sha::text::kGubunHwakin, SHA_ORDER_AMEND, ++ord_no, of,
                  kBase - pick(kPrices) * kTick, 10, time, kAcctA, named);
      }
      sha_set_real(&e);
    }
    ReadAll(ord_no, &s);
  }
  sha::core::Estimate(TheEngine()).set_whole_walks(false);
  ResetEngine();
  return s;
}

TEST(EstimateCodeWalk, EveryAnswerIsTheWholeWalks) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const Session whole = Replay(true, seed);
    const Session code = Replay(false, seed);
    ASSERT_EQ(whole.answers.size(), code.answers.size());
    EXPECT_GT(whole.located, 1000) << "seed " << seed;
    EXPECT_EQ(whole.located, code.located) << "seed " << seed;
    size_t differing = 0, first = whole.answers.size();
    for (size_t i = 0; i < whole.answers.size(); ++i)
      if (std::memcmp(&whole.answers[i], &code.answers[i],
                      sizeof(SHA_QUEUE_ESTIMATE)) != 0) {
        ++differing;
        if (first == whole.answers.size()) first = i;
      }
    EXPECT_EQ(differing, 0u) << "seed " << seed << ", first at " << first;
  }
}

}  // namespace
