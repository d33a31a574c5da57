/*
 * Runs the replay, simulator and capture programs as child processes and checks their exit status
 * and the text they print. Sh does the running: it returns standard output and leaves standard
 * error in stderr.txt, which each later call overwrites, so a test has to read that file before
 * its next command. Tests work with relative file names and pass captures from one program to the
 * next through them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/TempDir.h"

namespace {

// A status of -1 means that the command could not be started or did not exit normally.
struct Output {
  std::string out;
  int status = -1;
};

Output Sh(const std::string& cmd) {
  Output r;
  std::FILE* p = popen((cmd + " 2>stderr.txt").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // The pipe is read to its end first; closing it earlier could stop a child that is still
  // writing.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ReplayReport, BuiltInSessionReportsEveryInstrumentAndTheAccuracy) {
  shatest::ScopedTempDir dir;
  Output r = Sh(SHA_REPLAY_PATH);
  ASSERT_EQ(r.status, 0) << r.out << shatest::ReadFile("stderr.txt");
  EXPECT_TRUE(Has(
      r.out, "sha replay of the built-in session (seed 7), end of capture"));
  EXPECT_TRUE(Has(r.out, "== 10000010 stock"));
  EXPECT_TRUE(Has(r.out, "== 41010000 futures"));
  EXPECT_TRUE(Has(r.out, "== quantity ahead against the ground truth"));
  EXPECT_TRUE(Has(r.out, "  engine "));
  EXPECT_TRUE(Has(r.out, "  risk-averse "));
  EXPECT_TRUE(Has(r.out, "  probabilistic "));
  // The speed varies from run to run. It is looked for on standard error, while the comparison of
  // repeated runs covers standard output only.
  EXPECT_TRUE(Has(shatest::ReadFile("stderr.txt"), " packets/s"));
}

TEST(ReplayReport, FiguresAreIdenticalAcrossRuns) {
  shatest::ScopedTempDir dir;
  for (const char* args : {"", " --json", " --every 100"}) {
    Output a = Sh(std::string(SHA_REPLAY_PATH) + args);
    Output b = Sh(std::string(SHA_REPLAY_PATH) + args);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out) << args;
    EXPECT_FALSE(a.out.empty());
  }
  Output j = Sh(std::string(SHA_REPLAY_PATH) + " --json");
  ASSERT_FALSE(j.out.empty());
  EXPECT_EQ(j.out.front(), '{');
  EXPECT_EQ(j.out.substr(j.out.size() - 2), "}\n");
  EXPECT_TRUE(Has(j.out, "\"accuracy\":{\"engine\":{\"samples\":"));
}

TEST(ReplayReport, SimulatedFileWithTruthAndTimeCut) {
  shatest::ScopedTempDir dir;
  Output sim =
      Sh(std::string(SHA_SIM_PATH) +
         " --seed 4 --stocks 2 --futures 1 --seconds 120 s.cap s.truth");
  ASSERT_EQ(sim.status, 0) << shatest::ReadFile("stderr.txt");
  Output full = Sh(std::string(SHA_REPLAY_PATH) + " s.cap --truth s.truth");
  ASSERT_EQ(full.status, 0) << shatest::ReadFile("stderr.txt");
  EXPECT_TRUE(Has(full.out, "== 10000020 stock"));
  EXPECT_TRUE(Has(full.out, "quantity ahead against the ground truth"));
  Output cut = Sh(std::string(SHA_REPLAY_PATH) + " s.cap --at 090100");
  ASSERT_EQ(cut.status, 0);
  EXPECT_TRUE(Has(cut.out, "s.cap, at 090100: "));
  EXPECT_FALSE(Has(cut.out, "quantity ahead against")) << "no truth given";
  // The text form replays to the same report as the binary it came from.
  ASSERT_EQ(Sh(std::string(SHA_CAPTURE_PATH) + " to-text s.cap s.txt").status,
            0);
  ASSERT_EQ(
      Sh(std::string(SHA_CAPTURE_PATH) + " to-binary s.txt s2.cap").status, 0);
  // The round trip through text is judged by equal bytes; s2.cap itself is not replayed.
  EXPECT_EQ(shatest::ReadFile("s.cap"), shatest::ReadFile("s2.cap"));
}

TEST(ReplayReport, CorruptCaptureReplaysWhatCameBeforeTheFault) {
  shatest::ScopedTempDir dir;
  ASSERT_EQ(Sh(std::string(SHA_SIM_PATH) + " --seconds 20 s.cap").status, 0);
  std::string bytes = shatest::ReadFile("s.cap");
  ASSERT_GT(bytes.size(), 1000u);
  // Cut the file inside the payload of a record: find the record headers.
  size_t at = 8, good = 0;
  while (at + 8 <= bytes.size()) {
    uint32_t len;
    std::memcpy(&len, bytes.data() + at + 4, 4);
    // Stops at the first record that would end past byte 700. With at = 600 and len = 120 the end
    // is 728, so the file is cut to 612 bytes: the whole 8-byte record header and 4 bytes of
    // payload. The report must then name offset 600 and the count of records before it.
    if (at + 8 + len > 700) break;
    at += 8 + len;
    ++good;
  }
  std::FILE* f = std::fopen("cut.cap", "wb");
  std::fwrite(bytes.data(), 1, at + 12, f);
  std::fclose(f);
  Output r = Sh(std::string(SHA_REPLAY_PATH) + " cut.cap");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(
      r.out, "cut.cap, capture fault: " + std::to_string(good) + " records"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "capture fault, replay stopped: offset " +
                             std::to_string(at) + ": truncated"))
      << r.out;
}

}  // namespace
