// Own-order queries that have a C export but no engine member.
#pragma once

#include "sha.h"

namespace sha::own {

// Copies the entries of at least min_qty of the best level of side as of
// the last trade that raised the volume; returns how many (out holds 500).
int CopyPrvChegyulDetail(int code, int min_qty, int side, _sha_detail* out);

}  // namespace sha::own
