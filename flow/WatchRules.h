// The rules of a module's flow watches, stated once: what the tests check
// and what the sanitizer build checks after its calls.
#pragma once

#include <cstddef>

#include "orderbook/ModuleState.h"

namespace sha::flow {

// The rule a host may break: a watch's filter field, which hosts may write
// through the record (the watch then counts by it from the next packet),
// names the filter it is kept under.
enum WatchRules : unsigned {
  kWatchLists = 0,
  kFilterRule = 1,
  kEveryWatchRule = kFilterRule,
};

// Whether the module's watches keep the rules: one watch per filter (of 1
// or more; with kFilterRule the watch saying the same), each reachable
// through a registration; its list counts within their lists; one
// registration per (filter, handle), naming the watch of its filter. A
// watch of fed_code, the code the module is registered and its packets come
// under, has its per-price records aligned with the table. A watch of
// another code (opened while the module held a block loaded from another
// instrument, or its code written by a host) has those records neither
// written nor moved by those packets, so only the next block load puts
// them back on the table. A module without watch lists holds. When a rule
// is broken and why is given, the first broken one is written into why
// (size bytes).
bool WatchesHold(const ModuleState& module, int fed_code, unsigned rules,
                 char* why = nullptr, std::size_t size = 0);

}  // namespace sha::flow
