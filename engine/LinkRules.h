// The rules of the two-way links between queue entries and own orders, and
// of the engine's order lists, stated once: what the tests check and what
// the sanitizer build checks after its calls.
#pragma once

#include <cstddef>

#include "engine/ShaEngine.h"

namespace sha::core {

// Whether the three order lists hold live records only, each listed once
// with a live trace of its own, and every link of an entry in use names a
// live registered order, of that entry's own level, linked from that entry
// only, whose trace says it is linked there, at that entry's time; no
// entry past detail_cnt holds a link. settled (right after a tracking run;
// a zeroed level leaves orders claiming a link until the next one): also
// every registered order of a module that says it is linked is linked.
// When a rule is broken and why is given, the first broken one is written
// into why (size bytes). Memory for the check's sorting that cannot be had
// passes it.
bool LinksHold(const TShaEngine& engine, bool settled, char* why = nullptr,
               std::size_t size = 0);

}  // namespace sha::core
