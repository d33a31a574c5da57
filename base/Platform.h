// The few calls that differ between operating systems.
#pragma once

#include <cstddef>

namespace sha::platform {

// Zero-filled memory whose pages cost nothing until first written, so a
// module's 64,000-slot lists stay cheap while unused. Null when refused.
void* ReserveZeroed(std::size_t bytes);
void ReleaseReserved(void* p, std::size_t bytes);

// Address space only, where the system charges memory when it is committed
// rather than when it is touched (Windows): Commit must cover the first
// bytes of the range before they are written. Elsewhere the same as
// ReserveZeroed, and Commit always succeeds. Release with ReleaseReserved.
void* ReserveUncommitted(std::size_t bytes);
bool Commit(void* base, std::size_t bytes);

// Local time of day as HHMMSS.
int LocalTimeHHMMSS();

// Milliseconds from an arbitrary start that never goes back; cheap enough
// to read on every call, a few milliseconds coarse.
long long MonotonicMillis();

// The value of an environment variable, or null when it is not set.
const char* Environment(const char* name);

}  // namespace sha::platform
