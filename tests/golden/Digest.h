// What the host can read of the engine after a call, as named 64-bit
// digests: one per snapshot block, flow watch, own-order record and
// account listing, plus the registry and the queries of each code.
//
// Only bytes with defined content go in: the header and the fields of each
// level, the queue entries in use (0 .. detail_cnt-1), the flow records in
// use (0 .. item_cnt-1 and 0 .. flow_cnt-1). Slots past a count are not
// read. A 4-byte link field is digested as what it names, never as its
// value, since that is an address on 32-bit targets and an identifier
// elsewhere: a queue entry's miche as the (account, ord_no) of the live
// order it resolves to, an order's trace as the trace record's content, a
// trace's hoga_data as set or not. Returned pointers are digested as the
// place they point at (code, level, entry, watch slot). Floating-point
// fields are left out: they are derived from the integers digested beside
// them, and x87 rounding would make them differ on 32-bit builds. The
// integer percentages are exact on every target and are digested as given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "golden/Library.h"

namespace golden {

// FNV-1a, 64 bits.
class Fnv {
 public:
  void Bytes(const void* p, std::size_t n);
  void U32(std::uint32_t v);  // as four little-endian bytes
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Text(const std::string& s);
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

struct Watch {
  int code, filter, handle;
  bool operator==(const Watch& o) const {
    return code == o.code && filter == o.filter && handle == o.handle;
  }
};

// Everything a session names: the digest reads these and nothing else.
struct Scope {
  std::vector<int> codes;
  std::vector<std::string> accounts;  // 11 bytes each
  std::vector<Watch> watches;
  std::vector<int> handles;
  std::vector<int> filters;  // for the power queries
};

// Component name -> digest. Names: "reg", "b<code>", "q<code>",
// "w<code>/<filter>/<handle>", "a<account>", "o<account>/<ord_no>[#k]".
using Components = std::map<std::string, std::uint64_t>;

Components DigestState(const Api& api, const Scope& scope);

// The readable form of a component name, for failure messages.
std::string Describe(const std::string& component);

// An account text as it appears in component names.
std::string AccountName(const char* account);

}  // namespace golden
