// Which account an own-order record belongs to: its first 11 bytes, equal
// to the account's; no terminator is looked for.
#pragma once

#include <cstring>

#include "base/Capacity.h"
#include "sha.h"

namespace sha::own {

inline bool SameAccount(const char* a, const char* b) {
  return std::memcmp(a, b, kAccountLen) == 0;
}

// False for a null record or account.
inline bool OfAccount(const SHA_MICHE_INFO* rec, const char* account) {
  return rec != nullptr && account != nullptr &&
         SameAccount(rec->account, account);
}

}  // namespace sha::own
