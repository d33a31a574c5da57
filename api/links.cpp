// Following the 4-byte link fields from the host.
#include "base/Link.h"
#include "sha.h"

extern "C" {

SHA_TRACE_INFO* sha_get_trace_info(const SHA_MICHE_INFO* rec) {
  if (!sha::link::IsLiveOrder(rec)) return nullptr;
  return sha::link::Trace(rec);
}

SHA_MICHE_INFO* sha_get_linked_miche(const _sha_detail* entry) {
  if (entry == nullptr) return nullptr;
  return sha::link::Order(*entry);
}

}  // extern "C"
