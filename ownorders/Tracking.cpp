// Locating the user's own orders in the rebuilt queues.
#include "engine/ShaEngine.h"

void TShaEngine::InspectSeqNo(int, int) {}

void TShaEngine::SetMySeqNo(int) {}
