/*
 * Forwards plain callbacks, each carrying an untyped target, to the Estimator behind it.
 */
#include "estimate/EstimateHooks.h"

namespace sha::est {
namespace {

void RegistryChanged(void* target, const own::Ledger& l, bool live,
                     Code code) {
  static_cast<Estimator*>(target)->Sync(l, live, code);
}

void OrderFilled(void* target, const SHA_MICHE_INFO* rec, int qty) {
  static_cast<Estimator*>(target)->Fill(rec, qty);
}

}  // namespace

own::OwnOrderHooks HooksOf(Estimator& estimate) {
  // Only the estimator's address is stored and both callbacks cast it back unchecked, so it must
  // outlive the hooks.
  return own::OwnOrderHooks{&estimate, &RegistryChanged, &OrderFilled};
}

}  // namespace sha::est
