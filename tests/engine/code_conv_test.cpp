/*
 * Checks how exchange texts turn into integer instrument codes, along with the small character and
 * trimming helpers of the engine. One table runs through both the C call sha_code_conv and the
 * engine method ksc2anchor, so the two must agree on each row, with -1 as the refusal. The
 * remaining tests pin the refusal of null, how far an unterminated text may be read, and the exact
 * output of the helpers, including the characters they leave alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/ShaEngine.h"
#include "sha.h"

namespace {

// The kind is a character and becomes the first digit of the code. With kind '1', "01234A" gives
// 1, 01234 and 10, hence 10123410. With kind '5', "201P3250" gives 5, 2, 9 for P, 03 for the month
// character 3, and 250, hence 52903250.
struct CodeCase {
  const char* text;
  char kind;
  int expected;
};

// Exchange texts of every kind, including the malformed ones that still
// convert and the refusals.
const CodeCase kCodeCases[] = {
    {"012340", '1', 10123400},
    {"045670", '2', 20456700},
    {"01234A", '1', 10123410},
    {"01234Z", '2', 20123435},
    {"01234a", '1', 101234},
    {"000000", '1', 10000000},
    {"101P3000", '4', 41903000},
    {"101PC000", '4', 41912000},
    {"1019C000", '4', 41912000},
    {"101I3000", '4', 41},
    {"101P3999", '4', 41903000},
    {"101Pz000", '4', 419000},
    {"401P3000", '4', -1},
    {"401P3250", '5', 54903250},
    {"201P3250", '5', 52903250},
    {"301QC275", '5', 53012275},
    {"201W1250", '5', 52501250},
    {"201A1250", '5', 52601250},
    {"201X1250", '5', 52},
    {"12345", '1', -1},
    {"1234567", '2', -1},
    {"012340", '3', -1},
    {"012340", '4', -1},
    {"101P3000", '1', -1},
    {"101P3", '4', -1},
    {"101P30001", '5', -1},
    {"", '1', -1},
};

TEST(CodeConv, ExchangeTextsGiveTheirInstrumentCodes) {
  for (const CodeCase& c : kCodeCases) {
    EXPECT_EQ(sha_code_conv(c.text, c.kind), c.expected)
        << "text " << c.text << " kind " << c.kind;
    EXPECT_EQ(TheEngine().ksc2anchor(c.text, c.kind), c.expected)
        << "text " << c.text << " kind " << c.kind;
  }
}

TEST(CodeConv, NullTextIsRefused) {
  EXPECT_EQ(sha_code_conv(nullptr, '1'), -1);
  EXPECT_EQ(sha_code_conv(nullptr, '5'), -1);
}

// A host text with no NUL in reach must be refused after nine bytes; the
// exact-size heap buffers let the sanitizer catch any read beyond them.
TEST(CodeConv, ReadsNoFurtherThanEightCharactersAndTheTerminator) {
  const char digits[] = "1234567890123";
  // The source has 13 digits before its NUL, so none of the copies of 9 to 12 bytes contains a
  // terminator.
  for (std::size_t n = 9; n <= 12; ++n) {
    std::unique_ptr<char[]> unterminated(new char[n]);
    std::memcpy(unterminated.get(), digits, n);
    EXPECT_EQ(sha_code_conv(unterminated.get(), '5'), -1) << n;
    EXPECT_EQ(sha_code_conv(unterminated.get(), '1'), -1) << n;
  }
  // Eight characters plus the NUL fill the nine bytes exactly, the longest text that must still
  // convert.
  std::unique_ptr<char[]> exact(new char[9]);
  std::memcpy(exact.get(), "201P3250", 9);
  EXPECT_EQ(sha_code_conv(exact.get(), '5'), 52903250);
}

TEST(CodeConv, AsciiCodesAreTwoDigitsOrEmpty) {
  TShaEngine& e = TheEngine();
  char out[3];
  for (char c = '0'; c <= '9'; ++c) {
    const std::string want = std::string("0") + c;
    EXPECT_EQ(std::string(e.asciiTocode_set(c, out)), want);
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    const std::string want = std::to_string(c - 'A' + 10);
    EXPECT_EQ(std::string(e.asciiTocode_set(c, out)), want);
  }
  // The punctuation sits just outside the accepted ranges: '/' and ':' around the digits, '@' and
  // '[' around the capitals. '\x80' is negative where char is signed.
  for (char c : {'a', 'z', '@', '[', '/', ':', ' ', '\x80'}) {
    // Prefilled so that a call leaving the buffer untouched fails the empty-text check.
    std::memcpy(out, "xx", 3);
    EXPECT_EQ(e.asciiTocode_set(c, out), out);
    EXPECT_STREQ(out, "") << static_cast<int>(c);
  }
}

TEST(CodeConv, YearLettersMapToDigitsAndEverythingElseStays) {
  const char letters[] = "ABCDEFGHJKLMNPQRSTVW";
  const char digits[] = "67890123456789012345";
  TShaEngine& e = TheEngine();
  for (std::size_t i = 0; letters[i] != '\0'; ++i)
    EXPECT_EQ(e.fo_yearcode_set(letters[i]), digits[i]) << letters[i];
  // I, O and U are gaps inside the letter sequence above, so J follows H directly with 4 after 3.
  for (char c : {'I', 'O', 'U', 'X', 'Y', 'Z', 'a', 'p', '0', '7', '9', ' '})
    EXPECT_EQ(e.fo_yearcode_set(c), c) << c;
}

struct TrimCase {
  const char* in;
  char c;
  const char* out;
};

TEST(CodeConv, TrimRightRemovesOnlyTrailingCharacters) {
  const TrimCase cases[] = {
      {"abc   ", ' ', "abc"},  {"a b ", ' ', "a b"},  {"    ", ' ', ""},
      {"x", 'x', ""},          {"", ' ', ""},         {"abc", ' ', "abc"},
      {"0120000", '0', "012"}, {" abc", ' ', " abc"},
  };
  for (const TrimCase& t : cases) {
    // Trimming happens in place, so each literal needs a writable copy.
    char buf[16];
    std::strcpy(buf, t.in);
    EXPECT_EQ(TheEngine().str_trim_right(buf, t.c), buf);
    EXPECT_STREQ(buf, t.out) << '"' << t.in << '"';
  }
  EXPECT_EQ(TheEngine().str_trim_right(nullptr, ' '), nullptr);
}

}  // namespace
