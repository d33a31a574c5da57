// Debug log switch and state dump.
#include "base/Export.h"
#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

void sha_set_debug(int code, int flag) { TheEngine().SetDebug(code, flag); }

void sha_set_logging(int code, int filter, int handle, int flag) {
  TheEngine().SetLogging(code, filter, sha::HandleFromInt(handle), flag);
}

}  // extern "C"
