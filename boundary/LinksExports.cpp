// Following the 4-byte link fields from the host.
#include "base/Link.h"
#include "sha.h"

extern "C" {

SHA_TRACE_INFO* sha_get_trace_info(const SHA_MICHE_INFO* rec) {
  return sha::link::TraceOfLiveOrder(rec);
}

SHA_MICHE_INFO* sha_get_linked_miche(const _sha_detail* entry) {
  return sha::link::OrderOfEntry(entry);
}

}  // extern "C"
