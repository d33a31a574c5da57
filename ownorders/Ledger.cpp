/*
 * Formats one debug line, testing the engine's switch before touching the arguments.
 */
#include "ownorders/Ledger.h"

#include "base/Log.h"

namespace sha::own {

void Log(const Ledger& l, const char* fmt, ...) {
  if (!*l.debug) return;
  std::va_list args;
  va_start(args, fmt);
  log::WriteV(fmt, args);
  va_end(args);
}

}  // namespace sha::own
