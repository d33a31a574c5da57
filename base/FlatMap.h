// A hash map in one flat array (open addressing, linear probing, removal by
// shifting the run back, so no tombstones build up): a lookup touches one
// or two cache lines and never allocates. Storage comes from the nothrow
// operator new (so a test's failing allocator reaches it too) and a failure
// is reported, never thrown, so it can serve behind the C boundary.
//
// Keys and values are plain data (copied with =, compared with ==); a new
// value starts value-initialised (V{}). Pointers to values stay valid only
// until the next FindOrAdd or Erase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace sha {

// Fibonacci hashing of an integer: the multiplication spreads every input
// bit into the high bits, which pick the slot.
inline std::uint64_t MixBits(std::uint64_t x) {
  x ^= x >> 29;
  return x * 0x9E3779B97F4A7C15ull;
}

template <class K>
struct FlatHash {
  static_assert(std::is_integral<K>::value, "give a hash for this key");
  std::uint64_t operator()(K k) const {
    return MixBits(static_cast<std::uint64_t>(k));
  }
};

// Addresses: the low bits of an address are alignment, the mixing spreads
// the rest.
template <class T>
struct FlatHash<T*> {
  std::uint64_t operator()(T* p) const {
    return MixBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
  }
};

template <class K, class V, class Hash = FlatHash<K>>
class FlatMap {
  static_assert(std::is_trivially_copyable<K>::value &&
                    std::is_trivially_copyable<V>::value,
                "plain data only");

 public:
  FlatMap() = default;
  ~FlatMap() { ::operator delete(slots_); }
  FlatMap(const FlatMap&) = delete;
  FlatMap& operator=(const FlatMap&) = delete;

  std::size_t Size() const { return size_; }

  V* Find(const K& key) {
    if (size_ == 0) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.value;
    }
  }
  const V* Find(const K& key) const {
    return const_cast<FlatMap*>(this)->Find(key);
  }

  // The value of key, added as V{} if it was not there; null when the map
  // would have to grow and no memory could be had.
  V* FindOrAdd(const K& key) {
    if (V* v = Find(key)) return v;
    if ((size_ + 1) * 2 > capacity_ && !Grow()) return nullptr;
    ++size_;
    return &Place(key)->value;
  }

  // Removes key if present; true when it was.
  bool Erase(const K& key) {
    if (size_ == 0) return false;
    std::size_t i = Home(key);
    for (;; i = (i + 1) & mask_) {
      if (!slots_[i].used) return false;
      if (slots_[i].key == key) break;
    }
    // Close the gap: a later slot of the run moves back into it unless its
    // home lies cyclically in (gap, slot].
    std::size_t gap = i;
    for (std::size_t j = (i + 1) & mask_; slots_[j].used; j = (j + 1) & mask_) {
      const std::size_t home = Home(slots_[j].key);
      const bool stays = gap <= j ? (gap < home && home <= j)
                                  : (gap < home || home <= j);
      if (stays) continue;
      slots_[gap] = slots_[j];
      gap = j;
    }
    slots_[gap] = Slot{};
    --size_;
    return true;
  }

  void Clear() {
    for (std::size_t i = 0; i < capacity_; ++i) slots_[i] = Slot{};
    size_ = 0;
  }

  // Calls f(key, value) for every entry, in no particular order. f must
  // not add or remove entries.
  template <class F>
  void ForEach(F&& f) {
    for (std::size_t i = 0; i < capacity_; ++i)
      if (slots_[i].used) f(slots_[i].key, slots_[i].value);
  }

 private:
  struct Slot {
    K key{};
    V value{};
    bool used = false;
  };

  std::size_t Home(const K& key) const {
    return static_cast<std::size_t>(Hash()(key) >> shift_) & mask_;
  }

  // Puts key in its first free slot, the map having room.
  Slot* Place(const K& key) {
    std::size_t i = Home(key);
    while (slots_[i].used) i = (i + 1) & mask_;
    Slot& s = slots_[i];
    s = Slot{};
    s.key = key;
    s.used = true;
    return &s;
  }

  bool Grow() {
    const std::size_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
    auto* slots = static_cast<Slot*>(
        ::operator new(capacity * sizeof(Slot), std::nothrow));
    if (slots == nullptr) return false;
    for (std::size_t i = 0; i < capacity; ++i) new (&slots[i]) Slot();
    Slot* old = slots_;
    const std::size_t old_capacity = capacity_;
    slots_ = slots;
    capacity_ = capacity;
    mask_ = capacity - 1;
    int bits = 0;
    while ((std::size_t{1} << bits) < capacity) ++bits;
    shift_ = 64 - bits;
    for (std::size_t i = 0; i < old_capacity; ++i)
      if (old[i].used) Place(old[i].key)->value = old[i].value;
    ::operator delete(old);
    return true;
  }

  Slot* slots_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t size_ = 0;
};

}  // namespace sha
