#include "base/Recording.h"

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

// Big enough for a snapshot block with room to spare, small enough to
// hand to the system in one go; a day's feed fills it every few seconds.
constexpr std::size_t kBufferBytes = 1u << 20;
// The clock is a few milliseconds coarse: flushing after half a second
// keeps every record within a second of reaching the file.
constexpr long long kFlushMillis = 500;
constexpr std::size_t kTextMax = 256;

struct State {
  platform::FileId file = platform::kNoFile;
  unsigned char* buffer = nullptr;
  std::size_t used = 0;
  std::uint64_t on_disk = 0;   // bytes in the file, all of them whole records
  std::uint64_t records = 0;   // records in the file
  std::uint64_t buffered = 0;  // records in the buffer
  long long last_flush = 0;
  char path[kTextMax] = {};
  char error[3 * kTextMax] = {};
};

State g_state;

void LogLine(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  log::WriteV(fmt, args);
  va_end(args);
}

void Release() {
  g_on = false;
  platform::Close(g_state.file);
  g_state.file = platform::kNoFile;
  std::free(g_state.buffer);
  g_state.buffer = nullptr;
  g_state.used = 0;
}

// A start that did not happen: why, kept and logged once.
int Refuse() {
  LogLine(text::kCaptureRefused, g_state.error);
  return 0;
}

// The write failed: the file is cut back to its whole records and closed.
void Fail(const char* why) {
  platform::Truncate(g_state.file, g_state.on_disk);
  std::snprintf(g_state.error, sizeof g_state.error,
                "%s: %s; %llu records kept", g_state.path, why,
                static_cast<unsigned long long>(g_state.records));
  Release();
  LogLine(text::kCaptureStopped, g_state.error);
}

// Whole records, in as many pieces as they come: the file only counts them
// once every piece is out.
bool WriteOut(const Piece* pieces, int count, std::uint64_t records) {
  char why[kTextMax];
  std::uint64_t size = 0;
  for (int i = 0; i < count; ++i) {
    if (!platform::WriteAll(g_state.file, pieces[i].data, pieces[i].size, why,
                            sizeof why)) {
      Fail(why);
      return false;
    }
    size += pieces[i].size;
  }
  g_state.on_disk += size;
  g_state.records += records;
  return true;
}

void PutU32(unsigned char* at, std::uint32_t v) { std::memcpy(at, &v, 4); }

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
  g_state.used = 0;
  g_state.on_disk = 0;
  g_state.records = 0;
  g_state.buffered = 0;
  g_state.buffer = static_cast<unsigned char*>(std::malloc(kBufferBytes));
  if (g_state.buffer == nullptr) {
    std::snprintf(g_state.error, sizeof g_state.error,
                  "%s: no memory for the buffer", path);
    return Refuse();
  }
  char why[kTextMax];
  g_state.file = platform::CreateForWriting(path, why, sizeof why);
  if (g_state.file == platform::kNoFile) {
    std::snprintf(g_state.error, sizeof g_state.error, "%s", why);
    Release();
    return Refuse();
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
  g_state.last_flush = platform::MonotonicMillis();
  g_on = true;
  return 1;
}

bool Flush() {
  if (!g_on) return false;
  g_state.last_flush = platform::MonotonicMillis();
  if (g_state.used == 0) return true;
  const Piece all{g_state.buffer, g_state.used};
  const std::uint64_t records = g_state.buffered;
  g_state.used = 0;
  g_state.buffered = 0;
  return WriteOut(&all, 1, records);
}

void Append(std::uint32_t kind, const Piece* pieces, int count) {
  if (!g_on) return;
  std::size_t length = 0;
  for (int i = 0; i < count; ++i) length += pieces[i].size;
  unsigned char head[sizeof(SHA_CAPTURE_RECORD)];
  PutU32(head, kind);
  PutU32(head + 4, static_cast<std::uint32_t>(length));
  const std::size_t whole = sizeof head + length;
  if (g_state.used + whole > kBufferBytes && !Flush()) return;
  if (whole > kBufferBytes) {
    // Only an open-order list of tens of thousands of orders is this long:
    // it goes out in pieces, and a failure cuts it off again.
    Piece all[1 + kMaxPieces] = {{head, sizeof head}};
    const int n = count < kMaxPieces ? count : kMaxPieces;
    for (int i = 0; i < n; ++i) all[i + 1] = pieces[i];
    if (!WriteOut(all, n + 1, 1)) return;
  } else {
    unsigned char* at = g_state.buffer + g_state.used;
    std::memcpy(at, head, sizeof head);
    at += sizeof head;
    for (int i = 0; i < count; ++i) {
      if (pieces[i].size == 0) continue;
      std::memcpy(at, pieces[i].data, pieces[i].size);
      at += pieces[i].size;
    }
    g_state.used += whole;
    ++g_state.buffered;
  }
  if (platform::MonotonicMillis() - g_state.last_flush >= kFlushMillis) Flush();
}

int Stop() {
  if (!g_on) return 0;
  if (!Flush()) return 0;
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
  if (count > static_cast<int>(SHA_CAPTURE_MAX_ITEMS))
    count = static_cast<int>(SHA_CAPTURE_MAX_ITEMS);
  const Piece p[3] = {{account, SHA_CAPTURE_ACCOUNT_SIZE},
                      {&count, sizeof count},
                      {list, sizeof *list * static_cast<std::size_t>(count)}};
  Append(SHA_CAPTURE_MICHE, p, 3);
}

void RecordIoSet(int code, int filter, int count, const SHA_EVENT* events) {
  constexpr int kMaxEvents = static_cast<int>(
      (SHA_CAPTURE_MAX_PAYLOAD - SHA_CAPTURE_IO_SET_HEAD) / sizeof(SHA_EVENT));
  if (events == nullptr || count < 0) count = 0;
  if (count > kMaxEvents) count = kMaxEvents;
  const int head[3] = {code, filter, count};
  const Piece p[2] = {
      {head, sizeof head},
      {events, sizeof *events * static_cast<std::size_t>(count)}};
  Append(SHA_CAPTURE_IO_SET, p, 2);
}

}  // namespace sha::capture
