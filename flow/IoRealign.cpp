// Putting every watch's per-price records back on the price-level table
// after the table moved: slot j takes the records of the price now at index
// j, or starts empty. The records move in place (a parallel copy resolved
// with one spare record), so a packet that leaves the table as it was costs
// only a comparison of prices.
#include "flow/IoRealign.h"

#include <cstring>

#include "base/Capacity.h"
#include "flow/IoSlots.h"

namespace sha::flow {
namespace {

constexpr int kLevels = kLevelCount;
constexpr int kNoSource = -1;    // no record of the price, as the lookup says
constexpr int kSpare = kLevels;  // the spare record as a source

bool EmptyFor(const SHA_IO& io, const SHA_IO_PRICE& slot, int price) {
  return slot.price == price && slot.flow_cnt == 0 && slot.code == io.code &&
         slot.filter == io.filter;
}

// Strictly falling or rising positive prices are distinct, so the slot at
// the same index is the first one of its price.
template <class PriceAt>
bool Distinct(PriceAt price_at) {
  int last = 0;
  int dir = 0;
  for (int j = 0; j < kLevels; ++j) {
    const int p = price_at(j);
    if (p <= 0) continue;
    if (last != 0) {
      const int d = p < last ? -1 : (p > last ? 1 : 0);
      if (d == 0 || (dir != 0 && d != dir)) return false;
      dir = d;
    }
    last = p;
  }
  return true;
}

// A watch that matches the table slot by slot holds the table's prices
// wherever they are positive, and skips the same places; so its prices are
// distinct exactly when the table's are, which is told once for all the
// watches (table_distinct).
bool AlreadyAligned(const SHA_IO& io, const int (&prices)[kLevels],
                    bool table_distinct) {
  if (!table_distinct) return false;
  for (int j = 0; j < kLevels; ++j) {
    const SHA_IO_PRICE& slot = io.io_price[j];
    // A positive price needs only the price; any other, an empty slot.
    if (slot.price != prices[j]) return false;
    if (prices[j] <= 0 && !EmptyFor(io, slot, prices[j])) return false;
  }
  return true;
}

// A record copied whole to another place. Through the C library's move,
// which takes the processor's widest copies, rather than the string
// instruction the compiler writes in place for a record of this size: a
// shifted table copies every record, 1.6 KB each.
void CopySlot(SHA_IO_PRICE* dst, const SHA_IO_PRICE& src) {
  std::memmove(dst, &src, sizeof src);
}

// The first slot of the price, as SlotIndexOfLevelPrice finds it.
int FirstHolding(const int (&held)[kLevels], int price) {
  if (price <= 0) return kNoSource;
  for (int k = 0; k < kLevels; ++k)
    if (held[k] == price) return k;
  return kNoSource;
}

void Realign(SHA_IO* io, const _sha_index* table, const int (&prices)[kLevels],
             bool table_distinct) {
  if (AlreadyAligned(*io, prices, table_distinct)) return;
  // The slots' prices side by side: each price of the table is looked up
  // among them without touching the records.
  int held[kLevels];
  for (int k = 0; k < kLevels; ++k) held[k] = io->io_price[k].price;
  int src[kLevels];
  bool pending[kLevels];
  int readers[kLevels + 1] = {};
  for (int j = 0; j < kLevels; ++j) {
    src[j] = FirstHolding(held, table[j].price);
    pending[j] =
        src[j] != j && !(src[j] == kNoSource &&
                         EmptyFor(*io, io->io_price[j], table[j].price));
    if (pending[j] && src[j] != kNoSource) ++readers[src[j]];
  }
  SHA_IO_PRICE spare;
  for (;;) {
    bool moved = false;
    bool left = false;
    for (int j = 0; j < kLevels; ++j) {
      if (!pending[j]) continue;
      left = true;
      if (readers[j] != 0) continue;
      SHA_IO_PRICE& slot = io->io_price[j];
      if (src[j] == kNoSource) {
        std::memset(&slot, 0, sizeof(slot));
        slot.code = io->code;
        slot.price = table[j].price;
        slot.filter = io->filter;
      } else {
        CopySlot(&slot, src[j] == kSpare ? spare : io->io_price[src[j]]);
        --readers[src[j]];
      }
      pending[j] = false;
      moved = true;
    }
    if (!left) break;
    if (moved) continue;
    // Only cycles remain: free one slot by parking its records.
    for (int j = 0; j < kLevels; ++j) {
      if (!pending[j]) continue;
      CopySlot(&spare, io->io_price[j]);
      for (int k = 0; k < kLevels; ++k)
        if (pending[k] && src[k] == j) {
          src[k] = kSpare;
          ++readers[kSpare];
        }
      readers[j] = 0;
      break;
    }
  }
}

}  // namespace

void RealignWatches(ModuleState& m, _sha_packet* kos) {
  if (kos == nullptr || m.m_pIoList == nullptr || m.m_pIoList->Count == 0)
    return;
  const _sha_index* table = m.m_pIndex;
  // The table's prices side by side, read once for all the watches.
  int prices[kLevels];
  for (int j = 0; j < kLevels; ++j) prices[j] = table[j].price;
  const bool table_distinct = Distinct([&prices](int j) { return prices[j]; });
  for (int w = 0; w < m.m_pIoList->Count; ++w) {
    auto* io = static_cast<SHA_IO*>(m.m_pIoList->GetItem(w));
    if (io->code == kos->code) Realign(io, table, prices, table_distinct);
  }
}

}  // namespace sha::flow
