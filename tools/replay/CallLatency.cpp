/*
 * Turns the nanosecond samples gathered by Add into a table row per export, and prints those rows
 * as text or as one JSON object. Both renderers call Rows, which sorts a copy of each export's
 * samples and picks the percentiles through Rank. They then add the totals from calls and
 * inside_seconds. Nothing here changes the samples, so a report can be made at any time and more
 * calls added afterwards.
 */
#include "replay/CallLatency.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sharep {
namespace {

// The nearest-rank percentile of sorted values: the smallest value that at
// least the given share of them do not exceed.
uint32_t Rank(const std::vector<uint32_t>& sorted, double share) {
  // The values must be sorted and not empty; Rows skips exports without samples for that reason.
  // The rank is share * n rounded up: 5 values at 0.50 give 2.5, so k goes from 2 to 3 and
  // sorted[2], the middle value, is returned.
  const std::size_t n = sorted.size();
  std::size_t k = static_cast<std::size_t>(share * static_cast<double>(n));
  if (static_cast<double>(k) < share * static_cast<double>(n)) ++k;
  if (k == 0) k = 1;
  return sorted[std::min(k, n) - 1];
}

}  // namespace

// samples_ takes its size from names_, not from the parameter, which is already moved from by
// then. This relies on names_ being declared first in the class.
CallLatency::CallLatency(std::vector<std::string> names)
    : names_(std::move(names)), samples_(names_.size()) {}

std::vector<CallLatency::Row> CallLatency::Rows() const {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    if (samples_[i].empty()) continue;
    // A copy is sorted, since the method is const and samples_ stays in call order.
    std::vector<uint32_t> v = samples_[i];
    std::sort(v.begin(), v.end());
    Row r;
    r.name = names_[i];
    r.count = v.size();
    r.p50 = Rank(v, 0.50);
    r.p99 = Rank(v, 0.99);
    r.p999 = Rank(v, 0.999);
    r.p9999 = Rank(v, 0.9999);
    r.max = v.back();
    rows.push_back(r);
  }
  return rows;
}

uint64_t CallLatency::calls() const {
  uint64_t n = 0;
  for (const auto& s : samples_) n += s.size();
  return n;
}

std::string CallLatency::RenderText() const {
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "%-38s %10s %9s %9s %9s %9s %9s\n",
                "call latency (ns)", "calls", "p50", "p99", "p99.9",
                "p99.99", "max");
  out += line;
  for (const Row& r : Rows()) {
    std::snprintf(line, sizeof line,
                  "%-38s %10llu %9u %9u %9u %9u %9u\n", r.name.c_str(),
                  static_cast<unsigned long long>(r.count), r.p50, r.p99,
                  r.p999, r.p9999, r.max);
    out += line;
  }
  // With no time recorded the rate is printed as 0, which avoids a division by zero.
  const double s = inside_seconds();
  std::snprintf(line, sizeof line,
                "%llu calls, %.3f s inside the library: %.0f calls/s\n",
                static_cast<unsigned long long>(calls()), s,
                s > 0 ? static_cast<double>(calls()) / s : 0.0);
  out += line;
  return out;
}

std::string CallLatency::RenderJson() const {
  const double s = inside_seconds();
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "{\"latency\": {\"calls\": %llu, \"inside_s\": %.6f, "
                "\"calls_per_s\": %.0f, \"exports\": [",
                static_cast<unsigned long long>(calls()), s,
                s > 0 ? static_cast<double>(calls()) / s : 0.0);
  std::string out = buf;
  bool first = true;
  for (const Row& r : Rows()) {
    // Export names are identifiers: nothing in them needs escaping.
    std::snprintf(buf, sizeof buf,
                  "%s{\"export\": \"%s\", \"count\": %llu, \"p50_ns\": %u, "
                  "\"p99_ns\": %u, \"p999_ns\": %u, \"p9999_ns\": %u, "
                  "\"max_ns\": %u}",
                  first ? "" : ", ", r.name.c_str(),
                  static_cast<unsigned long long>(r.count), r.p50, r.p99,
                  r.p999, r.p9999, r.max);
    out += buf;
    first = false;
  }
  out += "]}}\n";
  return out;
}

}  // namespace sharep
