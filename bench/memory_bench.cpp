// What an idle module costs: resident memory per empty module, and the time
// to create and delete a host's worth of instruments.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "sha.h"

namespace {

constexpr int kModules = 5000;
constexpr int kFirstCode = 10000001;

long ResidentBytes() {
  long pages_total = 0, pages_resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2)
    pages_resident = -1;
  std::fclose(f);
  return pages_resident * sysconf(_SC_PAGESIZE);
}

// One iteration in a fresh process: later rounds would reuse pages the
// first one already made resident.
void BM_ResidentPerEmptyModule(benchmark::State& state) {
  double per_module = 0;
  for (auto _ : state) {
    const long before = ResidentBytes();
    for (int i = 0; i < kModules; ++i) sha_create(kFirstCode + i, nullptr);
    const long after = ResidentBytes();
    per_module = static_cast<double>(after - before) / kModules;
    state.PauseTiming();
    for (int i = 0; i < kModules; ++i) sha_delete(kFirstCode + i);
    state.ResumeTiming();
  }
  state.counters["resident_bytes_per_module"] = per_module;
}
BENCHMARK(BM_ResidentPerEmptyModule)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_CreateDelete5000Modules(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kModules; ++i) sha_create(kFirstCode + i, nullptr);
    // Deleting from the back keeps each lookup and slot move short, as a
    // host closing its windows in reverse would.
    for (int i = kModules - 1; i >= 0; --i) sha_delete(kFirstCode + i);
  }
  state.counters["modules"] = kModules;
}
BENCHMARK(BM_CreateDelete5000Modules)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
