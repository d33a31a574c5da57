// Instrument code conversion.
#include "engine/CodeCheck.h"
#include "engine/CodeConv.h"
#include "sha.h"

extern "C" {

int sha_code_conv(const char* text, char kind) {
  return sha::code::CodeOfText(text, kind);
}

// Unlike sha_code_conv, this passes a length along with the text, so the conversion gets both.
int sha_code_conv_strict(const char* text, int len, char kind) {
  return sha::code::StrictCodeOfText(text, len, kind);
}

}  // extern "C"
