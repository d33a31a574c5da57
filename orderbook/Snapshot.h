// The snapshot block as a whole: clearing the table, and copying the block
// out to a caller's block or in from one.
#pragma once

#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::book {

// Empties all 30 levels; the header, the buffer and the lists stay.
void ClearAllLevels(ModuleState& m);

// The byte size of a block, whatever the module's state.
int BlockSize();

// Header, code and levels out to the caller's block.
void CopyBlockOut(const ModuleState& m, _sha_data* block);
// Header, code and levels in from the caller's block; nothing else changes.
void CopyBlockIn(ModuleState& m, const _sha_data* block);

}  // namespace sha::book
