// What both capture parser targets require of a capture they accept: it
// prints as text that parses back to the very same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "formats/CaptureIo.h"
#include "capture/CaptureText.h"

namespace shafuzz {

inline void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

inline void RequireTextRoundTrip(const std::vector<std::uint8_t>& binary) {
  std::string text, error;
  shacap::Reader from_binary(binary.data(), binary.size());
  if (!shacap::BinaryToText(&from_binary, &text, &error))
    Fail("to text", error);
  std::istringstream in(text);
  shacap::TextReader text_reader(&in);
  std::vector<std::uint8_t> back;
  shacap::Writer back_writer(&back);
  if (!shacap::TextToBinary(&text_reader, &back_writer, &error))
    Fail("printed text does not parse", error);
  if (back != binary) Fail("text round trip differs", text.substr(0, 2000));
}

}  // namespace shafuzz
