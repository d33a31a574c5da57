// Runs a test inside a fresh temporary working directory, so files the
// library writes to "./" never touch the source tree.
#pragma once

#include <string>

namespace shatest {

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// The whole file, or "" when it does not exist: a text file as text (CR LF
// read back as LF on Windows), a binary file byte for byte.
std::string ReadFile(const std::string& path);
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

// CP949 bytes as UTF-8 text (empty with a failure mark if not decodable).
std::string Cp949ToUtf8(const std::string& bytes);

}  // namespace shatest
