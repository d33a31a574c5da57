// The market-data exports' steps; boundary/FeedExports.cpp forwards to
// these. Each quote-carrying packet gets its own time stamped as its queue
// time (hoga_time) before the engine sees it; a null packet does nothing.
#pragma once

#include "sha.h"

namespace sha::feed {

void SetHoga(_sha_hoga_packet* packet);
void SetSise(_sha_sise_packet* packet);
void SetFoHoga(_sha_fo_hoga_packet* packet);
void SetFoSise(_sha_fo_hoga_packet* packet);

}  // namespace sha::feed
