// The debug log "./sha_debug.txt": one line "[HHMMSS]   message" per call,
// the file opened and closed for every line so nothing is lost if the host
// dies. Messages are cut at 255 bytes.
#pragma once

#include <cstdarg>

#include "base/LogTexts.h"

namespace sha::log {

constexpr char kLogPath[] = "./sha_debug.txt";

// Formats and appends one line; a file that cannot be opened loses it.
void WriteV(const char* fmt, std::va_list args);

}  // namespace sha::log

// The boundary writer's switch: a build setting (SHA_BOUNDARY_LOG), off
// unless the build turns it on.
extern bool g_bShaLog;

// The boundary writer, used by the registry and flow-watch exports.
void ShaLogWrite(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Local time of day as HHMMSS.
int GetTimeHHMMSS();
