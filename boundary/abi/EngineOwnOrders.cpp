// The engine's own-order members, each forwarding to ownorders/ with the
// engine's own-order state lent as a ledger (engine/EngineLedger.cpp).
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/EventIntake.h"
#include "ownorders/OpenOrders.h"
#include "ownorders/OrderRecords.h"
#include "ownorders/RemainVolume.h"
#include "ownorders/Tracking.h"

namespace own = sha::own;
using sha::LedgerOf;

// ---- own-order lists ----
void TShaEngine::ClearList(TzList* list) { own::FreeRecords(list); }
// The result is 0 whatever happens, so it does not tell how many orders of the code were marked.
int TShaEngine::TraceClear(int code) {
  own::MarkUnlocated(LedgerOf(*this), code);
  return 0;
}

// ---- own-order events ----
void TShaEngine::SetReal(SHA_REAL_INFO* event) {
  own::ApplyEvent(LedgerOf(*this), event);
}
void TShaEngine::AddMiche(SHA_REAL_INFO* event, int time) {
  own::AddOpenOrder(LedgerOf(*this), event, time);
}
void TShaEngine::AddOrder(SHA_REAL_INFO* event) {
  own::AddSentOrder(LedgerOf(*this), event);
}
void TShaEngine::AddJubsu(SHA_REAL_INFO* event) {
  own::AddAcceptance(LedgerOf(*this), event);
}
// Unlike the other event members, this one hands a result back to its caller.
int TShaEngine::UpdateJubsuByRealData(SHA_REAL_INFO* event) {
  return own::MatchAcceptance(LedgerOf(*this), event);
}
void TShaEngine::SetCancelInfo(SHA_REAL_INFO* event) {
  own::PendOwnCancel(LedgerOf(*this), event);
}
void TShaEngine::DeleteCancelInfo(SHA_REAL_INFO* event) {
  own::WithdrawOwnCancel(LedgerOf(*this), event);
}

// ---- open-order registry ----
void TShaEngine::SetMiche(const char* account, int list_cnt,
                          SHA_MICHE_INFO* list) {
  own::LoadAccount(LedgerOf(*this), account, list_cnt, list);
}
// This lookup and the two below take the same arguments and return the same type, differing only
// in the search they call, so the compiler will not notice if one is used in place of another.
SHA_MICHE_INFO* TShaEngine::GetMiche(const char* account, int ord_no) {
  return own::FindOpen(LedgerOf(*this), account, ord_no);
}
SHA_MICHE_INFO* TShaEngine::GetMicheByJumNo(const char* account, int ord_no) {
  return own::FindByOrdNo(LedgerOf(*this), account, ord_no);
}
SHA_MICHE_INFO* TShaEngine::GetMicheByOrgJumNo(const char* account,
                                               int ord_no) {
  return own::FindByOrgOrdNo(LedgerOf(*this), account, ord_no);
}
// Only the array's start is passed, not its length, so having enough room in out is the caller's
// duty.
int TShaEngine::GetMicheAccount(const char* account, SHA_MICHE_INFO** out) {
  return own::ListAccount(LedgerOf(*this), account, out);
}
void TShaEngine::ClearMiche(const char* account) {
  own::ClearAccount(LedgerOf(*this), account);
}
int TShaEngine::CountMiche() { return own::CountOpen(LedgerOf(*this)); }
int TShaEngine::CheckMiche() { return own::WasLoaded(LedgerOf(*this)); }

// ---- queue-position tracking ----
void TShaEngine::SetTraceInfo(SHA_MICHE_INFO* record) {
  own::AttachTrace(record);
}
void TShaEngine::InspectSeqNo(int code, int time) {
  own::StampFirstQuote(LedgerOf(*this), code, time);
}
// Loading a block drops the queue links that no longer fit the live orders, so LoadTracked and
// CreateLoaded run this same step afterwards to locate the code's orders again. LoadBlock alone
// does not run it.
void TShaEngine::SetMySeqNo(int code) { own::Track(LedgerOf(*this), code); }
void TShaEngine::FindPresumptioSeqNo(SHA_MICHE_INFO* record,
                                     TStockHogaModule* module) {
  own::Presume(LedgerOf(*this), record, module);
}
// Gets no ledger, unlike FindPresumptioSeqNo, so it has to work from the record and the module it
// is handed.
void TShaEngine::FindCaptureSeqNo(SHA_MICHE_INFO* record,
                                  TStockHogaModule* module) {
  own::Capture(record, module);
}
void TShaEngine::ResetHogaLumenLink(SHA_MICHE_INFO* record) {
  own::Unlocate(LedgerOf(*this), record);
}

// ---- remaining volume ----
void TShaEngine::GetRemainOrderVol(_sha_index* level, SHA_MICHE_INFO* order,
                                   SHA_REMAIN_ORDER_VOL* out) {
  // The arguments go on unchecked; remain::OrderVol turns nulls away before it calls this member.
  own::QueuedAhead(level, order, out);
}
int TShaEngine::GetRemainOrderVolbyOrdNo(const char* account, int ord_no,
                                         SHA_REMAIN_ORDER_VOL* out) {
  // The raw result matters to remain::OrderVolByOrderNo, which takes a value above zero as success
  // and reports everything else as -1.
  return own::AheadOfOrderNo(LedgerOf(*this), account, ord_no, out);
}
int TShaEngine::GetRemainOrderVolArray(const char* account, int code,
                                       SHA_REMAIN_ORDER_VOL* out) {
  return own::AheadAtVisiblePrices(LedgerOf(*this), account, code, out);
}
// The export sha_get_price_by_orderno calls own::LevelOfOrder directly, so a check added to this
// member would not reach its callers. The same holds for the details lookup below.
_sha_index* TShaEngine::GetShaPricebyOrdNo(const char* account, int ord_no) {
  return own::LevelOfOrder(LedgerOf(*this), account, ord_no);
}
_sha_detail* TShaEngine::GetShaDetailbyOrdNo(const char* account, int ord_no) {
  return own::DetailsOfOrder(LedgerOf(*this), account, ord_no);
}
