#include "flow/SizeFilters.h"

#include <cstring>
#include <initializer_list>

#include "flow/BookView.h"
#include "flow/WholePercent.h"
#include "orderbook/PriceTable.h"

namespace sha::flow {
namespace {

// The n largest values seen, in descending order; equal values keep their
// order of arrival.
class TopN {
 public:
  // n must lie within 1..kPowerLevels, since n_ - 1 indexes the array; callers pass it through
  // ClampN.
  explicit TopN(int n) : n_(n) {}
  void Insert(int v) {
    if (values_[n_ - 1] >= v) return;  // descending: no place is smaller
    for (int j = 0; j < n_; ++j) {
      if (values_[j] >= v) continue;
      // Shifts from the end so nothing is overwritten early: with n = 3, putting 7 into 9, 5, 2
      // gives 9, 7, 5 and drops the 2.
      for (int k = n_ - 1; k > j; --k) values_[k] = values_[k - 1];
      values_[j] = v;
      return;
    }
  }
  void InsertLevel(const _sha_index& level) {
    const int cnt = SizedEntryCount(level);
    for (int k = 0; k < cnt; ++k) Insert(level.detail[k].qty);
  }
  // Stays 0 until n positive values have been inserted.
  int Last() const { return values_[n_ - 1]; }

 private:
  int n_;
  int values_[sha::kPowerLevels] = {};
};

// A bucket's sum is 64-bit, so that its share is taken from the true sum;
// until the shares are written it is kept in the bucket itself, its low
// half in the quantity field and its high half in the percentage field,
// which takes no memory of its own for however many buckets the host asks.
int64_t Wide(int32_t low, int32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(
                                   static_cast<uint32_t>(high))
                               << 32) |
                              static_cast<uint32_t>(low));
}

void SetWide(int32_t* low, int32_t* high, int64_t v) {
  const uint64_t u = static_cast<uint64_t>(v);
  *low = static_cast<int32_t>(static_cast<uint32_t>(u));
  *high = static_cast<int32_t>(static_cast<uint32_t>(u >> 32));
}

// The list needs at least one place and has ten.
int ClampN(int n) {
  if (n < 1) return 1;
  return ClampLevels(n);
}

}  // namespace

int MaxFilter(ModuleState& m, int n) {
  n = ClampN(n);
  int result = 1;
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID})
    for (int i = 0; i < sha::kPowerLevels; ++i) {
      const _sha_index* level = book::LevelOf(m, VisiblePrice(m, side, i));
      if (level == nullptr) continue;
      TopN top(n);
      top.InsertLevel(*level);
      if (top.Last() > result) result = top.Last();
    }
  return result;
}

int MaxBold(ModuleState& m, int n, int side) {
  n = ClampN(n);
  side = side == SHA_SIDE_ASK ? SHA_SIDE_ASK : SHA_SIDE_BID;
  int result = 1;
  TopN top(n);
  for (int i = 0; i < sha::kPowerLevels; ++i) {
    const _sha_index* level = book::LevelOf(m, VisiblePrice(m, side, i));
    if (level == nullptr) continue;
    top.InsertLevel(*level);
    if (top.Last() > result) result = top.Last();
  }
  return result;
}

int Distribution(ModuleState& m, const int* bounds, int n, SHA_DIST_ITEM* out) {
  if (n < 0) return n + 1;
  if (n == INT32_MAX) return 0;  // no caller array has room for n+1
  std::memset(out, 0, sizeof(SHA_DIST_ITEM) * (static_cast<size_t>(n) + 1));
  int64_t total[2] = {0, 0};
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID}) {
    const int s = side == SHA_SIDE_ASK ? 0 : 1;
    for (int i = 0; i < sha::kPowerLevels; ++i) {
      const _sha_index* level = book::LevelOf(m, VisiblePrice(m, side, i));
      if (level == nullptr) continue;
      const int cnt = EntryCount(*level);
      for (int k = 0; k < cnt; ++k) {
        const int v = level->detail[k].qty;
        if (v <= 0) continue;
        int b = 0;
        while (b < n && bounds[b] < v) ++b;
        SHA_DIST_ITEM& item = out[b];
        int32_t& vol = side == SHA_SIDE_ASK ? item.medo_vol : item.mesu_vol;
        int32_t& high = side == SHA_SIDE_ASK ? item.medo_pct : item.mesu_pct;
        int32_t& cnt_field =
            side == SHA_SIDE_ASK ? item.medo_cnt : item.mesu_cnt;
        SetWide(&vol, &high, Wide(vol, high) + v);
        cnt_field = Saturate32(static_cast<int64_t>(cnt_field) + 1);
        total[s] += v;
      }
    }
  }
  for (int b = 0; b <= n; ++b) {
    SHA_DIST_ITEM& item = out[b];
    const int64_t ask = Wide(item.medo_vol, item.medo_pct);
    const int64_t bid = Wide(item.mesu_vol, item.mesu_pct);
    item.medo_vol = Saturate32(ask);
    item.mesu_vol = Saturate32(bid);
    item.medo_pct = WholePercent(ask, total[0]);
    item.mesu_pct = WholePercent(bid, total[1]);
  }
  return n + 1;
}

}  // namespace sha::flow
