#include "ownorders/QueueSearch.h"

#include "base/Capacity.h"
#include "base/Link.h"
#include "orderbook/LevelAccess.h"

namespace sha::own {

// Makes times subtractable: 90059 and 90100 differ by 41 as numbers but by 1 as seconds.
long long Secs(int t) {
  return static_cast<long long>(t / 10000) * 3600 + ((t / 100) % 100) * 60 +
         t % 100;
}

namespace {

constexpr int kBlock = 8;  // entries tested together

// First index in [from, n) whose entry satisfies test, else n. A level of a
// busy instrument holds hundreds of entries that are mostly passed over, so
// they are tested a block at a time without a branch per entry.
template <class Test>
int FirstWhere(const _sha_detail* d, int from, int n, Test test) {
  int i = from;
  for (; i + kBlock <= n; i += kBlock) {
    const _sha_detail* b = d + i;
    auto hit = [b, &test](int k) { return static_cast<unsigned>(test(b[k])); };
    // Written out: compilers keep a loop here, with its branch per entry.
    if (hit(0) | hit(1) | hit(2) | hit(3) | hit(4) | hit(5) | hit(6) | hit(7))
      break;
  }
  for (; i < n; ++i)
    if (test(d[i])) return i;
  return n;
}

}  // namespace

int StartIndex(const _sha_index& level, int t, StartKind* kind) {
  const int n = book::EntryCount(level);
  const int i = FirstWhere(level.detail, 0, n,
                           [t](const _sha_detail& e) { return e.time <= t; });
  if (i == n) {
    *kind = StartKind::kNone;
    return -1;
  }
  if (level.detail[i].time < t) {
    *kind = i == 0 ? StartKind::kNewestOlder : StartKind::kAt;
    return i - 1;
  }
  int k = i;
  while (k + 1 < n && level.detail[k + 1].time >= t) ++k;
  *kind = StartKind::kAt;
  return k;
}

// The record's field value is looked up once; the walk compares fields.
int LinkedAt(const _sha_index& level, const SHA_MICHE_INFO* rec) {
  const LinkId field = link::OrderField(rec);
  if (field == 0) return -1;
  const int n = book::EntryCount(level);
  const int i = FirstWhere(level.detail, 0, n, [field](const _sha_detail& e) {
    return link::Names(e, field);
  });
  return i == n ? -1 : i;
}

void Unlink(_sha_index& level, const SHA_MICHE_INFO* rec) {
  const LinkId field = link::OrderField(rec);
  if (field == 0) return;
  const int n = book::EntryCount(level);
  auto names = [field](const _sha_detail& e) { return link::Names(e, field); };
  for (int i = FirstWhere(level.detail, 0, n, names); i < n;
       i = FirstWhere(level.detail, i + 1, n, names))
    link::SetOrder(level.detail[i], nullptr);
}

}  // namespace sha::own
