#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "sha.h"

namespace {

struct StrictCase {
  const char* field;  // the field's bytes, len of them
  int len;
  char kind;
  int expected;
};

// Fields as feeds carry them (no terminator, or space-padded), the
// well-formed codes of every kind and the texts that sha_code_conv would
// have turned into a number all the same.
const StrictCase kStrictCases[] = {
    // Stocks: five digits, then a digit or a capital.
    {"012340", 6, '1', 10123400},
    {"045670", 6, '2', 20456700},
    {"01234A", 6, '1', 10123410},
    {"01234Z", 6, '2', 20123435},
    {"012340  ", 8, '1', 10123400},   // space padding
    {"012340\0xy", 9, '1', 10123400}, // a terminator inside the field
    {"01234a", 6, '1', -1},           // sha_code_conv: 101234
    {"A12345", 6, '1', -1},           // sha_code_conv: 1
    {"0123A0", 6, '1', -1},           // a letter before the last place
    {"000000", 6, '1', -1},           // 10000000, refused by every export
    {"000000", 6, '2', 20000000},
    {"01234", 5, '1', -1},
    {"0123400", 7, '1', -1},
    {"012 40", 6, '1', -1},           // a space inside is no padding
    {" 12340", 6, '1', -1},
    {"012340", 5, '1', -1},           // len cuts the code short
    // Futures: digit (not 4), underlying, year, month, "000".
    {"101S3000", 8, '4', 41203000},
    {"105S3000", 8, '4', 41203000},
    {"10SS3000", 8, '4', 41203000},
    {"101PC000", 8, '4', 41912000},
    {"1019C000", 8, '4', 41912000},   // a digit year stays
    {"101S3000 ", 9, '4', 41203000},
    {"101S300Z", 8, '4', -1},         // sha_code_conv: 41203000
    {"101S3250", 8, '4', -1},         // a strike on a futures code
    {"1016000A", 8, '4', -1},         // month 0; sha_code_conv: 41600000
    {"101I3000", 8, '4', -1},         // I is no year letter
    {"101Pz000", 8, '4', -1},
    {"101PD000", 8, '4', -1},         // D is no month
    {"401P3000", 8, '4', -1},
    {"A01S3000", 8, '4', -1},         // sha_code_conv: 4
    {"1a1S3000", 8, '4', -1},
    {"101S300", 7, '4', -1},
    // Options: the strike's three digits kept.
    {"201S3250", 8, '5', 52203250},
    {"205S3250", 8, '5', 52203250},
    {"301QC275", 8, '5', 53012275},
    {"401P3250", 8, '5', 54903250},
    {"201W1250", 8, '5', 52501250},
    {"201X1250", 8, '5', -1},         // sha_code_conv: 52
    {"201S325A", 8, '5', -1},
    {"001S3250", 8, '5', -1},
    {"A01S3250", 8, '5', -1},         // sha_code_conv: 5
    // Kinds and arguments.
    {"012340", 6, '3', -1},
    {"012340", 6, '4', -1},
    {"101S3000", 8, '1', -1},
    {"012340", 0, '1', -1},
    {"012340", -6, '1', -1},
    {"", 1, '1', -1},
};

TEST(CodeConvStrict, WellFormedCodesGiveTheNumberOfSha_code_conv) {
  for (const StrictCase& c : kStrictCases) {
    const std::string field(c.field, static_cast<std::size_t>(c.len < 0 ? 0 : c.len));
    EXPECT_EQ(sha_code_conv_strict(c.field, c.len, c.kind), c.expected)
        << '"' << field << "\" len " << c.len << " kind " << c.kind;
    if (c.expected == -1) continue;
    // The same number as the terminated text gives sha_code_conv, so both
    // can be used side by side.
    const std::string text(c.field, std::strlen(c.field) < field.size()
                                        ? std::strlen(c.field)
                                        : field.size());
    const std::string trimmed = text.substr(0, text.find(' '));
    EXPECT_EQ(sha_code_conv(trimmed.c_str(), c.kind), c.expected) << trimmed;
  }
  EXPECT_EQ(sha_code_conv_strict(nullptr, 6, '1'), -1);
}

// A feed record's 6-byte code field, the record's last bytes: the
// sanitizer build proves that nothing past the field is read.
TEST(CodeConvStrict, ReadsNoByteBeyondAnUnterminatedField) {
  const struct {
    const char* bytes;
    int len;
    char kind;
    int expected;
  } fields[] = {
      {"012340", 6, '1', 10123400}, {"01234A", 6, '2', 20123410},
      {"012345", 5, '1', -1},       {"101S3000", 8, '4', 41203000},
      {"201S3250", 8, '5', 52203250}, {"1234567890", 10, '5', -1},
  };
  for (const auto& f : fields) {
    std::unique_ptr<char[]> field(new char[f.len]);
    std::memcpy(field.get(), f.bytes, static_cast<std::size_t>(f.len));
    EXPECT_EQ(sha_code_conv_strict(field.get(), f.len, f.kind), f.expected)
        << f.bytes;
  }
}

// Series that differ only where the conversion drops or folds characters
// share one number, and so one module and one book.
TEST(CodeConvStrict, SeriesThatShareANumberAreTheDocumentedOnes) {
  const struct {
    char kind;
    const char* texts[3];
    int number;
  } shared[] = {
      {'4', {"101S3000", "105S3000", "10SS3000"}, 41203000},  // underlying
      {'5', {"201S3250", "205S3250", "2AAS3250"}, 52203250},  // underlying
      {'4', {"101A3000", "101L3000", "10163000"}, 41603000},  // ten years
  };
  for (const auto& s : shared) {
    for (const char* t : s.texts) {
      EXPECT_EQ(sha_code_conv_strict(t, 8, s.kind), s.number) << t;
      EXPECT_EQ(sha_code_conv(t, s.kind), s.number) << t;
    }
  }
  // Calls and puts, futures and options, stocks of either kind stay apart.
  EXPECT_NE(sha_code_conv_strict("201S3250", 8, '5'),
            sha_code_conv_strict("301S3250", 8, '5'));
  EXPECT_NE(sha_code_conv_strict("101S3000", 8, '4'),
            sha_code_conv_strict("101S3000", 8, '5'));
  EXPECT_NE(sha_code_conv_strict("012340", 6, '1'),
            sha_code_conv_strict("012340", 6, '2'));
}

}  // namespace
