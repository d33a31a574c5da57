// Open orders that stay unlocated (at prices the book does not show), all
// of one instrument: what one list of n of them costs per order, and what
// a quote of that instrument costs beside them. A list of 64,000 (the
// registry's capacity) should cost each order no more than twice what a
// list of 1,000 does. A quote visits only the orders at the prices its
// table holds (scoped 1), against every order of its code (scoped 0, as
// before), so with the orders out of the book it costs the same beside
// 64,000 of them as beside none. With the queue estimate off (estimate 0)
// the figure is the quote and its tracking alone. The estimate's own pass
// over a quote visits only the orders at the prices it or the last quote
// shows; BM_EstimateBesideUnlocated sets that (whole 0) against its visit
// of every order it follows (whole 1, as before), the tracking scoped:
//
//   unlocated_bench --benchmark_repetitions=3
//                   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/OwnOrderBook.h"
#include "bench/RatioMain.h"
#include "engine/ShaEngine.h"
#include "estimate/QueueEstimate.h"
#include "sha.h"

namespace {

using shabench::kAccount;
using shabench::kTrackedCode;

// n orders of the traded instrument, every one far below its book.
std::vector<SHA_MICHE_INFO> Unlocated(int n) {
  std::vector<SHA_MICHE_INFO> list(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    SHA_MICHE_INFO& m = list[static_cast<std::size_t>(i)];
    std::memset(&m, 0, sizeof m);
    std::memcpy(m.account, kAccount, 11);
    m.code = kTrackedCode;
    m.ord_no = i + 1;
    m.buy_sell_tp[0] = '2';
    m.price = 1000 + i % 300;
    m.order_qty = m.che_remn_qty = 10;
    m.rcv_time = 100005;
  }
  return list;
}

void BM_ListOfUnlocated(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  shabench::Setup(0, true);
  std::vector<SHA_MICHE_INFO> list = Unlocated(n);
  for (auto _ : state) {
    state.PauseTiming();
    sha_clear_miche(kAccount);
    state.ResumeTiming();
    sha_set_miche(kAccount, n, list.data());
  }
  state.counters["orders"] = n;
  state.counters["ns_per_order"] = benchmark::Counter(
      static_cast<double>(n) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_QuoteBesideUnlocated(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  shabench::Setup(0, true);
  TShaEngine& engine = TheEngine();
  sha::core::OpenByCode(engine).Scope().SetEnabled(state.range(1) != 0);
  sha::core::Estimate(engine).SetEnabled(sha::LedgerOf(engine),
                                         state.range(2) != 0);
  std::vector<SHA_MICHE_INFO> list = Unlocated(n);
  if (n > 0) sha_set_miche(kAccount, n, list.data());
  shabench::QuotesInTurns(state);
  sha::core::OpenByCode(engine).Scope().SetEnabled(true);
  sha::core::Estimate(engine).SetEnabled(sha::LedgerOf(engine), true);
  state.counters["orders"] = n;
  state.counters["scoped"] = static_cast<double>(state.range(1));
  state.counters["estimate"] = static_cast<double>(state.range(2));
}

void BM_EstimateBesideUnlocated(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  shabench::Setup(0, true);
  TShaEngine& engine = TheEngine();
  sha::core::Estimate(engine).set_whole_walks(state.range(1) != 0);
  std::vector<SHA_MICHE_INFO> list = Unlocated(n);
  if (n > 0) sha_set_miche(kAccount, n, list.data());
  shabench::QuotesInTurns(state);
  sha::core::Estimate(engine).set_whole_walks(false);
  state.counters["orders"] = n;
  state.counters["whole"] = static_cast<double>(state.range(1));
}

BENCHMARK(BM_ListOfUnlocated)
    ->Arg(1000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteBesideUnlocated)
    ->ArgsProduct({{0, 1000, 64000}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EstimateBesideUnlocated)
    ->ArgsProduct({{0, 1000, 64000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return shabench::RunWithRatios(
      argc, argv,
      {{"BM_QuoteBesideUnlocated/64000/0/1", "BM_QuoteBesideUnlocated/0/0/1",
        0},
       {"BM_QuoteBesideUnlocated/64000/1/1", "BM_QuoteBesideUnlocated/0/1/1",
        0},
       {"BM_QuoteBesideUnlocated/64000/0/1",
        "BM_QuoteBesideUnlocated/64000/1/1", 0},
       {"BM_QuoteBesideUnlocated/1000/1/0", "BM_QuoteBesideUnlocated/0/1/0", 0},
       {"BM_QuoteBesideUnlocated/64000/1/0", "BM_QuoteBesideUnlocated/0/1/0",
        0},
       {"BM_QuoteBesideUnlocated/64000/0/0",
        "BM_QuoteBesideUnlocated/64000/1/0", 0},
       {"BM_EstimateBesideUnlocated/64000/0", "BM_EstimateBesideUnlocated/0/0",
        0},
       {"BM_EstimateBesideUnlocated/64000/1",
        "BM_EstimateBesideUnlocated/64000/0", 0}});
}
