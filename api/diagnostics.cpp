// Debug log switch.
#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

void sha_set_debug(int code, int flag) { TheEngine().SetDebug(code, flag); }

}  // extern "C"
