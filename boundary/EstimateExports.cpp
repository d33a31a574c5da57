// Queue-position estimate exports.
#include "boundary/Estimate.h"

#include "sha.h"

extern "C" {

int sha_get_queue_estimate(const char* account, int ord_no,
                           SHA_QUEUE_ESTIMATE* out) {
  return sha::estimate::Get(account, ord_no, out);
}

int sha_set_queue_estimate(int flag) { return sha::estimate::Switch(flag); }

}  // extern "C"
