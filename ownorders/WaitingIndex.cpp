/*
 * Keeps the records that still lack a first-quote time grouped by code, in step with one list
 * through its version number. Stamp goes through Current, which rebuilds the groups when the
 * versions differ. Appended and Removed carry over a single change, or mark the groups invalid and
 * leave the rebuild to the next Stamp. Both must be called after the list has changed.
 */
#include "ownorders/WaitingIndex.h"

#include <algorithm>
#include <new>

#include "base/TzList.h"

namespace sha::own {

bool WaitingIndex::Current(const TzList& list) {
  if (valid_ && version_ == list.Version()) return true;
  groups_.Clear();
  valid_ = true;
  for (int i = 0; i < list.Count && valid_; ++i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(list.GetItem(i));
    // A failed Add ends the loop with valid_ false: the caller then walks the list, and the next
    // call tries the rebuild again.
    if (rec != nullptr && Waits(rec)) valid_ = groups_.Add(rec);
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
  CodeGroups::Group* found = groups_.Of(code);
  if (found == nullptr) return;
  CodeGroups::Group& group = *found;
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
  // With version_ at 7, only version 8 with rec in the last slot counts as this one append; a 9
  // means another change went unreported.
  const bool follows = valid_ && list.Version() == version_ + 1 &&
                       rec != nullptr && list.Count > 0 &&
                       list.GetItem(list.Count - 1) == rec;
  version_ = list.Version();
  valid_ = follows && (!Waits(rec) || groups_.Add(rec));
}

void WaitingIndex::Removed(const TzList& list, SHA_MICHE_INFO* rec) {
  const bool follows =
      valid_ && list.Version() == version_ + 1 && rec != nullptr;
  version_ = list.Version();
  if (!follows) {
    valid_ = false;
    return;
  }
  // One slot went: a record the list holds twice still waits once.
  groups_.Remove(rec);
}

}  // namespace sha::own
