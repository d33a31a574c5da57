// Instructions per packet, the figure a noisy machine cannot blur: runs one
// benchmark scenario and counts, under callgrind, only the packets the
// benchmark times. scripts/packet-instructions.sh runs every scenario and
// prints instructions per packet.
//
//   valgrind --tool=callgrind --collect-atstart=no
//       packet_instructions stock-quote|watches-4|quiet-4|orders-10|orders-0
//       |orders-10-no-estimate|orders-0-no-estimate [packets]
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
  if (counted < 0) {
    std::fprintf(stderr,
                 "usage: packet_instructions "
                 "stock-quote|watches-4|quiet-4|orders-10|orders-0|"
                 "orders-10-no-estimate|orders-0-no-estimate [packets]\n");
    return 2;
  }
  std::printf("%s: %ld packets counted\n", scenario.c_str(), counted);
  return 0;
}
