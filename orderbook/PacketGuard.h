// The guard at the start of every analysis: only a packet of the module's
// own code is analysed; a null one or one of another code is logged and
// changes nothing.
#pragma once

#include "orderbook/ModuleState.h"

namespace sha::book {

// null_text is logged for a null packet, code_text (with the packet's code
// and the module's) for one of another code.
template <typename Packet>
bool Admits(const ModuleState& m, const Packet* p, const char* null_text,
            const char* code_text) {
  if (p == nullptr) {
    Log(m, "%s", null_text);
    return false;
  }
  if (p->code != m.m_code) {
    Log(m, code_text, p->code, m.m_code);
    return false;
  }
  return true;
}

}  // namespace sha::book
