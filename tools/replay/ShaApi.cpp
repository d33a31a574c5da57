/*
 * Loads the library at run time and binds its exports to the function pointers of ShaApi. One
 * list, ShaApiList.def, is expanded again and again into pointers, enum numbers, lookups and
 * names, so all of them share its order and an Export can index kNames.
 */
#include "replay/ShaApi.h"

#include <dlfcn.h>

#include <iterator>

namespace sharep {

const char* DefaultLibraryPath() {
#ifdef SHA_LIBRARY_PATH
  return SHA_LIBRARY_PATH;
#else
  return "libsha.so";
#endif
}

bool ShaApi::Load(const std::string& path, std::string* error) {
  // Drops an earlier library first, so pointers and missing names never mix two loads.
  Unload();
  lib_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib_) {
    const char* why = dlerror();
    *error = "cannot load " + path + ": " + (why ? why : "unknown error");
    return false;
  }
// An absent export leaves a null pointer and its name in missing_; callers must test the pointer
// before calling.
#define SHA_API_FN(ret, name, args)                      \
  *reinterpret_cast<void**>(&name) = dlsym(lib_, #name); \
  if (!name) missing_.push_back(#name);
#include "replay/ShaApiList.def"
#undef SHA_API_FN
  return true;
}

void ShaApi::Unload() {
  if (lib_) dlclose(lib_);
  lib_ = nullptr;
  missing_.clear();
#define SHA_API_FN(ret, name, args) name = nullptr;
#include "replay/ShaApiList.def"
#undef SHA_API_FN
}

namespace {
const char* const kNames[] = {
#define SHA_API_FN(ret, name, args) #name,
#include "replay/ShaApiList.def"
#undef SHA_API_FN
};
}  // namespace

std::vector<std::string> ShaApi::Names() {
  return std::vector<std::string>(std::begin(kNames), std::end(kNames));
}

std::vector<std::pair<std::string, uint64_t>> ShaApi::skipped() const {
  std::vector<std::pair<std::string, uint64_t>> out;
  for (Export e : skip_order_) out.emplace_back(kNames[e], skipped_[e]);
  return out;
}

}  // namespace sharep
