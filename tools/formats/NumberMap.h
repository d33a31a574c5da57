// The host programs' lookups by number (instrument code, order number): an
// array probed in place, so the lookup made for every packet and every truth
// row touches one cache line or two instead of a chain of nodes. Entries are
// only ever added, which keeps it to a few lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace shacap {

template <class K, class V>
class NumberMap {
  static_assert(std::is_integral<K>::value, "numbers only");

 public:
  V* Find(K key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (!slots_[i].used) return nullptr;
      if (slots_[i].key == key) return &slots_[i].value;
    }
  }
  const V* Find(K key) const { return const_cast<NumberMap*>(this)->Find(key); }

  // The value of key, added as V{} if new. Valid until the next call.
  V& operator[](K key) {
    if (V* v = Find(key)) return *v;
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    ++count_;
    return Place(key)->value;
  }

  // Every value, in no particular order.
  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.used) f(s.value);
  }

 private:
  struct Slot {
    K key{};
    bool used = false;
    V value{};
  };

  size_t Home(K key) const {
    const uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
  }

  Slot* Place(K key) {
    size_t i = Home(key);
    while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
    slots_[i].key = key;
    slots_[i].used = true;
    return &slots_[i];
  }

  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.used) Place(s.key)->value = s.value;
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace shacap
