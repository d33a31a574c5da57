/*
 * Builds own-order records from events, pairs each with a trace record, and puts them into lists
 * that then own them. A record passed to one of the append functions belongs to the list on true;
 * on false it has already been freed, so the caller must not use it again. The indexes are told
 * only after the list itself has changed.
 */
#include "ownorders/OrderRecords.h"

#include <cstring>

#include "base/Capacity.h"
#include "base/Link.h"
#include "base/TzList.h"
#include "ownorders/MicheIndex.h"
#include "ownorders/WaitingIndex.h"

namespace sha::own {

void CopyText(char* dst, const char* src, int width) {
  // With width 4, "ABCDE" stops at n = 3: ABC is copied and one zero byte ends it; "A" gets three
  // zero bytes.
  int n = 0;
  while (n < width - 1 && src[n] != '\0') ++n;
  std::memcpy(dst, src, static_cast<std::size_t>(n));
  std::memset(dst + n, 0, static_cast<std::size_t>(width - n));
}

void AttachTrace(SHA_MICHE_INFO* rec) {
  if (rec == nullptr) return;
  // Whatever the field held is not ours to free: a copied host record may
  // carry the identifier of another record's trace.
  link::SetTrace(rec, link::NewTrace());
}

SHA_MICHE_INFO* MakeFromEvent(const SHA_REAL_INFO& e, int che_remn_qty,
                              int seq_time) {
  SHA_MICHE_INFO* rec = link::NewOrder();
  if (rec == nullptr) return nullptr;
  std::memcpy(rec->account, e.account, kAccountLen);
  rec->code = e.code;
  rec->org_ord_no = e.org_ord_no;
  rec->ord_no = e.ord_no;
  rec->order_gubun = e.order_gubun;
  CopyText(rec->buy_sell_tp, e.buy_sell_tp, sizeof rec->buy_sell_tp);
  rec->price = e.price;
  rec->order_qty = e.order_qty;
  rec->che_remn_qty = che_remn_qty;
  CopyText(rec->extra_text, e.extra_text, sizeof rec->extra_text);
  rec->rcv_time = e.rcv_time;
  rec->inspect_time = 0;
  rec->last_che_time = 0;
  AttachTrace(rec);
  SHA_TRACE_INFO* t = link::Trace(rec);
  // AttachTrace reports no failure, so a missing trace shows only here; the order alone needs
  // freeing.
  if (t == nullptr) {
    link::FreeOrder(rec);
    return nullptr;
  }
  t->seq_time = seq_time;
  return rec;
}

void FreeRecord(SHA_MICHE_INFO* rec) {
  if (rec == nullptr) return;
  // The trace is reached through the record, so it must go first.
  link::FreeTrace(link::Trace(rec));
  link::FreeOrder(rec);
}

void FreeRecords(TzList* list) {
  if (list == nullptr) return;
  for (int i = 0; i < list->Count; ++i)
    FreeRecord(static_cast<SHA_MICHE_INFO*>(list->GetItem(i)));
  list->Clear();
}

bool Append(TzList& list, SHA_MICHE_INFO* rec) {
  if (rec == nullptr) return false;
  if (list.Add(rec) >= 0) return true;
  FreeRecord(rec);
  return false;
}

bool AppendIndexed(TzList& registry, MicheIndex& index, SHA_MICHE_INFO* rec) {
  if (!Append(registry, rec)) return false;
  index.Appended(registry, rec);
  return true;
}

bool AppendGivingWay(TzList& list, WaitingIndex& waiting, SHA_MICHE_INFO* rec) {
  if (rec == nullptr) return false;
  if (list.IsFull()) {
    auto* oldest = static_cast<SHA_MICHE_INFO*>(list.GetItem(0));
    list.Delete(0);
    // Removed still receives the oldest record, so it is freed only afterwards.
    waiting.Removed(list, oldest);
    FreeRecord(oldest);
  }
  if (!Append(list, rec)) return false;
  waiting.Appended(list, rec);
  return true;
}

}  // namespace sha::own
