/*
 * Lets records name each other by identifiers that stop resolving once the target is released,
 * instead of by raw pointers that would dangle. LinkTable turns a pointer into an identifier and
 * back; with 32-bit pointers the identifier is the address itself, otherwise it packs a slot
 * number and a generation. The link functions below use the engine's tables for orders, traces and
 * blocks, so the engine must exist before they are called. Setters store 0 or null for a target
 * that is not bound, and getters give null for a link that is empty or stale.
 */
#include "engine/Link.h"

#include <cstdlib>
#include <cstring>

#include "engine/ShaEngine.h"

namespace sha {

#if UINTPTR_MAX == 0xFFFFFFFFu

LinkId LinkTable::Bind(void* p) {
  if (p == nullptr) return 0;
  pointers_[reinterpret_cast<std::uintptr_t>(p)] = true;
  ++live_;
  return static_cast<LinkId>(reinterpret_cast<std::uintptr_t>(p));
}

// An address that is not bound changes nothing, so live_ falls only for a real release.
void LinkTable::Unbind(LinkId id) {
  if (pointers_.erase(static_cast<std::uintptr_t>(id)) != 0) --live_;
}

void* LinkTable::Resolve(LinkId id) const {
  if (id == 0) return nullptr;
  auto it = pointers_.find(static_cast<std::uintptr_t>(id));
  return it == pointers_.end()
             ? nullptr
             : reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

#else

namespace {
// The low 19 bits hold the slot number plus one and the upper 13 the generation, which therefore
// stays below 8192.
constexpr int kIndexBits = 19;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenLimit = 1u << (32 - kIndexBits);
// A released slot waits behind this many others before reuse, so a stale
// identifier stays stale for many generations of churn.
constexpr std::size_t kQuarantine = 1024;
}  // namespace

LinkId LinkTable::Bind(void* p) {
  if (p == nullptr) return 0;
  std::uint32_t index;
  if (free_.size() > kQuarantine) {
    index = free_.front();
    free_.pop_front();
  } else {
    // The slot number plus one must fit the mask: the last slot is 524286, stored as 524287. A
    // full table gives 0, the same as no link.
    if (slots_.size() >= kIndexMask) return 0;
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].p = p;
  ++live_;
  // Slot 4 at generation 2 gives 2 * 524288 + 5 = 1048581. Adding one to the slot keeps 0 free to
  // mean no link.
  return (slots_[index].gen << kIndexBits) | (index + 1);
}

void LinkTable::Unbind(LinkId id) {
  // A stale or repeated release stops here, so it cannot free a slot that now serves another
  // record.
  if (Resolve(id) == nullptr) return;
  std::uint32_t index = (id & kIndexMask) - 1;
  Slot& s = slots_[index];
  s.p = nullptr;
  --live_;
  // Raising the generation makes every identifier handed out for this use stale. At 8192 it no
  // longer fits its 13 bits, so the slot is not queued again.
  if (++s.gen < kGenLimit) free_.push_back(index);  // else retired for good
}

void* LinkTable::Resolve(LinkId id) const {
  std::uint32_t low = id & kIndexMask;
  if (low == 0 || low > slots_.size()) return nullptr;
  const Slot& s = slots_[low - 1];
  return s.gen == (id >> kIndexBits) ? s.p : nullptr;
}

#endif

namespace link {
namespace {

LinkRegistry& Tables() { return TheEngine().m_links; }

// Each record carries its identifier just before it, so a record's own
// link is found without a search. Only records made here are linked.
template <typename T>
struct Node {
  LinkId id;
  std::uint32_t pad;
  T rec;
};

// Valid only for records from Make: it steps back over the header that Make puts in front of them.
template <typename T>
Node<T>* NodeOf(const T* rec) {
  return reinterpret_cast<Node<T>*>(
      reinterpret_cast<char*>(const_cast<T*>(rec)) - offsetof(Node<T>, rec));
}

template <typename T>
T* Make(LinkTable& table) {
  // calloc hands the record out zeroed, so it starts with no links set.
  auto* node = static_cast<Node<T>*>(std::calloc(1, sizeof(Node<T>)));
  if (node == nullptr) return nullptr;
  node->id = table.Bind(&node->rec);
  if (node->id == 0) {
    std::free(node);
    return nullptr;
  }
  return &node->rec;
}

template <typename T>
void Free(LinkTable& table, T* rec) {
  if (rec == nullptr) return;
  Node<T>* node = NodeOf(rec);
  // Unbinding comes before the memory goes, so links still stored elsewhere resolve to null and
  // not to freed memory.
  table.Unbind(node->id);
  std::free(node);
}

template <typename T>
LinkId IdOf(LinkTable& table, const T* rec) {
  if (rec == nullptr) return 0;
  LinkId id = NodeOf(rec)->id;
  // The identifier counts only if the table still maps it to this very record.
  return table.Resolve(id) == rec ? id : 0;
}

}  // namespace

SHA_MICHE_INFO* NewOrder() { return Make<SHA_MICHE_INFO>(Tables().orders); }
void FreeOrder(SHA_MICHE_INFO* rec) { Free(Tables().orders, rec); }
SHA_TRACE_INFO* NewTrace() { return Make<SHA_TRACE_INFO>(Tables().traces); }
void FreeTrace(SHA_TRACE_INFO* trace) { Free(Tables().traces, trace); }

bool IsLiveOrder(const SHA_MICHE_INFO* rec) {
  if (rec == nullptr) return false;
    // Never read in front of a pointer the engine did not make: in the
    // identifier build only the table is consulted.
#if UINTPTR_MAX == 0xFFFFFFFFu
  return Tables().orders.Resolve(
             static_cast<LinkId>(reinterpret_cast<std::uintptr_t>(rec))) == rec;
#else
  return Tables().orders.Resolve(NodeOf(rec)->id) == rec;
#endif
}

namespace {
// Blocks are not made by Make and carry no identifier in front, so this map finds it by address.
std::unordered_map<const _sha_data*, LinkId>& BlockIds() {
  return Tables().block_ids;
}
}  // namespace

void BindBlock(_sha_data* block) {
  LinkId id = Tables().blocks.Bind(block);
  if (id != 0) BlockIds()[block] = id;
}

void UnbindBlock(_sha_data* block) {
  auto it = BlockIds().find(block);
  if (it == BlockIds().end()) return;
  Tables().blocks.Unbind(it->second);
  BlockIds().erase(it);
}

SHA_MICHE_INFO* Order(const _sha_detail& entry) {
  return static_cast<SHA_MICHE_INFO*>(
      Tables().orders.Resolve(static_cast<LinkId>(entry.miche)));
}

void SetOrder(_sha_detail& entry, const SHA_MICHE_INFO* rec) {
  LinkId id = IdOf(Tables().orders, rec);
#if UINTPTR_MAX == 0xFFFFFFFFu
  entry.miche = id == 0 ? nullptr : const_cast<SHA_MICHE_INFO*>(rec);
#else
  entry.miche = id;
#endif
}

// Without the null test, an entry whose link is stale would match a null rec, since Order gives
// null for it.
bool Links(const _sha_detail& entry, const SHA_MICHE_INFO* rec) {
  return rec != nullptr && HasLink(entry) && Order(entry) == rec;
}

SHA_TRACE_INFO* Trace(const SHA_MICHE_INFO* rec) {
  if (rec == nullptr) return nullptr;
  return static_cast<SHA_TRACE_INFO*>(
      Tables().traces.Resolve(static_cast<LinkId>(rec->trace)));
}

void SetTrace(SHA_MICHE_INFO* rec, const SHA_TRACE_INFO* trace) {
  LinkId id = IdOf(Tables().traces, trace);
#if UINTPTR_MAX == 0xFFFFFFFFu
  rec->trace = id == 0 ? nullptr : const_cast<SHA_TRACE_INFO*>(trace);
#else
  rec->trace = id;
#endif
}

_sha_data* Block(const SHA_TRACE_INFO* trace) {
  if (trace == nullptr) return nullptr;
  return static_cast<_sha_data*>(
      Tables().blocks.Resolve(static_cast<LinkId>(trace->hoga_data)));
}

void SetBlock(SHA_TRACE_INFO* trace, const _sha_data* block) {
  auto it = BlockIds().find(block);
  LinkId id = it == BlockIds().end() ? 0 : it->second;
#if UINTPTR_MAX == 0xFFFFFFFFu
  trace->hoga_data = id == 0 ? nullptr : const_cast<_sha_data*>(block);
#else
  trace->hoga_data = id;
#endif
}

// The trace is reset first, because it is reached through the link that is cleared below. If the
// order is already gone, only the entry is cleared.
void Release(_sha_detail& entry) {
  if (!HasLink(entry)) return;
  if (SHA_TRACE_INFO* t = Trace(Order(entry))) {
    t->track_state = 0;
    t->pos_kind = 0;
  }
#if UINTPTR_MAX == 0xFFFFFFFFu
  entry.miche = nullptr;
#else
  entry.miche = 0;
#endif
}

// Covers the whole detail array, not just the entries in use. No trace is touched, as the order
// that led to it no longer exists.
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
