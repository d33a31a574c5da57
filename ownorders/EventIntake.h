// The host's real-time reports on the user's own orders, applied to the
// open-order registry, the timing lists and the modules' pending own
// cancellations.
#pragma once

#include "ownorders/Ledger.h"
#include "sha.h"

namespace sha::own {

// One real-time event (accepted, executed, amend or cancel confirmed,
// rejected), handed by its kind to the registry's operation for it
// (OpenOrders.h); a code at or below the floor, or a null event, changes
// nothing.
void ApplyEvent(const Ledger& l, SHA_REAL_INFO* event);

// An order as sent, and its acceptance, which takes the oldest sent order
// and its first quote time and clears the order's pending own
// cancellation. A full list of either kind drops its oldest record for the
// new one.
void AddSentOrder(const Ledger& l, SHA_REAL_INFO* event);
void AddAcceptance(const Ledger& l, SHA_REAL_INFO* event);

// Takes the acceptance records a real-time event answers; gives the first
// quote time they held, or 0.
int MatchAcceptance(const Ledger& l, SHA_REAL_INFO* event);

// The withdrawal of the pending own cancellation an acceptance answers
// (its pending is OpenOrders.h's PendOwnCancel).
void WithdrawOwnCancel(const Ledger& l, SHA_REAL_INFO* event);

}  // namespace sha::own
