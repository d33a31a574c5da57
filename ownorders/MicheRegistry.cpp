// The open-order registry: loading an account's list, with the hand-over
// of tracking from the records it replaces, lookups, listing and clearing.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/Capacity.h"
#include "base/Link.h"
#include "base/LogTexts.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/OrderRecords.h"
#include "ownorders/QueueSearch.h"

namespace {

using sha::own::OfAccount;

SHA_MICHE_INFO* At(const TzList& list, int i) {
  return static_cast<SHA_MICHE_INFO*>(list.GetItem(i));
}

// Removes the account's records from the registry, in their order, and
// keeps the others in theirs.
std::vector<SHA_MICHE_INFO*> TakeAccount(TzList& registry,
                                         const char* account) {
  std::vector<SHA_MICHE_INFO*> taken, kept;
  for (int i = 0; i < registry.Count; ++i) {
    SHA_MICHE_INFO* rec = At(registry, i);
    (OfAccount(rec, account) ? taken : kept).push_back(rec);
  }
  // Without a match the registry is not touched at all.
  if (taken.empty()) return taken;
  // Clear empties the slots but leaves the records alive: the kept ones go straight back in, and
  // the taken ones become the caller's to release.
  registry.Clear();
  for (SHA_MICHE_INFO* rec : kept) registry.Add(rec);
  return taken;
}

// The successor gets the old record's trace and the queue entry that named
// the old record. An entry that cannot be found (the host moved the price)
// leaves the order unlocated rather than claiming a link nobody holds.
void HandOver(TShaEngine& engine, SHA_MICHE_INFO* old, SHA_MICHE_INFO* succ) {
  succ->inspect_time = old->inspect_time;
  SHA_TRACE_INFO* t = sha::link::Trace(old);
  if (t == nullptr) return;
  // The successor's own trace goes first, then the old pointer is cleared. Otherwise releasing the
  // old record later would free the trace its successor now uses.
  sha::link::FreeTrace(sha::link::Trace(succ));
  sha::link::SetTrace(succ, t);
  sha::link::SetTrace(old, nullptr);
  if (t->pos_kind != 1 && t->pos_kind != 2) return;
  // Kind 1 is found again by its presumed time, kind 2 by its captured time.
  const int time = t->pos_kind == 1 ? t->presume_time : t->capture_time;
  _sha_index* level = engine.GetShaPricebyOrdNo(succ->account, succ->ord_no);
  bool moved = false;
  if (level != nullptr) {
    const int n = sha::own::EntryCount(*level);
    for (int i = 0; i < n && !moved; ++i) {
      _sha_detail& e = level->detail[i];
      // The time alone could fit several entries, so the link must also name the old record. That
      // is why old records are released only after the hand-over.
      if (e.time == time && sha::link::Links(e, old)) {
        sha::link::SetOrder(e, succ);
        moved = true;
      }
    }
  }
  // Position 0 makes the last pass of SetMiche pick the order up for SetMySeqNo.
  if (!moved && t->track_state == 1) {
    t->track_state = 0;
    t->pos_kind = 0;
  }
}

void ReleaseOld(TShaEngine& engine, SHA_MICHE_INFO* old) {
  // Links are cleared while the record still exists; freeing it first would pass a dead pointer
  // here.
  engine.ResetHogaLumenLink(old);
  sha::own::FreeRecord(old);
}

}  // namespace

// Replaces the account's orders with copies of the given list. An empty or null list is logged and
// ignored, so it does not clear the account; ClearMiche does that.
void TShaEngine::SetMiche(const char* account, int list_cnt,
                          SHA_MICHE_INFO* list) {
  if (account == nullptr) return;
  if (list_cnt <= 0 || list == nullptr) {
    LogWrite(sha::text::kMicheListZero, sha::kAccountLen, account, list_cnt);
    return;
  }
  // From here the old records are out of the registry but still allocated, so their traces and
  // links can move to the successors.
  std::vector<SHA_MICHE_INFO*> old = TakeAccount(*m_pMiche, account);

  for (int i = 0; i < list_cnt; ++i) {
    const SHA_MICHE_INFO& src = list[i];
    if (src.code <= sha::kCodeFloor) continue;
    SHA_MICHE_INFO* rec = sha::link::NewOrder();
    if (rec == nullptr) continue;
    std::memcpy(rec, &src, sizeof *rec);
    sha::own::CopyText(rec->buy_sell_tp, src.buy_sell_tp,
                       sizeof rec->buy_sell_tp);
    sha::own::CopyText(rec->extra_text, src.extra_text, sizeof rec->extra_text);
    SetTraceInfo(rec);
    SHA_TRACE_INFO* t = sha::link::Trace(rec);
    // The record is not in the registry yet, so both this exit and the one for a missing trace
    // must free it themselves.
    if (rec->price <= 0) {
      LogWrite(sha::text::kMicheSkip, rec->code, sha::kAccountLen, rec->account,
               rec->ord_no, rec->rcv_time, rec->che_remn_qty, rec->price);
      sha::own::FreeRecord(rec);
      continue;
    }
    if (t == nullptr) {
      sha::own::FreeRecord(rec);
      continue;
    }
    // These starting times last only for orders without a predecessor; HandOver overwrites the
    // inspection time and, where the old record has a trace, replaces the new one.
    rec->inspect_time = rec->rcv_time;
    t->seq_time = rec->rcv_time;
    sha::own::Append(*m_pMiche, rec);
  }
  // Sorting comes before the hand-over because the search below takes the first match from the
  // front.
  m_pMiche->Sort();

  // Of several old records of one order the one nearest the front hands
  // over, to the successor nearest the front: a trace record has exactly
  // one holder, so it is released exactly once.
  std::unordered_set<int> handed;
  for (SHA_MICHE_INFO* o : old) {
    // The number is key enough, as the old records all belong to this account. With old numbers 7,
    // 7, 9 the second 7 is passed over and released later with the trace it still holds.
    if (!handed.insert(o->ord_no).second) continue;
    for (int i = 0; i < m_pMiche->Count; ++i) {
      SHA_MICHE_INFO* rec = At(*m_pMiche, i);
      if (rec != nullptr && rec->ord_no == o->ord_no &&
          sha::own::SameAccount(rec->account, o->account)) {
        HandOver(*this, o, rec);
        break;
      }
    }
  }
  for (SHA_MICHE_INFO* o : old) ReleaseOld(*this, o);
  sha::own::RegistryChanged(*this);
  m_nMicheSet = 1;

  LogWrite(sha::text::kBlank);
  LogWrite(sha::text::kMicheForcedStart);
  for (int i = 0; i < m_pMiche->Count; ++i) {
    SHA_MICHE_INFO* rec = At(*m_pMiche, i);
    if (!OfAccount(rec, account)) continue;
    SHA_TRACE_INFO* t = sha::link::Trace(rec);
    // Orders that kept their position through the hand-over are left alone; only those at position
    // 0 with a registered code are processed.
    if (t != nullptr && t->pos_kind == 0 && IsExistsCodeSHA(rec->code))
      SetMySeqNo(rec->code);
  }
  LogWrite(sha::text::kMicheForcedDone);
  LogWrite(sha::text::kBlank);
}

SHA_MICHE_INFO* TShaEngine::GetMiche(const char* account, int ord_no) {
  if (ord_no <= 0) return nullptr;
  return GetMicheByJumNo(account, ord_no);
}

// Where several records share the number, the one nearest the front is returned. Unlike GetMiche,
// this does not turn away zero or negative numbers.
SHA_MICHE_INFO* TShaEngine::GetMicheByJumNo(const char* account, int ord_no) {
  if (account == nullptr) return nullptr;
  for (int i = 0; i < m_pMiche->Count; ++i) {
    SHA_MICHE_INFO* rec = At(*m_pMiche, i);
    if (rec != nullptr && rec->ord_no == ord_no && OfAccount(rec, account))
      return rec;
  }
  return nullptr;
}

SHA_MICHE_INFO* TShaEngine::GetMicheByOrgJumNo(const char* account,
                                               int ord_no) {
  if (account == nullptr) return nullptr;
  for (int i = 0; i < m_pMiche->Count; ++i) {
    SHA_MICHE_INFO* rec = At(*m_pMiche, i);
    if (rec != nullptr && rec->org_ord_no == ord_no && OfAccount(rec, account))
      return rec;
  }
  return nullptr;
}

// The array must have room for kMicheAccountMax pointers; matches beyond that are left out without
// notice. The pointers are the registry's own records, so the caller must not free them.
int TShaEngine::GetMicheAccount(const char* account, SHA_MICHE_INFO** out) {
  if (account == nullptr || out == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < m_pMiche->Count && n < sha::kMicheAccountMax; ++i) {
    SHA_MICHE_INFO* rec = At(*m_pMiche, i);
    if (OfAccount(rec, account)) out[n++] = rec;
  }
  return n;
}

void TShaEngine::ClearMiche(const char* account) {
  if (account == nullptr) return;
  const int n = m_pMiche->Count;
  LogWrite(sha::text::kBlank);
  LogWrite(sha::text::kClearMiche, sha::kAccountLen, account, m_pMiche->Count,
           n);
  // The records have left the registry before the first one is released, so a walk of it meets no
  // freed record.
  for (SHA_MICHE_INFO* rec : TakeAccount(*m_pMiche, account))
    ReleaseOld(*this, rec);
  sha::own::RegistryChanged(*this);
}

int TShaEngine::CountMiche() { return m_pMiche->Count; }

// Gives 1 once SetMiche has taken a non-empty list; ClearMiche does not reset it.
int TShaEngine::CheckMiche() { return m_nMicheSet; }
