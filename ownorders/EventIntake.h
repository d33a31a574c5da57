// The host's real-time reports on the user's own orders, applied to the
// open-order registry, the timing lists and the modules' pending own
// cancellations.
#pragma once

#include "base/Quantities.h"
#include "ownorders/Ledger.h"
#include "sha.h"

namespace sha::own {

// One real-time event (accepted, executed, amend or cancel confirmed,
// rejected); a code at or below the floor, or a null event, changes nothing.
void ApplyEvent(const Ledger& l, SHA_REAL_INFO* event);

// An accepted order joins the registry, first seen at time; a number
// already there or a price of 0 is not added.
void AddOpenOrder(const Ledger& l, SHA_REAL_INFO* event, Hhmmss time);

// An order as sent, and its acceptance, which takes the oldest sent order
// and its first quote time and clears the order's pending own
// cancellation. A full list of either kind drops its oldest record for the
// new one.
void AddSentOrder(const Ledger& l, SHA_REAL_INFO* event);
void AddAcceptance(const Ledger& l, SHA_REAL_INFO* event);

// Takes the acceptance records a real-time event answers; gives the first
// quote time they held, or 0.
int MatchAcceptance(const Ledger& l, SHA_REAL_INFO* event);

// The pending own cancellation of the order an amendment or cancellation
// names (org_ord_no), with its tracked queue times, handed to its module;
// and its withdrawal.
void PendOwnCancel(const Ledger& l, SHA_REAL_INFO* event);
void WithdrawOwnCancel(const Ledger& l, SHA_REAL_INFO* event);

}  // namespace sha::own
