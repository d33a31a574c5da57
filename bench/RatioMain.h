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

// Passes every report on to the reporter Google Benchmark's own flags ask
// for (--benchmark_format, --benchmark_color...), and keeps each figure
// for the ratios. The ratios follow the console table on standard output;
// beside JSON or CSV they go to standard error, so that the output stays
// what its format promises.
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  explicit RatioReporter(benchmark::BenchmarkReporter* display)
      : display_(display) {}

  bool ReportContext(const Context& context) override {
    return display_->ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    display_->ReportRuns(runs);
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

  void Finalize() override { display_->Finalize(); }

  void PrintRatios(const std::vector<Ratio>& ratios) const {
    std::FILE* out =
        dynamic_cast<benchmark::ConsoleReporter*>(display_) != nullptr
            ? stdout
            : stderr;
    bool header = false;
    for (const Ratio& q : ratios) {
      auto a = figures_.find(q.numerator);
      auto b = figures_.find(q.denominator);
      if (a == figures_.end() || b == figures_.end() || b->second.time <= 0)
        continue;
      if (!header) {
        std::fflush(stdout);
        std::fprintf(out, "%s\n", std::string(78, '-').c_str());
        std::fprintf(out, "ratios of real time in this run\n");
        header = true;
      }
      const double v = a->second.time / b->second.time;
      std::fprintf(out, "%-34s / %-26s %7.2fx", q.numerator, q.denominator, v);
      if (q.target > 0)
        std::fprintf(out, "  (target <= %.1fx: %s)", q.target,
                     v <= q.target ? "met" : "NOT met");
      std::fprintf(out, "\n");
    }
  }

 private:
  struct Figure {
    double time = 0;
    bool median = false;
  };
  benchmark::BenchmarkReporter* display_;
  std::map<std::string, Figure> figures_;
};

inline int RunWithRatios(int argc, char** argv,
                         const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Made after Initialize, so that it is the one the flags name.
  RatioReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(ratios);
  benchmark::Shutdown();
  return 0;
}

}  // namespace shabench
