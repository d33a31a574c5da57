// Profiles of the simulated order flow. The default one keeps deep queues of
// large orders at every price; the thin one is calibrated to real order
// flow at one-cent ticks: most prices hold one or two orders, most sizes are
// one round lot of 100, cancellations are rarely partial and most trades
// fill one resting order.
#pragma once

#include <cstdint>
#include <string>

#include "sim/Rng.h"

namespace shasim {

enum class Profile { kDefault, kThin };

// Parses "default" or "thin".
bool ParseProfile(const std::string& s, Profile* out);

// The thin profile's laws, each drawn from the instrument's stream.
namespace thin {

// Chance a cancellation only reduces its order.
inline constexpr double kPartial = 0.01;
// Share of events moving an order to another price.
inline constexpr double kAmend = 0.03;
// Chance a marketable order goes on to the next prices.
inline constexpr double kSweep = 0.03;
// The mix of events: below kArrivals a new order, below kCancels a
// cancellation, then marketable orders up to the amendments' share.
inline constexpr double kArrivals = 0.45;
inline constexpr double kCancels = 0.87;
// A back-biased cancellation strikes at (1 - u^kBackBias) of the queue's
// length for a uniform u: the back more often than the front, in queues of
// two the front about a third of the time.
inline constexpr double kBackBias = 1.55;

// An order's size in shares: one round lot of 100 for about half, odd lots
// below it, and a tail of round lots above. A marketable order wants the
// sum of two.
int32_t Size(Rng& rng);
// Orders a price holds when the session starts (0 leaves a gap).
int SeedOrders(Rng& rng);
// How many ticks behind the best price a new order joins; an own order
// stays within ten ticks of it.
int JoinTicks(Rng& rng, bool own);

}  // namespace thin
}  // namespace shasim
