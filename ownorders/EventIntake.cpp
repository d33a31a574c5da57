#include "ownorders/EventIntake.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/Capacity.h"
#include "base/Link.h"
#include "base/LogTexts.h"
#include "base/Wrap32.h"
#include "orderbook/CancelInfo.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/MicheRegistry.h"
#include "ownorders/OrderRecords.h"
#include "ownorders/RegistryOrder.h"
#include "ownorders/Tracking.h"

namespace sha::own {
namespace {

SHA_MICHE_INFO* At(const TzList& list, int i) {
  return static_cast<SHA_MICHE_INFO*>(list.GetItem(i));
}

// Event kinds are compared with their terminator, inside the 7-byte field.
template <std::size_t N>
bool IsGubun(const SHA_REAL_INFO& e, const char (&kind)[N]) {
  static_assert(N <= sizeof e.gubun, "kind wider than its field");
  return std::memcmp(e.gubun, kind, N) == 0;
}

// Texts the host may fail to terminate are printed from terminated copies.
struct EventTexts {
  explicit EventTexts(const SHA_REAL_INFO& e) {
    std::memcpy(gubun, e.gubun, sizeof e.gubun);
    gubun[sizeof e.gubun] = '\0';
    std::memcpy(buy_sell_tp, e.buy_sell_tp, sizeof e.buy_sell_tp);
    buy_sell_tp[sizeof e.buy_sell_tp] = '\0';
  }
  char gubun[sizeof(SHA_REAL_INFO::gubun) + 1];
  char buy_sell_tp[sizeof(SHA_REAL_INFO::buy_sell_tp) + 1];
};

// Releasing an acceptance: slot gone, the index told, freed with its trace.
void DeleteAcceptedAt(const Ledger& l, int index) {
  SHA_MICHE_INFO* rec = At(*l.accepted, index);
  l.accepted->Delete(index);
  l.accepted_waiting->Removed(*l.accepted, rec);
  FreeRecord(rec);
}

// Releasing a registry record: unlinked, slot gone, freed with its trace.
void ReleaseAt(const Ledger& l, int index) {
  SHA_MICHE_INFO* rec = At(*l.open, index);
  Unlocate(l, rec);
  DeleteOpenAt(l, index);
  FreeRecord(rec);
}

}  // namespace

void ApplyEvent(const Ledger& l, SHA_REAL_INFO* event) {
  if (event == nullptr || IsRefusedCode(event->code)) return;
  const SHA_REAL_INFO& e = *event;
  const bool chegyul = IsGubun(e, text::kGubunChegyul);
  if (FindByOrdNo(l, e.account, e.ord_no) != nullptr && !chegyul) return;
  if (FindByOrgOrdNo(l, e.account, e.ord_no) != nullptr) return;
  const int t = e.rcv_time;
  const EventTexts texts(e);
  const bool fresh =
      e.order_gubun == SHA_ORDER_NEW || e.order_gubun == SHA_ORDER_NEW2;
  // The instrument whose orders the event changes: the event's, unless the
  // order it names was registered under another code.
  Code changed = e.code;

  if (IsGubun(e, text::kGubunJubsu) && fresh) {
    AddOpenOrder(l, event, t);
    Log(l, text::kRealJubsu, texts.gubun, e.order_gubun, e.code, e.ord_no,
        e.rcv_time, e.che_remn_qty, e.price, e.order_qty, e.jj_qty,
        texts.buy_sell_tp);
    KeepOrdered(*l.open, *l.by_code);
  } else if (chegyul) {
    const int i = FindNewFill(l, e);
    if (i >= 0) {
      SHA_MICHE_INFO* rec = At(*l.open, i);
      if (rec->code != changed) changed = kEveryCode;
      if (l.hooks.target != nullptr)
        l.hooks.order_filled(l.hooks.target, rec, e.che_qty);
      rec->che_remn_qty = Sub32(rec->che_remn_qty, e.che_qty);
      rec->last_che_time = e.rcv_time;
      if (rec->che_remn_qty <= 0) {
        Log(l, text::kRealChegyul, texts.gubun, e.order_gubun, e.code,
            e.ord_no, e.rcv_time, e.price, e.che_qty, rec->che_remn_qty);
        ReleaseAt(l, i);
      }
    }
  } else if (IsGubun(e, text::kGubunHwakin) &&
             (e.order_gubun == SHA_ORDER_AMEND ||
              e.order_gubun == SHA_ORDER_CANCEL)) {
    const bool amend = e.order_gubun == SHA_ORDER_AMEND;
    const int at = FindLastOrdNo(l, e.account, e.org_ord_no);
    if (at >= 0) {
      SHA_MICHE_INFO* rec = At(*l.open, at);
      if (rec->code != changed) changed = kEveryCode;
      PendOwnCancel(l, event);
      rec->che_remn_qty = Sub32(rec->che_remn_qty, e.order_qty);
      const bool whole = rec->che_remn_qty == 0;
      const char* line =
          amend ? (whole ? text::kRealFullAmend : text::kRealPartAmend)
                : (whole ? text::kRealFullCancel : text::kRealPartCancel);
      if (!whole) {
        // What is left is no longer the quantity that was captured. The
        // link stays, so the presumed time becomes that of the entry it
        // names: a reload finds the entry again by it.
        SHA_TRACE_INFO* tr = link::Trace(rec);
        if (tr != nullptr && tr->pos_kind == SHA_POS_CAPTURED) {
          tr->pos_kind = SHA_POS_PRESUMED;
          if (tr->track_state == SHA_TRACK_LINKED)
            tr->presume_time = tr->capture_time;
        }
      }
      Log(l, line, texts.gubun, e.order_gubun, rec->code, rec->ord_no,
          rec->rcv_time, rec->price, e.order_qty, rec->che_remn_qty);
      if (whole) ReleaseAt(l, at);
    }
    if (amend) {
      AddOpenOrder(l, event, t);
      KeepOrdered(*l.open, *l.by_code);
      Log(l, text::kRealAmendJubsu, texts.gubun, e.order_gubun, e.code,
          e.ord_no, e.rcv_time, e.che_remn_qty, e.price, e.order_qty, e.jj_qty,
          texts.buy_sell_tp);
    }
  } else if (IsGubun(e, text::kGubunGeobu) && fresh) {
    const int at = FindLastOrdNo(l, e.account, e.org_ord_no);
    if (at >= 0) {
      if (At(*l.open, at)->code != changed) changed = kEveryCode;
      PendOwnCancel(l, event);
      ReleaseAt(l, at);
    }
  }
  RegistryChanged(l, true, changed);
}

void AddOpenOrder(const Ledger& l, SHA_REAL_INFO* event, int time) {
  if (event == nullptr) return;
  if (FindByOrdNo(l, event->account, event->ord_no) != nullptr) return;
  if (event->price == 0) return;
  AppendOpen(l, MakeFromEvent(*event, event->order_qty, time));
  RegistryChanged(l, true, event->code);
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

void PendOwnCancel(const Ledger& l, SHA_REAL_INFO* event) {
  if (event == nullptr) return;
  ModuleState* module = ModuleOf(l, event->code);
  if (module == nullptr) return;
  SHA_MICHE_INFO* rec = FindByOrdNo(l, event->account, event->org_ord_no);
  if (rec == nullptr) return;
  auto* info =
      static_cast<TLumenCancelInfo*>(std::calloc(1, sizeof(TLumenCancelInfo)));
  if (info == nullptr) return;
  info->code = event->code;
  info->price = rec->price;
  std::memcpy(info->account, event->account, kAccountLen);
  info->ord_no = event->org_ord_no;
  info->order_qty = rec->order_qty;
  info->req_qty = event->order_qty;
  if (const SHA_TRACE_INFO* t = link::Trace(rec)) {
    info->seq_time = t->seq_time;
    info->presume_time = t->presume_time;
    info->capture_time = t->capture_time;
  }
  book::AddOwnCancel(*module, info);
}

void WithdrawOwnCancel(const Ledger& l, SHA_REAL_INFO* event) {
  if (event == nullptr) return;
  if (ModuleState* module = ModuleOf(l, event->code))
    book::DropOwnCancel(*module, event->account, event->ord_no);
}

}  // namespace sha::own
