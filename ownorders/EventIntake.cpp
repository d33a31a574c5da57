#include "ownorders/EventIntake.h"

#include <cstring>

#include "base/Capacity.h"
#include "base/LogTexts.h"
#include "orderbook/CancelInfo.h"
#include "ownorders/EventTexts.h"
#include "ownorders/OpenOrders.h"
#include "ownorders/OrderRecords.h"

namespace sha::own {
namespace {

SHA_MICHE_INFO* At(const TzList& list, int i) {
  return static_cast<SHA_MICHE_INFO*>(list.GetItem(i));
}

// Event kinds are compared with their terminator, inside the 7-byte field.
template <std::size_t N>
bool IsGubun(const SHA_REAL_INFO& e, const char (&kind)[N]) {
  // The bound keeps memcmp from reading past the field, and counting the terminator means a longer
  // kind that merely starts with the same letters does not match.
  static_assert(N <= sizeof e.gubun, "kind wider than its field");
  return std::memcmp(e.gubun, kind, N) == 0;
}

// Releasing an acceptance: slot gone, the index told, freed with its trace.
void DeleteAcceptedAt(const Ledger& l, int index) {
  SHA_MICHE_INFO* rec = At(*l.accepted, index);
  l.accepted->Delete(index);
  l.accepted_waiting->Removed(*l.accepted, rec);
  FreeRecord(rec);
}

}  // namespace

// The kind is all this decides: each kind's operation is the registry's,
// complete in itself, so an event goes down once through the registry to
// its records and their tracking, and never comes back here.
void ApplyEvent(const Ledger& l, SHA_REAL_INFO* event) {
  if (event == nullptr || IsRefusedCode(event->code)) return;
  const SHA_REAL_INFO& e = *event;
  const EventTexts texts(e);
  const bool fresh =
      e.order_gubun == SHA_ORDER_NEW || e.order_gubun == SHA_ORDER_NEW2;
  if (IsGubun(e, text::kGubunJubsu) && fresh)
    AcceptOrder(l, event, texts);
  else if (IsGubun(e, text::kGubunChegyul))
    FillOrder(l, e, texts);
  else if (IsGubun(e, text::kGubunHwakin) &&
           (e.order_gubun == SHA_ORDER_AMEND ||
            e.order_gubun == SHA_ORDER_CANCEL))
    ConfirmChange(l, event, e.order_gubun == SHA_ORDER_AMEND, texts);
  else if (IsGubun(e, text::kGubunGeobu) && fresh)
    RejectOrder(l, event);
  else
    NoteEvent(l, e);
}

void AddSentOrder(const Ledger& l, SHA_REAL_INFO* event) {
  if (event == nullptr) return;
  if (event->org_ord_no >= 0) PendOwnCancel(l, event);
  AppendGivingWay(*l.sent, *l.sent_waiting,
                  MakeFromEvent(*event, event->che_remn_qty, 0));
}

// An acceptance answers the oldest order still waiting for one: it takes
// that order's first-quote time and the order with it, so the next
// acceptance answers the next order.
void AddAcceptance(const Ledger& l, SHA_REAL_INFO* event) {
  if (event == nullptr || l.sent->Count == 0) return;
  SHA_MICHE_INFO* oldest = At(*l.sent, 0);
  const int s = oldest != nullptr ? oldest->inspect_time : 0;
  l.sent->Delete(0);
  l.sent_waiting->Removed(*l.sent, oldest);
  FreeRecord(oldest);
  WithdrawOwnCancel(l, event);
  AppendGivingWay(*l.accepted, *l.accepted_waiting,
                  MakeFromEvent(*event, event->che_remn_qty, s));
}

int MatchAcceptance(const Ledger& l, SHA_REAL_INFO* event) {
  if (event == nullptr) return 0;
  const SHA_REAL_INFO& e = *event;
  const bool hwakin = IsGubun(e, text::kGubunHwakin);
  if (IsGubun(e, text::kGubunJubsu) ||
      (hwakin && e.order_gubun == SHA_ORDER_CANCEL)) {
    for (int i = l.accepted->Count - 1; i >= 0; --i) {
      SHA_MICHE_INFO* rec = At(*l.accepted, i);
      if (rec == nullptr || rec->ord_no != e.ord_no ||
          !OfAccount(rec, e.account))
        continue;
      const int r = rec->inspect_time;
      DeleteAcceptedAt(l, i);
      return r;
    }
    return 0;
  }
  if ((hwakin && e.order_gubun == SHA_ORDER_AMEND) ||
      IsGubun(e, text::kGubunGeobu)) {
    int r = 0;
    for (int i = l.accepted->Count - 1; i >= 0; --i) {
      SHA_MICHE_INFO* rec = At(*l.accepted, i);
      if (rec == nullptr || !OfAccount(rec, e.account) ||
          (rec->ord_no != e.org_ord_no && rec->ord_no != e.ord_no))
        continue;
      if (rec->order_qty > 0) r = rec->inspect_time;
      DeleteAcceptedAt(l, i);
    }
    return r;
  }
  return 0;
}

void WithdrawOwnCancel(const Ledger& l, SHA_REAL_INFO* event) {
  if (event == nullptr) return;
  if (ModuleState* module = ModuleOf(l, event->code))
    book::DropOwnCancel(*module, event->account, event->ord_no);
}

}  // namespace sha::own
