// Own-order event exports.
#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

void sha_set_real(SHA_REAL_INFO* e) { TheEngine().SetReal(e); }

void sha_set_order(SHA_REAL_INFO* e) { TheEngine().AddOrder(e); }

void sha_set_jubsu(SHA_REAL_INFO* e) { TheEngine().AddJubsu(e); }

}  // extern "C"
