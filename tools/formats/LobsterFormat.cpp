/*
 * Converts between text rows of the two LOBSTER files and structs, in both directions. Parsing
 * splits a row at its commas and passes each column through one strict integer reader with its own
 * limits; the first column that fails ends the row with a reason. Columns parsed before that have
 * already been stored, so the output struct must not be used after a false return. Levels absent
 * from a book are dropped on reading and filled in again on writing.
 */
#include "formats/LobsterFormat.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace shafmt {
namespace {

// The columns of a comma-separated row, without its line end.
std::vector<std::string> Columns(const std::string& line) {
  std::string s = line;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t comma = s.find(',', from);
    // Empty columns are kept, and an empty line gives one empty column, so a column count shows a
    // stray comma.
    out.push_back(s.substr(
        from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

bool Integer(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  // INT64_MAX has 19 digits, so anything longer is refused outright.
  if (s.empty() || s.size() > 19) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    // Tested before the multiplication, so that v * 10 + 9 still fits whatever digit comes next.
    if (v > (INT64_MAX - 9) / 10) return false;
    v = v * 10 + (s[i] - '0');
  }
  if (s[0] == '-') v = -v;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Seconds after midnight with up to 9 decimals, as nanoseconds.
bool Time(const std::string& s, int64_t* ns) {
  size_t dot = s.find('.');
  int64_t whole = 0;
  if (!Integer(s.substr(0, dot), 0, 86400 * 2, &whole)) return false;
  int64_t frac = 0;
  if (dot != std::string::npos) {
    std::string f = s.substr(dot + 1);
    if (f.empty() || f.size() > 9) return false;
    // The sign needs its own test because "-0" reads as 0 and would pass the range.
    if (!Integer(f, 0, 999999999, &frac) || f[0] == '-') return false;
    // Scales by the number of digits written: in "34200.5" the 5 is multiplied by ten eight times
    // to 500000000, giving 34200500000000 ns.
    for (size_t k = f.size(); k < 9; ++k) frac *= 10;
  }
  *ns = whole * 1000000000 + frac;
  return true;
}

}  // namespace

bool ParseLobsterMessage(const std::string& line, LobsterMessage* m,
                         std::string* error) {
  const std::vector<std::string> c = Columns(line);
  if (c.size() != 6 && c.size() != 7) {
    *error = "expected 6 columns, found " + std::to_string(c.size());
    return false;
  }
  int64_t v = 0;
  if (!Time(c[0], &m->time_ns)) {
    *error = "bad time \"" + c[0] + "\"";
    return false;
  }
  if (!Integer(c[1], 1, 7, &v)) {
    *error = "bad type \"" + c[1] + "\"";
    return false;
  }
  m->type = static_cast<int>(v);
  if (!Integer(c[2], -1, INT64_MAX / 2, &m->id)) {
    *error = "bad order id \"" + c[2] + "\"";
    return false;
  }
  if (!Integer(c[3], 0, INT32_MAX, &v)) {
    *error = "bad size \"" + c[3] + "\"";
    return false;
  }
  m->size = static_cast<int32_t>(v);
  if (!Integer(c[4], -kLobsterNoPrice, kLobsterNoPrice, &m->price)) {
    *error = "bad price \"" + c[4] + "\"";
    return false;
  }
  // The range admits -1, 0 and 1, so zero is ruled out separately.
  if (!Integer(c[5], -1, 1, &v) || v == 0) {
    *error = "bad direction \"" + c[5] + "\"";
    return false;
  }
  m->direction = static_cast<int>(v);
  return true;
}

bool ParseLobsterBookRow(const std::string& line, int depth,
                         LobsterBookRow* row, std::string* error) {
  const std::vector<std::string> c = Columns(line);
  if (c.size() != static_cast<size_t>(4 * depth)) {
    *error = "expected " + std::to_string(4 * depth) + " columns, found " +
             std::to_string(c.size());
    return false;
  }
  row->ask.clear();
  row->bid.clear();
  for (int l = 0; l < depth; ++l) {
    LobsterLevel a, b;
    for (int k = 0; k < 4; ++k) {
      // The columns of a level run ask price, ask size, bid price, bid size.
      int64_t* to = k == 0   ? &a.price
                    : k == 1 ? &a.size
                    : k == 2 ? &b.price
                             : &b.size;
      if (!Integer(c[static_cast<size_t>(4 * l + k)], -kLobsterNoPrice,
                   kLobsterNoPrice, to)) {
        *error = "bad number in column " + std::to_string(4 * l + k + 1);
        return false;
      }
    }
    // Each side is judged alone, and a skipped level moves later ones up, so an index in the
    // vector need not be the level number of the row.
    if (a.price != kLobsterNoPrice && a.price != -kLobsterNoPrice && a.size > 0)
      row->ask.push_back(a);
    if (b.price != kLobsterNoPrice && b.price != -kLobsterNoPrice && b.size > 0)
      row->bid.push_back(b);
  }
  return true;
}

std::string FormatLobsterMessage(const LobsterMessage& m) {
  char buf[128];
  std::snprintf(buf, sizeof buf,
                "%" PRId64 ".%09" PRId64 ",%d,%" PRId64 ",%d,%" PRId64 ",%d\n",
                m.time_ns / 1000000000, m.time_ns % 1000000000, m.type, m.id,
                m.size, m.price, m.direction);
  return buf;
}

std::string FormatLobsterBookRow(const LobsterBookRow& row, int depth) {
  std::string out;
  char buf[96];
  for (int l = 0; l < depth; ++l) {
    const size_t i = static_cast<size_t>(l);
    const LobsterLevel a =
        i < row.ask.size() ? row.ask[i] : LobsterLevel{kLobsterNoPrice, 0};
    const LobsterLevel b =
        i < row.bid.size() ? row.bid[i] : LobsterLevel{-kLobsterNoPrice, 0};
    // One level at a time: four numbers of up to 20 characters with their commas fit the buffer at
    // any depth.
    std::snprintf(buf, sizeof buf,
                  "%s%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64,
                  l ? "," : "", a.price, a.size, b.price, b.size);
    out += buf;
  }
  out += '\n';
  return out;
}

int LobsterDepthFromName(const std::string& path) {
  // The last occurrence counts, so a directory with the same text in its name does not hide the
  // file's own depth.
  const std::string key = "_message_";
  size_t at = path.rfind(key);
  if (at == std::string::npos) return 0;
  int depth = 0;
  for (size_t i = at + key.size();
       i < path.size() && path[i] >= '0' && path[i] <= '9' && depth < 100000;
       ++i) {
    // The bound in the loop stops the number at six digits, well before an int could overflow.
    depth = depth * 10 + (path[i] - '0');
  }
  return depth;
}

}  // namespace shafmt
