// The open-order registry's records grouped by instrument code, so a quote
// packet's tracking visits only its own instrument's orders. Each group
// keeps registry order, so every pass sees the records exactly as a walk
// of the whole registry would.
#pragma once

#include <unordered_map>
#include <vector>

#include "sha.h"

class TzList;

namespace sha::own {

class MicheIndex {
 public:
  // Regroups the registry; the registry's mutators call it once they are
  // done, outside the quote path, so tracking itself allocates nothing.
  // Memory running out leaves the index stale, never throws.
  void Rebuild(const TzList& registry);
  // Whether the groups hold the registry; one whose size moved behind the
  // index's back is regrouped first.
  bool Current(const TzList& registry);
  // The records of code in registry order, or null when it has none; read
  // only while Current.
  const std::vector<SHA_MICHE_INFO*>* Of(int code) const;

  // With the index off every pass walks the whole registry (kept for
  // measuring and for proving both walks agree).
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }

 private:
  std::unordered_map<int, std::vector<SHA_MICHE_INFO*>> by_code_;
  int count_ = -1;
  bool enabled_ = true;
};

}  // namespace sha::own
