// Writes a simulated session as a capture, with its ground truth beside it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/CommandLine.h"
#include "formats/OptionValues.h"
#include "sim/Simulator.h"

namespace {

// Gives main its exit status 2 for wrong usage and for --help alike, while failures to open or
// write a file return 1.
int Usage() {
  std::fprintf(
      stderr,
      "usage: sha-sim [options] CAPTURE [TRUTH]\n"
      "  --seed N           session seed (1)\n"
      "  --profile default|thin  the order flow: deep queues of large orders\n"
      "                     (default), or as real flow at one-cent ticks:\n"
      "                     one or two orders a price, round lots, rare\n"
      "                     partial cancellations; give it before the\n"
      "                     options it sets (--partial 0.01 --amend 0.03)\n"
      "  --stocks N         stocks (1)\n"
      "  --futures N        futures contracts (1)\n"
      "  --options N        options series (0)\n"
      "  --seconds N        length of the session (60); 23400 is a whole day\n"
      "  --start HHMMSS     time of the first packet (090000)\n"
      "  --rate X           mean events per second per instrument (4)\n"
      "  --cancel head|uniform|back|mixed\n"
      "                     where cancellations strike a queue (back): its\n"
      "                     head, anywhere alike, mostly the back, or per\n"
      "                     instrument a bias drawn from --cancel-bias\n"
      "  --cancel-bias LO:HI  range of the instruments' biases under mixed,\n"
      "                     -1 (back) < LO <= HI < 1 (head) (-0.95:0.95)\n"
      "  --partial X        chance a cancellation only reduces its order (0.2)\n"
      "  --round-lots X     share of order sizes snapped to 1, 5, 10, 50, 100,\n"
      "                     ... lots, and of cut orders left at one (0)\n"
      "  --amend X          share of events moving an order to another price\n"
      "                     (0.04)\n"
      "  --own-instruments N  instruments carrying own orders (all)\n"
      "  --own-max N        own orders resting at once per instrument (3)\n"
      "  --own-rate X       chance per event of an own-order action (0.02)\n"
      "  --own-split-fills X  chance an own fill comes as two in one second (0)\n"
      "  --host-order-calls   own orders also sent and accepted as a host does\n"
      "  --day              2,700 stocks for 23,400 seconds\n"
      "  --lobster DIR      also the first instrument's order flow, as\n"
      "                     DIR/sim_message_50.csv, DIR/sim_orderbook_50.csv\n"
      "                     and its own orders as DIR/sim_own.txt, lines\n"
      "                     \"ID ORD_NO\"\n"
      "  --stats FILE       the flow's statistics on the true books\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  shasim::Config c;
  const char* capture = nullptr;
  const char* truth = nullptr;
  std::string lobster, stats;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the loop index by address so that the option's value is not read again as an argument
    // of its own. Each branch calls it at most once.
    auto value = [&] { return shacap::OptionValue(argc, argv, &i); };
    // Options are applied from left to right straight into the configuration, so when two of them
    // set the same field the later one wins. Range checks wait until the loop has ended and look
    // at the final values.
    if (a == "--seed")
      c.seed = shacap::CountOption(a, value());
    else if (a == "--stocks")
      c.stocks = shacap::IntOption(a, value());
    else if (a == "--futures")
      c.futures = shacap::IntOption(a, value());
    else if (a == "--options")
      c.options = shacap::IntOption(a, value());
    else if (a == "--seconds")
      c.seconds = shacap::IntOption(a, value());
    else if (a == "--start")
      c.start_time = shacap::TimeOption(a, value());
    else if (a == "--rate")
      c.events_per_second = shacap::RealOption(a, value());
    else if (a == "--own-instruments")
      c.own_instruments = shacap::IntOption(a, value());
    else if (a == "--own-max")
      c.own_max = shacap::IntOption(a, value());
    else if (a == "--own-rate")
      c.own_rate = shacap::RealOption(a, value());
    else if (a == "--own-split-fills")
      c.own_split_fills = shacap::RealOption(a, value());
    else if (a == "--profile") {
      if (!shasim::ParseProfile(value(), &c.profile)) return Usage();
      // The profile overwrites two fields at the moment it is parsed. "--profile thin --partial
      // 0.5" therefore ends with 0.5, while the reverse order ends with thin::kPartial.
      if (c.profile == shasim::Profile::kThin) {
        c.partial = shasim::thin::kPartial;
        c.amend = shasim::thin::kAmend;
      }
    } else if (a == "--lobster")
      lobster = value();
    else if (a == "--stats")
      stats = value();
    else if (a == "--host-order-calls")
      c.host_order_calls = true;
    else if (a == "--partial")
      c.partial = shacap::RealOption(a, value());
    else if (a == "--round-lots")
      c.round_lots = shacap::RealOption(a, value());
    else if (a == "--amend")
      c.amend = shacap::RealOption(a, value());
    else if (a == "--cancel-bias") {
      if (!shasim::ParseBiasRange(value(), &c.bias_lo, &c.bias_hi))
        return Usage();
    } else if (a == "--cancel") {
      if (!shasim::ParseCancelAt(value(), &c.cancel_at)) return Usage();
    } else if (a == "--day") {
      // A preset of five fields that later options can still change: "--day --stocks 10" simulates
      // 10 stocks, "--stocks 10 --day" simulates 2700. Its 2701 instruments at 0.1 events a second
      // over 23400 seconds average about 6.3 million events.
      c.stocks = 2700;
      c.futures = 1;
      c.seconds = 23400;
      c.events_per_second = 0.1;
      c.own_instruments = 300;
    } else if (a == "-h" || a == "--help") {
      return Usage();
    } else if (!a.empty() && a[0] == '-') {
      // Reached only when no known option matched, and placed before the positional arguments so
      // that a mistyped option is not taken for the capture's name.
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return Usage();
    } else if (!capture) {
      capture = argv[i];
    } else if (!truth) {
      truth = argv[i];
    } else {
      return Usage();
    }
  }
  // A single kind of instrument is enough, since only the sum has to be positive. The shares are
  // tested as !(in range) because a NaN fails every comparison and is rejected that way, where a
  // plain "below 0 or above 1" test would let it pass.
  if (!capture || c.stocks < 0 || c.futures < 0 || c.options < 0 ||
      c.stocks + c.futures + c.options <= 0 || c.seconds <= 0 ||
      c.events_per_second <= 0 || !(c.partial >= 0 && c.partial <= 1) ||
      !(c.round_lots >= 0 && c.round_lots <= 1) ||
      !(c.amend >= 0 && c.amend <= 0.18)) {
    return Usage();
  }
  // Turns the decimal HHMMSS into seconds since midnight. For 93015 the hours are 9, the minutes
  // 930 % 100 = 30 and the seconds 15, which gives 32400 + 1800 + 15 = 34215.
  int start = c.start_time / 10000 * 3600 + c.start_time / 100 % 100 * 60 +
              c.start_time % 100;
  // Minutes and seconds are checked on their own because 90075 would otherwise pass as 9:01:15. A
  // session may end exactly at midnight: a start of 235900 with 60 seconds gives 86340 + 60 =
  // 86400 and is accepted.
  if (c.start_time < 0 || c.start_time % 100 >= 60 ||
      c.start_time / 100 % 100 >= 60 || start + c.seconds > 86400) {
    std::fprintf(stderr, "the session must start and end within one day\n");
    return 2;
  }
  // Opening with "wb" empties an existing capture, so it waits until every option has been
  // checked.
  std::FILE* out = std::fopen(capture, "wb");
  if (!out) {
    std::perror(capture);
    return 1;
  }
  std::FILE* tout = truth ? std::fopen(truth, "wb") : nullptr;
  if (truth && !tout) {
    std::perror(truth);
    return 1;
  }
  shacap::Writer writer(out);
  shasim::TruthSink sink(tout);
  shasim::Simulator sim(c);
  shafmt::FlowStats flow_stats;
  // Takes the statistics object by pointer, so flow_stats is declared first and outlives it. A
  // null pointer stands for no --stats option.
  shafmt::FlowRecorder flow(stats.empty() ? nullptr : &flow_stats);
  // All null at the start, so the closing loop can run over the array even when --lobster was not
  // given.
  std::FILE* flow_files[3] = {};
  if (!lobster.empty()) {
    const char* names[3] = {"/sim_message_50.csv", "/sim_orderbook_50.csv",
                            "/sim_own.txt"};
    for (int k = 0; k < 3; ++k) {
      const std::string path = lobster + names[k];
      // fopen creates the file but not its directory, so DIR must already exist.
      flow_files[k] = std::fopen(path.c_str(), "wb");
      if (!flow_files[k]) {
        std::perror(path.c_str());
        return 1;
      }
    }
    // The feed's integer prices, written as cents of the format's dollars.
    flow.WriteLobster(shasim::InstrumentCode(c, 0), flow_files[0],
                      flow_files[1], flow_files[2], 100);
  }
  // Attached before Run, and only when one of the two outputs was asked for. The simulator tests
  // this pointer when it computes queue positions, and skips that work if there is neither a flow
  // nor a truth sink.
  if (!lobster.empty() || !stats.empty()) sim.SetFlow(&flow);
  shasim::Summary s = sim.Run(&writer, tout ? &sink : nullptr);
  // The error flags are read while the streams are still open, since a stream must not be touched
  // after fclose.
  bool ok = !std::ferror(out) && !flow.failed();
  for (std::FILE* f : flow_files) {
    // fclose stands to the left of && so that it runs even if ok is already false. With the
    // operands swapped, one failure would leave the remaining files unclosed.
    if (f) ok = std::fclose(f) == 0 && ok;
  }
  if (!stats.empty() && !flow_stats.WriteFile(stats)) return 1;
  ok = std::fclose(out) == 0 && ok;
  if (tout) {
    ok = !std::ferror(tout) && ok;
    // Closing can fail although ferror was clear, because it writes out the last buffered bytes.
    // Both results therefore count.
    ok = std::fclose(tout) == 0 && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "write failed\n");
    return 1;
  }
  // Printed only once every file has been closed without error, so this line on stdout means the
  // output is complete.
  std::printf(
      "%llu records (%llu packets), %llu own orders, %llu truth rows, widest "
      "price range %d ticks\n",
      static_cast<unsigned long long>(s.records),
      static_cast<unsigned long long>(s.packets),
      static_cast<unsigned long long>(s.own_orders),
      static_cast<unsigned long long>(s.truth_rows), s.widest_range_ticks);
  return 0;
}
