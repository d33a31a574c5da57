// Instrument code conversion.
#include "engine/CodeConv.h"
#include "sha.h"

extern "C" {

int sha_code_conv(const char* text, char kind) {
  return sha::code::CodeOfText(text, kind);
}

}  // extern "C"
