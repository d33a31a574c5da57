/*
 * Copies the engine of this process into plain values that can be compared after it has moved on.
 * What may differ between equal engines, such as links, traces and inspect times, is cleared on
 * copies, so the live records keep theirs.
 */
#include "support/EngineState.h"

#include <memory>

#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"

namespace shatest {
namespace {

template <class T>
std::string Bytes(const T& rec) {
  // The explicit length keeps zero bytes inside the record.
  return std::string(reinterpret_cast<const char*>(&rec), sizeof rec);
}

}  // namespace

EngineState EngineState::Take() {
  TShaEngine& e = TheEngine();
  EngineState s;
  for (int i = 0; i < sha::core::ModuleList(e)->Count; ++i) {
    s.modules.push_back(sha::core::ModuleList(e)->GetKey(i));
    auto* m =
        static_cast<TStockHogaModule*>(sha::core::ModuleList(e)->GetItem(i));
    auto b = std::make_unique<_sha_data>(*m->m_pData);
    for (_sha_index& level : b->index)
      for (_sha_detail& d : level.detail) d.miche = {};
    s.blocks.push_back(Bytes(*b));
    std::vector<int> w;
    for (int r = 0; r < m->m_pIoHandleList->Count; ++r) {
      w.push_back(m->m_pIoHandleList->GetKey(r));
      w.push_back(m->m_pIoHandleList->GetKey2(r));
    }
    s.watches.push_back(w);
  }
  for (int i = 0; i < sha::core::PairList(e)->Count; ++i)
    s.pairs.emplace_back(sha::core::PairList(e)->GetKey(i),
                         sha::core::PairList(e)->GetKey2(i));
  for (int i = 0; i < sha::core::OpenList(e)->Count; ++i) {
    auto* rec =
        static_cast<SHA_MICHE_INFO*>(sha::core::OpenList(e)->GetItem(i));
    SHA_MICHE_INFO m = *rec;
    m.trace = {};
    m.inspect_time = 0;
    s.orders.push_back(Bytes(m));
    // The trace is looked up through the live record, since the copy's was cleared above. An order
    // without a trace counts as not located.
    const SHA_TRACE_INFO* t = sha_get_trace_info(rec);
    s.located.push_back(t != nullptr && t->pos_kind > 0);
  }
  s.check_miche = sha_check_miche();
  return s;
}

}  // namespace shatest
