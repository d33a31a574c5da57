#include "base/Recording.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/OutputFile.h"
#include "base/Platform.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "captures are little-endian, like the records they hold"
#endif

namespace sha::capture {

bool g_on = false;

namespace {

static_assert(sizeof(int) == 4, "payload integers are 32 bits");

// Room taken ahead in the file and mapped at a time: a day's feed moves the
// window every minute or so. A record longer than this gets a window of
// its own size.
constexpr std::size_t kWindowBytes = 16u << 20;
// A file that cannot be mapped (a device; Windows) is written one record
// per call, each assembled here first so that it leaves in one write.
constexpr std::size_t kScratchBytes = 1u << 20;
// A path as long as the system takes, and a reason that names it.
constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kTextMax = kPathMax + 256;
// What of a long path the debug log's line (255 bytes) shows: its start
// and its end, so that the reason after it is never cut off.
constexpr std::size_t kLogPathHead = 60;
constexpr std::size_t kLogPathTail = 80;

struct State {
  platform::FileId file = platform::kNoFile;
  bool mapped = false;
  // The mapped window: file bytes [view_at, view_at + view_size).
  unsigned char* view = nullptr;
  std::uint64_t view_at = 0;
  std::size_t view_size = 0;
  std::uint64_t reserved = 0;  // the file's length, room included
  // A reservation of a whole window failed (a file size limit): from then
  // on each record takes only the room it needs.
  bool tight = false;
  unsigned char* scratch = nullptr;
  std::uint64_t on_disk = 0;  // bytes of the header and the whole records
  std::uint64_t records = 0;  // records in the file
  char path[kPathMax] = {};
  char error[2 * kTextMax] = {};
};

State g_state;

void LogLine(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  log::WriteV(fmt, args);
  va_end(args);
}

// The reason as the log shows it: a long path in it is shortened to its
// start and end around "...", so the line keeps what follows the path.
void LogReason(const char* fmt, const char* reason) {
  const std::size_t n = std::strlen(g_state.path);
  const char* at = n > kLogPathHead + kLogPathTail + 3
                       ? std::strstr(reason, g_state.path)
                       : nullptr;
  if (at == nullptr) {
    LogLine(fmt, reason);
    return;
  }
  static char shown[2 * kTextMax];
  std::snprintf(shown, sizeof shown, "%.*s%.*s...%s%s",
                static_cast<int>(at - reason), reason,
                static_cast<int>(kLogPathHead), g_state.path,
                g_state.path + n - kLogPathTail, at + n);
  LogLine(fmt, shown);
}

void Release() {
  g_on = false;
  platform::Unmap(g_state.view, g_state.view_size);
  g_state.view = nullptr;
  g_state.view_size = 0;
  // The room taken ahead goes: the file ends with its last whole record.
  if (g_state.mapped) platform::Truncate(g_state.file, g_state.on_disk);
  platform::Close(g_state.file);
  g_state.file = platform::kNoFile;
  std::free(g_state.scratch);
  g_state.scratch = nullptr;
}

// A start that did not happen: why, kept and logged once.
int Refuse() {
  LogReason(text::kCaptureRefused, g_state.error);
  return 0;
}

// The write failed: the file is cut back to its whole records and closed.
void Fail(const char* why) {
  platform::Truncate(g_state.file, g_state.on_disk);
  std::snprintf(g_state.error, sizeof g_state.error,
                "%s: %s; %llu records kept", g_state.path, why,
                static_cast<unsigned long long>(g_state.records));
  Release();
  LogReason(text::kCaptureStopped, g_state.error);
}

void PutU32(unsigned char* at, std::uint32_t v) { std::memcpy(at, &v, 4); }

std::uint64_t RoundUp(std::uint64_t v, std::uint64_t granule) {
  return (v + granule - 1) / granule * granule;
}

// Room in the file and in the window for bytes [on_disk, end); false when
// that ended the recording.
bool MakeRoom(std::uint64_t end) {
  char why[kTextMax];
  if (end > g_state.reserved) {
    const std::uint64_t granule = platform::MapGranule();
    std::uint64_t want = RoundUp(end + kWindowBytes, granule);
    if (g_state.tight ||
        !platform::Reserve(g_state.file, want, why, sizeof why)) {
      g_state.tight = true;
      want = end;
      if (!platform::Reserve(g_state.file, want, why, sizeof why)) {
        Fail(why);
        return false;
      }
    }
    g_state.reserved = want;
  }
  if (g_state.view != nullptr && end <= g_state.view_at + g_state.view_size)
    return true;
  const std::uint64_t granule = platform::MapGranule();
  const std::uint64_t at = g_state.on_disk / granule * granule;
  const std::size_t size =
      static_cast<std::size_t>(RoundUp(g_state.reserved - at, granule));
  platform::Unmap(g_state.view, g_state.view_size);
  g_state.view_size = 0;
  g_state.view = static_cast<unsigned char*>(
      platform::Map(g_state.file, at, size));
  if (g_state.view == nullptr) {
    Fail("the file could not be mapped");
    return false;
  }
  g_state.view_at = at;
  g_state.view_size = size;
  return true;
}

// Into the mapping: the payload, then its length, then the kind. A process
// killed at any instruction leaves a kind of 0 where its record would
// start, and a reader stops there with every record before it whole.
void Store(std::uint32_t kind, std::uint32_t length, const Piece* pieces,
           int count) {
  const std::uint64_t end = g_state.on_disk + sizeof(SHA_CAPTURE_RECORD) +
                            length;
  if (!MakeRoom(end)) return;
  unsigned char* head = g_state.view + (g_state.on_disk - g_state.view_at);
  unsigned char* at = head + sizeof(SHA_CAPTURE_RECORD);
  for (int i = 0; i < count; ++i) {
    if (pieces[i].size == 0) continue;
    std::memcpy(at, pieces[i].data, pieces[i].size);
    at += pieces[i].size;
  }
  PutU32(head + 4, length);
  std::atomic_signal_fence(std::memory_order_release);
  PutU32(head, kind);
  g_state.on_disk = end;
  ++g_state.records;
}

// To a file that cannot be mapped: one write per record, or one per piece
// for a record longer than the scratch area.
void Send(std::uint32_t kind, std::uint32_t length, const Piece* pieces,
          int count) {
  char why[kTextMax];
  unsigned char head[sizeof(SHA_CAPTURE_RECORD)];
  PutU32(head, kind);
  PutU32(head + 4, length);
  const std::size_t whole = sizeof head + length;
  bool ok = true;
  if (whole <= kScratchBytes) {
    unsigned char* at = g_state.scratch;
    std::memcpy(at, head, sizeof head);
    at += sizeof head;
    for (int i = 0; i < count; ++i) {
      if (pieces[i].size == 0) continue;
      std::memcpy(at, pieces[i].data, pieces[i].size);
      at += pieces[i].size;
    }
    ok = platform::WriteAll(g_state.file, g_state.scratch, whole, why,
                            sizeof why);
  } else {
    ok = platform::WriteAll(g_state.file, head, sizeof head, why, sizeof why);
    for (int i = 0; ok && i < count; ++i)
      ok = platform::WriteAll(g_state.file, pieces[i].data, pieces[i].size,
                              why, sizeof why);
  }
  if (!ok) {
    Fail(why);
    return;
  }
  g_state.on_disk += whole;
  ++g_state.records;
}

}  // namespace

int Open(const char* path) {
  if (g_on) {
    std::snprintf(g_state.error, sizeof g_state.error,
                  "a recording is already running into %s", g_state.path);
    return Refuse();
  }
  if (path == nullptr || path[0] == '\0') {
    std::snprintf(g_state.error, sizeof g_state.error, "no file named");
    return Refuse();
  }
  std::snprintf(g_state.path, sizeof g_state.path, "%s", path);
  g_state.error[0] = '\0';
  g_state.on_disk = 0;
  g_state.records = 0;
  g_state.reserved = 0;
  g_state.tight = false;
  char why[kTextMax];
  g_state.file = platform::CreateForWriting(path, why, sizeof why);
  if (g_state.file == platform::kNoFile) {
    std::snprintf(g_state.error, sizeof g_state.error, "%s", why);
    g_state.mapped = false;
    Release();
    return Refuse();
  }
  g_state.mapped = platform::IsMappable(g_state.file);
  if (!g_state.mapped) {
    g_state.scratch = static_cast<unsigned char*>(std::malloc(kScratchBytes));
    if (g_state.scratch == nullptr) {
      std::snprintf(g_state.error, sizeof g_state.error,
                    "%s: no memory for the buffer", path);
      Release();
      return Refuse();
    }
  }
  // The header goes out at once: from here on the file is a capture.
  unsigned char head[sizeof(SHA_CAPTURE_HEADER)];
  PutU32(head, SHA_CAPTURE_MAGIC);
  PutU32(head + 4, SHA_CAPTURE_VERSION);
  if (!platform::WriteAll(g_state.file, head, sizeof head, why, sizeof why)) {
    std::snprintf(g_state.error, sizeof g_state.error, "%s: %s", path, why);
    platform::Truncate(g_state.file, 0);
    Release();
    return Refuse();
  }
  g_state.on_disk = sizeof head;
  g_state.reserved = sizeof head;
  g_on = true;
  return 1;
}

// Nothing is ever held back: every record is in the file once its call
// has returned.
bool Flush() { return g_on; }

void Append(std::uint32_t kind, const Piece* pieces, int count) {
  if (!g_on) return;
  std::size_t length = 0;
  for (int i = 0; i < count; ++i) length += pieces[i].size;
  if (g_state.mapped) {
    Store(kind, static_cast<std::uint32_t>(length), pieces, count);
  } else {
    Send(kind, static_cast<std::uint32_t>(length), pieces, count);
  }
}

int Stop() {
  if (!g_on) return 0;
  Release();
  return 1;
}

void Abandon(const char* why) {
  if (g_on) Fail(why);
}

const char* Error() { return g_state.error; }

void RecordInts(std::uint32_t kind, const int* values, int count) {
  const Piece p{values, sizeof(int) * static_cast<std::size_t>(count)};
  Append(kind, &p, 1);
}

void RecordBlock(std::uint32_t kind, int code, const _sha_data* block) {
  const Piece p[2] = {{&code, sizeof code}, {block, sizeof *block}};
  Append(kind, p, 2);
}

void RecordBytes(std::uint32_t kind, const void* record, std::size_t size) {
  const Piece p{record, size};
  Append(kind, &p, 1);
}

void RecordMiche(const char* account, int count, const SHA_MICHE_INFO* list) {
  if (account == nullptr || (count > 0 && list == nullptr)) return;
  if (count < 0) count = 0;
  // Cut short, the list would replay as another one: the recording ends
  // here instead, whole up to this call.
  if (count > static_cast<int>(SHA_CAPTURE_MAX_ITEMS)) {
    char why[kTextMax];
    std::snprintf(why, sizeof why,
                  "an open-order list of %d orders is longer than a capture "
                  "holds (%u)",
                  count, SHA_CAPTURE_MAX_ITEMS);
    Abandon(why);
    return;
  }
  const Piece p[3] = {{account, SHA_CAPTURE_ACCOUNT_SIZE},
                      {&count, sizeof count},
                      {list, sizeof *list * static_cast<std::size_t>(count)}};
  Append(SHA_CAPTURE_MICHE, p, 3);
}

void RecordIoSet(int code, int filter, int count, const SHA_EVENT* events) {
  constexpr int kMaxEvents = static_cast<int>(
      (SHA_CAPTURE_MAX_PAYLOAD - SHA_CAPTURE_IO_SET_HEAD) / sizeof(SHA_EVENT));
  if (events == nullptr || count < 0) count = 0;
  if (count > kMaxEvents) {
    char why[kTextMax];
    std::snprintf(why, sizeof why,
                  "a list of %d flow events is longer than a capture holds "
                  "(%d)",
                  count, kMaxEvents);
    Abandon(why);
    return;
  }
  const int head[3] = {code, filter, count};
  const Piece p[2] = {
      {head, sizeof head},
      {events, sizeof *events * static_cast<std::size_t>(count)}};
  Append(SHA_CAPTURE_IO_SET, p, 2);
}

}  // namespace sha::capture
