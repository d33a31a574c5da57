/* The public headers as a C99 host sees them. */
#include <stdio.h>
#include <string.h>

#include "sha.h"
#include "sha_capture.h"

int main(void) {
  _sha_data* block;
  int handles[4];
  SHA_QUEUE_ESTIMATE est;
  if (sha_create(10000000, NULL) != 0) return 1;
  if (sha_create(10123400, NULL) != 1) return 2;
  block = sha_get(10123400);
  if (block == NULL || block->code != 10123400) return 3;
  if (sha_create_by_handle(10123400, 7) != 1) return 4;
  if (sha_get_handle_list(10123400, handles) != 1 || handles[0] != 7) return 5;
  if (sha_delete_by_handle(10123400, 7) != 2) return 6;
  if (sha_is_exist(10123400) != 0) return 7;
  /* The queue estimate: nothing located for an order never seen, a record
   * too small refused, and the switch reporting what it was. */
  memset(&est, 0, sizeof est);
  est.size = (int32_t)sizeof est;
  if (sha_get_queue_estimate("00000000001", 1, &est) != 0) return 8;
  if (est.located != 0 || est.seed_ahead != -1 || est.size != 80) return 9;
  est.size = 4;
  if (sha_get_queue_estimate("00000000001", 1, &est) != -1) return 10;
  if (sha_set_queue_estimate(0) != 1 || sha_set_queue_estimate(1) != 0)
    return 11;
  if (sha_capture_stop() != 0 || sha_capture_error()[0] != '\0') return 12;
  if (sizeof(SHA_CAPTURE_RECORD) != 8 || SHA_CAPTURE_HOGA != 10) return 13;
  printf("C host ok\n");
  return 0;
}
