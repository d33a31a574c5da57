// The values of the programs' command-line options, read strictly: the
// whole text must be the number (or the time), in range, or the program
// names the option and the text and exits 2, as for any other misuse.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace shacap {

inline bool ParseWhole(const char* text, long long lo, long long hi,
                       long long* out) {
  if (text == nullptr || *text == '\0') return false;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;  // no spaces, no empty sign
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi)
    return false;
  *out = v;
  return true;
}

inline bool ParseReal(const char* text, double* out) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v))
    return false;
  *out = v;
  return true;
}

// A time of day as the packets carry it: HHMMSS in up to six digits
// (90005 is 09:00:05), hours below 24, minutes and seconds below 60.
inline bool ParseHhmmss(const char* text, int* out) {
  const std::size_t n = text == nullptr ? 0 : std::strlen(text);
  if (n == 0 || n > 6) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  const int v = std::atoi(text);
  if (v / 10000 >= 24 || v / 100 % 100 >= 60 || v % 100 >= 60) return false;
  *out = v;
  return true;
}

[[noreturn]] inline void BadValue(const std::string& option, const char* text,
                                  const char* expected) {
  std::fprintf(stderr, "%s: bad value \"%s\" (%s)\n", option.c_str(),
               text == nullptr ? "" : text, expected);
  std::exit(2);
}

inline int IntOption(const std::string& option, const char* text,
                     long long lo = -2147483647LL - 1, long long hi = 2147483647LL) {
  long long v = 0;
  if (!ParseWhole(text, lo, hi, &v)) {
    const std::string range =
        "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    BadValue(option, text, range.c_str());
  }
  return static_cast<int>(v);
}

inline unsigned long long CountOption(const std::string& option,
                                      const char* text) {
  long long v = 0;
  if (!ParseWhole(text, 0, 9223372036854775807LL, &v))
    BadValue(option, text, "a whole number, 0 or more");
  return static_cast<unsigned long long>(v);
}

inline double RealOption(const std::string& option, const char* text) {
  double v = 0;
  if (!ParseReal(text, &v)) BadValue(option, text, "a number");
  return v;
}

inline int TimeOption(const std::string& option, const char* text) {
  int v = 0;
  if (!ParseHhmmss(text, &v)) BadValue(option, text, "a time HHMMSS");
  return v;
}

}  // namespace shacap
