// Proof by round trip: a simulated session recorded through the library,
// from its start or from its middle, replays to what the simulator's own
// capture replays to.
//
// The sessions are fed in this process, through the exports of the library
// linked into it, with the recording on; the captures are then replayed by
// sha-replay and by the golden test's digests, both of which load the
// shared library as a host does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/CaptureIo.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "golden/Digest.h"
#include "golden/Library.h"
#include "sha.h"
#include "sha_capture.h"
#include "sim/Simulator.h"
#include "support/CaptureCalls.h"
#include "support/EngineState.h"
#include "support/FreshEngine.h"
#include "support/Shell.h"
#include "support/TempDir.h"

namespace {

using shatest::Call;
using shatest::Sh;

struct Session {
  std::string bytes;  // the simulator's capture
  std::vector<shasim::TruthRow> truth;
  std::vector<Call> calls;
};

Session Simulate(const shasim::Config& c) {
  std::vector<std::uint8_t> bytes;
  shacap::Writer writer(&bytes);
  Session s;
  shasim::TruthSink sink(&s.truth);
  shasim::Simulator(c).Run(&writer, &sink);
  writer.Finish();
  s.bytes.assign(bytes.begin(), bytes.end());
  std::string error;
  s.calls = shatest::ReadCalls(s.bytes, &error);
  EXPECT_EQ(error, "");
  return s;
}

shasim::Config Mixed(std::uint64_t seed) {
  shasim::Config c;
  c.seed = seed;
  c.stocks = 2;
  c.futures = 1;
  c.options = 1;
  c.seconds = 60;
  c.events_per_second = 6;
  c.own_instruments = 2;
  c.own_rate = 0.1;
  return c;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The truth rows from record `from` of the session on, numbered as records
// of a capture in which they stand `shift` records later.
void WriteTruth(const std::string& path,
                const std::vector<shasim::TruthRow>& rows, std::uint64_t from,
                std::int64_t shift) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  shasim::TruthSink sink(f);
  for (shasim::TruthRow row : rows) {
    if (row.record < from) continue;
    row.record = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(row.record) + shift);
    sink.Put(row);
  }
  sink.Finish();
  std::fclose(f);
}

// A report without its first line, which names the file and counts its
// records.
std::string Body(const shatest::Output& r) {
  EXPECT_EQ(r.status, 0) << shatest::ReadFile("stderr.txt");
  const std::size_t eol = r.out.find('\n');
  return eol == std::string::npos ? "" : r.out.substr(eol + 1);
}

// `env` goes before the program: "NAME=VALUE ".
std::string Replay(const std::string& args, const std::string& env = "") {
  return Body(Sh(env + SHA_REPLAY_PATH + " " + args));
}

// Everything the calls name, for the digests to read.
golden::Scope ScopeOf(const std::vector<Call>& calls) {
  golden::Scope scope;
  std::set<int> codes, handles;
  for (const Call& c : calls) {
    if (c.kind != SHA_CAPTURE_CREATE_BY_HANDLE) continue;
    int v[2];
    std::memcpy(v, c.payload.data(), sizeof v);
    if (codes.insert(v[0]).second) scope.codes.push_back(v[0]);
    if (handles.insert(v[1]).second) scope.handles.push_back(v[1]);
  }
  scope.accounts = {shasim::Config().account};
  scope.filters = {1, 100, 1000};
  return scope;
}

// The golden digests of everything the host can read, after every call,
// replayed through the shared library loaded fresh.
std::vector<golden::Components> Digests(const std::vector<Call>& calls,
                                        const golden::Scope& scope) {
  golden::Library lib;
  std::string error;
  if (!lib.Open(&error)) {
    ADD_FAILURE() << error;
    return {};
  }
  std::vector<golden::Components> out;
  out.reserve(calls.size());
  for (const Call& c : calls) {
    shatest::MakeCall(lib.api(), c);
    out.push_back(golden::DigestState(lib.api(), scope));
  }
  EXPECT_TRUE(lib.Close());
  return out;
}

// The first call whose digests differ, with the records that differ, or
// "" when all agree. Queries of a code in `stale` are left out: they read
// the copies of the best levels kept at the last trade, which a late start
// cannot carry, and a code leaves `stale` at its first trade.
std::string FirstDifference(const std::vector<golden::Components>& want,
                            std::size_t want_from,
                            const std::vector<golden::Components>& got,
                            std::size_t got_from,
                            const std::vector<Call>& calls,
                            std::set<int> stale) {
  if (want.size() - want_from != got.size() - got_from)
    return "different numbers of calls";
  for (std::size_t k = 0; want_from + k < want.size(); ++k) {
    const Call& c = calls[want_from + k];
    if (c.kind == SHA_CAPTURE_SISE || c.kind == SHA_CAPTURE_FO_SISE)
      stale.erase(shatest::detail::I32(c, 0));
    golden::Components a = want[want_from + k], b = got[got_from + k];
    for (int code : stale) {
      a.erase("q" + std::to_string(code));
      b.erase("q" + std::to_string(code));
    }
    if (a == b) continue;
    std::string names;
    for (const auto& [name, digest] : a) {
      auto it = b.find(name);
      if (it == b.end() || it->second != digest)
        names += " " + golden::Describe(name);
    }
    return "call " + std::to_string(want_from + k) + " (kind " +
           std::to_string(c.kind) + "):" + names;
  }
  return "";
}

class RoundTrip : public shatest::FreshEngine {
 protected:
  void TearDown() override {
    sha_capture_stop();
    shatest::FreshEngine::TearDown();
  }
  shatest::ScopedTempDir dir_;
};

// Recorded from the start, the session is the simulator's capture byte for
// byte, so its replay gives the same report, accuracy against the truth
// included.
TEST_F(RoundTrip, RecordedFromTheStartItIsTheSimulatorsCapture) {
  for (std::uint64_t seed : {3u, 8u}) {
    SCOPED_TRACE(seed);
    shatest::RebuildEngine();
    const Session s = Simulate(Mixed(seed));
    ASSERT_EQ(sha_capture_start("rec.cap"), 1) << sha_capture_error();
    for (const Call& c : s.calls) shatest::MakeCall(c);
    ASSERT_EQ(sha_capture_stop(), 1);
    ASSERT_TRUE(shatest::ReadBytes("rec.cap") == s.bytes);
    WriteFile("sim.cap", s.bytes);
    WriteTruth("sim.truth", s.truth, 0, 0);
    const std::string report = Replay("sim.cap --truth sim.truth");
    EXPECT_TRUE(
        shatest::Has(report, "quantity ahead against the ground truth"));
    EXPECT_EQ(Replay("rec.cap --truth sim.truth"), report);
    const golden::Scope scope = ScopeOf(s.calls);
    std::string error;
    const auto recorded =
        shatest::ReadCalls(shatest::ReadBytes("rec.cap"), &error);
    EXPECT_EQ(FirstDifference(Digests(s.calls, scope), 0,
                              Digests(recorded, scope), 0, s.calls, {}),
              "");
    std::remove("rec.cap");
  }
}

// A host that loads the library with SHA_CAPTURE set records from the
// start; here sha-replay is that host. Without watches of its own it
// records the simulator's capture exactly; with them, the calls that open
// them too, and that recording replays to the same report.
TEST_F(RoundTrip, EnvironmentRecordsAHostFromLoadToUnload) {
  const Session s = Simulate(Mixed(5));
  WriteFile("sim.cap", s.bytes);
  const std::string replay = SHA_REPLAY_PATH;
  ASSERT_EQ(Sh("SHA_CAPTURE=plain.cap " + replay + " --no-flow sim.cap").status,
            0);
  EXPECT_TRUE(shatest::ReadBytes("plain.cap") == s.bytes);
  ASSERT_EQ(Sh("SHA_CAPTURE=watched.cap " + replay + " sim.cap").status, 0);
  std::string error;
  const std::vector<Call> watched =
      shatest::ReadCalls(shatest::ReadBytes("watched.cap"), &error);
  ASSERT_EQ(error, "");
  std::size_t opened = 0;
  for (const Call& c : watched) opened += c.kind == SHA_CAPTURE_IO_CREATE;
  EXPECT_EQ(opened, 4u) << "one watch per instrument";
  EXPECT_EQ(watched.size(), s.calls.size() + opened);
  EXPECT_EQ(Replay("watched.cap"), Replay("sim.cap"));
}

// SHA_CAPTURE naming a file that cannot be recorded into: the host loads
// the library and replays as it would unrecorded, the debug log gets the
// one line, and no file is made or changed.
TEST_F(RoundTrip, EnvironmentFaultsLeaveTheHostAsItWas) {
  const Session s = Simulate(Mixed(5));
  WriteFile("sim.cap", s.bytes);
  WriteFile("kept.cap", "yesterday");
  const std::string plain = Replay("--no-flow sim.cap");
  ASSERT_NE(plain, "");
  struct Case {
    const char* what;
    const char* value;
    const char* reason;  // in the log line; nullptr: no line at all
  };
  const Case cases[] = {
    {"set but empty", "", nullptr},
    {"a folder that is not there", "no/such/folder/day.cap",
     "no/such/folder/day.cap: "},
    {"a file holding data", "kept.cap", "kept.cap: exists and is not empty"},
    {"a folder", ".", ".: "},
#if !defined(_WIN32)
    {"a full disk", "/dev/full", "/dev/full: write: No space left on device"},
#endif
  };
  const auto files_here = [] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename() != "sha_debug.txt" &&
          e.path().filename() != "stderr.txt")
        names.insert(e.path().filename().string());
    return names;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("sha_debug.txt");
    const std::set<std::string> before = files_here();
    EXPECT_EQ(Replay("--no-flow sim.cap",
                     "SHA_CAPTURE='" + std::string(c.value) + "' "),
              plain);
    EXPECT_EQ(files_here(), before);
    const std::string log = shatest::ReadBytes("sha_debug.txt");
    if (c.reason == nullptr) {
      EXPECT_EQ(log, "");
      continue;
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(shatest::Has(
        log, std::string("[sha_capture_start] not recording: ") + c.reason))
        << log;
  }
  EXPECT_EQ(shatest::ReadBytes("kept.cap"), "yesterday");
}

// The example host, unchanged, records its session when SHA_CAPTURE names
// a file: the recording is a whole capture that replays, and a second run
// naming the same file goes on unrecorded and leaves the first alone.
TEST_F(RoundTrip, ExampleHostRecordsItsSession) {
  const std::string example = SHA_EXAMPLE_PATH;
  const shatest::Output r = Sh("SHA_CAPTURE=example.cap " + example);
  ASSERT_EQ(r.status, 0) << r.out << shatest::ReadFile("stderr.txt");
  EXPECT_TRUE(shatest::Has(r.out, "walkthrough ok"));
  const std::string recorded = shatest::ReadBytes("example.cap");
  const shatest::Output check =
      Sh(std::string(SHA_CAPTURE_PATH) + " check example.cap");
  EXPECT_EQ(check.status, 0);
  EXPECT_TRUE(shatest::Has(check.out, "no fault")) << check.out;
  EXPECT_NE(Replay("example.cap"), "");

  const shatest::Output again = Sh("SHA_CAPTURE=example.cap " + example);
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(shatest::Has(again.out, "walkthrough ok"));
  EXPECT_TRUE(shatest::Has(shatest::ReadBytes("sha_debug.txt"),
                           "not recording: example.cap: exists and is not "
                           "empty"));
  EXPECT_TRUE(shatest::ReadBytes("example.cap") == recorded);
}

// A cancellation of an own order that the host confirmed and the quotes
// have not shown yet: no record carries it.
bool CancellationPending() {
  TShaEngine& e = TheEngine();
  for (int i = 0; i < sha::core::ModuleList(e)->Count; ++i)
    if (static_cast<TStockHogaModule*>(sha::core::ModuleList(e)->GetItem(i))
            ->m_pCancelList->Count != 0)
      return true;
  return false;
}

// Nothing of an own order is pending: no open order, whose place in its
// queue a late start can only find again, and no cancellation.
bool Quiet() {
  return sha::core::OpenList(TheEngine())->Count == 0 && !CancellationPending();
}

// Feeds the session, starting the recording before call `cut`.
void RecordFrom(const Session& s, std::size_t cut, const char* path) {
  shatest::RebuildEngine();
  for (std::size_t k = 0; k < s.calls.size(); ++k) {
    if (k == cut) {
      ASSERT_EQ(sha_capture_start(path), 1) << sha_capture_error();
    }
    shatest::MakeCall(s.calls[k]);
  }
  ASSERT_EQ(sha_capture_stop(), 1);
}

// The report less what the library's queue estimate says. A recording
// opens with the books and orders, not with what the estimate learned from
// the fills and sizes before it, so a late start may estimate otherwise.
std::string WithoutEstimate(const std::string& report) {
  std::string out;
  std::size_t at = 0;
  while (at < report.size()) {
    std::size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(at, end - at);
    at = end + 1;
    if (line.rfind("  estimate ", 0) == 0) continue;
    const std::size_t own = line.find("; estimate ");
    if (own != std::string::npos) line.erase(own);
    if (line.rfind("    ", 0) == 0 &&
        line.find(" samples, ") != std::string::npos)
      line.erase(line.rfind(", "));
    out += line;
    out += '\n';
  }
  return out;
}

// Begun in the middle of the session, at a moment when no own order is
// open, the recording opens with the state of every module and replays to
// the same report from there as the simulator's capture, own orders, the
// seed's and the baselines' quantities ahead and accuracy included (flow
// watches aside: they start empty; the queue estimate aside: it starts
// afresh), and to the same digests after every call from the last one
// before it.
TEST_F(RoundTrip, RecordedFromTheMiddleItReplaysToTheSameReport) {
  int sessions = 0;
  for (std::uint64_t seed = 1; seed <= 12 && sessions < 3; ++seed) {
    SCOPED_TRACE(seed);
    shasim::Config cfg = Mixed(seed);
    cfg.own_rate = 0.03;
    cfg.own_max = 1;
    const Session s = Simulate(cfg);
    shatest::RebuildEngine();
    std::size_t cut = 0;
    for (std::size_t k = 0; k < s.calls.size(); ++k) {
      if (k >= s.calls.size() / 2 && Quiet()) {
        cut = k;
        break;
      }
      shatest::MakeCall(s.calls[k]);
    }
    if (cut == 0) continue;
    ++sessions;
    RecordFrom(s, cut, "mid.cap");
    std::string error;
    const std::vector<Call> rec =
        shatest::ReadCalls(shatest::ReadBytes("mid.cap"), &error);
    ASSERT_EQ(error, "");
    const std::size_t prelude = rec.size() - (s.calls.size() - cut);
    for (std::size_t k = prelude; k < rec.size(); ++k)
      ASSERT_TRUE(rec[k].kind == s.calls[cut + k - prelude].kind &&
                  rec[k].payload == s.calls[cut + k - prelude].payload);
    WriteFile("sim.cap", s.bytes);
    WriteTruth("sim.truth", s.truth, cut, 0);
    WriteTruth(
        "mid.truth", s.truth, cut,
        static_cast<std::int64_t>(prelude) - static_cast<std::int64_t>(cut));
    const std::string report = Replay("--no-flow sim.cap --truth sim.truth");
    EXPECT_TRUE(
        shatest::Has(report, "quantity ahead against the ground truth"));
    const std::string late = Replay("--no-flow mid.cap --truth mid.truth");
    EXPECT_TRUE(shatest::Has(late, "; estimate "));
    EXPECT_EQ(WithoutEstimate(late), WithoutEstimate(report));

    const golden::Scope scope = ScopeOf(s.calls);
    std::set<int> traded;
    for (std::size_t k = 0; k < cut; ++k)
      if (s.calls[k].kind == SHA_CAPTURE_SISE ||
          s.calls[k].kind == SHA_CAPTURE_FO_SISE)
        traded.insert(shatest::detail::I32(s.calls[k], 0));
    EXPECT_EQ(
        FirstDifference(Digests(s.calls, scope), cut - 1, Digests(rec, scope),
                        prelude - 1, s.calls, traded),
        "");
    std::remove("mid.cap");
  }
  EXPECT_EQ(sessions, 3) << "too few sessions with a quiet middle";
}

// Begun while own orders are open, the recording carries the books and the
// open orders; the orders are located again from their times. The books
// agree call for call up to the first cancellation or amendment of an own
// order that the host confirms: the engine finds the order's entry from
// when it first placed it, which no record holds.
TEST_F(RoundTrip,
       RecordedWhileOrdersAreOpenTheBooksAgreeUntilAnOwnCancellation) {
  int sessions = 0;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    shasim::Config config = Mixed(seed);
    config.own_rate = 0.03;  // fewer cancellations: longer stretches
    const Session s = Simulate(config);
    const std::size_t cut = s.calls.size() / 3;
    // The first confirmation of an own cancellation or amendment after it.
    std::size_t until = s.calls.size();
    for (std::size_t k = cut; k < s.calls.size() && until == s.calls.size();
         ++k) {
      if (s.calls[k].kind != SHA_CAPTURE_REAL) continue;
      SHA_REAL_INFO e;
      std::memcpy(&e, s.calls[k].payload.data(), sizeof e);
      if (e.order_gubun == 3 || e.order_gubun == 4) until = k;
    }
    RecordFrom(s, cut, "open.cap");
    shatest::RebuildEngine();
    for (std::size_t k = 0; k < cut; ++k) shatest::MakeCall(s.calls[k]);
    if (sha::core::OpenList(TheEngine())->Count == 0 || CancellationPending())
      continue;
    const shatest::EngineState at_start = shatest::EngineState::Take();
    for (std::size_t k = cut; k < until; ++k) shatest::MakeCall(s.calls[k]);
    const shatest::EngineState live = shatest::EngineState::Take();

    std::string error;
    const std::vector<Call> rec =
        shatest::ReadCalls(shatest::ReadBytes("open.cap"), &error);
    ASSERT_EQ(error, "");
    const std::size_t prelude = rec.size() - (s.calls.size() - cut);
    shatest::RebuildEngine();
    for (std::size_t k = 0; k < prelude; ++k) shatest::MakeCall(rec[k]);
    const shatest::EngineState started = shatest::EngineState::Take();
    EXPECT_EQ(started.blocks, at_start.blocks);
    EXPECT_EQ(started.orders, at_start.orders);
    for (bool located : started.located) EXPECT_TRUE(located);
    for (std::size_t k = prelude; k < prelude + (until - cut); ++k)
      shatest::MakeCall(rec[k]);
    const shatest::EngineState replayed = shatest::EngineState::Take();
    EXPECT_EQ(replayed.blocks, live.blocks);
    EXPECT_EQ(replayed.orders, live.orders);
    ++sessions;
    std::remove("open.cap");
  }
  EXPECT_GE(sessions, 4);
}

}  // namespace
