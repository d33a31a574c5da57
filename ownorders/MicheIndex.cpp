/*
 * Answers lookups on the open-order registry from groups by code and from two maps keyed by
 * account and number, holding pointers to records it does not own. Queries pass through Current,
 * which compares the registry's version with the one last seen and rebuilds on a difference. The
 * three change hooks instead patch one change in place, and accept it only when the registry is
 * exactly one version ahead; otherwise they mark the index invalid and leave the work to the next
 * query. A hook must therefore run after its own change and before another.
 */
#include "ownorders/MicheIndex.h"

#include <algorithm>
#include <new>

#include "base/TzList.h"
#include "ownorders/Accounts.h"

namespace sha::own {

OrderKey MicheIndex::Key(const char* account, int no) {
  OrderKey k;
  // Equality and hash both read all 16 bytes (4 + 11 + 1), so stray bytes would make equal keys
  // differ. The account is copied as 11 raw bytes, so the caller must supply that many.
  std::memset(&k, 0, sizeof k);
  k.no = no;
  std::memcpy(k.account, account, sizeof k.account);
  return k;
}

bool MicheIndex::AddTo(ByKey& map, const OrderKey& key, SHA_MICHE_INFO* rec) {
  Named* n = map.FindOrAdd(key);
  if (n == nullptr) return false;
  // Records come in registry order, so the first stays first.
  if (n->count++ == 0) n->first = rec;
  return true;
}

void MicheIndex::RemoveFrom(ByKey& map, const OrderKey& key,
                            const SHA_MICHE_INFO* rec) {
  Named* n = map.Find(key);
  if (n == nullptr) return;
  // The last record takes the entry with it, so a number that is found has a count of at least 1.
  if (--n->count <= 0) {
    map.Erase(key);
    return;
  }
  // The remaining records are not known here, only their count; Lookup finds the new first when it
  // is asked for.
  if (n->first == rec) n->first = nullptr;
}

bool MicheIndex::Add(SHA_MICHE_INFO* rec) {
  // A failure part way leaves the groups and maps out of step. Callers store the false result in
  // valid_, which keeps such an index from answering.
  if (!groups_.Add(rec)) return false;
  return AddTo(by_ord_no_, Key(rec->account, rec->ord_no), rec) &&
         AddTo(by_org_ord_no_, Key(rec->account, rec->org_ord_no), rec);
}

bool MicheIndex::Fill(const TzList& registry) {
  groups_.Clear();
  by_ord_no_.Clear();
  by_org_ord_no_.Clear();
  ascending_ = ascending_but_last_ = true;
  const SHA_MICHE_INFO* prev = nullptr;
  for (int i = 0; i < registry.Count; ++i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(registry.GetItem(i));
    const bool in_order =
        rec != nullptr && (prev == nullptr || prev->ord_no <= rec->ord_no);
    // The last slot is left out of this flag. Numbers 5, 8, 3 give ascending_ false but
    // ascending_but_last_ true; equal neighbours count as ascending, and a null slot does not.
    if (i + 1 < registry.Count) ascending_but_last_ = ascending_but_last_ && in_order;
    ascending_ = ascending_ && in_order;
    if (rec != nullptr) prev = rec;
    if (rec != nullptr && !Add(rec)) return false;
  }
  return true;
}

void MicheIndex::Rebuild(const TzList& registry) {
  valid_ = Fill(registry);
  // The version is noted even after a failed fill; valid_ stays false then, so the next use tries
  // again.
  version_ = registry.Version();
}

bool MicheIndex::Current(const TzList& registry) {
  if (!valid_ || version_ != registry.Version()) Rebuild(registry);
  return valid_;
}

void MicheIndex::Sync(const TzList& registry) { Current(registry); }

void MicheIndex::Appended(const TzList& registry, SHA_MICHE_INFO* rec) {
  if (registry.Version() == version_) return;  // nothing was added
  const bool follows = valid_ && registry.Version() == version_ + 1 &&
                       rec != nullptr && registry.Count > 0 &&
                       registry.GetItem(registry.Count - 1) == rec;
  valid_ = follows && Add(rec);
  version_ = registry.Version();
  if (!valid_) return;
  const auto* prev = registry.Count > 1
                         ? static_cast<const SHA_MICHE_INFO*>(
                               registry.GetItem(registry.Count - 2))
                         : nullptr;
  // The order of the two assignments matters: what was the whole list is now all but the last.
  // Appending 3 to 5, 8 keeps this flag true while ascending_ turns false.
  ascending_but_last_ = ascending_;
  ascending_ =
      ascending_ && (registry.Count == 1 ||
                     (prev != nullptr && prev->ord_no <= rec->ord_no));
}

void MicheIndex::Removed(const TzList& registry, SHA_MICHE_INFO* rec) {
  const bool follows =
      valid_ && registry.Version() == version_ + 1 && rec != nullptr;
  version_ = registry.Version();
  if (!follows) {
    valid_ = false;
    return;
  }
  // The keys are read from the record itself, so it must still be alive and unchanged when this is
  // called.
  groups_.Remove(rec);
  RemoveFrom(by_ord_no_, Key(rec->account, rec->ord_no), rec);
  RemoveFrom(by_org_ord_no_, Key(rec->account, rec->org_ord_no), rec);
  // The others keep their order; which record is last may have changed.
  ascending_but_last_ = ascending_;
}

void MicheIndex::MovedIntoOrder(const TzList& registry, SHA_MICHE_INFO* rec) {
  const bool follows = valid_ && registry.Version() == version_ + 1 &&
                       ascending_but_last_ && rec != nullptr;
  version_ = registry.Version();
  if (!follows) {
    valid_ = false;
    return;
  }
  ascending_ = ascending_but_last_ = true;
  // The record was the last of its group; it goes before the first whose
  // number is higher, as it now does in the registry.
  if (CodeGroups::Group* found = groups_.Of(rec->code)) {
    CodeGroups::Group& group = *found;
    auto it = std::find(group.begin(), group.end(), rec);
    if (it != group.end()) group.erase(it);
    // With numbers 4, 9 and a moved 7, the search stops at 9 and gives 4, 7, 9. Taking the upper
    // bound puts the record behind others of its own number.
    auto to = std::upper_bound(
        group.begin(), group.end(), rec->ord_no,
        [](int no, const SHA_MICHE_INFO* m) { return no < m->ord_no; });
    group.insert(to, rec);  // the slot just freed: no allocation
  }
  // Records of its own number all stand before it, so the first of those
  // stays first; of its original number it may now be the first.
  Named* n = by_org_ord_no_.Find(Key(rec->account, rec->org_ord_no));
  if (n != nullptr && n->first != nullptr && n->first != rec &&
      n->first->ord_no > rec->ord_no)
    n->first = rec;
}

const std::vector<SHA_MICHE_INFO*>* MicheIndex::Of(int code,
                                                   const TzList& registry) {
  if (!Current(registry)) return nullptr;
  const CodeGroups::Group* group = groups_.Of(code);
  return group == nullptr || group->empty() ? nullptr : group;
}

int MicheIndex::Lookup(ByKey& map, bool by_org, const TzList& registry,
                       const char* account, int no, SHA_MICHE_INFO** first) {
  *first = nullptr;
  if (!Current(registry)) return -1;
  Named* n = map.Find(Key(account, no));
  if (n == nullptr) return 0;
  // With A, B and C under one number, deleting A leaves count 2 and no first. This walk from index
  // 0 stores B in the entry, so later lookups skip it.
  if (n->first == nullptr) {
    // The first one was deleted: the next in registry order takes over.
    for (int i = 0; i < registry.Count && n->first == nullptr; ++i) {
      auto* rec = static_cast<SHA_MICHE_INFO*>(registry.GetItem(i));
      if (rec != nullptr && (by_org ? rec->org_ord_no : rec->ord_no) == no &&
          OfAccount(rec, account))
        n->first = rec;
    }
  }
  *first = n->first;
  return n->count;
}

int MicheIndex::ByOrdNo(const TzList& registry, const char* account,
                        int ord_no, SHA_MICHE_INFO** first) {
  return Lookup(by_ord_no_, false, registry, account, ord_no, first);
}

int MicheIndex::ByOrgOrdNo(const TzList& registry, const char* account,
                           int ord_no, SHA_MICHE_INFO** first) {
  return Lookup(by_org_ord_no_, true, registry, account, ord_no, first);
}

}  // namespace sha::own
