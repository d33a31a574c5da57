// Market-data feed exports.
#include "boundary/Feed.h"

#include "sha.h"

extern "C" {

void sha_set_hoga(_sha_hoga_packet* packet) { sha::feed::SetHoga(packet); }

void sha_set_sise(_sha_sise_packet* packet) { sha::feed::SetSise(packet); }

void sha_set_fo_hoga(_sha_fo_hoga_packet* packet) {
  sha::feed::SetFoHoga(packet);
}

void sha_set_fo_sise(_sha_fo_hoga_packet* packet) {
  sha::feed::SetFoSise(packet);
}

}  // extern "C"
