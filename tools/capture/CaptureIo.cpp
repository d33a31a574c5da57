/*
 * Writes and reads a capture as an 8-byte file header followed by records, each with a kind, a
 * length and that many payload bytes. Writer sends all output through Put and Reader takes all
 * input through Get, so files and memory behave alike. Reader checks the file header on the first
 * Next, and after a fault each further Next returns false.
 */
#include "capture/CaptureIo.h"

#include <cstring>

namespace shacap {
namespace {

// Stores the lowest byte first on any host, which GetU32 relies on.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool Writer::Put(const void* data, size_t len) {
  if (len == 0) return true;
  if (bytes_) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_->insert(bytes_->end(), p, p + len);
    return true;
  }
  return std::fwrite(data, 1, len, file_) == len;
}

bool Writer::Start() {
  // Write and Finish both come through here, and whichever is first puts out the one file header.
  if (started_) return true;
  started_ = true;
  uint8_t head[kFileHeaderSize];
  PutU32(head, kMagic);
  PutU32(head + 4, kVersion);
  return Put(head, sizeof head);
}

// The length has to fit the kind; that is checked only on reading.
bool Writer::Write(Kind kind, const void* payload, size_t len) {
  if (!Start()) return false;
  uint8_t head[kRecordHeaderSize];
  PutU32(head, static_cast<uint32_t>(kind));
  PutU32(head + 4, static_cast<uint32_t>(len));
  ++records_;
  return Put(head, sizeof head) && Put(payload, len);
}

bool Writer::Finish() {
  if (!Start()) return false;
  // Flushes but does not close the file, which stays with the caller.
  return file_ ? std::fflush(file_) == 0 : true;
}

size_t Reader::Get(void* out, size_t len) {
  size_t got;
  if (file_) {
    got = std::fread(out, 1, len, file_);
  } else {
    got = offset_ < size_ ? static_cast<size_t>(size_ - offset_) : 0;
    if (got > len) got = len;
    // An empty capture in memory may have no storage at all.
    if (got > 0) std::memcpy(out, data_ + offset_, got);
  }
  // Moves by the bytes really taken, so a short read still leaves the true position.
  offset_ += got;
  return got;
}

// Returns false so that callers can report a fault and leave in one statement.
bool Reader::Fail(uint64_t at, const std::string& what) {
  failed_ = true;
  error_ = "offset " + std::to_string(at) + ": " + what;
  return false;
}

bool Reader::CheckHeader() {
  header_checked_ = true;
  uint8_t head[kFileHeaderSize];
  size_t got = Get(head, sizeof head);
  if (got == 0) return Fail(0, "empty file, no capture header");
  if (got < sizeof head) return Fail(0, "truncated capture header");
  if (GetU32(head) != kMagic) return Fail(0, "not a capture file (bad magic)");
  uint32_t version = GetU32(head + 4);
  if (version != kVersion) {
    return Fail(4, "unsupported capture version " + std::to_string(version));
  }
  return true;
}

bool Reader::Next(Record* r) {
  if (failed_) return false;
  if (!header_checked_ && !CheckHeader()) return false;
  // Faults are reported at the start of the record, not where reading stopped.
  uint64_t at = offset_;
  uint8_t head[kRecordHeaderSize];
  size_t got = Get(head, sizeof head);
  // No byte at all at a record boundary is the clean end, so error() stays empty; 1 to 7 bytes are
  // a truncated header.
  if (got == 0) return false;
  if (got < sizeof head) return Fail(at, "truncated record header");
  uint32_t kind = GetU32(head);
  uint32_t len = GetU32(head + 4);
  if (!IsKnown(kind)) {
    return Fail(at, "unknown record kind " + std::to_string(kind));
  }
  // Tested before the resize, so a damaged length cannot ask for up to 4 GB of memory.
  if (len > kMaxPayload) {
    return Fail(at, "record length " + std::to_string(len) + " too large");
  }
  r->kind = static_cast<Kind>(kind);
  r->offset = at;
  r->payload.resize(len);
  if (Get(r->payload.data(), len) < len) {
    return Fail(at, std::string("truncated ") + KindName(r->kind) +
                        " record (needs " + std::to_string(len) + " bytes)");
  }
  if (const char* why = CheckLength(r->kind, r->payload.data(), len)) {
    return Fail(at, std::string(KindName(r->kind)) + ": " + why + " (" +
                        std::to_string(len) + " bytes)");
  }
  return true;
}

bool ReadAll(Reader* reader, std::vector<Record>* out) {
  Record r;
  while (reader->Next(&r)) out->push_back(r);
  // Next ends the loop in the same way for the end and for a fault; only the error text tells them
  // apart.
  return reader->error().empty();
}

}  // namespace shacap
