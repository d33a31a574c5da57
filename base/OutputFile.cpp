#include "base/OutputFile.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <initializer_list>
#endif

namespace sha::platform {
namespace {

constexpr char kNotEmpty[] = "exists and is not empty";
constexpr char kNotAFile[] = "is neither a regular file nor a device";

#if defined(_WIN32)

// The system's own text, without its closing full stop and line end; no
// memory is taken for it.
void SystemText(DWORD code, char* out, std::size_t size) {
  DWORD n =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, out, static_cast<DWORD>(size), nullptr);
  while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r' ||
                   out[n - 1] == '.' || out[n - 1] == ' '))
    --n;
  if (n == 0) {
    std::snprintf(out, size, "system error %lu",
                  static_cast<unsigned long>(code));
    return;
  }
  out[n] = '\0';
}

void Reason(char* why, std::size_t size, const char* path, DWORD code) {
  char text[160];
  SystemText(code, text, sizeof text);
  std::snprintf(why, size, "%s: %s", path, text);
}

HANDLE AsHandle(FileId f) { return reinterpret_cast<HANDLE>(f); }

#else

void Reason(char* why, std::size_t size, const char* path, int code) {
  std::snprintf(why, size, "%s: %s", path, std::strerror(code));
}

// Holds back the signals a failing write raises (a file size limit, a
// closed reader), whose default is to end the process, and takes back off
// any that the write raised while held.
class HeldSignals {
 public:
  HeldSignals() {
    sigemptyset(&held_);
    sigaddset(&held_, SIGXFSZ);
    sigaddset(&held_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &held_, &old_);
    sigpending(&before_);
  }
  ~HeldSignals() {
    sigset_t now;
    sigpending(&now);
    for (int sig : {SIGXFSZ, SIGPIPE}) {
      if (!sigismember(&now, sig) || sigismember(&before_, sig)) continue;
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      const timespec none{};
      sigtimedwait(&one, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t held_, old_, before_;
};

#endif

}  // namespace

#if defined(_WIN32)

FileId CreateForWriting(const char* path, char* why, std::size_t why_size) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD type =
        h == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(h);
    LARGE_INTEGER size{};
    const char* refused = nullptr;
    if (type == FILE_TYPE_DISK && GetFileSizeEx(h, &size) && size.QuadPart > 0)
      refused = kNotEmpty;
    if (h != INVALID_HANDLE_VALUE && type != FILE_TYPE_DISK &&
        type != FILE_TYPE_CHAR)
      refused = kNotAFile;
    if (refused != nullptr) {
      CloseHandle(h);
      std::snprintf(why, why_size, "%s: %s", path, refused);
      return kNoFile;
    }
  }
  if (h == INVALID_HANDLE_VALUE) {
    Reason(why, why_size, path, GetLastError());
    return kNoFile;
  }
  return reinterpret_cast<FileId>(h);
}

bool WriteAll(FileId f, const void* data, std::size_t size, char* why,
              std::size_t why_size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk =
        size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD done = 0;
    const bool ok = WriteFile(AsHandle(f), p, chunk, &done, nullptr) != 0;
    if (!ok || done == 0) {
      // A write that takes nothing and names no error has found no room.
      Reason(why, why_size, "write",
             ok ? ERROR_HANDLE_DISK_FULL : GetLastError());
      return false;
    }
    p += done;
    size -= done;
  }
  return true;
}

void Truncate(FileId f, std::uint64_t size) {
  if (GetFileType(AsHandle(f)) != FILE_TYPE_DISK) return;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  if (SetFilePointerEx(AsHandle(f), at, nullptr, FILE_BEGIN))
    SetEndOfFile(AsHandle(f));
}

void Close(FileId f) {
  if (f != kNoFile) CloseHandle(AsHandle(f));
}

bool IsMappable(FileId) { return false; }

std::size_t MapGranule() { return 1; }

bool Reserve(FileId, std::uint64_t, char* why, std::size_t why_size) {
  std::snprintf(why, why_size, "not mapped");
  return false;
}

void* Map(FileId, std::uint64_t, std::size_t) { return nullptr; }

void Unmap(void*, std::size_t) {}

#else

FileId CreateForWriting(const char* path, char* why, std::size_t why_size) {
  int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0 && errno == EEXIST) {
    // Not blocking on a pipe that nobody reads: that is a refusal too.
    // Read and write, for a mapping; a file we may only write is written.
    fd = open(path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == EACCES)
      fd = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    const char* refused = nullptr;
    if (fd >= 0 && fstat(fd, &st) == 0) {
      if (S_ISREG(st.st_mode) && st.st_size > 0) refused = kNotEmpty;
      if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) refused = kNotAFile;
    }
    if (refused != nullptr) {
      close(fd);
      std::snprintf(why, why_size, "%s: %s", path, refused);
      return kNoFile;
    }
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  if (fd < 0) {
    Reason(why, why_size, path, errno);
    return kNoFile;
  }
  return fd;
}

bool WriteAll(FileId f, const void* data, std::size_t size, char* why,
              std::size_t why_size) {
  const HeldSignals held;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t done = write(static_cast<int>(f), p, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // A write that takes nothing and names no error has found no room.
      Reason(why, why_size, "write", done < 0 ? errno : ENOSPC);
      return false;
    }
    p += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

// A cut that fails leaves the partial record: a reader still stops at the
// last whole one and names its offset.
void Truncate(FileId f, std::uint64_t size) {
  struct stat st;
  if (fstat(static_cast<int>(f), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (ftruncate(static_cast<int>(f), static_cast<off_t>(size)) != 0) return;
}

void Close(FileId f) {
  if (f != kNoFile) close(static_cast<int>(f));
}

bool IsMappable(FileId f) {
  struct stat st;
  return fstat(static_cast<int>(f), &st) == 0 && S_ISREG(st.st_mode) &&
         (fcntl(static_cast<int>(f), F_GETFL) & O_ACCMODE) == O_RDWR;
}

std::size_t MapGranule() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

bool Reserve(FileId f, std::uint64_t size, char* why, std::size_t why_size) {
  struct stat st;
  const int fd = static_cast<int>(f);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::snprintf(why, why_size, "not a regular file");
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) >= size) return true;
  const HeldSignals held;
  // Allocated, not merely a hole: a store into a hole of a full disk
  // would end the process with SIGBUS.
  const int err =
      posix_fallocate(fd, st.st_size, static_cast<off_t>(size) - st.st_size);
  if (err != 0) {
    Reason(why, why_size, "write", err);
    // A refused reservation may have grown the file part of the way.
    if (ftruncate(fd, st.st_size) != 0) return false;
    return false;
  }
  return true;
}

void* Map(FileId f, std::uint64_t offset, std::size_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED,
                 static_cast<int>(f), static_cast<off_t>(offset));
  return p == MAP_FAILED ? nullptr : p;
}

void Unmap(void* view, std::size_t size) {
  if (view != nullptr) munmap(view, size);
}

#endif

}  // namespace sha::platform
