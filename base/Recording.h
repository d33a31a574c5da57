// Recording the host's calls into a capture file (include/sha_capture.h).
//
// Off by default. While on, every export that a capture can hold calls its
// hook below first, so the bytes its host passed are appended before the
// engine acts on them; a call that throws inside the engine is recorded
// all the same. Off, a hook is one predictable branch on g_on.
//
// Each record is in the file when its call returns. A regular file is
// written through a shared mapping of room taken ahead (allocated, so a
// full disk is a failed reservation, never a fault on a store): the payload
// and length first, the kind last, so a process killed at any instruction
// leaves every record before whole and a kind of 0 where the next would
// start, which ends the capture for every reader. Stop and unload cut the
// room off. A device (and Windows) gets one write per record. A fault (disk
// full, file size limit, write error) ends the recording with the file cut
// back to its whole records and one line in the debug log, whatever its
// switches, and the engine goes on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sha.h"
#include "sha_capture.h"

namespace sha::capture {

// On while a recording runs.
extern bool g_on;

#if defined(__GNUC__)
#define SHA_RECORDING (__builtin_expect(::sha::capture::g_on, 0))
#else
#define SHA_RECORDING (::sha::capture::g_on)
#endif

struct Piece {
  const void* data;
  std::size_t size;
};

// Creates the file and writes the capture header: 1, or 0 with the reason
// kept (a recording already running, no path, a file that exists and is
// not empty, one that cannot be made or written, no memory for the buffer).
int Open(const char* path);
// Appends one record, its payload in up to kMaxPieces pieces, whole; a
// fault ends the recording. Allocates nothing.
inline constexpr int kMaxPieces = 3;
void Append(std::uint32_t kind, const Piece* pieces, int count);
// True while the recording runs: nothing is ever held back to hand over.
bool Flush();
// Writes out and closes the recording: 1 when one ran and all of it reached
// the file, else 0.
int Stop();
// Ends a running recording as a fault does, for why: the file keeps its
// whole records and the reason is kept and logged.
void Abandon(const char* why);
// Why the last start was refused or the last recording ended on a fault;
// "" when neither. Valid until the next start.
const char* Error();

// The cold halves of the hooks.
void RecordInts(std::uint32_t kind, const int* values, int count);
void RecordBlock(std::uint32_t kind, int code, const _sha_data* block);
void RecordBytes(std::uint32_t kind, const void* record, std::size_t size);
void RecordMiche(const char* account, int count, const SHA_MICHE_INFO* list);
void RecordIoSet(int code, int filter, int count, const SHA_EVENT* events);

// ---- one hook per export a capture holds ---------------------------------
// A call the format cannot hold (a null packet, event, block or account) is
// one the engine ignores, and is not recorded.

inline void Create(int code, const _sha_data* block) {
  if (!SHA_RECORDING) return;
  if (block == nullptr) {
    RecordInts(SHA_CAPTURE_CREATE, &code, 1);
  } else {
    RecordBlock(SHA_CAPTURE_CREATE_BLOCK, code, block);
  }
}
inline void Set(int code, const _sha_data* block) {
  if (SHA_RECORDING && block != nullptr)
    RecordBlock(SHA_CAPTURE_SET, code, block);
}
inline void CreateByHandle(int code, int handle) {
  if (!SHA_RECORDING) return;
  const int v[2] = {code, handle};
  RecordInts(SHA_CAPTURE_CREATE_BY_HANDLE, v, 2);
}
inline void Delete(int code) {
  if (SHA_RECORDING) RecordInts(SHA_CAPTURE_DELETE, &code, 1);
}
inline void DeleteByHandle(int code, int handle) {
  if (!SHA_RECORDING) return;
  const int v[2] = {code, handle};
  RecordInts(SHA_CAPTURE_DELETE_BY_HANDLE, v, 2);
}
inline void DeleteAllByHandle(int handle) {
  if (SHA_RECORDING) RecordInts(SHA_CAPTURE_DELETE_ALL_BY_HANDLE, &handle, 1);
}
inline void CreateDummy(int code) {
  if (SHA_RECORDING) RecordInts(SHA_CAPTURE_CREATE_DUMMY, &code, 1);
}

inline void Hoga(const _sha_hoga_packet* p) {
  if (SHA_RECORDING && p != nullptr)
    RecordBytes(SHA_CAPTURE_HOGA, p, sizeof *p);
}
inline void Sise(const _sha_sise_packet* p) {
  if (SHA_RECORDING && p != nullptr)
    RecordBytes(SHA_CAPTURE_SISE, p, sizeof *p);
}
inline void FoHoga(const _sha_fo_hoga_packet* p) {
  if (SHA_RECORDING && p != nullptr)
    RecordBytes(SHA_CAPTURE_FO_HOGA, p, sizeof *p);
}
inline void FoSise(const _sha_fo_hoga_packet* p) {
  if (SHA_RECORDING && p != nullptr)
    RecordBytes(SHA_CAPTURE_FO_SISE, p, sizeof *p);
}

inline void Real(const SHA_REAL_INFO* e) {
  if (SHA_RECORDING && e != nullptr)
    RecordBytes(SHA_CAPTURE_REAL, e, sizeof *e);
}
inline void Order(const SHA_REAL_INFO* e) {
  if (SHA_RECORDING && e != nullptr)
    RecordBytes(SHA_CAPTURE_ORDER, e, sizeof *e);
}
inline void Jubsu(const SHA_REAL_INFO* e) {
  if (SHA_RECORDING && e != nullptr)
    RecordBytes(SHA_CAPTURE_JUBSU, e, sizeof *e);
}
// A negative count is recorded as 0, which the engine treats alike; a list
// longer than a capture holds (the registry's capacity) ends the recording
// as a fault, since a part of it would replay as another list.
inline void Miche(const char* account, int count, const SHA_MICHE_INFO* list) {
  if (SHA_RECORDING) RecordMiche(account, count, list);
}
inline void ClearMiche(const char* account) {
  if (SHA_RECORDING && account != nullptr)
    RecordBytes(SHA_CAPTURE_CLEAR_MICHE, account, SHA_CAPTURE_ACCOUNT_SIZE);
}

inline void IoCreate(int code, int filter, int handle) {
  if (!SHA_RECORDING) return;
  const int v[3] = {code, filter, handle};
  RecordInts(SHA_CAPTURE_IO_CREATE, v, 3);
}
inline void IoDelete(int code, int filter, int handle) {
  if (!SHA_RECORDING) return;
  const int v[3] = {code, filter, handle};
  RecordInts(SHA_CAPTURE_IO_DELETE, v, 3);
}
// No events (a null array or a count below 1) is recorded as 0 events.
inline void IoSet(int code, int filter, int count, const SHA_EVENT* events) {
  if (SHA_RECORDING) RecordIoSet(code, filter, count, events);
}

}  // namespace sha::capture
