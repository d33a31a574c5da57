// The steps of an own-order change that belong to the layer above (the
// queue-position estimate). The engine lends them with the ledger, so
// ownorders/ never calls up into them.
#pragma once

#include "base/Capacity.h"
#include "base/Quantities.h"
#include "sha.h"

namespace sha::own {

struct Ledger;

// The code a registry change names when it may have touched the orders of
// more than one instrument (a load, an account cleared): no order has it.
constexpr Code kEveryCode = kCodeFloor;

struct OwnOrderHooks {
  // What the steps act on; the steps are skipped while it is null.
  void* target = nullptr;
  // After every change of the open-order registry; live when a real-time
  // event made it, so an order new to the registry has just been queued.
  // code: the only instrument whose orders it added, changed or removed,
  // or kEveryCode.
  void (*registry_changed)(void* target, const Ledger& l, bool live,
                           Code code) = nullptr;
  // Before an open order's remaining quantity drops by an execution of qty.
  void (*order_filled)(void* target, const SHA_MICHE_INFO* rec,
                       Qty qty) = nullptr;
};

}  // namespace sha::own
