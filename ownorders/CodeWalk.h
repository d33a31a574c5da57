// Visiting the registered orders of one instrument in registry order.
#pragma once

#include "engine/ShaEngine.h"

namespace sha::own {

// f must not add or remove registry records.
template <typename F>
void ForEachOfCode(TShaEngine& engine, int code, F&& f) {
  if (engine.m_micheIndex.Enabled()) {
    if (const auto* group = engine.m_micheIndex.Of(code, *engine.m_pMiche))
      for (SHA_MICHE_INFO* rec : *group) f(rec);
    return;
  }
  for (int i = 0; i < engine.m_pMiche->Count; ++i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(engine.m_pMiche->GetItem(i));
    if (rec != nullptr && rec->code == code) f(rec);
  }
}

// Every mutator of the registry ends here.
inline void RegistryChanged(TShaEngine& engine) {
  engine.m_micheIndex.Rebuild(*engine.m_pMiche);
}

}  // namespace sha::own
