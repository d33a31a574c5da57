// A benchmark program's main that also prints ratios between its figures:
// the machine is shared and noisy, so a figure means most beside another
// taken in the same run. Each ratio divides the real time per iteration of
// one benchmark by another's (the median when repetitions are asked for).
//
//   int main(int argc, char** argv) {
//     return shabench::RunWithRatios(argc, argv, {
//         {"BM_QuotePacket/4", "BM_QuotePacket/0", 2.0}, ...});
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace shabench {

struct Ratio {
  const char* numerator;    // benchmark name with its arguments
  const char* denominator;  // e.g. "BM_QuotePacket/0"
  double target;            // the most the ratio should be; 0 for none
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      const bool median =
          r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      Figure& f = figures_[name];
      // A median outranks the single runs it was taken from.
      if (median || !f.median) f = Figure{r.GetAdjustedRealTime(), median};
    }
  }

  void PrintRatios(const std::vector<Ratio>& ratios) const {
    bool header = false;
    for (const Ratio& q : ratios) {
      auto a = figures_.find(q.numerator);
      auto b = figures_.find(q.denominator);
      if (a == figures_.end() || b == figures_.end() || b->second.time <= 0)
        continue;
      if (!header) {
        std::printf("%s\n", std::string(78, '-').c_str());
        std::printf("ratios of real time in this run\n");
        header = true;
      }
      const double v = a->second.time / b->second.time;
      std::printf("%-34s / %-26s %7.2fx", q.numerator, q.denominator, v);
      if (q.target > 0)
        std::printf("  (target <= %.1fx: %s)", q.target,
                    v <= q.target ? "met" : "NOT met");
      std::printf("\n");
    }
  }

 private:
  struct Figure {
    double time = 0;
    bool median = false;
  };
  std::map<std::string, Figure> figures_;
};

inline int RunWithRatios(int argc, char** argv,
                         const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(ratios);
  benchmark::Shutdown();
  return 0;
}

}  // namespace shabench
