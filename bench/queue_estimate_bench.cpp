// What the queue estimate adds to a stock quote packet, per own order of
// the packet's instrument, with the estimate on and switched off; and what
// one sha_get_queue_estimate costs. In BM_QuotePacket every packet cancels
// or adds 10 at each of the ten prices on both sides, so each tracked
// order weighs a decrease (or an arrival) on every other packet: its
// busiest case. In BM_OneLevelPerPacket a packet moves one of the twenty
// prices, as most quote packets of a market do.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "OwnOrderBook.h"
#include "engine/ShaEngine.h"
#include "sha.h"

namespace {

// The instrument, account and quotes of the tracking benchmarks.
constexpr int kCode = shabench::kTrackedCode;
using shabench::kAccount;
using shabench::TrackedQuote;

// A fresh engine: one instrument with a built book and `orders` open
// orders at its ask prices, the estimate on or off.
void Setup(int orders, bool estimate) {
  TShaEngine& engine = TheEngine();
  sha_delete(kCode);
  engine.ClearList(sha::core::OpenList(engine));
  sha_set_queue_estimate(0);
  sha_set_queue_estimate(estimate ? 1 : 0);
  shabench::BuildTrackedBook();
  std::vector<SHA_MICHE_INFO> list;
  for (int i = 0; i < orders; ++i) {
    list.push_back(shabench::OpenOrder(i, kCode));
    std::memcpy(list.back().buy_sell_tp, "1", 1);
  }
  if (orders > 0) sha_set_miche(kAccount, orders, list.data());
  // One packet places every order's shadow.
  _sha_hoga_packet p = TrackedQuote(100050, 190);
  sha_set_hoga(&p);
}

// Args: own orders of the instrument, estimate on.
void BM_QuotePacket(benchmark::State& state) {
  const int orders = static_cast<int>(state.range(0));
  Setup(orders, state.range(1) != 0);
  shabench::QuotesInTurns(state, 190);
  state.counters["orders"] = orders;
  state.counters["estimate"] = static_cast<double>(state.range(1));
  state.counters["followed"] =
      static_cast<double>(sha::core::Estimate(TheEngine()).orders());
}

// Args as above. The packets take turns over the twenty prices, each
// cancelling 10 at its price and the next restoring it.
void BM_OneLevelPerPacket(benchmark::State& state) {
  const int orders = static_cast<int>(state.range(0));
  Setup(orders, state.range(1) != 0);
  std::vector<_sha_hoga_packet> stream;
  _sha_hoga_packet p = TrackedQuote(100100, 190);
  for (int k = 0; k < 20; ++k) {
    int32_t& qty = k < 10 ? p.hoga[k].medo_qty : p.hoga[k - 10].mesu_qty;
    qty -= 10;
    stream.push_back(p);
    qty += 10;
    stream.push_back(p);
  }
  std::size_t at = 0;
  for (auto _ : state) {
    sha_set_hoga(&stream[at]);
    if (++at == stream.size()) at = 0;
  }
  state.counters["orders"] = orders;
  state.counters["estimate"] = static_cast<double>(state.range(1));
}

// Args as above. Every packet moves the best bid only, where no own order
// rests (they are all at the ask): a quote that changes nothing at any
// tracked order's price, what most packets of an instrument are to most of
// its own orders.
void BM_QuietPacket(benchmark::State& state) {
  const int orders = static_cast<int>(state.range(0));
  Setup(orders, state.range(1) != 0);
  _sha_hoga_packet a = TrackedQuote(100100, 190);
  _sha_hoga_packet b = a;
  b.hoga[0].mesu_qty -= 10;
  bool flip = false;
  for (auto _ : state) {
    sha_set_hoga(flip ? &a : &b);
    flip = !flip;
  }
  state.counters["orders"] = orders;
  state.counters["estimate"] = static_cast<double>(state.range(1));
}

void BM_GetQueueEstimate(benchmark::State& state) {
  const int orders = static_cast<int>(state.range(0));
  Setup(orders, true);
  SHA_QUEUE_ESTIMATE out;
  std::memset(&out, 0, sizeof out);
  int ord_no = 0;
  for (auto _ : state) {
    out.size = sizeof out;
    benchmark::DoNotOptimize(
        sha_get_queue_estimate(kAccount, ord_no % orders + 1, &out));
    ++ord_no;
  }
  state.counters["orders"] = orders;
  state.counters["located"] = out.located;
}

// An own order accepted at the traded instrument and cancelled again (two
// sha_set_real calls) beside range(0) open orders, five of the instrument
// and the rest spread over 500 others, the estimate on or off: the
// estimate follows the orders of the instrument the event changed.
void BM_OwnOrderEvent(benchmark::State& state) {
  const int orders = static_cast<int>(state.range(0));
  sha_set_queue_estimate(state.range(1) != 0 ? 1 : 0);
  shabench::Setup(orders, true);
  _sha_hoga_packet q = TrackedQuote(100050, 190);
  sha_set_hoga(&q);
  SHA_REAL_INFO e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.account, kAccount, 11);
  e.code = kCode;
  e.price = 5000;
  e.rcv_time = 100100;
  int ord_no = 1000000;
  for (auto _ : state) {
    std::strcpy(e.gubun, SHA_GUBUN_JUBSU);
    e.order_gubun = SHA_ORDER_NEW;
    e.ord_no = ++ord_no;
    e.org_ord_no = 0;
    e.order_qty = e.che_remn_qty = 10;
    sha_set_real(&e);
    std::strcpy(e.gubun, SHA_GUBUN_HWAKIN);
    e.order_gubun = SHA_ORDER_CANCEL;
    e.org_ord_no = ord_no;
    e.ord_no = ++ord_no;
    sha_set_real(&e);
  }
  state.counters["orders"] = orders;
  state.counters["estimate"] = static_cast<double>(state.range(1));
  state.counters["open"] =
      static_cast<double>(sha::core::OpenList(TheEngine())->Count);
  sha_set_queue_estimate(1);
}
BENCHMARK(BM_OwnOrderEvent)
    ->ArgsProduct({{10, 1000, 8000}, {0, 1}})
    ->Unit(benchmark::kNanosecond);

void Sizes(benchmark::internal::Benchmark* b) {
  for (int on : {0, 1})
    for (int orders : {0, 1, 10, 50}) b->Args({orders, on});
}

BENCHMARK(BM_QuotePacket)->Apply(Sizes)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_OneLevelPerPacket)->Apply(Sizes)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_QuietPacket)->Apply(Sizes)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetQueueEstimate)->Arg(10)->Arg(50)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
