#include "base/TzList.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "sha.h"

TzList::TzList() : slots(nullptr), Count(0), capacity_(0) {}

TzList::~TzList() { ::operator delete(slots); }

int TzList::Add(void* item) { return Add(0, 0, item); }

int TzList::Add(int key, void* item) { return Add(key, 0, item); }

int TzList::Add(int key, int key2, void* item) {
  if (Count >= capacity_ && !Grow()) return -1;
  slots[Count] = TzSlot{item, key, key2};
  ++version_;
  return Count++;
}

void TzList::MoveItem(int from, int to) {
  if (from < 0 || from >= Count || to < 0 || to >= Count) return;
  ++version_;
  void* item = slots[from].Item;
  for (int i = from; i > to; --i) slots[i].Item = slots[i - 1].Item;
  for (int i = from; i < to; ++i) slots[i].Item = slots[i + 1].Item;
  slots[to].Item = item;
}

// The used slots move to a block twice the size (the last step stops at the
// capacity). Growing by doubling keeps the copying to less than one move
// per slot added over the list's life.
bool TzList::Grow() {
  if (capacity_ >= sha::kListSlots) return false;
  int next = capacity_ == 0 ? sha::kListFirstStep : capacity_ * 2;
  if (next > sha::kListSlots) next = sha::kListSlots;
  auto* bigger = static_cast<TzSlot*>(::operator new(
      sizeof(TzSlot) * static_cast<std::size_t>(next), std::nothrow));
  if (bigger == nullptr) return false;
  if (Count > 0)
    std::memcpy(bigger, slots,
                sizeof(TzSlot) * static_cast<std::size_t>(Count));
  ::operator delete(slots);
  slots = bigger;
  capacity_ = next;
  return true;
}

int TzList::Delete(int index) {
  if (index < 0 || index >= Count) return Count;
  ++version_;
  std::memmove(&slots[index], &slots[index + 1],
               sizeof(TzSlot) * static_cast<std::size_t>(Count - index - 1));
  return --Count;
}

void TzList::Clear() {
  for (int i = 0; i < Count; ++i) slots[i] = TzSlot{nullptr, 0, 0};
  Count = 0;
  ++version_;
}

int TzList::Find(int key) const {
  for (int i = 0; i < Count; ++i)
    if (slots[i].Key == key) return i;
  return -1;
}

int TzList::Find(int key, int key2) const {
  for (int i = 0; i < Count; ++i)
    if (slots[i].Key == key && slots[i].Key2 == key2) return i;
  return -1;
}

int TzList::FindKey2(int key2) const {
  for (int i = 0; i < Count; ++i)
    if (slots[i].Key2 == key2) return i;
  return -1;
}

void* TzList::GetItem(int index) const {
  return index >= 0 && index < Count ? slots[index].Item : nullptr;
}

int TzList::GetKey(int index) const {
  return index >= 0 && index < Count ? slots[index].Key : 0;
}

int TzList::GetKey2(int index) const {
  return index >= 0 && index < Count ? slots[index].Key2 : 0;
}

namespace {
int OrdNo(const TzSlot& s) {
  return static_cast<const SHA_MICHE_INFO*>(s.Item)->ord_no;
}
}  // namespace

// With distinct order numbers every correct sort gives the one result the
// exchange sort gives, so only lists holding a number twice pay the
// quadratic walk; an already ordered list is left as it is.
int TzList::Sort() {
  if (Count < 2) return 1;
  bool ordered = true;
  for (int i = 0; i + 1 < Count && ordered; ++i)
    ordered = OrdNo(slots[i]) <= OrdNo(slots[i + 1]);
  if (ordered) return 1;
  ++version_;
  // Without memory for the copy the exchange sort itself gives the answer.
  std::vector<void*> items;
  try {
    items.resize(static_cast<std::size_t>(Count));
  } catch (const std::bad_alloc&) {
    ExchangeSort();
    return 1;
  }
  for (int i = 0; i < Count; ++i) items[i] = slots[i].Item;
  auto by_no = [](void* a, void* b) {
    return static_cast<SHA_MICHE_INFO*>(a)->ord_no <
           static_cast<SHA_MICHE_INFO*>(b)->ord_no;
  };
  std::sort(items.begin(), items.end(), by_no);
  bool distinct = true;
  for (std::size_t i = 0; i + 1 < items.size() && distinct; ++i)
    distinct = by_no(items[i], items[i + 1]);
  if (distinct) {
    for (int i = 0; i < Count; ++i) slots[i].Item = items[i];
    return 1;
  }
  ExchangeSort();
  return 1;
}

void TzList::ExchangeSort() {
  for (int i = 0; i + 1 < Count; ++i) {
    for (int j = i + 1; j < Count; ++j) {
      if (OrdNo(slots[i]) > OrdNo(slots[j])) {
        void* t = slots[i].Item;
        slots[i].Item = slots[j].Item;
        slots[j].Item = t;
      }
    }
  }
}
