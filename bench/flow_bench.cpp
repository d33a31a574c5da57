// Costs of the flow watches and the power queries.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/FlowQuotes.h"
#include "bench/RatioMain.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"

namespace {

// Times flow-watch updates, power queries and whole quote packets on one dummy instrument. Book
// fills a fixed table and adds the requested number of watches; the benchmarks then drive the
// module directly or through the C exports, and delete it when done. They all share one code
// number, so each setup deletes any earlier module before creating its own.
constexpr int kCode = 12000001;
constexpr int kEntries = 100;

// A module whose table holds asks 119..110 and bids 109..100, each level
// with kEntries entries of growing size, and `watches` flow watches.
TStockHogaModule* Book(int watches) {
  // total_qty is added to below, so filling a module left from an earlier run would count its
  // entries twice.
  sha_delete(kCode);
  sha_create_dummy(kCode);
  TStockHogaModule* m = TheEngine().GetSHAModule(kCode);
  for (int j = 0; j < 20; ++j) {
    _sha_index& l = m->m_pIndex[j];
    // Prices fall as the index rises, so the best ask 110 sits at index 9 and the best bid 109 at
    // index 10.
    l.price = 119 - j;
    l.hoga_tp = j < 10 ? 1 : -1;
    l.detail_cnt = kEntries;
    for (int k = 0; k < kEntries; ++k) {
      // Sizes stay within 1 to 2000 and wrap around: at level 0, k = 54 gives 1998 + 1 = 1999,
      // while k = 55 gives 2035 % 2000 + 1 = 36.
      l.detail[k].qty = (k * 37 + j * 11) % 2000 + 1;
      l.total_qty += l.detail[k].qty;
    }
    l.hoga_qty = l.total_qty;
  }
  // The quote runs outward from the best prices, so hoga[0] holds 110 and 109 and hoga[9] holds
  // 119 and 100.
  for (int i = 0; i < 10; ++i) {
    m->m_pLast->hoga[i].medo_price = 110 + i;
    m->m_pLast->hoga[i].mesu_price = 109 - i;
  }
  // Filters 100, 200, 300 and so on keep the watches distinct, as they share handle 1.
  for (int w = 0; w < watches; ++w) sha_io_create(kCode, 100 * (w + 1), 1);
  return m;
}

// Per-packet fields of a busy packet: new orders, cancellations, an
// amendment and a trade on both sides.
void MarkPacket(TStockHogaModule* m) {
  // The returned pointer is used at once, so the prices marked below must lie within the 100 to
  // 119 that Book fills.
  auto at = [m](int price) { return m->GetHogaPrice(price); };
  at(110)->che_qty = 700;
  at(111)->new_qty = 1500;
  at(113)->cancel_qty = 2000;
  at(115)->new_qty = 900;
  at(116)->cancel_qty = 900;
  at(109)->new_qty = 300;
  at(104)->cancel_qty = 1200;
}

void BM_SetHogaIo(benchmark::State& state) {
  TStockHogaModule* m = Book(static_cast<int>(state.range(0)));
  MarkPacket(m);
  // A copy, so that setting the code and price leaves the module's own last packet alone.
  _sha_packet kos = *m->m_pLast;
  kos.code = kCode;
  kos.price = 110;
  for (auto _ : state) {
    m->SetHogaIo(&kos);
    // Makes the compiler assume memory is read here, so the writes of the call cannot be optimised
    // away.
    benchmark::ClobberMemory();
  }
  sha_delete(kCode);
}
// Arg(0) gives the cost with no watches, the base line for the others.
BENCHMARK(BM_SetHogaIo)->Arg(0)->Arg(1)->Arg(4)->Arg(16);

// Nothing moved in the table: the common case of a quote.
void BM_RealignUnchanged(benchmark::State& state) {
  TStockHogaModule* m = Book(static_cast<int>(state.range(0)));
  _sha_packet kos = *m->m_pLast;
  kos.code = kCode;
  for (auto _ : state) {
    m->RealignShaIo(&kos);
    benchmark::ClobberMemory();
  }
  sha_delete(kCode);
}
BENCHMARK(BM_RealignUnchanged)->Arg(1)->Arg(4)->Arg(16);

// Every call finds the table shifted by one place, so every record moves.
void BM_RealignShifted(benchmark::State& state) {
  TStockHogaModule* m = Book(static_cast<int>(state.range(0)));
  _sha_packet kos = *m->m_pLast;
  kos.code = kCode;
  bool up = false;
  for (auto _ : state) {
    for (int j = 0; j < 21; ++j) m->m_pIndex[j].price = 120 - j - (up ? 1 : 0);
    up = !up;
    m->RealignShaIo(&kos);
    benchmark::ClobberMemory();
  }
  // The time of one watch's re-alignment.
  state.counters["per_watch"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  sha_delete(kCode);
}
BENCHMARK(BM_RealignShifted)->Arg(1)->Arg(4)->Arg(16);

// For comparison: copying the whole watch and looking every price up in
// the copy, once per watch.
void BM_RealignWholeCopy(benchmark::State& state) {
  TStockHogaModule* m = Book(static_cast<int>(state.range(0)));
  // Allocated once outside the loop, so the timing covers the copying and not the allocation.
  auto copy = std::make_unique<SHA_IO>();
  for (auto _ : state) {
    for (int w = 0; w < m->m_pIoList->Count; ++w) {
      auto* io = static_cast<SHA_IO*>(m->m_pIoList->GetItem(w));
      // The lookups below must read from a copy: slots are overwritten in order, and a later slot
      // may need a record that an earlier step has already replaced.
      std::memcpy(copy.get(), io, sizeof(SHA_IO));
      for (int j = 0; j < 30; ++j) {
        const SHA_IO_PRICE* from =
            m->GetShaIoPrice(copy.get(), m->m_pIndex[j].price);
        if (from != nullptr) {
          io->io_price[j] = *from;
        } else {
          // A price the watch did not hold gets an empty record that still carries its code, price
          // and filter.
          std::memset(&io->io_price[j], 0, sizeof(SHA_IO_PRICE));
          io->io_price[j].code = io->code;
          io->io_price[j].price = m->m_pIndex[j].price;
          io->io_price[j].filter = io->filter;
        }
      }
    }
    benchmark::ClobberMemory();
  }
  sha_delete(kCode);
}
BENCHMARK(BM_RealignWholeCopy)->Arg(1)->Arg(4)->Arg(16);

// ---- queries ----

template <class Fn>
void RunQuery(benchmark::State& state, Fn fn) {
  // Book(1) makes the watch with filter 100 and handle 1, the pair the watch queries below must
  // ask for.
  TStockHogaModule* m = Book(1);
  MarkPacket(m);
  for (int j = 0; j < 30; ++j) {  // some flows for the watch summaries
    SHA_IO* io = sha_io_get(kCode, 100, 1);
    io->io_price[j].flow_cnt = 50;
    // The first field alternates between 2 and -2, and the third falls from 0 to -1960 in steps of
    // 40.
    for (int k = 0; k < 50; ++k)
      io->io_price[j].flow[k] = SHA_IO_FLOW{k % 2 ? -2 : 2, 1, -(k * 40), k};
  }
  for (auto _ : state) benchmark::DoNotOptimize(fn());
  sha_delete(kCode);
}

void BM_PowerRange(benchmark::State& s) {
  SHA_POWER out;
  RunQuery(s, [&] { return sha_get_power_range(kCode, 500, 10, &out); });
}
void BM_Power(benchmark::State& s) {
  SHA_POWER out;
  RunQuery(s, [&] { return sha_get_power(kCode, 500, &out); });
}
void BM_PowerRatio(benchmark::State& s) {
  RunQuery(s, [&] { return sha_get_power_ratio(kCode, 500); });
}
void BM_PowerRangeRatio(benchmark::State& s) {
  RunQuery(s, [&] { return sha_get_power_range_ratio(kCode, 500, 5); });
}
void BM_PowerPercent(benchmark::State& s) {
  SHA_POWER out;
  RunQuery(s, [&] {
    sha_get_power_percent(kCode, 500, 10, &out);
    // The export returns nothing, so one output field serves as the value that DoNotOptimize keeps
    // alive.
    return out.power_item[0].power;
  });
}
void BM_MaxFilter(benchmark::State& s) {
  RunQuery(s, [&] { return sha_get_max_filter(kCode, 5); });
}
void BM_MaxBold(benchmark::State& s) {
  RunQuery(s, [&] { return sha_get_max_bold(kCode, 5, 1); });
}
void BM_Distribution(benchmark::State& s) {
  int bounds[] = {100, 500, 1000, 1500};
  SHA_DIST_ITEM out[5];
  RunQuery(s, [&] { return sha_get_distribution(kCode, bounds, 4, out); });
}
void BM_IoGetPower(benchmark::State& s) {
  SHA_IO_POWER rec{};
  rec.min_qty = 100;
  RunQuery(s, [&] { return sha_io_get_power(kCode, 100, 1, &rec); });
}
void BM_IoPowerRatio(benchmark::State& s) {
  RunQuery(s, [&] { return sha_get_io_power_ratio(kCode, 100, 10, 1); });
}
void BM_ChGetPower(benchmark::State& s) {
  SHA_IO_POWER rec{};
  rec.min_qty = 100;
  RunQuery(s, [&] { return sha_ch_get_power(kCode, 100, 1, &rec); });
}
void BM_ChPowerRatio(benchmark::State& s) {
  RunQuery(s, [&] { return sha_get_ch_power_ratio(kCode, 100, 10, 1); });
}
BENCHMARK(BM_PowerRange);
BENCHMARK(BM_Power);
BENCHMARK(BM_PowerRatio);
BENCHMARK(BM_PowerRangeRatio);
BENCHMARK(BM_PowerPercent);
BENCHMARK(BM_MaxFilter);
BENCHMARK(BM_MaxBold);
BENCHMARK(BM_Distribution);
BENCHMARK(BM_IoGetPower);
BENCHMARK(BM_IoPowerRatio);
BENCHMARK(BM_ChGetPower);
BENCHMARK(BM_ChPowerRatio);

// ---- packets ----

// Quotes alternating between two books that differ at every price, with a
// shift of the whole book every eighth packet so levels vanish and arrive
// (bench/FlowQuotes.h).
void BM_QuotePacket(benchmark::State& state) {
  const shabench::FlowQuotes quotes(static_cast<int>(state.range(0)));
  int k = 0;
  for (auto _ : state) k = quotes.Send(k);
}
BENCHMARK(BM_QuotePacket)->Arg(0)->Arg(1)->Arg(4)->Arg(16);

// The same packets when nothing in them is large enough for any watch.
void BM_QuotePacketQuiet(benchmark::State& state) {
  const shabench::FlowQuotes quotes(static_cast<int>(state.range(0)), 100000);
  int k = 0;
  for (auto _ : state) k = quotes.Send(k);
}
BENCHMARK(BM_QuotePacketQuiet)->Arg(1)->Arg(4)->Arg(16);

}  // namespace

int main(int argc, char** argv) {
  return shabench::RunWithRatios(argc, argv,
                                 {{"BM_QuotePacket/1", "BM_QuotePacket/0", 0},
                                  {"BM_QuotePacket/4", "BM_QuotePacket/0", 2},
                                  {"BM_QuotePacket/16", "BM_QuotePacket/0", 4},
                                  {"BM_QuotePacketQuiet/4", "BM_QuotePacket/0", 2},
                                  {"BM_QuotePacketQuiet/16", "BM_QuotePacket/0", 4}});
}
