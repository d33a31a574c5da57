// The golden test: what the engine answers is pinned, call by call.
//
// Each session (golden/Sessions.cpp) is a simulated trading session with
// explicitly pinned options, plus hand-made steps where the simulator does
// not go (malformed input, snapshot loads, open-order lists, replayed flow
// events, registry calls). It is replayed through the C exports of the
// shared library, loaded fresh for the session as a host loads it. After
// every call the state the host can read is digested (golden/Digest.h):
// every module block, every flow watch with its lists and per-price
// records, every own-order record with its trace record and its links both
// ways, the registry, and the queries of each code. The digests must equal
// those recorded from the engine in golden/<session>.digest; a mismatch
// names the first call that differs and the records that differ.
//
// Re-recording: run the test with SHA_GOLDEN_RECORD=1 in the environment,
//   SHA_GOLDEN_RECORD=1 build/default/tests/sim_golden_test
//   SHA_GOLDEN_RECORD=1 ctest --preset default -R GoldenSession
// which rewrites golden/<session>.digest in the source tree from the engine
// as built, for every session that runs (--gtest_filter or -R narrows it).
// Every target must then still pass without the variable: run at least the
// default, asan and linux-i686 presets.
//
// THE RULE: digests are re-recorded only in the commit of a deliberate
// behaviour mend, and that commit's message names the sessions whose
// digests changed and why. An optimisation or a refactor never re-records:
// if it changes a digest, it changed an answer. A new session is recorded
// in the commit that adds it. When the simulator or a session script
// changes, the test says so (the session itself differs) rather than
// blaming the engine; re-record then in that commit, which must leave the
// library untouched, and say so in its message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden/Digest.h"
#include "golden/DigestFile.h"
#include "golden/Library.h"
#include "golden/Sessions.h"

namespace {

using golden::Line;

bool Recording() {
  const char* v = std::getenv("SHA_GOLDEN_RECORD");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

std::string DigestPath(const std::string& session) {
  return std::string(SHA_GOLDEN_DIR) + "/" + session + ".digest";
}

bool IsEstimateSwitch(const std::string& what) {
  return what.rfind("set_queue_estimate", 0) == 0;
}

// Replays the session into a freshly loaded library, digesting after every
// call; the library is closed again before returning. The queue estimate
// is on, as a freshly loaded library has it, unless estimate_off.
std::vector<Line> Replay(const golden::Session& s, bool estimate_off = false) {
  golden::Library lib;
  std::string error;
  if (!lib.Open(&error)) {
    ADD_FAILURE() << error;
    return {};
  }
  const golden::Api& api = lib.api();
  if (api.sha_count_miche() != 0 || api.sha_check_miche() != 0) {
    ADD_FAILURE() << "the engine is not fresh at the start of " << s.name;
    return {};
  }
  if (estimate_off && api.sha_set_queue_estimate(0) != 1) {
    ADD_FAILURE() << "the queue estimate of a fresh engine is not on";
    return {};
  }
  std::vector<Line> lines;
  lines.reserve(s.calls.size());
  for (const golden::Call& call : s.calls) {
    Line l;
    l.input = call.input;
    l.result = call.run(api);
    if (estimate_off && IsEstimateSwitch(call.what)) {
      // Kept off; what the switch said depends on that alone.
      api.sha_set_queue_estimate(0);
      l.result = -1;
    }
    l.parts = golden::DigestState(api, s.scope);
    l.all = golden::Combine(l.result, l.parts);
    l.what = call.what;
    lines.push_back(std::move(l));
  }
  EXPECT_TRUE(lib.Close())
      << "the library stayed loaded, so no later session would start fresh";
  return lines;
}

class GoldenSession : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenSession, AnswersMatchTheRecordedEngine) {
  const golden::Session s = golden::MakeSession(GetParam());
  ASSERT_FALSE(s.calls.empty());
  const std::vector<Line> now = Replay(s);
  ASSERT_EQ(now.size(), s.calls.size());
  const std::string path = DigestPath(s.name);

  if (Recording()) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << golden::FormatLines(s, now);
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    std::printf("recorded %zu calls of %s into %s\n", now.size(),
                s.name.c_str(), path.c_str());
    return;
  }

  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no recorded digests at " << path
                         << "; a new session is recorded with "
                            "SHA_GOLDEN_RECORD=1 (see the rule at the top of "
                            "this file)";
  std::stringstream text;
  text << in.rdbuf();
  std::vector<Line> recorded;
  std::string error;
  ASSERT_TRUE(golden::ParseLines(text.str(), &recorded, &error))
      << path << ": " << error;
  const std::string diff = golden::FirstDifference(s.name, recorded, now);
  if (!diff.empty()) ADD_FAILURE() << diff;
}

// The queue estimate reads the books and the registry and writes neither:
// with it off every answer is the recorded one too.
TEST_P(GoldenSession, AnswersAreTheSameWithTheQueueEstimateOff) {
  if (Recording()) GTEST_SKIP() << "recording";
  const golden::Session s = golden::MakeSession(GetParam());
  std::vector<Line> now = Replay(s, /*estimate_off=*/true);
  std::ifstream in(DigestPath(s.name), std::ios::binary);
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  std::vector<Line> recorded;
  std::string error;
  ASSERT_TRUE(golden::ParseLines(text.str(), &recorded, &error)) << error;
  ASSERT_EQ(recorded.size(), now.size());
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i].result != -1 || !IsEstimateSwitch(now[i].what)) continue;
    now[i].result = recorded[i].result;
    now[i].all = golden::Combine(now[i].result, now[i].parts);
  }
  const std::string diff = golden::FirstDifference(s.name, recorded, now);
  if (!diff.empty()) ADD_FAILURE() << diff;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, GoldenSession, ::testing::ValuesIn(golden::SessionNames()),
    [](const ::testing::TestParamInfo<std::string>& info) {
      return info.param;
    });

// Two replays of one session in one process agree: the library unloads
// and loads fresh, and nothing digested depends on addresses or on memory
// the engine never wrote.
TEST(GoldenReplay, SameSessionTwiceGivesTheSameDigests) {
  const golden::Session s = golden::MakeSession("deep_queues");
  const std::vector<Line> first = Replay(s);
  const std::vector<Line> second = Replay(s);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(golden::FirstDifference(s.name, first, second), "");
}

TEST(GoldenDigest, IsStandardFnv1a64) {
  struct Case {
    const char* text;
    std::uint64_t fnv;
  };
  const Case cases[] = {{"", 0xcbf29ce484222325ull},
                        {"a", 0xaf63dc4c8601ec8cull},
                        {"foobar", 0x85944171f73967e8ull}};
  for (const Case& c : cases) {
    golden::Fnv h;
    h.Bytes(c.text, std::string(c.text).size());
    EXPECT_EQ(h.value(), c.fnv) << c.text;
  }
}

// A mismatch names the call and the record, and a changed session is not
// blamed on the engine.
TEST(GoldenDigest, DifferenceNamesTheCallAndTheRecords) {
  Line a;
  a.what = "hoga 10000010 090001";
  a.parts = {{"b10000010", 1}, {"w10000010/100/1", 2}, {"o00012345678/1005", 3}};
  a.all = golden::Combine(0, a.parts);
  std::vector<Line> recorded = {a, a};
  std::vector<Line> now = recorded;
  EXPECT_EQ(golden::FirstDifference("s", recorded, now), "");

  now[1].parts["w10000010/100/1"] = 5;
  now[1].parts.erase("o00012345678/1005");
  now[1].all = golden::Combine(0, now[1].parts);
  const std::string diff = golden::FirstDifference("s", recorded, now);
  EXPECT_NE(diff.find("call 1 of 2 (hoga 10000010 090001)"), std::string::npos)
      << diff;
  EXPECT_NE(diff.find("watch (code 10000010, filter 100, handle 1): recorded "
                      "00000002, now 00000005"),
            std::string::npos)
      << diff;
  EXPECT_NE(diff.find("order (account 00012345678, ord_no 1005): recorded "
                      "00000003, now absent"),
            std::string::npos)
      << diff;
  EXPECT_EQ(diff.find("block of code"), std::string::npos) << diff;

  now = recorded;
  now[0].input = 7;
  EXPECT_NE(golden::FirstDifference("s", recorded, now)
                .find("the session itself differs"),
            std::string::npos);

  // What is written reads back as it was.
  golden::Session s;
  s.name = "s";
  std::vector<Line> parsed;
  std::string error;
  now = recorded;
  now[1] = a;
  now[1].parts.erase("b10000010");
  now[1].parts["q10000010"] = 9;
  now[1].all = golden::Combine(4, now[1].parts);
  now[1].result = 4;
  ASSERT_TRUE(golden::ParseLines(golden::FormatLines(s, now), &parsed, &error))
      << error;
  EXPECT_EQ(golden::FirstDifference("s", parsed, now), "");
}

}  // namespace
