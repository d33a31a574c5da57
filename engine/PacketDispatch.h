// Market-data packets from the host to their instrument's module.
#pragma once

#include "sha.h"

class TShaEngine;

namespace sha::dispatch {

// Each books its packet in the module of packet->code, then (for quotes)
// stamps and tracks that code's own orders and moves their estimates. A
// null packet, or a code without a module (logged), does nothing; a
// packet whose analysis fails is logged and dropped.
void Hoga(TShaEngine& engine, _sha_hoga_packet* packet);
void Sise(TShaEngine& engine, _sha_sise_packet* packet);
void FoHoga(TShaEngine& engine, _sha_fo_hoga_packet* packet);
void FoSise(TShaEngine& engine, _sha_fo_hoga_packet* packet);

}  // namespace sha::dispatch
