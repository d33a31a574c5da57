// The text capture reader on any bytes: it stops at the first fault, and
// whatever it accepts becomes a binary capture that prints as text and
// parses back to the same binary.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CaptureRoundTrip.h"
#include "formats/CaptureIo.h"
#include "capture/CaptureText.h"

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
    shafuzz::Fail("accepted text made a faulty capture", check.error());

  shafuzz::RequireTextRoundTrip(binary);
  return 0;
}
