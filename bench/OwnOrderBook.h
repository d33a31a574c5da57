// The own-order scenario of the tracking benchmarks and instruction counts:
// one traded instrument with a built book and open orders of which a few
// rest at its prices.
#pragma once

#include <cstring>
#include <vector>

#include "engine/ShaEngine.h"
#include "sha.h"

namespace shabench {

constexpr int kTrackedCode = 10123400;
constexpr int kOwnOrders = 5;  // orders of the packet's instrument
inline constexpr char kAccount[] = "12345678901";

// The quote of the traded instrument: each price shows 1,000 + 100 per
// level + bump.
inline _sha_hoga_packet TrackedQuote(int time, int bump) {
  _sha_hoga_packet p;
  std::memset(&p, 0, sizeof p);
  p.code = kTrackedCode;
  p.time = time;
  for (int k = 0; k < 10; ++k) {
    p.hoga[k].medo_price = 5000 + k * 10;
    p.hoga[k].mesu_price = 4990 - k * 10;
    p.hoga[k].medo_qty = 1000 + k * 100 + bump;
    p.hoga[k].mesu_qty = 1000 + k * 100 + bump;
  }
  return p;
}

// The benchmarks' quote stream: two quotes of the traded instrument taking
// turns, the second showing `bump_b - 200` more or less at every price. A template
// on the benchmark's state so this header stays free of the benchmark
// library, which the instruction counter does not link.
template <class State>
void QuotesInTurns(State& state, int bump_b = 210) {
  _sha_hoga_packet a = TrackedQuote(100100, 200);
  _sha_hoga_packet b = TrackedQuote(100101, bump_b);
  bool flip = false;
  for (auto _ : state) {
    sha_set_hoga(flip ? &a : &b);
    flip = !flip;
  }
}

// The traded instrument's module, made and built by twenty quotes.
inline void BuildTrackedBook() {
  sha_create(kTrackedCode, nullptr);
  for (int t = 0; t < 20; ++t) {
    _sha_hoga_packet p = TrackedQuote(100000 + t, t * 10);
    sha_set_hoga(&p);
  }
}

// Open order i of the account in code: 10 at one of the ten ask prices
// (at 5000 off the traded instrument), received while the book was built.
inline SHA_MICHE_INFO OpenOrder(int i, int code) {
  SHA_MICHE_INFO m;
  std::memset(&m, 0, sizeof m);
  std::memcpy(m.account, kAccount, 11);
  m.code = code;
  m.ord_no = i + 1;
  m.price = code == kTrackedCode ? 5000 + (i % 10) * 10 : 5000;
  m.order_qty = m.che_remn_qty = 10;
  m.rcv_time = 100005 + i % 10;
  return m;
}

// A fresh engine state: one traded instrument with a built book, and
// `orders` open orders, kOwnOrders of them at its prices and the rest
// spread over instruments that have no module.
inline void Setup(int orders, bool indexed) {
  TShaEngine& engine = TheEngine();
  // The lists are cleared behind the registry's back: the queue-position
  // estimate, if on, is switched off meanwhile so that it forgets the
  // orders of an earlier benchmark, and on again it starts from these.
  const int estimate_was_on = sha_set_queue_estimate(0);
  sha_delete(kTrackedCode);
  engine.ClearList(sha::core::OpenList(engine));
  sha::core::OpenByCode(engine).SetEnabled(indexed);
  BuildTrackedBook();
  std::vector<SHA_MICHE_INFO> list;
  for (int i = 0; i < orders; ++i)
    list.push_back(
        OpenOrder(i, i < kOwnOrders ? kTrackedCode : 10200000 + i % 500));
  if (orders > 0) sha_set_miche(kAccount, orders, list.data());
  sha_set_queue_estimate(estimate_was_on);
}

}  // namespace shabench
