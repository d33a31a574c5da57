/*
 * Reaches the estimator held by the engine, handing it the engine's ledger; null pointers are
 * refused before a query, and a switch returns the previous state.
 */
#include "boundary/Estimate.h"

#include "engine/ShaEngine.h"

namespace sha::estimate {

int Get(const char* account, int ord_no, SHA_QUEUE_ESTIMATE* out) {
  if (account == nullptr || out == nullptr) return -1;
  TShaEngine& e = TheEngine();
  return e.m_estimate.Get(LedgerOf(e), account, ord_no, out);
}

int Switch(int flag) {
  TShaEngine& e = TheEngine();
  // Read first, because SetEnabled changes it.
  const bool was = e.m_estimate.enabled();
  e.m_estimate.SetEnabled(LedgerOf(e), flag != 0);
  return was ? 1 : 0;
}

}  // namespace sha::estimate
