// The remaining-volume exports' checks and results;
// boundary/RemainExports.cpp forwards to these.
#pragma once

#include "sha.h"

namespace sha::remain {

// What stands ahead of order in level; any null argument writes nothing.
void OrderVol(_sha_index* level, SHA_MICHE_INFO* order,
              SHA_REMAIN_ORDER_VOL* out);

// The same for the account's order: 1, or -1 when it is not located or an
// argument is null (out is then left as it was).
int OrderVolByOrderNo(const char* account, int ord_no,
                      SHA_REMAIN_ORDER_VOL* out);

// The queue of the best level of side as of the last trade: entries of at
// least min_qty into out; how many (0 refused code, no module or no out).
int PrvChegyulDetail(int code, int min_qty, int side, _sha_detail* out);

}  // namespace sha::remain
