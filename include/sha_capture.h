/*
 * sha: the capture file, a recording of a host's calls into the library.
 *
 * The library writes it (sha_capture_start, or SHA_CAPTURE=FILE in the
 * environment at load; see sha.h) and the programs in tools/ read and write
 * it. Everything a reader needs to walk a capture is here; the payload of
 * each record is exactly the bytes the host handed to one export, in the
 * records of sha.h.
 *
 * (1) All integers are little-endian, like every record of sha.h.
 *
 * (2) A file is one SHA_CAPTURE_HEADER, then records until the end: a
 *     SHA_CAPTURE_RECORD and `length` bytes of payload. There is no padding
 *     between records, so a record may start at any byte offset.
 *
 * (3) A kind number is never reused for another meaning. A reader meeting a
 *     kind it does not know, or a length that does not fit the kind, stops
 *     there: every record before is whole.
 *
 * (4) No kind is 0. The library takes room in the file ahead of its
 *     records (zero bytes) and writes each record's kind last, after its
 *     payload and length: a recording that was killed, or that is still
 *     running, ends at a record header whose kind is 0. A reader ends the
 *     capture there, without a fault; what follows is an unfinished record
 *     or unused room. A recording that stops, or whose program unloads the
 *     library, cuts the room off.
 */
#ifndef SHA_CAPTURE_H_
#define SHA_CAPTURE_H_

#include <stdint.h>

#include "sha.h"

#define SHA_CAPTURE_MAGIC 0x50414353u /* the bytes "SCAP" */
#define SHA_CAPTURE_VERSION 1u

/* Record kinds: the export replayed and the payload it takes. */
enum sha_capture_kind {
  SHA_CAPTURE_CREATE = 1,               /* sha_create(code, NULL): code */
  SHA_CAPTURE_CREATE_BLOCK = 2,         /* sha_create: code, _sha_data */
  SHA_CAPTURE_CREATE_BY_HANDLE = 3,     /* code, handle */
  SHA_CAPTURE_DELETE = 4,               /* code */
  SHA_CAPTURE_DELETE_BY_HANDLE = 5,     /* code, handle */
  SHA_CAPTURE_DELETE_ALL_BY_HANDLE = 6, /* handle */
  SHA_CAPTURE_CREATE_DUMMY = 7,         /* code */
  SHA_CAPTURE_SET = 8,                  /* sha_set: code, _sha_data */
  SHA_CAPTURE_HOGA = 10,                /* _sha_hoga_packet */
  SHA_CAPTURE_SISE = 11,                /* _sha_sise_packet */
  SHA_CAPTURE_FO_HOGA = 12,             /* _sha_fo_hoga_packet */
  SHA_CAPTURE_FO_SISE = 13,             /* _sha_fo_hoga_packet */
  SHA_CAPTURE_REAL = 20,                /* SHA_REAL_INFO */
  SHA_CAPTURE_ORDER = 21,               /* SHA_REAL_INFO */
  SHA_CAPTURE_JUBSU = 22,               /* SHA_REAL_INFO */
  SHA_CAPTURE_MICHE = 23,               /* account[11], n, n x SHA_MICHE_INFO */
  SHA_CAPTURE_CLEAR_MICHE = 24,         /* account[11] */
  SHA_CAPTURE_IO_CREATE = 30,           /* code, filter, handle */
  SHA_CAPTURE_IO_DELETE = 31,           /* code, filter, handle */
  SHA_CAPTURE_IO_SET = 32               /* code, filter, n, n x SHA_EVENT */
};

/* An account text is exactly this many bytes, unterminated. */
#define SHA_CAPTURE_ACCOUNT_SIZE 11u
/* Bytes before the repeated items: account and count, or code, filter and
 * count. The count of a miche record sits at offset 11, unaligned. */
#define SHA_CAPTURE_MICHE_HEAD (SHA_CAPTURE_ACCOUNT_SIZE + 4u)
#define SHA_CAPTURE_IO_SET_HEAD 12u
/* Longest payload a reader accepts: an open-order list at the registry's
 * capacity of 64,000 orders. */
#define SHA_CAPTURE_MAX_ITEMS 64000u
#define SHA_CAPTURE_MAX_PAYLOAD \
  (SHA_CAPTURE_MICHE_HEAD + SHA_CAPTURE_MAX_ITEMS * 80u)

typedef struct SHA_CAPTURE_HEADER {
  uint32_t magic;   /* SHA_CAPTURE_MAGIC */
  uint32_t version; /* SHA_CAPTURE_VERSION */
} SHA_CAPTURE_HEADER;

typedef struct SHA_CAPTURE_RECORD {
  uint32_t kind;   /* enum sha_capture_kind */
  uint32_t length; /* payload bytes that follow */
} SHA_CAPTURE_RECORD;

/* ---- Layout proofs ------------------------------------------------------- */

#ifdef __cplusplus
#include <cstddef>
#define SHA_CAPTURE_ASSERT(cond, msg) static_assert(cond, msg)
#else
#include <stddef.h>
#define SHA_CAPTURE_CAT2_(a, b) a##b
#define SHA_CAPTURE_CAT_(a, b) SHA_CAPTURE_CAT2_(a, b)
#define SHA_CAPTURE_ASSERT(cond, msg) \
  typedef char SHA_CAPTURE_CAT_(sha_capture_check_, __LINE__)[(cond) ? 1 : -1]
#endif

SHA_CAPTURE_ASSERT(sizeof(SHA_CAPTURE_HEADER) == 8, "SHA_CAPTURE_HEADER");
SHA_CAPTURE_ASSERT(offsetof(SHA_CAPTURE_HEADER, version) == 4,
                   "SHA_CAPTURE_HEADER.version");
SHA_CAPTURE_ASSERT(sizeof(SHA_CAPTURE_RECORD) == 8, "SHA_CAPTURE_RECORD");
SHA_CAPTURE_ASSERT(offsetof(SHA_CAPTURE_RECORD, length) == 4,
                   "SHA_CAPTURE_RECORD.length");
/* The payloads are the records of sha.h, whole. */
SHA_CAPTURE_ASSERT(sizeof(SHA_MICHE_INFO) == 80, "miche item");
SHA_CAPTURE_ASSERT(sizeof(SHA_EVENT) == 32, "io_set item");
SHA_CAPTURE_ASSERT(sizeof(((SHA_REAL_INFO*)0)->account) ==
                       SHA_CAPTURE_ACCOUNT_SIZE,
                   "account");
SHA_CAPTURE_ASSERT(SHA_CAPTURE_MAX_PAYLOAD == 5120015u, "longest payload");

#undef SHA_CAPTURE_ASSERT

#endif /* SHA_CAPTURE_H_ */
