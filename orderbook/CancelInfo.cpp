/*
 * Keeps the list of pending own cancellations, appending heap records and removing them again by
 * account and order number.
 */
#include "orderbook/CancelInfo.h"

#include <cstdlib>
#include <cstring>

#include "base/Capacity.h"

namespace sha::book {

void AddOwnCancel(ModuleState& m, TLumenCancelInfo* info) {
  if (info == nullptr || m.m_pCancelList == nullptr) return;
  if (m.m_pCancelList->Add(info) < 0) std::free(info);
}

void DropOwnCancel(ModuleState& m, const char* account, int ord_no) {
  TzList* list = m.m_pCancelList;
  if (account == nullptr || list == nullptr) return;
  for (int i = 0; i < list->Count; ++i) {
    auto* info = static_cast<TLumenCancelInfo*>(list->GetItem(i));
    // The account is compared as kAccountLen raw bytes, so the caller's buffer must be at least
    // that long.
    if (info != nullptr && info->ord_no == ord_no &&
        std::memcmp(info->account, account, kAccountLen) == 0) {
      std::free(info);
      list->Delete(i);
      return;
    }
  }
}

}  // namespace sha::book
