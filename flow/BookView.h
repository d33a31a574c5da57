// Read-only helpers the power and flow queries share: the visible prices of
// the snapshot header, the entries a level's sizes count, and arithmetic
// that stays defined whatever a host or a loaded block put in the fields.
#pragma once

#include <cstdint>

#include "base/Capacity.h"
#include "base/Wrap32.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/ModuleState.h"

namespace sha::flow {

// side 1: ask price i, otherwise bid price i, of the last analysed packet.
inline int VisiblePrice(const ModuleState& m, int side, int i) {
  const _sha_hoga_item& h = m.m_pLast->hoga[i];
  return side == SHA_SIDE_ASK ? h.medo_price : h.mesu_price;
}

using book::EntryCount;

// The head entry of a lumped level stands for orders that cannot be told
// apart, so the size measures leave it out; entries 0 .. result-1 count.
inline int SizedEntryCount(const _sha_index& level) {
  const int n = EntryCount(level);
  return level.lump_flag != 0 && n > 0 ? n - 1 : n;
}

// Truncation toward zero, saturated so that no value is undefined.
inline int TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

inline int ClampLevels(int n) {
  return n > sha::kPowerLevels ? sha::kPowerLevels : n;
}

}  // namespace sha::flow
