// The flow watches of a module, by filter and by (filter, host handle). A
// filter of 0 or less means 1. The last registration of a filter takes its
// watch with it.
#pragma once

#include "base/Export.h"
#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::flow {

// The pair's watch, made (mapped onto the table) if the filter has none;
// null when a list is full or memory ran out.
SHA_IO* OpenWatch(ModuleState& m, int filter, HostHandle handle);
// Removes the pair; false only when the filter had no watch (or the module
// has no lists).
bool CloseWatch(ModuleState& m, int filter, HostHandle handle);
// The pair's watch, or null.
SHA_IO* WatchOf(ModuleState& m, int filter, HostHandle handle);
// Clears every per-price record and maps slot j onto the level at index j.
void MapWatch(const ModuleState& m, SHA_IO* io);

}  // namespace sha::flow
