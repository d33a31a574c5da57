// Capacities of the queue-position estimate (to join base/Capacity.h).
#pragma once

namespace sha {

constexpr int kLawShapesA = 7;  // Kumaraswamy a values of the law grid
constexpr int kLawShapesB = 9;  // b values
constexpr int kLawShapes = kLawShapesA * kLawShapesB;
constexpr int kLawTable = 128;      // points of each tabulated shape
constexpr int kSizeBookSlots = 64;  // order sizes counted per instrument
constexpr int kShadowParticles = 32;  // hypotheses of one order's queue
constexpr int kShadowEntries = 64;    // known orders on each side of it
constexpr int kShadowMatches = 16;    // same-size orders weighed per side

}  // namespace sha
