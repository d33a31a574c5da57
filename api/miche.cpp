// Open-order registry exports.
#include "base/Recording.h"
#include "engine/ShaEngine.h"
#include "sha.h"

extern "C" {

// A null list is accepted only with a count of 0 or less, so an account can be sent with no
// orders; a count of 3 with a null list is dropped.
void sha_set_miche(const char* account, int list_cnt, SHA_MICHE_INFO* list) {
  sha::capture::Miche(account, list_cnt, list);
  if (account == nullptr || (list_cnt > 0 && list == nullptr)) return;
  TheEngine().SetMiche(account, list_cnt, list);
}

SHA_MICHE_INFO* sha_get_miche(const char* account, int ord_no) {
  if (account == nullptr) return nullptr;
  return TheEngine().GetMiche(account, ord_no);
}

// With a null argument the answer is 0 and out is not written.
int sha_get_miche_account(const char* account, SHA_MICHE_INFO** out) {
  if (account == nullptr || out == nullptr) return 0;
  return TheEngine().GetMicheAccount(account, out);
}

// Capture sees a null account too; the engine does not.
void sha_clear_miche(const char* account) {
  sha::capture::ClearMiche(account);
  if (account != nullptr) TheEngine().ClearMiche(account);
}

int sha_count_miche(void) { return TheEngine().CountMiche(); }

int sha_check_miche(void) { return TheEngine().CheckMiche(); }

}  // extern "C"
