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
  // Every level of the table at or past this slot is zero bytes, so a
  // fresh module's passes over the table stop where its quotes reached and
  // leave the rest of its pages untouched.
  std::uint16_t extent;
};

struct OwnedBlock {
  _sha_data block;
  LevelMarks marks;
};

}  // namespace sha::book
