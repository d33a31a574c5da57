/*
 * Tests the module registry's two lists against its rules and stops at the first one broken. Each
 * list is copied into scratch slots and sorted so that repeats become neighbours, which one pass
 * then compares. The module list goes through the same scratch twice, ordered by code and then by
 * item; the pair list goes through once, ordered by code and handle.
 */
#include "engine/ModuleRules.h"

#include <algorithm>
#include <cstdlib>

#include "base/BrokenRule.h"
#include "base/TzList.h"

namespace sha::core {
namespace {

// A slot's keys, sorted to find repeats without a walk per slot: the
// registry holds up to 64,000 modules.
struct Slot {
  int key;
  int key2;
  int at;
  const void* item;
};

// Scratch from malloc, so a count of the program's news never sees it.
class Slots {
 public:
  // An n of 0 also leaves the pointer null, so a caller must look at the count before reading null
  // as a failed malloc.
  explicit Slots(int n)
      : p_(n > 0 ? static_cast<Slot*>(std::malloc(sizeof(Slot) * n)) : nullptr) {}
  ~Slots() { std::free(p_); }
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;
  Slot* get() const { return p_; }

 private:
  Slot* p_;
};

Slot* Sorted(const TzList& list, const Slots& scratch, bool by_item) {
  Slot* s = scratch.get();
  for (int i = 0; i < list.Count; ++i)
    s[i] = Slot{list.GetKey(i), list.GetKey2(i), i, list.GetItem(i)};
  std::sort(s, s + list.Count, [by_item](const Slot& a, const Slot& b) {
    // std::less orders unrelated pointers consistently, which a plain < does not promise.
    if (by_item && a.item != b.item)
      return std::less<const void*>()(a.item, b.item);
    if (a.key != b.key) return a.key < b.key;
    if (!by_item && a.key2 != b.key2) return a.key2 < b.key2;
    return a.at < b.at;
  });
  return s;
}

}  // namespace

bool RegistryHolds(const TShaEngine& engine, char* why, std::size_t size) {
  const TzList* modules = ModuleList(engine);
  const TzList* pairs = PairList(engine);
  if (modules == nullptr || pairs == nullptr)
    return Broken(why, size, "engine without lists");
  for (int i = 0; i < modules->Count; ++i)
    if (modules->GetItem(i) == nullptr)
      return Broken(why, size, "module slot %d (code %d) is null", i,
                    modules->GetKey(i));
  const Slots by_code(modules->Count);
  if (modules->Count > 0 && by_code.get() == nullptr) return true;
  // Codes 7, 5, 7 sort to 5, 7, 7, and the neighbours at i = 2 match.
  const Slot* s = Sorted(*modules, by_code, false);
  for (int i = 1; i < modules->Count; ++i)
    if (s[i].key == s[i - 1].key)
      return Broken(why, size, "two modules of code %d", s[i].key);
  // The slots are filled afresh from the list. One item under codes 9 and 4 sorts as 4, 9, so code
  // 9 is named.
  s = Sorted(*modules, by_code, true);
  for (int i = 1; i < modules->Count; ++i)
    if (s[i].item == s[i - 1].item)
      return Broken(why, size, "module of code %d listed twice", s[i].key);
  const Slots by_pair(pairs->Count);
  if (pairs->Count > 0 && by_pair.get() == nullptr) return true;
  s = Sorted(*pairs, by_pair, false);
  for (int i = 1; i < pairs->Count; ++i)
    if (s[i].key == s[i - 1].key && s[i].key2 == s[i - 1].key2)
      return Broken(why, size, "code %d handle %d registered twice", s[i].key,
                    s[i].key2);
  return true;
}

}  // namespace sha::core
