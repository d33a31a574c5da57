#include "ownorders/QueueSearch.h"

#include "base/Capacity.h"
#include "base/Link.h"
#include "orderbook/LevelAccess.h"

namespace sha::own {

long long Secs(int t) {
  return static_cast<long long>(t / 10000) * 3600 + ((t / 100) % 100) * 60 +
         t % 100;
}

int StartIndex(const _sha_index& level, int t, StartKind* kind) {
  const int n = book::EntryCount(level);
  for (int i = 0; i < n; ++i) {
    const int et = level.detail[i].time;
    if (et > t) continue;
    if (et < t) {
      *kind = i == 0 ? StartKind::kNewestOlder : StartKind::kAt;
      return i - 1;
    }
    int k = i;
    while (k + 1 < n && level.detail[k + 1].time >= t) ++k;
    *kind = StartKind::kAt;
    return k;
  }
  *kind = StartKind::kNone;
  return -1;
}

int LinkedAt(const _sha_index& level, const SHA_MICHE_INFO* rec) {
  const int n = book::EntryCount(level);
  // Most entries link nothing: that is told without a lookup.
  for (int i = 0; i < n; ++i)
    if (link::HasLink(level.detail[i]) && link::Links(level.detail[i], rec))
      return i;
  return -1;
}

void Unlink(_sha_index& level, const SHA_MICHE_INFO* rec) {
  const int n = book::EntryCount(level);
  for (int i = 0; i < n; ++i)
    if (link::HasLink(level.detail[i]) && link::Links(level.detail[i], rec))
      link::SetOrder(level.detail[i], nullptr);
}

}  // namespace sha::own
