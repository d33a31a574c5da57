// Own-order event exports.
#include "base/Recording.h"
#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

// Unlike the two exports below, this one passes a null event on, so SetReal itself has to handle
// null.
void sha_set_real(SHA_REAL_INFO* e) {
  sha::capture::Real(e);
  TheEngine().SetReal(e);
}

void sha_set_order(SHA_REAL_INFO* e) {
  sha::capture::Order(e);
  if (e != nullptr) TheEngine().AddOrder(e);
}

void sha_set_jubsu(SHA_REAL_INFO* e) {
  sha::capture::Jubsu(e);
  if (e != nullptr) TheEngine().AddJubsu(e);
}

}  // extern "C"
