/*
 * Sums, for each visible price, the queue entries that reach a filter size, and turns the sums
 * into percentages. PowerRange and PowerRatio share one pass, Range, which fills the record and
 * also hands back unsaturated side totals. PowerPercent makes two passes of its own, since its
 * divisor is the largest power found. All of them read the book and change only the caller's
 * record.
 */
#include "flow/Power.h"

#include <initializer_list>

#include "flow/BookView.h"
#include "flow/WholePercent.h"
#include "orderbook/PriceTable.h"

namespace sha::flow {
namespace {

struct Args {
  int filter;
  int count;
};

// Only a count of exactly 0 becomes the default; a negative one goes on to ClampLevels.
Args Defaults(int filter, int count) {
  if (filter <= 0) filter = 1;
  if (count == 0) count = sha::kPowerLevels;
  return Args{filter, ClampLevels(count)};
}

// Sums, and the percentages taken from them, are 64-bit: only the records'
// 32-bit fields hold them saturated, so no total wraps to the other sign.
struct SideTotals {
  int64_t qty = 0;
  int64_t power = 0;
};

// Asks read from the farthest down to the best, then bids from the best.
int ItemIndex(int side, int i, int count) {
  // With count 3 the best ask lands at 2 and the third at 0, while the best bid lands at 3 and the
  // third at 5.
  return side == SHA_SIDE_ASK ? count - 1 - i : count + i;
}

}  // namespace

// Sets qualified but never clears it, so one flag can gather the answer over many levels; the
// caller must start it at false. With filter 100, entries of 50, 100 and 300 give 400.
int64_t LevelPower(const _sha_index& level, int filter, bool* qualified) {
  int64_t sum = 0;
  const int n = SizedEntryCount(level);
  for (int k = 0; k < n; ++k) {
    if (level.detail[k].qty < filter) continue;
    sum += level.detail[k].qty;
    *qualified = true;
  }
  return sum;
}

namespace {

// Adds into totals, which must arrive zeroed.
int Range(ModuleState& m, int code, int filter, int count, SHA_POWER* out,
          SideTotals* totals) {
  const Args a = Defaults(filter, count);
  out->code = code;
  out->filter = a.filter;
  bool found = false;
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID}) {
    SideTotals& t = totals[side == SHA_SIDE_ASK ? 0 : 1];
    for (int i = 0; i < a.count; ++i) {
      const _sha_index* level = book::LevelOf(m, VisiblePrice(m, side, i));
      if (level == nullptr) continue;
      const int64_t power = LevelPower(*level, a.filter, &found);
      out->power_item[ItemIndex(side, i, a.count)] =
          SHA_POWER_ITEM{level->price, side, level->hoga_qty,
                         Saturate32(power),
                         SharePercent(power, level->hoga_qty)};
      // The displayed quantity counts even when no entry at this price qualified, so the side's
      // percentage is taken of everything shown.
      t.qty += level->hoga_qty;
      t.power += power;
    }
    // The totals sit at 20 and 21 whatever the count, and are written even if the side had no
    // level.
    out->power_item[side == SHA_SIDE_ASK ? 20 : 21] =
        SHA_POWER_ITEM{0, side, Saturate32(t.qty), Saturate32(t.power),
                       SharePercent(t.power, t.qty)};
  }
  return found ? 1 : -1;
}

}  // namespace

int PowerRange(ModuleState& m, int code, int filter, int count,
               SHA_POWER* out) {
  SideTotals totals[2];
  return Range(m, code, filter, count, out, totals);
}

int PowerRatio(ModuleState& m, int code, int filter, int count) {
  SHA_POWER block{};
  SideTotals totals[2];
  if (Range(m, code, filter, count, &block, totals) == -1) return -1;
  // Taken from totals and not from the block, whose saturated fields would make two very large
  // sides look equal. An ask power of 300 against a bid power of 100 gives 25.
  const int64_t ask = totals[0].power;
  const int64_t bid = totals[1].power;
  if (ask + bid == 0) return 0;
  return WholePercent(bid, ask + bid);
}

void PowerPercent(ModuleState& m, int code, int filter, int count,
                  SHA_POWER* out) {
  const Args a = Defaults(filter, count);
  out->code = code;
  out->filter = a.filter;
  bool found = false;
  // The first pass only finds the largest power over both sides, which must be known before any
  // percentage can be written.
  int64_t largest = 0;
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID})
    for (int i = 0; i < a.count; ++i)
      if (const _sha_index* level =
              book::LevelOf(m, VisiblePrice(m, side, i))) {
        const int64_t power = LevelPower(*level, a.filter, &found);
        if (power > largest) largest = power;
      }
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID})
    for (int i = 0; i < a.count; ++i) {
      const _sha_index* level = book::LevelOf(m, VisiblePrice(m, side, i));
      if (level == nullptr) continue;
      const int64_t power = LevelPower(*level, a.filter, &found);
      // A price displaying nothing gets 0 percent even if its entries have power. Otherwise a
      // power of 200 against a largest of 500 gives 40. When nothing qualified, largest is 0 and
      // SharePercent answers 0.
      const double pct =
          level->hoga_qty == 0 ? 0.0 : SharePercent(power, largest);
      out->power_item[ItemIndex(side, i, a.count)] = SHA_POWER_ITEM{
          level->price, side, level->hoga_qty, Saturate32(power), pct};
    }
}

}  // namespace sha::flow
