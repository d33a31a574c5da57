// Cost of analysing market-data packets on a deep, drifting book: a stock
// quote, a stock trade and a futures quote, each measured on its own within
// a realistic stream (bench/StockStream.h), with no flow watches and no own
// orders; beside them the floor any analysis stands on, and the stock quote
// with thousands of other instruments registered, and the first quote of a
// fresh module. Every timed region also counts the heap allocations it
// made; the analyses make none.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

#if defined(__unix__)
#include <sys/resource.h>
#endif

#include "bench/RatioMain.h"
#include "bench/StockStream.h"
#include "sha.h"
#include "tests/support/CountingNew.h"

namespace {

using shabench::kFoCode;
using shabench::kStockCode;
using shabench::Packet;
using shabench::Send;
using shabench::Stream;

enum class Timed { kStockQuote, kStockTrade, kFoQuote, kFloor };

// The least any quote analysis does: take the packet into a record of its
// own and read the bookkeeping of the 20 levels it shows.
int Floor(const _sha_hoga_packet& packet, const _sha_index* table) {
  _sha_hoga_packet kos = packet;
  benchmark::DoNotOptimize(&kos);
  int sum = 0;
  for (const _sha_hoga_item& item : kos.hoga) {
    for (int price : {item.medo_price, item.mesu_price}) {
      int lo = 0, hi = 30;  // descending, empty slots last
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (table[mid].price > price)
          lo = mid + 1;
        else
          hi = mid;
      }
      if (lo < 30 && table[lo].price == price)
        sum += table[lo].total_qty + table[lo].hoga_qty + table[lo].hoga_tp;
    }
  }
  return sum;
}

// Feeds the stream from a fresh module, warmed past the first packets, and
// times only the packets of the wanted kind. The module is registered after
// every other, so a lookup that walks the registry walks all of it.
void Measure(benchmark::State& state, Timed timed) {
  const bool fo = timed == Timed::kFoQuote;
  const bool trades = timed == Timed::kStockTrade;
  const int code = fo ? kFoCode : kStockCode;
  const std::vector<Packet>& stream = Stream(fo ? 5 : 10);
  std::size_t at = 0;
  auto restart = [&] {
    sha_delete(code);
    sha_create(code, nullptr);
    for (at = 0; at < shabench::kWarmup; ++at) Send(stream[at], fo);
  };
  restart();
  const _sha_index* table = sha_get(code)->index;
  double entries = 0;
  int samples = 0;
  std::size_t allocations = 0;
  int floor_sum = 0;
  for (auto _ : state) {
    while (true) {
      if (at == stream.size()) restart();
      if (stream[at].trade == trades) break;
      Send(stream[at++], fo);
    }
    Packet copy = stream[at];
    const std::size_t before = shatest::g_news;
    const auto t0 = std::chrono::steady_clock::now();
    switch (timed) {
      case Timed::kStockQuote:
        sha_set_hoga(&copy.quote);
        break;
      case Timed::kStockTrade:
        sha_set_sise(&copy.sise);
        break;
      case Timed::kFoQuote:
        sha_set_fo_hoga(&copy.fo);
        break;
      case Timed::kFloor:
        floor_sum += Floor(copy.quote, table);
        break;
    }
    const auto t1 = std::chrono::steady_clock::now();
    allocations += shatest::g_news - before;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    // The floor leaves the book to the untimed analysis of the same packet.
    if (timed == Timed::kFloor) Send(stream[at], fo);
    ++at;
    if ((at & 1023) == 0) {
      // Depth of the visible levels.
      const _sha_packet& h = sha_get(code)->last;
      int n = 0, sum = 0;
      for (const _sha_hoga_item& item : h.hoga)
        for (int price : {item.medo_price, item.mesu_price})
          if (const _sha_index* l = sha_get_price(code, price))
            sum += l->detail_cnt, ++n;
      entries += n ? static_cast<double>(sum) / n : 0;
      ++samples;
    }
  }
  benchmark::DoNotOptimize(floor_sum);
  state.counters["entries_per_shown_level"] = samples ? entries / samples : 0;
  state.counters["allocations"] = static_cast<double>(allocations);
  sha_delete(code);
}

void BM_StockQuote(benchmark::State& s) { Measure(s, Timed::kStockQuote); }
void BM_StockTrade(benchmark::State& s) { Measure(s, Timed::kStockTrade); }
void BM_FoQuote(benchmark::State& s) { Measure(s, Timed::kFoQuote); }
void BM_Floor(benchmark::State& s) { Measure(s, Timed::kFloor); }

// The stock quote with range(0) instruments registered in all, the quoted
// one last: a front-end at the open registers the whole market.
void BM_StockQuoteAmongModules(benchmark::State& state) {
  constexpr int kOtherCodes = 20000001;
  static int others = 0;
  const int want = static_cast<int>(state.range(0)) - 1;
  while (others < want) sha_create_dummy(kOtherCodes + others++);
  while (others > want) sha_delete(kOtherCodes + --others);
  Measure(state, Timed::kStockQuote);
  state.counters["modules"] = static_cast<double>(state.range(0));
  if (state.range(0) == 64000)
    while (others > 0) sha_delete(kOtherCodes + --others);
}

// The whole stream, quotes and trades as they come, without a clock read
// per packet.
void BM_StockStream(benchmark::State& state) {
  const std::vector<Packet>& stream = Stream(10);
  std::size_t at = 0;
  auto restart = [&] {
    sha_delete(kStockCode);
    sha_create(kStockCode, nullptr);
    for (at = 0; at < shabench::kWarmup; ++at) Send(stream[at], false);
  };
  restart();
  std::size_t allocations = 0;
  for (auto _ : state) {
    if (at == stream.size()) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    const std::size_t before = shatest::g_news;
    Send(stream[at++], false);
    allocations += shatest::g_news - before;
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  sha_delete(kStockCode);
}

#if defined(__unix__)
long MinorFaults() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_minflt;
}
#else
long MinorFaults() { return 0; }
#endif

// The first quote of a module created just before it, showing 20 prices:
// its table's pages are fresh, so what it costs is mostly the pages it
// writes (page_faults per quote, where the system counts them).
void BM_FirstQuote(benchmark::State& state) {
  constexpr int kFirstCode = 11500001;
  _sha_hoga_packet quote{};
  quote.time = 90000;
  for (int k = 0; k < 10; ++k) {
    quote.hoga[k].medo_price = 10100 + 10 * k;
    quote.hoga[k].medo_qty = 100 + k;
    quote.hoga[k].mesu_price = 10090 - 10 * k;
    quote.hoga[k].mesu_qty = 200 + k;
  }
  long faults = 0;
  int code = kFirstCode;
  for (auto _ : state) {
    sha_create(code, nullptr);
    _sha_hoga_packet copy = quote;
    copy.code = code;
    const long f0 = MinorFaults();
    const auto t0 = std::chrono::steady_clock::now();
    sha_set_hoga(&copy);
    const auto t1 = std::chrono::steady_clock::now();
    faults += MinorFaults() - f0;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    sha_delete(code);
    code = code == kFirstCode + 999 ? kFirstCode : code + 1;
  }
  state.counters["page_faults"] = benchmark::Counter(
      static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

// The cost of reading the clock around one packet, included in the above.
void BM_ClockOverhead(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}

BENCHMARK(BM_Floor)->UseManualTime();
BENCHMARK(BM_StockQuote)->UseManualTime();
BENCHMARK(BM_StockTrade)->UseManualTime();
BENCHMARK(BM_FoQuote)->UseManualTime();
BENCHMARK(BM_StockStream);
BENCHMARK(BM_FirstQuote)->UseManualTime();
BENCHMARK(BM_ClockOverhead)->UseManualTime();
BENCHMARK(BM_StockQuoteAmongModules)
    ->UseManualTime()
    ->Arg(1)
    ->Arg(2700)
    ->Arg(64000);

}  // namespace

int main(int argc, char** argv) {
  return shabench::RunWithRatios(
      argc, argv,
      {{"BM_StockQuote", "BM_Floor", 0},
       {"BM_StockQuoteAmongModules/2700", "BM_StockQuoteAmongModules/1", 1.2},
       {"BM_StockQuoteAmongModules/64000", "BM_StockQuoteAmongModules/1",
        1.2}});
}
