// Debug log switch and state dump.
#include "base/Export.h"
#include "engine/ModulesAndHandles.h"
#include "engine/ShaEngine.h"
#include "engine/StateDump.h"
#include "sha.h"

extern "C" {

void sha_set_debug(int code, int flag) {
  sha::modules::SetDebug(TheEngine(), code, flag);
}

// The handle crosses the C interface as a plain int; HandleFromInt turns it into what WriteModule
// takes, and the other arguments pass unchanged.
void sha_set_logging(int code, int filter, int handle, int flag) {
  sha::dump::WriteModule(TheEngine(), code, filter, sha::HandleFromInt(handle),
                         flag);
}

}  // extern "C"
