/*
 * Moves a test into a new directory of its own and reads back the files it left there. The
 * constructor remembers the current directory before entering the new one, and the destructor
 * returns there before deleting. The working directory belongs to the whole process, so these
 * objects must nest and not overlap across threads.
 */
#include "support/TempDir.h"

#include <sys/stat.h>

#if defined(_WIN32)
#include <windows.h>

#include <random>
#else
#include <iconv.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace shatest {

#if defined(_WIN32)
// Windows has neither mkdtemp nor iconv: a random name that is not taken,
// and the system's own CP949 code page.
ScopedTempDir::ScopedTempDir() {
  namespace fs = std::filesystem;
  previous_ = fs::current_path().string();
  std::random_device seed;
  std::mt19937 gen(seed());
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    fs::path dir = fs::temp_directory_path() /
                   ("sha-test-" + std::to_string(gen() % 1000000000u));
    // False means that the directory already exists, so another name is tried; other errors throw.
    if (fs::create_directory(dir)) path_ = dir.string();
  }
  if (path_.empty()) throw std::runtime_error("no temporary directory");
  fs::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  // A destructor must not throw, and going on would leave later tests in the wrong directory.
  if (ec) std::abort();
  // Comes after leaving, since Windows does not delete a process's current directory.
  std::filesystem::remove_all(path_, ec);
}
#else
ScopedTempDir::ScopedTempDir() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr) previous_ = cwd;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "sha-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = buf.data();
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir");
}

ScopedTempDir::~ScopedTempDir() {
  // previous_ is empty when getcwd failed, and then there is nowhere to return to.
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
#endif

std::string ReadFile(const std::string& path) {
#if defined(_WIN32)
  // The library writes its text files in text mode, so their lines end in
  // CR LF on Windows: read them back the same way.
  std::ifstream in(path);
#else
  std::ifstream in(path, std::ios::binary);
#endif
  std::ostringstream out;
  // A file that did not open inserts nothing, so the result is "", the same as for an empty file;
  // FileExists tells them apart.
  out << in.rdbuf();
  return out.str();
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  // True for a directory too.
  return stat(path.c_str(), &st) == 0;
}

#if defined(_WIN32)
std::string Cp949ToUtf8(const std::string& bytes) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty input returns early.
  if (bytes.empty()) return "";
  int n = static_cast<int>(bytes.size());
  int wide = MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, bytes.data(), n,
                                 nullptr, 0);
  if (wide == 0) {
    return GetLastError() == ERROR_NO_UNICODE_TRANSLATION
               ? "<not CP949>"
               : "<no CP949 converter>";
  }
  std::wstring w(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, bytes.data(), n, w.data(),
                      wide);
  // Each conversion runs twice, first without a buffer to learn the size and then to fill it. The
  // explicit lengths keep a terminator out of the result.
  int utf8 = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<std::size_t>(utf8), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), utf8, nullptr,
                      nullptr);
  return out;
}
#else
std::string Cp949ToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP949");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no CP949 converter>";
  std::string in = bytes;
  // Ten Hangul syllables take 20 bytes in CP949 and 30 in UTF-8, and the buffer then has 96.
  std::vector<char> out(in.size() * 4 + 16);
  char* src = in.data();
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  // Also reached when the input ends in the middle of a two-byte character.
  if (r == static_cast<std::size_t>(-1)) return "<not CP949>";
  // dst_left is what remains unused: 96 - 66 gives the 30 bytes written.
  return std::string(out.data(), out.size() - dst_left);
}
#endif

}  // namespace shatest
