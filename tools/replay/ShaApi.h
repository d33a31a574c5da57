// The library's exports as a host sees them: loaded at run time, each one
// possibly absent from an older or unfinished build.
#pragma once

#include <string>
#include <vector>

#include "sha.h"

namespace sharep {

struct ShaApi {
#define SHA_API_FN(ret, name, args) ret(*name) args = nullptr;
#include "replay/ShaApiList.def"
#undef SHA_API_FN

  // Loads the library; false with a message when dlopen fails. Missing
  // exports are not a failure: their pointers stay null.
  bool Load(const std::string& path, std::string* error);
  void Unload();
  ~ShaApi() { Unload(); }
  // Exports the library does not have, in declaration order.
  const std::vector<std::string>& missing() const { return missing_; }
  // Notes that a call was skipped for want of an export.
  void Skipped(const char* name);
  const std::vector<std::pair<std::string, uint64_t>>& skipped() const {
    return skipped_;
  }

 private:
  void* lib_ = nullptr;
  std::vector<std::string> missing_;
  std::vector<std::pair<std::string, uint64_t>> skipped_;
};

// Where the build put the library.
const char* DefaultLibraryPath();

}  // namespace sharep
