// sha-sim --profile thin reproduces what real order flow looks like on its
// true book (Nasdaq AAPL 2012 and AMZN 2021, measured by the same code as
// from-lobster), and the default profile stays the deep one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

int Shell(const std::string& cmd) {
  int st = std::system((cmd + " >out.txt 2>err.txt").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::map<std::string, double> Stats(const std::string& path) {
  std::map<std::string, double> out;
  std::istringstream in(shatest::ReadFile(path));
  std::string name;
  double v = 0;
  while (in >> name >> v) out[name] = v;
  return out;
}

struct Target {
  const char* name;
  double lo, hi;  // the real samples' figures, or one where they part
};

TEST(SimThinProfile, StatisticsAreWithinAFifthOfRealFlow) {
  shatest::ScopedTempDir dir;
  ASSERT_EQ(Shell(std::string(SHA_SIM_PATH) +
                  " --profile thin --seed 11 --stocks 4 --futures 0"
                  " --seconds 3600 --stats thin.stats thin.cap thin.truth"),
            0)
      << shatest::ReadFile("err.txt");
  const std::map<std::string, double> s = Stats("thin.stats");
  ASSERT_GT(s.at("cancellations"), 10000);
  // AAPL's row where the samples part: it trades in round lots.
  const Target targets[] = {
      {"alone_at_price", 0.66, 0.74},
      {"mean_queue_at_cancel", 2.4, 2.7},
      {"place_front", 0.30, 0.37},
      {"place_middle", 0.07, 0.12},
      {"place_back", 0.52, 0.64},
      {"partial_share", 0.011, 0.011},
      {"size_median", 100, 100},
      {"size_p10", 17, 17},
      {"size_p90", 200, 200},
      {"size_exactly_100", 0.53, 0.53},
      {"fills_per_trade", 1.16, 1.24},
      {"trades_one_fill", 0.84, 0.87},
      {"own_nothing_ahead", 0.68, 0.74},
  };
  for (const Target& t : targets) {
    const double v = s.at(t.name);
    EXPECT_GE(v, 0.8 * t.lo) << t.name;
    EXPECT_LE(v, 1.2 * t.hi) << t.name;
  }
  // A profile the simulator does not know is refused with the usage.
  EXPECT_EQ(Shell(std::string(SHA_SIM_PATH) + " --profile wide x.cap"), 2);
  EXPECT_NE(shatest::ReadFile("err.txt").find("--profile default|thin"),
            std::string::npos);
  // The default profile is the deep one, far outside those ranges.
  ASSERT_EQ(Shell(std::string(SHA_SIM_PATH) +
                  " --seed 11 --stocks 4 --futures 0 --seconds 600"
                  " --stats deep.stats deep.cap"),
            0);
  const std::map<std::string, double> d = Stats("deep.stats");
  EXPECT_LT(d.at("alone_at_price"), 0.2);
  EXPECT_GT(d.at("mean_queue_at_cancel"), 5);
  EXPECT_GT(d.at("partial_share"), 0.1);
  EXPECT_LT(d.at("size_exactly_100"), 0.05);
}

// A whole day of the thin profile is one option away, and the day's flow of
// an instrument is its own: the first stocks of a day are those of a day
// with fewer stocks.
TEST(SimThinProfile, ADayOfTheProfileIsTheSumOfItsStocks) {
  shatest::ScopedTempDir dir;
  ASSERT_EQ(Shell(std::string(SHA_SIM_PATH) +
                  " --day --profile thin --stocks 2 --futures 0"
                  " --own-instruments 2 --lobster . day.cap day.truth"),
            0)
      << shatest::ReadFile("err.txt");
  const std::string day = shatest::ReadFile("sim_message_50.csv");
  ASSERT_EQ(Shell(std::string(SHA_SIM_PATH) +
                  " --day --profile thin --stocks 1 --futures 0"
                  " --own-instruments 1 --lobster . one.cap one.truth"),
            0);
  const std::string one = shatest::ReadFile("sim_message_50.csv");
  EXPECT_GT(one.size(), 10000u);
  // The last message of the day is after 15:00.
  const size_t last = one.rfind('\n', one.size() - 2);
  EXPECT_GE(std::atof(one.c_str() + last + 1), 15 * 3600.0);
  // Order ids are the session's, so compare everything but them.
  auto strip = [](const std::string& text) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      const size_t a = line.find(',', line.find(',') + 1);
      const size_t b = line.find(',', a + 1);
      out += line.substr(0, a) + line.substr(b) + "\n";
    }
    return out;
  };
  EXPECT_EQ(strip(day), strip(one));
}

}  // namespace
