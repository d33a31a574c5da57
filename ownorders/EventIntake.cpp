// The host's real-time reports on the user's own orders, applied to the
// open-order registry, the timing lists and the modules' cancel-info lists.
#include <cstdlib>
#include <cstring>

#include "base/Capacity.h"
#include "base/Link.h"
#include "base/LogTexts.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/OrderRecords.h"

namespace {

using sha::own::OfAccount;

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

// Index of the last registry record of the account with that number.
int FindFromBack(const TzList& list, const char* account, int ord_no) {
  for (int i = list.Count - 1; i >= 0; --i) {
    SHA_MICHE_INFO* rec = At(list, i);
    if (rec != nullptr && rec->ord_no == ord_no && OfAccount(rec, account))
      return i;
  }
  return -1;
}

// Releasing a registry record: unlinked, freed with its trace, slot gone.
void ReleaseAt(TShaEngine& engine, int index) {
  SHA_MICHE_INFO* rec = At(*engine.m_pMiche, index);
  engine.ResetHogaLumenLink(rec);
  sha::own::FreeRecord(rec);
  engine.m_pMiche->Delete(index);
}

}  // namespace

void TShaEngine::SetReal(SHA_REAL_INFO* event) {
  if (event == nullptr || event->code <= sha::kCodeFloor) return;
  const SHA_REAL_INFO& e = *event;
  const bool chegyul = IsGubun(e, sha::text::kGubunChegyul);
  if (GetMicheByJumNo(e.account, e.ord_no) != nullptr && !chegyul) return;
  if (GetMicheByOrgJumNo(e.account, e.ord_no) != nullptr) return;
  const int t = e.rcv_time;
  const EventTexts texts(e);
  const bool fresh = e.order_gubun == 1 || e.order_gubun == 2;

  if (IsGubun(e, sha::text::kGubunJubsu) && fresh) {
    AddMiche(event, t);
    LogWrite(sha::text::kRealJubsu, texts.gubun, e.order_gubun, e.code,
             e.ord_no, e.rcv_time, e.che_remn_qty, e.price, e.order_qty,
             e.jj_qty, texts.buy_sell_tp);
    m_pMiche->Sort();
  } else if (chegyul) {
    for (int i = 0; i < m_pMiche->Count; ++i) {
      SHA_MICHE_INFO* rec = At(*m_pMiche, i);
      if (rec == nullptr || rec->ord_no != e.ord_no ||
          !OfAccount(rec, e.account) || rec->last_che_time == e.rcv_time)
        continue;
      rec->che_remn_qty = sha::own::Sub32(rec->che_remn_qty, e.che_qty);
      rec->last_che_time = e.rcv_time;
      if (rec->che_remn_qty > 0) break;
      LogWrite(sha::text::kRealChegyul, texts.gubun, e.order_gubun, e.code,
               e.ord_no, e.rcv_time, e.price, e.che_qty, rec->che_remn_qty);
      ReleaseAt(*this, i);
      break;
    }
  } else if (IsGubun(e, sha::text::kGubunHwakin) &&
             (e.order_gubun == 3 || e.order_gubun == 4)) {
    const bool amend = e.order_gubun == 3;
    const int at = FindFromBack(*m_pMiche, e.account, e.org_ord_no);
    if (at >= 0) {
      SHA_MICHE_INFO* rec = At(*m_pMiche, at);
      SetCancelInfo(event);
      rec->che_remn_qty = sha::own::Sub32(rec->che_remn_qty, e.order_qty);
      const bool whole = rec->che_remn_qty == 0;
      const char* line = amend ? (whole ? sha::text::kRealFullAmend
                                        : sha::text::kRealPartAmend)
                               : (whole ? sha::text::kRealFullCancel
                                        : sha::text::kRealPartCancel);
      if (!whole) {
        // What is left is no longer the quantity that was captured. The
        // link stays, so the presumed time becomes that of the entry it
        // names: a reload finds the entry again by it.
        SHA_TRACE_INFO* tr = sha::link::Trace(rec);
        if (tr != nullptr && tr->pos_kind == 2) {
          tr->pos_kind = 1;
          if (tr->track_state == 1) tr->presume_time = tr->capture_time;
        }
      }
      LogWrite(line, texts.gubun, e.order_gubun, rec->code, rec->ord_no,
               rec->rcv_time, rec->price, e.order_qty, rec->che_remn_qty);
      if (whole) ReleaseAt(*this, at);
    }
    if (amend) {
      AddMiche(event, t);
      m_pMiche->Sort();
      LogWrite(sha::text::kRealAmendJubsu, texts.gubun, e.order_gubun, e.code,
               e.ord_no, e.rcv_time, e.che_remn_qty, e.price, e.order_qty,
               e.jj_qty, texts.buy_sell_tp);
    }
  } else if (IsGubun(e, sha::text::kGubunGeobu) && fresh) {
    const int at = FindFromBack(*m_pMiche, e.account, e.org_ord_no);
    if (at >= 0) {
      SetCancelInfo(event);
      ReleaseAt(*this, at);
    }
  }
  sha::own::RegistryChanged(*this);
}

void TShaEngine::AddMiche(SHA_REAL_INFO* event, int time) {
  if (event == nullptr) return;
  if (FindFromBack(*m_pMiche, event->account, event->ord_no) >= 0) return;
  if (event->price == 0) return;
  sha::own::Append(*m_pMiche, sha::own::MakeFromEvent(*this, *event,
                                                      event->order_qty, time));
  sha::own::RegistryChanged(*this);
}

void TShaEngine::AddOrder(SHA_REAL_INFO* event) {
  if (event == nullptr) return;
  if (event->org_ord_no >= 0) SetCancelInfo(event);
  sha::own::Append(*m_pOrder, sha::own::MakeFromEvent(*this, *event,
                                                      event->che_remn_qty, 0));
}

void TShaEngine::AddJubsu(SHA_REAL_INFO* event) {
  if (event == nullptr || m_pOrder->Count == 0) return;
  int s = 0;
  if (SHA_MICHE_INFO* first = At(*m_pOrder, 0))
    s = first->inspect_time;
  else
    m_pOrder->Delete(0);
  DeleteCancelInfo(event);
  sha::own::Append(*m_pJubsu, sha::own::MakeFromEvent(*this, *event,
                                                      event->che_remn_qty, s));
}

int TShaEngine::UpdateJubsuByRealData(SHA_REAL_INFO* event) {
  if (event == nullptr) return 0;
  const SHA_REAL_INFO& e = *event;
  const bool hwakin = IsGubun(e, sha::text::kGubunHwakin);
  if (IsGubun(e, sha::text::kGubunJubsu) || (hwakin && e.order_gubun == 4)) {
    for (int i = m_pJubsu->Count - 1; i >= 0; --i) {
      SHA_MICHE_INFO* rec = At(*m_pJubsu, i);
      if (rec == nullptr || rec->ord_no != e.ord_no ||
          !OfAccount(rec, e.account))
        continue;
      const int r = rec->inspect_time;
      sha::own::FreeRecord(rec);
      m_pJubsu->Delete(i);
      return r;
    }
    return 0;
  }
  if ((hwakin && e.order_gubun == 3) || IsGubun(e, sha::text::kGubunGeobu)) {
    int r = 0;
    for (int i = m_pJubsu->Count - 1; i >= 0; --i) {
      SHA_MICHE_INFO* rec = At(*m_pJubsu, i);
      if (rec == nullptr || !OfAccount(rec, e.account) ||
          (rec->ord_no != e.org_ord_no && rec->ord_no != e.ord_no))
        continue;
      if (rec->order_qty > 0) r = rec->inspect_time;
      sha::own::FreeRecord(rec);
      m_pJubsu->Delete(i);
    }
    return r;
  }
  return 0;
}

void TShaEngine::SetCancelInfo(SHA_REAL_INFO* event) {
  if (event == nullptr) return;
  TStockHogaModule* module = GetSHAModule(event->code);
  if (module == nullptr) return;
  SHA_MICHE_INFO* rec = GetMicheByJumNo(event->account, event->org_ord_no);
  if (rec == nullptr) return;
  auto* info =
      static_cast<TLumenCancelInfo*>(std::calloc(1, sizeof(TLumenCancelInfo)));
  if (info == nullptr) return;
  info->code = event->code;
  info->price = rec->price;
  std::memcpy(info->account, event->account, sha::kAccountLen);
  info->ord_no = event->org_ord_no;
  info->order_qty = rec->order_qty;
  info->req_qty = event->order_qty;
  if (const SHA_TRACE_INFO* t = sha::link::Trace(rec)) {
    info->seq_time = t->seq_time;
    info->presume_time = t->presume_time;
    info->capture_time = t->capture_time;
  }
  module->AddCancelInfo(info);
}

void TShaEngine::DeleteCancelInfo(SHA_REAL_INFO* event) {
  if (event == nullptr) return;
  if (TStockHogaModule* module = GetSHAModule(event->code))
    module->DeleteCancelInfo(event->account, event->ord_no);
}
