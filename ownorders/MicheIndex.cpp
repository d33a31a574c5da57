#include "ownorders/MicheIndex.h"

#include <algorithm>
#include <new>

#include "base/TzList.h"
#include "ownorders/OrderRecords.h"

namespace sha::own {

OrderKey MicheIndex::Key(const char* account, int no) {
  OrderKey k;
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
  if (--n->count <= 0) {
    map.Erase(key);
    return;
  }
  if (n->first == rec) n->first = nullptr;
}

bool MicheIndex::Add(SHA_MICHE_INFO* rec) {
  if (!groups_.Add(rec)) return false;
  return AddTo(by_ord_no_, Key(rec->account, rec->ord_no), rec) &&
         AddTo(by_org_ord_no_, Key(rec->account, rec->org_ord_no), rec);
}

bool MicheIndex::Fill(const TzList& registry) {
  groups_.Clear();
  by_ord_no_.Clear();
  by_org_ord_no_.Clear();
  for (int i = 0; i < registry.Count; ++i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(registry.GetItem(i));
    if (rec != nullptr && !Add(rec)) return false;
  }
  return true;
}

void MicheIndex::Rebuild(const TzList& registry) {
  valid_ = Fill(registry);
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
}

void MicheIndex::Removed(const TzList& registry, SHA_MICHE_INFO* rec) {
  const bool follows =
      valid_ && registry.Version() == version_ + 1 && rec != nullptr;
  version_ = registry.Version();
  if (!follows) {
    valid_ = false;
    return;
  }
  groups_.Remove(rec);
  RemoveFrom(by_ord_no_, Key(rec->account, rec->ord_no), rec);
  RemoveFrom(by_org_ord_no_, Key(rec->account, rec->org_ord_no), rec);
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
