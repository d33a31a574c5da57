#include "orderbook/QueueDetail.h"

#include <cstdlib>
#include <cstring>

#include "base/Capacity.h"
#include "base/Link.h"
#include "base/Wrap32.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/LevelMarks.h"

namespace sha::book {
namespace {

// Takes up to qty from the head; whatever the queue cannot cover is
// dropped, since the display is the authority on what is left.
void TakeFromHead(_sha_index& level, int qty) {
  int n = EntryCount(level);
  while (qty > 0 && n > 0) {
    _sha_detail& head = level.detail[n - 1];
    if (qty < head.qty) {
      head.qty = Sub32(head.qty, qty);
      level.total_qty = Sub32(level.total_qty, qty);
      break;
    }
    qty = Sub32(qty, head.qty);
    level.total_qty = Sub32(level.total_qty, head.qty);
    head.qty = 0;
    link::Release(head);
    --n;
    level.lump_flag = 0;
  }
  level.detail_cnt = n;
}

// The entry where a pending own cancellation stands: the oldest one queued
// at or after the order's captured or presumed time. A time of 0 was never
// recorded and takes no part: matched as a time, it would name the head,
// cutting someone else's quantity while the order's own entry stayed.
int FindOwnEntry(const _sha_index& level, int n, const TLumenCancelInfo& info) {
  for (int k = n - 1; k >= 0; --k) {
    const int t = level.detail[k].time;
    const bool captured = info.capture_time != 0 && info.capture_time <= t;
    const bool presumed = info.presume_time != 0 && t >= info.presume_time;
    if (captured || presumed) return k;
  }
  return -1;
}

}  // namespace

int QueueNew(_sha_index* level, int qty, int time) {
  if (level == nullptr || qty <= 0) return -1;
  int n = EntryCount(*level);
  if (n == kDetailCount) {
    // No room for one more: the two oldest become one lump whose orders
    // can no longer be told apart.
    _sha_detail& head = level->detail[n - 1];
    _sha_detail& next = level->detail[n - 2];
    next.qty = Add32(next.qty, head.qty);
    link::Release(head);
    link::Release(next);
    n = kDetailCount - 1;
    level->lump_flag = 1;
    level->lump_qty = next.qty;
  }
  std::memmove(&level->detail[1], &level->detail[0],
               sizeof(_sha_detail) * static_cast<std::size_t>(n));
  level->detail[0] = _sha_detail{};
  level->detail[0].qty = qty;
  level->detail[0].time = time;
  level->total_qty = Add32(level->total_qty, qty);
  level->detail_cnt = n + 1;
  return 1;
}

int QueueNewMarked(ModuleState& m, _sha_index* level, int qty, int time) {
  const int r = QueueNew(level, qty, time);
  if (r == 1) {
    RaiseMark(MarkOfLevel(m, level), *level);
    ReachLevel(m, level);
  }
  return r;
}

int Execute(_sha_index* level, int qty) {
  if (level == nullptr || EntryCount(*level) <= 0 || qty <= 0) return -1;
  TakeFromHead(*level, qty);
  return 1;
}

int Cancel(ModuleState& m, _sha_index* level, int qty) {
  if (level == nullptr || EntryCount(*level) <= 0 || qty <= 0) return -1;
  const int count = m.m_pCancelList == nullptr ? 0 : m.m_pCancelList->Count;
  for (int i = 0; i < count; ++i) {
    auto* info = static_cast<TLumenCancelInfo*>(m.m_pCancelList->GetItem(i));
    if (info == nullptr || info->price != level->price) continue;
    if (info->presume_time == 0 && info->capture_time == 0) continue;
    const int n = EntryCount(*level);
    const int k = FindOwnEntry(*level, n, *info);
    if (k < 0) continue;

    _sha_detail& e = level->detail[k];
    std::free(info);
    m.m_pCancelList->Delete(i);
    if (qty < e.qty) {
      e.qty = Sub32(e.qty, qty);
      level->total_qty = Sub32(level->total_qty, qty);
      link::Release(e);
      return 1;
    }
    qty = Sub32(qty, e.qty);
    level->total_qty = Sub32(level->total_qty, e.qty);
    link::Release(e);
    std::memmove(&level->detail[k], &level->detail[k + 1],
                 sizeof(_sha_detail) * static_cast<std::size_t>(n - 1 - k));
    level->detail[n - 1] = _sha_detail{};
    if (k == n - 1) level->lump_flag = 0;
    level->detail_cnt = n - 1;
    if (qty == 0) return 1;
    break;  // one own cancellation per call; the rest comes from the head
  }
  TakeFromHead(*level, qty);
  return 1;
}

}  // namespace sha::book
