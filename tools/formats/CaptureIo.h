// Binary capture files, written and read record by record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/CaptureFormat.h"

namespace shacap {

struct Record {
  Kind kind = Kind::kCreate;
  std::vector<uint8_t> payload;
  uint64_t offset = 0;  // of the record header in the file
};

// A record as it stands in the reader's memory: the payload stays valid
// until the reader's next call.
struct RecordView {
  Kind kind = Kind::kCreate;
  const uint8_t* payload = nullptr;
  size_t size = 0;
  uint64_t offset = 0;  // of the record header in the file
};

// Writes to an open file or appends to a byte vector. The file header goes
// out with the first record, or at Finish for an empty capture.
class Writer {
 public:
  explicit Writer(std::FILE* file) : file_(file) {}
  explicit Writer(std::vector<uint8_t>* bytes) : bytes_(bytes) {}
  bool Write(Kind kind, const void* payload, size_t len);
  bool Write(const Record& r) {
    return Write(r.kind, r.payload.data(), r.payload.size());
  }
  bool Finish();
  uint64_t records() const { return records_; }

 private:
  bool Put(const void* data, size_t len);
  bool Start();
  std::FILE* file_ = nullptr;
  std::vector<uint8_t>* bytes_ = nullptr;
  bool started_ = false;
  uint64_t records_ = 0;
};

// Reads from an open file or from memory. Next() returns false at the end
// and on the first fault; error() is then empty at a clean end, else it
// names the byte offset of the fault. Records before a fault are all valid.
// A file is read in large blocks, so it is read ahead of the records handed
// out.
class Reader {
 public:
  explicit Reader(std::FILE* file) : file_(file) {}
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Next(Record* r);
  // The same without a copy of the payload.
  bool Next(RecordView* r);
  const std::string& error() const { return error_; }
  uint64_t offset() const { return offset_; }
  // The capture ended at a record whose kind is 0: a recording cut off
  // while it ran, at offset(). Not a fault: every record before is whole.
  bool cut_off() const { return cut_off_; }

 private:
  // Up to len bytes at the read position, consumed; *got says how many.
  const uint8_t* Take(size_t len, size_t* got);
  bool Fail(uint64_t at, const std::string& what);
  bool CheckHeader();
  std::FILE* file_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint64_t offset_ = 0;
  bool header_checked_ = false;
  bool failed_ = false;
  bool cut_off_ = false;
  std::string error_;
  std::string read_error_;  // the system's reason a read failed
  // Bytes read from the file and not yet consumed: buf_[pos_, end_).
  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

// The whole of a capture in memory, or the reason it stopped early
// (records before the fault are kept).
bool ReadAll(Reader* reader, std::vector<Record>* out);

}  // namespace shacap
