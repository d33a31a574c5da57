// The line-based text form of a capture: one line per record, plus "+"
// lines for the repeated items of a record, every byte of the binary
// record accounted for, so the two forms convert into each other exactly.
#pragma once

#include <cstdio>
#include <istream>
#include <string>

#include "formats/CaptureIo.h"

namespace shacap {

// The first line of every text capture.
std::string TextHeader();
// The lines of one record, each ending in '\n'.
std::string ToText(const Record& r);

class TextReader {
 public:
  explicit TextReader(std::istream* in) : in_(in) {}
  // As Reader::Next; a fault names the line.
  bool Next(Record* r);
  const std::string& error() const { return error_; }

 private:
  bool ReadLine(std::string* line);
  bool Fail(const std::string& what);
  std::istream* in_;
  int line_no_ = 0;
  bool header_seen_ = false;
  bool failed_ = false;
  bool have_pending_ = false;
  std::string pending_;
  std::string error_;
};

// Whole-stream conversions; false with a message on the first fault.
bool BinaryToText(Reader* in, std::string* out, std::string* error);
bool TextToBinary(TextReader* in, Writer* out, std::string* error);

}  // namespace shacap
