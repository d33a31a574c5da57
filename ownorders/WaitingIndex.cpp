#include "ownorders/WaitingIndex.h"

#include <algorithm>
#include <new>

#include "base/TzList.h"

namespace sha::own {

bool WaitingIndex::Add(SHA_MICHE_INFO* rec) {
  std::uint32_t* at = group_of_.Find(rec->code);
  if (at == nullptr) {
    // The group is had before it is counted, so groups_used_ never passes
    // the groups there are.
    try {
      if (groups_.size() <= groups_used_) groups_.emplace_back();
    } catch (const std::bad_alloc&) {
      return false;
    }
    at = group_of_.FindOrAdd(rec->code);
    if (at == nullptr) return false;
    *at = static_cast<std::uint32_t>(groups_used_++);
  }
  try {
    groups_[*at].push_back(rec);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool WaitingIndex::Current(const TzList& list) {
  if (valid_ && version_ == list.Version()) return true;
  group_of_.Clear();
  for (std::size_t g = 0; g < groups_used_; ++g) groups_[g].clear();
  groups_used_ = 0;
  valid_ = true;
  for (int i = 0; i < list.Count && valid_; ++i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(list.GetItem(i));
    if (rec != nullptr && Waits(rec)) valid_ = Add(rec);
  }
  version_ = list.Version();
  return valid_;
}

void WaitingIndex::Stamp(const TzList& list, int code, int time) {
  if (!Current(list)) {
    for (int i = 0; i < list.Count; ++i) {
      auto* rec = static_cast<SHA_MICHE_INFO*>(list.GetItem(i));
      if (rec != nullptr && rec->code == code && Waits(rec))
        rec->inspect_time = time;
    }
    return;
  }
  const std::uint32_t* at = group_of_.Find(code);
  if (at == nullptr) return;
  std::vector<SHA_MICHE_INFO*>& group = groups_[*at];
  // A record stamped with time 0 still waits.
  std::size_t kept = 0;
  for (SHA_MICHE_INFO* rec : group) {
    if (Waits(rec)) rec->inspect_time = time;
    if (Waits(rec)) group[kept++] = rec;
  }
  group.resize(kept);
}

void WaitingIndex::Appended(const TzList& list, SHA_MICHE_INFO* rec) {
  if (list.Version() == version_) return;  // nothing was added
  const bool follows = valid_ && list.Version() == version_ + 1 &&
                       rec != nullptr && list.Count > 0 &&
                       list.GetItem(list.Count - 1) == rec;
  version_ = list.Version();
  valid_ = follows && (!Waits(rec) || Add(rec));
}

void WaitingIndex::Removed(const TzList& list, SHA_MICHE_INFO* rec) {
  const bool follows =
      valid_ && list.Version() == version_ + 1 && rec != nullptr;
  version_ = list.Version();
  if (!follows) {
    valid_ = false;
    return;
  }
  if (const std::uint32_t* at = group_of_.Find(rec->code)) {
    // One slot went: a record the list holds twice still waits once.
    std::vector<SHA_MICHE_INFO*>& group = groups_[*at];
    auto it = std::find(group.begin(), group.end(), rec);
    if (it != group.end()) group.erase(it);
  }
}

}  // namespace sha::own
