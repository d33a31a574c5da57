// What recording the host's calls costs on a market day's feed: the first
// quarter hour of the simulator's day (2,700 stocks and a future, own orders
// on 300 of them), replayed call by call from a fresh engine in three ways:
//
//   direct    the engine's own packet operations, as the exports reach
//             them, without the recording hook (the yardstick; the few own-
//             order events and registrations still pass theirs);
//   off       through the exports with recording off: one branch per call;
//   on        through the exports, recording into a file (the final flush
//             and close included).
//
// Each runs without flow watches and with one on every instrument, as
// sha-replay opens them. The time per packet is the replay's time divided
// by the packets in it, on the clock and in processor time (the process's
// own, which other programs on a busy machine disturb less; the replay
// runs in one thread, and the system's time for the writes is included);
// compare the medians of one run as ratios:
//
//   capture_bench --benchmark_repetitions=5
//                 --benchmark_report_aggregates_only=true
//
// and count instructions with
//
//   valgrind --tool=callgrind capture_bench --once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/CaptureIo.h"
#include "engine/ShaEngine.h"
#include "sha.h"
#include "sim/Simulator.h"
#include "support/FreshEngine.h"

namespace {

using shacap::Kind;

enum Mode { kDirect, kOff, kOn };

const std::vector<shacap::Record>& Day() {
  static const std::vector<shacap::Record> records = [] {
    shasim::Config c;  // as sha-sim --day, a quarter of an hour of it
    c.stocks = 2700;
    c.futures = 1;
    c.seconds = 900;
    c.events_per_second = 0.1;
    c.own_instruments = 300;
    std::vector<std::uint8_t> bytes;
    shacap::Writer writer(&bytes);
    shasim::Simulator(c).Run(&writer, nullptr);
    writer.Finish();
    shacap::Reader reader(bytes.data(), bytes.size());
    std::vector<shacap::Record> out;
    shacap::ReadAll(&reader, &out);
    return out;
  }();
  return records;
}

template <class T>
T Copy(const shacap::Record& r) {
  T v;
  std::memcpy(&v, r.payload.data(), sizeof v);
  return v;
}

// One call as the host makes it: packets are copied, as a host fills a
// fresh one, since the library writes into them.
void Call(const shacap::Record& r, Mode mode, bool watch) {
  TShaEngine& engine = TheEngine();
  const bool direct = mode == kDirect;
  switch (r.kind) {
    case Kind::kCreateByHandle: {
      int v[2];
      std::memcpy(v, r.payload.data(), sizeof v);
      sha_create_by_handle(v[0], v[1]);
      if (watch) sha_io_create(v[0], 100, 0x5E9);
      break;
    }
    case Kind::kHoga: {
      auto p = Copy<_sha_hoga_packet>(r);
      if (!direct) {
        sha_set_hoga(&p);
        break;
      }
      p.hoga_time = p.time;
      engine.UpdateHoga(&p);
      break;
    }
    case Kind::kSise: {
      auto p = Copy<_sha_sise_packet>(r);
      direct ? engine.UpdateSise(&p) : sha_set_sise(&p);
      break;
    }
    case Kind::kFoHoga:
    case Kind::kFoSise: {
      auto p = Copy<_sha_fo_hoga_packet>(r);
      if (!direct) {
        (r.kind == Kind::kFoHoga ? sha_set_fo_hoga : sha_set_fo_sise)(&p);
        break;
      }
      p.hoga_time = p.time;
      r.kind == Kind::kFoHoga ? engine.UpdateFOHoga(&p)
                              : engine.UpdateFOSise(&p);
      break;
    }
    case Kind::kReal: {
      auto e = Copy<SHA_REAL_INFO>(r);
      direct ? engine.SetReal(&e) : sha_set_real(&e);
      break;
    }
    default:
      break;
  }
}

struct Seconds {
  double wall = 0;
  double cpu = 0;  // -1 when the recording failed
};

// Replays the slice once from a fresh engine.
Seconds ReplayOnce(Mode mode, bool watch, const std::string& path) {
  shatest::RebuildEngine();
  std::remove(path.c_str());
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  if (mode == kOn && sha_capture_start(path.c_str()) != 1) return {-1, -1};
  for (const auto& r : Day()) Call(r, mode, watch);
  if (mode == kOn && sha_capture_stop() != 1) return {-1, -1};
  Seconds s;
  s.cpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  s.wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  return s;
}

// One function per way, so that an instruction count (callgrind) can tell
// them apart by their inclusive cost.
[[gnu::noinline]] Seconds ReplayDirect(bool w, const std::string& p) {
  return ReplayOnce(kDirect, w, p);
}
[[gnu::noinline]] Seconds ReplayOff(bool w, const std::string& p) {
  return ReplayOnce(kOff, w, p);
}
[[gnu::noinline]] Seconds ReplayOn(bool w, const std::string& p) {
  return ReplayOnce(kOn, w, p);
}

Seconds Replay(Mode mode, bool watch, const std::string& path) {
  switch (mode) {
    case kDirect:
      return ReplayDirect(watch, path);
    case kOff:
      return ReplayOff(watch, path);
    default:
      return ReplayOn(watch, path);
  }
}

std::string CapturePath() {
  return (std::filesystem::temp_directory_path() / "sha-capture-bench.cap")
      .string();
}

// The three ways take turns within every iteration, so a machine that
// slows down or speeds up in between moves all three alike and the ratios
// hold.
void BM_DayReplay(benchmark::State& state) {
  const bool watch = state.range(0) != 0;
  std::size_t packets = 0;
  for (const auto& r : Day()) packets += shacap::IsPacket(r.kind) ? 1 : 0;
  const std::string path = CapturePath();
  double secs[3] = {}, cpu[3] = {};
  int turn = 0;
  for (auto _ : state) {
    double total = 0;
    for (int k = 0; k < 3; ++k) {
      const Mode mode = static_cast<Mode>((turn + k) % 3);
      const Seconds t = Replay(mode, watch, path);
      if (t.cpu < 0) {
        state.SkipWithError(sha_capture_error());
        return;
      }
      secs[mode] += t.wall;
      cpu[mode] += t.cpu;
      total += t.wall;
    }
    ++turn;
    state.SetIterationTime(total);
  }
  const double n =
      static_cast<double>(packets) * static_cast<double>(state.iterations());
  state.counters["direct_us"] = 1e6 * secs[kDirect] / n;
  state.counters["off_us"] = 1e6 * secs[kOff] / n;
  state.counters["on_us"] = 1e6 * secs[kOn] / n;
  state.counters["off/direct"] = secs[kOff] / secs[kDirect];
  state.counters["on/off"] = secs[kOn] / secs[kOff];
  state.counters["cpu_direct_us"] = 1e6 * cpu[kDirect] / n;
  state.counters["cpu_off_us"] = 1e6 * cpu[kOff] / n;
  state.counters["cpu_on_us"] = 1e6 * cpu[kOn] / n;
  state.counters["cpu_off/direct"] = cpu[kOff] / cpu[kDirect];
  state.counters["cpu_on/off"] = cpu[kOn] / cpu[kOff];
  // Recording the last replay again gives the size of what it wrote.
  ReplayOnce(kOn, watch, path);
  state.counters["bytes_per_packet"] =
      static_cast<double>(std::filesystem::file_size(path)) /
      static_cast<double>(packets);
  std::remove(path.c_str());
  state.counters["packets"] = static_cast<double>(packets);
  state.SetLabel(watch ? "watched" : "no watches");
}

BENCHMARK(BM_DayReplay)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

}  // namespace

// --once replays the slice once each way, without watches, and prints the
// times: for running under valgrind --tool=callgrind.
int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--once") {
    const std::string path = CapturePath();
    Day();
    for (Mode mode : {kDirect, kOff, kOn})
      std::printf("%d: %.3f s\n", mode, Replay(mode, false, path).wall);
    std::remove(path.c_str());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
