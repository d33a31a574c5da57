/* The public header as a C99 host sees it. */
#include <stdio.h>
#include <string.h>

#include "sha.h"

/* Takes one code through create, lookup, handle registration, listing and release from plain C.
   Each failed step returns its own number, and removing the last handle must also remove the
   block. */
int main(void) {
  _sha_data* block;
  int handles[4];
  if (sha_create(10000000, NULL) != 0) return 1;
  if (sha_create(10123400, NULL) != 1) return 2;
  block = sha_get(10123400);
  if (block == NULL || block->code != 10123400) return 3;
  if (sha_create_by_handle(10123400, 7) != 1) return 4;
  if (sha_get_handle_list(10123400, handles) != 1 || handles[0] != 7) return 5;
  if (sha_delete_by_handle(10123400, 7) != 2) return 6;
  if (sha_is_exist(10123400) != 0) return 7;
  printf("C host ok\n");
  return 0;
}
