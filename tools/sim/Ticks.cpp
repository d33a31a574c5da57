/*
 * Steps prices along a grid whose tick depends on the market and, for stocks and options, the
 * price band.
 */
#include "sim/Ticks.h"

namespace shasim {

int32_t TickUp(Market m, int32_t p) {
  switch (m) {
    case Market::kStock:
      if (p < 2000) return 1;
      if (p < 5000) return 5;
      if (p < 20000) return 10;
      if (p < 50000) return 50;
      if (p < 200000) return 100;
      if (p < 500000) return 500;
      return 1000;
    case Market::kFutures:
      return 5;  // 0.05 point, prices in hundredths
    case Market::kOptions:
      return p < 1000 ? 1 : 5;  // 0.01 below 10 points, else 0.05
  }
  return 1;
}

int32_t PriceUp(Market m, int32_t p) { return p + TickUp(m, p); }

int32_t PriceDown(Market m, int32_t p) {
  if (p <= 1) return 1;
  // The tick comes from p - 1 because a band edge steps down by the lower band's tick: stock 2000
  // gives 1999, not 1995.
  return p - TickUp(m, p - 1);
}

bool OnGrid(Market m, int32_t p) { return p > 0 && p % TickUp(m, p) == 0; }

}  // namespace shasim
