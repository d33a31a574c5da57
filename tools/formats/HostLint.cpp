/*
 * Replays the records of a capture against a small model of what the library would hold, and
 * writes a finding wherever a call does not fit that model. Check takes one record at a time and
 * must see them in capture order, because each verdict rests on the state earlier records left:
 * which codes exist, whether they were quoted, their last volume and the order numbers used.
 * Acceptances seen outside sha_set_real wait in pending_ until a later record settles them, and
 * Finish reports those left over. RenderLint then prints the findings and uses the counters to
 * tell how many were held back.
 */
#include "formats/HostLint.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>

#include "sha.h"

namespace shacap {
namespace {

// The exports refuse codes at or below this (header convention 2).
constexpr int32_t kLowestRefusedCode = 10000000;
// A futures/options trade packet of an options code stamped at this time
// is analysed as a quote, and its vol is not taken.
constexpr int32_t kOptionsQuoteTime = 199900;
constexpr int32_t kOptionsKind = 5;

// Copied byte by byte because a field inside a payload need not be aligned for an int32_t.
int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// For messages only: the width stays kAccountSize and each byte outside printable ASCII, a zero
// byte included, shows as a question mark. Keys use the raw bytes instead, so two accounts that
// print alike stay apart.
std::string Account(const char* a) {
  std::string s;
  for (size_t i = 0; i < kAccountSize; ++i) {
    const unsigned char c = static_cast<unsigned char>(a[i]);
    s += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  return s;
}

// The comparison stops at the size of the field, so a word that fills gubun without a terminating
// zero is still read within bounds.
bool IsGubun(const SHA_REAL_INFO& e, const char* word) {
  return std::strncmp(e.gubun, word, sizeof e.gubun) == 0;
}

bool IsAcceptance(const SHA_REAL_INFO& e) {
  return IsGubun(e, SHA_GUBUN_JUBSU);
}

bool IsNewOrder(int32_t order_gubun) {
  return order_gubun == SHA_ORDER_NEW || order_gubun == SHA_ORDER_NEW2;
}

// What a sha_set_real event is, in words, or null for one the library
// does not act on by its ord_no (an execution names its order by it) or
// ignores whatever it carries.
const char* EventName(const SHA_REAL_INFO& e) {
  if (IsAcceptance(e)) return IsNewOrder(e.order_gubun) ? "acceptance" : nullptr;
  if (IsGubun(e, SHA_GUBUN_HWAKIN)) {
    if (e.order_gubun == SHA_ORDER_AMEND) return "confirmed amendment";
    if (e.order_gubun == SHA_ORDER_CANCEL) return "confirmed cancellation";
    return nullptr;
  }
  if (IsGubun(e, SHA_GUBUN_GEOBU)) {
    return IsNewOrder(e.order_gubun) ? "rejection" : nullptr;
  }
  return nullptr;
}

// Whether a saved block shows any price, so that a later first quote is
// compared against a book rather than an empty one.
bool BlockShowsBook(const _sha_data& d) {
  // One non-zero price on either side is enough; a book with only asks counts as shown.
  for (const _sha_hoga_item& h : d.last.hoga) {
    if (h.medo_price != 0 || h.mesu_price != 0) return true;
  }
  return false;
}

const char* CallOf(Kind kind) {
  switch (kind) {
    case Kind::kOrder:
      return "sha_set_order";
    case Kind::kJubsu:
      return "sha_set_jubsu";
    case Kind::kSise:
      return "sha_set_sise";
    case Kind::kFoSise:
      return "sha_set_fo_sise";
    default:
      return KindName(kind);
  }
}

}  // namespace

// The counter rises even when the text is dropped: the 21st finding of a rule is counted but not
// kept. RenderLint works out its "more" lines from that difference.
void HostLint::Add(uint64_t offset, LintRule rule, std::string text) {
  uint64_t& n = counts_[static_cast<size_t>(rule)];
  if (++n <= kKeptPerRule) findings_.push_back({offset, rule, std::move(text)});
}

void HostLint::Create(int32_t code, bool quoted, int32_t vol) {
  Module& m = modules_[code];
  if (m.exists) return;  // the existing module is left as it is
  m.exists = true;
  m.quoted = quoted;
  m.vol = vol;
}

// The slot is reset rather than erased, as NumberMap has no removal. The reset also forgets quoted
// and vol, so a code created again starts unquoted at volume 0.
void HostLint::Remove(int32_t code) {
  if (Module* m = modules_.Find(code)) *m = Module{};
}

void HostLint::LoadBlock(int32_t code, const uint8_t* block) {
  _sha_data d;
  std::memcpy(&d, block, sizeof d);
  Module* m = modules_.Find(code);
  if (m == nullptr || !m->exists) return;
  // Loading replaces both values, so a block without prices turns a quoted module back into an
  // unquoted one, and a lower vol lowers the bar for the next trade.
  m->quoted = BlockShowsBook(d);
  m->vol = d.last.vol;
}

void HostLint::CheckOrderNumber(uint64_t offset, const SHA_REAL_INFO& e) {
  const char* what = EventName(e);
  // Events without a name here return before the inserts at the end, so their numbers are not
  // remembered either.
  if (what == nullptr || e.code <= kLowestRefusedCode) return;
  // Built with an explicit length so that zero bytes inside the field stay part of the key; the
  // other account keys are built the same way and must match it.
  const std::string account(e.account, kAccountSize);
  const bool acceptance = IsAcceptance(e);
  // The text names the order concerned: an acceptance introduces ord_no itself, while the other
  // events point to an earlier order through org_ord_no.
  std::string event = std::string("sha_set_real: the ") + what;
  event += acceptance ? " of order " + std::to_string(e.ord_no)
                      : " of order " + std::to_string(e.org_ord_no);
  event += " (account " + Account(e.account) + ")";
  if (e.ord_no == 0) {
    Add(offset, LintRule::kOrderNumber,
        event + " carries ord_no 0, which is the org_ord_no of every new "
                "order: the event is ignored while any of the account's new "
                "orders is open. Give every event a fresh, non-zero ord_no");
  } else if (!acceptance && numbers_.count({account, e.ord_no}) != 0) {
    // An acceptance delivered again is harmless; anything else that
    // reuses a number is ignored while the number's order, or an order
    // amended from it, is open, and applied again when none is.
    Add(offset, LintRule::kOrderNumber,
        event + " carries ord_no " + std::to_string(e.ord_no) +
            ", which the account has used before: such an event is ignored "
            "while an open order has that number (or was amended from it), "
            "and applied once more otherwise. Give every event a fresh, "
            "non-zero ord_no");
  }
  // Stored only after the lookup above; the other way round, each event would find its own number
  // already used. Zero is left out because it stands for no particular order.
  if (e.ord_no != 0) numbers_.insert({account, e.ord_no});
  if (e.org_ord_no != 0) numbers_.insert({account, e.org_ord_no});
}

void HostLint::CheckBook(uint64_t offset, const char* call, int32_t code,
                         int32_t time, const _sha_hoga_item& best) {
  // A zero price means that side is empty, and a one-sided book can be neither crossed nor locked.
  if (best.medo_price == 0 || best.mesu_price == 0) return;
  // The normal case: bid 69900 under ask 70000 passes. Bid 70000 against ask 70000 is reported as
  // locked, bid 70100 as crossed.
  if (best.mesu_price < best.medo_price) return;
  const std::string where = std::string(call) + ": the quote of code " +
                            std::to_string(code) + " at " +
                            std::to_string(time);
  const std::string shape =
      best.mesu_price == best.medo_price
          ? " is locked (bid and ask both at " +
                std::to_string(best.medo_price) + ")"
          : " is crossed (best bid " + std::to_string(best.mesu_price) +
                " above best ask " + std::to_string(best.medo_price) + ")";
  Add(offset, LintRule::kCrossedBook,
      where + shape +
          ": a price shown on the other side than before restarts as one "
          "entry of its displayed quantity, a price on both sides keeps only "
          "the bid, and a watch records each restart as new orders");
}

void HostLint::Check(const RecordView& r) {
  // Records of a wrong length are skipped whole. The fixed-offset reads in the cases below lean on
  // this test, so it has to stay first.
  if (CheckLength(r.kind, r.payload, r.size) != nullptr) return;
  const uint8_t* p = r.payload;
  switch (r.kind) {
    case Kind::kCreate:
    case Kind::kCreateDummy:
      if (I32(p) > kLowestRefusedCode) Create(I32(p), false, 0);
      break;
    case Kind::kCreateWithBlock:
      // The block is loaded only into a module created by this very record; if the code already
      // exists, its state stays untouched. The index operator may add a slot here, but one that
      // does not exist until Create marks it.
      if (I32(p) > kLowestRefusedCode && !modules_[I32(p)].exists) {
        Create(I32(p), false, 0);
        LoadBlock(I32(p), p + 4);
      }
      break;
    case Kind::kCreateByHandle:
      if (I32(p) > kLowestRefusedCode) {
        // The pair is noted even when the module already exists, since each handle holds the code
        // separately and the deletions below count on the pairs.
        pairs_.insert({I32(p), I32(p + 4)});
        Create(I32(p), false, 0);
      }
      break;
    case Kind::kSet:
      LoadBlock(I32(p), p + 4);
      break;
    case Kind::kDelete:
      Remove(I32(p));
      break;
    case Kind::kDeleteByHandle: {
      const int32_t code = I32(p);
      // A pair that was not registered, or was already deleted, changes nothing.
      if (pairs_.erase({code, I32(p + 4)}) == 0) break;
      // Pairs sort by code and then handle, so the lower bound at INT32_MIN is the first handle
      // left for the code. With handles 1 and 2 on a code, deleting 1 still finds 2 and the module
      // stays; deleting 2 then removes it.
      auto next = pairs_.lower_bound({code, INT32_MIN});
      if (next == pairs_.end() || next->first != code) Remove(code);
      break;
    }
    case Kind::kDeleteAllByHandle: {
      const int32_t handle = I32(p);
      std::vector<int32_t> codes;
      // Pairs are ordered by code, not by handle, so the whole set is walked. The codes are
      // gathered first and judged after the walk, when all pairs of this handle are gone. A code
      // appears once at most, as a pair is unique.
      for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second == handle) {
          codes.push_back(it->first);
          it = pairs_.erase(it);
        } else {
          ++it;
        }
      }
      for (int32_t code : codes) {
        auto next = pairs_.lower_bound({code, INT32_MIN});
        if (next == pairs_.end() || next->first != code) Remove(code);
      }
      break;
    }
    case Kind::kHoga:
    case Kind::kFoHoga: {
      Module* m = modules_.Find(I32(p));
      if (m == nullptr || !m->exists) break;
      // Any quote sets this, even one whose prices are all zero, and it is set whether or not
      // CheckBook finds fault with the quote.
      m->quoted = true;
      _sha_hoga_item best;
      const bool stock = r.kind == Kind::kHoga;
      // Only the first entry of the price table is copied, the best bid and ask. The table starts
      // at a different offset in the two packet layouts.
      std::memcpy(&best,
                  p + (stock ? offsetof(_sha_hoga_packet, hoga)
                             : offsetof(_sha_fo_hoga_packet, hoga)),
                  sizeof best);
      CheckBook(r.offset, stock ? "sha_set_hoga" : "sha_set_fo_hoga", I32(p),
                I32(p + 4), best);
      break;
    }
    case Kind::kSise:
    case Kind::kFoSise: {
      const int32_t code = I32(p);
      const int32_t time = I32(p + 4);
      // The two trade layouts keep vol at different offsets.
      const int32_t vol = r.kind == Kind::kSise ? I32(p + 12) : I32(p + 16);
      Module* found = modules_.Find(code);
      if (found == nullptr || !found->exists) break;
      Module& m = *found;
      // An equal vol passes. After 500, a trade at 480 is reported and the stored 500 stays, so a
      // following 490 is reported as well.
      if (vol < m.vol) {
        Add(r.offset, LintRule::kVolumeBackwards,
            std::string(CallOf(r.kind)) + ": vol " + std::to_string(vol) +
                " of code " + std::to_string(code) + " is below the " +
                std::to_string(m.vol) +
                " already traded. vol is the day's running total, not a "
                "trade's size: this trade is ignored, and the quote that "
                "shows it will book a cancellation");
        break;
      }
      // The division leaves the leading digit of an eight-digit code: 50000001 / 10000000 is 5.
      // Such a record marks the book as shown and leaves the stored volume alone.
      const bool as_quote = r.kind == Kind::kFoSise &&
                            time == kOptionsQuoteTime &&
                            code / kLowestRefusedCode == kOptionsKind;
      if (as_quote)
        m.quoted = true;
      else
        m.vol = std::max(m.vol, vol);
      break;
    }
    case Kind::kReal: {
      SHA_REAL_INFO e;
      std::memcpy(&e, p, sizeof e);
      CheckOrderNumber(r.offset, e);
      if (!IsAcceptance(e)) break;
      OrderKey key{std::string(e.account, kAccountSize), e.ord_no};
      accepted_.insert(key);
      // Settles an acceptance that came through another call earlier. The entry in accepted_
      // covers the opposite order, where the other call comes later.
      pending_.erase(key);
      break;
    }
    case Kind::kOrder:
    case Kind::kJubsu: {
      SHA_REAL_INFO e;
      std::memcpy(&e, p, sizeof e);
      if (!IsAcceptance(e)) break;
      OrderKey key{std::string(e.account, kAccountSize), e.ord_no};
      // emplace keeps the first entry, so an acceptance repeated outside sha_set_real is reported
      // once, at its earliest offset.
      if (!accepted_.count(key))
        pending_.emplace(key, Pending{r.offset, CallOf(r.kind)});
      break;
    }
    case Kind::kMiche: {
      // A listed order is registered however its acceptance went.
      const std::string account(reinterpret_cast<const char*>(p), kAccountSize);
      const int32_t n = I32(p + kAccountSize);
      for (int32_t i = 0; i < n; ++i) {
        SHA_MICHE_INFO rec;
        // The records follow the head back to back: record 0 starts at kMicheHead, record 1 at
        // kMicheHead + kMicheSize.
        std::memcpy(&rec, p + kMicheHead + static_cast<size_t>(i) * kMicheSize,
                    sizeof rec);
        OrderKey key{account, rec.ord_no};
        accepted_.insert(key);
        pending_.erase(key);
        numbers_.insert(key);
        if (rec.org_ord_no != 0) numbers_.insert({account, rec.org_ord_no});
      }
      break;
    }
    case Kind::kIoCreate: {
      const int32_t code = I32(p);
      const Module* m = modules_.Find(code);
      // Silent for a code without a module, and for one whose book was shown by a quote or a
      // loaded block.
      if (m == nullptr || !m->exists || m->quoted) break;
      Add(r.offset, LintRule::kWatchBeforeFirstQuote,
          "sha_io_create: the watch of code " + std::to_string(code) +
              " (filter " + std::to_string(I32(p + 4)) +
              ") opens before the code's first quote, so it will record "
              "that whole first book as new orders");
      break;
    }
    case Kind::kClearMiche:
    case Kind::kIoDelete:
    case Kind::kIoSet:
      break;
  }
}

std::vector<LintFinding> HostLint::Finish() {
  // Runs in order of account and number, not of offset, so when more than kKeptPerRule are left
  // the kept ones need not be the earliest.
  for (const auto& [key, at] : pending_) {
    Add(at.offset, LintRule::kAcceptanceOutsideReal,
        std::string(at.call) + ": the acceptance of order " +
            std::to_string(key.second) + " (account " +
            Account(key.first.data()) +
            ") never reaches sha_set_real, so the order is neither "
            "registered nor located in its queue");
  }
  // Cleared so that a second Finish does not add the same findings again.
  pending_.clear();
  std::vector<LintFinding> out = findings_;
  // Needed because the acceptances just added point back to early records. Stable, so findings of
  // one record keep the order they were made in.
  std::stable_sort(out.begin(), out.end(),
                   [](const LintFinding& a, const LintFinding& b) {
                     return a.offset < b.offset;
                   });
  return out;
}

uint64_t HostLint::total() const {
  uint64_t n = 0;
  for (uint64_t c : counts_) n += c;
  return n;
}

std::string RenderLint(const std::vector<LintFinding>& findings,
                       const HostLint& lint, const std::string& prefix) {
  // Indexed by the value of LintRule, so a new rule needs its name at the same position here and a
  // larger kLintRules.
  static const char* const kRuleNames[kLintRules] = {
      "acceptances outside sha_set_real", "trades whose vol went back",
      "watches opened before the first quote",
      "events without a fresh order number", "crossed or locked quotes"};
  std::string out;
  for (const LintFinding& f : findings) {
    out += prefix + "offset " + std::to_string(f.offset) + ": " + f.text + "\n";
  }
  for (size_t i = 0; i < kLintRules; ++i) {
    const uint64_t n = lint.count(static_cast<LintRule>(i));
    // With 27 findings of a rule, 20 are printed above and this line says 7 more.
    if (n > HostLint::kKeptPerRule) {
      out += prefix + std::to_string(n - HostLint::kKeptPerRule) + " more " +
             kRuleNames[i] + " not shown\n";
    }
  }
  return out;
}

}  // namespace shacap
