// The open-order registry: loading an account's list, with the hand-over
// of tracking from the records it replaces, lookups, listing and clearing.
// Accounts are 11 bytes compared byte for byte; a null account finds and
// changes nothing.
#pragma once

#include "base/Quantities.h"
#include "ownorders/EventTexts.h"
#include "ownorders/Ledger.h"
#include "sha.h"

namespace sha::own {

// Replaces the account's records with list (codes at or below the floor
// and prices <= 0 skipped), hands tracking over to the successors, and
// locates the account's orders that are not yet located.
void LoadAccount(const Ledger& l, const char* account, int list_cnt,
                 SHA_MICHE_INFO* list);

// What each kind of real-time event does to the registry, complete in
// itself: an event whose order number the registry already holds (an
// execution's excepted: every fill names it) or holds as an original order
// number changes nothing; every other ends in RegistryChanged, live. The
// intake (EventIntake.h) chooses the operation by the event's kind.
//
// An accepted new order joins the registry (AddOpenOrder), which is kept
// sorted by order number.
void AcceptOrder(const Ledger& l, SHA_REAL_INFO* event,
                 const EventTexts& texts);
// A new fill of an order reduces what is left of it, told first to the
// hooks; a finished order leaves the registry.
void FillOrder(const Ledger& l, const SHA_REAL_INFO& e,
               const EventTexts& texts);
// A confirmed amendment or cancellation reduces the order it names
// (org_ord_no), pending its own cancellation at its price; an order left
// with nothing leaves the registry; an amendment's new order joins it.
void ConfirmChange(const Ledger& l, SHA_REAL_INFO* event, bool amend,
                   const EventTexts& texts);
// A rejected order's original leaves the registry, pending its own
// cancellation first.
void RejectOrder(const Ledger& l, SHA_REAL_INFO* event);
// Any other event only tells the registry's followers.
void NoteEvent(const Ledger& l, const SHA_REAL_INFO& e);

// An accepted order joins the registry, first seen at time; a number
// already there or a price of 0 is not added.
void AddOpenOrder(const Ledger& l, SHA_REAL_INFO* event, Hhmmss time);

// The pending own cancellation of the order an amendment or cancellation
// names (org_ord_no), with its tracked queue times, handed to its module.
void PendOwnCancel(const Ledger& l, SHA_REAL_INFO* event);

// The first record of the account with that order number (FindOpen: null
// for a number <= 0) or with that original order number.
SHA_MICHE_INFO* FindOpen(const Ledger& l, const char* account, int ord_no);
SHA_MICHE_INFO* FindByOrdNo(const Ledger& l, const char* account, int ord_no);
SHA_MICHE_INFO* FindByOrgOrdNo(const Ledger& l, const char* account,
                               int ord_no);

// The level at the price of the account's order (FindByOrdNo), in the
// order's module, or null.
_sha_index* LevelOfOrder(const Ledger& l, const char* account, int ord_no);

// Up to 300 of the account's records into out, in registry order; how many.
int ListAccount(const Ledger& l, const char* account, SHA_MICHE_INFO** out);

// Releases the account's records.
void ClearAccount(const Ledger& l, const char* account);

// Where the index answers, these are constant time; each gives what a walk
// of the registry from index 0 (FindLastOrdNo: from its end) gives.
// The slot of the last record of the account with that order number, or -1.
int FindLastOrdNo(const Ledger& l, const char* account, int ord_no);
// The slot of the first record of the execution's account and order number
// that the execution is a new fill of, or -1. An execution in the same
// second as the record's last one is taken for that one delivered again,
// unless the host's own count proves it another fill.
int FindNewFill(const Ledger& l, const SHA_REAL_INFO& e);

// Appends a record to the registry (releasing it when the registry is
// full), and tells the index.
bool AppendOpen(const Ledger& l, SHA_MICHE_INFO* rec);
// Deletes a slot of the registry and tells the index; the record stays the
// caller's to release.
void DeleteOpenAt(const Ledger& l, int index);

int CountOpen(const Ledger& l);
// 1 once a list was loaded, else 0.
int WasLoaded(const Ledger& l);

}  // namespace sha::own
