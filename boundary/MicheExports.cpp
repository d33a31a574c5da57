// Open-order registry exports.
#include "base/Recording.h"
#include "engine/SelfCheck.h"
#include "engine/ShaEngine.h"
#include "ownorders/OpenOrders.h"
#include "sha.h"

namespace own = sha::own;
using sha::LedgerOf;

extern "C" {

// A null account, or a positive count without a list, does nothing.
void sha_set_miche(const char* account, int list_cnt, SHA_MICHE_INFO* list) {
  // Recorded before the check, so a call that is then dropped is still captured.
  sha::capture::Miche(account, list_cnt, list);
  // A named local lives until the function returns, so its destructor runs on the early return
  // below as well as after the load.
  const sha::core::CheckOnReturn checked(TheEngine());
  // A count of 0 with a null list passes and reaches LoadAccount, so an empty list is valid input.
  if (account == nullptr || (list_cnt > 0 && list == nullptr)) return;
  own::LoadAccount(LedgerOf(TheEngine()), account, list_cnt, list);
}

SHA_MICHE_INFO* sha_get_miche(const char* account, int ord_no) {
  return own::FindOpen(LedgerOf(TheEngine()), account, ord_no);
}

int sha_get_miche_account(const char* account, SHA_MICHE_INFO** out) {
  return own::ListAccount(LedgerOf(TheEngine()), account, out);
}

// A null account is not stopped here as in sha_set_miche; it goes on to ClearAccount.
void sha_clear_miche(const char* account) {
  sha::capture::ClearMiche(account);
  const sha::core::CheckOnReturn checked(TheEngine());
  own::ClearAccount(LedgerOf(TheEngine()), account);
}

int sha_count_miche(void) { return own::CountOpen(LedgerOf(TheEngine())); }

int sha_check_miche(void) { return own::WasLoaded(LedgerOf(TheEngine())); }

}  // extern "C"
