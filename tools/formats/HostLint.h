// The calls of a capture that a new host most often gets wrong. The library
// takes each of them without a word (that is its contract), so they are
// found here, from the calls alone, and named by record offset.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/CaptureIo.h"
#include "formats/NumberMap.h"

namespace shacap {

enum class LintRule {
  kAcceptanceOutsideReal = 0,  // only sha_set_real registers an order
  kVolumeBackwards = 1,        // a trade's vol is the day's running total
  kWatchBeforeFirstQuote = 2,  // the first book would count as new orders
  kOrderNumber = 3,            // every event needs a fresh, non-zero ord_no
  kCrossedBook = 4,            // best bid at or above best ask
};
inline constexpr size_t kLintRules = 5;

struct LintFinding {
  uint64_t offset = 0;  // of the record header in the capture
  LintRule rule = LintRule::kAcceptanceOutsideReal;
  std::string text;
};

class HostLint {
 public:
  // Findings kept per rule; the rest are only counted, so that a host that
  // makes one mistake on every trade still gets a short answer.
  static constexpr size_t kKeptPerRule = 20;

  // Records in capture order.
  void Check(const RecordView& r);
  void Check(const Record& r) {
    Check(RecordView{r.kind, r.payload.data(), r.payload.size(), r.offset});
  }
  // Ends the capture: acceptances that never reached sha_set_real are
  // known only now. Findings come sorted by offset.
  std::vector<LintFinding> Finish();
  uint64_t count(LintRule rule) const {
    return counts_[static_cast<size_t>(rule)];
  }
  uint64_t total() const;

 private:
  // What the library holds for a code, as far as the calls tell.
  struct Module {
    bool exists = false;
    bool quoted = false;  // its book has been shown (or loaded)
    int32_t vol = 0;      // the running volume its last record holds
  };
  using OrderKey = std::pair<std::string, int32_t>;  // account, ord_no
  struct Pending {
    uint64_t offset;
    const char* call;
  };

  void Add(uint64_t offset, LintRule rule, std::string text);
  void Create(int32_t code, bool quoted, int32_t vol);
  void Remove(int32_t code);
  void LoadBlock(int32_t code, const uint8_t* block);
  void CheckOrderNumber(uint64_t offset, const SHA_REAL_INFO& e);
  void CheckBook(uint64_t offset, const char* call, int32_t code,
                 int32_t time, const _sha_hoga_item& best);

  // Looked up for every quote and trade; a removed module is kept as one
  // that does not exist.
  NumberMap<int32_t, Module> modules_;
  std::set<std::pair<int32_t, int32_t>> pairs_;  // code, handle
  std::set<OrderKey> accepted_;                  // by sha_set_real
  std::map<OrderKey, Pending> pending_;          // by order or jubsu only
  // Every order number an account's events and lists have used, as ord_no
  // or org_ord_no.
  std::set<OrderKey> numbers_;
  std::vector<LintFinding> findings_;
  std::array<uint64_t, kLintRules> counts_{};
};

// One line per finding ("offset N: ..."), then a line per rule whose
// further findings were only counted; empty when clean.
std::string RenderLint(const std::vector<LintFinding>& findings,
                       const HostLint& lint, const std::string& prefix);

}  // namespace shacap
