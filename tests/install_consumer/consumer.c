/* Built against an installed tree only: the header from include/, the
 * library from lib/. */
#include <sha.h>
#include <sha_capture.h>
#include <stdio.h>

int main(void) {
  _sha_data* block;
  if (sha_create(10123400, NULL) != 1) return 1;
  if (sha_is_exist(10123400) != 1) return 2;
  block = sha_get(10123400);
  if (block == NULL || block->code != 10123400) return 3;
  if (sha_create_by_handle(10123400, 5) != 1) return 4;
  if (sha_delete(10123400) != 1 || sha_is_exist(10123400) != 0) return 5;
  if (sha_capture_stop() != 0 || SHA_CAPTURE_MAGIC != 0x50414353u) return 6;
  printf("consumer ok\n");
  return 0;
}
