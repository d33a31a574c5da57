#include "ownorders/Tracking.h"

#include "base/Link.h"
#include "base/LogTexts.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/PriceTable.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/QueueSearch.h"
#include "ownorders/TrackScope.h"

namespace sha::own {
namespace {

constexpr long long kCaptureWindowSecs = 10;
constexpr int kKeptStarts = 16;

// The start of a level's search for an order's time, kept for the length
// of one Track: tracking changes links only, never an entry's time or the
// entries in use, so the capture of an order that was just presumed starts
// where its presumption did without searching the level again.
class StartMemo {
 public:
  int Start(const _sha_index& level, int t, StartKind* kind) {
    for (int i = 0; i < count_; ++i)
      if (kept_[i].level == &level && kept_[i].t == t) {
        *kind = kept_[i].kind;
        return kept_[i].k;
      }
    const int k = StartIndex(level, t, kind);
    if (count_ < kKeptStarts) kept_[count_++] = Kept{&level, t, k, *kind};
    return k;
  }

 private:
  struct Kept {
    const _sha_index* level;
    int t;
    int k;
    StartKind kind;
  };
  Kept kept_[kKeptStarts];
  int count_ = 0;
};

int StartOf(StartMemo* memo, const _sha_index& level, int t, StartKind* kind) {
  return memo != nullptr ? memo->Start(level, t, kind)
                         : StartIndex(level, t, kind);
}

// An order is linked from one entry only: whatever entry held it before
// lets go, wherever it stands in the level.
void LinkAt(ModuleState& module, _sha_index& level, _sha_detail& entry,
            SHA_MICHE_INFO* rec) {
  Unlink(level, rec);
  link::SetOrder(entry, rec);
  link::SetBlock(link::Trace(rec), module.m_pData);
}

void PresumeAt(const Ledger& l, SHA_MICHE_INFO* record, ModuleState* module,
               StartMemo* memo);
void CaptureAt(SHA_MICHE_INFO* record, ModuleState* module, StartMemo* memo);

}  // namespace

void StampFirstQuote(const Ledger& l, int code, int time) {
  const auto stamp = [time](SHA_MICHE_INFO* rec) {
    SHA_TRACE_INFO* t = link::Trace(rec);
    if (t != nullptr && rec->che_remn_qty > 0 &&
        t->track_state == SHA_TRACK_UNLINKED && t->seq_time == 0)
      t->seq_time = time;
  };
  // Only orders still without a time can take one: once the code's have
  // all been looked at, the quote looks at those alone.
  const TrackScope::Group* group =
      l.by_code->Enabled() ? l.by_code->Of(code, *l.open) : nullptr;
  const unsigned version = l.open->Version();
  const TrackScope::Group* waiting =
      group != nullptr ? l.by_code->Scope().ToStamp(code, *group, version)
                       : nullptr;
  if (waiting != nullptr) {
    for (SHA_MICHE_INFO* rec : *waiting) stamp(rec);
  } else {
    ForEachOfCode(l, code, stamp);
  }
  if (group != nullptr) l.by_code->Scope().Stamped(code, *group, version);
  l.accepted_waiting->Stamp(*l.accepted, code, time);
  l.sent_waiting->Stamp(*l.sent, code, time);
}

void Track(const Ledger& l, int code) {
  ModuleState* module = ModuleOf(l, code);
  // A module loaded with another code's block holds another instrument's
  // queues: the code's orders are not located there.
  if (module == nullptr || module->m_code != code) return;
  // The orders a quote can locate, when the last track saw the rest; with
  // the debug log on every order is visited, for the line each one left
  // unlocated writes.
  const TrackScope::Group* group =
      l.by_code->Enabled() ? l.by_code->Of(code, *l.open) : nullptr;
  const unsigned version = l.open->Version();
  const TrackScope::Group* scope =
      group != nullptr && !*l.debug
          ? l.by_code->Scope().Visit(code, *group, version, *module)
          : nullptr;
  const auto each = [&](auto&& f) {
    if (scope == nullptr) {
      ForEachOfCode(l, code, f);
      return;
    }
    for (SHA_MICHE_INFO* rec : *scope) f(rec);
  };
  StartMemo memo;
  each([&](SHA_MICHE_INFO* rec) {
    SHA_TRACE_INFO* t = link::Trace(rec);
    if (t == nullptr) return;
    if (t->track_state == SHA_TRACK_UNLINKED && t->seq_time != 0) {
      PresumeAt(l, rec, module, &memo);
      return;
    }
    _sha_index* level = book::LevelOf(*module, rec->price);
    if (level != nullptr && LinkedAt(*level, rec) >= 0) return;
    t->track_state = SHA_TRACK_UNLINKED;
    t->pos_kind = SHA_POS_NONE;
    PresumeAt(l, rec, module, &memo);
  });
  each([&](SHA_MICHE_INFO* rec) {
    SHA_TRACE_INFO* t = link::Trace(rec);
    if (t != nullptr && t->pos_kind == SHA_POS_PRESUMED)
      CaptureAt(rec, module, &memo);
  });
  if (group != nullptr)
    l.by_code->Scope().Tracked(code, *group, version, *module);
}

void Presume(const Ledger& l, SHA_MICHE_INFO* record, ModuleState* module) {
  TrackScope::OutsideTrack();
  PresumeAt(l, record, module, nullptr);
}

void Capture(SHA_MICHE_INFO* record, ModuleState* module) {
  TrackScope::OutsideTrack();
  CaptureAt(record, module, nullptr);
}

namespace {

void PresumeAt(const Ledger& l, SHA_MICHE_INFO* record, ModuleState* module,
               StartMemo* memo) {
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
  int k = StartOf(memo, *level, t->seq_time, &kind);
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

void CaptureAt(SHA_MICHE_INFO* record, ModuleState* module, StartMemo* memo) {
  if (module == nullptr || !link::IsLiveOrder(record)) return;
  SHA_TRACE_INFO* t = link::Trace(record);
  if (t == nullptr || t->seq_time <= 0) return;
  _sha_index* level = book::LevelOf(*module, record->price);
  if (level == nullptr) return;
  int k = 0;
  if (book::EntryCount(*level) != 1) {
    StartKind kind;
    k = StartOf(memo, *level, t->seq_time, &kind);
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

}  // namespace

void Unlocate(const Ledger& l, SHA_MICHE_INFO* record) {
  if (!link::IsLiveOrder(record)) return;
  ModuleState* module = ModuleOf(l, record->code);
  if (module == nullptr) return;
  _sha_index* level = book::LevelOf(*module, record->price);
  if (level != nullptr) Unlink(*level, record);
}

void MarkUnlocated(const Ledger& l, int code) {
  TrackScope::OutsideTrack();
  for (int i = l.open->Count - 1; i >= 0; --i) {
    auto* rec = static_cast<SHA_MICHE_INFO*>(l.open->GetItem(i));
    if (rec == nullptr || rec->code != code) continue;
    if (SHA_TRACE_INFO* t = link::Trace(rec))
      t->track_state = SHA_TRACK_UNLINKED;
  }
}

}  // namespace sha::own
