// The storage a module reserves for its snapshot block: the block hosts
// see, then the marks of its levels (LevelMarks.h) in the same pages.
#pragma once

#include <cstdint>

#include "base/Capacity.h"
#include "sha.h"

namespace sha::book {

// Marks of the table's levels, then of the two copies of the best levels.
constexpr int kPrvMedoMark = kLevelCount;
constexpr int kPrvMesuMark = kLevelCount + 1;
constexpr int kMarkedLevels = kLevelCount + 2;

struct LevelMarks {
  std::uint16_t entries[kMarkedLevels];
};

struct OwnedBlock {
  _sha_data block;
  LevelMarks marks;
};

}  // namespace sha::book
