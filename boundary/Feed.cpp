/*
 * Passes the host's four kinds of market-data packet to the shared engine, capturing each one
 * first, as the host sent it, null packets included.
 */
#include "boundary/Feed.h"

#include "base/Recording.h"
#include "engine/ShaEngine.h"

namespace sha::feed {

void SetHoga(_sha_hoga_packet* packet) {
  capture::Hoga(packet);
  if (packet == nullptr) return;
  // Changes the caller's own packet, so the host sees the new hoga_time after the call.
  packet->hoga_time = packet->time;
  TheEngine().UpdateHoga(packet);
}

void SetSise(_sha_sise_packet* packet) {
  capture::Sise(packet);
  if (packet == nullptr) return;
  TheEngine().UpdateSise(packet);
}

void SetFoHoga(_sha_fo_hoga_packet* packet) {
  capture::FoHoga(packet);
  if (packet == nullptr) return;
  packet->hoga_time = packet->time;
  TheEngine().UpdateFOHoga(packet);
}

void SetFoSise(_sha_fo_hoga_packet* packet) {
  capture::FoSise(packet);
  if (packet == nullptr) return;
  packet->hoga_time = packet->time;
  TheEngine().UpdateFOSise(packet);
}

}  // namespace sha::feed
