// Finding a packet's prices in the price table, as book::LevelOf finds them
// (walking from the top, stopping at the first empty slot), for the many
// lookups of one packet. The table is looked at once: when its prices up
// to the first empty slot fall strictly, each price is held at most once
// there and the order book's search (the likely place, else a binary
// search) finds it; any other table (a host may write prices) is walked as
// LevelOf walks it.
#pragma once

#include "base/Capacity.h"
#include "orderbook/LevelAccess.h"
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
    // Up to live_ the table falls strictly: the order book's own search,
    // with live_ as the end of what it may read.
    return book::FindLevel(m_.m_pIndex, live_, price, hint);
  }

 private:
  ModuleState& m_;
  int live_ = 0;  // slots before the first empty one
  bool falling_ = true;
};

}  // namespace sha::flow
