// Cost of analysing market-data packets on a deep, drifting book: a stock
// quote, a stock trade and a futures quote, each measured on its own within
// a realistic stream (about one trade per five quotes, tens to hundreds of
// entries per level), with no flow watches and no own orders. Every timed
// region also counts the heap allocations it made; the analyses make none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <vector>

#include "sha.h"

namespace {
std::atomic<std::size_t> g_allocations{0};
// Out of line, so the compiler never pairs a replaced new with free.
[[gnu::noinline]] void FreeBlock(void* p) { std::free(p); }
}  // namespace

void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { FreeBlock(p); }
void operator delete[](void* p) noexcept { FreeBlock(p); }
void operator delete(void* p, std::size_t) noexcept { FreeBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { FreeBlock(p); }

namespace {

constexpr int kStockCode = 11223344;
constexpr int kFoCode = 41223344;
constexpr int kPackets = 200000;
constexpr int kWarmup = 20000;

struct Packet {
  bool trade;
  _sha_hoga_packet quote;
  _sha_sise_packet sise;
  _sha_fo_hoga_packet fo;
};

// The exchange's book: new orders of 1..100 and cancellations of 1..60
// arrive at random visible prices, deeper levels shed more, trades take
// from the best, and the best price wanders.
class Exchange {
 public:
  explicit Exchange(int levels) : levels_(levels), rng_(12345) {}

  Packet Next(int code, int time) {
    Packet p{};
    if (rng_() % 6 == 0) {
      const bool buy = rng_() % 2 == 0;
      const int price = buy ? best_ask_ : best_ask_ - 2;
      int& q = Qty(price);
      const int dv = 1 + static_cast<int>(rng_() % (q / 3 + 1));
      q -= dv;
      if (q <= 0) q = 40;  // refilled by the next quote
      vol_ += dv;
      p.trade = true;
      p.sise = _sha_sise_packet{code, time, price, vol_};
      Fill(p.fo, code, time);
      p.fo.price = price;
      p.fo.vol = vol_;
      return p;
    }
    if (rng_() % 40 == 0) best_ask_ += (rng_() % 2) ? 1 : -1;
    for (int k = 0; k < 2; ++k) {
      const int n = static_cast<int>(rng_() % levels_);
      const int price = rng_() % 2 ? best_ask_ + n : best_ask_ - 2 - n;
      int& q = Qty(price);
      const bool shed = q > 12000 ? rng_() % 10 < 8 : rng_() % 10 < 4;
      if (shed)
        q = q > 60 ? q - 1 - static_cast<int>(rng_() % 60) : q;
      else
        q += 1 + static_cast<int>(rng_() % 100);
    }
    p.trade = false;
    std::memset(&p.quote, 0, sizeof p.quote);
    p.quote.code = code;
    p.quote.time = time;
    p.quote.vol = vol_;
    FillLevels(p.quote.hoga);
    Fill(p.fo, code, time);
    return p;
  }

 private:
  int& Qty(int price) {
    auto it = book_.find(price);
    if (it == book_.end()) it = book_.emplace(price, 200).first;
    return it->second;
  }
  void FillLevels(_sha_hoga_item* hoga) {
    for (int i = 0; i < levels_; ++i) {
      hoga[i].medo_price = best_ask_ + i;
      hoga[i].medo_qty = Qty(best_ask_ + i);
      hoga[i].mesu_price = best_ask_ - 2 - i;
      hoga[i].mesu_qty = Qty(best_ask_ - 2 - i);
    }
  }
  void Fill(_sha_fo_hoga_packet& fo, int code, int time) {
    std::memset(&fo, 0, sizeof fo);
    fo.code = code;
    fo.time = time;
    fo.vol = vol_;
    FillLevels(fo.hoga);
  }

  int levels_;
  std::mt19937 rng_;
  std::map<int, int> book_;
  int best_ask_ = 50001;
  int vol_ = 0;
};

const std::vector<Packet>& Stream(int levels) {
  static std::map<int, std::vector<Packet>> streams;
  std::vector<Packet>& s = streams[levels];
  if (s.empty()) {
    Exchange ex(levels);
    s.reserve(kPackets);
    for (int i = 0; i < kPackets; ++i)
      s.push_back(ex.Next(levels == 10 ? kStockCode : kFoCode, i));
  }
  return s;
}

void Send(const Packet& p, bool fo) {
  Packet copy = p;
  if (fo) {
    if (copy.trade)
      sha_set_fo_sise(&copy.fo);
    else
      sha_set_fo_hoga(&copy.fo);
  } else if (copy.trade) {
    sha_set_sise(&copy.sise);
  } else {
    sha_set_hoga(&copy.quote);
  }
}

// Feeds the stream from a fresh module, warmed past the first packets, and
// times only the packets of the wanted kind.
void Measure(benchmark::State& state, bool fo, bool time_trades) {
  const int code = fo ? kFoCode : kStockCode;
  const std::vector<Packet>& stream = Stream(fo ? 5 : 10);
  std::size_t at = 0;
  auto restart = [&] {
    sha_delete(code);
    sha_create(code, nullptr);
    for (at = 0; at < kWarmup; ++at) Send(stream[at], fo);
  };
  restart();
  double entries = 0;
  int samples = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    while (true) {
      if (at == stream.size()) restart();
      if (stream[at].trade == time_trades) break;
      Send(stream[at++], fo);
    }
    Packet copy = stream[at++];
    const std::size_t before = g_allocations;
    const auto t0 = std::chrono::steady_clock::now();
    if (fo)
      sha_set_fo_hoga(&copy.fo);
    else if (time_trades)
      sha_set_sise(&copy.sise);
    else
      sha_set_hoga(&copy.quote);
    const auto t1 = std::chrono::steady_clock::now();
    allocations += g_allocations - before;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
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
  state.counters["entries_per_shown_level"] = samples ? entries / samples : 0;
  state.counters["allocations"] = static_cast<double>(allocations);
  sha_delete(code);
}

void BM_StockQuote(benchmark::State& state) { Measure(state, false, false); }
void BM_StockTrade(benchmark::State& state) { Measure(state, false, true); }
void BM_FoQuote(benchmark::State& state) { Measure(state, true, false); }

// The whole stream, quotes and trades as they come, without a clock read
// per packet.
void BM_StockStream(benchmark::State& state) {
  const std::vector<Packet>& stream = Stream(10);
  std::size_t at = 0;
  auto restart = [&] {
    sha_delete(kStockCode);
    sha_create(kStockCode, nullptr);
    for (at = 0; at < kWarmup; ++at) Send(stream[at], false);
  };
  restart();
  std::size_t allocations = 0;
  for (auto _ : state) {
    if (at == stream.size()) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    const std::size_t before = g_allocations;
    Send(stream[at++], false);
    allocations += g_allocations - before;
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  sha_delete(kStockCode);
}

// The cost of reading the clock around one packet, included in the above.
void BM_ClockOverhead(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}

BENCHMARK(BM_StockQuote)->UseManualTime();
BENCHMARK(BM_StockTrade)->UseManualTime();
BENCHMARK(BM_FoQuote)->UseManualTime();
BENCHMARK(BM_StockStream);
BENCHMARK(BM_ClockOverhead)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
