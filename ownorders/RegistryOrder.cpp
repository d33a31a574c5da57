#include "ownorders/RegistryOrder.h"

#include "sha.h"

namespace sha::own {
namespace {

int OrdNo(const TzList& registry, int i) {
  return static_cast<const SHA_MICHE_INFO*>(registry.GetItem(i))->ord_no;
}

}  // namespace

void KeepOrdered(TzList& registry, MicheIndex& index) {
  if (index.Ascending(registry)) return;  // the sort would move nothing
  if (!index.AscendingButLast(registry)) {
    registry.Sort();
    return;
  }
  const int last = registry.Count - 1;
  auto* rec = static_cast<SHA_MICHE_INFO*>(registry.GetItem(last));
  // The first record numbered higher: the ones before it stay where they
  // are, as under the sort.
  int lo = 0, hi = last;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (OrdNo(registry, mid) <= rec->ord_no)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The exchange sort reorders runs of equal numbers among those the record
  // passes; only the sort itself says how.
  for (int i = lo; i + 1 < last; ++i) {
    if (OrdNo(registry, i) == OrdNo(registry, i + 1)) {
      registry.Sort();
      return;
    }
  }
  registry.MoveItem(last, lo);
  index.MovedIntoOrder(registry, rec);
}

}  // namespace sha::own
