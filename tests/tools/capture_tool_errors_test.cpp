// The programs fail clearly: a read error is not the end of a file, every
// option's value is read whole (else an error and exit 2), and a ground
// truth of another capture is a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace {

struct Ran {
  int status = -1;
  std::string err;
};

Ran Exec(const std::string& cmd) {
  Ran r;
  const int s = std::system((cmd + " >/dev/null 2>err.txt").c_str());
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  r.err = shatest::ReadFile("err.txt");
  return r;
}

const std::string kCap = SHA_CAPTURE_PATH, kRep = SHA_REPLAY_PATH,
                  kSim = SHA_SIM_PATH;

class ToolErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Exec(kSim + " --seconds 30 --seed 1 a.cap a.truth").status, 0);
    ASSERT_EQ(
        Exec(kSim + " --seconds 30 --seed 2 --stocks 3 b.cap b.truth").status,
        0);
    ASSERT_EQ(mkdir("folder", 0755), 0);
  }
  shatest::ScopedTempDir dir_;
};

TEST_F(ToolErrors, EachMisuseHasItsExitAndItsReason) {
  struct Case {
    std::string cmd;
    int status;
    std::string says;  // in the standard error
  };
  const Case cases[] = {
      // A folder read as a file: a read error, never an empty file.
      {kCap + " check folder", 1, "read error: Is a directory"},
      {kCap + " to-text folder", 1, "read error: Is a directory"},
      {kCap + " lint folder", 1, "read error: Is a directory"},
      {kCap + " to-binary folder x.cap", 1, "read error"},
      {kCap + " split --by-instrument folder parts", 1, "read error"},
      {kRep + " folder", 1, ""},
      {kRep + " --truth folder a.cap", 1, "read error: Is a directory"},
      // Values read whole.
      {kRep + " --at 9:00:05 a.cap", 2, "--at: bad value \"9:00:05\""},
      {kRep + " --at abc a.cap", 2, "--at: bad value \"abc\""},
      {kRep + " --at 250000 a.cap", 2, "--at: bad value \"250000\""},
      {kRep + " --exponent abc a.cap", 2, "--exponent: bad value \"abc\""},
      {kRep + " --filter 10x a.cap", 2, "--filter: bad value \"10x\""},
      {kRep + " --every -1 a.cap", 2, "--every: bad value \"-1\""},
      {kRep + " --entries '' a.cap", 2, "--entries: bad value \"\""},
      {kRep + " --html-instruments 2.5 a.cap", 2,
       "--html-instruments: bad value \"2.5\""},
      {kSim + " --seconds abc s.cap", 2, "--seconds: bad value \"abc\""},
      {kSim + " --rate fast s.cap", 2, "--rate: bad value \"fast\""},
      {kSim + " --seed -3 s.cap", 2, "--seed: bad value \"-3\""},
      {kCap + " check a.cap extra", 2, "usage"},
      {kCap + " from-lobster m.csv --depth 5x out.cap out.truth", 2,
       "--depth: bad value \"5x\""},
      {kCap + " from-lobster m.csv --own-levels 1-x out.cap out.truth", 2,
       "--own-levels: bad value \"1-x\""},
      // A truth of another capture fails, as it does for split.
      {kRep + " --truth b.truth a.cap", 1, "does not match the capture"},
      {kCap + " split --by-instrument a.cap parts --truth b.truth", 1, ""},
      // And what is right still passes.
      {kRep + " --truth a.truth --at 090010 a.cap", 0, ""},
      {kCap + " check a.cap", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    const Ran r = Exec(c.cmd);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
