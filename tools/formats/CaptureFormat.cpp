/*
 * One table describes the payload of each record kind, and the lookups here answer from it for
 * sizes, names and well-formed lengths. CheckLength ties these together: it compares a payload's
 * byte length with the fixed part plus, for kinds with repeated items, the count stored in the
 * payload itself. A kind without a row in the table counts as unknown, so a new kind needs one
 * before its records pass.
 */
#include "formats/CaptureFormat.h"

#include <cstring>

namespace shacap {
namespace {

// An item of 0 marks a payload of one exact size, and count_at is then not read.
struct KindInfo {
  Kind kind;
  const char* name;
  size_t fixed;
  size_t item;
  size_t count_at;
};

constexpr KindInfo kKinds[] = {
    {Kind::kCreate, "create", 4, 0, 0},
    {Kind::kCreateWithBlock, "create_block", 4 + kBlockSize, 0, 0},
    {Kind::kCreateByHandle, "create_by_handle", 8, 0, 0},
    {Kind::kDelete, "delete", 4, 0, 0},
    {Kind::kDeleteByHandle, "delete_by_handle", 8, 0, 0},
    {Kind::kDeleteAllByHandle, "delete_all_by_handle", 4, 0, 0},
    {Kind::kCreateDummy, "create_dummy", 4, 0, 0},
    {Kind::kSet, "set", 4 + kBlockSize, 0, 0},
    {Kind::kHoga, "hoga", kHogaSize, 0, 0},
    {Kind::kSise, "sise", kSiseSize, 0, 0},
    {Kind::kFoHoga, "fo_hoga", kFoSize, 0, 0},
    {Kind::kFoSise, "fo_sise", kFoSize, 0, 0},
    {Kind::kReal, "real", kRealSize, 0, 0},
    {Kind::kOrder, "order", kRealSize, 0, 0},
    {Kind::kJubsu, "jubsu", kRealSize, 0, 0},
    {Kind::kMiche, "miche", kMicheHead, kMicheSize, kAccountSize},
    {Kind::kClearMiche, "clear_miche", kAccountSize, 0, 0},
    {Kind::kIoCreate, "io_create", 12, 0, 0},
    {Kind::kIoDelete, "io_delete", 12, 0, 0},
    {Kind::kIoSet, "io_set", kIoSetHead, kEventSize, 8},
};

const KindInfo* Find(Kind kind) {
  for (const KindInfo& k : kKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

}  // namespace

size_t FixedSize(Kind kind) {
  const KindInfo* k = Find(kind);
  return k ? k->fixed : 0;
}

size_t ItemSize(Kind kind) {
  const KindInfo* k = Find(kind);
  return k ? k->item : 0;
}

size_t CountOffset(Kind kind) {
  const KindInfo* k = Find(kind);
  return k ? k->count_at : 0;
}

// Casting an arbitrary number is well defined because Kind has uint32_t as its fixed underlying
// type.
bool IsKnown(uint32_t kind) { return Find(static_cast<Kind>(kind)) != nullptr; }

bool IsPacket(Kind kind) {
  return kind == Kind::kHoga || kind == Kind::kSise || kind == Kind::kFoHoga ||
         kind == Kind::kFoSise;
}

const char* KindName(Kind kind) {
  const KindInfo* k = Find(kind);
  return k ? k->name : "?";
}

bool KindFromName(const char* name, Kind* out) {
  for (const KindInfo& k : kKinds) {
    if (std::strcmp(k.name, name) == 0) {
      *out = k.kind;
      return true;
    }
  }
  return false;
}

const char* CheckLength(Kind kind, const uint8_t* payload, size_t len) {
  const KindInfo* k = Find(kind);
  if (!k) return "unknown record kind";
  if (k->item == 0) return len == k->fixed ? nullptr : "wrong record length";
  // Comes before the count is read, so that the read stays inside the payload; this relies on
  // count_at + 4 being no more than fixed.
  if (len < k->fixed) return "record shorter than its fixed part";
  int32_t count;
  // Copied rather than read through a cast pointer, as the payload may lie at any alignment.
  std::memcpy(&count, payload + k->count_at, 4);
  if (count < 0) return "negative item count";
  // An io_set with a count of 2 must be exactly kIoSetHead + 2 * kEventSize bytes; trailing bytes
  // are refused as much as missing ones.
  if (len != k->fixed + static_cast<size_t>(count) * k->item) {
    return "record length disagrees with its item count";
  }
  return nullptr;
}

}  // namespace shacap
