// Queue-position estimate exports.
#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

// -1 for a null account or out, or a record size below 8; else the
// estimator's answer (1 located, 0 not).
int sha_get_queue_estimate(const char* account, int ord_no,
                           SHA_QUEUE_ESTIMATE* out) {
  if (account == nullptr || out == nullptr) return -1;
  TShaEngine& e = TheEngine();
  return sha::core::Estimate(e).Get(sha::LedgerOf(e), account, ord_no, out);
}

// Switches the estimate on (flag != 0) or off; whether it was on.
int sha_set_queue_estimate(int flag) {
  TShaEngine& e = TheEngine();
  const bool was = sha::core::Estimate(e).enabled();
  sha::core::Estimate(e).SetEnabled(sha::LedgerOf(e), flag != 0);
  return was ? 1 : 0;
}

}  // extern "C"
