// Loading a snapshot block into a module: refused blocks change nothing.
#pragma once

#include "sha.h"

class TShaEngine;
class TStockHogaModule;

namespace sha::blocks {

// Replaces module's book with block, keeps only the queue links that still
// describe live orders, and puts every watch back on the new table. False,
// with nothing changed, for a null argument or a block the engine could not
// have produced.
bool Load(TShaEngine& engine, TStockHogaModule* module, _sha_data* block);

// Load into the module registered for block->code; nothing without one.
void LoadByCode(TShaEngine& engine, _sha_data* block);

// Load into the module of code, then locate that code's own orders in the
// loaded queues again (the block may carry another code); false as Load.
bool LoadTracked(TShaEngine& engine, int code, TStockHogaModule* module,
                 _sha_data* block);

// A new module of code, made from block when there is one (its own orders
// then located in it); null when no module could be made.
TStockHogaModule* CreateLoaded(TShaEngine& engine, int code,
                               _sha_data* block);

}  // namespace sha::blocks
