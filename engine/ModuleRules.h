// The rules of the engine's module registry, stated once: what the tests
// check and what the sanitizer build checks after its calls.
#pragma once

#include <cstddef>

#include "engine/ShaEngine.h"

namespace sha::core {

// Whether the module list holds one module per code, each once and none
// null, and the pair list one slot per (code, handle). When a rule is
// broken and why is given, the first broken one is written into why (size
// bytes). Memory for the check's sorting that cannot be had passes it.
bool RegistryHolds(const TShaEngine& engine, char* why = nullptr,
                   std::size_t size = 0);

}  // namespace sha::core
