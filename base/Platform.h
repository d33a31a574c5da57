// The few calls that differ between operating systems.
#pragma once

#include <cstddef>

namespace sha::platform {

// Zero-filled memory whose pages cost nothing resident until first written,
// so a module's snapshot block costs only the levels its packets reach.
// Null when refused.
void* ReserveZeroed(std::size_t bytes);
void ReleaseReserved(void* p, std::size_t bytes);

// Local time of day as HHMMSS.
int LocalTimeHHMMSS();

// Milliseconds from an arbitrary start that never goes back; cheap enough
// to read on every call, a few milliseconds coarse.
long long MonotonicMillis();

// The value of an environment variable, or null when it is not set.
const char* Environment(const char* name);

}  // namespace sha::platform
