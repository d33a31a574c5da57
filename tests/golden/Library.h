// The shared library as a host loads it: opened for one session and closed
// after it, so every session starts from a freshly built engine.
#pragma once

#include <string>

#include "sha.h"

namespace golden {

struct Api {
#define GOLDEN_FN(ret, name, args) ret(*name) args = nullptr;
#include "golden/Exports.def"
#undef GOLDEN_FN
};

class Library {
 public:
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { Close(); }

  // False with a reason when the library cannot be loaded, lacks an
  // export, or is still loaded from before (its engine would not be fresh).
  bool Open(std::string* error);
  // False when the library stayed in memory after its last close.
  bool Close();
  const Api& api() const { return api_; }

 private:
  void* handle_ = nullptr;
  Api api_;
};

}  // namespace golden
