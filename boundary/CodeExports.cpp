// Instrument code conversion.
#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

int sha_code_conv(const char* text, char kind) {
  return TheEngine().ksc2anchor(text, kind);
}

}  // extern "C"
