/*
 * Captures the host's open-order list before checking it; a zero count passes even without a list.
 */
#include "boundary/Miche.h"

#include "base/Recording.h"
#include "engine/ShaEngine.h"

namespace sha::miche {

void Set(const char* account, int list_cnt, SHA_MICHE_INFO* list) {
  capture::Miche(account, list_cnt, list);
  if (account == nullptr || (list_cnt > 0 && list == nullptr)) return;
  TheEngine().SetMiche(account, list_cnt, list);
}

}  // namespace sha::miche
