/*
 * Runs shell commands for tests and collects their output and exit code.
 */
#include "support/Shell.h"

#include <cstdio>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace shatest {

#if !defined(_WIN32)
Output Sh(const std::string& cmd) {
  Output r;
  std::FILE* p = popen((cmd + " 2>stderr.txt").c_str(), "r");
  if (!p) return r;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  // A shell ended by a signal has no exit code and gives -1, as does a failed popen.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}
#endif

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace shatest
