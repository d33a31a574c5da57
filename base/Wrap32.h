// Quantities arrive as 32-bit integers and may be anything a host sends:
// sums and differences wrap as the host's 32-bit arithmetic does, never
// overflowing in the compiler's sense.
#pragma once

#include <cstdint>

namespace sha {

inline std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) +
                                   static_cast<std::uint32_t>(b));
}

inline std::int32_t Sub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) -
                                   static_cast<std::uint32_t>(b));
}

inline std::int32_t Neg32(std::int32_t a) { return Sub32(0, a); }

inline std::int32_t Mul32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) *
                                   static_cast<std::uint32_t>(b));
}

// A wide sum cut to the 32 bits its field holds.
inline std::int32_t Wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// A total summed in 64 bits for a 32-bit field: one that does not fit is
// held at the nearest value that does, never wrapped to the other sign.
inline std::int32_t Saturate32(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace sha
