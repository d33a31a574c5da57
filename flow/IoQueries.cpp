/*
 * Totals what a flow watch has recorded at the visible prices into an ask sum, a bid sum and one
 * share of the two. The public functions are thin fronts over a single summing pass, which finds
 * the watch, walks the prices of both sides and adds up the stored flows of each. A mode decides
 * which flows count and which side the share describes. The ratio variants run the same pass on a
 * scratch record and hand back only the percentage.
 */
#include "flow/IoQueries.h"

#include <cstdlib>
#include <initializer_list>

#include "flow/BookView.h"
#include "flow/WholePercent.h"
#include "flow/IoLists.h"
#include "flow/IoWatches.h"
#include "flow/IoSlots.h"

namespace sha::flow {
namespace {

enum class Count { kAll, kExecutions };

// Executions and cancellations are stored negated, so sizes are compared without their sign.
// Widening first keeps the lowest 32-bit value defined, since its negation has no 32-bit form.
int64_t Magnitude(int32_t qty) { return std::llabs(static_cast<int64_t>(qty)); }

// Sums one per-price record into the side totals. Executions are filed by
// who initiated them, not by the side of the price they printed at.
void SumSlot(const SHA_IO_PRICE& rec, int64_t min_qty, Count what, int side,
             int64_t* ask, int64_t* bid, bool* counted) {
  for (int k = ClampCount(rec.flow_cnt, sha::kIoFlows) - 1; k >= 0; --k) {
    const SHA_IO_FLOW& f = rec.flow[k];
    const int64_t v = Magnitude(f.qty);
    if (v < min_qty) continue;
    if (what == Count::kAll) {
      *(side == SHA_SIDE_ASK ? ask : bid) += v;
      *counted = true;
    } else if (f.io_tp == SHA_IO_CHE_ASK || f.io_tp == SHA_IO_CHE_OVER_ASK) {
      *ask += v;
      *counted = true;
    } else if (f.io_tp == SHA_IO_CHE_BID || f.io_tp == SHA_IO_CHE_OVER_BID) {
      *bid += v;
      *counted = true;
    }
  }
}

// percent, when given, receives the share of rec->ratio in whole percent,
// taken from the unwrapped sums rather than from the double.
int Summarise(ModuleState& m, int filter, HostHandle handle, SHA_IO_POWER* rec,
              Count what, int* percent = nullptr) {
  SHA_IO* io = WatchOf(m, filter, handle);
  if (io == nullptr) return 0;
  rec->medo_sum = 0;
  rec->reserved3 = 0;
  rec->mesu_sum = 0;
  rec->reserved4 = 0;
  // A count of 0 asks for the full depth. A negative one passes the clamp unchanged, so no price
  // is visited and the result is -1.
  const int n =
      ClampLevels(rec->level_cnt == 0 ? sha::kPowerLevels : rec->level_cnt);
  int64_t ask = 0;
  int64_t bid = 0;
  bool counted = false;
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID})
    for (int i = 0; i < n; ++i) {
      const int p = VisiblePrice(m, side, i);
      const SHA_IO_PRICE* slot = SlotOfLevelPrice(io, p);
      if (slot == nullptr) continue;
      SumSlot(*slot, rec->min_qty, what, side, &ask, &bid, &counted);
    }
  // The sums are 64-bit; the record's 32-bit fields hold them saturated.
  rec->medo_sum = Saturate32(ask);
  rec->mesu_sum = Saturate32(bid);
  // Both sums are 0 here, but ratio still holds whatever the caller had in it.
  if (!counted) return -1;
  const int64_t whole = ask + bid;
  // An execution's kind names the queue it took from, so the ask sum is what buyers initiated.
  // With ask 300 and bid 100, kAll yields the bid's 25 percent and kExecutions the ask's 75.
  const int64_t part = what == Count::kAll ? bid : ask;
  // With a min_qty of 0, flows of zero quantity also set counted, so whole can be 0 here and must
  // not become a divisor.
  rec->ratio = whole <= 0 ? 0.0 : SharePercent(part, whole);
  if (percent != nullptr) *percent = whole <= 0 ? 0 : WholePercent(part, whole);
  return 0;
}

int Ratio(ModuleState* m, int filter, int level_cnt, HostHandle handle,
          Count what) {
  SHA_IO_POWER rec{};
  rec.min_qty = filter;
  rec.level_cnt = level_cnt;
  int percent = 0;
  // A null module or a pair without a watch leaves percent at 0; only -1 says that nothing
  // counted.
  if (m != nullptr && Summarise(*m, filter, handle, &rec, what, &percent) == -1)
    return -1;
  return percent;
}

}  // namespace

int IoPower(ModuleState& m, int filter, HostHandle handle, SHA_IO_POWER* rec) {
  return Summarise(m, filter, handle, rec, Count::kAll);
}

int ChPower(ModuleState& m, int filter, HostHandle handle, SHA_IO_POWER* rec) {
  return Summarise(m, filter, handle, rec, Count::kExecutions);
}

int IoPowerRatio(ModuleState* m, int filter, int level_cnt, HostHandle handle) {
  return Ratio(m, filter, level_cnt, handle, Count::kAll);
}

int ChPowerRatio(ModuleState* m, int filter, int level_cnt, HostHandle handle) {
  return Ratio(m, filter, level_cnt, handle, Count::kExecutions);
}

}  // namespace sha::flow
