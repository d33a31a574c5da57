// Locating the user's own orders in the rebuilt queues: presumed from the
// order's time, then captured at an entry of exactly the order's quantity.
#include "base/Link.h"
#include "base/LogTexts.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/QueueSearch.h"

using sha::own::StartKind;

namespace {

constexpr long long kCaptureWindowSecs = 10;

// An order is linked from one entry only: whatever entry held it before
// lets go, wherever it stands in the level.
void LinkAt(TStockHogaModule& module, _sha_index& level, _sha_detail& entry,
            SHA_MICHE_INFO* rec) {
  sha::own::Unlink(level, rec);
  sha::link::SetOrder(entry, rec);
  sha::link::SetBlock(sha::link::Trace(rec), module.m_pData);
}

}  // namespace

void TShaEngine::SetTraceInfo(SHA_MICHE_INFO* record) {
  if (record == nullptr) return;
  // Whatever the field held is not ours to free: a copied host record may
  // carry the identifier of another record's trace.
  sha::link::SetTrace(record, sha::link::NewTrace());
}

void TShaEngine::InspectSeqNo(int code, int time) {
  sha::own::ForEachOfCode(*this, code, [time](SHA_MICHE_INFO* rec) {
    SHA_TRACE_INFO* t = sha::link::Trace(rec);
    if (t != nullptr && rec->che_remn_qty > 0 && t->track_state == 0 &&
        t->seq_time == 0)
      t->seq_time = time;
  });
  for (int i = 0; i < m_pJubsu->Count; ++i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(m_pJubsu->GetItem(i));
    if (rec != nullptr && rec->code == code && rec->order_qty > 0 &&
        rec->inspect_time == 0)
      rec->inspect_time = time;
  }
  for (int i = 0; i < m_pOrder->Count; ++i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(m_pOrder->GetItem(i));
    if (rec != nullptr && rec->code == code && rec->inspect_time == 0)
      rec->inspect_time = time;
  }
}

void TShaEngine::SetMySeqNo(int code) {
  TStockHogaModule* module = GetSHAModule(code);
  // A module loaded with another code's block holds another instrument's
  // queues: the code's orders are not located there.
  if (module == nullptr || module->m_code != code) return;
  sha::own::ForEachOfCode(*this, code, [&](SHA_MICHE_INFO* rec) {
    SHA_TRACE_INFO* t = sha::link::Trace(rec);
    if (t == nullptr) return;
    if (t->track_state == 0 && t->seq_time != 0) {
      FindPresumptioSeqNo(rec, module);
      return;
    }
    _sha_index* level = module->GetHogaPrice(rec->price);
    if (level != nullptr && sha::own::LinkedAt(*level, rec) >= 0) return;
    t->track_state = 0;
    t->pos_kind = 0;
    FindPresumptioSeqNo(rec, module);
  });
  sha::own::ForEachOfCode(*this, code, [&](SHA_MICHE_INFO* rec) {
    SHA_TRACE_INFO* t = sha::link::Trace(rec);
    if (t != nullptr && t->pos_kind == 1) FindCaptureSeqNo(rec, module);
  });
}

void TShaEngine::FindPresumptioSeqNo(SHA_MICHE_INFO* record,
                                     TStockHogaModule* module) {
  if (module == nullptr || !sha::link::IsLiveOrder(record)) return;
  SHA_TRACE_INFO* t = sha::link::Trace(record);
  if (t == nullptr) return;
  _sha_index* level = module->GetHogaPrice(record->price);
  if (level == nullptr) {
    LogWrite(sha::text::kPresumeNoLevel, record->price);
    return;
  }
  const int n = sha::own::EntryCount(*level);
  if (n == 0) return;
  StartKind kind;
  int k = sha::own::StartIndex(*level, t->seq_time, &kind);
  if (kind == StartKind::kNewestOlder) k = 0;
  if (kind == StartKind::kNone) k = n - 1;
  for (int j = k; j >= 0; --j) {
    _sha_detail& e = level->detail[j];
    if (sha::link::Order(e) != nullptr) continue;
    LinkAt(*module, *level, e, record);
    t->presume_time = e.time;
    t->pos_kind = 1;
    t->track_state = 1;
    return;
  }
}

void TShaEngine::FindCaptureSeqNo(SHA_MICHE_INFO* record,
                                  TStockHogaModule* module) {
  if (module == nullptr || !sha::link::IsLiveOrder(record)) return;
  SHA_TRACE_INFO* t = sha::link::Trace(record);
  if (t == nullptr || t->seq_time <= 0) return;
  _sha_index* level = module->GetHogaPrice(record->price);
  if (level == nullptr) return;
  int k = 0;
  if (sha::own::EntryCount(*level) != 1) {
    StartKind kind;
    k = sha::own::StartIndex(*level, t->seq_time, &kind);
    if (kind != StartKind::kAt) return;
  }
  const long long since = sha::own::Secs(t->seq_time);
  for (int j = k; j >= 0; --j) {
    _sha_detail& e = level->detail[j];
    SHA_MICHE_INFO* linked = sha::link::Order(e);
    if (linked != nullptr && linked != record) continue;
    if (linked == record && t->pos_kind == 2) continue;
    if (e.qty != record->order_qty ||
        sha::own::Secs(e.time) - since > kCaptureWindowSecs)
      continue;
    // The presumed entry may stand anywhere in the level (a quote stamped
    // earlier than its predecessor puts a younger time in front), so the
    // old link is found wherever it is, never left behind.
    LinkAt(*module, *level, e, record);
    t->pos_kind = 2;
    t->capture_time = e.time;
    t->track_state = 1;
    return;
  }
}

void TShaEngine::ResetHogaLumenLink(SHA_MICHE_INFO* record) {
  if (!sha::link::IsLiveOrder(record)) return;
  TStockHogaModule* module = GetSHAModule(record->code);
  if (module == nullptr) return;
  _sha_index* level = module->GetHogaPrice(record->price);
  if (level != nullptr) sha::own::Unlink(*level, record);
}
