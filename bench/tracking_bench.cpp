// What own-order tracking adds to a stock quote packet, with 10, 1,000 and
// 10,000 registered open orders of which only a few belong to the packet's
// instrument; with the registry grouped by code and with the plain walk;
// and a quote packet while thousands of accepted orders await their event.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/ShaEngine.h"
#include "sha.h"

namespace {

constexpr int kCode = 10123400;
constexpr int kOwnOrders = 5;  // orders of the packet's instrument
constexpr char kAccount[] = "12345678901";

_sha_hoga_packet Packet(int time, int bump) {
  _sha_hoga_packet p;
  std::memset(&p, 0, sizeof p);
  p.code = kCode;
  p.time = time;
  for (int k = 0; k < 10; ++k) {
    p.hoga[k].medo_price = 5000 + k * 10;
    p.hoga[k].mesu_price = 4990 - k * 10;
    p.hoga[k].medo_qty = 1000 + k * 100 + bump;
    p.hoga[k].mesu_qty = 1000 + k * 100 + bump;
  }
  return p;
}

// A fresh engine state: one traded instrument with a built book, and
// `orders` open orders, kOwnOrders of them at its prices and the rest
// spread over instruments that have no module.
void Setup(int orders, bool indexed) {
  TShaEngine& engine = TheEngine();
  sha_delete(kCode);
  engine.ClearList(engine.m_pMiche);
  engine.m_micheIndex.SetEnabled(indexed);
  sha_create(kCode, nullptr);
  for (int t = 0; t < 20; ++t) {
    _sha_hoga_packet p = Packet(100000 + t, t * 10);
    sha_set_hoga(&p);
  }
  std::vector<SHA_MICHE_INFO> list(static_cast<std::size_t>(orders));
  for (int i = 0; i < orders; ++i) {
    SHA_MICHE_INFO& m = list[static_cast<std::size_t>(i)];
    std::memset(&m, 0, sizeof m);
    std::memcpy(m.account, kAccount, 11);
    const bool own = i < kOwnOrders;
    m.code = own ? kCode : 10200000 + i % 500;
    m.ord_no = i + 1;
    m.price = own ? 5000 + (i % 10) * 10 : 5000;
    m.order_qty = m.che_remn_qty = 10;
    m.rcv_time = 100005 + i % 10;
  }
  if (orders > 0) sha_set_miche(kAccount, orders, list.data());
}

// Two packets taking turns: each adds or cancels 10 at every price.
void BM_QuotePacket(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)), state.range(1) != 0);
  _sha_hoga_packet a = Packet(100100, 200);
  _sha_hoga_packet b = Packet(100101, 210);
  bool flip = false;
  for (auto _ : state) {
    sha_set_hoga(flip ? &a : &b);
    flip = !flip;
  }
  // The levels fill up to their 500 entries as the run goes on, so the
  // walks over them are at their longest.
  state.counters["entries_at_best_ask"] =
      sha_get_price(kCode, 5000)->detail_cnt;
  state.counters["orders"] = static_cast<double>(state.range(0));
  state.counters["indexed"] = static_cast<double>(state.range(1));
}

// The tracking steps alone, as the quote path runs them.
void BM_TrackingOnly(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)), state.range(1) != 0);
  TShaEngine& engine = TheEngine();
  for (auto _ : state) {
    engine.InspectSeqNo(kCode, 100100);
    engine.SetMySeqNo(kCode);
  }
  state.counters["orders"] = static_cast<double>(state.range(0));
  state.counters["indexed"] = static_cast<double>(state.range(1));
}

// A quote packet while the accepted-order list holds `accepted` records of
// other instruments, all stamped with their first quote. With waiting 1
// the newest one, with 2 the oldest, waits for a quote that never comes:
// a walk starts at the first record left waiting, so with the oldest
// waiting every packet walks the whole list, as every packet once did.
void BM_QuoteWithAcceptedOrders(benchmark::State& state) {
  Setup(0, true);
  TShaEngine& engine = TheEngine();
  engine.ClearList(engine.m_pOrder);
  engine.ClearList(engine.m_pJubsu);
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
  _sha_hoga_packet a = Packet(100100, 200);
  _sha_hoga_packet b = Packet(100101, 210);
  bool flip = false;
  for (auto _ : state) {
    sha_set_hoga(flip ? &a : &b);
    flip = !flip;
  }
  state.counters["accepted"] = static_cast<double>(engine.m_pJubsu->Count);
  state.counters["waiting"] = waiting;
  engine.ClearList(engine.m_pJubsu);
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

}  // namespace

BENCHMARK_MAIN();
