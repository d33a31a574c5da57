// An own-order event makes the estimate walk only the orders of the code
// it names. Every answer must be what the walk of the whole registry
// gives: a random session over three instruments, with orders accepted,
// executed, cut, amended and cancelled (some events naming an order under
// another code than its own), is replayed both ways and every estimate is
// compared after every call. A quote likewise visits only the orders at
// the prices it or the last quote shows; the second session keeps most
// orders at prices out of the book while the book drifts across them, and
// the reference then visits every order at every quote.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/ShaEngine.h"
#include "estimate/EstimateAnswers.h"
#include "sha.h"
#include "support/OwnOrderWorld.h"
#include "support/Packets.h"

namespace {

using namespace shatest::own;
using shatest::est::ExpectSameAnswers;
using shatest::est::ReadAll;
using shatest::est::Session;
using shatest::Quote;
using shatest::Side;
using shatest::Trade;

constexpr int kCodes[] = {kCode, kOtherCode, 10999900};
constexpr int kPrices = 4;  // prices of each side that own orders use
constexpr int kBase = 5000;
constexpr int kTick = 10;
constexpr int kSteps = 3000;
// The drifting session: its book's best bid wanders this many ticks either
// side of kBase, and its orders rest up to kReach ticks from kBase.
constexpr int kDrift = 12;
constexpr int kReach = 30;
constexpr int kLoaded = 300;  // orders loaded before the first quote

// drift: the book moves across prices where most orders rest out of it.
Session Replay(bool whole_walks, unsigned seed, bool drift = false) {
  ResetEngine();
  sha::core::Estimate(TheEngine()).set_whole_walks(whole_walks);
  for (int code : kCodes) sha_create(code, nullptr);
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  // Where an order rests: near the book, or anywhere within kReach.
  auto order_price = [&] {
    return drift ? kBase + (pick(2 * kReach + 1) - kReach) * kTick
                 : kBase - pick(kPrices) * kTick;
  };
  int qty[3][2][kPrices] = {};
  for (auto& c : qty)
    for (auto& side : c)
      for (int& q : side) q = 100;
  // The drifting book's quantity at each price, kept while out of view.
  int at[3][2 * kReach + 2];
  for (auto& c : at)
    for (int& q : c) q = 100;
  int mid[3] = {kBase, kBase, kBase};
  int vol[3] = {};
  int time = 90000, ord_no = 0;
  Session s;
  if (drift) {
    std::vector<SHA_MICHE_INFO> list;
    for (int i = 0; i < kLoaded; ++i)
      list.push_back(Miche(++ord_no, order_price(), 10 * (1 + pick(5)),
                           time, kAcctA, kCodes[pick(3)]));
    sha_set_miche(kAcctA, static_cast<int>(list.size()), list.data());
  }
  const int steps = drift ? kSteps / 2 : kSteps;
  for (int step = 0; step < steps; ++step) {
    const int c = pick(3), code = kCodes[c];
    const int what = pick(10);
    ++time;
    if (what < 5 && drift) {  // a quote moving one price, now and then all
      if (pick(4) == 0)
        mid[c] = std::min(kBase + kDrift * kTick,
                          std::max(kBase - kDrift * kTick,
                                   mid[c] + (pick(2) ? kTick : -kTick)));
      const int shown = (mid[c] - kBase) / kTick + pick(2 * kPrices) -
                        kPrices + 1 + kReach;
      int& q = at[c][shown];
      q = std::max(0, q + (pick(2) ? 10 : -10) * (1 + pick(3)));
      Side ask, bid;
      for (int k = 0; k < kPrices; ++k) {
        const int a = mid[c] + (k + 1) * kTick, b = mid[c] - k * kTick;
        ask.push_back({a, at[c][(a - kBase) / kTick + kReach]});
        bid.push_back({b, at[c][(b - kBase) / kTick + kReach]});
      }
      _sha_hoga_packet p = Quote(code, time, ask, bid);
      sha_set_hoga(&p);
    } else if (what < 5) {  // a quote moving one price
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
      _sha_sise_packet t = Trade(code, time, mid[c], vol[c]);
      sha_set_sise(&t);
    } else if (what == 6 || ord_no == 0) {  // a new order
      const int price = order_price();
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
                  order_price(), 10, time, kAcctA, named);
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
    ExpectSameAnswers(Replay(true, seed), Replay(false, seed), 1000, seed);
  }
}

// Most orders out of the book, the book drifting over them: a quote that
// visits only the orders at the prices it or the last one shows gives
// every answer the walk of every order at every quote gives.
TEST(EstimateCodeWalk, QuoteVisitingShownPricesGivesEveryAnswerOfTheWholeWalk) {
  for (unsigned seed : {4u, 5u, 6u}) {
    ExpectSameAnswers(Replay(true, seed, true), Replay(false, seed, true),
                      10000, seed);
  }
}

}  // namespace
