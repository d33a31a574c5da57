// The time of each library call, kept per export, and its distribution:
// what a front-end's feed thread feels is the slow call, so the tail is
// reported beside the median.
//
// Every call's time is kept (4 bytes each, about 28 MB for a market day),
// so the percentiles are exact ranks, not a histogram's buckets. A call
// longer than about 4.29 s is kept as 4.29 s.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sharep {

class CallLatency {
 public:
  using Clock = std::chrono::steady_clock;

  // One counter per export, named in the order of their numbers.
  explicit CallLatency(std::vector<std::string> names);

  void Add(int call, Clock::duration spent) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count();
    samples_[static_cast<std::size_t>(call)].push_back(
        ns < 0 ? 0u
               : ns > int64_t{UINT32_MAX} ? UINT32_MAX
                                          : static_cast<uint32_t>(ns));
    total_ns_ += static_cast<uint64_t>(ns < 0 ? 0 : ns);
  }

  struct Row {
    std::string name;
    uint64_t count = 0;
    // Nanoseconds, at the nearest rank.
    uint32_t p50 = 0, p99 = 0, p999 = 0, p9999 = 0, max = 0;
  };
  // The exports called at least once, in the order of their numbers.
  std::vector<Row> Rows() const;
  uint64_t calls() const;
  // Seconds spent inside the library, summed over every call.
  double inside_seconds() const { return static_cast<double>(total_ns_) / 1e9; }

  std::string RenderText() const;
  // One JSON object: {"latency": {"calls": N, "inside_s": S,
  // "calls_per_s": R, "exports": [{"export": NAME, "count": N, "p50_ns":
  // ...}, ...]}}.
  std::string RenderJson() const;

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<uint32_t>> samples_;
  uint64_t total_ns_ = 0;
};

}  // namespace sharep
