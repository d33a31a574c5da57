// Open-order registry exports.
#include "boundary/Miche.h"

#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

void sha_set_miche(const char* account, int list_cnt, SHA_MICHE_INFO* list) {
  sha::miche::Set(account, list_cnt, list);
}

SHA_MICHE_INFO* sha_get_miche(const char* account, int ord_no) {
  return TheEngine().GetMiche(account, ord_no);
}

int sha_get_miche_account(const char* account, SHA_MICHE_INFO** out) {
  return TheEngine().GetMicheAccount(account, out);
}

void sha_clear_miche(const char* account) { TheEngine().ClearMiche(account); }

int sha_count_miche(void) { return TheEngine().CountMiche(); }

int sha_check_miche(void) { return TheEngine().CheckMiche(); }

}  // extern "C"
