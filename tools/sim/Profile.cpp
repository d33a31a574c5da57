/*
 * Turns a profile's name into its enum value and draws the thin profile's sizes, seeded queue
 * lengths and joining distances from the caller's generator, so they follow the instrument's seed.
 */
#include "sim/Profile.h"

#include <algorithm>
#include <cmath>

namespace shasim {

bool ParseProfile(const std::string& s, Profile* out) {
  if (s == "default")
    *out = Profile::kDefault;
  else if (s == "thin")
    *out = Profile::kThin;
  else
    return false;
  return true;
}

namespace thin {

int32_t Size(Rng& rng) {
  // One draw is held against cumulative bounds, so odd lots get 0.73 - 0.53, or 20%.
  const double u = rng.Uniform();
  if (u < 0.53) return 100;
  if (u < 0.73) {
    // Odd lots, log-uniform over 3..99: half of them 17 or less.
    return static_cast<int32_t>(
        std::exp(std::log(3.0) + rng.Uniform() * std::log(100.0 / 3)));
  }
  if (u < 0.92) return 200;
  // 500 and 1000 stand twice to be drawn twice as often.
  static constexpr int32_t kTail[] = {300,  400,  500,  500,
                                      1000, 1000, 2000, 5000};
  return kTail[rng.Below(8)];
}

int SeedOrders(Rng& rng) {
  const double u = rng.Uniform();
  return u < 0.25 ? 0 : u < 0.8 ? 1 : 2;
}

int JoinTicks(Rng& rng, bool own) {
  return static_cast<int>(rng.Below(own ? 10 : 30));
}

}  // namespace thin
}  // namespace shasim
