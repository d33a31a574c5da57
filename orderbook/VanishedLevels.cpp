// Dropping levels that vanished from between the visible prices of a side.
// Once every visible price has a level, those levels are adjacent in the
// table: a kept level between two consecutive visible prices would be
// shown if it still held orders.
#include "orderbook/VanishedLevels.h"

#include "base/Capacity.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/LevelMarks.h"

namespace sha::book {
namespace {

constexpr int kAboveTable = -1;
constexpr int kBelowTable = kLevelCount;
constexpr int kUnplaced = -2;

int Locate(ModuleState& m, int extent, int price, int hint) {
  if (const _sha_index* level = FindLevel(m.m_pIndex, extent, price, hint))
    return static_cast<int>(level - m.m_pIndex);
  // Past the extent the levels hold price 0.
  if (extent == 0 || price > m.m_pIndex[0].price) return kAboveTable;
  if (extent < kLevelCount) return kUnplaced;
  const _sha_index& last = m.m_pIndex[kLevelCount - 1];
  if (last.price != 0 && price < last.price) return kBelowTable;
  return kUnplaced;
}

// Removes the levels strictly between lo and hi (either may lie just off
// the table) by closing the gap; their links go without notice, as when a
// level is zeroed. Levels from the extent on are zero bytes: they move
// onto zero bytes and need no clearing, and the extent shrinks by the
// levels removed.
void RemoveBetween(ModuleState& m, int lo, int hi) {
  _sha_index* table = m.m_pIndex;
  LevelMarks* marks = MarksOf(m);
  const int extent = ExtentOf(table, marks);
  int to = lo + 1;
  for (int from = hi; from < extent; ++from, ++to)
    CopyLevel(table[to], MarkAt(marks, to), table[from], MarkAt(marks, from));
  const int written = to;
  for (; to < extent; ++to) ClearLevel(table[to], MarkAt(marks, to));
  if (marks != nullptr) marks->extent = static_cast<std::uint16_t>(written);
}

}  // namespace

void DropVanishedLevels(ModuleState& m, int side, _sha_packet* kos,
                        const AnalysisHooks& hooks) {
  if (kos == nullptr) return;
  auto price_of = side == SHA_SIDE_ASK ? &_sha_hoga_item::medo_price
                                       : &_sha_hoga_item::mesu_price;
  bool have_prev = false;
  int prev = 0;
  int extent = ExtentOf(m.m_pIndex, MarksOf(m));
  for (int n = 0; n < kQuoteLevels; ++n) {
    const int p = kos->hoga[n].*price_of;
    // A price that is not positive names no level; placing it beyond the
    // table would remove every level down to it, visible ones included.
    if (p <= 0) continue;
    const int hint = !have_prev             ? -1
                     : side == SHA_SIDE_ASK ? prev - 1
                                            : prev + 1;
    const int pos = Locate(m, extent, p, hint);
    if (pos == kUnplaced) continue;
    if (!have_prev) {
      prev = pos;
      have_prev = true;
      continue;
    }
    const int lo = pos < prev ? pos : prev;
    const int hi = pos < prev ? prev : pos;
    if (hi - lo > 1) {
      RemoveBetween(m, lo, hi);
      extent = ExtentOf(m.m_pIndex, MarksOf(m));
      prev = pos == hi ? lo + 1 : pos;
    } else {
      prev = pos;
    }
  }
  hooks.levels_moved(m, kos);
}

}  // namespace sha::book
