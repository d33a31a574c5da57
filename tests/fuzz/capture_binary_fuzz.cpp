// The binary capture reader on any bytes: it stops at the first fault
// without reading past the input, and whatever it accepts converts to text
// and back to the very same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  // A private copy, so a read past the end shows.
  std::vector<std::uint8_t> input(data, data + size);
  shacap::Reader reader(input.data(), input.size());
  std::vector<shacap::Record> records;
  const bool clean = shacap::ReadAll(&reader, &records);
  if (clean != reader.error().empty())
    Fail("result and error disagree", reader.error());
  if (!clean) return 0;

  std::vector<std::uint8_t> again;
  shacap::Writer writer(&again);
  for (const shacap::Record& r : records) writer.Write(r);
  writer.Finish();
  if (again != input) Fail("rewritten capture differs", std::to_string(size));

  std::string text, error;
  shacap::Reader from_binary(input.data(), input.size());
  if (!shacap::BinaryToText(&from_binary, &text, &error))
    Fail("to text", error);
  std::istringstream in(text);
  shacap::TextReader text_reader(&in);
  std::vector<std::uint8_t> back;
  shacap::Writer back_writer(&back);
  if (!shacap::TextToBinary(&text_reader, &back_writer, &error))
    Fail("text back to binary", error);
  if (back != input) Fail("text round trip differs", text.substr(0, 2000));
  return 0;
}
