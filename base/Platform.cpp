#include "base/Platform.h"

#include <cstdlib>
#include <ctime>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace sha::platform {

void* ReserveZeroed(std::size_t bytes) {
#if defined(_WIN32)
  // With 64-bit addresses the rest of the last allocation granule serves
  // nothing else, so it is committed too: neighbouring blocks then show the
  // system one run of equal pages that it can keep as one mapping. Where
  // the system counts its mappings, as wine does through Linux, thousands of
  // blocks would otherwise use them all up long before memory. With 32-bit
  // addresses, which run out first, blocks stay as small as they can be.
  if (sizeof(void*) == 8) {
    static const std::size_t granule = [] {
      SYSTEM_INFO info;
      GetSystemInfo(&info);
      return static_cast<std::size_t>(info.dwAllocationGranularity);
    }();
    bytes = (bytes + granule - 1) / granule * granule;
  }
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
#endif
}

void ReleaseReserved(void* p, std::size_t bytes) {
  if (p == nullptr) return;
#if defined(_WIN32)
  (void)bytes;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  munmap(p, bytes);
#endif
}

int LocalTimeHHMMSS() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
}

long long MonotonicMillis() {
#if defined(_WIN32)
  return static_cast<long long>(GetTickCount64());
#else
#if defined(CLOCK_MONOTONIC_COARSE)
  const clockid_t id = CLOCK_MONOTONIC_COARSE;
#else
  const clockid_t id = CLOCK_MONOTONIC;
#endif
  timespec now{};
  clock_gettime(id, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
}

const char* Environment(const char* name) { return std::getenv(name); }

}  // namespace sha::platform
