// What stands ahead of an own order at its price, and the lookups of an
// order's level by order number.
#pragma once

#include "base/Quantities.h"
#include "orderbook/ModuleState.h"
#include "ownorders/Ledger.h"
#include "sha.h"

namespace sha::own {

// The quantity and the entries ahead of order in level, -1 for both when
// no entry links it; a null level or out writes nothing.
void QueuedAhead(const _sha_index* level, const SHA_MICHE_INFO* order,
                 SHA_REMAIN_ORDER_VOL* out);

// The first queue entry of the level of the account's order (LevelOfOrder),
// or null.
_sha_detail* DetailsOfOrder(const Ledger& l, const char* account, int ord_no);

// QueuedAhead for the account's order: 1, or -1 when it is not located
// (out zeroed first; an order without a level is marked not located).
int AheadOfOrderNo(const Ledger& l, const char* account, int ord_no,
                   SHA_REMAIN_ORDER_VOL* out);

// One record per visible price of the code (asks from the farthest, then
// bids from the best): what stands ahead of the account's order there, the
// last in registry order if several. 1, or 0 without module or arrays.
int AheadAtVisiblePrices(const Ledger& l, const char* account, Code code,
                         SHA_REMAIN_ORDER_VOL* out);

// The entries of at least min_qty (1 if less) of the best level of side (1
// ask, else bid) as of the last trade that raised the volume; how many (out
// holds 500).
int CopyLastTradeQueue(const ModuleState& m, Qty min_qty, int side,
                       _sha_detail* out);

}  // namespace sha::own
