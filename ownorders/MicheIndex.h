// Constant-time answers to the open-order registry's lookups, kept beside
// the registry: its records grouped by instrument code, so a quote packet's
// tracking visits only its own instrument's orders, and found by (account,
// order number) and by (account, original order number). The registry
// stays the authority and keeps its order; every answer is the one a walk
// of it from index 0 gives: a group lists its records in registry order,
// and where a number names several records the registry is walked.
//
// The registry's mutators tell the index of the changes it can follow in
// place (a record appended, a record deleted) and end by syncing it, so
// the quote path finds it current and allocates nothing. Any other change
// (a sort that moved records, a list rebuilt, a change made behind the
// engine's back) moves the registry's version past the index's, and the
// next use rebuilds it. Where memory for it cannot be had, lookups walk.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/FlatMap.h"
#include "base/Quantities.h"
#include "ownorders/CodeGroups.h"
#include "ownorders/TrackScope.h"
#include "sha.h"

class TzList;

namespace sha::own {

// An account's 11 bytes and a number, compared whole.
struct OrderKey {
  std::int32_t no;
  char account[11];
  char zero;  // keeps the padding byte defined, so keys compare bytewise

  bool operator==(const OrderKey& o) const {
    return std::memcmp(this, &o, sizeof *this) == 0;
  }
};

struct OrderKeyHash {
  std::uint64_t operator()(const OrderKey& k) const {
    std::uint64_t a, b;
    std::memcpy(&a, &k, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&k) + 8, 8);
    return MixBits(a ^ MixBits(b));
  }
};

class MicheIndex {
 public:
  // Regroups the registry from scratch.
  void Rebuild(const TzList& registry);
  // Makes the index current if the registry moved on without it.
  void Sync(const TzList& registry);
  // Whether it can answer for the registry as it stands (syncing first).
  bool Serves(const TzList& registry) { return Current(registry); }
  // The changes the registry's mutators make, told right after each.
  void Appended(const TzList& registry, SHA_MICHE_INFO* rec);
  void Removed(const TzList& registry, SHA_MICHE_INFO* rec);
  // The registry's last record moved to slot to (TzList::MoveItem), which
  // put it in order.
  void MovedIntoOrder(const TzList& registry, SHA_MICHE_INFO* rec);

  // What the index knows of the registry's order by order number, without
  // a walk (syncing first): whether it is ascending, and whether it is
  // ascending but for its last record. False where it cannot tell.
  bool Ascending(const TzList& registry) {
    return Current(registry) && ascending_;
  }
  bool AscendingButLast(const TzList& registry) {
    return Current(registry) && ascending_but_last_;
  }

  // The records of code in registry order, or null when it has none (or
  // the index cannot serve; the caller then walks the registry).
  const std::vector<SHA_MICHE_INFO*>* Of(Code code, const TzList& registry);
  // How many records of the account carry the number as ord_no (or as
  // org_ord_no), and the first of them in registry order; -1 when the
  // index cannot serve and the caller must walk.
  int ByOrdNo(const TzList& registry, const char* account, int ord_no,
              SHA_MICHE_INFO** first);
  int ByOrgOrdNo(const TzList& registry, const char* account, int ord_no,
                 SHA_MICHE_INFO** first);

  // With the index off every pass walks the whole registry (kept for
  // measuring and for proving both walks agree).
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }

  // What the last track of each code saw, so the next visits only the
  // orders a quote can locate; off with the index.
  TrackScope& Scope() { return scope_; }

 private:
  struct Named {
    SHA_MICHE_INFO* first;  // null when the first one must be looked up
    int count;
  };
  using ByKey = FlatMap<OrderKey, Named, OrderKeyHash>;

  static OrderKey Key(const char* account, int no);
  bool Current(const TzList& registry);
  bool Fill(const TzList& registry);
  bool Add(SHA_MICHE_INFO* rec);
  static bool AddTo(ByKey& map, const OrderKey& key, SHA_MICHE_INFO* rec);
  static void RemoveFrom(ByKey& map, const OrderKey& key,
                         const SHA_MICHE_INFO* rec);
  int Lookup(ByKey& map, bool by_org, const TzList& registry,
             const char* account, int no, SHA_MICHE_INFO** first);

  CodeGroups groups_;
  TrackScope scope_;
  ByKey by_ord_no_;
  ByKey by_org_ord_no_;
  unsigned version_ = 0;
  bool valid_ = false;
  bool ascending_ = false;
  bool ascending_but_last_ = false;
  bool enabled_ = true;
};

}  // namespace sha::own
