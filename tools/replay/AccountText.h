// An 11-byte account as the exports take it, NUL-terminated so that no
// export can read past it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

namespace sharep {

struct AccountText {
  explicit AccountText(const std::string& s) {
    std::memset(text, 0, sizeof text);
    std::memcpy(text, s.data(), std::min(s.size(), sizeof text - 1));
  }
  char text[12];
};

}  // namespace sharep
