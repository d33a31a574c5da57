/*
 * Reduces what the engine's API shows after a call to a map of named 64-bit digests.
 * StateDigest::Run fetches each code's block first and then names the listed orders, because links
 * and returned pointers are later hashed as those names and places, not as addresses. While blocks
 * are hashed, the places where each live order is linked are collected, and the order digests,
 * made last, include them. Integers passed through U32 are hashed low byte first, while Bytes
 * takes memory as it lies. A null block or watch gets no component at all instead of an empty one.
 */
#include "golden/Digest.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace golden {

// The xor comes before the multiplication, which is what makes this FNV-1a and not FNV-1. h_
// carries over between calls, so "ab" in one call equals "a" and then "b"; a caller that needs a
// boundary must hash a length as well.
void Fnv::Bytes(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    h_ ^= b[i];
    h_ *= 1099511628211ull;
  }
}

// Shifts fix the byte order: 0x01020304 is hashed as 04 03 02 01 on every host.
void Fnv::U32(std::uint32_t v) {
  const unsigned char b[4] = {
      static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
      static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  Bytes(b, 4);
}

// The length goes in first so that neighbouring texts cannot run together: "ab", "c" and "a", "bc"
// would otherwise hash the same bytes.
void Fnv::Text(const std::string& s) {
  U32(static_cast<std::uint32_t>(s.size()));
  Bytes(s.data(), s.size());
}

// Reads exactly 11 bytes and needs no terminator; a zero byte becomes the four characters \x00. A
// '/' or '#' in an account is escaped too, so in a component name these characters are always
// separators.
std::string AccountName(const char* account) {
  std::string out;
  for (int i = 0; i < 11; ++i) {
    const unsigned char c = static_cast<unsigned char>(account[i]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
        (c >= 'a' && c <= 'z')) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

namespace {

constexpr int kLevels = 30;
constexpr int kEntries = 500;
constexpr int kListed = 300;  // the most one account listing gives

// Makes a count from the engine usable as a loop bound: with most = 500, -1 gives 0 and 501 gives
// 500.
int Clamp(int n, int most) { return n < 0 ? 0 : (n > most ? most : n); }

// Copies the four bytes instead of reading the field by its type, so a link can be tested for zero
// whether it holds a pointer or an identifier.
std::uint32_t FieldBits(const void* field) {
  std::uint32_t v;
  std::memcpy(&v, field, 4);
  return v;
}

std::string Num(long long v) { return std::to_string(v); }

class StateDigest {
 public:
  StateDigest(const Api& api, const Scope& scope) : a_(api), s_(scope) {}

  // The order matters. Where and Block look codes up with at(), which throws for a missing key, so
  // each code gets an entry here even when its block is null. Block and Queries need the names
  // from ListOrders, and Orders needs the places that Level collects.
  Components Run() {
    for (int code : s_.codes) blocks_[code] = a_.sha_get(code);
    ListOrders();
    Registry();
    for (int code : s_.codes) Block(code);
    for (int code : s_.codes) Queries(code);
    for (const Watch& w : s_.watches) WatchDigest(w);
    Orders();
    // The result is moved out, so an instance can be run only once.
    return std::move(out_);
  }

 private:
  // Names every listed order record; duplicates of one (account, ord_no)
  // are told apart by their place among them.
  void ListOrders() {
    // Reused for every account; whatever is needed later is copied into names_ and listed_.
    static SHA_MICHE_INFO* list[kListed];
    for (const std::string& acct : s_.accounts) {
      const int n = Clamp(a_.sha_get_miche_account(acct.data(), list), kListed);
      Fnv h;
      h.I32(n);
      std::map<int, int> seen;
      for (int i = 0; i < n; ++i) {
        SHA_MICHE_INFO* rec = list[i];
        h.I32(rec->ord_no);
        // Counts the earlier records with this number: the first order 5 is named "o<account>/5",
        // the second gets "#1" and the third "#2".
        const int k = seen[rec->ord_no]++;
        std::string name = "o" + AccountName(acct.data()) + "/" +
                           Num(rec->ord_no) + (k ? "#" + Num(k) : "");
        // names_ takes a copy here, before the next line moves the string away.
        names_[rec] = name;
        listed_.push_back({rec, std::move(name), acct});
      }
      if (n > 0) out_["a" + AccountName(acct.data())] = h.value();
    }
  }

  // A record that no account listing gave is named from its own fields behind a "?", so it still
  // hashes by content and stands apart from listed ones.
  std::string OrderName(const SHA_MICHE_INFO* rec) const {
    auto it = names_.find(rec);
    if (it != names_.end()) return it->second;
    return "?" + AccountName(rec->account) + "/" + Num(rec->ord_no);
  }

  // Where a pointer returned by the engine points.
  std::string Where(const void* p) const {
    if (p == nullptr) return "null";
    const auto* c = static_cast<const unsigned char*>(p);
    for (int code : s_.codes) {
      const _sha_data* b = blocks_.at(code);
      if (b == nullptr) continue;
      const auto* lo = reinterpret_cast<const unsigned char*>(b->index);
      // The range is half open: the byte just past the last level belongs to no level.
      if (c < lo || c >= lo + sizeof b->index) continue;
      const std::size_t off = static_cast<std::size_t>(c - lo);
      const std::size_t level = off / sizeof(_sha_index);
      const std::size_t rest = off % sizeof(_sha_index);
      std::string at = Num(code) + ":" + Num(static_cast<long long>(level));
      // A remainder of 0 is the level itself, named "code:level".
      if (rest == 0) return at;
      // Entries begin 4 bytes into a level. With entries of S bytes, a remainder of 4 + 2 * S is
      // entry 2, while 4 + 2 * S + 1 fails the modulo test and is named by its byte offset.
      if (rest >= 4 && (rest - 4) % sizeof(_sha_detail) == 0 &&
          (rest - 4) / sizeof(_sha_detail) < kEntries)
        return at + ":" +
               Num(static_cast<long long>((rest - 4) / sizeof(_sha_detail)));
      return at + "+" + Num(static_cast<long long>(rest));
    }
    // Addresses change from run to run, so a pointer outside all blocks is reduced to one fixed
    // word.
    return "elsewhere";
  }

  // The leading 0, 1 or 2 keeps the three outcomes apart, and a name follows only after 2.
  void Link(Fnv& h, const _sha_detail& e) {
    if (FieldBits(&e.miche) == 0) {
      h.U32(0);
      return;
    }
    const SHA_MICHE_INFO* rec = a_.sha_get_linked_miche(&e);
    if (rec == nullptr) {
      h.U32(1);  // set, but names no live order
      return;
    }
    h.U32(2);
    h.Text(OrderName(rec));
  }

  void Registry() {
    static std::vector<int> handles(64000);
    Fnv h;
    h.I32(a_.sha_count_miche());
    h.I32(a_.sha_check_miche());
    for (int code : s_.codes) {
      h.I32(a_.sha_is_exist(code));
      const int n = Clamp(a_.sha_get_handle_list(code, handles.data()), 64000);
      h.I32(n);
      // Handles are hashed in the order the engine lists them, so a mere reordering counts as a
      // difference.
      for (int i = 0; i < n; ++i) h.I32(handles[static_cast<std::size_t>(i)]);
      for (int handle : s_.handles)
        h.I32(a_.sha_is_exist_by_handle(code, handle));
    }
    out_["reg"] = h.value();
  }

  // Hashes one level and, as a side effect, notes in linked_at_ the place "code:level:entry" of
  // each link that resolves. The reported detail_cnt is hashed as it is, but only the clamped
  // count is walked: 501 is hashed as 501 and 500 entries are read.
  void Level(Fnv& h, const _sha_index& level, int code, int i) {
    h.I32(level.price);
    h.I32(level.detail_cnt);
    const int n = Clamp(level.detail_cnt, kEntries);
    for (int k = 0; k < n; ++k) {
      const _sha_detail& e = level.detail[k];
      h.I32(e.qty);
      Link(h, e);
      h.I32(e.time);
      if (FieldBits(&e.miche) != 0) {
        if (const SHA_MICHE_INFO* rec = a_.sha_get_linked_miche(&e))
          linked_at_[rec].push_back(Num(code) + ":" + Num(i) + ":" + Num(k));
      }
    }
    // total_qty .. hoga_qty: 36 bytes of integers.
    h.Bytes(&level.total_qty,
            sizeof(_sha_index) - offsetof(_sha_index, total_qty));
  }

  void Block(int code) {
    const _sha_data* b = blocks_.at(code);
    if (b == nullptr) return;
    Fnv h;
    h.Bytes(&b->last, sizeof b->last);
    h.I32(b->code);
    for (int i = 0; i < kLevels; ++i) Level(h, b->index[i], code, i);
    out_["b" + Num(code)] = h.value();
  }

  // Walks all items, filled or not, so the caller must zero the record before the engine fills it;
  // otherwise leftover stack bytes would reach the digest.
  void Power(Fnv& h, const SHA_POWER& p) {
    h.I32(p.code);
    h.I32(p.filter);
    for (const SHA_POWER_ITEM& it : p.power_item) {
      h.I32(it.price);
      h.I32(it.hoga_tp);
      h.I32(it.hoga_qty);
      h.I32(it.power);
    }
  }


  void Queries(int code) {
    const _sha_data* b = blocks_.at(code);
    if (b == nullptr) return;
    Fnv h;
    for (int f : s_.filters) {
      SHA_POWER p;
      std::memset(&p, 0, sizeof p);
      h.I32(a_.sha_get_power(code, f, &p));
      Power(h, p);
      h.I32(a_.sha_get_power_ratio(code, f));
      // Cleared again so that nothing of the first query's answer stays in items the range query
      // leaves alone.
      std::memset(&p, 0, sizeof p);
      h.I32(a_.sha_get_power_range(code, f, 5, &p));
      Power(h, p);
      h.I32(a_.sha_get_power_range_ratio(code, f, 5));
    }
    for (int n : {1, 3}) h.I32(a_.sha_get_max_filter(code, n));
    for (int n : {1, 3})
      for (int side : {1, -1}) h.I32(a_.sha_get_max_bold(code, n, side));
    int bounds[3] = {10, 100, 1000};
    // Four items for three bounds, zeroed so that an item the engine does not fill still hashes
    // the same on each run.
    SHA_DIST_ITEM dist[4];
    std::memset(dist, 0, sizeof dist);
    h.I32(a_.sha_get_distribution(code, bounds, 3, dist));
    for (const SHA_DIST_ITEM& d : dist) {
      h.I32(d.medo_vol);
      h.I32(d.medo_cnt);
      h.I32(d.medo_pct);
      h.I32(d.mesu_vol);
      h.I32(d.mesu_cnt);
      h.I32(d.mesu_pct);
    }
    // Kept between calls and never cleared, which is why only the first n entries are hashed.
    static _sha_detail prv[kEntries];
    for (int side : {1, -1}) {
      const int n =
          Clamp(a_.sha_get_prv_chegyul_detail(code, 1, side, prv), kEntries);
      h.I32(n);
      for (int k = 0; k < n; ++k) {
        h.I32(prv[k].qty);
        Link(h, prv[k]);
        h.I32(prv[k].time);
      }
    }
    for (const std::string& acct : s_.accounts) {
      SHA_REMAIN_ORDER_VOL rv[20];
      // All 20 records are hashed as raw memory below, so their padding has to be defined too.
      std::memset(rv, 0, sizeof rv);
      h.I32(a_.sha_get_remain_order_vol_array(acct.data(), code, rv));
      h.Bytes(rv, sizeof rv);
    }
    for (int i = 0; i < kLevels; ++i) {
      if (b->index[i].price == 0) continue;
      // Looking up level 3 of code 41000001 by its own price hashes as "41000001:3" when the
      // engine finds that same level.
      h.Text(Where(a_.sha_get_price(code, b->index[i].price)));
    }
    out_["q" + Num(code)] = h.value();
  }

  // item_cnt is hashed as reported, while at most 100 items are read.
  void List(Fnv& h, const SHA_IO_LIST& l) {
    h.I32(l.code);
    h.I32(l.filter);
    h.I32(l.item_cnt);
    h.Bytes(l.io_item, sizeof(SHA_IO_ITEM) * Clamp(l.item_cnt, 100));
  }

  // Gives the index of a price record within io, -1 for null and -2 for a pointer outside io's
  // table, so a record of another watch cannot pass for a slot.
  static int Slot(const SHA_IO* io, const SHA_IO_PRICE* p) {
    if (p == nullptr) return -1;
    for (int j = 0; j < kLevels; ++j)
      if (p == &io->io_price[j]) return j;
    return -2;
  }

  void WatchDigest(const Watch& w) {
    const std::string name = "w" + Num(w.code) + "/" + Num(w.filter) + "/" +
                             Num(w.handle);
    const SHA_IO* io = a_.sha_io_get(w.code, w.filter, w.handle);
    if (io == nullptr) return;
    Fnv h;
    // Several names can lead to one watch. The first one met gets the full digest and a later one
    // only a reference to it, so the sharing itself is recorded.
    auto first = watch_names_.find(io);
    if (first != watch_names_.end()) {
      h.Text("same watch as " + first->second);
      out_[name] = h.value();
      return;
    }
    watch_names_[io] = name;
    h.I32(io->code);
    h.I32(io->filter);
    List(h, io->io_new);
    List(h, io->io_cancel);
    h.I32(io->io_jj.code);
    h.I32(io->io_jj.filter);
    h.I32(io->io_jj.item_cnt);
    h.Bytes(io->io_jj.io_item,
            sizeof(SHA_IO_JJ_ITEM) * Clamp(io->io_jj.item_cnt, 100));
    for (const SHA_IO_PRICE& p : io->io_price) {
      h.I32(p.code);
      h.I32(p.price);
      h.I32(p.filter);
      h.I32(p.flow_cnt);
      h.Bytes(p.flow, sizeof(SHA_IO_FLOW) * Clamp(p.flow_cnt, 100));
    }
    // One bit for each accessor that returns the matching list inside io: 7 when all three agree,
    // 5 when only the cancel list is a different one.
    h.U32((a_.sha_io_get_new(w.code, w.filter, w.handle) == &io->io_new) |
          (a_.sha_io_get_cancel(w.code, w.filter, w.handle) == &io->io_cancel)
              << 1 |
          (a_.sha_io_get_jj(w.code, w.filter, w.handle) == &io->io_jj) << 2);
    // The per-price records as the host finds them, by the prices of the
    // table and of the watch's own slots.
    std::vector<int> prices;
    if (const _sha_data* b = a_.sha_get(w.code))
      for (const _sha_index& level : b->index) prices.push_back(level.price);
    for (const SHA_IO_PRICE& p : io->io_price) prices.push_back(p.price);
    // Prices are not made unique: one that is in the table and in a slot is looked up twice,
    // always in the same order.
    for (int price : prices) {
      if (price == 0) continue;
      h.I32(Slot(io, a_.sha_io_get_price(w.code, w.filter, w.handle, price)));
    }
    // The flow power of the watch, and its ratios: the bid share of all
    // large flows, the buyer share of the large executions.
    for (int level_cnt : {0, 5}) {
      SHA_IO_POWER all, che;
      for (SHA_IO_POWER* rec : {&all, &che}) {
        // min_qty and level_cnt are input to the calls below; the rest starts at zero so that the
        // sums are defined even if a call fills nothing.
        std::memset(rec, 0, sizeof *rec);
        rec->min_qty = w.filter;
        rec->level_cnt = level_cnt;
      }
      h.I32(a_.sha_io_get_power(w.code, w.filter, w.handle, &all));
      h.I32(all.medo_sum);
      h.I32(all.mesu_sum);
      h.I32(a_.sha_ch_get_power(w.code, w.filter, w.handle, &che));
      h.I32(che.medo_sum);
      h.I32(che.mesu_sum);
      h.I32(a_.sha_get_io_power_ratio(w.code, w.filter, level_cnt, w.handle));
      h.I32(a_.sha_get_ch_power_ratio(w.code, w.filter, level_cnt, w.handle));
    }
    out_[name] = h.value();
  }

  void Orders() {
    for (const Listed& l : listed_) {
      const SHA_MICHE_INFO* rec = l.rec;
      const char* acct = l.account.data();
      Fnv h;
      // Stops before trace, whose raw value must not enter the digest; only whether it is set
      // follows.
      h.Bytes(rec, offsetof(SHA_MICHE_INFO, trace));
      h.U32(FieldBits(&rec->trace) != 0);
      if (const SHA_TRACE_INFO* t = a_.sha_get_trace_info(rec)) {
        h.U32(1);
        h.Bytes(t, offsetof(SHA_TRACE_INFO, hoga_data));
        h.U32(FieldBits(&t->hoga_data) != 0);
        h.Bytes(t->reserved, sizeof t->reserved);
      } else {
        h.U32(0);
      }
      const auto at = linked_at_.find(rec);
      // The number of places comes first, so the list that follows has a known end.
      h.I32(at == linked_at_.end() ? 0 : static_cast<int>(at->second.size()));
      if (at != linked_at_.end())
        for (const std::string& where : at->second) h.Text(where);
      const SHA_MICHE_INFO* found = a_.sha_get_miche(acct, rec->ord_no);
      // 1 means the lookup gives this very record, 0 none, and 2 another one, as can happen when
      // an order number is listed twice.
      h.U32(found == rec ? 1 : found == nullptr ? 0 : 2);
      SHA_REMAIN_ORDER_VOL rv;
      std::memset(&rv, 0, sizeof rv);
      h.I32(a_.sha_get_remain_order_vol_by_orderno(acct, rec->ord_no, &rv));
      h.Bytes(&rv, sizeof rv);
      h.Text(Where(a_.sha_get_price_by_orderno(acct, rec->ord_no)));
      h.Text(Where(a_.sha_get_detail_by_orderno(acct, rec->ord_no)));
      // Cleared again so that the answer by order number cannot show through in the answer by
      // record.
      std::memset(&rv, 0, sizeof rv);
      a_.sha_get_remain_order_vol(a_.sha_get_price(rec->code, rec->price),
                                  const_cast<SHA_MICHE_INFO*>(rec), &rv);
      h.Bytes(&rv, sizeof rv);
      out_[l.name] = h.value();
    }
  }

  struct Listed {
    const SHA_MICHE_INFO* rec;
    std::string name;
    std::string account;
  };

  // Both references must outlive the object, which in DigestState lives for a single expression.
  const Api& a_;
  const Scope& s_;
  Components out_;
  std::map<int, const _sha_data*> blocks_;
  // Keyed by the engine's addresses, so the entries hold only while no call changes the engine,
  // that is within one Run.
  std::unordered_map<const SHA_MICHE_INFO*, std::string> names_;
  std::vector<Listed> listed_;
  std::unordered_map<const SHA_MICHE_INFO*, std::vector<std::string>>
      linked_at_;
  std::unordered_map<const SHA_IO*, std::string> watch_names_;
};

}  // namespace

// Each call starts from a new StateDigest, so no address survives into the digest of a later
// state.
Components DigestState(const Api& api, const Scope& scope) {
  return StateDigest(api, scope).Run();
}

// Reads the scheme back from the first letter; a name with an unknown letter is returned as it is.
std::string Describe(const std::string& c) {
  if (c == "reg") return "the registry (modules, handles, order counts)";
  const std::string rest = c.substr(1);
  switch (c[0]) {
    case 'b':
      return "block of code " + rest;
    case 'q':
      return "queries of code " + rest;
    case 'w': {
      // For "w10000001/1000/2" a is 8 and b is 13, which gives code 10000001, filter 1000 and
      // handle 2.
      const std::size_t a = rest.find('/'), b = rest.rfind('/');
      return "watch (code " + rest.substr(0, a) + ", filter " +
             rest.substr(a + 1, b - a - 1) + ", handle " + rest.substr(b + 1) +
             ")";
    }
    case 'a':
      return "order listing of account " + rest;
    case 'o': {
      // An escaped account holds no '/', so the first one ends it; a "#1" stays with the order
      // number.
      const std::size_t a = rest.find('/');
      return "order (account " + rest.substr(0, a) + ", ord_no " +
             rest.substr(a + 1) + ")";
    }
    default:
      return c;
  }
}

}  // namespace golden
