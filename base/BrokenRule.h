// How a check of a rule says which rule broke: the text, formatted into the
// caller's buffer when it gave one, and false, the check's answer.
#pragma once

#include <cstddef>

namespace sha {

bool Broken(char* why, std::size_t size, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

}  // namespace sha
