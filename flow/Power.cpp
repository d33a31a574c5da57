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

Args Defaults(int filter, int count) {
  if (filter <= 0) filter = 1;
  if (count == 0) count = sha::kPowerLevels;
  return Args{filter, ClampLevels(count)};
}

double Percent(int32_t part, int32_t whole) {
  return whole == 0
             ? 0.0
             : static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

// Asks read from the farthest down to the best, then bids from the best.
int ItemIndex(int side, int i, int count) {
  return side == SHA_SIDE_ASK ? count - 1 - i : count + i;
}

}  // namespace

int32_t LevelPower(const _sha_index& level, int filter, bool* qualified) {
  int64_t sum = 0;
  const int n = SizedEntryCount(level);
  for (int k = 0; k < n; ++k) {
    if (level.detail[k].qty < filter) continue;
    sum += level.detail[k].qty;
    *qualified = true;
  }
  return Wrap32(sum);
}

int PowerRange(ModuleState& m, int code, int filter, int count,
               SHA_POWER* out) {
  const Args a = Defaults(filter, count);
  out->code = code;
  out->filter = a.filter;
  bool found = false;
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID}) {
    int64_t qty_total = 0;
    int64_t power_total = 0;
    for (int i = 0; i < a.count; ++i) {
      const _sha_index* level = book::LevelOf(m, VisiblePrice(m, side, i));
      if (level == nullptr) continue;
      const int32_t power = LevelPower(*level, a.filter, &found);
      out->power_item[ItemIndex(side, i, a.count)] =
          SHA_POWER_ITEM{level->price, side, level->hoga_qty, power,
                         Percent(power, level->hoga_qty)};
      qty_total += level->hoga_qty;
      power_total += power;
    }
    const int32_t q = Wrap32(qty_total);
    const int32_t p = Wrap32(power_total);
    out->power_item[side == SHA_SIDE_ASK ? 20 : 21] =
        SHA_POWER_ITEM{0, side, q, p, Percent(p, q)};
  }
  return found ? 1 : -1;
}

int PowerRatio(ModuleState& m, int code, int filter, int count) {
  SHA_POWER block{};
  if (PowerRange(m, code, filter, count, &block) == -1) return -1;
  const int64_t ask = block.power_item[20].power;
  const int64_t bid = block.power_item[21].power;
  if (ask + bid == 0) return 0;
  return WholePercent(bid, ask + bid);
}

void PowerPercent(ModuleState& m, int code, int filter, int count,
                  SHA_POWER* out) {
  const Args a = Defaults(filter, count);
  out->code = code;
  out->filter = a.filter;
  bool found = false;
  int32_t largest = 0;
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID})
    for (int i = 0; i < a.count; ++i)
      if (const _sha_index* level =
              book::LevelOf(m, VisiblePrice(m, side, i))) {
        const int32_t power = LevelPower(*level, a.filter, &found);
        if (power > largest) largest = power;
      }
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID})
    for (int i = 0; i < a.count; ++i) {
      const _sha_index* level = book::LevelOf(m, VisiblePrice(m, side, i));
      if (level == nullptr) continue;
      const int32_t power = LevelPower(*level, a.filter, &found);
      const double pct = level->hoga_qty == 0 ? 0.0 : Percent(power, largest);
      out->power_item[ItemIndex(side, i, a.count)] =
          SHA_POWER_ITEM{level->price, side, level->hoga_qty, power, pct};
    }
}

}  // namespace sha::flow
