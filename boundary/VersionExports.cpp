// The library's version. The numbers come from the build (the project's
// version in CMakeLists.txt is the only place that states them) and from
// the capture header.
#include "sha.h"
#include "sha_capture.h"

#if !defined(SHA_VERSION_MAJOR) || !defined(SHA_VERSION_MINOR) || \
    !defined(SHA_VERSION_PATCH)
#error "the build defines SHA_VERSION_MAJOR, _MINOR and _PATCH"
#endif

extern "C" {

const SHA_VERSION_INFO* sha_version(void) {
  static const SHA_VERSION_INFO kVersion = {
      SHA_VERSION_MAJOR, SHA_VERSION_MINOR, SHA_VERSION_PATCH,
      static_cast<int32_t>(SHA_CAPTURE_VERSION)};
  return &kVersion;
}

}  // extern "C"
