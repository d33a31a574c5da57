// Visibility of the two exported classes; everything else stays hidden.
#pragma once

#include <cstdint>

#include "sha.h"

#if defined(_WIN32)
#define SHA_CLASS SHA_EXPORT
#else
#define SHA_CLASS __attribute__((visibility("default")))
#endif

// A host handle: pointer-sized inside, a 32-bit integer at the exports. It
// is stored, compared and printed, never followed.
using HostHandle = void*;

namespace sha {
inline HostHandle HandleFromInt(int h) {
  return reinterpret_cast<HostHandle>(static_cast<std::intptr_t>(h));
}
inline int HandleToInt(HostHandle h) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(h));
}
}  // namespace sha
