// Own-order records grouped by instrument code, for the indexes beside the
// order lists. Emptying keeps every group's storage, so regrouping a day's
// records allocates only for codes not seen before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/FlatMap.h"
#include "base/Quantities.h"
#include "sha.h"

namespace sha::own {

class CodeGroups {
 public:
  using Group = std::vector<SHA_MICHE_INFO*>;

  // Appends rec to its code's group; false when memory runs out.
  bool Add(SHA_MICHE_INFO* rec);
  // Takes rec's first place out of its code's group, if it has one.
  void Remove(const SHA_MICHE_INFO* rec);
  // Empties every group.
  void Clear();
  // The group of code, or null when none was made since the last Clear.
  Group* Of(Code code);

 private:
  FlatMap<int, std::uint32_t> group_of_;  // code -> index in groups_
  std::vector<Group> groups_;
  std::size_t groups_used_ = 0;
};

}  // namespace sha::own
