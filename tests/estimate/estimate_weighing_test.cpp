// A cancellation is weighed once for all particles alike (a run left by
// resampling, or copies the trades' corrections spread over the cloud),
// and the shapes' spans a few at a time. Every answer must be the one the
// reference weighing gives, where each particle outside a run weighs the
// decrease for itself and each span reads one shape after another: busy
// sessions of one instrument, with cancellations of whole orders and cuts
// of every size, arrivals, trades reaching and passing own orders, and
// own orders accepted, executed and cancelled, are replayed both ways and
// every estimate is compared byte for byte after every call. The answers
// round what a cancellation learned; a second check compares, bit for bit,
// what each cancellation leaves in the instrument's sizes and law, which
// any change in a single term of the weighing moves.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/ShaEngine.h"
#include "estimate/EstimateAnswers.h"
#include "estimate/CancelLaw.h"
#include "estimate/QueueShadow.h"
#include "estimate/SizeBook.h"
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

constexpr int kBase = 5000;
constexpr int kTick = 10;
constexpr int kPrices = 5;   // prices of each side
constexpr int kOwnAt = 3;    // bid prices that take own orders
constexpr int kSteps = 2500;
// Sizes the book's orders come and go by: a few common ones, so that many
// known orders match a cancellation, and odd ones that only cuts explain.
constexpr int kSizes[] = {10, 10, 10, 20, 20, 30, 50, 7, 13, 100};
constexpr int kSizeCount = sizeof kSizes / sizeof kSizes[0];

Session Replay(bool reference, unsigned seed) {
  ResetEngine();
  sha::est::Estimator& est = sha::core::Estimate(TheEngine());
  est.set_reference_weighing(reference);
  sha_create(kCode, nullptr);
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  int ask[kPrices], bid[kPrices];
  for (int k = 0; k < kPrices; ++k) ask[k] = bid[k] = 200 + 10 * pick(20);
  int time = 90000, ord_no = 0, vol = 0;
  Session s;
  auto quote = [&] {
    Side a, b;
    for (int k = 0; k < kPrices; ++k) {
      a.push_back({kBase + (k + 1) * kTick, ask[k]});
      b.push_back({kBase - k * kTick, bid[k]});
    }
    _sha_hoga_packet p = Quote(kCode, time, a, b);
    sha_set_hoga(&p);
  };
  quote();
  for (int step = 0; step < kSteps; ++step) {
    ++time;
    const int what = pick(20);
    if (what < 12) {  // one to three prices change, most by an order
      for (int n = 1 + pick(3); n > 0; --n) {
        int& q = pick(4) == 0 ? ask[pick(kPrices)] : bid[pick(kOwnAt)];
        const int by = kSizes[pick(kSizeCount)] * (pick(8) == 0 ? 2 : 1);
        q = pick(2) == 0 ? q + by : std::max(0, q - by);
      }
      quote();
    } else if (what < 14) {  // a trade at the best bid, shown next quote
      const int qty = 10 * (1 + pick(4));
      vol += qty;
      _sha_sise_packet t = Trade(kCode, time, kBase, vol);
      sha_set_sise(&t);
      bid[0] = std::max(0, bid[0] - qty);
    } else if (what < 16 || ord_no == 0) {  // an own order joins a bid
      const int k = pick(kOwnAt), qty = 10 * (1 + pick(5));
      SHA_REAL_INFO e = Accept(++ord_no, kBase - k * kTick, qty, time);
      sha_set_real(&e);
      bid[k] += qty;
    } else if (what < 18) {  // an own order executes in part
      SHA_REAL_INFO e = Execute(1 + pick(ord_no), 10, time);
      sha_set_real(&e);
    } else {  // an own order is cancelled
      SHA_REAL_INFO e = Event(sha::text::kGubunHwakin, SHA_ORDER_CANCEL,
                              ord_no + 1, 1 + pick(ord_no), kBase, 10, time);
      ++ord_no;
      sha_set_real(&e);
    }
    ReadAll(ord_no, &s);
  }
  est.set_reference_weighing(false);
  ResetEngine();
  return s;
}

TEST(EstimateWeighing, EveryAnswerIsTheReferenceWeighings) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    ExpectSameAnswers(Replay(true, seed), Replay(false, seed), 10000, seed);
  }
}

// Four orders of one instrument, sharing its sizes and law as the
// estimator's orders do, weighed one way.
struct Instrument {
  explicit Instrument(bool reference) : scratch(sha::est::NewScratch()) {
    sha::est::SetReferenceWeighing(scratch, reference);
    ctx = sha::est::Context{&law, &prior, &sizes, scratch};
    for (int k = 0; k < kSizeCount; ++k) sizes.Add(kSizes[k]);
  }
  ~Instrument() { sha::est::FreeScratch(scratch); }
  sha::est::LawPrior prior;
  sha::est::CancelLaw law;
  sha::est::SizeBook sizes;
  sha::est::Scratch* scratch;
  sha::est::Context ctx;
  sha::est::QueueShadow order[4];
  int64_t others[4] = {};
};

// Everything a weighing leaves that later answers read, as bits.
std::vector<uint64_t> State(const Instrument& in) {
  std::vector<double> v = {in.sizes.partial(), in.sizes.unseen_ahead(),
                           in.sizes.unseen_behind(), in.law.BackShare()};
  for (double x = 0.05; x < 1; x += 0.1) v.push_back(in.law.F(x));
  for (const sha::est::QueueShadow& o : in.order) {
    double lo, hi;
    o.Range(&lo, &hi);
    for (double x : {o.Median(), o.Mean(), lo, hi, o.OrdersAhead()})
      v.push_back(x);
  }
  std::vector<uint64_t> bits(v.size());
  std::memcpy(bits.data(), v.data(), v.size() * sizeof(double));
  return bits;
}

TEST(EstimateWeighing, EachCancellationLeavesTheReferenceWeighingsBits) {
  for (unsigned seed : {11u, 12u, 13u}) {
    Instrument ref(true), fast(false);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    int fills = 0;
    for (int step = 0; step < 4000; ++step) {
      const int o = pick(4), what = pick(16);
      int32_t entries[12];
      const int n = 1 + pick(12);
      int64_t ahead = 0;
      for (int k = 0; k < n; ++k) ahead += entries[k] = kSizes[pick(kSizeCount)];
      const int64_t by = kSizes[pick(kSizeCount)] * (pick(6) == 0 ? 3 : 1);
      const bool lump = pick(4) == 0;
      const int64_t trade = 10 * (1 + pick(6));
      for (Instrument* in : {&ref, &fast}) {
        sha::est::QueueShadow& sh = in->order[o];
        int64_t& others = in->others[o];
        if (!sh.placed() || what == 0) {  // (re)placed behind entries
          sh.Place(ahead, entries, n, lump, in->sizes.Mean());
          others = ahead;
        } else if (what < 10) {  // a decrease or an arrival
          others = what < 7 ? std::max<int64_t>(0, others - by) : others + by;
          sh.Quote(others, in->ctx);
        } else if (what < 13) {  // a trade, and the quote after it
          sh.Trade(trade);
          if (what == 12 && trade > others) {
            sh.Fill(trade - others, 100, in->ctx);
            fills += in == &ref;
          }
          others = std::max<int64_t>(0, others - trade);
          sh.Quote(others, in->ctx);
        } else if (what == 13) {  // an own order ahead cut
          sh.OwnAheadCut(10);
          others = std::max<int64_t>(0, others - 10);
        } else {  // a cut from behind the price's head
          others = std::max<int64_t>(0, others - 7);
          sh.Quote(others, in->ctx);
        }
      }
      ASSERT_EQ(State(ref), State(fast)) << "seed " << seed << ", step " << step;
    }
    EXPECT_GT(fills, 10) << "seed " << seed;
  }
}

}  // namespace
