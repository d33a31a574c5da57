/*
 * Keeps one table per kind of record, from address to a 32-bit id, and turns a link field back
 * into a pointer only while its record is bound. Make binds each new record and Free unbinds it
 * before its memory goes, so the getters give null for a released one. The table has two builds:
 * with 4-byte pointers the id is the address itself, elsewhere a slot index with a generation. The
 * functions in link work on the registry given to Install, which must therefore come first.
 */
#include "base/Link.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Capacity.h"

namespace sha {

// 0 can stand for "not bound" because Bind never hands it out as a valid id.
LinkId LinkTable::IdOf(const void* p) const {
  const LinkId* id = ids_.Find(p);
  return id == nullptr ? 0 : *id;
}

#if UINTPTR_MAX == 0xFFFFFFFFu

LinkId LinkTable::Bind(const void* p) {
  if (p == nullptr) return 0;
  LinkId id = static_cast<LinkId>(reinterpret_cast<std::uintptr_t>(p));
  LinkId* bound = ids_.FindOrAdd(p);
  if (bound == nullptr) return 0;
  *bound = id;
  return id;
}

void LinkTable::Unbind(const void* p) { ids_.Erase(p); }

// With no memory left to queue it, the record is freed at once: its address
// may then come back sooner than the queue would let it.
void LinkTable::Retire(void* memory) {
  try {
    retired_.push_back(memory);
  } catch (const std::bad_alloc&) {
    std::free(memory);
    return;
  }
  // The oldest record is freed only once more than kRetiredRecords wait, so each queued address
  // stays out of use for that many later releases.
  if (retired_.size() > static_cast<std::size_t>(kRetiredRecords)) {
    std::free(retired_.front());
    retired_.pop_front();
  }
}

LinkTable::~LinkTable() {
  for (void* memory : retired_) std::free(memory);
}

// The id is only a candidate address; it is looked up among the bound ones before it is returned,
// and never read here.
void* LinkTable::Resolve(LinkId id) const {
  const void* p =
      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id));
  return IdOf(p) == 0 ? nullptr : const_cast<void*>(p);
}

#else

namespace {
// The low 19 bits hold the slot index plus one, the upper 13 the generation, which leaves 8192
// generations per slot.
constexpr int kIndexBits = 19;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenLimit = 1u << (32 - kIndexBits);
// A released slot waits behind kQuarantinedSlots others before reuse, so a
// stale identifier stays stale for many generations of churn.
}  // namespace

// The map's entry is made first and the slot last, so memory running out
// at either step leaves the table as it was.
LinkId LinkTable::Bind(const void* p) {
  if (p == nullptr) return 0;
  const std::size_t before = ids_.Size();
  LinkId* bound = ids_.FindOrAdd(p);
  if (bound == nullptr) return 0;
  // Remembers whether this call added the map entry, so that a failure below removes only what it
  // added.
  const bool fresh = ids_.Size() != before;
  std::uint32_t index;
  // Reuse takes the slot released longest ago, and only while more than 1024 wait; otherwise a new
  // slot is made.
  if (free_.size() > static_cast<std::size_t>(kQuarantinedSlots)) {
    index = free_.front();
    free_.pop_front();
  } else {
    // At most 524287 slots, so that the index plus one still fits in 19 bits.
    bool made = slots_.size() < kIndexMask;
    if (made) {
      try {
        slots_.emplace_back();
      } catch (const std::bad_alloc&) {
        made = false;
      }
    }
    if (!made) {
      if (fresh) ids_.Erase(p);
      return 0;
    }
    index = static_cast<std::uint32_t>(slots_.size() - 1);
  }
  slots_[index].p = p;
  // The added one keeps every id different from 0. Index 4 in generation 2 gives (2 << 19) | 5 =
  // 1048581.
  LinkId id = (slots_[index].gen << kIndexBits) | (index + 1);
  *bound = id;
  return id;
}

// A slot that cannot be queued for reuse, for want of memory, is retired.
void LinkTable::Unbind(const void* p) {
  const LinkId* id = ids_.Find(p);
  if (id == nullptr) return;
  // The index is taken out before the Erase below, because id points into the map and does not
  // survive it.
  std::uint32_t index = (*id & kIndexMask) - 1;
  ids_.Erase(p);
  Slot& s = slots_[index];
  s.p = nullptr;
  // The new generation makes ids already handed out fail the comparison in Resolve. After
  // generation 8191 the slot is not queued again.
  if (++s.gen >= kGenLimit) return;  // retired for good
  try {
    free_.push_back(index);
  } catch (const std::bad_alloc&) {
  }
}

void* LinkTable::Resolve(LinkId id) const {
  // The low bits are range-checked first, since a field may hold any number; 0 there means no
  // slot. A released slot has a null p, so even a matching generation gives null.
  std::uint32_t low = id & kIndexMask;
  if (low == 0 || low > slots_.size()) return nullptr;
  const Slot& s = slots_[low - 1];
  return s.gen == (id >> kIndexBits) ? const_cast<void*>(s.p) : nullptr;
}

#endif

namespace link {
namespace {

// Borrowed, not owned: the installer must keep the registry alive while it is installed. Tables()
// dereferences it unchecked.
LinkRegistry* g_tables = nullptr;

LinkRegistry& Tables() { return *g_tables; }

template <typename T>
T* Make(LinkTable& table) {
  auto* rec = static_cast<T*>(std::calloc(1, sizeof(T)));
  if (rec == nullptr) return nullptr;
  // A record without an id could never be linked, so it is freed and the caller sees the same null
  // as when memory runs out.
  if (table.Bind(rec) == 0) {
    std::free(rec);
    return nullptr;
  }
  return rec;
}

template <typename T>
void Free(LinkTable& table, T* rec) {
  if (rec == nullptr) return;
  // Unbound first, so no link resolves to the record once its memory is given up.
  table.Unbind(rec);
#if UINTPTR_MAX == 0xFFFFFFFFu
  table.Retire(rec);
#else
  std::free(rec);
#endif
}

}  // namespace

void Install(LinkRegistry* tables) { g_tables = tables; }

LinkRegistry* Installed() { return g_tables; }

SHA_MICHE_INFO* NewOrder() { return Make<SHA_MICHE_INFO>(Tables().orders); }
void FreeOrder(SHA_MICHE_INFO* rec) { Free(Tables().orders, rec); }
SHA_TRACE_INFO* NewTrace() { return Make<SHA_TRACE_INFO>(Tables().traces); }
void FreeTrace(SHA_TRACE_INFO* trace) { Free(Tables().traces, trace); }

bool IsLiveOrder(const SHA_MICHE_INFO* rec) {
  return rec != nullptr && Tables().orders.IdOf(rec) != 0;
}

bool BindBlock(_sha_data* block) { return Tables().blocks.Bind(block) != 0; }

void UnbindBlock(_sha_data* block) { Tables().blocks.Unbind(block); }

SHA_MICHE_INFO* Order(const _sha_detail& entry) {
  return static_cast<SHA_MICHE_INFO*>(
      Tables().orders.Resolve(FieldValue(entry.miche)));
}

// A null or unbound rec writes an empty link. The order linked before is not marked as unlocated;
// that is Release's work.
void SetOrder(_sha_detail& entry, const SHA_MICHE_INFO* rec) {
  LinkId id = Tables().orders.IdOf(rec);
#if UINTPTR_MAX == 0xFFFFFFFFu
  entry.miche = id == 0 ? nullptr : const_cast<SHA_MICHE_INFO*>(rec);
#else
  entry.miche = id;
#endif
}

LinkId OrderField(const SHA_MICHE_INFO* rec) {
  return rec == nullptr ? 0 : Tables().orders.IdOf(rec);
}

bool Links(const _sha_detail& entry, const SHA_MICHE_INFO* rec) {
  return rec != nullptr && HasLink(entry) && Order(entry) == rec;
}

// Reads rec->trace, so rec must point to readable memory; TraceOfLiveOrder is the form for
// pointers not yet checked.
SHA_TRACE_INFO* Trace(const SHA_MICHE_INFO* rec) {
  if (rec == nullptr) return nullptr;
  return static_cast<SHA_TRACE_INFO*>(
      Tables().traces.Resolve(FieldValue(rec->trace)));
}

void SetTrace(SHA_MICHE_INFO* rec, const SHA_TRACE_INFO* trace) {
  LinkId id = Tables().traces.IdOf(trace);
#if UINTPTR_MAX == 0xFFFFFFFFu
  rec->trace = id == 0 ? nullptr : const_cast<SHA_TRACE_INFO*>(trace);
#else
  rec->trace = id;
#endif
}

_sha_data* Block(const SHA_TRACE_INFO* trace) {
  if (trace == nullptr) return nullptr;
  return static_cast<_sha_data*>(
      Tables().blocks.Resolve(FieldValue(trace->hoga_data)));
}

void SetBlock(SHA_TRACE_INFO* trace, const _sha_data* block) {
  LinkId id = Tables().blocks.IdOf(block);
#if UINTPTR_MAX == 0xFFFFFFFFu
  trace->hoga_data = id == 0 ? nullptr : const_cast<_sha_data*>(block);
#else
  trace->hoga_data = id;
#endif
}

SHA_MICHE_INFO* OrderOfEntry(const _sha_detail* entry) {
  return entry == nullptr ? nullptr : Order(*entry);
}

// The table lookup comes first and does not read rec, so a pointer to a released record gives null
// instead of being followed.
SHA_TRACE_INFO* TraceOfLiveOrder(const SHA_MICHE_INFO* rec) {
  return IsLiveOrder(rec) ? Trace(rec) : nullptr;
}

// When the order or its trace is already gone, Trace gives null and only the field is cleared.
void Release(_sha_detail& entry) {
  if (!HasLink(entry)) return;
  if (SHA_TRACE_INFO* t = Trace(Order(entry))) {
    t->track_state = SHA_TRACK_UNLINKED;
    t->pos_kind = SHA_POS_NONE;
  }
#if UINTPTR_MAX == 0xFFFFFFFFu
  entry.miche = nullptr;
#else
  entry.miche = 0;
#endif
}

// Goes through the whole detail array, whatever number of entries is in use. No trace is marked,
// because the order that would lead to it no longer resolves.
void DropStaleLinks(_sha_index& level) {
  for (_sha_detail& e : level.detail) {
    if (HasLink(e) && Order(e) == nullptr) {
#if UINTPTR_MAX == 0xFFFFFFFFu
      e.miche = nullptr;
#else
      e.miche = 0;
#endif
    }
  }
}

}  // namespace link
}  // namespace sha
