// A simulated whole-market day fed through one engine, record by record as
// the simulator makes them: every stock, future and option registered, own
// orders on a few hundred instruments, each sent and accepted as a host
// reports them, flow watches on some. It checks the
// engine's invariants (own-order lists included) every 5 M records and
// prints resident memory each time; at the end it sums up the resident
// memory at the start, the middle and the end, so growth shows. Run it
// under the sanitizers to see that unloading releases everything. Not part
// of the test suite: a full day takes hours.
//
//   soak_market_day [--seconds N] [--stocks N] [--futures N] [--options N]
//                   [--own N] [--watch-every K] [--check-every N] [--seed N]
//                   [--host-order-calls 0|1] [--split-fills X]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/CaptureFormat.h"
#include "formats/CaptureIo.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "sim/Simulator.h"
#include "support/EngineInvariants.h"

namespace {

using shacap::Kind;

// The simulator's settings plus the soak's own two: a flow watch on every watch_every-th created
// instrument, and an invariant check with a memory sample every check_every records.
struct Options {
  shasim::Config sim;
  int watch_every = 10;
  long check_every = 5000000;
};

// Takes the second field of statm, the resident page count, and counts each page as 4096 bytes:
// 25,600 pages give 100 MB. If the file can't be opened or parsed the result is 0.
long ResidentMb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4096 / (1024 * 1024);
}

// Copies a T out of the bytes from offset at. A payload shorter than T leaves the rest zero, a
// longer one is cut, and an offset past the end gives all zeros. Copying also avoids reading a
// struct in place from a buffer position that may not be aligned for it.
template <class T>
T Payload(const std::uint8_t* p, std::size_t len, std::size_t at = 0) {
  T v{};
  if (at < len) std::memcpy(&v, p + at, std::min(sizeof v, len - at));
  return v;
}

// Feeds each record to the library the moment the simulator has written it.
class Feeder {
 public:
  explicit Feeder(const Options& o) : options_(o) {}

  // The chunks follow stdio's buffering, not record borders, so one call may bring half a record
  // or many. Whole records are fed in order and the remainder waits in pending_ for the next call.
  void Bytes(const char* data, std::size_t len) {
    pending_.insert(pending_.end(), data, data + len);
    std::size_t at = 0;
    if (!header_done_) {
      if (pending_.size() < shacap::kFileHeaderSize) return;
      at = shacap::kFileHeaderSize;
      header_done_ = true;
    }
    // at never passes the end of pending_, so the unsigned subtraction can't wrap.
    while (pending_.size() - at >= shacap::kRecordHeaderSize) {
      const auto kind = Payload<std::uint32_t>(pending_.data() + at, 8);
      const auto size = Payload<std::uint32_t>(pending_.data() + at, 8, 4);
      // The record's header stays in pending_ along with its partial payload, so the next call
      // reads kind and size again from the start of the record.
      if (pending_.size() - at - shacap::kRecordHeaderSize < size) break;
      Feed(static_cast<Kind>(kind), pending_.data() + at + 8, size);
      at += shacap::kRecordHeaderSize + size;
    }
    // Erased once per call, after the loop, so the leftover bytes move to the front once and not
    // after every record.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(at));
  }

  void Report(const char* when) {
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_)
            .count();
    TShaEngine& e = TheEngine();
    long cancels = 0;
    for (int i = 0; i < sha::core::ModuleList(e)->Count; ++i)
      cancels += static_cast<const TStockHogaModule*>(
                     sha::core::ModuleList(e)->GetItem(i))
                     ->m_pCancelList->Count;
    std::printf(
        "%-6s records %10ld packets %10ld  %7.1f s  %9.0f rec/s  rss %ld MB"
        "  open %d sent %d accepted %d cancels %ld live orders %zu traces "
        "%zu\n",
        when, records_, packets_, secs, records_ / (secs > 0 ? secs : 1),
        ResidentMb(), sha::core::OpenList(e)->Count,
        sha::core::SentList(e)->Count, sha::core::AcceptedList(e)->Count,
        cancels, sha::core::Links(e).orders.Live(),
        sha::core::Links(e).traces.Live());
    std::fflush(stdout);
  }

  int failures() const { return failures_; }

  // Resident memory at the first check, at the check nearest the middle of
  // the run, and now.
  void Summary() {
    Sample end = Now();
    std::printf("records %ld (%ld packets) in %.1f s\n", end.records,
                packets_, end.secs);
    // A run shorter than check_every has no samples. The end then stands in for start and middle
    // too, and the growth prints as 0. The push comes before the reference and pointer below are
    // taken, since it could invalidate them.
    if (samples_.empty()) samples_.push_back(end);
    const Sample& start = samples_.front();
    const Sample* middle = &samples_.front();
    // Nearest by record count, not by time; a tie keeps the earlier sample. With checks at 5, 10
    // and 15 M and an end at 18 M, half is 9 M and the 10 M sample wins.
    for (const Sample& s : samples_)
      if (std::labs(s.records - end.records / 2) <
          std::labs(middle->records - end.records / 2))
        middle = &s;
    for (const auto& [what, s] :
         {std::pair<const char*, const Sample*>{"start", &start},
          {"middle", middle},
          {"end", &end}})
      std::printf("rss %-6s %5ld MB at record %10ld (%.1f s)\n", what, s->rss_mb,
                  s->records, s->secs);
    std::printf("rss growth start to end: %+ld MB\n",
                end.rss_mb - start.rss_mb);
    std::fflush(stdout);
  }

 private:
  void Feed(Kind kind, const std::uint8_t* p, std::size_t len) {
    // Read before the kind is known but used only for kCreateByHandle; a payload too short for
    // them just yields zeros.
    const int a = Payload<int>(p, len);
    const int b = Payload<int>(p, len, 4);
    switch (kind) {
      case Kind::kCreateByHandle:
        sha_create_by_handle(a, b);
        // With 10, the 1st, 11th, 21st and so on created instruments get a watch. Zero or less
        // turns watches off, and testing that first keeps the modulo from dividing by zero.
        if (options_.watch_every > 0 &&
            instruments_++ % options_.watch_every == 0)
          sha_io_create(a, 100, b);
        break;
      case Kind::kHoga: {
        auto q = Payload<_sha_hoga_packet>(p, len);
        sha_set_hoga(&q);
        ++packets_;
        break;
      }
      case Kind::kSise: {
        auto q = Payload<_sha_sise_packet>(p, len);
        sha_set_sise(&q);
        ++packets_;
        break;
      }
      case Kind::kFoHoga:
      case Kind::kFoSise: {
        // Both kinds carry the same packet struct, so the kind only selects which call receives
        // it.
        auto q = Payload<_sha_fo_hoga_packet>(p, len);
        (kind == Kind::kFoHoga ? sha_set_fo_hoga : sha_set_fo_sise)(&q);
        ++packets_;
        break;
      }
      case Kind::kReal:
      case Kind::kOrder:
      case Kind::kJubsu: {
        auto e = Payload<SHA_REAL_INFO>(p, len);
        (kind == Kind::kReal    ? sha_set_real
         : kind == Kind::kOrder ? sha_set_order
                                : sha_set_jubsu)(&e);
        break;
      }
      default:
        break;
    }
    // Counts every record, including kinds the switch skips. The check runs inside the stream's
    // write callback, so the simulator stands still meanwhile and the engine is seen between two
    // records.
    if (++records_ % options_.check_every == 0) {
      const std::string broken = shatest::CheckEngine();
      if (!broken.empty()) {
        std::printf("invariant broken after record %ld: %s\n", records_,
                    broken.c_str());
        ++failures_;
      }
      Report("check");
      samples_.push_back(Now());
    }
  }

  struct Sample {
    long records;
    long rss_mb;
    double secs;
  };
  Sample Now() const {
    return {records_, ResidentMb(),
            std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                          start_)
                .count()};
  }

  Options options_;
  std::vector<Sample> samples_;
  // Bytes received but not yet fed: at most one incomplete record, or part of the file header,
  // between calls.
  std::vector<std::uint8_t> pending_;
  bool header_done_ = false;
  long records_ = 0;
  long packets_ = 0;
  long instruments_ = 0;
  int failures_ = 0;
  // Set when the Feeder is constructed, so all reported seconds count from just before the
  // simulation starts.
  std::chrono::steady_clock::time_point start_ =
      std::chrono::steady_clock::now();
};

// The stream's write callback; cookie is the Feeder given to fopencookie. It reports the full
// length as written because Bytes keeps whatever it can't feed yet, so stdio has nothing to retry.
ssize_t WriteToFeeder(void* cookie, const char* data, size_t len) {
  static_cast<Feeder*>(cookie)->Bytes(data, len);
  return static_cast<ssize_t>(len);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.sim.stocks = 2700;
  o.sim.futures = 100;
  o.sim.options = 200;
  o.sim.seconds = 23400;
  o.sim.own_instruments = 300;
  o.sim.host_order_calls = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    // Whole numbers only; --split-fills parses its text again with atof, as 0.25 would become 0
    // here.
    const long v = std::atol(argv[i + 1]);
    if (a == "--seconds")
      o.sim.seconds = static_cast<int>(v);
    else if (a == "--stocks")
      o.sim.stocks = static_cast<int>(v);
    else if (a == "--futures")
      o.sim.futures = static_cast<int>(v);
    else if (a == "--options")
      o.sim.options = static_cast<int>(v);
    else if (a == "--own")
      o.sim.own_instruments = static_cast<int>(v);
    else if (a == "--watch-every")
      o.watch_every = static_cast<int>(v);
    else if (a == "--check-every")
      o.check_every = v > 0 ? v : 1;
    else if (a == "--seed")
      o.sim.seed = static_cast<std::uint64_t>(v);
    else if (a == "--host-order-calls")
      o.sim.host_order_calls = v != 0;
    else if (a == "--split-fills")
      o.sim.own_split_fills = std::atof(argv[i + 1]);
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::printf(
      "soak: %d stocks, %d futures, %d options, %d s, own orders on %d%s, "
      "split fills %.2f, a watch on every %d\n",
      o.sim.stocks, o.sim.futures, o.sim.options, o.sim.seconds,
      o.sim.own_instruments,
      o.sim.host_order_calls ? " (sent and accepted)" : "",
      o.sim.own_split_fills, o.watch_every);
  // Must outlive sink, whose callback writes into it up to and including fclose.
  Feeder feeder(o);
  cookie_io_functions_t io = {};
  io.write = WriteToFeeder;
  std::FILE* sink = fopencookie(&feeder, "w", io);
  if (sink == nullptr) return 1;
  shacap::Writer writer(sink);
  shasim::Simulator(o.sim).Run(&writer, nullptr);
  // Closing flushes what stdio still buffers, so the last records reach the engine only here; the
  // final report, summary and check have to come after it.
  std::fclose(sink);
  feeder.Report("end");
  feeder.Summary();
  // Covers the records fed since the last periodic check, or the whole run if it was too short for
  // one.
  const std::string broken = shatest::CheckEngine();
  if (!broken.empty())
    std::printf("invariant broken at the end: %s\n", broken.c_str());
  return feeder.failures() == 0 && broken.empty() ? 0 : 1;
}
