// Instructions per packet, the figure a noisy machine cannot blur: runs one
// benchmark scenario and counts, under callgrind, only the packets the
// benchmark times. scripts/packet-instructions.sh runs every scenario and
// prints instructions per packet.
//
//   valgrind --tool=callgrind --collect-atstart=no
//       packet_instructions stock-quote|watches-4|quiet-4|orders-10|orders-0
//       |orders-10-no-estimate|orders-0-no-estimate|real-10|real-8000
//       |real-10-no-estimate|real-8000-no-estimate [packets]
//
// The real-N scenarios count own-order events (sha_set_real) instead of
// packets: with N open orders registered, an acceptance of a new order
// and the fill that ends it, in turn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "bench/FlowQuotes.h"
#include "bench/OwnOrderBook.h"
#include "bench/StockStream.h"
#include "sha.h"
#include "sha_gubun.h"

namespace {

// Kept out of line, so that the collection starts and stops exactly around
// the call into the library.
[[gnu::noinline]] void Counted(_sha_hoga_packet* packet) {
  CALLGRIND_TOGGLE_COLLECT;
  sha_set_hoga(packet);
  CALLGRIND_TOGGLE_COLLECT;
}

// The stock quotes of the order-book benchmark's stream (BM_StockQuote).
long StockQuotes(long packets) {
  const auto& stream = shabench::Stream(10);
  sha_create(shabench::kStockCode, nullptr);
  std::size_t at = 0;
  for (; at < shabench::kWarmup; ++at) shabench::Send(stream[at], false);
  long counted = 0;
  for (; counted < packets && at < stream.size(); ++at) {
    if (stream[at].trade) {
      shabench::Send(stream[at], false);
      continue;
    }
    shabench::Packet copy = stream[at];
    Counted(&copy.quote);
    ++counted;
  }
  return counted;
}

// The flow benchmark's quote packet with four watches (BM_QuotePacket/4),
// or with four that nothing in the packets reaches (BM_QuotePacketQuiet/4).
long FourWatches(long packets, int step) {
  const shabench::FlowQuotes quotes(4, step);
  int k = 0;
  for (int i = 0; i < 64; ++i) k = quotes.Send(k);
  for (long i = 0; i < packets; ++i) {
    // As FlowQuotes::Send, with only the library's call counted.
    _sha_hoga_packet copy = quotes.Packet(k);
    Counted(&copy);
    k = (k + 1) % shabench::FlowQuotes::kPackets;
  }
  return packets;
}

// The tracking benchmark's quote packet with ten registered orders, five of
// the instrument (BM_QuotePacket/10/1), or with none (BM_QuotePacket/0/1);
// with the queue-position estimate on, as by default, or off, to tell the
// tracking's own cost.
long TrackedQuotes(long packets, int orders, bool estimate) {
  sha_set_queue_estimate(estimate ? 1 : 0);
  shabench::Setup(orders, true);
  _sha_hoga_packet a = shabench::TrackedQuote(100100, 200);
  _sha_hoga_packet b = shabench::TrackedQuote(100101, 210);
  for (int i = 0; i < 64; ++i) sha_set_hoga(i % 2 ? &a : &b);
  for (long i = 0; i < packets; ++i) Counted(i % 2 ? &a : &b);
  return packets;
}

[[gnu::noinline]] void CountedEvent(SHA_REAL_INFO* event) {
  CALLGRIND_TOGGLE_COLLECT;
  sha_set_real(event);
  CALLGRIND_TOGGLE_COLLECT;
}

SHA_REAL_INFO Event(const char* gubun, int ord_no, int qty, int time) {
  SHA_REAL_INFO e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.account, shabench::kAccount, 11);
  std::strcpy(e.gubun, gubun);
  e.code = shabench::kTrackedCode;
  e.order_gubun = SHA_ORDER_NEW;
  e.ord_no = ord_no;
  e.price = 5000;
  e.order_qty = e.jj_qty = qty;
  e.che_qty = qty;
  e.rcv_time = time;
  return e;
}

// Own-order events with `orders` open orders registered (the tracking
// benchmarks' registry): an order accepted, then filled whole, and again.
long OwnEvents(long events, int orders, bool estimate) {
  sha_set_queue_estimate(estimate ? 1 : 0);
  shabench::Setup(orders, true);
  _sha_hoga_packet q = shabench::TrackedQuote(100100, 200);
  sha_set_hoga(&q);
  long counted = 0;
  for (int no = orders + 1; counted < events; ++no) {
    SHA_REAL_INFO accept = Event(SHA_GUBUN_JUBSU, no, 10, 100200);
    SHA_REAL_INFO fill = Event(SHA_GUBUN_CHEGYUL, no, 10, 100201);
    CountedEvent(&accept);
    CountedEvent(&fill);
    counted += 2;
  }
  return counted;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scenario = argc > 1 ? argv[1] : "";
  const long packets = argc > 2 ? std::atol(argv[2]) : 2000;
  long counted = -1;
  if (scenario == "stock-quote") counted = StockQuotes(packets);
  if (scenario == "watches-4") counted = FourWatches(packets, 100);
  if (scenario == "quiet-4") counted = FourWatches(packets, 100000);
  if (scenario == "orders-10") counted = TrackedQuotes(packets, 10, true);
  if (scenario == "orders-0") counted = TrackedQuotes(packets, 0, true);
  if (scenario == "orders-10-no-estimate")
    counted = TrackedQuotes(packets, 10, false);
  if (scenario == "orders-0-no-estimate")
    counted = TrackedQuotes(packets, 0, false);
  if (scenario == "real-10") counted = OwnEvents(packets, 10, true);
  if (scenario == "real-8000") counted = OwnEvents(packets, 8000, true);
  if (scenario == "real-10-no-estimate")
    counted = OwnEvents(packets, 10, false);
  if (scenario == "real-8000-no-estimate")
    counted = OwnEvents(packets, 8000, false);
  if (counted < 0) {
    std::fprintf(stderr,
                 "usage: packet_instructions "
                 "stock-quote|watches-4|quiet-4|orders-10|orders-0|"
                 "orders-10-no-estimate|orders-0-no-estimate|real-10|"
                 "real-8000|real-10-no-estimate|real-8000-no-estimate "
                 "[packets]\n");
    return 2;
  }
  std::printf("%s: %ld packets counted\n", scenario.c_str(), counted);
  return 0;
}
