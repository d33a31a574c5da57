/* A Windows host: loads sha.dll with LoadLibrary as a front-end does,
 * registers two instruments, feeds a few quotes and reads a level back.
 * Exits non-zero when the library misbehaves, so the tests can run it.
 * Usage: sha-example-loadlibrary [DLL [CAPTURE]]. With CAPTURE the session
 * is recorded into that file through sha_capture_start; with
 * SHA_CAPTURE=FILE in the environment the library records it from its load
 * on its own. Either way the file is checked once the library is unloaded. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "sha.h"
#include "sha_capture.h"

/* The pointer types spell the exports' convention, as a host compiled with
 * another default must. */
typedef int (SHA_CALLCONV *code_fn)(int);
typedef int (SHA_CALLCONV *pair_fn)(int, int);
typedef int (SHA_CALLCONV *list_fn)(int, int*);
typedef _sha_data* (SHA_CALLCONV *get_fn)(int);
typedef void (SHA_CALLCONV *hoga_fn)(_sha_hoga_packet*);
typedef _sha_index* (SHA_CALLCONV *price_fn)(int, int);
typedef int (SHA_CALLCONV *start_fn)(const char*);
typedef int (SHA_CALLCONV *stop_fn)(void);
typedef const char* (SHA_CALLCONV *error_fn)(void);

/* The calls of one session that a capture holds: three registrations,
 * three quotes, two deletions. */
#define SESSION_CALLS 8

/* Reports a missing export by name and returns NULL. Callers fetch a whole group first and test
   afterwards, so one run names every missing export of that group. */
static FARPROC need(HMODULE lib, const char* name) {
  FARPROC f = GetProcAddress(lib, name);
  if (f == NULL) fprintf(stderr, "sha.dll does not export %s\n", name);
  return f;
}

/* One quote: best ask 10100 x ask_qty, best bid 10000 x 300. */
static void quote(hoga_fn set_hoga, int code, int time, int ask_qty) {
  /* Asks climb from 10100 to 11000 and bids fall from 10000 to 9100 in steps of 100. The memset
     gives the packet fields not set here a defined value. */
  _sha_hoga_packet p;
  int i;
  memset(&p, 0, sizeof p);
  p.code = code;
  p.time = time;
  for (i = 0; i < 10; ++i) {
    p.hoga[i].medo_price = 10100 + 100 * i;
    p.hoga[i].mesu_price = 10000 - 100 * i;
    p.hoga[i].medo_qty = i == 0 ? ask_qty : 100;
    p.hoga[i].mesu_qty = i == 0 ? 300 : 100;
  }
  set_hoga(&p);
}

/* Returns 0 when the level matches the last quote, otherwise 1. The code must already be
   registered. */
static int feed_and_read(HMODULE lib, int code) {
  /* The step through void* avoids compiler warnings about casts between unlike function pointer
     types. */
  hoga_fn set_hoga = (hoga_fn)(void*)need(lib, "sha_set_hoga");
  price_fn get_price = (price_fn)(void*)need(lib, "sha_get_price");
  _sha_index* level;
  if (set_hoga == NULL || get_price == NULL) return 1;
  /* The ask quantity grows from 500 to 700, then shrinks to 650, so the level is checked after
     both directions of change. */
  quote(set_hoga, code, 90000, 500);
  quote(set_hoga, code, 90001, 700);
  quote(set_hoga, code, 90002, 650);
  level = get_price(code, 10100);
  if (level == NULL || level->price != 10100) {
    fprintf(stderr, "no level at 10100\n");
    return 1;
  }
  printf("level %d: %d entries, total %d, displayed %d, side %d\n",
         level->price, level->detail_cnt, level->total_qty, level->hoga_qty,
         level->hoga_tp);
  /* The queue always accounts for exactly the displayed quantity. */
  if (level->total_qty != 650 || level->hoga_qty != 650 ||
      level->detail_cnt < 1 || level->hoga_tp != 1) {
    fprintf(stderr, "level 10100 does not hold the last quote\n");
    return 1;
  }
  return 0;
}

/* The capture is whole and holds the session's calls, in order. */
static int check_capture(const char* path) {
  static const uint32_t kinds[SESSION_CALLS] = {
      SHA_CAPTURE_CREATE_BY_HANDLE, SHA_CAPTURE_CREATE_BY_HANDLE,
      SHA_CAPTURE_CREATE_BY_HANDLE, SHA_CAPTURE_HOGA,
      SHA_CAPTURE_HOGA,             SHA_CAPTURE_HOGA,
      SHA_CAPTURE_DELETE_BY_HANDLE, SHA_CAPTURE_DELETE_BY_HANDLE};
  SHA_CAPTURE_HEADER head;
  SHA_CAPTURE_RECORD rec;
  int n = 0;
  FILE* f = fopen(path, "rb");
  if (f == NULL) {
    fprintf(stderr, "no capture in %s\n", path);
    return 1;
  }
  if (fread(&head, sizeof head, 1, f) != 1 || head.magic != SHA_CAPTURE_MAGIC ||
      head.version != SHA_CAPTURE_VERSION) {
    fclose(f);
    fprintf(stderr, "%s is not a capture\n", path);
    return 1;
  }
  while (fread(&rec, sizeof rec, 1, f) == 1) {
    if (n >= SESSION_CALLS || rec.kind != kinds[n] ||
        fseek(f, (long)rec.length, SEEK_CUR) != 0)
      break;
    ++n;
  }
  fclose(f);
  printf("recorded %d calls into %s\n", n, path);
  return n == SESSION_CALLS ? 0 : 1;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "sha.dll";
  HMODULE lib = LoadLibraryA(path);
  pair_fn create_by_handle, delete_by_handle;
  list_fn handle_list;
  code_fn is_exist;
  get_fn get;
  int handles[8], n, i, status;
  const int codes[2] = {10123400, 10567800};
  if (lib == NULL) {
    fprintf(stderr, "cannot load %s: error %lu\n", path, GetLastError());
    return 1;
  }
  create_by_handle = (pair_fn)(void*)need(lib, "sha_create_by_handle");
  delete_by_handle = (pair_fn)(void*)need(lib, "sha_delete_by_handle");
  handle_list = (list_fn)(void*)need(lib, "sha_get_handle_list");
  is_exist = (code_fn)(void*)need(lib, "sha_is_exist");
  get = (get_fn)(void*)need(lib, "sha_get");
  if (!create_by_handle || !delete_by_handle || !handle_list || !is_exist ||
      !get)
    return 1;
  printf("loaded %s (%d-bit)\n", path, (int)(sizeof(void*) * 8));
  if (argc > 2) {
    start_fn start = (start_fn)(void*)need(lib, "sha_capture_start");
    error_fn error = (error_fn)(void*)need(lib, "sha_capture_error");
    if (start == NULL || error == NULL) return 8;
    if (start(argv[2]) != 1) {
      printf("not recording: %s\n", error());
      return 8;
    }
  }
  for (i = 0; i < 2; ++i) {
    if (create_by_handle(codes[i], 1) != 1) return 2;
  }
  if (create_by_handle(codes[0], 2) != 1) return 2;
  n = handle_list(codes[0], handles);
  printf("handles of %d:", codes[0]);
  for (i = 0; i < n; ++i) printf(" %d", handles[i]);
  printf("\n");
  if (n != 2 || get(codes[0]) == NULL || get(codes[0])->code != codes[0])
    return 3;
  status = feed_and_read(lib, codes[0]);
  if (delete_by_handle(codes[0], 1) != 1 ||
      delete_by_handle(codes[0], 2) != 2 || is_exist(codes[0]) != 0)
    return 4;
  if (argc > 2) {
    stop_fn stop = (stop_fn)(void*)need(lib, "sha_capture_stop");
    if (stop == NULL || stop() != 1) return 8;
  }
  if (!FreeLibrary(lib)) return 5;
  /* Unloading wrote out a recording SHA_CAPTURE asked for. */
  if (argc > 2 && check_capture(argv[2]) != 0) return 9;
  if (argc <= 2 && getenv("SHA_CAPTURE") != NULL &&
      check_capture(getenv("SHA_CAPTURE")) != 0)
    return 9;
  /* A second load builds a fresh engine: nothing registered survives. */
  lib = LoadLibraryA(path);
  if (lib == NULL) return 6;
  is_exist = (code_fn)(void*)need(lib, "sha_is_exist");
  if (is_exist == NULL || is_exist(codes[1]) != 0) return 7;
  FreeLibrary(lib);
  if (status == 0) printf("example host ok\n");
  return status;
}
