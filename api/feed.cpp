// Market-data feed exports. Each quote-carrying packet gets its own time
// stamped as its queue time before the engine sees it.
#include "base/Recording.h"
#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

void sha_set_hoga(_sha_hoga_packet* packet) {
  sha::capture::Hoga(packet);
  if (packet == nullptr) return;
  packet->hoga_time = packet->time;
  TheEngine().UpdateHoga(packet);
}

void sha_set_sise(_sha_sise_packet* packet) {
  sha::capture::Sise(packet);
  if (packet == nullptr) return;
  TheEngine().UpdateSise(packet);
}

void sha_set_fo_hoga(_sha_fo_hoga_packet* packet) {
  sha::capture::FoHoga(packet);
  if (packet == nullptr) return;
  packet->hoga_time = packet->time;
  TheEngine().UpdateFOHoga(packet);
}

void sha_set_fo_sise(_sha_fo_hoga_packet* packet) {
  sha::capture::FoSise(packet);
  if (packet == nullptr) return;
  packet->hoga_time = packet->time;
  TheEngine().UpdateFOSise(packet);
}

}  // extern "C"
