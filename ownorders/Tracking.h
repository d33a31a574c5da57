// Locating the user's own orders in the rebuilt queues: presumed from the
// order's time, then captured at an entry of exactly the order's quantity
// within 10 seconds of it.
#pragma once

#include "base/Quantities.h"
#include "orderbook/ModuleState.h"
#include "ownorders/Ledger.h"
#include "sha.h"

namespace sha::own {

// The first quote time of the code's orders and acceptances not yet
// stamped.
void StampFirstQuote(const Ledger& l, Code code, Hhmmss time);

// Locates the code's open orders in its module: those not located (or
// whose entry is gone) are presumed afresh, then presumed ones are
// captured where they can be.
void Track(const Ledger& l, Code code);

// One order in one module: presumed from its first quote time, and
// captured at an entry of its quantity.
void Presume(const Ledger& l, SHA_MICHE_INFO* rec, ModuleState* module);
void Capture(SHA_MICHE_INFO* rec, ModuleState* module);

// Clears every entry's link to the order at its price, leaving its trace.
void Unlocate(const Ledger& l, SHA_MICHE_INFO* rec);

// Marks every open order of the code as not located (its module goes).
void MarkUnlocated(const Ledger& l, Code code);

}  // namespace sha::own
