/*
 * Appends time-stamped messages to the log file, opening and closing it for each one, so nothing
 * stays open between calls. ShaLogWrite tests g_bShaLog first; WriteV does not and writes whenever
 * it is called.
 */
#include "base/Log.h"

#include <cstdio>

#include "base/Capacity.h"
#include "base/Platform.h"

#if defined(SHA_BOUNDARY_LOG)
bool g_bShaLog = true;
#else
bool g_bShaLog = false;
#endif

int GetTimeHHMMSS() { return sha::platform::LocalTimeHHMMSS(); }

namespace sha::log {

void WriteV(const char* fmt, std::va_list args) {
  std::FILE* f = std::fopen(kLogPath, "at");
  // A file that cannot be opened drops the message; callers are not told.
  if (f == nullptr) return;
  char message[kLogMessageMax];
  // vsnprintf cuts a long message and always terminates it.
  std::vsnprintf(message, sizeof message, fmt, args);
  std::fprintf(f, "[%06d]   %s\n", GetTimeHHMMSS(), message);
  std::fclose(f);
}

}  // namespace sha::log

void ShaLogWrite(const char* fmt, ...) {
  if (!g_bShaLog) return;
  std::va_list args;
  va_start(args, fmt);
  sha::log::WriteV(fmt, args);
  va_end(args);
}
