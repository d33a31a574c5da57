// A share in whole percent, truncated toward zero, for the queries that
// answer an integer.
#pragma once

#include <cstdint>

namespace sha::flow {

// Integer arithmetic, not part / whole * 100 in floating point: a double
// holds 57/100 as 0.56999..., which truncates to 56, and a build keeping
// x87 extended precision gets 57, so the answer would differ by target.
// The operands are sums of 32-bit quantities over at most 30 levels of 500
// entries, far from overflowing 64 bits once multiplied by 100. A share
// stays within 0..100: a part of the wrong sign or above its whole (which
// only quantities the host sent negative can give) is held at the bound.
inline int WholePercent(int64_t part, int64_t whole) {
  if (whole == 0) return 0;
  const int64_t q = part * 100 / whole;
  if (q > 100) return 100;
  if (q < 0) return 0;
  return static_cast<int>(q);
}

// The same as a double, for the fields that hold one.
inline double SharePercent(int64_t part, int64_t whole) {
  if (whole == 0) return 0.0;
  const double q =
      static_cast<double>(part) / static_cast<double>(whole) * 100.0;
  if (q > 100.0) return 100.0;
  if (q < 0.0) return 0.0;
  return q;
}

}  // namespace sha::flow
