// Every log and dump text: the CP949 bytes the library writes decode back
// to the readable text beside them.
#include <gtest/gtest.h>

#include <string>

#include "sha_gubun.h"
#include "support/TempDir.h"

namespace {

struct Text {
  const char* name;
  const char* readable;
  const char* bytes;
};

const Text kTexts[] = {
#define SHA_TEXT(name, readable, bytes) {#name, readable, bytes},
#include "base/LogTexts.def"
#undef SHA_TEXT
};

TEST(LogTexts, BytesAreTheReadableTextInCp949) {
  for (const Text& t : kTexts) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(shatest::Cp949ToUtf8(t.bytes), std::string(t.readable));
    EXPECT_LT(std::string(t.bytes).size(), 256u);
  }
}

TEST(LogTexts, KoreanTextsAreNotPlainAscii) {
  // "접수" is two CP949 characters of two bytes each.
  for (const Text& t : kTexts) {
    if (std::string(t.name) == "kGubunJubsu") {
      EXPECT_EQ(std::string(t.bytes), "\xC1\xA2\xBC\xF6");
      return;
    }
  }
  FAIL() << "kGubunJubsu missing";
}

}  // namespace
