// The few calls that differ between operating systems.
#pragma once

#include <cstddef>

namespace sha::platform {

// Zero-filled memory whose pages cost nothing until first written, so a
// module's 64,000-slot lists stay cheap while unused. Null when refused.
void* ReserveZeroed(std::size_t bytes);
void ReleaseReserved(void* p, std::size_t bytes);

// Local time of day as HHMMSS.
int LocalTimeHHMMSS();

}  // namespace sha::platform
