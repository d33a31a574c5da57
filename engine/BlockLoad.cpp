// Loading a saved snapshot block into a module.
#include "engine/BlockLoad.h"

#include "base/Capacity.h"
#include "base/Link.h"
#include "engine/ModulesAndHandles.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "flow/IoRealign.h"
#include "orderbook/BlockCheck.h"
#include "orderbook/Snapshot.h"
#include "ownorders/Tracking.h"

namespace {

// A saved link is kept only where it still describes the live order: the
// order exists, belongs to this code and price, says it is linked, and names
// this entry's time; and no earlier entry kept it. Everything else is
// dropped before anything can follow it; tracking then re-locates the order.
// A module that now holds the block of a code it is not registered under
// keeps no link: tracking of that code goes to the module registered for it.
void KeepConsistentLinks(TStockHogaModule& module, bool registered_as_code) {
  for (int i = 0; i < sha::kLevelCount; ++i) {
    _sha_index& level = module.m_pIndex[i];
    for (int j = 0; j < sha::kDetailCount; ++j) {
      _sha_detail& e = level.detail[j];
      if (!sha::link::HasLink(e)) continue;
      SHA_MICHE_INFO* rec = sha::link::Order(e);
      SHA_TRACE_INFO* t = sha::link::Trace(rec);
      bool keep =
          registered_as_code && j < level.detail_cnt && rec != nullptr &&
          t != nullptr && rec->code == module.m_code &&
          rec->price == level.price && t->track_state == SHA_TRACK_LINKED &&
          ((t->pos_kind == SHA_POS_PRESUMED && t->presume_time == e.time) ||
           (t->pos_kind == SHA_POS_CAPTURED && t->capture_time == e.time));
      for (int a = 0; keep && a <= i; ++a) {
        const _sha_index& seen = module.m_pIndex[a];
        const int end = a == i ? j : sha::kDetailCount;
        for (int b = 0; keep && b < end; ++b)
          keep = !sha::link::Links(seen.detail[b], rec);
      }
      if (!keep) sha::link::SetOrder(e, nullptr);
    }
  }
}

// The loaded table replaces the book wholesale, so every watch is put back
// on it, whatever code the watch was opened under.
void RealignWatches(TStockHogaModule& module) {
  if (module.m_pIoList == nullptr) return;
  _sha_packet probe{};
  for (int w = 0; w < module.m_pIoList->Count; ++w) {
    probe.code = static_cast<SHA_IO*>(module.m_pIoList->GetItem(w))->code;
    sha::flow::RealignWatches(module, &probe);
  }
}

}  // namespace

namespace sha::blocks {

bool Load(TShaEngine& engine, TStockHogaModule* module, _sha_data* block) {
  if (module == nullptr || block == nullptr) return false;
  if (!sha::book::IsProducibleBlock(*block)) return false;
  sha::book::CopyBlockIn(*module, block);
  KeepConsistentLinks(*module,
                      sha::modules::Find(engine, module->m_code) == module);
  RealignWatches(*module);
  sha::core::Estimate(engine).BookReplaced(module->m_code);
  return true;
}

void LoadByCode(TShaEngine& engine, _sha_data* block) {
  if (block == nullptr) return;
  TStockHogaModule* module = sha::modules::Find(engine, block->code);
  if (module != nullptr) Load(engine, module, block);
}

bool LoadTracked(TShaEngine& engine, int code, TStockHogaModule* module,
                 _sha_data* block) {
  if (!Load(engine, module, block)) return false;
  own::Track(LedgerOf(engine), code);
  return true;
}

TStockHogaModule* CreateLoaded(TShaEngine& engine, int code,
                               _sha_data* block) {
  TStockHogaModule* module = modules::Create(engine, code);
  if (module == nullptr || block == nullptr) return module;
  Load(engine, module, block);
  own::Track(LedgerOf(engine), code);
  return module;
}

}  // namespace sha::blocks
