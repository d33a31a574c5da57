/* Loads the library the way a front-end does, registers two instruments
 * under two host handles and prints what the registry answers.
 * Usage: sha-example [LIBRARY [CAPTURE]]; with CAPTURE the session is
 * recorded into that file, for sha-replay. */
#include <dlfcn.h>
#include <stdio.h>

#include "sha.h"

#ifndef SHA_LIBRARY_PATH
#define SHA_LIBRARY_PATH "libsha.so"
#endif

typedef int (*code_fn)(int);
typedef int (*pair_fn)(int, int);
typedef int (*list_fn)(int, int*);
typedef int (*conv_fn)(const char*, char);
typedef _sha_data* (*get_fn)(int);
typedef int (*start_fn)(const char*);
typedef int (*stop_fn)(void);
typedef const char* (*error_fn)(void);

/* Records the host's calls from here on, as SHA_CAPTURE=FILE in the
 * environment would from the load. */
static void record_into(void* lib, const char* path) {
  start_fn start;
  error_fn error;
  *(void**)&start = dlsym(lib, "sha_capture_start");
  *(void**)&error = dlsym(lib, "sha_capture_error");
  if (start == NULL || error == NULL) return;
  if (start(path) != 1) printf("not recording: %s\n", error());
}

static void stop_recording(void* lib, const char* path) {
  stop_fn stop;
  *(void**)&stop = dlsym(lib, "sha_capture_stop");
  if (stop != NULL && stop() == 1) printf("recorded into %s\n", path);
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : SHA_LIBRARY_PATH;
  void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  pair_fn create_by_handle, delete_by_handle;
  list_fn handle_list;
  code_fn is_exist;
  get_fn get;
  int handles[8], n, i;
  const int codes[2] = {10123400, 10567800};
  if (lib == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return 1;
  }
  *(void**)&create_by_handle = dlsym(lib, "sha_create_by_handle");
  *(void**)&delete_by_handle = dlsym(lib, "sha_delete_by_handle");
  *(void**)&handle_list = dlsym(lib, "sha_get_handle_list");
  *(void**)&is_exist = dlsym(lib, "sha_is_exist");
  *(void**)&get = dlsym(lib, "sha_get");
  if (!create_by_handle || !delete_by_handle || !handle_list || !is_exist ||
      !get) {
    fprintf(stderr, "missing exports in %s\n", path);
    return 1;
  }
  printf("loaded %s\n", path);
  if (argc > 2) record_into(lib, argv[2]);
  for (i = 0; i < 2; ++i) {
    printf("sha_create_by_handle(%d, 1) = %d\n", codes[i],
           create_by_handle(codes[i], 1));
  }
  printf("sha_create_by_handle(%d, 2) = %d\n", codes[0],
         create_by_handle(codes[0], 2));
  n = handle_list(codes[0], handles);
  printf("handles of %d:", codes[0]);
  for (i = 0; i < n; ++i) printf(" %d", handles[i]);
  printf("\n");
  printf("snapshot block of %d holds code %d\n", codes[0], get(codes[0])->code);
  printf("sha_delete_by_handle(%d, 1) = %d (another handle holds it)\n",
         codes[0], delete_by_handle(codes[0], 1));
  printf("sha_delete_by_handle(%d, 2) = %d (module removed)\n", codes[0],
         delete_by_handle(codes[0], 2));
  printf("sha_is_exist(%d) = %d\n", codes[0], is_exist(codes[0]));
  if (argc > 2) stop_recording(lib, argv[2]);
  dlclose(lib);
  return 0;
}
