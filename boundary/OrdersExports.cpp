// Own-order event exports: each records the event and applies it to the
// engine's own-order lists.
#include "base/Recording.h"
#include "engine/SelfCheck.h"
#include "engine/ShaEngine.h"
#include "ownorders/EventIntake.h"
#include "sha.h"

namespace own = sha::own;
using sha::LedgerOf;

extern "C" {

void sha_set_real(SHA_REAL_INFO* e) {
  sha::capture::Real(e);
  const sha::core::CheckOnReturn checked(TheEngine());
  own::ApplyEvent(LedgerOf(TheEngine()), e);
}

void sha_set_order(SHA_REAL_INFO* e) {
  sha::capture::Order(e);
  const sha::core::CheckOnReturn checked(TheEngine());
  own::AddSentOrder(LedgerOf(TheEngine()), e);
}

void sha_set_jubsu(SHA_REAL_INFO* e) {
  sha::capture::Jubsu(e);
  const sha::core::CheckOnReturn checked(TheEngine());
  own::AddAcceptance(LedgerOf(TheEngine()), e);
}

}  // extern "C"
