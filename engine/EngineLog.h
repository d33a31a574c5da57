// The engine's debug log: one line while the engine's switch is on.
#pragma once

#include <cstdarg>

class TShaEngine;

namespace sha::core {

void LogV(const TShaEngine& engine, const char* fmt, std::va_list args);
void Log(const TShaEngine& engine, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

}  // namespace sha::core
