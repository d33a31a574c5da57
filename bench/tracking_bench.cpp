// What own-order tracking adds to a stock quote packet, with 10, 1,000 and
// 10,000 registered open orders of which only a few belong to the packet's
// instrument (with the registry grouped by code and with the plain walk);
// a quote packet while thousands of accepted orders await their event; and
// after thousands of orders were sent and accepted.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/OwnOrderBook.h"
#include "bench/RatioMain.h"
#include "engine/ShaEngine.h"
#include "sha.h"

namespace {

using shabench::kAccount;
using shabench::kTrackedCode;
using shabench::Setup;

// Two packets taking turns: each adds or cancels 10 at every price.
void BM_QuotePacket(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)), state.range(1) != 0);
  shabench::QuotesInTurns(state);
  // The levels fill up to their 500 entries as the run goes on, so the
  // walks over them are at their longest.
  state.counters["entries_at_best_ask"] =
      sha_get_price(kTrackedCode, 5000)->detail_cnt;
  state.counters["orders"] = static_cast<double>(state.range(0));
  state.counters["indexed"] = static_cast<double>(state.range(1));
}

// The tracking steps alone, as the quote path runs them.
void BM_TrackingOnly(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)), state.range(1) != 0);
  TShaEngine& engine = TheEngine();
  for (auto _ : state) {
    engine.InspectSeqNo(kTrackedCode, 100100);
    engine.SetMySeqNo(kTrackedCode);
  }
  state.counters["orders"] = static_cast<double>(state.range(0));
  state.counters["indexed"] = static_cast<double>(state.range(1));
}

// A quote packet while the accepted-order list holds `accepted` records of
// other instruments, all stamped with their first quote. With waiting 1
// the newest one, with 2 the oldest, waits for a quote that never comes:
// a walk of the list from its first waiting record would cover all of it
// with the oldest waiting, as every packet's walk once did.
void BM_QuoteWithAcceptedOrders(benchmark::State& state) {
  Setup(0, true);
  TShaEngine& engine = TheEngine();
  engine.ClearList(sha::core::SentList(engine));
  engine.ClearList(sha::core::AcceptedList(engine));
  const int accepted = static_cast<int>(state.range(0));
  const int waiting = static_cast<int>(state.range(1));
  SHA_REAL_INFO e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.account, kAccount, 11);
  e.order_gubun = 1;
  e.org_ord_no = -1;
  e.price = 5000;
  e.order_qty = e.che_remn_qty = 10;
  e.rcv_time = 100000;
  if (waiting == 2) {
    e.code = 10199999;  // an instrument that never quotes
    e.ord_no = accepted + 1;
    sha_set_order(&e);
    sha_set_jubsu(&e);
  }
  for (int i = 0; i < accepted; ++i) {
    e.code = 10200000 + i % 500;
    e.ord_no = i + 1;
    sha_set_order(&e);
    sha_set_jubsu(&e);
  }
  for (int c = 0; c < 500; ++c) engine.InspectSeqNo(10200000 + c, 100001);
  if (waiting == 1) {
    e.code = 10199999;  // an instrument that never quotes
    e.ord_no = accepted + 1;
    sha_set_order(&e);
    sha_set_jubsu(&e);
  }
  shabench::QuotesInTurns(state);
  state.counters["accepted"] =
      static_cast<double>(sha::core::AcceptedList(engine)->Count);
  state.counters["waiting"] = waiting;
  engine.ClearList(sha::core::AcceptedList(engine));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int indexed : {0, 1})
    for (int orders : {0, 10, 1000, 10000}) b->Args({orders, indexed});
}

BENCHMARK(BM_QuotePacket)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackingOnly)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuoteWithAcceptedOrders)
    ->ArgsProduct({{0, 1000, 63999}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// The same two packets after range(0) orders were sent (sha_set_order) and
// accepted (sha_set_jubsu), every hundredth of them in the quoted
// instrument and the rest spread over instruments without a module: the
// timing lists keep what a trading day hands them.
void BM_QuoteAfterSent(benchmark::State& state) {
  Setup(0, true);
  TShaEngine& engine = TheEngine();
  engine.ClearList(sha::core::SentList(engine));
  engine.ClearList(sha::core::AcceptedList(engine));
  const int orders = static_cast<int>(state.range(0));
  for (int i = 0; i < orders; ++i) {
    SHA_REAL_INFO e;
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.account, kAccount, 11);
    e.code = i % 100 == 0 ? kTrackedCode : 10200000 + i % 500;
    e.order_gubun = 1;
    e.org_ord_no = -1;
    e.ord_no = i + 1;
    e.price = 5000;
    e.order_qty = e.che_remn_qty = 10;
    e.rcv_time = 100005;
    sha_set_order(&e);
    sha_set_jubsu(&e);
  }
  shabench::QuotesInTurns(state);
  state.counters["sent"] =
      static_cast<double>(sha::core::SentList(engine)->Count);
  state.counters["accepted"] =
      static_cast<double>(sha::core::AcceptedList(engine)->Count);
  engine.ClearList(sha::core::SentList(engine));
  engine.ClearList(sha::core::AcceptedList(engine));
}
BENCHMARK(BM_QuoteAfterSent)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(64000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return shabench::RunWithRatios(
      argc, argv,
      {{"BM_QuotePacket/10/1", "BM_QuotePacket/0/1", 1.3},
       {"BM_QuotePacket/10000/1", "BM_QuotePacket/0/1", 1.3},
       {"BM_QuotePacket/10/0", "BM_QuotePacket/0/0", 0},
       {"BM_QuotePacket/10000/0", "BM_QuotePacket/0/0", 0},
       {"BM_QuoteAfterSent/1000", "BM_QuoteAfterSent/0", 1.2},
       {"BM_QuoteAfterSent/10000", "BM_QuoteAfterSent/0", 1.2},
       {"BM_QuoteAfterSent/64000", "BM_QuoteAfterSent/0", 1.2}});
}
