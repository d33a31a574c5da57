#include "ownorders/OpenOrders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "base/Capacity.h"
#include "base/Link.h"
#include "base/LogTexts.h"
#include "base/Wrap32.h"
#include "orderbook/CancelInfo.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/PriceTable.h"
#include "ownorders/CodeWalk.h"
#include "ownorders/OrderRecords.h"
#include "ownorders/RegistryOrder.h"
#include "ownorders/Tracking.h"

namespace sha::own {
namespace {

SHA_MICHE_INFO* At(const TzList& list, int i) {
  return static_cast<SHA_MICHE_INFO*>(list.GetItem(i));
}

// Room for what TakeAccount sorts out of the registry, had before anything
// changes; false when memory ran out.
bool Reserve(std::size_t n, std::vector<SHA_MICHE_INFO*>& taken,
             std::vector<SHA_MICHE_INFO*>& kept) {
  try {
    taken.reserve(n);
    kept.reserve(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Moves the account's records from the registry to taken, in their order,
// and keeps the others in theirs. With both vectors reserved (Reserve) for
// the registry's records, nothing here allocates.
void TakeAccount(TzList& registry, const char* account,
                 std::vector<SHA_MICHE_INFO*>& taken,
                 std::vector<SHA_MICHE_INFO*>& kept) {
  for (int i = 0; i < registry.Count; ++i) {
    SHA_MICHE_INFO* rec = At(registry, i);
    (OfAccount(rec, account) ? taken : kept).push_back(rec);
  }
  if (taken.empty()) return;
  // Fewer slots than before: no addition needs memory.
  registry.Clear();
  for (SHA_MICHE_INFO* rec : kept) registry.Add(rec);
}

// The successor gets the old record's trace and the queue entry that named
// the old record. An entry that cannot be found (the host moved the price)
// leaves the order unlocated rather than claiming a link nobody holds.
void HandOver(const Ledger& l, SHA_MICHE_INFO* old, SHA_MICHE_INFO* succ) {
  succ->inspect_time = old->inspect_time;
  SHA_TRACE_INFO* t = link::Trace(old);
  if (t == nullptr) return;
  link::FreeTrace(link::Trace(succ));
  link::SetTrace(succ, t);
  link::SetTrace(old, nullptr);
  if (t->pos_kind != SHA_POS_PRESUMED && t->pos_kind != SHA_POS_CAPTURED)
    return;
  const int time =
      t->pos_kind == SHA_POS_PRESUMED ? t->presume_time : t->capture_time;
  _sha_index* level = LevelOfOrder(l, succ->account, succ->ord_no);
  bool moved = false;
  if (level != nullptr) {
    const int n = book::EntryCount(*level);
    for (int i = 0; i < n && !moved; ++i) {
      _sha_detail& e = level->detail[i];
      if (e.time == time && link::Links(e, old)) {
        link::SetOrder(e, succ);
        moved = true;
      }
    }
  }
  if (!moved && t->track_state == SHA_TRACK_LINKED) {
    t->track_state = SHA_TRACK_UNLINKED;
    t->pos_kind = SHA_POS_NONE;
  }
}

void ReleaseOld(const Ledger& l, SHA_MICHE_INFO* old) {
  Unlocate(l, old);
  FreeRecord(old);
}

}  // namespace

void LoadAccount(const Ledger& l, const char* account, int list_cnt,
                 SHA_MICHE_INFO* list) {
  if (account == nullptr) return;
  if (list_cnt <= 0 || list == nullptr) {
    Log(l, text::kMicheListZero, kAccountLen, account, list_cnt);
    return;
  }
  // Everything this needs besides the new records is had first: without
  // it the call changes nothing.
  const std::size_t n = static_cast<std::size_t>(l.open->Count);
  std::vector<SHA_MICHE_INFO*> old, kept;
  std::vector<int> numbers;  // the old orders' numbers, sorted, once each
  std::vector<char> handed;  // by numbers' index
  if (!Reserve(n, old, kept)) return;
  try {
    numbers.reserve(n);
    handed.reserve(n);
  } catch (const std::bad_alloc&) {
    return;
  }
  TakeAccount(*l.open, account, old, kept);
  for (SHA_MICHE_INFO* o : old) numbers.push_back(o->ord_no);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  handed.assign(numbers.size(), 0);

  for (int i = 0; i < list_cnt; ++i) {
    const SHA_MICHE_INFO& src = list[i];
    if (IsRefusedCode(src.code)) continue;
    SHA_MICHE_INFO* rec = link::NewOrder();
    if (rec == nullptr) continue;
    std::memcpy(rec, &src, sizeof *rec);
    CopyText(rec->buy_sell_tp, src.buy_sell_tp, sizeof rec->buy_sell_tp);
    CopyText(rec->extra_text, src.extra_text, sizeof rec->extra_text);
    AttachTrace(rec);
    SHA_TRACE_INFO* t = link::Trace(rec);
    if (rec->price <= 0) {
      Log(l, text::kMicheSkip, rec->code, kAccountLen, rec->account,
          rec->ord_no, rec->rcv_time, rec->che_remn_qty, rec->price);
      FreeRecord(rec);
      continue;
    }
    if (t == nullptr) {
      FreeRecord(rec);
      continue;
    }
    rec->inspect_time = rec->rcv_time;
    t->seq_time = rec->rcv_time;
    AppendOpen(l, rec);
  }
  l.open->Sort();

  // Of several old records of one order the one nearest the front hands
  // over, to the successor nearest the front: a trace record has exactly
  // one holder, so it is released exactly once.
  for (SHA_MICHE_INFO* o : old) {
    const std::size_t k = static_cast<std::size_t>(
        std::lower_bound(numbers.begin(), numbers.end(), o->ord_no) -
        numbers.begin());
    if (handed[k]) continue;
    handed[k] = 1;
    for (int i = 0; i < l.open->Count; ++i) {
      SHA_MICHE_INFO* rec = At(*l.open, i);
      if (rec != nullptr && rec->ord_no == o->ord_no &&
          SameAccount(rec->account, o->account)) {
        HandOver(l, o, rec);
        break;
      }
    }
  }
  for (SHA_MICHE_INFO* o : old) ReleaseOld(l, o);
  RegistryChanged(l);
  *l.loaded = 1;

  Log(l, text::kBlank);
  Log(l, text::kMicheForcedStart);
  // One tracking per code: it places every order of the code it can, so an
  // order it could not place (a price the book does not show) is not the
  // cause of another tracking of the whole code, which made a list of n
  // such orders cost n trackings of n orders.
  std::unordered_set<int> tracked;
  for (int i = 0; i < l.open->Count; ++i) {
    SHA_MICHE_INFO* rec = At(*l.open, i);
    if (!OfAccount(rec, account)) continue;
    SHA_TRACE_INFO* t = link::Trace(rec);
    if (t == nullptr || t->pos_kind != SHA_POS_NONE ||
        ModuleOf(l, rec->code) == nullptr)
      continue;
    try {
      if (!tracked.insert(rec->code).second) continue;
    } catch (const std::bad_alloc&) {
      // Without room to remember it, the code is tracked again later.
    }
    Track(l, rec->code);
  }
  Log(l, text::kMicheForcedDone);
  Log(l, text::kBlank);
}

SHA_MICHE_INFO* FindOpen(const Ledger& l, const char* account, int ord_no) {
  if (ord_no <= 0) return nullptr;
  return FindByOrdNo(l, account, ord_no);
}

namespace {

// A record the index named, checked against what it was found by.
bool Names(const SHA_MICHE_INFO* rec, bool by_org, const char* account,
           int no) {
  return rec != nullptr && (by_org ? rec->org_ord_no : rec->ord_no) == no &&
         OfAccount(rec, account);
}

SHA_MICHE_INFO* WalkFirst(const TzList& registry, bool by_org,
                          const char* account, int no) {
  for (int i = 0; i < registry.Count; ++i) {
    SHA_MICHE_INFO* rec = At(registry, i);
    if (Names(rec, by_org, account, no)) return rec;
  }
  return nullptr;
}

// The only record the index knows for the number: null when there is none
// or several; *known says whether the index could tell.
SHA_MICHE_INFO* OnlyOne(const Ledger& l, bool by_org, const char* account,
                        int no, int* count) {
  *count = -1;
  if (!l.by_code->Enabled()) return nullptr;
  SHA_MICHE_INFO* first = nullptr;
  *count = by_org ? l.by_code->ByOrgOrdNo(*l.open, account, no, &first)
                  : l.by_code->ByOrdNo(*l.open, account, no, &first);
  if (*count == 1 && !Names(first, by_org, account, no)) *count = -1;
  return *count == 1 ? first : nullptr;
}

SHA_MICHE_INFO* FindFirst(const Ledger& l, bool by_org, const char* account,
                          int no) {
  if (account == nullptr) return nullptr;
  int count;
  SHA_MICHE_INFO* only = OnlyOne(l, by_org, account, no, &count);
  if (count == 0) return nullptr;
  if (only != nullptr) return only;
  return WalkFirst(*l.open, by_org, account, no);
}

// Times are whole seconds, so two fills of one order in one second are
// common: a same-second execution is another fill when what the host
// reports left is what this fill leaves. A redelivery reports what is
// already left, and so is still ignored.
bool IsNewFill(const SHA_MICHE_INFO& rec, const SHA_REAL_INFO& e) {
  if (rec.last_che_time != e.rcv_time) return true;
  const std::int64_t left = std::int64_t{rec.che_remn_qty} - e.che_qty;
  return e.che_qty > 0 && left == e.che_remn_qty;
}

// The registry is kept in ascending order number, so a record's slot is
// looked for there first; the walk covers a registry out of order.
int SlotOfRecord(const TzList& registry, const SHA_MICHE_INFO* rec) {
  int lo = 0, hi = registry.Count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const SHA_MICHE_INFO* m = At(registry, mid);
    if (m != nullptr && m->ord_no < rec->ord_no)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (int i = lo; i < registry.Count; ++i) {
    const SHA_MICHE_INFO* m = At(registry, i);
    if (m == rec) return i;
    if (m == nullptr || m->ord_no != rec->ord_no) break;
  }
  for (int i = registry.Count - 1; i >= 0; --i)
    if (At(registry, i) == rec) return i;
  return -1;
}

}  // namespace

SHA_MICHE_INFO* FindByOrdNo(const Ledger& l, const char* account, int ord_no) {
  return FindFirst(l, false, account, ord_no);
}

SHA_MICHE_INFO* FindByOrgOrdNo(const Ledger& l, const char* account,
                               int ord_no) {
  return FindFirst(l, true, account, ord_no);
}

int FindLastOrdNo(const Ledger& l, const char* account, int ord_no) {
  int count;
  const SHA_MICHE_INFO* only = OnlyOne(l, false, account, ord_no, &count);
  if (count == 0) return -1;
  if (only != nullptr) return SlotOfRecord(*l.open, only);
  for (int i = l.open->Count - 1; i >= 0; --i)
    if (Names(At(*l.open, i), false, account, ord_no)) return i;
  return -1;
}

int FindNewFill(const Ledger& l, const SHA_REAL_INFO& e) {
  int count;
  const SHA_MICHE_INFO* only = OnlyOne(l, false, e.account, e.ord_no, &count);
  if (count == 0) return -1;
  if (only != nullptr)
    return IsNewFill(*only, e) ? SlotOfRecord(*l.open, only) : -1;
  for (int i = 0; i < l.open->Count; ++i) {
    const SHA_MICHE_INFO* rec = At(*l.open, i);
    if (Names(rec, false, e.account, e.ord_no) && IsNewFill(*rec, e)) return i;
  }
  return -1;
}

bool AppendOpen(const Ledger& l, SHA_MICHE_INFO* rec) {
  return AppendIndexed(*l.open, *l.by_code, rec);
}

void DeleteOpenAt(const Ledger& l, int index) {
  SHA_MICHE_INFO* rec = At(*l.open, index);
  l.open->Delete(index);
  l.by_code->Removed(*l.open, rec);
}

namespace {

// Whether the registry holds the event's order number (an execution's
// excepted) or holds it as an original order number: the event was applied
// already.
bool AlreadyApplied(const Ledger& l, const SHA_REAL_INFO& e, bool execution) {
  if (FindByOrdNo(l, e.account, e.ord_no) != nullptr && !execution)
    return true;
  return FindByOrgOrdNo(l, e.account, e.ord_no) != nullptr;
}

// The instrument whose orders an event changes: the event's, unless the
// order it names was registered under another code.
Code ChangedCode(const SHA_REAL_INFO& e, const SHA_MICHE_INFO& rec) {
  return rec.code != e.code ? kEveryCode : e.code;
}

// Releasing a registry record: slot gone and the index told, then its
// links cleared, then freed with its trace.
void ReleaseAt(const Ledger& l, int index) {
  SHA_MICHE_INFO* rec = At(*l.open, index);
  DeleteOpenAt(l, index);
  Unlocate(l, rec);
  FreeRecord(rec);
}

}  // namespace

void AcceptOrder(const Ledger& l, SHA_REAL_INFO* event,
                 const EventTexts& texts) {
  const SHA_REAL_INFO& e = *event;
  if (AlreadyApplied(l, e, false)) return;
  AddOpenOrder(l, event, e.rcv_time);
  Log(l, text::kRealJubsu, texts.gubun, e.order_gubun, e.code, e.ord_no,
      e.rcv_time, e.che_remn_qty, e.price, e.order_qty, e.jj_qty,
      texts.buy_sell_tp);
  KeepOrdered(*l.open, *l.by_code);
  RegistryChanged(l, true, e.code);
}

void FillOrder(const Ledger& l, const SHA_REAL_INFO& e,
               const EventTexts& texts) {
  if (AlreadyApplied(l, e, true)) return;
  Code changed = e.code;
  const int i = FindNewFill(l, e);
  if (i >= 0) {
    SHA_MICHE_INFO* rec = At(*l.open, i);
    changed = ChangedCode(e, *rec);
    if (l.hooks.target != nullptr)
      l.hooks.order_filled(l.hooks.target, rec, e.che_qty);
    rec->che_remn_qty = Sub32(rec->che_remn_qty, e.che_qty);
    rec->last_che_time = e.rcv_time;
    if (rec->che_remn_qty <= 0) {
      Log(l, text::kRealChegyul, texts.gubun, e.order_gubun, e.code, e.ord_no,
          e.rcv_time, e.price, e.che_qty, rec->che_remn_qty);
      ReleaseAt(l, i);
    }
  }
  RegistryChanged(l, true, changed);
}

void ConfirmChange(const Ledger& l, SHA_REAL_INFO* event, bool amend,
                   const EventTexts& texts) {
  const SHA_REAL_INFO& e = *event;
  if (AlreadyApplied(l, e, false)) return;
  Code changed = e.code;
  const int at = FindLastOrdNo(l, e.account, e.org_ord_no);
  if (at >= 0) {
    SHA_MICHE_INFO* rec = At(*l.open, at);
    changed = ChangedCode(e, *rec);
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
    // AddOpenOrder without its lookup: the amendment's number was found
    // absent above, and a release adds no number.
    if (e.price != 0) {
      AppendIndexed(*l.open, *l.by_code,
                    MakeFromEvent(e, e.order_qty, e.rcv_time));
      RegistryChanged(l, true, e.code);
    }
    KeepOrdered(*l.open, *l.by_code);
    Log(l, text::kRealAmendJubsu, texts.gubun, e.order_gubun, e.code,
        e.ord_no, e.rcv_time, e.che_remn_qty, e.price, e.order_qty, e.jj_qty,
        texts.buy_sell_tp);
  }
  RegistryChanged(l, true, changed);
}

void RejectOrder(const Ledger& l, SHA_REAL_INFO* event) {
  const SHA_REAL_INFO& e = *event;
  if (AlreadyApplied(l, e, false)) return;
  Code changed = e.code;
  const int at = FindLastOrdNo(l, e.account, e.org_ord_no);
  if (at >= 0) {
    changed = ChangedCode(e, *At(*l.open, at));
    PendOwnCancel(l, event);
    ReleaseAt(l, at);
  }
  RegistryChanged(l, true, changed);
}

void NoteEvent(const Ledger& l, const SHA_REAL_INFO& e) {
  if (AlreadyApplied(l, e, false)) return;
  RegistryChanged(l, true, e.code);
}

void AddOpenOrder(const Ledger& l, SHA_REAL_INFO* event, int time) {
  if (event == nullptr) return;
  if (FindByOrdNo(l, event->account, event->ord_no) != nullptr) return;
  if (event->price == 0) return;
  AppendIndexed(*l.open, *l.by_code,
                MakeFromEvent(*event, event->order_qty, time));
  RegistryChanged(l, true, event->code);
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

int ListAccount(const Ledger& l, const char* account, SHA_MICHE_INFO** out) {
  if (account == nullptr || out == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < l.open->Count && n < kMicheAccountMax; ++i) {
    SHA_MICHE_INFO* rec = At(*l.open, i);
    if (OfAccount(rec, account)) out[n++] = rec;
  }
  return n;
}

void ClearAccount(const Ledger& l, const char* account) {
  if (account == nullptr) return;
  const int n = l.open->Count;
  Log(l, text::kBlank);
  Log(l, text::kClearMiche, kAccountLen, account, l.open->Count, n);
  std::vector<SHA_MICHE_INFO*> taken, kept;
  if (Reserve(static_cast<std::size_t>(n), taken, kept)) {
    TakeAccount(*l.open, account, taken, kept);
    for (SHA_MICHE_INFO* rec : taken) ReleaseOld(l, rec);
  } else {
    // Without memory the records go one at a time, each leaving the
    // registry just before it is released.
    for (int i = 0; i < l.open->Count;) {
      SHA_MICHE_INFO* rec = At(*l.open, i);
      if (!OfAccount(rec, account)) {
        ++i;
        continue;
      }
      l.open->Delete(i);
      ReleaseOld(l, rec);
    }
  }
  RegistryChanged(l);
}

int CountOpen(const Ledger& l) { return l.open->Count; }

int WasLoaded(const Ledger& l) { return *l.loaded; }

_sha_index* LevelOfOrder(const Ledger& l, const char* account, int ord_no) {
  SHA_MICHE_INFO* rec = FindByOrdNo(l, account, ord_no);
  if (rec == nullptr) return nullptr;
  ModuleState* module = ModuleOf(l, rec->code);
  return module == nullptr ? nullptr : book::LevelOf(*module, rec->price);
}

}  // namespace sha::own
