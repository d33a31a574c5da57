// The pending cancellations of the user's own orders, which the queue model
// consumes at the order's tracked position.
#include <cstdlib>
#include <cstring>

#include "base/Capacity.h"
#include "engine/StockHogaModule.h"

// The module owns the record from here on; a full list refuses (and frees)
// it, since no caller can take it back.
void TStockHogaModule::AddCancelInfo(TLumenCancelInfo* info) {
  if (info == nullptr || m_pCancelList == nullptr) return;
  if (m_pCancelList->Add(info) < 0) std::free(info);
}

void TStockHogaModule::DeleteCancelInfo(const char* account, int ord_no) {
  if (account == nullptr || m_pCancelList == nullptr) return;
  for (int i = 0; i < m_pCancelList->Count; ++i) {
    auto* info = static_cast<TLumenCancelInfo*>(m_pCancelList->GetItem(i));
    if (info != nullptr && info->ord_no == ord_no &&
        std::memcmp(info->account, account, sha::kAccountLen) == 0) {
      std::free(info);
      m_pCancelList->Delete(i);
      return;
    }
  }
}
