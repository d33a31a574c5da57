// Inputs the capture fuzzers found faults with, kept as plain tests so the
// sanitizer build rechecks them on every run.
#include <gtest/gtest.h>

#include <vector>

#include "formats/CaptureIo.h"

namespace {

TEST(CaptureReaderRegression, EmptyCaptureWithoutStorageIsAFault) {
  std::vector<uint8_t> none;  // data() is null
  shacap::Reader reader(none.data(), none.size());
  std::vector<shacap::Record> records;
  EXPECT_FALSE(shacap::ReadAll(&reader, &records));
  EXPECT_EQ(reader.error(), "offset 0: empty file, no capture header");
  EXPECT_TRUE(records.empty());
}

}  // namespace
