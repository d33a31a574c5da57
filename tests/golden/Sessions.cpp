/*
 * Builds the scripted sessions: named lists of engine calls, each with a digest of its input and a
 * function that makes the call later. A session function runs the simulator and has Builder::Run
 * feed the records in order, while a callback that gets each record's index adds the session's own
 * steps between them. No engine is called while a script is built, so Builder remembers the last
 * quotes and the open orders for later steps to start from. Helpers that name codes, accounts,
 * handles or watches also add them to the scope, which tells the digest what to read.
 */
#include "golden/Sessions.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "formats/CaptureIo.h"
#include "sim/Rng.h"
#include "sim/Simulator.h"
#include "sim/Ticks.h"

namespace golden {
namespace {

using shacap::Kind;
using shacap::Record;
using shasim::Market;

// Order event kinds as the host sends them (CP949).
const char kJubsu[] = "\xC1\xA2\xBC\xF6";    // acceptance
const char kChegyul[] = "\xC3\xBC\xB0\xE1";  // execution
const char kHwakin[] = "\xC8\xAE\xC0\xCE";   // confirmation
const char kGeobu[] = "\xB0\xC5\xBA\xCE";    // rejection

const char kSimAccount[] = "00012345678";  // the simulator's, pinned below
// Accounts are handled as 11 bytes without a terminator, so these texts must keep that length.
const char kOtherAccount[] = "55544433322";
const char kOddAccount[] = "77766655544";

// Text beyond 255 characters is cut off.
std::string Fmt(const char* f, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// Copies as much as both sides have: a short payload leaves the rest of the value zero and a long
// one is cut. SimCodes uses this to read just the leading int of a registration.
template <class T>
T Payload(const Record& r) {
  T v;
  std::memset(&v, 0, sizeof v);
  std::memcpy(&v, r.payload.data(), std::min(sizeof v, r.payload.size()));
  return v;
}

// Compares at most 7 bytes and stops at a terminator, so a shorter kind has to match whole: "xx"
// equals none of the four kinds.
bool Is(const char* gubun, const char* text) {
  return std::strncmp(gubun, text, 7) == 0;
}

// The leading digits decide: 41000005 / 1000000 is 41, a future. Whatever is neither 41 nor 52
// counts as a stock, codes like 0 or -1 included.
Market MarketOf(int code) {
  if (code / 1000000 == 41) return Market::kFutures;
  if (code / 1000000 == 52) return Market::kOptions;
  return Market::kStock;
}

// A large-order filter that catches some events of the market.
int BigFilter(int code) { return MarketOf(code) == Market::kStock ? 1000 : 10; }

shasim::Config SimConfig(std::uint64_t seed, int stocks, int futures,
                         int options, int seconds, shasim::CancelAt at) {
  // Settings the sessions share. A session that needs others changes the returned copy before it
  // simulates, as HostFlow and RealisticMixed do.
  shasim::Config c;
  c.seed = seed;
  c.stocks = stocks;
  c.futures = futures;
  c.options = options;
  c.start_time = 90000;
  c.seconds = seconds;
  c.events_per_second = 4.0;
  c.cancel_at = at;
  c.own_instruments = -1;
  c.own_max = 3;
  c.own_rate = 0.05;
  // Must be the constant that Builder::Real compares with, or the simulator's own orders would not
  // be tracked.
  c.account = kSimAccount;
  return c;
}

// An own order as the events so far leave it.
struct Open {
  // qty is what is still open and order_qty the size as ordered, so a partly filled order has the
  // two apart.
  int code = 0, price = 0, qty = 0, order_qty = 0, rcv_time = 0;
  char side = '1';
};

// The values index the kVia name tables in Real and NullReal, so the order here must match theirs.
enum class Via { kReal, kOrder, kJubsu };

// Patches of a saved block before it is loaded back.
enum class Patch {
  kNone,
  kRequantify,    // one entry and its level's total grow alike: loadable
  kBadCount,      // a queue longer than a level holds: refused
  kUnlink,        // every link cleared: loadable, tracking re-locates
  kSwapLevels,    // prices out of order: refused
  kDirtyEmpty,    // an empty level that is not all zero: refused
  kHeaderVol,     // a header volume the next packet will contradict
  kDropLast,      // the lowest kept price cleared: loadable
  kLumpMismatch,  // a lump whose size is not the head's: refused
};

// The text becomes part of the call's name and so of its input digest; rewording it makes recorded
// sessions differ.
const char* PatchName(Patch p) {
  switch (p) {
    case Patch::kNone:
      return "as saved";
    case Patch::kRequantify:
      return "requantified";
    case Patch::kBadCount:
      return "overlong queue";
    case Patch::kUnlink:
      return "unlinked";
    case Patch::kSwapLevels:
      return "levels swapped";
    case Patch::kDirtyEmpty:
      return "dirty empty level";
    case Patch::kHeaderVol:
      return "header volume raised";
    case Patch::kDropLast:
      return "lowest level dropped";
    case Patch::kLumpMismatch:
      return "lump mismatch";
  }
  return "?";
}

// Stops at the first price of 0, so levels behind a gap would not be counted.
int Occupied(const _sha_data& b) {
  int n = 0;
  while (n < 30 && b.index[n].price != 0) ++n;
  return n;
}

// Changes the block in place and returns a number that becomes the recorded result of the call. It
// tells, for example, which level kRequantify changed, or -1 when no level had a queue.
int ApplyPatch(_sha_data& b, Patch p) {
  const int n = Occupied(b);
  switch (p) {
    case Patch::kNone:
      return n;
    case Patch::kRequantify:
      for (int i = 0; i < n; ++i) {
        _sha_index& l = b.index[i];
        if (l.detail_cnt <= 0) continue;
        // Entry, total and a lump that is the only entry grow by the same 7 so that the block
        // stays consistent: an entry of 20 in a level of 50 becomes 27 in 57.
        l.detail[0].qty += 7;
        l.total_qty += 7;
        if (l.lump_flag == 1 && l.detail_cnt == 1) l.lump_qty += 7;
        return i;
      }
      return -1;
    case Patch::kBadCount:
      // One more than the 500 entries a level has room for.
      if (n > 0) b.index[0].detail_cnt = 501;
      return n > 0;
    case Patch::kUnlink:
      // Covers every entry of every level, in use or not, so no link at all is left in the block.
      for (_sha_index& l : b.index)
        for (_sha_detail& e : l.detail) std::memset(&e.miche, 0, 4);
      return n;
    case Patch::kSwapLevels:
      if (n > 1) std::swap(b.index[0], b.index[1]);
      return n > 1;
    case Patch::kDirtyEmpty:
      // Level 29 is the last one and is empty unless all 30 are taken, in which case the patch
      // does nothing and returns 0.
      if (n < 30) b.index[29].hoga_qty = 1;
      return n < 30;
    case Patch::kHeaderVol:
      b.last.vol += 1000;
      return b.last.vol;
    case Patch::kDropLast:
      // Occupied levels are 0 to n - 1, so this clears the last of them and leaves no gap.
      if (n > 0) std::memset(&b.index[n - 1], 0, sizeof b.index[n - 1]);
      return n - 1;
    case Patch::kLumpMismatch:
      if (n > 0 && b.index[0].detail_cnt > 0) {
        b.index[0].lump_flag = 1;
        // The last entry in use is the head that the lump is measured against; with 40 there the
        // lump becomes 41 and cannot match.
        b.index[0].lump_qty = b.index[0].detail[b.index[0].detail_cnt - 1].qty + 1;
        return 1;
      }
      return 0;
  }
  return 0;
}

using Slot = std::shared_ptr<_sha_data>;

// Collects the calls and the scope of one session, and keeps what later steps start from: the last
// quotes, the last times and the simulator account's open orders. The stored functions run after
// the builder is gone, so they hold copies of their packets, or a shared slot, and never refer to
// the builder.
class Builder {
 public:
  // Writes straight into the caller's session, which must outlive the builder. Handle 1 and the
  // three filters belong to the scope of every session.
  Builder(Session* s, std::uint64_t seed) : s_(*s), state_(seed) {
    s_.scope.filters = {1, 100, 1000};
    Handle(1);
  }

  // Script randomness: integers only, so every target draws alike.
  std::uint32_t Below(std::uint32_t n) {
    // For n of 0 or 1 nothing is drawn, so the sequence of later numbers does not move.
    return n <= 1 ? 0
                  : static_cast<std::uint32_t>(
                        shasim::Rng::SplitMix(&state_) % n);
  }

  // The input digest covers the text and the n bytes at in, cut to 32 bits; FirstDifference uses
  // it to tell a changed script from a changed engine. The bytes are read now but run is called
  // later, so run must own all it uses.
  void Add(const std::string& what, const void* in, std::size_t n,
           std::function<int(const Api&)> run) {
    Fnv h;
    h.Text(what);
    if (n != 0) h.Bytes(in, n);
    s_.calls.push_back(
        {what, static_cast<std::uint32_t>(h.value()), std::move(run)});
  }

  // ---- scope ----
  void Code(int code) {
    // Kept in order of first mention and without repeats. The digest walks codes in this order, so
    // it is part of the recorded values. The script is complete before any call runs, so a code
    // first named late in it is already digested after the first call.
    auto& v = s_.scope.codes;
    if (std::find(v.begin(), v.end(), code) == v.end()) v.push_back(code);
  }
  void Account(const char* acct) {
    // Takes 11 bytes whatever they are, zero bytes included, so acct must be at least that long.
    std::string a(acct, 11);
    auto& v = s_.scope.accounts;
    if (std::find(v.begin(), v.end(), a) == v.end()) v.push_back(a);
  }
  void Handle(int h) {
    auto& v = s_.scope.handles;
    if (std::find(v.begin(), v.end(), h) == v.end()) v.push_back(h);
  }
  void WatchScope(int code, int filter, int handle) {
    Code(code);
    Handle(handle);
    auto& v = s_.scope.watches;
    const Watch w{code, filter, handle};
    if (std::find(v.begin(), v.end(), w) == v.end()) v.push_back(w);
  }

  // ---- registry ----
  void CreateByHandle(int code, int handle) {
    Code(code);
    Handle(handle);
    // No input bytes are needed here because the text already holds both arguments.
    Add(Fmt("create_by_handle %d %d", code, handle), nullptr, 0,
        [=](const Api& a) { return a.sha_create_by_handle(code, handle); });
  }
  void Create(int code) {
    Code(code);
    Add(Fmt("create %d", code), nullptr, 0,
        [=](const Api& a) { return a.sha_create(code, nullptr); });
  }
  void CreateDummy(int code) {
    Code(code);
    Add(Fmt("create_dummy %d", code), nullptr, 0,
        [=](const Api& a) { return a.sha_create_dummy(code); });
  }
  void Delete(int code) {
    Code(code);
    Add(Fmt("delete %d", code), nullptr, 0,
        [=](const Api& a) { return a.sha_delete(code); });
  }
  void DeleteByHandle(int code, int handle) {
    Code(code);
    Handle(handle);
    Add(Fmt("delete_by_handle %d %d", code, handle), nullptr, 0,
        [=](const Api& a) { return a.sha_delete_by_handle(code, handle); });
  }
  void DeleteAllByHandle(int handle) {
    Handle(handle);
    Add(Fmt("delete_all_by_handle %d", handle), nullptr, 0,
        [=](const Api& a) { return a.sha_delete_all_by_handle(handle); });
  }
  // The queue estimate beside the queue model, switched; its answers are
  // not digested, and the seed's must not move with it.
  void QueueEstimate(int flag) {
    // The flag is hashed as input besides being in the text.
    Add(Fmt("set_queue_estimate %d", flag), &flag, sizeof flag,
        [=](const Api& a) { return a.sha_set_queue_estimate(flag); });
  }

  // ---- market data ----
  void Hoga(const _sha_hoga_packet& p, const char* tag = "hoga") {
    Code(p.code);
    // Hand-made quotes are remembered like simulated ones, so the next step for this code starts
    // from whichever was fed last.
    hoga_[p.code] = p;
    time_[p.code] = p.time;
    Add(Fmt("%s %d %06d", tag, p.code, p.time), &p, sizeof p,
        [p](const Api& a) {
          // The engine takes a writable pointer, so each call gets a copy and the captured packet
          // stays as it was.
          _sha_hoga_packet q = p;
          a.sha_set_hoga(&q);
          return 0;
        });
  }
  void Sise(const _sha_sise_packet& p, const char* tag = "sise") {
    Code(p.code);
    time_[p.code] = p.time;
    Add(Fmt("%s %d %06d %d@%d", tag, p.code, p.time, p.vol, p.price), &p,
        sizeof p, [p](const Api& a) {
          _sha_sise_packet q = p;
          a.sha_set_sise(&q);
          return 0;
        });
  }
  void Fo(const _sha_fo_hoga_packet& p, bool trade, const char* tag = nullptr) {
    Code(p.code);
    // Trades have the same packet type as quotes but are not kept, since Quote must start from a
    // quote.
    if (!trade) fo_[p.code] = p;
    time_[p.code] = p.time;
    Add(Fmt("%s %d %06d", tag ? tag : trade ? "fo_sise" : "fo_hoga", p.code,
            p.time),
        &p, sizeof p, [p, trade](const Api& a) {
          _sha_fo_hoga_packet q = p;
          (trade ? a.sha_set_fo_sise : a.sha_set_fo_hoga)(&q);
          return 0;
        });
  }
  // The last quote fed for a code, as a starting point for hand-made ones.
  bool LastHoga(int code, _sha_hoga_packet* p) const {
    // Without an earlier quote the result is false and *p is left untouched; callers then skip
    // their step.
    auto it = hoga_.find(code);
    if (it == hoga_.end()) return false;
    *p = it->second;
    return true;
  }
  bool LastFo(int code, _sha_fo_hoga_packet* p) const {
    auto it = fo_.find(code);
    if (it == fo_.end()) return false;
    *p = it->second;
    return true;
  }
  // The ten levels of the last quote of either kind.
  bool LastLevels(int code, _sha_hoga_item* levels) const {
    if (auto it = hoga_.find(code); it != hoga_.end()) {
      std::memcpy(levels, it->second.hoga, sizeof it->second.hoga);
      return true;
    }
    if (auto it = fo_.find(code); it != fo_.end()) {
      std::memcpy(levels, it->second.hoga, sizeof it->second.hoga);
      return true;
    }
    return false;
  }
  // A quote of the last levels of a code, whatever its market, with the
  // levels replaced.
  void Quote(int code, const _sha_hoga_item* levels, const char* tag) {
    // Everything except the levels, such as volume and time, stays as in the last packet. Without
    // a last packet of the fitting type no call is added at all.
    if (MarketOf(code) == Market::kStock) {
      _sha_hoga_packet p;
      if (!LastHoga(code, &p)) return;
      std::memcpy(p.hoga, levels, sizeof p.hoga);
      Hoga(p, tag);
    } else {
      _sha_fo_hoga_packet p;
      if (!LastFo(code, &p)) return;
      std::memcpy(p.hoga, levels, sizeof p.hoga);
      Fo(p, false, tag);
    }
  }
  // Before the first packet of a code this gives the start time that SimConfig sets.
  int Time(int code) const {
    auto it = time_.find(code);
    return it == time_.end() ? 90000 : it->second;
  }

  // ---- own orders ----
  void Real(const SHA_REAL_INFO& e, Via via = Via::kReal,
            const char* tag = nullptr) {
    Account(e.account);
    // An event with the refused code 10000000 is sent but does not widen the scope.
    if (e.code > 10000000) Code(e.code);
    static const char* const kVia[] = {"real", "order", "jubsu"};
    const char* g = Is(e.gubun, kJubsu)     ? "jubsu"
                    : Is(e.gubun, kChegyul) ? "chegyul"
                    : Is(e.gubun, kHwakin)  ? "hwakin"
                    : Is(e.gubun, kGeobu)   ? "geobu"
                                            : "other";
    Add(Fmt("%s %s%s%s %d/%d org %d #%d %d x%d", kVia[static_cast<int>(via)],
            g, tag ? " " : "", tag ? tag : "", e.code, e.order_gubun,
            e.org_ord_no, e.ord_no, e.price, e.order_qty),
        &e, sizeof e, [e, via](const Api& a) {
          SHA_REAL_INFO q = e;
          (via == Via::kReal    ? a.sha_set_real
           : via == Via::kOrder ? a.sha_set_order
                                : a.sha_set_jubsu)(&q);
          return 0;
        });
    // Calls by order or jubsu only announce what a real event reports later, so tracking them
    // would open orders too early. Events of other accounts are never tracked.
    if (via == Via::kReal && std::memcmp(e.account, kSimAccount, 11) == 0)
      Track(e);
  }
  void NullReal(Via via) {
    static const char* const kVia[] = {"real", "order", "jubsu"};
    Add(Fmt("%s null", kVia[static_cast<int>(via)]), nullptr, 0,
        [via](const Api& a) {
          (via == Via::kReal    ? a.sha_set_real
           : via == Via::kOrder ? a.sha_set_order
                                : a.sha_set_jubsu)(nullptr);
          return 0;
        });
  }
  // count is separate from the list so that a session can announce 0 or a negative number, with or
  // without records beside it.
  void Miche(const char* acct, const std::vector<SHA_MICHE_INFO>& list,
             int count) {
    Account(acct);
    for (const SHA_MICHE_INFO& m : list) {
      // A record may name another account than the one announced, and the digest has to read both.
      Account(m.account);
      if (m.code > 10000000) Code(m.code);
    }
    std::string a(acct, 11);
    // The input digest covers the whole list even when count is smaller.
    Add(Fmt("miche %.11s %d", acct, count), list.data(),
        list.size() * sizeof(SHA_MICHE_INFO),
        [a, list, count](const Api& api) {
          // The engine gets a writable copy for each call; an empty list is handed over as a null
          // pointer.
          std::vector<SHA_MICHE_INFO> copy = list;
          api.sha_set_miche(a.data(), count,
                            copy.empty() ? nullptr : copy.data());
          return 0;
        });
  }
  void ClearMiche(const char* acct) {
    Account(acct);
    std::string a(acct, 11);
    Add(Fmt("clear_miche %.11s", acct), nullptr, 0, [a](const Api& api) {
      api.sha_clear_miche(a.data());
      return 0;
    });
  }
  // The simulator's open orders as the host would list them.
  std::vector<SHA_MICHE_INFO> OpenList() const {
    // Shows the orders as they stand at this point of the script. own_ is sorted, so the front of
    // the list is the lowest open order number.
    std::vector<SHA_MICHE_INFO> out;
    for (const auto& [ord_no, o] : own_) {
      SHA_MICHE_INFO m;
      // Miche hashes the records as raw memory, so unset fields and padding must be equal in each
      // run.
      std::memset(&m, 0, sizeof m);
      std::memcpy(m.account, kSimAccount, 11);
      m.code = o.code;
      m.ord_no = ord_no;
      m.order_gubun = 1;
      m.buy_sell_tp[0] = o.side;
      m.price = o.price;
      // An order for 10 of which 4 are filled is listed with order_qty 10 and che_remn_qty 6.
      m.order_qty = o.order_qty;
      m.che_remn_qty = o.qty;
      m.rcv_time = o.rcv_time;
      out.push_back(m);
    }
    return out;
  }
  const std::map<int, Open>& own() const { return own_; }

  // Fills a hand-made order event. The arguments are not checked against each other, which is how
  // the sessions make events that contradict themselves.
  static SHA_REAL_INFO Event(const char* acct, const char* gubun, int code,
                             int order_gubun, int org, int ord_no, int price,
                             int qty, int che_qty, int remn, int time) {
    SHA_REAL_INFO e;
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.account, acct, 11);
    // One byte less than the field, so the zero from the memset stays behind the text as its
    // terminator.
    std::strncpy(e.gubun, gubun, sizeof e.gubun - 1);
    e.code = code;
    e.order_gubun = order_gubun;
    e.org_ord_no = org;
    e.ord_no = ord_no;
    // The side is fixed at '2', which MixedHead uses for orders at a mesu price; a caller that
    // needs the other side has to set it afterwards.
    e.buy_sell_tp[0] = '2';
    e.price = price;
    e.order_qty = qty;
    e.che_qty = che_qty;
    e.che_remn_qty = remn;
    e.rcv_time = time;
    return e;
  }

  // ---- flow watches ----
  void IoCreate(int code, int filter, int handle) {
    WatchScope(code, filter, handle);
    Add(Fmt("io_create %d %d %d", code, filter, handle), nullptr, 0,
        [=](const Api& a) { return a.sha_io_create(code, filter, handle); });
  }
  void IoDelete(int code, int filter, int handle) {
    WatchScope(code, filter, handle);
    Add(Fmt("io_delete %d %d %d", code, filter, handle), nullptr, 0,
        [=](const Api& a) {
          a.sha_io_delete(code, filter, handle);
          return 0;
        });
  }
  // As with Miche, count may differ from the size of the list.
  void IoSet(int code, int filter, const std::vector<SHA_EVENT>& events,
             int count) {
    // Only the code joins the scope. Replaying events opens no watch, so there is none to add.
    Code(code);
    Add(Fmt("io_set %d %d %d", code, filter, count), events.data(),
        events.size() * sizeof(SHA_EVENT), [=](const Api& a) {
          std::vector<SHA_EVENT> copy = events;
          a.sha_io_set(code, filter, count,
                       copy.empty() ? nullptr : copy.data());
          return 0;
        });
  }

  // ---- saved blocks ----
  Slot NewSlot() { return std::make_shared<_sha_data>(); }
  // The slot is filled when the session runs, not while it is built, so Save must be added ahead
  // of the steps that patch or load the slot. If the code has no block the result is 0 and the
  // slot keeps what it had.
  void Save(const Slot& slot, int code) {
    Code(code);
    Add(Fmt("save block %d", code), nullptr, 0, [slot, code](const Api& a) {
      const _sha_data* b = a.sha_get(code);
      if (b == nullptr) return 0;
      *slot = *b;
      return 1;
    });
  }
  // Works on the shared slot itself, so later loads see the patched block until the next Save.
  void PatchSaved(const Slot& slot, Patch p) {
    Add(Fmt("patch block: %s", PatchName(p)), nullptr, 0,
        [slot, p](const Api&) { return ApplyPatch(*slot, p); });
  }
  void LoadSet(const Slot& slot, int code) {
    Code(code);
    Add(Fmt("set %d from saved", code), nullptr, 0,
        [slot, code](const Api& a) {
          // Loads from a copy, so the slot can be loaded again even if the call writes to its
          // argument.
          _sha_data copy = *slot;
          a.sha_set(code, &copy);
          return 0;
        });
  }
  void LoadCreate(const Slot& slot, int code) {
    Code(code);
    Add(Fmt("create %d from saved", code), nullptr, 0,
        [slot, code](const Api& a) {
          _sha_data copy = *slot;
          return a.sha_create(code, &copy);
        });
  }

  // ---- the simulator ----
  std::vector<Record> Simulate(const shasim::Config& c) {
    // The simulator writes a capture into memory and the capture reader turns it back into
    // records, so nothing goes through a file.
    std::vector<std::uint8_t> bytes;
    shacap::Writer w(&bytes);
    shasim::Simulator(c).Run(&w, nullptr);
    // Finished before the reader is made, so that the reader sees the complete capture.
    w.Finish();
    shacap::Reader r(bytes.data(), bytes.size());
    std::vector<Record> recs;
    shacap::ReadAll(&r, &recs);
    return recs;
  }
  // One simulator record as its call; false for a kind it never writes.
  bool Feed(const Record& r) {
    switch (r.kind) {
      case Kind::kCreateByHandle: {
        // The payload holds the code and then the handle.
        int v[2];
        std::memcpy(v, r.payload.data(), sizeof v);
        CreateByHandle(v[0], v[1]);
        return true;
      }
      case Kind::kHoga:
        Hoga(Payload<_sha_hoga_packet>(r));
        return true;
      case Kind::kSise:
        Sise(Payload<_sha_sise_packet>(r));
        return true;
      case Kind::kFoHoga:
      case Kind::kFoSise:
        // Quotes and trades share one packet type, so only the record's kind tells them apart.
        Fo(Payload<_sha_fo_hoga_packet>(r), r.kind == Kind::kFoSise);
        return true;
      case Kind::kReal:
        Real(Payload<SHA_REAL_INFO>(r));
        return true;
      case Kind::kOrder:
      case Kind::kJubsu:
        Real(Payload<SHA_REAL_INFO>(r),
             r.kind == Kind::kOrder ? Via::kOrder : Via::kJubsu);
        return true;
      default:
        return false;
    }
  }

  // Feeds the records, with each own order also sent (sha_set_order) two
  // records ahead of its acceptance or confirmation and accepted
  // (sha_set_jubsu) just before it, for every k-th order; around each
  // record the session's own steps run.
  void Run(const std::vector<Record>& recs, int order_flow_every,
           const std::function<void(std::size_t)>& before) {
    // An order is sent ahead of its own record, so a first pass looks through all records and
    // notes by index what to add; the second pass does the feeding.
    std::map<std::size_t, std::vector<SHA_REAL_INFO>> sends;
    std::map<std::size_t, bool> accepted;
    int seen = 0;
    for (std::size_t i = 0; i < recs.size(); ++i) {
      // A value of 0 or less for order_flow_every adds no sends and no acceptances.
      if (recs[i].kind != Kind::kReal || order_flow_every <= 0) continue;
      const SHA_REAL_INFO e = Payload<SHA_REAL_INFO>(recs[i]);
      if (!Is(e.gubun, kJubsu) && !Is(e.gubun, kHwakin)) continue;
      // seen counts from 0, so with a value of 3 the first, fourth and seventh matching events are
      // taken.
      if (seen++ % order_flow_every != 0) continue;
      SHA_REAL_INFO sent = e;
      if (Is(e.gubun, kJubsu)) {
        sent.org_ord_no = -1;  // a new order refers to none
        sent.che_remn_qty = e.order_qty;
      }
      // The order for record 10 goes out before record 8; records 0 and 1 have nothing two places
      // ahead, so theirs go out before record 0.
      sends[i >= 2 ? i - 2 : 0].push_back(sent);
      accepted[i] = true;
    }
    for (std::size_t i = 0; i < recs.size(); ++i) {
      // Runs ahead of everything else at this index, so the callback sees quotes and open orders
      // as they are before record i.
      if (before) before(i);
      if (auto it = sends.find(i); it != sends.end())
        for (const SHA_REAL_INFO& e : it->second) Real(e, Via::kOrder);
      if (accepted.count(i))
        Real(Payload<SHA_REAL_INFO>(recs[i]), Via::kJubsu);
      Feed(recs[i]);
    }
  }

 private:
  // Keeps own_ in step with the events: an acceptance opens an order, an execution reduces it and
  // a confirmation amends or cancels it. A rejection or an unknown kind changes nothing.
  void Track(const SHA_REAL_INFO& e) {
    if (Is(e.gubun, kJubsu) && (e.order_gubun == 1 || e.order_gubun == 2)) {
      // An order without a positive price is not listed as open.
      if (e.price <= 0) return;
      Open o;
      o.code = e.code;
      o.price = e.price;
      o.qty = o.order_qty = e.order_qty;
      o.rcv_time = e.rcv_time;
      o.side = e.buy_sell_tp[0];
      own_[e.ord_no] = o;
    } else if (Is(e.gubun, kChegyul)) {
      auto it = own_.find(e.ord_no);
      if (it == own_.end()) return;
      // Reduces by the executed quantity and ignores the remainder the event reports. A negative
      // execution therefore adds: -3 on an open 5 gives 8.
      it->second.qty -= e.che_qty;
      if (it->second.qty <= 0) own_.erase(it);
    } else if (Is(e.gubun, kHwakin)) {
      // A confirmation has an order number of its own; the order it acts on is in org_ord_no.
      auto it = own_.find(e.org_ord_no);
      if (it == own_.end()) return;
      // Copied before the erase, which ends the life of the entry.
      Open o = it->second;
      own_.erase(it);
      // An amendment moves the order to the new number with the new price and size; nothing stays
      // under the old one.
      if (e.order_gubun == 3) {
        o.price = e.price;
        o.qty = o.order_qty = e.order_qty;
        o.rcv_time = e.rcv_time;
        own_[e.ord_no] = o;
      } else if (o.qty - e.order_qty > 0) {
        // A partial cancellation keeps the order under its old number: 4 off an open 10 leaves 6.
        // Cancelling 10 or more leaves it erased.
        o.qty -= e.order_qty;
        own_[e.org_ord_no] = o;
      }
    }
  }

  Session& s_;
  // Each draw advances this, so a draw added to a script changes all the later ones in it.
  std::uint64_t state_;
  std::map<int, _sha_hoga_packet> hoga_;
  std::map<int, _sha_fo_hoga_packet> fo_;
  std::map<int, int> time_;
  // Open orders of the simulator's account by order number.
  std::map<int, Open> own_;
};

// The codes a simulated session registers, in order.
std::vector<int> SimCodes(const std::vector<Record>& recs) {
  // The sessions take i == codes.size() as the moment when all codes are registered, which relies
  // on the registrations being the first records.
  std::vector<int> codes;
  for (const Record& r : recs)
    if (r.kind == Kind::kCreateByHandle) codes.push_back(Payload<int>(r));
  return codes;
}

// ---- the sessions ----

// Stocks and a future, cancellations mostly near the back of the queue;
// own orders also sent and accepted; watches shared by two handles, one
// opened on a full table, some closed and opened again.
void StocksBack(Builder& b) {
  const auto recs = b.Simulate(
      SimConfig(101, 2, 1, 0, 150, shasim::CancelAt::kBack));
  const auto codes = SimCodes(recs);
  const std::size_t n = recs.size();
  // Every second accepted or confirmed order is also sent and accepted through the separate calls.
  b.Run(recs, 2, [&](std::size_t i) {
    if (i == codes.size()) {
      for (int c : codes) {
        b.IoCreate(c, 1, 1);
        b.IoCreate(c, BigFilter(c), 1);
        b.IoCreate(c, BigFilter(c), 2);
      }
    }
    // Integer division gives filters of 333 for a stock and 3 for a future, so handle 7 gets
    // watches of its own.
    if (i == n / 3)
      for (int c : codes) b.IoCreate(c, BigFilter(c) / 3, 7);
    // Handle 2 still holds the large filter after handle 1 lets go, while filter 1 has no handle
    // left until handle 3 opens it again.
    if (i == 2 * n / 3) {
      for (int c : codes) {
        b.IoDelete(c, BigFilter(c), 1);
        b.IoDelete(c, 1, 1);
        b.IoCreate(c, 1, 3);
      }
    }
  });
  // Takes the first code from handle 1 by itself, so the call after it finds only the other codes.
  b.DeleteByHandle(codes[0], 1);
  b.DeleteAllByHandle(1);
}

// A stock and two options, cancellations anywhere in the queue; events
// replayed into watches, including ones no watch takes; filters below 1.
void OptionsUniform(Builder& b) {
  const auto recs = b.Simulate(
      SimConfig(202, 1, 0, 2, 150, shasim::CancelAt::kUniform));
  const auto codes = SimCodes(recs);
  const std::size_t n = recs.size();
  int round = 0;
  b.Run(recs, 3, [&](std::size_t i) {
    if (i == codes.size()) {
      for (int c : codes) {
        b.IoCreate(c, 1, 1);
        b.IoCreate(c, BigFilter(c), 4);
        b.IoCreate(c, 0, 5);
        b.IoCreate(c, -5, 6);
      }
    }
    if (i == n / 2) {
      // Closed and opened again with no record in between, so any difference in the watch comes
      // from these two calls alone.
      for (int c : codes) {
        b.IoDelete(c, BigFilter(c), 4);
        b.IoCreate(c, BigFilter(c), 4);
      }
    }
    // Starts a little after the registrations and comes back every 150 records, each time with the
    // next code in turn.
    if (i > codes.size() + 20 && i % 150 == 0) {
      const int c = codes[static_cast<std::size_t>(round++) % codes.size()];
      _sha_hoga_item lv[10];
      if (!b.LastLevels(c, lv)) return;
      const int f = BigFilter(c);
      const int t = b.Time(c);
      // Builds one replayed event; all of them carry the time of the code's last packet.
      auto ev = [&](int side, int price, int level, int kind, int qty) {
        SHA_EVENT e;
        std::memset(&e, 0, sizeof e);
        e.time = t;
        e.hoga_tp = side;
        e.price = price;
        e.level = static_cast<std::int16_t>(level);
        e.event_tp = static_cast<std::int16_t>(kind);
        e.qty = qty;
        return e;
      };
      // The quantities lie close around the filter: for f = 1000 they are 1001, 2000, 1000, 1005,
      // 1003 and 999, so only the last is below it.
      std::vector<SHA_EVENT> events = {
          ev(1, lv[0].medo_price, 0, 0, f + 1),
          ev(-1, lv[1].mesu_price, 1, 1, f * 2),
          ev(1, lv[0].medo_price, 0, 2, f),
          ev(-1, lv[0].mesu_price, 0, 3, f + 5),
          ev(1, lv[0].medo_price + 100000, 4, 0, f + 3),  // off the table
          ev(-1, lv[2].mesu_price, 2, 0, f - 1),           // below the filter
      };
      b.IoSet(c, f, events, static_cast<int>(events.size()));
      // The list has six events but the count says 3, so the rest is there without being
      // announced.
      b.IoSet(c, 1, events, 3);
      b.IoSet(c, 77, events, 2);  // no watch of this filter
      b.IoSet(c, f, events, 0);
    }
  });
}

// One instrument of each market, cancellations at the head; the open-order
// list loaded again and again (also with duplicates, bad records and
// omissions), cleared and reloaded; a second account with hand-made
// orders and events.
void MixedHead(Builder& b) {
  const auto recs =
      b.Simulate(SimConfig(303, 1, 1, 1, 150, shasim::CancelAt::kHead));
  const auto codes = SimCodes(recs);
  const std::size_t n = recs.size();
  int reload = 0;
  std::vector<int> other;  // the second account's order numbers
  b.Run(recs, 4, [&](std::size_t i) {
    if (i == codes.size())
      for (int c : codes) b.IoCreate(c, BigFilter(c), 1);
    if (i > codes.size() + 30 && i % 120 == 0) {
      std::vector<SHA_MICHE_INFO> list = b.OpenList();
      // Rounds 0, 5, 10 and so on send the list as it is; the four rounds between them change it
      // first.
      switch (reload++ % 5) {
        case 1:
          if (!list.empty()) list.push_back(list.front());  // listed twice
          if (!list.empty()) {
            SHA_MICHE_INFO bad = list.front();
            // Copies of a good record with one thing wrong each: first the price, then, with the
            // price put back, the code.
            bad.ord_no = 90001;
            bad.price = 0;
            list.push_back(bad);
            bad.ord_no = 90002;
            bad.price = list.front().price;
            bad.code = 10000000;
            list.push_back(bad);
          }
          break;
        case 2:
          if (!list.empty()) list.erase(list.begin());  // one no longer open
          break;
        case 3:
          std::reverse(list.begin(), list.end());
          break;
        case 4:
          b.Miche(kSimAccount, list, 0);  // an empty count changes nothing
          break;
        default:
          break;
      }
      // Runs in every round, so round 4 sends the list twice, first with a count of 0 and then in
      // full.
      b.Miche(kSimAccount, list, static_cast<int>(list.size()));
    }
    // Only the engine forgets the orders. own_ goes on following events, so the reload five
    // records later lists what is open by then.
    if (i == n / 2) b.ClearMiche(kSimAccount);
    if (i == n / 2 + 5) {
      std::vector<SHA_MICHE_INFO> list = b.OpenList();
      b.Miche(kSimAccount, list, static_cast<int>(list.size()));
    }
    if (i == n / 4) {
      // The second account rests orders inside the shown levels.
      std::vector<SHA_MICHE_INFO> list;
      // Each code with a quote takes four numbers in a row, two levels times two sides; the choice
      // of code further down counts on this.
      int ord_no = 70001;
      for (int c : codes) {
        _sha_hoga_item lv[10];
        if (!b.LastLevels(c, lv)) continue;
        for (int k : {1, 3}) {
          for (int side : {1, -1}) {
            SHA_MICHE_INFO m;
            std::memset(&m, 0, sizeof m);
            std::memcpy(m.account, kOtherAccount, 11);
            m.code = c;
            m.ord_no = ord_no++;
            m.order_gubun = 2;
            m.buy_sell_tp[0] = side > 0 ? '1' : '2';
            m.price = side > 0 ? lv[k].medo_price : lv[k].mesu_price;
            const int shown = side > 0 ? lv[k].medo_qty : lv[k].mesu_qty;
            // A third of the shown quantity, so the order fits into its level: 10 shown gives 3.
            // The minimum of 1 keeps the order from being empty when less than 3 are shown.
            m.order_qty = m.che_remn_qty = std::max(1, shown / 3);
            // Just before the last packet, so the order can already be part of the quantity that
            // packet shows.
            m.rcv_time = b.Time(c) - 1;
            m.inspect_time = 12345;  // the host's; the engine sets its own
            list.push_back(m);
            other.push_back(m.ord_no);
          }
        }
      }
      b.Miche(kOtherAccount, list, static_cast<int>(list.size()));
    }
    // Events of the second account's orders, one now and then.
    if (i > n / 4 && i < 3 * n / 4 && i % 97 == 0 && !other.empty()) {
      const int k = static_cast<int>(b.Below(static_cast<std::uint32_t>(other.size())));
      // Numbers are never taken out of other, so an order that was already cancelled or amended
      // can be hit again.
      const int ord_no = other[static_cast<std::size_t>(k)];
      // With four orders to a code, k / 4 leads back to the code: k = 5 is order 70006 and belongs
      // to the second one.
      const int c = codes[static_cast<std::size_t>(k) / 4 % codes.size()];
      const int t = b.Time(c);
      _sha_hoga_item lv[10];
      if (!b.LastLevels(c, lv)) return;
      switch (b.Below(5)) {
        case 0:
          // An execution of 1 that reports nothing left, whatever the size of the order was.
          b.Real(Builder::Event(kOtherAccount, kChegyul, c, 2, 0, ord_no,
                                lv[0].mesu_price, 0, 1, 0, t));
          break;
        case 1:
          // A cancellation of 1 only, confirmed under a number of its own.
          b.Real(Builder::Event(kOtherAccount, kHwakin, c, 4, ord_no,
                                ord_no + 500, lv[0].mesu_price, 1, 0, 0, t));
          break;
        case 2:
          // An amendment to 2 at the third mesu price. The new number is not added to other, so
          // later events still name the old one.
          b.Real(Builder::Event(kOtherAccount, kHwakin, c, 3, ord_no,
                                ord_no + 1000, lv[2].mesu_price, 2, 0, 2, t));
          break;
        case 3:
          b.Real(Builder::Event(kOtherAccount, kGeobu, c, 1, ord_no,
                                ord_no + 2000, lv[0].mesu_price, 1, 0, 0, t));
          break;
        default:
          // The same kind of cancellation as in case 1, but for 100000 instead of 1.
          b.Real(Builder::Event(kOtherAccount, kHwakin, c, 4, ord_no,
                                ord_no + 3000, lv[0].mesu_price, 100000, 0, 0,
                                t));
          break;
      }
    }
    if (i == 3 * n / 4) b.ClearMiche(kOtherAccount);
  });
}

// Saved blocks loaded back in every way a host can: into the same module,
// into a module made again, patched (loadable or refused), into modules of
// other codes, stale after the module missed packets, and null.
void SnapshotLoads(Builder& b) {
  const auto recs =
      b.Simulate(SimConfig(404, 2, 1, 0, 150, shasim::CancelAt::kBack));
  const auto codes = SimCodes(recs);
  const std::size_t n = recs.size();
  // Two codes outside the simulated session, used for modules that take over another code's block.
  const int spare = 10000990, spare2 = 10000991;
  Slot slot = b.NewSlot(), stale = b.NewSlot();
  int round = 0, stale_code = 0;
  std::size_t stale_until = 0;
  // Used at the start and again whenever one of the simulated codes gets its module back from a
  // saved block.
  auto watches = [&](int c) {
    b.IoCreate(c, 1, 1);
    b.IoCreate(c, BigFilter(c), 2);
  };
  b.Run(recs, 3, [&](std::size_t i) {
    if (i == codes.size())
      for (int c : codes) watches(c);
    // Ends the absence begun in case 12. The watches are opened again along with the module.
    if (stale_code != 0 && i == stale_until) {
      b.LoadCreate(stale, stale_code);
      watches(stale_code);
      stale_code = 0;
    }
    // While a module is away the other steps are skipped and round stands still, so no case is
    // lost.
    if (i <= codes.size() + 30 || i % 90 != 0 || stale_code != 0) return;
    const int k = round++;
    // Three codes and 14 cases have no common factor, so each case meets a different code on its
    // next turn.
    const int c = codes[static_cast<std::size_t>(k) % codes.size()];
    // A fresh save in each round, so the patch of an earlier round never carries over.
    b.Save(slot, c);
    switch (k % 14) {
      case 0:
        b.LoadSet(slot, c);
        break;
      case 1:
        // The module goes and returns from the block saved just before, with no packet between.
        b.Delete(c);
        b.LoadCreate(slot, c);
        watches(c);
        break;
      case 2:
        b.PatchSaved(slot, Patch::kRequantify);
        b.LoadSet(slot, c);
        break;
      case 3:
        b.PatchSaved(slot, Patch::kBadCount);
        b.LoadSet(slot, c);
        b.LoadCreate(slot, c);  // the module exists: refused as well
        break;
      case 4:
        b.PatchSaved(slot, Patch::kUnlink);
        b.LoadSet(slot, c);
        break;
      case 5:
        b.PatchSaved(slot, Patch::kSwapLevels);
        b.LoadSet(slot, c);
        break;
      case 6:
        b.PatchSaved(slot, Patch::kDirtyEmpty);
        b.LoadSet(slot, c);
        break;
      case 7:
        b.PatchSaved(slot, Patch::kHeaderVol);
        b.LoadSet(slot, c);
        break;
      case 8:
        b.PatchSaved(slot, Patch::kDropLast);
        b.LoadSet(slot, c);
        break;
      case 9:
        b.PatchSaved(slot, Patch::kLumpMismatch);
        b.LoadSet(slot, c);
        break;
      case 10:
        // Another code's block into a module of its own.
        b.Create(spare);
        // The saved block still holds c in its code field, while the call names the spare code.
        b.LoadSet(slot, spare);
        b.LoadCreate(slot, spare2);
        b.IoCreate(spare2, 1, 1);
        break;
      case 11:
        b.Delete(spare);
        b.Delete(spare2);
        b.CreateDummy(spare);
        // Repeated so that the answer to a second call for the same code is recorded too.
        b.CreateDummy(spare);
        b.LoadSet(slot, spare);
        break;
      case 12:
        // The module goes for a while; its saved block comes back stale.
        b.Save(stale, c);
        // Packets for this code go on while the module is gone, so the block is up to 40 records
        // old when it is loaded.
        b.Delete(c);
        stale_code = c;
        // The callback sees indexes up to n - 1, so a later one would never bring the module back.
        stale_until = std::min(n - 1, i + 40);
        break;
      default:
        b.Add(Fmt("set %d null", c), nullptr, 0, [c](const Api& a) {
          a.sha_set(c, nullptr);
          return 0;
        });
        b.Add(Fmt("create %d null", c), nullptr, 0,
              [c](const Api& a) { return a.sha_create(c, nullptr); });
        break;
    }
  });
}

// Malformed input of every kind between the simulated packets: null
// pointers, refused and unknown codes, disordered, crossed, negative and
// extreme levels, packets of the wrong market, events and lists that make
// no sense, and replayed events out of every range.
void Malformed(Builder& b) {
  const auto recs =
      b.Simulate(SimConfig(505, 1, 1, 1, 120, shasim::CancelAt::kUniform));
  const auto codes = SimCodes(recs);
  const std::size_t n = recs.size();
  const int stock = codes[0], fut = codes[1];
  int round = 0;
  // Takes the code's last levels, lets bend change them and sends them as a quote with volume and
  // time unchanged. Nothing is added when the code had no quote yet.
  auto bent = [&](int c, const char* tag,
                  const std::function<void(_sha_hoga_item*)>& bend) {
    _sha_hoga_item lv[10];
    if (!b.LastLevels(c, lv)) return;
    bend(lv);
    b.Quote(c, lv, tag);
  };
  // No orders are sent ahead here; the disturbance comes from the steps below.
  b.Run(recs, 0, [&](std::size_t i) {
    if (i == codes.size())
      for (int c : codes) {
        b.IoCreate(c, 1, 1);
        b.IoCreate(c, BigFilter(c), 1);
      }
    if (i <= codes.size() + 20 || i % 15 != 0) return;
    const int k = round++;
    // Three codes against 34 cases: case 4 meets the second code in round 4 and the third in round
    // 38.
    const int c = codes[static_cast<std::size_t>(k) % codes.size()];
    const int t = b.Time(c);
    switch (k % 34) {
      case 0:
        b.Add("hoga null", nullptr, 0, [](const Api& a) {
          a.sha_set_hoga(nullptr);
          a.sha_set_sise(nullptr);
          return 0;
        });
        break;
      case 1:
        b.Add("fo null", nullptr, 0, [](const Api& a) {
          a.sha_set_fo_hoga(nullptr);
          a.sha_set_fo_sise(nullptr);
          return 0;
        });
        break;
      case 2:
        b.NullReal(Via::kReal);
        b.NullReal(Via::kOrder);
        b.NullReal(Via::kJubsu);
        break;
      case 3: {
        _sha_hoga_packet p;
        if (!b.LastHoga(stock, &p)) break;
        // Each packet is remembered under the code it names, so the stock's own last quote is not
        // replaced. The codes also join the scope, and the digest shows if the engine made
        // something for them.
        for (int code : {10000000, 0, -1, 10000999}) {
          p.code = code;
          b.Hoga(p, "hoga foreign code");
        }
        break;
      }
      case 4:
        bent(c, "negative qty", [](_sha_hoga_item* lv) {
          lv[2].medo_qty = -50;
          lv[1].mesu_qty = -1;
        });
        break;
      case 5:
        bent(c, "zero price inside", [](_sha_hoga_item* lv) {
          lv[3].medo_price = 0;
          lv[2].mesu_price = 0;
        });
        break;
      case 6:
        bent(c, "unsorted", [](_sha_hoga_item* lv) {
          // Only prices change places; the quantities stay, so the order of the levels is wrong
          // but each field is plausible.
          std::swap(lv[1].medo_price, lv[2].medo_price);
          std::swap(lv[0].mesu_price, lv[3].mesu_price);
        });
        break;
      case 7:
        bent(c, "crossed", [](_sha_hoga_item* lv) {
          // The best ask now equals the second bid and so lies below the best bid.
          lv[0].medo_price = lv[1].mesu_price;
        });
        break;
      case 8:
        bent(c, "same price twice", [](_sha_hoga_item* lv) {
          lv[1].medo_price = lv[0].medo_price;
          lv[4].mesu_price = lv[3].mesu_price;
        });
        break;
      case 9:
        bent(c, "extreme qty", [](_sha_hoga_item* lv) {
          // Adding any positive quantity to INT_MAX overflows a 32-bit sum, and INT_MIN has no
          // positive counterpart.
          lv[0].medo_qty = INT_MAX;
          lv[0].mesu_qty = INT_MAX - 1;
          lv[1].mesu_qty = INT_MIN;
        });
        break;
      case 10:
        bent(c, "empty book", [](_sha_hoga_item* lv) {
          // lv is a pointer here, so the ten levels have to be counted out; sizeof lv would give
          // the size of the pointer.
          std::memset(lv, 0, 10 * sizeof *lv);
        });
        break;
      case 11:
        // Repeats the last quote exactly; only the tag in the call's text tells the two apart.
        bent(c, "unchanged", [](_sha_hoga_item*) {});
        break;
      case 12: {
        _sha_hoga_packet p;
        if (!b.LastHoga(stock, &p)) break;
        p.vol -= 100;
        p.time -= 10000;
        // One level differs, so the packet is not a plain repeat with older numbers.
        p.hoga[0].medo_qty += 1;
        b.Hoga(p, "hoga volume and time back");
        break;
      }
      case 13: {
        _sha_fo_hoga_packet p;
        if (!b.LastFo(fut, &p)) break;
        // Continues from level 4 in steps of 5: with an ask of 1000 there, level 5 asks 1005 and
        // level 9 asks 1025, with quantities from 15 to 27.
        for (int j = 5; j < 10; ++j) {  // a future showing ten levels
          p.hoga[j].medo_price = p.hoga[4].medo_price + 5 * (j - 4);
          p.hoga[j].mesu_price = p.hoga[4].mesu_price - 5 * (j - 4);
          p.hoga[j].medo_qty = p.hoga[j].mesu_qty = 3 * j;
        }
        b.Fo(p, false, "fo_hoga ten levels");
        break;
      }
      case 14: {
        _sha_hoga_packet p;
        if (!b.LastHoga(stock, &p)) break;
        _sha_fo_hoga_packet q;
        std::memset(&q, 0, sizeof q);
        q.code = stock;
        q.time = p.time;
        q.vol = p.vol;
        std::memcpy(q.hoga, p.hoga, sizeof q.hoga);
        // The content is the stock's own last quote with one small change, so only the packet type
        // is out of place.
        q.hoga[0].mesu_qty += 3;
        b.Fo(q, false, "fo_hoga for a stock");
        q.vol += 5;
        q.price = p.hoga[0].medo_price;
        b.Fo(q, true, "fo_sise for a stock");
        break;
      }
      case 15: {
        _sha_fo_hoga_packet q;
        if (!b.LastFo(fut, &q)) break;
        _sha_hoga_packet p;
        // Fields the other packet type does not supply stay zero instead of holding stack bytes,
        // which Hoga would hash as input.
        std::memset(&p, 0, sizeof p);
        p.code = fut;
        p.time = q.time;
        p.vol = q.vol;
        std::memcpy(p.hoga, q.hoga, sizeof p.hoga);
        p.hoga[1].medo_qty += 2;
        b.Hoga(p, "hoga for a future");
        break;
      }
      case 16: {
        _sha_hoga_packet p;
        if (!b.LastHoga(stock, &p)) break;
        _sha_sise_packet s = {stock, p.time, p.hoga[0].medo_price + 777,
                              p.vol + 1};
        b.Sise(s, "sise off the table");
        s.price = 0;
        s.vol += 1;
        b.Sise(s, "sise price 0");
        s.price = p.hoga[0].mesu_price;
        // The two trades before raised the volume to p.vol + 2, so this one lands 48 below the
        // quote's.
        s.vol -= 50;
        b.Sise(s, "sise volume back");
        break;
      }
      case 17: {
        _sha_fo_hoga_packet q;
        if (!b.LastFo(fut, &q)) break;
        q.price = 0;
        q.vol += 2;
        b.Fo(q, true, "fo_sise price 0");
        q.price = q.hoga[0].mesu_price;
        // The packet before was 2 above the last volume; this one jumps to the lowest int.
        q.vol = INT_MIN;
        b.Fo(q, true, "fo_sise volume negative");
        break;
      }
      case 18:
        b.Real(Builder::Event(kSimAccount, "xx", c, 1, 0, 88001, 1000, 5, 0, 5,
                              t),
               Via::kReal, "unknown gubun");
        b.Real(Builder::Event(kSimAccount, kJubsu, 10000000, 1, 0, 88002,
                              1000, 5, 0, 5, t),
               Via::kReal, "refused code");
        break;
      case 19:
        // Track ignores both events of this case: the first for its price, the second because only
        // an acceptance with order_gubun 1 or 2 opens an order.
        b.Real(Builder::Event(kSimAccount, kJubsu, c, 1, 0, 88003, 0, 5, 0, 5,
                              t),
               Via::kReal, "price 0");
        b.Real(Builder::Event(kSimAccount, kJubsu, c, 3, 0, 88004, 1000, 5, 0,
                              5, t),
               Via::kReal, "acceptance of an amendment");
        break;
      case 20:
        // Neither 88005 nor 88006 was ever accepted, so own_ has no entry to change.
        b.Real(Builder::Event(kSimAccount, kChegyul, c, 1, 0, 88005, 1000, 0,
                              5, 0, t),
               Via::kReal, "unknown order");
        b.Real(Builder::Event(kSimAccount, kHwakin, c, 4, 88006, 88007, 1000,
                              5, 0, 0, t),
               Via::kReal, "cancel of unknown order");
        break;
      case 21:
        // The loop only picks the lowest open order, if there is one. It must stop there, because
        // Real changes own_ while the loop walks it.
        for (const auto& [ord_no, o] : b.own()) {
          b.Real(Builder::Event(kSimAccount, kChegyul, o.code, 1, 0, ord_no,
                                o.price, 0, -3, o.qty + 3, t),
                 Via::kReal, "negative execution");
          break;
        }
        break;
      case 22: {
        // Eleven bytes without a terminator and with a zero in the middle: read as a C string the
        // account would end after three bytes.
        char odd[11];
        std::memset(odd, 0xFF, sizeof odd);
        odd[3] = 0;
        _sha_hoga_item lv[10];
        if (!b.LastLevels(c, lv)) break;
        b.Real(Builder::Event(odd, kJubsu, c, 1, 0, 88010, lv[1].mesu_price, 7,
                              0, 7, t),
               Via::kReal, "odd account");
        // Fills all 7 of the order accepted just before, one time unit later.
        b.Real(Builder::Event(odd, kChegyul, c, 1, 0, 88010, lv[1].mesu_price,
                              0, 7, 0, t + 1),
               Via::kReal, "odd account");
        break;
      }
      case 23: {
        std::vector<SHA_MICHE_INFO> none;
        // The empty list reaches the engine as a null pointer, once with a count of 0 and once
        // with -3.
        b.Miche(kOddAccount, none, 0);
        b.Miche(kOddAccount, none, -3);
        break;
      }
      case 24: {
        _sha_hoga_item lv[10];
        if (!b.LastLevels(c, lv)) break;
        std::vector<SHA_MICHE_INFO> list;
        // One column per record, each with its own oddity: record 1 has a price of -5, record 2 a
        // quantity of -7 and no receive time, record 4 the highest price and itself as the
        // original order.
        const int prices[] = {lv[0].mesu_price, -5, lv[1].medo_price,
                              lv[2].mesu_price, INT_MAX};
        const int qtys[] = {0, 5, -7, INT_MAX, 3};
        for (int j = 0; j < 5; ++j) {
          SHA_MICHE_INFO m;
          // The filling is nonsense but the same on each run, so the input digest stays stable
          // while fields not set below hold garbage.
          std::memset(&m, 0xAB, sizeof m);  // a host leaves its bytes
          std::memcpy(m.account, kOddAccount, 11);
          // Record 3 names code 10000003, which this session never registers.
          m.code = j == 3 ? 10000000 + j : c;
          m.ord_no = 66000 + j;
          m.org_ord_no = j == 4 ? 66000 + j : 0;
          m.order_gubun = j;
          std::memcpy(m.buy_sell_tp, "12345678", 8);  // no terminator
          m.price = prices[j];
          m.order_qty = qtys[j];
          m.che_remn_qty = qtys[j];
          m.rcv_time = j == 2 ? 0 : t - j;
          list.push_back(m);
        }
        b.Miche(kOddAccount, list, static_cast<int>(list.size()));
        break;
      }
      case 25: {
        _sha_hoga_item lv[10];
        if (!b.LastLevels(c, lv)) break;
        std::vector<SHA_EVENT> events;
        // Read by column: event 1 has side 5, kind 1, level 99, quantity -10 and, from the loop,
        // time -1.
        const int sides[] = {0, 5, 1, -1, 1};
        const int kinds[] = {0, 1, 9, -1, 2};
        const int levels[] = {0, 99, -3, 2, 9};
        const int qtys[] = {10, -10, 0, INT_MAX, 1000};
        for (int j = 0; j < 5; ++j) {
          SHA_EVENT e;
          std::memset(&e, 0, sizeof e);
          e.time = j == 1 ? -1 : t;
          e.hoga_tp = sides[j];
          e.price = j == 3 ? -5 : lv[j].medo_price;
          e.level = static_cast<std::int16_t>(levels[j]);
          e.event_tp = static_cast<std::int16_t>(kinds[j]);
          e.qty = qtys[j];
          events.push_back(e);
        }
        b.IoSet(c, 1, events, 5);
        // The same events with a count below zero, and then with filter 0.
        b.IoSet(c, 1, events, -1);
        b.IoSet(c, 0, events, 2);
        break;
      }
      case 26:
        b.IoCreate(10000000, 1, 1);
        b.IoCreate(c, -5, 2);
        // Closes a filter that was never opened; the next line does so for a code without a
        // module.
        b.IoDelete(c, 12345, 1);
        b.IoDelete(10000999, 1, 1);
        b.IoDelete(c, -5, 2);
        break;
      case 27:
        b.Create(10000000);
        b.CreateByHandle(-1, 1);
        b.Delete(0);
        b.DeleteByHandle(10000000, 1);
        // Handle 999 never registered this code, so the call names a pair that does not exist.
        b.DeleteByHandle(c, 999);
        b.CreateDummy(5);
        break;
      case 28: {
        Slot s = b.NewSlot();
        b.Save(s, c);
        // Written out instead of using PatchSaved, since no Patch value touches the code field.
        b.Add("patch block: code field", nullptr, 0, [s](const Api&) {
          s->code = 10000999;
          return 0;
        });
        b.LoadSet(s, c);
        b.LoadCreate(s, 10000998);
        // The module now answers to the other code: packets of its own are
        // refused until it is made again (its registration outlives it, so
        // registering again makes nothing).
        bent(c, "after a foreign block", [](_sha_hoga_item* lv) {
          lv[0].mesu_qty += 1;
        });
        // Puts the code back in order for the rounds that follow: module, registration and both
        // watches.
        b.Delete(c);
        b.CreateByHandle(c, 1);
        b.Create(c);
        b.IoCreate(c, 1, 1);
        b.IoCreate(c, BigFilter(c), 1);
        break;
      }
      case 29:
        if (i > 3 * n / 4) {  // late: the volume stays ruined
          _sha_hoga_packet p;
          if (!b.LastHoga(stock, &p)) break;
          _sha_sise_packet s = {stock, p.time, p.hoga[0].medo_price, INT_MAX};
          b.Sise(s, "sise volume at the top");
        }
        break;
      case 30:
        bent(c, "best levels gone", [](_sha_hoga_item* lv) {
          // Every level moves up one place, so the second best becomes the best, and the last is
          // cleared.
          for (int j = 0; j < 9; ++j) lv[j] = lv[j + 1];
          lv[9] = _sha_hoga_item{};
        });
        break;
      case 31:
        bent(c, "one side only", [](_sha_hoga_item* lv) {
          // Clears the mesu side and keeps all medo levels.
          for (int j = 0; j < 10; ++j) {
            lv[j].mesu_price = 0;
            lv[j].mesu_qty = 0;
          }
        });
        break;
      case 32:
        bent(c, "zero qty at a price", [](_sha_hoga_item* lv) {
          // The price stays while nothing is left at it, unlike the case with a zero price inside.
          lv[0].medo_qty = 0;
          lv[2].mesu_qty = 0;
        });
        break;
      default:
        bent(c, "price without qty far out", [](_sha_hoga_item* lv) {
          // Stretches the last medo level to three times the price of the one before it, far
          // outside the rest of the book.
          lv[9].medo_price = lv[8].medo_price * 3;
          lv[9].medo_qty = 1;
        });
        break;
    }
  });
}

// Queues past their capacity of entries, and tables that scroll: a run of
// quotes each adding one order at the best bid until the oldest entries
// are lumped, a ladder walked up tick by tick and back, and a jump of the
// whole book; then handles come and go until every module is gone.
void DeepQueues(Builder& b) {
  const auto recs =
      b.Simulate(SimConfig(606, 1, 1, 0, 100, shasim::CancelAt::kBack));
  const auto codes = SimCodes(recs);
  const std::size_t n = recs.size();
  const int stock = codes[0], fut = codes[1];
  // Moves the last quote by whole ticks, up for a positive number and down for a negative one;
  // only one of the two loops runs. Quote remembers the result, so repeated calls add up.
  auto shifted = [&](int c, int ticks, const char* tag) {
    _sha_hoga_item lv[10];
    if (!b.LastLevels(c, lv)) return;
    const Market m = MarketOf(c);
    for (_sha_hoga_item& l : lv) {
      for (int* p : {&l.medo_price, &l.mesu_price}) {
        // A price of 0 marks an unused side of a level and must stay 0.
        if (*p == 0) continue;
        // Goes one tick at a time, because PriceUp works out each step from the market and the
        // price reached.
        for (int s = 0; s < ticks; ++s) *p = shasim::PriceUp(m, *p);
        for (int s = 0; s > ticks; --s) *p = shasim::PriceDown(m, *p);
      }
    }
    b.Quote(c, lv, tag);
  };
  b.Run(recs, 2, [&](std::size_t i) {
    if (i == codes.size())
      for (int c : codes) {
        b.IoCreate(c, 1, 1);
        b.IoCreate(c, BigFilter(c), 1);
      }
    if (i == n / 3) {
      _sha_hoga_item lv[10];
      if (b.LastLevels(stock, lv)) {
        // 520 is 20 more than the 500 entries a level holds, so the queue overflows even if it was
        // empty before. lv is kept between rounds, and each quote shows 1 more than the last.
        for (int k = 0; k < 520; ++k) {
          lv[0].mesu_qty += 1;
          b.Quote(stock, lv, "one more at the best bid");
        }
        // Takes off 300 of the 520 at once, which leaves 220 more than before the run.
        lv[0].mesu_qty -= 300;
        b.Quote(stock, lv, "many cancelled at the best bid");
      }
    }
    if (i == n / 2) {
      // Each step shows the previous quote one tick higher.
      for (int k = 0; k < 20; ++k) shifted(fut, 1, "one tick up");
      // The same number of steps down as up, so the ladder is walked back as well.
      for (int k = 0; k < 20; ++k) shifted(fut, -1, "one tick down");
    }
    if (i == 2 * n / 3) {
      // 25 ticks in one quote, where the ladder above moves by one at a time.
      shifted(stock, 25, "jump up");
      shifted(stock, -25, "jump back");
    }
  });
  b.CreateByHandle(stock, 9);
  // Handle 9 joined before handle 1 leaves, so the module has a holder until handle 9 leaves too;
  // the registration after that starts a new one.
  b.DeleteByHandle(stock, 1);
  b.DeleteByHandle(stock, 9);
  b.CreateByHandle(stock, 9);
  b.IoCreate(stock, 1, 1);
  _sha_hoga_packet p;
  if (b.LastHoga(stock, &p)) {
    b.Hoga(p, "hoga into the new module");
    // The second quote differs by 10 at the best ask, so the new module sees a change as well as a
    // first quote.
    p.hoga[0].medo_qty += 10;
    b.Hoga(p);
  }
  b.CreateDummy(10000777);
  b.Create(10000778);
  // These two modules were made without a handle, so they are deleted by code and not through the
  // calls by handle.
  b.Delete(10000777);
  b.DeleteAllByHandle(1);
  b.DeleteAllByHandle(9);
  b.Delete(10000778);
}

// Own orders as a host reports them: each sent and accepted by the
// simulator itself before its event, fills of an order now and then coming
// as two in one second; many own orders, so the timing lists and the
// registry churn.
void HostFlow(Builder& b) {
  shasim::Config c = SimConfig(707, 2, 1, 0, 150, shasim::CancelAt::kUniform);
  c.own_rate = 0.15;
  c.own_split_fills = 0.5;
  // The simulator now writes the order and jubsu records itself, which is why Run is told to add
  // none.
  c.host_order_calls = true;
  const auto recs = b.Simulate(c);
  const auto codes = SimCodes(recs);
  b.Run(recs, 0, [&](std::size_t i) {
    if (i == codes.size())
      for (int code : codes) b.IoCreate(code, BigFilter(code), 1);
  });
  b.DeleteAllByHandle(1);
}

// Round sizes, more partial cancellations and amendments, and a
// cancellation bias of its own for each instrument; the queue estimate is
// switched off and on again halfway.
void RealisticMixed(Builder& b) {
  // Has the same simulator seed as HostFlow but other settings and a longer run. It opens no
  // watches, so its digests have no watch components.
  shasim::Config c = SimConfig(707, 2, 1, 0, 200, shasim::CancelAt::kMixed);
  c.round_lots = 0.6;
  c.partial = 0.3;
  c.amend = 0.08;
  c.own_rate = 0.08;
  const auto recs = b.Simulate(c);
  const std::size_t n = recs.size();
  b.Run(recs, 0, [&](std::size_t i) {
    // Off for 40 records and then on again, so the recording covers packets handled in both
    // settings.
    if (i == n / 2) b.QueueEstimate(0);
    if (i == n / 2 + 40) b.QueueEstimate(1);
  });
}

struct Entry {
  const char* name;
  const char* about;
  // Seeds Builder::Below only; the simulator's seed is given in each session function. Of these
  // sessions only MixedHead draws numbers.
  std::uint64_t seed;
  void (*build)(Builder&);
};

// Names must be unique: MakeSession does not stop at the first match, so two entries of one name
// would be built into the same session.
const Entry kSessions[] = {
    {"stocks_back",
     "two stocks and a future, cancellations at the back, orders sent and "
     "accepted, shared and reopened watches",
     1, StocksBack},
    {"options_uniform",
     "a stock and two options, cancellations anywhere, events replayed into "
     "watches",
     2, OptionsUniform},
    {"mixed_head",
     "a stock, a future and an option, cancellations at the head, open-order "
     "lists reloaded and cleared, a second account",
     3, MixedHead},
    {"snapshot_loads",
     "saved blocks loaded back as saved, patched, into other codes and stale",
     4, SnapshotLoads},
    {"malformed", "malformed packets, events, lists, replays and registry calls",
     5, Malformed},
    {"deep_queues",
     "queues past their capacity, scrolling tables, handles coming and going",
     6, DeepQueues},
    {"host_flow",
     "own orders sent and accepted by the simulated host, fills split within "
     "a second",
     7, HostFlow},
    {"realistic_mixed",
     "round sizes, partial cancellations and amendments, a cancellation bias "
     "per instrument; the queue estimate switched off and on",
     7, RealisticMixed},
};

}  // namespace

// Built once on first use, in the order of the table.
const std::vector<std::string>& SessionNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Entry& e : kSessions) v.push_back(e.name);
    return v;
  }();
  return names;
}

// An unknown name gives a session with an empty name and no calls, so callers can tell by either.
Session MakeSession(const std::string& name) {
  Session s;
  for (const Entry& e : kSessions) {
    if (name != e.name) continue;
    s.name = e.name;
    s.about = e.about;
    Builder b(&s, e.seed);
    // Comes before the script, so the simulator's account is always the first in the scope.
    b.Account(kSimAccount);
    e.build(b);
  }
  return s;
}

}  // namespace golden
