/*
 * Formats the reason into the buffer, cut to fit and terminated, and returns false so that a check
 * can return the call directly.
 */
#include "base/BrokenRule.h"

#include <cstdarg>
#include <cstdio>

namespace sha {

bool Broken(char* why, std::size_t size, const char* fmt, ...) {
  if (why != nullptr && size > 0) {
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(why, size, fmt, args);
    va_end(args);
  }
  return false;
}

}  // namespace sha
