/*
 * Gives each new code the next slot in a vector of groups; slots from groups_used_ on are empty
 * spares, left by Clear or a failed Add, that later codes take over.
 */
#include "ownorders/CodeGroups.h"

#include <algorithm>
#include <new>

namespace sha::own {

bool CodeGroups::Add(SHA_MICHE_INFO* rec) {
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
    // If this fails for a new code, the code keeps its empty group, so Of returns an empty group,
    // not null.
    groups_[*at].push_back(rec);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CodeGroups::Remove(const SHA_MICHE_INFO* rec) {
  if (Group* group = Of(rec->code)) {
    auto it = std::find(group->begin(), group->end(), rec);
    if (it != group->end()) group->erase(it);
  }
}

void CodeGroups::Clear() {
  group_of_.Clear();
  for (std::size_t g = 0; g < groups_used_; ++g) groups_[g].clear();
  groups_used_ = 0;
}

CodeGroups::Group* CodeGroups::Of(int code) {
  std::uint32_t* at = group_of_.Find(code);
  // The pointer lasts only until an Add grows groups_, which may move every group.
  return at == nullptr ? nullptr : &groups_[*at];
}

}  // namespace sha::own
