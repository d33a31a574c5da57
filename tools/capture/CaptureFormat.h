// The capture file: what a host passed to the library, call by call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shacap {

inline constexpr uint32_t kMagic = 0x50414353u;  // "SCAP" read as bytes
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kFileHeaderSize = 8;
inline constexpr size_t kRecordHeaderSize = 8;

// A record's payload is exactly the bytes the host handed to one export, so
// the numbers must never be reused for another meaning.
enum class Kind : uint32_t {
  kCreate = 1,             // sha_create(code, null): code
  kCreateWithBlock = 2,    // sha_create(code, block): code, block
  kCreateByHandle = 3,     // code, handle
  kDelete = 4,             // code
  kDeleteByHandle = 5,     // code, handle
  kDeleteAllByHandle = 6,  // handle
  kCreateDummy = 7,        // code
  kSet = 8,                // sha_set(code, block): code, block
  kHoga = 10,              // _sha_hoga_packet
  kSise = 11,              // _sha_sise_packet
  kFoHoga = 12,            // _sha_fo_hoga_packet
  kFoSise = 13,            // _sha_fo_hoga_packet
  kReal = 20,              // SHA_REAL_INFO
  kOrder = 21,             // SHA_REAL_INFO
  kJubsu = 22,             // SHA_REAL_INFO
  kMiche = 23,             // account[11], count, count x SHA_MICHE_INFO
  kClearMiche = 24,        // account[11]
  kIoCreate = 30,          // code, filter, handle
  kIoDelete = 31,          // code, filter, handle
  kIoSet = 32,             // code, filter, count, count x SHA_EVENT
};

inline constexpr size_t kAccountSize = 11;
inline constexpr size_t kBlockSize = 181552;
inline constexpr size_t kHogaSize = 204;
inline constexpr size_t kSiseSize = 16;
inline constexpr size_t kFoSize = 184;
inline constexpr size_t kRealSize = 92;
inline constexpr size_t kMicheSize = 80;
inline constexpr size_t kEventSize = 32;
inline constexpr size_t kMicheHead = kAccountSize + 4;
inline constexpr size_t kIoSetHead = 12;

// Longest payload accepted: a block, or an open-order list at the
// registry's capacity.
inline constexpr size_t kMaxPayload = kMicheHead + 64000 * kMicheSize;

// The fixed payload size of a kind, 0 for an unknown kind. For the two
// kinds with a count, the size of the part before the repeated items.
size_t FixedSize(Kind kind);
// Bytes of one repeated item (0 when the kind has none).
size_t ItemSize(Kind kind);
// Offset of the item count inside the payload (kinds with items only).
size_t CountOffset(Kind kind);
bool IsKnown(uint32_t kind);
bool IsPacket(Kind kind);
const char* KindName(Kind kind);
bool KindFromName(const char* name, Kind* out);

// The expected payload length of a record, or a reason it is malformed.
// Returns nullptr when len fits the kind.
const char* CheckLength(Kind kind, const uint8_t* payload, size_t len);

}  // namespace shacap
