// Price grids of the exchange's instruments.
#pragma once

#include <cstdint>

namespace shasim {

enum class Market { kStock, kFutures, kOptions };

// The step from price p to the next price up.
int32_t TickUp(Market m, int32_t p);
// The next valid price above and below p.
int32_t PriceUp(Market m, int32_t p);
int32_t PriceDown(Market m, int32_t p);
// Whether p lies on the grid.
bool OnGrid(Market m, int32_t p);

}  // namespace shasim
