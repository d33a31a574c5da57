/*
 * Converts capture records between their binary payload and lines of key=value text, driven by a
 * table of fields for each record layout. SchemaOf picks the tables; ToText walks them through
 * AppendFields, and TextReader::Next applies them the other way through ApplyFields. Optional
 * fields that are zero are left out of the text and come back because the reader starts from a
 * zeroed payload. Repeated items and snapshot bytes become "+" lines, so the reader has to read
 * one line too far to find a record's end and keeps that line in pending_ for the next call.
 */
#include "capture/CaptureText.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sha.h"
#include "sha_gubun.h"

namespace shacap {
namespace {

// How a field's bytes are spelled: kLevels expands into an ask and a bid pair, and kGubun is
// kBytes with names for some known contents.
enum class Type { kI32, kI16, kBytes, kLevels, kGubun };

// Offsets count from the start of the payload for head fields and from the start of the item for
// item fields.
struct Field {
  const char* name;
  size_t offset;
  Type type;
  size_t size;    // bytes for kBytes/kGubun
  bool optional;  // omitted from the text while zero
};

// The item table must match the kind's ItemSize, which decides whether "+" lines are read as items
// before block is looked at.
struct Schema {
  std::vector<Field> head;
  std::vector<Field> item;  // the "+" lines, if the kind has items
  bool block = false;       // "+ at=" lines hold a snapshot block
};

constexpr size_t kLevelsSize = 160;

// Offsets and widths of the text form are fixed by the capture format; those
// of a record of sha.h are checked against the header at compile time.
template <size_t InHeader, size_t InText>
constexpr size_t Same() {
  static_assert(InHeader == InText, "the capture text form and sha.h differ");
  return InText;
}
#define SHA_FIELD(record, member, name, offset, type, size, optional) \
  Field {                                                             \
    name, Same<offsetof(record, member), offset>(), Type::type,       \
        Same<sizeof(record::member), size>(), optional                \
  }

const std::vector<Field> kCode = {{"code", 0, Type::kI32, 4, false}};
const std::vector<Field> kCodeHandle = {{"code", 0, Type::kI32, 4, false},
                                        {"handle", 4, Type::kI32, 4, false}};
const std::vector<Field> kHandle = {{"handle", 0, Type::kI32, 4, false}};
const std::vector<Field> kAccount = {
    {"account", 0, Type::kBytes, kAccountSize, true}};
const std::vector<Field> kWatch = {{"code", 0, Type::kI32, 4, false},
                                   {"filter", 4, Type::kI32, 4, false},
                                   {"handle", 8, Type::kI32, 4, false}};

#define HOGA(...) SHA_FIELD(_sha_hoga_packet, __VA_ARGS__)
// The fields leave no gaps: the levels at 12 take 160 bytes, so hoga_time starts at 172, and r3
// ends at 204. Reserved ranges are listed too, so nonzero bytes in them survive the trip through
// text. The levels have no name because they print as ask and bid.
const std::vector<Field> kHogaFields = {
    HOGA(code, "code", 0, kI32, 4, false),
    HOGA(time, "time", 4, kI32, 4, false),
    HOGA(gubun, "gubun", 8, kI16, 2, true),
    HOGA(reserved1, "r1", 10, kBytes, 2, true),
    HOGA(hoga, "", 12, kLevels, kLevelsSize, false),
    HOGA(hoga_time, "hoga_time", 172, kI32, 4, true),
    HOGA(reserved2, "r2", 176, kBytes, 8, true),
    HOGA(vol, "vol", 184, kI32, 4, false),
    HOGA(reserved3, "r3", 188, kBytes, 16, true),
};
#undef HOGA

#define SISE(...) SHA_FIELD(_sha_sise_packet, __VA_ARGS__)
const std::vector<Field> kSiseFields = {
    SISE(code, "code", 0, kI32, 4, false),
    SISE(time, "time", 4, kI32, 4, false),
    SISE(price, "price", 8, kI32, 4, false),
    SISE(vol, "vol", 12, kI32, 4, false),
};
#undef SISE

#define FO(...) SHA_FIELD(_sha_fo_hoga_packet, __VA_ARGS__)
const std::vector<Field> kFoFields = {
    FO(code, "code", 0, kI32, 4, false),
    FO(time, "time", 4, kI32, 4, false),
    FO(reserved1, "r1", 8, kBytes, 4, true),
    FO(price, "price", 12, kI32, 4, false),
    FO(vol, "vol", 16, kI32, 4, false),
    FO(hoga, "", 20, kLevels, kLevelsSize, false),
    FO(hoga_time, "hoga_time", 180, kI32, 4, true),
};
#undef FO

#define REAL(...) SHA_FIELD(SHA_REAL_INFO, __VA_ARGS__)
// gubun fills bytes 17 to 23, which puts code at 24, where the splitter reads it for these kinds.
const std::vector<Field> kRealFields = {
    REAL(account, "account", 0, kBytes, 11, true),
    REAL(reserved1, "r1", 11, kBytes, 6, true),
    REAL(gubun, "gubun", 17, kGubun, 7, true),
    REAL(code, "code", 24, kI32, 4, false),
    REAL(order_gubun, "order_gubun", 28, kI32, 4, false),
    REAL(org_ord_no, "org_ord_no", 32, kI32, 4, false),
    REAL(ord_no, "ord_no", 36, kI32, 4, false),
    REAL(buy_sell_tp, "buy_sell_tp", 40, kBytes, 8, true),
    REAL(price, "price", 48, kI32, 4, false),
    REAL(order_qty, "order_qty", 52, kI32, 4, false),
    REAL(reserved2, "r2", 56, kBytes, 4, true),
    REAL(che_qty, "che_qty", 60, kI32, 4, true),
    REAL(che_remn_qty, "che_remn_qty", 64, kI32, 4, true),
    REAL(reserved3, "r3", 68, kBytes, 8, true),
    REAL(jj_qty, "jj_qty", 76, kI32, 4, true),
    REAL(extra_text, "extra_text", 80, kBytes, 8, true),
    REAL(rcv_time, "rcv_time", 88, kI32, 4, false),
};
#undef REAL

#define MICHE(...) SHA_FIELD(SHA_MICHE_INFO, __VA_ARGS__)
const std::vector<Field> kMicheItem = {
    MICHE(account, "account", 0, kBytes, 11, true),
    MICHE(reserved, "r1", 11, kBytes, 9, true),
    MICHE(code, "code", 20, kI32, 4, false),
    MICHE(org_ord_no, "org_ord_no", 24, kI32, 4, true),
    MICHE(ord_no, "ord_no", 28, kI32, 4, false),
    MICHE(order_gubun, "order_gubun", 32, kI32, 4, true),
    MICHE(buy_sell_tp, "buy_sell_tp", 36, kBytes, 8, true),
    MICHE(price, "price", 44, kI32, 4, false),
    MICHE(order_qty, "order_qty", 48, kI32, 4, false),
    MICHE(che_remn_qty, "che_remn_qty", 52, kI32, 4, false),
    MICHE(extra_text, "extra_text", 56, kBytes, 8, true),
    MICHE(rcv_time, "rcv_time", 64, kI32, 4, false),
    MICHE(inspect_time, "inspect_time", 68, kI32, 4, true),
    MICHE(last_che_time, "last_che_time", 72, kI32, 4, true),
    MICHE(trace, "trace", 76, kI32, 4, true),
};
#undef MICHE

#define EVENT(...) SHA_FIELD(SHA_EVENT, __VA_ARGS__)
const std::vector<Field> kEventItem = {
    EVENT(reserved1, "r1", 0, kI32, 4, true),
    EVENT(time, "time", 4, kI32, 4, false),
    EVENT(reserved2, "r2", 8, kI32, 4, true),
    EVENT(reserved3, "r3", 12, kI32, 4, true),
    EVENT(hoga_tp, "hoga_tp", 16, kI32, 4, false),
    EVENT(price, "price", 20, kI32, 4, false),
    EVENT(level, "level", 24, kI16, 2, false),
    EVENT(event_tp, "event_tp", 26, kI16, 2, false),
    EVENT(qty, "qty", 28, kI32, 4, false),
};
#undef EVENT

Schema SchemaOf(Kind kind) {
  switch (kind) {
    case Kind::kCreate:
    case Kind::kDelete:
    case Kind::kCreateDummy:
      return {kCode, {}, false};
    case Kind::kCreateWithBlock:
    case Kind::kSet:
      return {kCode, {}, true};
    case Kind::kCreateByHandle:
    case Kind::kDeleteByHandle:
      return {kCodeHandle, {}, false};
    case Kind::kDeleteAllByHandle:
      return {kHandle, {}, false};
    case Kind::kHoga:
      return {kHogaFields, {}, false};
    case Kind::kSise:
      return {kSiseFields, {}, false};
    case Kind::kFoHoga:
    case Kind::kFoSise:
      return {kFoFields, {}, false};
    case Kind::kReal:
    case Kind::kOrder:
    case Kind::kJubsu:
      return {kRealFields, {}, false};
    case Kind::kMiche:
      return {kAccount, kMicheItem, false};
    case Kind::kClearMiche:
      return {kAccount, {}, false};
    case Kind::kIoCreate:
    case Kind::kIoDelete:
      return {kWatch, {}, false};
    case Kind::kIoSet: {
      // Takes code and filter from the watch table but not handle. The item count is not a text
      // field, as the reader derives it from the "+" lines.
      std::vector<Field> head(kWatch.begin(), kWatch.begin() + 2);
      return {head, kEventItem, false};
    }
  }
  // A kind without a case gets an empty schema, so its line prints as the bare name and
  // ApplyFields refuses any key on it.
  return {};
}

struct GubunName {
  const char* name;
  const char* bytes;
};

// A name starts with '@', which EncodeBytes escapes as %40, so written text cannot confuse a name
// with raw bytes.
const GubunName kGubunNames[] = {
    {"@jubsu", SHA_GUBUN_JUBSU},
    {"@chegyul", SHA_GUBUN_CHEGYUL},
    {"@hwakin", SHA_GUBUN_HWAKIN},
    {"@geobu", SHA_GUBUN_GEOBU},
};

// Assembled byte by byte, so the result does not depend on the host's byte order or the pointer's
// alignment: 01 02 00 00 gives 1 + 512 = 513.
int32_t GetI32(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(v);
}

int16_t GetI16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// Keeps the low 32 bits, so 4294967295 and -1 store the same four bytes.
void PutI32(uint8_t* p, int64_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

void PutI16(uint8_t* p, int64_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i]) return false;
  }
  return true;
}

// Characters with a meaning in the text form are refused, as are blanks, control and non-ASCII
// bytes. The range test comes first because strchr would also match a zero byte.
bool Plain(uint8_t c) {
  return c > 0x20 && c < 0x7F && !std::strchr("%=,:+@#", c);
}

// Trailing zeros are dropped, for DecodeBytes pads with them again; zeros inside stay as escapes.
// The bytes 'A', 0, 'B', 0 become "A%00B".
std::string EncodeBytes(const uint8_t* p, size_t n) {
  while (n > 0 && p[n - 1] == 0) --n;
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (Plain(p[i])) {
      s += static_cast<char>(p[i]);
    } else {
      s += '%';
      s += kHex[p[i] >> 4];
      s += kHex[p[i] & 15];
    }
  }
  return s;
}

// Takes both cases, since byte fields are written in upper case and block lines in lower case.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// False when the text needs more than n bytes or an escape is cut short or malformed; p may then
// be partly written.
bool DecodeBytes(const std::string& s, uint8_t* p, size_t n) {
  size_t k = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (k >= n) return false;
    if (s[i] == '%') {
      if (i + 2 >= s.size()) return false;
      int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return false;
      p[k++] = static_cast<uint8_t>(hi * 16 + lo);
      i += 2;
    } else {
      p[k++] = static_cast<uint8_t>(s[i]);
    }
  }
  for (; k < n; ++k) p[k] = 0;
  return true;
}

// A name is used when all bytes after its text are zero, because decoding the name zeroes them.
// Other contents are written as bytes, so nothing is lost.
std::string EncodeGubun(const uint8_t* p, size_t n) {
  for (const GubunName& g : kGubunNames) {
    size_t len = std::strlen(g.bytes);
    if (len <= n && std::memcmp(p, g.bytes, len) == 0 &&
        AllZero(p + len, n - len)) {
      return g.name;
    }
  }
  return EncodeBytes(p, n);
}

bool DecodeGubun(const std::string& s, uint8_t* p, size_t n) {
  for (const GubunName& g : kGubunNames) {
    if (s == g.name) {
      std::memset(p, 0, n);
      std::memcpy(p, g.bytes, std::strlen(g.bytes));
      return true;
    }
  }
  return DecodeBytes(s, p, n);
}

// Each level is 16 bytes: ask price, bid price, ask quantity, bid quantity. The list runs to the
// last level with a nonzero price or quantity, so an empty level in between keeps its place as
// 0:0, as in "100:5,0:0,102:7".
std::string EncodeLevels(const uint8_t* p, bool bid) {
  int last = 0;
  for (int i = 0; i < 10; ++i) {
    const uint8_t* lv = p + 16 * i;
    if (GetI32(lv + (bid ? 4 : 0)) != 0 || GetI32(lv + (bid ? 12 : 8)) != 0) {
      last = i + 1;
    }
  }
  std::string s;
  for (int i = 0; i < last; ++i) {
    const uint8_t* lv = p + 16 * i;
    if (i) s += ',';
    s += std::to_string(GetI32(lv + (bid ? 4 : 0)));
    s += ':';
    s += std::to_string(GetI32(lv + (bid ? 12 : 8)));
  }
  return s;
}

// The whole string has to be a number. On overflow strtoll returns the end of its range, which
// lies outside the limits the callers pass, so such input is refused too.
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Writes just the price and quantity of one side, so ask and bid may come in either order. Levels
// past the end of the list keep what p held, and an eleventh is refused.
bool DecodeLevels(const std::string& s, uint8_t* p, bool bid) {
  size_t pos = 0;
  int i = 0;
  while (pos < s.size()) {
    if (i >= 10) return false;
    size_t comma = s.find(',', pos);
    if (comma == std::string::npos) comma = s.size();
    std::string item = s.substr(pos, comma - pos);
    size_t colon = item.find(':');
    int64_t price, qty;
    if (colon == std::string::npos ||
        !ParseInt(item.substr(0, colon), INT32_MIN, INT32_MAX, &price) ||
        !ParseInt(item.substr(colon + 1), INT32_MIN, INT32_MAX, &qty)) {
      return false;
    }
    PutI32(p + 16 * i + (bid ? 4 : 0), price);
    PutI32(p + 16 * i + (bid ? 12 : 8), qty);
    ++i;
    pos = comma + 1;
  }
  return true;
}

void AppendFields(const std::vector<Field>& fields, const uint8_t* p,
                  std::string* out) {
  for (const Field& f : fields) {
    std::string value;
    switch (f.type) {
      case Type::kI32: {
        int32_t v = GetI32(p + f.offset);
        if (f.optional && v == 0) continue;
        value = std::to_string(v);
        break;
      }
      case Type::kI16: {
        int16_t v = GetI16(p + f.offset);
        if (f.optional && v == 0) continue;
        value = std::to_string(v);
        break;
      }
      case Type::kBytes:
      case Type::kGubun:
        // Byte fields that are all zero are left out whatever optional says.
        if (AllZero(p + f.offset, f.size)) continue;
        value = f.type == Type::kGubun ? EncodeGubun(p + f.offset, f.size)
                                       : EncodeBytes(p + f.offset, f.size);
        break;
      case Type::kLevels:
        *out += " ask=" + EncodeLevels(p + f.offset, false);
        *out += " bid=" + EncodeLevels(p + f.offset, true);
        continue;
    }
    *out += ' ';
    *out += f.name;
    *out += '=';
    *out += value;
  }
}

// Splits "a=1 b=2" into pairs; false on a token without '='.
bool Tokens(const std::string& line, size_t from,
            std::vector<std::pair<std::string, std::string>>* out) {
  size_t i = from;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    std::string tok = line.substr(i, end - i);
    size_t eq = tok.find('=');
    // The key may not be empty but the value may: an empty book side is written as "ask=".
    if (eq == std::string::npos || eq == 0) return false;
    out->emplace_back(tok.substr(0, eq), tok.substr(eq + 1));
    i = end;
  }
  return true;
}

// Fills p from the tokens; returns the offending key, or "" when all fit.
std::string ApplyFields(
    const std::vector<Field>& fields,
    const std::vector<std::pair<std::string, std::string>>& toks, uint8_t* p) {
  // Fields without a token are not touched, so p has to be zeroed beforehand. When a number is
  // given twice, the later one wins.
  for (const auto& kv : toks) {
    bool done = false;
    for (const Field& f : fields) {
      int64_t v;
      switch (f.type) {
        case Type::kLevels:
          if (kv.first == "ask" || kv.first == "bid") {
            if (!DecodeLevels(kv.second, p + f.offset, kv.first == "bid")) {
              return kv.first;
            }
            done = true;
          }
          break;
        case Type::kI32:
          if (kv.first == f.name) {
            // The upper limit lets an unsigned spelling through: 4294967295 is stored like -1.
            if (!ParseInt(kv.second, INT32_MIN, UINT32_MAX, &v)) {
              return kv.first;
            }
            PutI32(p + f.offset, v);
            done = true;
          }
          break;
        case Type::kI16:
          if (kv.first == f.name) {
            if (!ParseInt(kv.second, INT16_MIN, UINT16_MAX, &v)) {
              return kv.first;
            }
            PutI16(p + f.offset, v);
            done = true;
          }
          break;
        case Type::kBytes:
        case Type::kGubun:
          if (kv.first == f.name) {
            bool ok = f.type == Type::kGubun
                          ? DecodeGubun(kv.second, p + f.offset, f.size)
                          : DecodeBytes(kv.second, p + f.offset, f.size);
            if (!ok) return kv.first;
            done = true;
          }
          break;
      }
      if (done) break;
    }
    if (!done) return kv.first;
  }
  return "";
}

constexpr size_t kBlockChunk = 32;

}  // namespace

std::string TextHeader() {
  return "sha-capture version=" + std::to_string(kVersion) + "\n";
}

// Reads by offset without looking at the payload's size, so the record must hold the whole fixed
// part of its kind and, for a snapshot kind, the whole block.
std::string ToText(const Record& r) {
  Schema s = SchemaOf(r.kind);
  const uint8_t* p = r.payload.data();
  std::string out = KindName(r.kind);
  AppendFields(s.head, p, &out);
  out += '\n';
  if (ItemSize(r.kind)) {
    // The number of items comes from the payload's length, not from the count stored in it.
    size_t n = (r.payload.size() - FixedSize(r.kind)) / ItemSize(r.kind);
    for (size_t i = 0; i < n; ++i) {
      out += '+';
      AppendFields(s.item, p + FixedSize(r.kind) + i * ItemSize(r.kind), &out);
      out += '\n';
    }
  }
  if (s.block) {
    const uint8_t* b = p + 4;
    for (size_t at = 0; at < kBlockSize; at += kBlockChunk) {
      size_t n = kBlockSize - at < kBlockChunk ? kBlockSize - at : kBlockChunk;
      // An all-zero chunk gets no line; the reader starts from a zeroed block, so it comes back by
      // itself.
      if (AllZero(b + at, n)) continue;
      static const char kHex[] = "0123456789abcdef";
      out += "+ at=" + std::to_string(at) + " hex=";
      for (size_t i = 0; i < n; ++i) {
        out += kHex[b[at + i] >> 4];
        out += kHex[b[at + i] & 15];
      }
      out += '\n';
    }
  }
  return out;
}

// The fault sticks: Next returns false from then on.
bool TextReader::Fail(const std::string& what) {
  failed_ = true;
  error_ = "line " + std::to_string(line_no_) + ": " + what;
  return false;
}

// Hands out the line that was read ahead, if there is one; line_no_ still holds its number, since
// nothing has been read after it.
bool TextReader::ReadLine(std::string* line) {
  if (have_pending_) {
    have_pending_ = false;
    *line = pending_;
    return true;
  }
  while (std::getline(*in_, *line)) {
    ++line_no_;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    size_t first = line->find_first_not_of(" \t");
    // Blank and comment lines are dropped here, so they may also stand between a record and its
    // "+" lines.
    if (first == std::string::npos || (*line)[first] == '#') continue;
    return true;
  }
  // A read that failed (a folder, an I/O error) is not the end.
  if (in_->bad()) Fail("read error");
  return false;
}

bool TextReader::Next(Record* r) {
  if (failed_) return false;
  std::string line;
  if (!header_seen_) {
    // A read error has already set its own message, which must not be replaced by the one for an
    // empty file.
    if (!ReadLine(&line))
      return failed_ ? false : Fail("empty text capture, no header line");
    if (line != TextHeader().substr(0, TextHeader().size() - 1)) {
      return Fail("expected \"" +
                  TextHeader().substr(0, TextHeader().size() - 1) + "\"");
    }
    header_seen_ = true;
  }
  // At the end of the input this returns false with error() empty, which is how the caller tells
  // the end from a fault.
  if (!ReadLine(&line)) return false;
  if (line[0] == '+') return Fail("\"+\" line without a record before it");
  size_t sp = line.find(' ');
  std::string name = line.substr(0, sp);
  Kind kind;
  if (!KindFromName(name.c_str(), &kind)) {
    return Fail("unknown record kind \"" + name + "\"");
  }
  Schema s = SchemaOf(kind);
  std::vector<std::pair<std::string, std::string>> toks;
  if (sp != std::string::npos && !Tokens(line, sp, &toks)) {
    return Fail("expected key=value");
  }
  r->kind = kind;
  // For a record read from text the offset is its line number.
  r->offset = static_cast<uint64_t>(line_no_);
  // The zero fill stands for the fields the text leaves out. A block kind starts with its code
  // alone and grows to full size below.
  r->payload.assign(s.block ? 4 : FixedSize(kind), 0);
  std::string bad = ApplyFields(s.head, toks, r->payload.data());
  if (!bad.empty()) return Fail("bad or unknown field \"" + bad + "\"");
  // Continuation lines belong to this record until the next record line.
  size_t items = 0;
  while (ReadLine(&line)) {
    if (line[0] != '+') {
      pending_ = line;
      have_pending_ = true;
      break;
    }
    toks.clear();
    if (!Tokens(line, 1, &toks)) return Fail("expected key=value");
    if (ItemSize(kind)) {
      size_t at = r->payload.size();
      r->payload.resize(at + ItemSize(kind), 0);
      bad = ApplyFields(s.item, toks, r->payload.data() + at);
      if (!bad.empty()) return Fail("bad or unknown field \"" + bad + "\"");
      ++items;
    } else if (s.block) {
      if (toks.size() != 2 || toks[0].first != "at" || toks[1].first != "hex") {
        return Fail("expected \"+ at=OFFSET hex=BYTES\"");
      }
      int64_t at;
      const std::string& hex = toks[1].second;
      // at is bounded before it is added to the length, and two digits make a byte: at=32 with 64
      // digits fills bytes 32 to 63 of the block.
      if (!ParseInt(toks[0].second, 0, kBlockSize, &at) || hex.size() % 2 ||
          static_cast<size_t>(at) + hex.size() / 2 > kBlockSize) {
        return Fail("block bytes outside the block");
      }
      r->payload.resize(4 + kBlockSize, 0);
      for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return Fail("bad hex digit");
        r->payload[4 + at + i / 2] = static_cast<uint8_t>(hi * 16 + lo);
      }
    } else {
      return Fail(std::string("a ") + KindName(kind) +
                  " record has no \"+\" lines");
    }
  }
  // ReadLine also returns false on a read error, and then the record may lack lines and must not
  // be handed out.
  if (failed_) return false;
  // Gives a record without block lines its all-zero block.
  if (s.block) r->payload.resize(4 + kBlockSize, 0);
  // The stored count is made from the lines read, so editing a text capture by hand needs no count
  // kept in step.
  if (ItemSize(kind))
    PutI32(r->payload.data() + CountOffset(kind), static_cast<int64_t>(items));
  return true;
}

bool BinaryToText(Reader* in, std::string* out, std::string* error) {
  *out = TextHeader();
  Record r;
  while (in->Next(&r)) *out += ToText(r);
  *error = in->error();
  return error->empty();
}

bool TextToBinary(TextReader* in, Writer* out, std::string* error) {
  Record r;
  while (in->Next(&r)) {
    if (!out->Write(r)) {
      *error = "write failed";
      return false;
    }
  }
  *error = in->error();
  // Finish is left out on a fault, so the output is completed only for a text read to its end.
  if (!error->empty()) return false;
  if (!out->Finish()) {
    *error = "write failed";
    return false;
  }
  return true;
}

}  // namespace shacap
