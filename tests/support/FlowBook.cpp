/*
 * Sets up module state by writing straight into its table and header, without sending packets.
 * ScopedModule keeps the pointer it looked up after creation, so that pointer is good only until
 * the code is deleted.
 */
#include "support/FlowBook.h"

#include <cstring>

#include "engine/ShaEngine.h"

namespace shatest {

ScopedModule::ScopedModule(int code) : code_(code), module_(nullptr) {
  sha_create_dummy(code);
  module_ = TheEngine().GetSHAModule(code);
}

ScopedModule::~ScopedModule() { sha_delete(code_); }

_sha_index* PutLevel(TStockHogaModule* m, int index, int price, int side,
                     std::initializer_list<int> newest_first, int lump_flag) {
  _sha_index* level = &m->m_pIndex[index];
  // Clears old entries and links, so that the slot holds just what is written below.
  std::memset(level, 0, sizeof(*level));
  level->price = price;
  level->hoga_tp = side;
  level->lump_flag = lump_flag;
  int n = 0;
  for (int qty : newest_first) {
    // Entries {10, 20, 5} give detail_cnt 3, total_qty 35 and a head of 5.
    level->detail[n].qty = qty;
    level->total_qty += qty;
    ++n;
  }
  level->detail_cnt = n;
  level->hoga_qty = level->total_qty;
  return level;
}

namespace {
// Takes at most ten prices, the number of header levels it fills.
void Show(TStockHogaModule* m, bool ask, std::initializer_list<int> prices) {
  int i = 0;
  for (int p : prices) {
    (ask ? m->m_pLast->hoga[i].medo_price : m->m_pLast->hoga[i].mesu_price) = p;
    ++i;
  }
  for (; i < 10; ++i)
    (ask ? m->m_pLast->hoga[i].medo_price : m->m_pLast->hoga[i].mesu_price) = 0;
}
}  // namespace

void ShowAsks(TStockHogaModule* m, std::initializer_list<int> prices) {
  Show(m, true, prices);
}
void ShowBids(TStockHogaModule* m, std::initializer_list<int> prices) {
  Show(m, false, prices);
}

}  // namespace shatest
