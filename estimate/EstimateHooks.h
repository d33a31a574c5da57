// How the estimate learns of own orders: the steps it lends ownorders/
// through the ledger.
#pragma once

#include "estimate/QueueEstimate.h"
#include "ownorders/OwnOrderHooks.h"

namespace sha::est {

// The registry's changes and the orders' fills, into estimate.
own::OwnOrderHooks HooksOf(Estimator& estimate);

}  // namespace sha::est
