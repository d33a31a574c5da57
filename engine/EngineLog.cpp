/*
 * Writes a formatted line to the log while the engine's debug switch is on; Log packs its
 * arguments for LogV.
 */
#include "engine/EngineLog.h"

#include "base/Log.h"
#include "engine/ShaEngine.h"

namespace sha::core {

void LogV(const TShaEngine& engine, const char* fmt, std::va_list args) {
  if (sha::core::DebugSwitch(engine)) log::WriteV(fmt, args);
}

void Log(const TShaEngine& engine, const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  LogV(engine, fmt, args);
  va_end(args);
}

}  // namespace sha::core
