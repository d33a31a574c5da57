// The capture file: what a host passed to the library, call by call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sha.h"
#include "sha_capture.h"

namespace shacap {

// The layout is the library's own (sha_capture.h), which writes captures
// too; these are its names here.
inline constexpr uint32_t kMagic = SHA_CAPTURE_MAGIC;
inline constexpr uint32_t kVersion = SHA_CAPTURE_VERSION;
inline constexpr size_t kFileHeaderSize = sizeof(SHA_CAPTURE_HEADER);
inline constexpr size_t kRecordHeaderSize = sizeof(SHA_CAPTURE_RECORD);

// Each kind's payload is told beside its number in sha_capture.h.
enum class Kind : uint32_t {
  kCreate = SHA_CAPTURE_CREATE,
  kCreateWithBlock = SHA_CAPTURE_CREATE_BLOCK,
  kCreateByHandle = SHA_CAPTURE_CREATE_BY_HANDLE,
  kDelete = SHA_CAPTURE_DELETE,
  kDeleteByHandle = SHA_CAPTURE_DELETE_BY_HANDLE,
  kDeleteAllByHandle = SHA_CAPTURE_DELETE_ALL_BY_HANDLE,
  kCreateDummy = SHA_CAPTURE_CREATE_DUMMY,
  kSet = SHA_CAPTURE_SET,
  kHoga = SHA_CAPTURE_HOGA,
  kSise = SHA_CAPTURE_SISE,
  kFoHoga = SHA_CAPTURE_FO_HOGA,
  kFoSise = SHA_CAPTURE_FO_SISE,
  kReal = SHA_CAPTURE_REAL,
  kOrder = SHA_CAPTURE_ORDER,
  kJubsu = SHA_CAPTURE_JUBSU,
  kMiche = SHA_CAPTURE_MICHE,
  kClearMiche = SHA_CAPTURE_CLEAR_MICHE,
  kIoCreate = SHA_CAPTURE_IO_CREATE,
  kIoDelete = SHA_CAPTURE_IO_DELETE,
  kIoSet = SHA_CAPTURE_IO_SET,
};

inline constexpr size_t kAccountSize = SHA_CAPTURE_ACCOUNT_SIZE;
inline constexpr size_t kBlockSize = sizeof(_sha_data);
inline constexpr size_t kHogaSize = sizeof(_sha_hoga_packet);
inline constexpr size_t kSiseSize = sizeof(_sha_sise_packet);
inline constexpr size_t kFoSize = sizeof(_sha_fo_hoga_packet);
inline constexpr size_t kRealSize = sizeof(SHA_REAL_INFO);
inline constexpr size_t kMicheSize = sizeof(SHA_MICHE_INFO);
inline constexpr size_t kEventSize = sizeof(SHA_EVENT);
inline constexpr size_t kMicheHead = SHA_CAPTURE_MICHE_HEAD;
inline constexpr size_t kIoSetHead = SHA_CAPTURE_IO_SET_HEAD;

// Longest payload accepted: an open-order list at the registry's capacity.
inline constexpr size_t kMaxPayload = SHA_CAPTURE_MAX_PAYLOAD;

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
