// How often the machine itself takes the processor away. A loop that does
// nothing but read the clock, on the pinned processor, counts the gaps
// between two readings longer than a threshold: interrupts, the other
// guests of a virtual machine, the kernel's own work. A library call that
// such a gap lands in is slow whatever the library does, so when the gaps
// land in more than one call in 10,000, the p99.99 of a call measures the
// machine, not the code.
//
// Limits: a gap shorter than the threshold is not counted, and one
// reading of the clock (about 20 ns) is the loop's resolution.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace shabench {

struct MachineGaps {
  double seconds = 0;       // how long the loop ran
  uint64_t gaps = 0;        // gaps of at least the threshold
  uint32_t threshold_ns = 0;
  uint32_t p50_ns = 0, max_ns = 0;  // of the gaps counted
  double stolen = 0;        // share of the loop's time inside them

  double per_second() const { return seconds > 0 ? gaps / seconds : 0; }
};

inline MachineGaps MeasureGaps(double seconds, uint32_t threshold_ns) {
  using Clock = std::chrono::steady_clock;
  MachineGaps g;
  g.threshold_ns = threshold_ns;
  std::vector<uint32_t> lengths;
  uint64_t stolen_ns = 0;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(seconds));
  auto prev = start;
  for (;;) {
    const auto now = Clock::now();
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - prev)
            .count();
    prev = now;
    if (ns >= threshold_ns) {
      const uint32_t n = ns > int64_t{UINT32_MAX} ? UINT32_MAX
                                                  : static_cast<uint32_t>(ns);
      lengths.push_back(n);
      stolen_ns += n;
    }
    if (now >= end) break;
  }
  g.seconds = std::chrono::duration<double>(prev - start).count();
  g.gaps = lengths.size();
  if (!lengths.empty()) {
    std::sort(lengths.begin(), lengths.end());
    g.p50_ns = lengths[(lengths.size() - 1) / 2];
    g.max_ns = lengths.back();
  }
  g.stolen = g.seconds > 0 ? static_cast<double>(stolen_ns) / 1e9 / g.seconds
                           : 0;
  return g;
}

}  // namespace shabench
