/*
 * Loads the engine's shared library for one session, fills the Api table with its exports and
 * unloads it afterwards. Open refuses a library that is already in memory, because its state would
 * carry over into the session.
 */
#include "golden/Library.h"

#include <dlfcn.h>

namespace golden {

bool Library::Open(std::string* error) {
  Close();
  const char* path = SHA_LIBRARY_PATH;
  if (dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD) != nullptr) {
    *error = std::string(path) + " is already loaded; its engine is not fresh";
    return false;
  }
  handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    *error = std::string("cannot load ") + path + ": " + (why ? why : "?");
    return false;
  }
// Expanded once for each entry of Exports.def; the first export not found closes the library and
// names itself in the error.
#define GOLDEN_FN(ret, name, args)                                 \
  *reinterpret_cast<void**>(&api_.name) = dlsym(handle_, #name); \
  if (api_.name == nullptr) {                                      \
    *error = std::string(path) + " lacks " #name;                  \
    Close();                                                       \
    return false;                                                  \
  }
#include "golden/Exports.def"
#undef GOLDEN_FN
  return true;
}

bool Library::Close() {
  // Cleared first, so no pointer into unloaded code remains.
  api_ = Api();
  if (handle_ == nullptr) return true;
  dlclose(handle_);
  handle_ = nullptr;
  // RTLD_NOLOAD loads nothing and only finds a library still in memory; the reference it adds is
  // given back below.
  void* still = dlopen(SHA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (still == nullptr) return true;
  dlclose(still);
  return false;
}

}  // namespace golden
