// What a market of modules costs, on every target (32-bit and Windows
// builds included, which the benchmark library does not serve): resident
// memory and address space per module, for empty modules or for modules
// each fed a ten-level quote with a flow watch on every tenth, made until
// memory or the list runs out or the given count is reached.
//
//   market_memory empty|quoted [max_modules]   (default: the list's 64,000)
//
// Figures are differences against the process before the first module, so
// the loader's and the runtime's own memory does not count; run each kind
// in a process of its own, as a freed module's memory would serve the next.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <unistd.h>
#endif

#include "base/Capacity.h"
#include "sha.h"

namespace {

constexpr int kFirstCode = 10000001;
constexpr int kWatchEvery = 10;
constexpr int kFilter = 50;

struct Usage {
  double resident = 0;  // bytes in memory
  double reserved = 0;  // bytes of address space taken
  double committed = 0;  // bytes committed (Windows)
};

#if defined(_WIN32)
Usage Measure() {
  Usage u;
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) {
    u.resident = static_cast<double>(c.WorkingSetSize);
  }
  // Address space: what the process's allocations hold, committed or only
  // reserved. wine keeps large areas reserved for itself from the start and
  // carves allocations out of them, so a reserved region counts only as the
  // tail of an allocation that also has committed pages.
  MEMORY_BASIC_INFORMATION m;
  const char* at = nullptr;
  const void* committed_base = nullptr;
  while (VirtualQuery(at, &m, sizeof m) == sizeof m) {
    const double size = static_cast<double>(m.RegionSize);
    if (m.State == MEM_COMMIT) {
      u.committed += size;
      u.reserved += size;
      committed_base = m.AllocationBase;
    } else if (m.State == MEM_RESERVE && m.AllocationBase == committed_base) {
      u.reserved += size;
    }
    const char* next = static_cast<const char*>(m.BaseAddress) + m.RegionSize;
    if (next <= at) break;  // wrapped at the top of the address space
    at = next;
  }
  return u;
}
#else
Usage Measure() {
  Usage u;
  long size = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) size = resident = 0;
    std::fclose(f);
  }
  const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
  u.resident = resident * page;
  u.reserved = size * page;
  return u;
}
#endif

void Report(const char* what, int modules, const Usage& base) {
  const Usage now = Measure();
  const double n = modules > 0 ? modules : 1;
  std::printf("%-8s %6d modules: %8.1f KB resident, %8.1f KB address space",
              what, modules, (now.resident - base.resident) / n / 1024,
              (now.reserved - base.reserved) / n / 1024);
#if defined(_WIN32)
  std::printf(", %8.1f KB committed", (now.committed - base.committed) / n / 1024);
#endif
  std::printf(" per module; %7.1f MB address space in all\n",
              now.reserved / (1024 * 1024));
  std::fflush(stdout);
}

_sha_hoga_packet TenLevelQuote(int code) {
  _sha_hoga_packet q{};
  q.code = code;
  q.time = 90000;
  for (int i = 0; i < sha::kQuoteLevels; ++i) {
    q.hoga[i].medo_price = 10010 + 10 * i;
    q.hoga[i].medo_qty = 100 + i;
    q.hoga[i].mesu_price = 10000 - 10 * i;
    q.hoga[i].mesu_qty = 200 + i;
  }
  return q;
}

bool IsCheckpoint(int n) {
  return n == 1000 || n == 2000 || n == 5000 || n % 10000 == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quoted = argc > 1 && std::strcmp(argv[1], "quoted") == 0;
  if (argc < 2 || (!quoted && std::strcmp(argv[1], "empty") != 0)) {
    std::fprintf(stderr, "usage: market_memory empty|quoted [max_modules]\n");
    return 2;
  }
  const int max = argc > 2 ? std::atoi(argv[2]) : sha::kListSlots;
  std::printf("%d-bit build\n", static_cast<int>(sizeof(void*) * 8));

  const Usage base = Measure();
  int made = 0;
  while (made < max) {
    const int code = kFirstCode + made;
    if (!quoted) {
      if (sha_create_dummy(code) != 1) break;
    } else {
      if (sha_create(code, nullptr) != 1) break;
      _sha_hoga_packet q = TenLevelQuote(code);
      sha_set_hoga(&q);
      if (made % kWatchEvery == 0 && sha_io_create(code, kFilter, 1) != 1) {
        std::printf("watch refused at module %d\n", made);
        break;
      }
    }
    ++made;
    if (IsCheckpoint(made)) Report(argv[1], made, base);
  }
  if (!IsCheckpoint(made)) Report(argv[1], made, base);
  std::printf("largest count reached: %d %s modules (%s)\n", made, argv[1],
              made >= max ? "the count asked for"
                          : "the next module was refused");
  for (int i = made - 1; i >= 0; --i) sha_delete(kFirstCode + i);
  return 0;
}
