// The time of every library call over the simulated market day (as
// sha-sim --day makes it: 2,700 stocks and a future, own orders on 300 of
// them; --own-instruments -1 puts them on all), replayed from memory through
// the library as a host loads it, on one pinned processor. Per export it
// prints the count, p50, p99, p99.9, p99.99 and max, the calls per second
// spent inside the library, and the replay's own packets per second.
//
// Several libraries given with --lib are replayed in turn, run after run,
// on the same capture: the before and after of a change measured in one
// run, as ratios.
//
// Before each replay the processor is watched for a few seconds with
// nothing to do (MachineGaps.h): how often the machine takes it away, and
// so how many of the run's calls such a gap may have landed in. The rarest
// percentiles are the machine's where that share passes them.
//
//   day_latency [--lib PATH]... [--runs N] [--cpu N] [--no-flow]
//               [--seconds N] [--own-instruments N] [--no-estimate]
//               [--json]
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MachineGaps.h"
#include "formats/CaptureIo.h"
#include "replay/Replayer.h"
#include "sim/Simulator.h"

namespace {

struct Figures {
  double calls_per_s = 0, packets_per_s = 0;
  double hoga_p50 = 0, hoga_p99 = 0, hoga_p999 = 0, hoga_p9999 = 0;
  double real_p50 = 0;
  double gaps_per_s = 0;
  double hit_share = 0;  // of the calls, that a machine gap may land in
};

// Long enough to see a few hundred gaps on a shared machine; the day's
// replay takes tens of seconds.
constexpr double kGapSeconds = 2;
constexpr uint32_t kGapNs = 10000;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

int Usage() {
  std::fprintf(stderr,
               "usage: day_latency [--lib PATH]... [--runs N] [--cpu N] "
               "[--no-flow] [--seconds N] [--own-instruments N] "
               "[--no-estimate] [--json]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> libs;
  int runs = 3, cpu = 7;
  bool flow = true, json = false, estimate = true;
  shasim::Config c;  // sha-sim --day
  c.stocks = 2700;
  c.futures = 1;
  c.seconds = 23400;
  c.events_per_second = 0.1;
  c.own_instruments = 300;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--no-flow") {
      flow = false;
    } else if (a == "--no-estimate") {
      estimate = false;
    } else if (a == "--json") {
      json = true;
    } else if (v == nullptr) {
      return Usage();
    } else if (a == "--lib") {
      libs.push_back(argv[++i]);
    } else if (a == "--runs") {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--cpu") {
      cpu = std::atoi(argv[++i]);
    } else if (a == "--seconds") {
      c.seconds = std::atoi(argv[++i]);
    } else if (a == "--own-instruments") {
      c.own_instruments = std::atoi(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (libs.empty()) libs.push_back(sharep::DefaultLibraryPath());

  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0)
    std::fprintf(stderr, "could not pin to processor %d; running unpinned\n",
                 cpu);

  std::vector<uint8_t> bytes;
  {
    shacap::Writer writer(&bytes);
    shasim::Simulator(c).Run(&writer, nullptr);
    writer.Finish();
  }
  std::fprintf(stderr, "simulated day: %.0f MB of capture in memory\n",
               static_cast<double>(bytes.size()) / 1e6);

  std::vector<std::vector<Figures>> figures(libs.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t l = 0; l < libs.size(); ++l) {
      sharep::ReplayOptions opt;
      opt.library = libs[l];
      opt.flow = flow;
      opt.latency = true;
      opt.estimate = estimate;
      sharep::Replayer replayer(opt);
      std::string error;
      if (!replayer.Load(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
      const shabench::MachineGaps gaps =
          shabench::MeasureGaps(kGapSeconds, kGapNs);
      shacap::Reader reader(bytes.data(), bytes.size());
      const auto t0 = std::chrono::steady_clock::now();
      replayer.Run(&reader, nullptr, "the simulated day",
                   [](const sharep::Report&) {});
      const double secs = std::chrono::duration<double>(
                              std::chrono::steady_clock::now() - t0)
                              .count();
      const sharep::CallLatency& lat = replayer.latency();
      Figures f;
      f.calls_per_s = lat.inside_seconds() > 0
                          ? static_cast<double>(lat.calls()) /
                                lat.inside_seconds()
                          : 0;
      f.packets_per_s =
          secs > 0 ? static_cast<double>(replayer.packets()) / secs : 0;
      for (const auto& r : lat.Rows()) {
        if (r.name == "sha_set_hoga") {
          f.hoga_p50 = r.p50;
          f.hoga_p99 = r.p99;
          f.hoga_p999 = r.p999;
          f.hoga_p9999 = r.p9999;
        } else if (r.name == "sha_set_real") {
          f.real_p50 = r.p50;
        }
      }
      // A gap lands in a call with the share of the time spent in calls.
      f.gaps_per_s = gaps.per_second();
      f.hit_share = lat.calls() > 0 ? gaps.per_second() *
                                          lat.inside_seconds() /
                                          static_cast<double>(lat.calls())
                                    : 0;
      figures[l].push_back(f);
      std::printf("run %d, %s, %s, estimate %s: replay %.0f packets/s\n",
                  run + 1, libs[l].c_str(),
                  flow ? "flow watches" : "no flow watches",
                  estimate ? "on" : "off", f.packets_per_s);
      std::printf(
          "machine: %.0f gaps/s of at least %u us (median %.1f us, max "
          "%.1f us), %.2f%% of the time; one in %.0f calls may hold one\n",
          gaps.per_second(), kGapNs / 1000, gaps.p50_ns / 1e3,
          gaps.max_ns / 1e3, 100 * gaps.stolen,
          f.hit_share > 0 ? 1 / f.hit_share : 0);
      const std::string s = json ? lat.RenderJson() : lat.RenderText();
      std::fwrite(s.data(), 1, s.size(), stdout);
      std::fflush(stdout);
    }
  }

  std::printf("medians of %d runs\n", runs);
  std::printf("%-44s %10s %10s %7s %7s %7s %7s %8s\n", "library",
              "calls/s", "packets/s", "p99/50", "p999/50", "p9999/50",
              "real/hg", "gap-hit");
  for (std::size_t l = 0; l < libs.size(); ++l) {
    auto med = [&](double Figures::*m, double Figures::*d) {
      std::vector<double> v;
      for (const Figures& f : figures[l])
        v.push_back(d == nullptr ? f.*m : (f.*d > 0 ? f.*m / f.*d : 0));
      return Median(v);
    };
    std::printf("%-44s %10.0f %10.0f %7.1f %7.1f %7.1f %7.1f %7.3f%%\n",
                libs[l].c_str(), med(&Figures::calls_per_s, nullptr),
                med(&Figures::packets_per_s, nullptr),
                med(&Figures::hoga_p99, &Figures::hoga_p50),
                med(&Figures::hoga_p999, &Figures::hoga_p50),
                med(&Figures::hoga_p9999, &Figures::hoga_p50),
                med(&Figures::real_p50, &Figures::hoga_p50),
                100 * med(&Figures::hit_share, nullptr));
  }
  return 0;
}
