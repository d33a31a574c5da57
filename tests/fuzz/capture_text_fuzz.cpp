// The text capture reader on any bytes: it stops at the first fault, and
// whatever it accepts becomes a binary capture that prints as text and
// parses back to the same binary.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "capture/CaptureIo.h"
#include "capture/CaptureText.h"

namespace {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  shacap::TextReader reader(&in);
  std::vector<std::uint8_t> binary;
  shacap::Writer writer(&binary);
  std::string error;
  if (!shacap::TextToBinary(&reader, &writer, &error)) return 0;

  shacap::Reader check(binary.data(), binary.size());
  std::vector<shacap::Record> records;
  if (!shacap::ReadAll(&check, &records))
    Fail("accepted text made a faulty capture", check.error());

  std::string text;
  shacap::Reader from_binary(binary.data(), binary.size());
  if (!shacap::BinaryToText(&from_binary, &text, &error))
    Fail("to text", error);
  std::istringstream again(text);
  shacap::TextReader reread(&again);
  std::vector<std::uint8_t> back;
  shacap::Writer back_writer(&back);
  if (!shacap::TextToBinary(&reread, &back_writer, &error))
    Fail("printed text does not parse", error);
  if (back != binary) Fail("text round trip differs", text.substr(0, 2000));
  return 0;
}
