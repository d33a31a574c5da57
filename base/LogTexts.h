// Every text the library writes to its log and dumps, as CP949 bytes. The
// readable form stands beside each one in LogTexts.def.
#pragma once

#include "sha_gubun.h"

namespace sha::text {
#define SHA_TEXT(name, readable, bytes) inline constexpr char name[] = bytes;
#include "base/LogTexts.def"
#undef SHA_TEXT
}  // namespace sha::text
