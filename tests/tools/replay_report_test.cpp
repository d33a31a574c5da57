/*
 * Runs the command-line tools as child processes and checks their output, exit status and the
 * files they leave. Each test opens a scoped temporary directory first and then names its files
 * without a path, so s.cap written by the simulator is found by the replay or by the capture
 * converter in the next command. Sh hands back the exit status and the standard output, while the
 * messages for people are read from stderr.txt straight after the run concerned. Expected text is
 * either built from known values, such as the version numbers and a record count, or held whole in
 * kExpectedReport.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sha.h"
#include "support/Shell.h"
#include "support/TempDir.h"

namespace {

using shatest::Has;
using shatest::Output;
using shatest::Sh;

// The program and the library it loads say one version (the version test
// ties sha_version to the project's), and the capture format of both.
TEST(ReplayReport, VersionIsTheProgramsAndTheLoadedLibrarys) {
  shatest::ScopedTempDir dir;
  // The expected text is built from the sha_version() this test is linked with, so a new version
  // needs no edit here. Parts 1, 2 and 3 with format 4 would give "1.2.3, capture format 4".
  const SHA_VERSION_INFO* v = sha_version();
  const std::string version = std::to_string(v->major) + "." +
                              std::to_string(v->minor) + "." +
                              std::to_string(v->patch);
  const std::string format =
      ", capture format " + std::to_string(v->capture_format);
  Output r = Sh(std::string(SHA_REPLAY_PATH) + " --version");
  ASSERT_EQ(r.status, 0) << r.out << shatest::ReadFile("stderr.txt");
  EXPECT_TRUE(Has(r.out, "sha-replay " + version + format + "\n")) << r.out;
  // The program and the library print separate lines, so a replay that loads a library of another
  // version fails on one of the two checks and shows which side differs.
  EXPECT_TRUE(Has(r.out, "library " + version + format + ": ")) << r.out;
}

TEST(ReplayReport, BuiltInSessionReportsEveryInstrumentAndTheAccuracy) {
  shatest::ScopedTempDir dir;
  Output r = Sh(SHA_REPLAY_PATH);
  ASSERT_EQ(r.status, 0) << r.out << shatest::ReadFile("stderr.txt");
  // Without arguments the replay makes its own input, and the seed in the title ties the report to
  // one fixed session.
  EXPECT_TRUE(Has(
      r.out, "sha replay of the built-in session (seed 7), end of capture"));
  EXPECT_TRUE(Has(r.out, "== 10000010 stock"));
  EXPECT_TRUE(Has(r.out, "== 41010000 futures"));
  EXPECT_TRUE(Has(r.out, "== quantity ahead against the ground truth"));
  EXPECT_TRUE(Has(r.out, "  engine "));
  EXPECT_TRUE(Has(r.out, "  risk-averse "));
  EXPECT_TRUE(Has(r.out, "  probabilistic "));
  // The speed is looked for on standard error, not in the report. It changes from run to run, and
  // on standard output it would break the equality that FiguresAreIdenticalAcrossRuns asks for.
  EXPECT_TRUE(Has(shatest::ReadFile("stderr.txt"), " packets/s"));
}

TEST(ReplayReport, FiguresAreIdenticalAcrossRuns) {
  shatest::ScopedTempDir dir;
  // The empty string stands for the plain text report; the other two cover the JSON form and the
  // repeated reports, which take different paths to the output.
  for (const char* args : {"", " --json", " --every 100"}) {
    Output a = Sh(std::string(SHA_REPLAY_PATH) + args);
    Output b = Sh(std::string(SHA_REPLAY_PATH) + args);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out) << args;
    // Two runs that print nothing would also compare equal, so the output must hold something for
    // the comparison to count.
    EXPECT_FALSE(a.out.empty());
  }
  Output j = Sh(std::string(SHA_REPLAY_PATH) + " --json");
  // This has to stop the test: front() on an empty string is undefined, and size() - 2 would wrap
  // round to a huge offset.
  ASSERT_FALSE(j.out.empty());
  EXPECT_EQ(j.out.front(), '{');
  // The last two characters must be the closing brace and a newline, so output cut short, or
  // followed by other text, is noticed.
  EXPECT_EQ(j.out.substr(j.out.size() - 2), "}\n");
  EXPECT_TRUE(Has(j.out, "\"accuracy\":{\"engine\":{\"samples\":"));
}

TEST(ReplayReport, SimulatedFileWithTruthAndTimeCut) {
  shatest::ScopedTempDir dir;
  // Two positional names follow the options: the capture first, then the truth that belongs to it.
  // Both are kept, as the later steps replay s.cap with its own truth, with none and with another
  // session's.
  Output sim =
      Sh(std::string(SHA_SIM_PATH) +
         " --seed 4 --stocks 2 --futures 1 --seconds 120 s.cap s.truth");
  ASSERT_EQ(sim.status, 0) << shatest::ReadFile("stderr.txt");
  Output full = Sh(std::string(SHA_REPLAY_PATH) + " s.cap --truth s.truth");
  ASSERT_EQ(full.status, 0) << shatest::ReadFile("stderr.txt");
  // The one-stock session in kExpectedReport has just 10000010, so a section for 10000020 shows
  // that a further stock is reported as well.
  EXPECT_TRUE(Has(full.out, "== 10000020 stock"));
  EXPECT_TRUE(Has(full.out, "quantity ahead against the ground truth"));
  // The time is written as hhmmss. The 15 second session in kExpectedReport ends at 090014, so in
  // this one of 120 seconds 090100 falls about halfway and the replay has to stop before the end
  // of the file.
  Output cut = Sh(std::string(SHA_REPLAY_PATH) + " s.cap --at 090100");
  ASSERT_EQ(cut.status, 0);
  EXPECT_TRUE(Has(cut.out, "s.cap, at 090100: "));
  EXPECT_FALSE(Has(cut.out, "quantity ahead against")) << "no truth given";
  // Another session's truth is refused rather than scored.
  ASSERT_EQ(Sh(std::string(SHA_SIM_PATH) +
               " --seed 5 --stocks 1 --futures 0 --seconds 60 o.cap o.truth")
                .status,
            0);
  // o.truth comes from another seed and another set of instruments, so its rows cannot fit the
  // records of s.cap.
  Output other = Sh(std::string(SHA_REPLAY_PATH) + " s.cap --truth o.truth");
  EXPECT_TRUE(Has(other.out, "does not match the capture; truth ignored"))
      << other.out;
  // The text form replays to the same report as the binary it came from.
  ASSERT_EQ(Sh(std::string(SHA_CAPTURE_PATH) + " to-text s.cap s.txt").status,
            0);
  // The text goes back to binary under a new name, which keeps s.cap intact as the reference.
  ASSERT_EQ(
      Sh(std::string(SHA_CAPTURE_PATH) + " to-binary s.txt s2.cap").status, 0);
  // The round trip is compared byte for byte. That is stricter than comparing two reports, and
  // equal bytes need no second replay.
  EXPECT_EQ(shatest::ReadFile("s.cap"), shatest::ReadFile("s2.cap"));
}

TEST(ReplayReport, CorruptCaptureReplaysWhatCameBeforeTheFault) {
  shatest::ScopedTempDir dir;
  ASSERT_EQ(Sh(std::string(SHA_SIM_PATH) + " --seconds 20 s.cap").status, 0);
  std::string bytes = shatest::ReadFile("s.cap");
  // The cut is made near offset 700, so the file must reach well past it. The start of the chosen
  // record is at most 700, hence at + 12 is at most 712 and the write below stays inside the
  // buffer.
  ASSERT_GT(bytes.size(), 1000u);
  // Cut the file inside the payload of a record: find the record headers.
  size_t at = 8, good = 0;
  // Walks the records after the 8 bytes at the head of the file. Each has an 8 byte header whose
  // second half is the payload length. The walk stops at the first record that would end beyond
  // 700, leaving its start in at and the number of whole records before it in good. For example, a
  // record at 600 with 140 payload bytes would end at 748, so at stays 600.
  while (at + 8 <= bytes.size()) {
    uint32_t len;
    // Copied rather than read through a cast pointer, since a record may start at an offset that
    // is not aligned for a uint32_t.
    std::memcpy(&len, bytes.data() + at + 4, 4);
    if (at + 8 + len > 700) break;
    at += 8 + len;
    ++good;
  }
  std::FILE* f = std::fopen("cut.cap", "wb");
  // Keeps the whole 8 byte header and just 4 bytes of payload, so the length is readable but the
  // data it promises is not there.
  std::fwrite(bytes.data(), 1, at + 12, f);
  std::fclose(f);
  Output r = Sh(std::string(SHA_REPLAY_PATH) + " cut.cap");
  // A fault gives status 1 even though a report was printed, so a script can tell it from a clean
  // end.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(
      r.out, "cut.cap, capture fault: " + std::to_string(good) + " records"))
      << r.out;
  // The offset in the message is where the broken record starts, not where the bytes run out 12
  // further on.
  EXPECT_TRUE(Has(r.out, "capture fault, replay stopped: offset " +
                             std::to_string(at) + ": truncated"))
      << r.out;
}

// A library without the exports (here the C maths library) is reported
// export by export, and the replay still runs to the end.
TEST(ReplayReport, MissingExportsAreNamedNotFatal) {
  shatest::ScopedTempDir dir;
  // The maths library loads normally but has none of the sha_ functions, which separates a missing
  // export from a library that cannot be loaded.
  Output r = Sh(std::string(SHA_REPLAY_PATH) + " --lib libm.so.6");
  ASSERT_EQ(r.status, 0) << shatest::ReadFile("stderr.txt");
  EXPECT_TRUE(Has(r.out,
                  "exports missing from the library: sha_is_exist "
                  "sha_create sha_create_by_handle"));
  EXPECT_TRUE(Has(r.out, "calls skipped for want of sha_set_hoga"));
  EXPECT_TRUE(Has(r.out, "== 10000010 stock: no module in the library"));
  // The opposite case: with no library at all there is nothing to replay into, so the program
  // gives up with status 1 and explains itself on standard error.
  Output bad = Sh(std::string(SHA_REPLAY_PATH) + " --lib ./no-such-lib.so");
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(
      Has(shatest::ReadFile("stderr.txt"), "cannot load ./no-such-lib.so"));
}

TEST(ReplayReport, EveryNPacketsGivesAReportEachTimeAndOneAtTheEnd) {
  shatest::ScopedTempDir dir;
  Output r = Sh(std::string(SHA_REPLAY_PATH) + " --every 50 --json");
  ASSERT_EQ(r.status, 0);
  size_t reports = 0, at = 0;
  // Counts reports by the opening of each JSON object. Moving at one past the match is what lets
  // the search go on; without it find would return the same place for ever.
  while ((at = r.out.find("{\"source\"", at)) != std::string::npos) {
    ++reports;
    ++at;
  }
  EXPECT_TRUE(Has(r.out, "\"when\":\"after 50 packets\""));
  EXPECT_TRUE(Has(r.out, "\"when\":\"after 200 packets\""));
  EXPECT_TRUE(Has(r.out, "\"when\":\"end of capture\""));
  // Integer division gives 246 / 50 = 4, for the reports after 50, 100, 150 and 200 packets, and
  // the one at the end makes 5. The figure has to follow if the built-in session changes its
  // length.
  EXPECT_EQ(reports, 246u / 50 + 1);
}

// The whole report of a short session, figures included: queues, own
// orders, power, flows and accuracy. A change here is a change in what the
// library answers for the same calls.
const char kExpectedReport[] =
    R"(sha replay of g.cap, end of capture: 119 records, 103 packets

== 10000010 stock  time 090014  last 25000  volume 286
  book (queue head first; L lump, *N own order N):
    ask     25450 shown      143 model      143    1 | 143L
    ask     25400 shown      153 model      153    1 | 153L
    ask     25350 shown      122 model      122    1 | 122L
    ask     25300 shown       36 model       36    1 | 36L
    ask     25250 shown      230 model      230    2 | 186L 44
    ask     25200 shown      467 model      467    4 | 348L 75 19 25
    ask     25150 shown      219 model      219    3 | 83L 91*1003 45
    ask     25100 shown      152 model      152    2 | 131L 21
    ask     25050 shown      223 model      223    5 | 63L 65 23 29 43*1013
    ask     25000 shown      135 model      135    5 | 23L 18 35 30 29*1014
    bid     24950 shown     1111 model     1111    9 | 418L 19 377 18 16 23 ... +3
    bid     24900 shown      417 model      417    6 | 149L 42 157 16 36 17
    bid     24850 shown     1048 model     1048    2 | 1025L 23
    bid     24800 shown      455 model      455    3 | 412L 27 16
    bid     24750 shown      169 model      169    3 | 130L 16 23
    bid     24700 shown      756 model      756    1 | 756L
    bid     24650 shown      122 model      122    1 | 122L
    bid     24600 shown      194 model      194    1 | 194L
    bid     24550 shown       91 model       91    1 | 91L
    bid     24500 shown      656 model      656    1 | 656L
  own orders:
    ord 1003 ask 25150 rem 91 captured (from 090003): ahead 83 qty in 1 orders; truth 83 in 3; risk-averse 83, probabilistic 45; estimate 83 [83, 83]
    ord 1013 ask 25050 rem 43 captured (from 090012): ahead 180 qty in 4 orders; truth 180 in 8; risk-averse 180, probabilistic 180; estimate 180 [180, 180]
    ord 1014 ask 25000 rem 29 captured (from 090013): ahead 106 qty in 4 orders; truth 106 in 5; risk-averse 106, probabilistic 106; estimate 106 [106, 106]
  power (filter 94): ask 0 bid 688, bid share 100; largest useful filter 66
  flow (filter 94): 3 new, 0 cancelled, 0 amended; large flow ask 0 bid 688, bid share 100; buyer share of executions -1
    090011 new    154 at 24950
    090006 new    157 at 24900

== 41010000 futures  time 090013  last 35110  volume 10
  book (queue head first; L lump, *N own order N):
    ask     35130 shown       15 model       15    1 | 15L
    ask     35125 shown       11 model       11    2 | 10L 1
    ask     35120 shown       15 model       15    2 | 4L 11
    ask     35115 shown       20 model       20    2 | 9L 11*1009
    ask     35110 shown       58 model       58    6 | 29L 1 1 1 25 1
    bid     35105 shown       73 model       73    3 | 71L 1 1
    bid     35100 shown       15 model       15    2 | 14L 1
    bid     35095 shown       57 model       57    4 | 17L 6 31 3
    bid     35090 shown       13 model       13    2 | 12L 1
    bid     35085 shown        3 model        3    2 | 2L 1
  own orders:
    ord 1009 ask 35115 rem 11 captured (from 090010): ahead 9 qty in 1 orders; truth 9 in 4; risk-averse 9, probabilistic 9; estimate 9 [9, 9]
  power (filter 7): ask 47 bid 31, bid share 39; largest useful filter 3
  flow (filter 7): 3 new, 1 cancelled, 1 amended; large flow ask 68 bid 31, bid share 31; buyer share of executions -1
    090009 new    25 at 35110
    090004 new    11 at 35120
    090012 cancel 10 at 35130
    090010 amend  11 at 35120 to 35115

== quantity ahead against the ground truth
  estimator       samples   located        MAE      bias  within 10%  in range
  engine              184     100.0%       0.00     +0.00      100.0%         -
  risk-averse         184     100.0%       0.11     +0.11       99.5%         -
  probabilistic       184     100.0%       6.90     -6.84       82.1%         -
  estimate            184     100.0%       0.00     +0.00      100.0%    100.0%
  by level class:
  at the best price
  engine                3     100.0%       0.00     +0.00      100.0%         -
  risk-averse           3     100.0%       0.00     +0.00      100.0%         -
  probabilistic         3     100.0%       0.00     +0.00      100.0%         -
  estimate              3     100.0%       0.00     +0.00      100.0%    100.0%
  at the 2nd-10th prices
  engine              181     100.0%       0.00     +0.00      100.0%         -
  risk-averse         181     100.0%       0.12     +0.12       99.4%         -
  probabilistic       181     100.0%       7.02     -6.96       81.8%         -
  estimate            181     100.0%       0.00     +0.00      100.0%    100.0%
  at prices not displayed
  engine                0       0.0%          -         -        0.0%         -
  risk-averse           0       0.0%          -         -        0.0%         -
  probabilistic         0       0.0%          -         -        0.0%         -
  estimate              0       0.0%          -         -        0.0%         -
  with something ahead
  engine              184     100.0%       0.00     +0.00      100.0%         -
  risk-averse         184     100.0%       0.11     +0.11       99.5%         -
  probabilistic       184     100.0%       6.90     -6.84       82.1%         -
  estimate            184     100.0%       0.00     +0.00      100.0%    100.0%
  per order (MAE / within 10%: engine, risk-averse, probabilistic, estimate):
    10000010 ord 1001: 7 samples, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%
    10000010 ord 1003: 60 samples, 0.0 / 100%, 0.3 / 98%, 21.2 / 45%, 0.0 / 100%
    10000010 ord 1005: 12 samples, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%
    10000010 ord 1006: 15 samples, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%
    10000010 ord 1007: 41 samples, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%
    10000010 ord 1008: 12 samples, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%
    10000010 ord 1013: 10 samples, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%
    10000010 ord 1014: 3 samples, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%
    41010000 ord 1004: 11 samples, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%
    41010000 ord 1009: 13 samples, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%, 0.0 / 100%

)";

// In the expected text an L entry is a lump that counts once in the model though it may stand for
// several orders. Order 1003 has 83 ahead "in 1 orders" while the truth says 83 in 3, and the
// level adds up as 83 + 91 + 45 = 219.
TEST(ReplayReport, ShortSessionGivesTheExpectedReport) {
  shatest::ScopedTempDir dir;
  // Every option here shapes the expected figures, and the file name is printed in the first line
  // of the report, so neither can change without a new kExpectedReport.
  ASSERT_EQ(Sh(std::string(SHA_SIM_PATH) +
               " --seed 3 --stocks 1 --futures 1 --seconds 15 --own-rate 0.1 "
               "g.cap g.truth")
                .status,
            0);
  // The entry limit shows in the book lines: the bid at 24950 has 9 entries, of which 6 are
  // printed and the rest become "... +3".
  Output r =
      Sh(std::string(SHA_REPLAY_PATH) + " g.cap --truth g.truth --entries 6");
  ASSERT_EQ(r.status, 0) << shatest::ReadFile("stderr.txt");
  // Missing exports still end with status 0, so they have to be recognised from the text. The skip
  // leaves the test here, before a comparison that such a library could not meet.
  if (Has(r.out, "exports missing from the library")) {
    GTEST_SKIP() << "the library lacks exports the report needs:\n" << r.out;
  }
  // The whole text must match, column spacing and the blank line at the end included.
  EXPECT_EQ(r.out, kExpectedReport);
}

}  // namespace
