// Price-level lookup export.
#include "boundary/Price.h"

#include "sha.h"

extern "C" {

_sha_index* sha_get_price(int code, int price) {
  return sha::price::Get(code, price);
}

}  // extern "C"
