// The library's exports as a host sees them: loaded at run time, each one
// possibly absent from an older or unfinished build.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sha.h"

namespace sharep {

struct ShaApi {
#define SHA_API_FN(ret, name, args) ret(*name) args = nullptr;
#include "replay/ShaApiList.def"
#undef SHA_API_FN

  // Every export by number, so a skipped call is counted without naming it.
  enum Export {
#define SHA_API_FN(ret, name, args) k_##name,
#include "replay/ShaApiList.def"
#undef SHA_API_FN
    kExports
  };

  // Loads the library; false with a message when dlopen fails. Missing
  // exports are not a failure: their pointers stay null.
  bool Load(const std::string& path, std::string* error);
  void Unload();
  ~ShaApi() { Unload(); }
  // Exports the library does not have, in declaration order.
  const std::vector<std::string>& missing() const { return missing_; }
  // Notes that a call was skipped for want of an export.
  void Skipped(Export e) {
    if (skipped_[e]++ == 0) skip_order_.push_back(e);
  }
  // Each export that was wanted, in the order first wanted, with the
  // number of calls skipped.
  std::vector<std::pair<std::string, uint64_t>> skipped() const;
  // The exports' names by number.
  static std::vector<std::string> Names();

 private:
  void* lib_ = nullptr;
  std::vector<std::string> missing_;
  uint64_t skipped_[kExports] = {};
  std::vector<Export> skip_order_;
};

// Where the build put the library.
const char* DefaultLibraryPath();

}  // namespace sharep
