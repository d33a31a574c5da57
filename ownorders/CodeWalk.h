// Visiting the registered orders of one instrument in registry order.
#pragma once

#include "base/Quantities.h"
#include "ownorders/Ledger.h"

namespace sha::own {

// f must not add or remove registry records.
template <typename F>
void ForEachOfCode(const Ledger& l, Code code, F&& f) {
  if (l.by_code->Enabled() && l.by_code->Serves(*l.open)) {
    if (const auto* group = l.by_code->Of(code, *l.open))
      for (SHA_MICHE_INFO* rec : *group) f(rec);
    return;
  }
  for (int i = 0; i < l.open->Count; ++i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(l.open->GetItem(i));
    if (rec != nullptr && rec->code == code) f(rec);
  }
}

// Every mutator of the registry ends here, so the index is current before
// the next quote and tracking allocates nothing; live when a real-time
// event made the change, so an order new to the registry has just been
// queued; code is the only instrument whose orders changed, or kEveryCode.
inline void RegistryChanged(const Ledger& l, bool live = false,
                            Code code = kEveryCode) {
  l.by_code->Sync(*l.open);
  if (l.hooks.target != nullptr)
    l.hooks.registry_changed(l.hooks.target, l, live, code);
}

}  // namespace sha::own
