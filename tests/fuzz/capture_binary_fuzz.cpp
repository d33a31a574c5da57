// The binary capture reader on any bytes: it stops at the first fault
// without reading past the input, and whatever it accepts converts to text
// and back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CaptureRoundTrip.h"
#include "formats/CaptureIo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // A private copy, so a read past the end shows.
  std::vector<std::uint8_t> input(data, data + size);
  shacap::Reader reader(input.data(), input.size());
  std::vector<shacap::Record> records;
  const bool clean = shacap::ReadAll(&reader, &records);
  if (clean != reader.error().empty())
    shafuzz::Fail("result and error disagree", reader.error());
  if (!clean) return 0;

  // A recording cut off while it ran ends at a record of kind 0, and what
  // follows is room it had taken: only the bytes before it come back.
  const std::vector<std::uint8_t> read(
      input.begin(),
      input.begin() + static_cast<std::ptrdiff_t>(
                          reader.cut_off() ? reader.offset() : input.size()));
  std::vector<std::uint8_t> again;
  shacap::Writer writer(&again);
  for (const shacap::Record& r : records) writer.Write(r);
  writer.Finish();
  if (again != read)
    shafuzz::Fail("rewritten capture differs", std::to_string(size));

  shafuzz::RequireTextRoundTrip(read);
  return 0;
}
