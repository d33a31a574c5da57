/*
 * Checks the timing of library calls, first on the collector alone and then through the replay
 * program. The collector is built with a list of export names, takes durations by position in that
 * list, and yields rows, totals, text and JSON, all compared with figures worked out by hand. The
 * last test runs the program with and without the latency option and requires the ordinary report
 * to be unchanged.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "replay/CallLatency.h"
#include "support/Shell.h"
#include "support/TempDir.h"

namespace {

using shatest::Has;
using shatest::Output;
using shatest::Sh;
using std::chrono::nanoseconds;

TEST(CallLatency, PercentilesAreNearestRanksPerExport) {
  sharep::CallLatency lat({"first", "unused", "second"});
  // 1..1000 ns in a shuffled order; the second export one call only.
  for (int i = 0; i < 1000; ++i)
    lat.Add(0, nanoseconds((i * 7919) % 1000 + 1));
  lat.Add(2, nanoseconds(42));
  const auto rows = lat.Rows();
  ASSERT_EQ(rows.size(), 2u);  // an export never called has no row
  EXPECT_EQ(rows[0].name, "first");
  EXPECT_EQ(rows[0].count, 1000u);
  EXPECT_EQ(rows[0].p50, 500u);
  EXPECT_EQ(rows[0].p99, 990u);
  EXPECT_EQ(rows[0].p999, 999u);
  // The rank is rounded up: 99.99 % of 1000 is 999.9, so the 1000th value is taken, while 99.9 %
  // is exactly the 999th.
  EXPECT_EQ(rows[0].p9999, 1000u);
  EXPECT_EQ(rows[0].max, 1000u);
  EXPECT_EQ(rows[1].name, "second");
  EXPECT_EQ(rows[1].count, 1u);
  EXPECT_EQ(rows[1].p50, 42u);
  EXPECT_EQ(rows[1].p9999, 42u);
  EXPECT_EQ(lat.calls(), 1001u);
  // 1 to 1000 add up to 500500 ns; the other export adds 42.
  EXPECT_DOUBLE_EQ(lat.inside_seconds(), (500500 + 42) / 1e9);
}

TEST(CallLatency, OutOfRangeTimesAreClamped) {
  sharep::CallLatency lat({"x"});
  lat.Add(0, nanoseconds(-5));
  lat.Add(0, std::chrono::seconds(10));
  const auto rows = lat.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].p50, 0u);
  // 10 s is 10,000,000,000 ns, above the largest 32-bit unsigned value, which is kept instead. The
  // negative time becomes 0.
  EXPECT_EQ(rows[0].max, 4294967295u);
}

TEST(CallLatency, TextAndJsonCarryEveryFigure) {
  sharep::CallLatency lat({"sha_set_hoga", "sha_set_real"});
  lat.Add(0, nanoseconds(700));
  lat.Add(1, nanoseconds(1300));
  const std::string text = lat.RenderText();
  EXPECT_TRUE(Has(text, "calls       p50       p99     p99.9    p99.99       max"));
  EXPECT_TRUE(Has(text, "sha_set_hoga"));
  // 700 and 1300 ns make 2000 ns, and 2 calls in that time are 1,000,000 a second. The rate comes
  // from the unrounded time, although the seconds print as 0.000.
  EXPECT_TRUE(Has(text, "2 calls, 0.000 s inside the library: 1000000 calls/s"));
  EXPECT_EQ(lat.RenderJson(),
            "{\"latency\": {\"calls\": 2, \"inside_s\": 0.000002, "
            "\"calls_per_s\": 1000000, \"exports\": [{\"export\": "
            "\"sha_set_hoga\", \"count\": 1, \"p50_ns\": 700, \"p99_ns\": 700, "
            "\"p999_ns\": 700, \"p9999_ns\": 700, \"max_ns\": 700}, "
            "{\"export\": \"sha_set_real\", \"count\": 1, \"p50_ns\": 1300, "
            "\"p99_ns\": 1300, \"p999_ns\": 1300, \"p9999_ns\": 1300, "
            "\"max_ns\": 1300}]}}\n");
}

// The built-in session has 246 packets: 139 stock quotes, 14 stock trades,
// 81 futures quotes and 12 futures trades.
TEST(ReplayLatency, EveryCallOfTheCaptureIsTimedAndTheReportStaysAsItWas) {
  shatest::ScopedTempDir dir;
  Output plain = Sh(SHA_REPLAY_PATH);
  Output timed = Sh(std::string(SHA_REPLAY_PATH) + " --latency");
  ASSERT_EQ(timed.status, 0) << shatest::ReadFile("stderr.txt");
  const std::size_t table = timed.out.find("call latency (ns)");
  ASSERT_NE(table, std::string::npos);
  // The table may only follow the report, so all before it must equal the plain run byte for byte.
  EXPECT_EQ(timed.out.substr(0, table), plain.out);
  for (const char* row :
       {"sha_create_by_handle                            2 ",
        "sha_set_hoga                                  139 ",
        "sha_set_sise                                   14 ",
        "sha_set_fo_hoga                                81 ",
        "sha_set_fo_sise                                12 "})
    EXPECT_TRUE(Has(timed.out, row)) << row;
  EXPECT_TRUE(Has(timed.out, " calls/s\n"));

  Output json = Sh(std::string(SHA_REPLAY_PATH) + " --latency --json");
  ASSERT_EQ(json.status, 0);
  const std::size_t last = json.out.rfind("{\"latency\": {\"calls\": ");
  ASSERT_NE(last, std::string::npos);
  EXPECT_TRUE(Has(json.out.substr(last),
                  "{\"export\": \"sha_set_hoga\", \"count\": 139, \"p50_ns\": "));
  // The latency object must be the last thing printed.
  EXPECT_EQ(json.out.substr(json.out.size() - 4), "]}}\n");
}

}  // namespace
