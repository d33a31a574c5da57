// Finding a watch's per-price record (io_price slot) by price. The host's
// lookup takes any price, so a price of 0 finds a slot not mapped to a
// level; the live path and the replay take only the prices of levels, and
// a price <= 0 finds nothing there.
#pragma once

#include "sha.h"

namespace sha::flow {

// Index of the first record carrying price, whatever the price, or -1.
inline int FirstSlotIndex(const SHA_IO& io, int price) {
  int k = 0;
  for (const SHA_IO_PRICE& slot : io.io_price) {
    if (slot.price == price) return k;
    ++k;
  }
  return -1;
}

inline SHA_IO_PRICE* SlotOfAnyPrice(SHA_IO& io, int price) {
  const int k = FirstSlotIndex(io, price);
  return k < 0 ? nullptr : &io.io_price[k];
}

inline int SlotIndexOfLevelPrice(const SHA_IO& io, int price) {
  return price <= 0 ? -1 : FirstSlotIndex(io, price);
}

inline SHA_IO_PRICE* SlotOfLevelPrice(SHA_IO* io, int price) {
  if (io == nullptr) return nullptr;
  const int k = SlotIndexOfLevelPrice(*io, price);
  return k < 0 ? nullptr : &io->io_price[k];
}

}  // namespace sha::flow
