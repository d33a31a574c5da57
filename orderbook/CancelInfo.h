// The pending cancellations of the user's own orders, which the queue model
// consumes at the order's tracked position.
#pragma once

#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::book {

// The module owns the record from here on; a full list frees it, since no
// caller can take it back.
void AddOwnCancel(ModuleState& m, TLumenCancelInfo* info);

// Frees the first record of that account and order number, if any.
void DropOwnCancel(ModuleState& m, const char* account, int ord_no);

}  // namespace sha::book
