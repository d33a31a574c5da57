// The 4-byte link fields of the boundary records (an entry's miche, an
// order's trace, a trace's hoga_data) and the lifetimes of the records they
// name. Every Part goes through here, so a released or stale link can never
// reach freed memory: a link resolves only while its record is alive.
//
// Where pointers are 4 bytes the field holds the real pointer, which a host
// may follow; it is still checked against the live records before use.
// Elsewhere it holds an identifier: slot index plus generation. A slot
// whose generations are used up is retired rather than reused, so an
// identifier never comes back; after about four billion records of one
// kind, new records are refused as if memory had run out.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "base/FlatMap.h"
#include "sha.h"

namespace sha {

using LinkId = std::uint32_t;

// Identifiers of live objects of one kind.
class LinkTable {
 public:
  // 0 when no identifier or no memory is left; the table is then as it
  // was. Neither throws.
  LinkId Bind(const void* p);
  void Unbind(const void* p);
  LinkId IdOf(const void* p) const;  // 0 unless p is live here
  void* Resolve(LinkId id) const;    // null for 0, stale or unknown ids
  std::size_t Live() const { return ids_.Size(); }
#if UINTPTR_MAX == 0xFFFFFFFFu
  // Here a field holds the record's address. Freed at once, that address
  // would soon go to a new record and a stale link would name it, so a
  // released record's memory waits behind many later releases.
  LinkTable() = default;
  LinkTable(const LinkTable&) = delete;
  LinkTable& operator=(const LinkTable&) = delete;
  ~LinkTable();
  void Retire(void* memory);
#endif

 private:
  // Looking a pointer up never reads the memory it points to, so any
  // pointer a host hands in can be checked.
  FlatMap<const void*, LinkId> ids_;
#if UINTPTR_MAX == 0xFFFFFFFFu
  std::deque<void*> retired_;
#else
  struct Slot {
    const void* p = nullptr;
    std::uint32_t gen = 0;
  };
  std::vector<Slot> slots_;
  std::deque<std::uint32_t> free_;
#endif
};

// The three tables behind the link fields: whoever owns the records owns
// these (the engine, for its whole life).
struct LinkRegistry {
  LinkTable orders;  // SHA_MICHE_INFO records of the engine's lists
  LinkTable traces;  // SHA_TRACE_INFO records
  LinkTable blocks;  // the snapshot blocks of owning modules
};

namespace link {

// The tables every function below works on. The engine installs its own on
// construction and removes them on destruction; nothing here may be called
// while none are installed. A test installs a registry of its own to try
// the links alone.
void Install(LinkRegistry* tables);
LinkRegistry* Installed();

// Order records and trace records are made and freed only here. A new
// record is zeroed; null when memory or identifiers ran out.
SHA_MICHE_INFO* NewOrder();
void FreeOrder(SHA_MICHE_INFO* rec);  // its trace is not touched
SHA_TRACE_INFO* NewTrace();
void FreeTrace(SHA_TRACE_INFO* trace);
bool IsLiveOrder(const SHA_MICHE_INFO* rec);

// Snapshot blocks: an owning module announces its block for hoga_data;
// false when no memory was left to do so.
bool BindBlock(_sha_data* block);
void UnbindBlock(_sha_data* block);

// A field's value as a number, whether it holds a pointer or an id.
template <typename T>
inline LinkId FieldValue(T* p) {
  return static_cast<LinkId>(reinterpret_cast<std::uintptr_t>(p));
}
inline LinkId FieldValue(std::uint32_t id) { return id; }

// entry.miche
SHA_MICHE_INFO* Order(const _sha_detail& entry);  // live record or null
void SetOrder(_sha_detail& entry, const SHA_MICHE_INFO* rec);  // null clears
inline bool HasLink(const _sha_detail& entry) { return entry.miche != 0; }
bool Links(const _sha_detail& entry, const SHA_MICHE_INFO* rec);
// What entry.miche holds exactly while the entry links rec, or 0 when rec
// is no live order (then no entry links it): found once, it lets a level be
// searched for rec by comparing fields, Links(e, rec) being
// Names(e, OrderField(rec)).
LinkId OrderField(const SHA_MICHE_INFO* rec);
inline bool Names(const _sha_detail& entry, LinkId field) {
  return field != 0 && FieldValue(entry.miche) == field;
}

// rec.trace
SHA_TRACE_INFO* Trace(const SHA_MICHE_INFO* rec);  // live trace or null
void SetTrace(SHA_MICHE_INFO* rec, const SHA_TRACE_INFO* trace);

// trace.hoga_data
_sha_data* Block(const SHA_TRACE_INFO* trace);
void SetBlock(SHA_TRACE_INFO* trace, const _sha_data* block);

// What a host may follow: the order an entry names (null for a null
// entry), and the trace of a record only while it is one of the engine's
// live orders (a copy of a record names nothing).
SHA_MICHE_INFO* OrderOfEntry(const _sha_detail* entry);
SHA_TRACE_INFO* TraceOfLiveOrder(const SHA_MICHE_INFO* rec);

// An entry that leaves, merges or is cut loses its link: the linked order,
// if still alive, is marked as no longer located (track_state and pos_kind
// 0), then the field is cleared.
void Release(_sha_detail& entry);

// Clears every link of a loaded level that names no live order, so a saved
// block can never lead the engine to a released record.
void DropStaleLinks(_sha_index& level);

}  // namespace link
}  // namespace sha
