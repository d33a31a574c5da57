#include "ownorders/MicheIndex.h"

#include <new>

#include "base/TzList.h"

namespace sha::own {

void MicheIndex::Rebuild(const TzList& registry) {
  for (auto& group : by_code_) group.second.clear();
  count_ = -1;
  try {
    for (int i = 0; i < registry.Count; ++i) {
      auto* rec = static_cast<SHA_MICHE_INFO*>(registry.GetItem(i));
      if (rec != nullptr) by_code_[rec->code].push_back(rec);
    }
  } catch (const std::bad_alloc&) {
    // Groups left half made are never read: the index stays stale, and
    // walks go through the whole registry until a rebuild succeeds.
    return;
  }
  count_ = registry.Count;
}

bool MicheIndex::Current(const TzList& registry) {
  if (count_ != registry.Count) Rebuild(registry);
  return count_ == registry.Count;
}

const std::vector<SHA_MICHE_INFO*>* MicheIndex::Of(int code) const {
  auto it = by_code_.find(code);
  if (it == by_code_.end() || it->second.empty()) return nullptr;
  return &it->second;
}

}  // namespace sha::own
