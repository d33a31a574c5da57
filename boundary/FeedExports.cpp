// Market-data feed exports: each records the packet, drops a null one,
// stamps a quote-carrying packet's own time as its queue time (hoga_time)
// and hands it to the engine's dispatch.
#include "base/Recording.h"
#include "engine/PacketDispatch.h"
#include "engine/ShaEngine.h"
#include "sha.h"

namespace dispatch = sha::dispatch;

extern "C" {

void sha_set_hoga(_sha_hoga_packet* packet) {
  sha::capture::Hoga(packet);
  if (packet == nullptr) return;
  packet->hoga_time = packet->time;
  dispatch::Hoga(TheEngine(), packet);
}

void sha_set_sise(_sha_sise_packet* packet) {
  sha::capture::Sise(packet);
  if (packet == nullptr) return;
  dispatch::Sise(TheEngine(), packet);
}

void sha_set_fo_hoga(_sha_fo_hoga_packet* packet) {
  sha::capture::FoHoga(packet);
  if (packet == nullptr) return;
  packet->hoga_time = packet->time;
  dispatch::FoHoga(TheEngine(), packet);
}

void sha_set_fo_sise(_sha_fo_hoga_packet* packet) {
  sha::capture::FoSise(packet);
  if (packet == nullptr) return;
  packet->hoga_time = packet->time;
  dispatch::FoSise(TheEngine(), packet);
}

}  // extern "C"
