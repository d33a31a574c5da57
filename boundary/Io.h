// The flow-watch exports' checks, defaults, results and log lines;
// boundary/IoExports.cpp forwards to these. A code at or below the floor is
// refused with the result each states; a code without a module gives "not
// found".
#pragma once

#include "sha.h"

namespace sha::io {

// 1 made or already there, 0 no module or no room, -1 refused code.
int Create(int code, int filter, int handle);
void Delete(int code, int filter, int handle);

// The pair's watch, one of its per-price records (any price, 0 included)
// or one of its lists; null when there is none.
SHA_IO* Get(int code, int filter, int handle);
SHA_IO_PRICE* GetPrice(int code, int filter, int handle, int price);
SHA_IO_LIST* GetNew(int code, int filter, int handle);
SHA_IO_LIST* GetCancel(int code, int filter, int handle);
SHA_IO_JJ_LIST* GetJj(int code, int filter, int handle);

// Summaries over the visible prices: all large flows (Power) or large
// executions (ChPower). 0 summed or no watch, -1 refused or nothing
// reached min_qty; the ratios are whole percentages.
int Power(int code, int filter, int handle, SHA_IO_POWER* rec);
int PowerRatio(int code, int filter, int level_cnt, int handle);
int ChPower(int code, int filter, int handle, SHA_IO_POWER* rec);
int ChPowerRatio(int code, int filter, int level_cnt, int handle);

// Replays saved events into the code's watches of the filter.
void Set(int code, int filter, int count, SHA_EVENT* events);

}  // namespace sha::io
