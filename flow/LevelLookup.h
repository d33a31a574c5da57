// Finding a packet's prices in the price table, as book::LevelOf finds them
// (walking from the top, stopping at the first empty slot), for the many
// lookups of one packet. The table is looked at once: when its prices up
// to the first empty slot fall strictly, each price is held at most once
// there and a look at the likely place, else a binary search, finds it; any
// other table (a host may write prices) is walked as LevelOf walks it.
#pragma once

#include "base/Capacity.h"
#include "orderbook/ModuleState.h"
#include "orderbook/PriceTable.h"
#include "sha.h"

namespace sha::flow {

class LevelLookup {
 public:
  explicit LevelLookup(ModuleState& m) : m_(m) {
    const _sha_index* table = m.m_pIndex;
    while (live_ < kLevelCount && table[live_].price != 0) {
      if (live_ > 0 && !(table[live_].price < table[live_ - 1].price))
        falling_ = false;
      ++live_;
    }
  }

  // hint: the place the price is likely held at (any number will do).
  _sha_index* Find(int price, int hint) const {
    if (!falling_) return book::LevelOf(m_, price);
    if (price <= 0) return nullptr;
    _sha_index* table = m_.m_pIndex;
    if (hint >= 0 && hint < live_ && table[hint].price == price)
      return &table[hint];
    int lo = 0;
    int hi = live_;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (table[mid].price > price)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < live_ && table[lo].price == price ? &table[lo] : nullptr;
  }

 private:
  ModuleState& m_;
  int live_ = 0;  // slots before the first empty one
  bool falling_ = true;
};

}  // namespace sha::flow
