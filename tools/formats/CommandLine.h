// The programs' command lines: an option that takes a value takes the
// argument after it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace shacap {

// The argument after argv[*i], with *i moved onto it; when there is none
// the program ends with status 2 after naming the option.
inline const char* OptionValue(int argc, char** argv, int* i) {
  if (*i + 1 >= argc) {
    std::fprintf(stderr, "%s needs a value\n", argv[*i]);
    std::exit(2);
  }
  return argv[++*i];
}

}  // namespace shacap
