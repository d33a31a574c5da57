// Running the host programs from a test, as a user runs them.
#pragma once

#include <string>

namespace shatest {

struct Output {
  std::string out;  // the standard output
  int status = -1;  // the exit code, -1 when the program did not exit
};

// Runs cmd through the shell with its standard error in ./stderr.txt.
Output Sh(const std::string& cmd);

bool Has(const std::string& text, const std::string& part);

}  // namespace shatest
