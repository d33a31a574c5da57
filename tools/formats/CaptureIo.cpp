/*
 * Writer and Reader turn records into bytes and back, over an open file or over memory. A record
 * goes out as its kind and length, lowest byte first, followed by the payload. Reader::Next checks
 * the file header once, then fetches head and payload through Take and vets them before handing
 * the record out. The first fault is kept, and later calls return false without reading on.
 */
#include "formats/CaptureIo.h"

#include <cerrno>
#include <cstring>

namespace shacap {
namespace {

// Shifts fix the byte order whatever the host's own: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool Writer::Put(const void* data, size_t len) {
  // An empty payload may come with a null pointer, so it is not passed on.
  if (len == 0) return true;
  if (bytes_) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_->insert(bytes_->end(), p, p + len);
    return true;
  }
  return std::fwrite(data, 1, len, file_) == len;
}

bool Writer::Start() {
  if (started_) return true;
  started_ = true;
  uint8_t head[kFileHeaderSize];
  PutU32(head, kMagic);
  PutU32(head + 4, kVersion);
  return Put(head, sizeof head);
}

bool Writer::Write(Kind kind, const void* payload, size_t len) {
  if (!Start()) return false;
  uint8_t head[kRecordHeaderSize];
  PutU32(head, static_cast<uint32_t>(kind));
  PutU32(head + 4, static_cast<uint32_t>(len));
  ++records_;
  return Put(head, sizeof head) && Put(payload, len);
}

bool Writer::Finish() {
  // A capture without records still gets its file header here.
  if (!Start()) return false;
  // Buffered writes may fail only when flushed, so the result counts; the file stays open for its
  // owner.
  return file_ ? std::fflush(file_) == 0 : true;
}

const uint8_t* Reader::Take(size_t len, size_t* got) {
  if (!file_) {
    *got = offset_ < size_ ? static_cast<size_t>(size_ - offset_) : 0;
    if (*got > len) *got = len;
    // An empty capture in memory may have no storage at all.
    const uint8_t* p = *got > 0 ? data_ + offset_ : nullptr;
    offset_ += *got;
    return p;
  }
  // The buffer is refilled only when it holds fewer than len unread bytes. These are moved to the
  // front first: with 30 left and 100 wanted, the 30 go to index 0 and fread may append up to
  // 1048546 more. Moving or resizing ends the life of pointers returned earlier.
  constexpr size_t kBlock = 1 << 20;
  if (end_ - pos_ < len) {
    if (end_ > pos_) std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    if (buf_.size() < len || buf_.size() < kBlock)
      buf_.resize(len > kBlock ? len : kBlock);
    while (end_ < len) {
      const size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_,
                                  file_);
      if (n == 0) {
        // A read that failed (a folder, an I/O error) is not the end.
        if (std::ferror(file_) && read_error_.empty())
          read_error_ = std::strerror(errno != 0 ? errno : EIO);
        break;
      }
      end_ += n;
    }
  }
  *got = end_ - pos_ < len ? end_ - pos_ : len;
  const uint8_t* p = buf_.data() + pos_;
  pos_ += *got;
  offset_ += *got;
  return p;
}

bool Reader::Fail(uint64_t at, const std::string& what) {
  failed_ = true;
  error_ = "offset " + std::to_string(at) + ": " + what;
  return false;
}

bool Reader::CheckHeader() {
  header_checked_ = true;
  size_t got;
  const uint8_t* head = Take(kFileHeaderSize, &got);
  if (!read_error_.empty()) return Fail(0, "read error: " + read_error_);
  if (got == 0) return Fail(0, "empty file, no capture header");
  if (got < kFileHeaderSize) return Fail(0, "truncated capture header");
  if (GetU32(head) != kMagic) return Fail(0, "not a capture file (bad magic)");
  uint32_t version = GetU32(head + 4);
  if (version != kVersion) {
    // The offset is 4 because the version follows the four bytes of the magic number.
    return Fail(4, "unsupported capture version " + std::to_string(version));
  }
  return true;
}

bool Reader::Next(RecordView* r) {
  if (failed_) return false;
  if (!header_checked_ && !CheckHeader()) return false;
  uint64_t at = offset_;
  size_t got;
  const uint8_t* head = Take(kRecordHeaderSize, &got);
  if (!read_error_.empty()) return Fail(at, "read error: " + read_error_);
  // Nothing left at a record boundary is the clean end, so error_ stays empty.
  if (got == 0) return false;
  // A recording writes a record's kind last, into room it took ahead: a
  // kind of 0 is where it was cut off (killed), and what follows is an
  // unfinished record or room it never filled.
  if (got >= 4 && GetU32(head) == 0) {
    cut_off_ = true;
    // Take has already counted the head as consumed; going back makes offset() name the place of
    // the cut.
    offset_ = at;
    return false;
  }
  if (got < kRecordHeaderSize) return Fail(at, "truncated record header");
  uint32_t kind = GetU32(head);
  // Both numbers are taken out before the payload is fetched, since that Take may move the buffer
  // head points into.
  uint32_t len = GetU32(head + 4);
  if (!IsKnown(kind)) {
    return Fail(at, "unknown record kind " + std::to_string(kind));
  }
  // Checked before Take, so a damaged length cannot make the buffer grow to gigabytes.
  if (len > kMaxPayload) {
    return Fail(at, "record length " + std::to_string(len) + " too large");
  }
  r->kind = static_cast<Kind>(kind);
  r->offset = at;
  r->payload = Take(len, &got);
  r->size = len;
  if (got < len && !read_error_.empty())
    return Fail(at, "read error: " + read_error_);
  if (got < len) {
    return Fail(at, std::string("truncated ") + KindName(r->kind) +
                        " record (needs " + std::to_string(len) + " bytes)");
  }
  // The payload is known to be complete by now, which CheckLength needs to read the item count.
  if (const char* why = CheckLength(r->kind, r->payload, len)) {
    return Fail(at, std::string(KindName(r->kind)) + ": " + why + " (" +
                        std::to_string(len) + " bytes)");
  }
  return true;
}

// Copies the payload, so the record outlives the reader's next call.
bool Reader::Next(Record* r) {
  RecordView v;
  if (!Next(&v)) return false;
  r->kind = v.kind;
  r->offset = v.offset;
  r->payload.assign(v.payload, v.payload + v.size);
  return true;
}

bool ReadAll(Reader* reader, std::vector<Record>* out) {
  Record r;
  while (reader->Next(&r)) out->push_back(r);
  // A recording cut off at a kind of 0 also gives true, because it leaves error() empty.
  return reader->error().empty();
}

}  // namespace shacap
