// Every log and dump text: the CP949 bytes the library writes decode back
// to the readable text beside them.
#include <gtest/gtest.h>

#include <string>

#include "base/LogTexts.h"
#include "sha.h"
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

// A host spells the event words from the header; the engine compares them
// with its own texts, so the two must be the same bytes and readable words.
TEST(LogTexts, HeaderGubunWordsAreTheEnginesOwn) {
  const struct {
    const char* header;
    const char* engine;
    const char* readable;
  } words[] = {{SHA_GUBUN_JUBSU, sha::text::kGubunJubsu, "접수"},
               {SHA_GUBUN_CHEGYUL, sha::text::kGubunChegyul, "체결"},
               {SHA_GUBUN_HWAKIN, sha::text::kGubunHwakin, "확인"},
               {SHA_GUBUN_GEOBU, sha::text::kGubunGeobu, "거부"}};
  for (const auto& w : words) {
    EXPECT_EQ(std::string(w.header), std::string(w.engine));
    EXPECT_EQ(shatest::Cp949ToUtf8(w.header), std::string(w.readable));
    // The event record's field holds the word and its terminator.
    EXPECT_LT(std::string(w.header).size(), sizeof(SHA_REAL_INFO{}.gubun));
  }
}

}  // namespace
