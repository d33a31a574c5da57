#include "ownorders/Tracking.h"

#include <algorithm>

#include "base/Link.h"
#include "base/LogTexts.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/PriceTable.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/QueueSearch.h"

namespace sha::own {
namespace {

constexpr long long kCaptureWindowSecs = 10;

// An order is linked from one entry only: whatever entry held it before
// lets go, wherever it stands in the level.
void LinkAt(ModuleState& module, _sha_index& level, _sha_detail& entry,
            SHA_MICHE_INFO* rec) {
  Unlink(level, rec);
  link::SetOrder(entry, rec);
  link::SetBlock(link::Trace(rec), module.m_pData);
}

// Gives the records of code in a timing list that wait for their first
// quote (an inspect_time of 0; of the acceptances only those with a
// quantity) the time of this one. Every quote of every instrument comes
// here while the list holds up to 64,000 records, nearly all stamped long
// ago: the walk starts at the first record still waiting last time, or at
// the list's first change since, whichever is lower. Only the engine
// writes these records, and only here and where it makes them, so a
// record once past waiting never waits again.
void StampList(TzList& list, StampMemo& memo, int code, int time,
               bool need_qty) {
  const int from = std::min(memo.first_waiting, list.ChangedFrom());
  int first_waiting = list.Count;
  for (int i = from; i < list.Count; ++i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(list.GetItem(i));
    if (rec == nullptr || (need_qty && rec->order_qty <= 0) ||
        rec->inspect_time != 0)
      continue;
    if (rec->code == code) rec->inspect_time = time;
    if (rec->inspect_time == 0 && first_waiting == list.Count)
      first_waiting = i;
  }
  memo.first_waiting = first_waiting;
  list.MarkSeen();
}

}  // namespace

void StampFirstQuote(const Ledger& l, int code, int time) {
  ForEachOfCode(l, code, [time](SHA_MICHE_INFO* rec) {
    SHA_TRACE_INFO* t = link::Trace(rec);
    if (t != nullptr && rec->che_remn_qty > 0 &&
        t->track_state == SHA_TRACK_UNLINKED && t->seq_time == 0)
      t->seq_time = time;
  });
  StampList(*l.accepted, *l.accepted_stamp, code, time, true);
  StampList(*l.sent, *l.sent_stamp, code, time, false);
}

void Track(const Ledger& l, int code) {
  ModuleState* module = ModuleOf(l, code);
  // A module loaded with another code's block holds another instrument's
  // queues: the code's orders are not located there.
  if (module == nullptr || module->m_code != code) return;
  ForEachOfCode(l, code, [&](SHA_MICHE_INFO* rec) {
    SHA_TRACE_INFO* t = link::Trace(rec);
    if (t == nullptr) return;
    if (t->track_state == SHA_TRACK_UNLINKED && t->seq_time != 0) {
      Presume(l, rec, module);
      return;
    }
    _sha_index* level = book::LevelOf(*module, rec->price);
    if (level != nullptr && LinkedAt(*level, rec) >= 0) return;
    t->track_state = SHA_TRACK_UNLINKED;
    t->pos_kind = SHA_POS_NONE;
    Presume(l, rec, module);
  });
  ForEachOfCode(l, code, [&](SHA_MICHE_INFO* rec) {
    SHA_TRACE_INFO* t = link::Trace(rec);
    if (t != nullptr && t->pos_kind == SHA_POS_PRESUMED) Capture(rec, module);
  });
}

void Presume(const Ledger& l, SHA_MICHE_INFO* record, ModuleState* module) {
  if (module == nullptr || !link::IsLiveOrder(record)) return;
  SHA_TRACE_INFO* t = link::Trace(record);
  if (t == nullptr) return;
  _sha_index* level = book::LevelOf(*module, record->price);
  if (level == nullptr) {
    Log(l, text::kPresumeNoLevel, record->price);
    return;
  }
  const int n = book::EntryCount(*level);
  if (n == 0) return;
  StartKind kind;
  int k = StartIndex(*level, t->seq_time, &kind);
  if (kind == StartKind::kNewestOlder) k = 0;
  if (kind == StartKind::kNone) k = n - 1;
  for (int j = k; j >= 0; --j) {
    _sha_detail& e = level->detail[j];
    if (link::Order(e) != nullptr) continue;
    LinkAt(*module, *level, e, record);
    t->presume_time = e.time;
    t->pos_kind = SHA_POS_PRESUMED;
    t->track_state = SHA_TRACK_LINKED;
    return;
  }
}

void Capture(SHA_MICHE_INFO* record, ModuleState* module) {
  if (module == nullptr || !link::IsLiveOrder(record)) return;
  SHA_TRACE_INFO* t = link::Trace(record);
  if (t == nullptr || t->seq_time <= 0) return;
  _sha_index* level = book::LevelOf(*module, record->price);
  if (level == nullptr) return;
  int k = 0;
  if (book::EntryCount(*level) != 1) {
    StartKind kind;
    k = StartIndex(*level, t->seq_time, &kind);
    if (kind != StartKind::kAt) return;
  }
  const long long since = Secs(t->seq_time);
  for (int j = k; j >= 0; --j) {
    _sha_detail& e = level->detail[j];
    SHA_MICHE_INFO* linked = link::Order(e);
    if (linked != nullptr && linked != record) continue;
    if (linked == record && t->pos_kind == SHA_POS_CAPTURED) continue;
    if (e.qty != record->order_qty || Secs(e.time) - since > kCaptureWindowSecs)
      continue;
    // The presumed entry may stand anywhere in the level (a quote stamped
    // earlier than its predecessor puts a younger time in front), so the
    // old link is found wherever it is, never left behind.
    LinkAt(*module, *level, e, record);
    t->pos_kind = SHA_POS_CAPTURED;
    t->capture_time = e.time;
    t->track_state = SHA_TRACK_LINKED;
    return;
  }
}

void Unlocate(const Ledger& l, SHA_MICHE_INFO* record) {
  if (!link::IsLiveOrder(record)) return;
  ModuleState* module = ModuleOf(l, record->code);
  if (module == nullptr) return;
  _sha_index* level = book::LevelOf(*module, record->price);
  if (level != nullptr) Unlink(*level, record);
}

void MarkUnlocated(const Ledger& l, int code) {
  for (int i = l.open->Count - 1; i >= 0; --i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(l.open->GetItem(i));
    if (rec == nullptr || rec->code != code) continue;
    if (SHA_TRACE_INFO* t = link::Trace(rec))
      t->track_state = SHA_TRACK_UNLINKED;
  }
}

}  // namespace sha::own
