// Market-data packets from the host to their instrument's module. Each
// analysis runs under a catch-all guard: a packet that fails is logged and
// dropped, and the host's call still returns normally.
#include "base/Capacity.h"
#include "base/LogTexts.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"

namespace {

struct Texts {
  const char* no_module;
  const char* no_module_at;
};

constexpr Texts kHogaTexts = {sha::text::kUpdateHogaNoModule,
                              sha::text::kUpdateHogaNoModuleIndex};
constexpr Texts kSiseTexts = {sha::text::kUpdateSiseNoModule,
                              sha::text::kUpdateSiseNoModuleIndex};
constexpr Texts kFoHogaTexts = {sha::text::kUpdateFOHogaNoModule,
                                sha::text::kUpdateFOHogaNoModuleIndex};
constexpr Texts kFoSiseTexts = {sha::text::kUpdateFOSiseNoModule,
                                sha::text::kUpdateFOSiseNoModuleIndex};

TStockHogaModule* FindModule(TShaEngine& engine, int code, const Texts& t) {
  const int at = engine.m_pShaModule->Find(code);
  if (at < 0) {
    engine.LogWrite(t.no_module, code);
    return nullptr;
  }
  auto* module =
      static_cast<TStockHogaModule*>(engine.m_pShaModule->GetItem(at));
  if (module == nullptr) engine.LogWrite(t.no_module_at, code, at);
  return module;
}

}  // namespace

void TShaEngine::UpdateHoga(_sha_hoga_packet* packet) {
  if (packet == nullptr) return;
  const int code = packet->code;
  TStockHogaModule* module = FindModule(*this, code, kHogaTexts);
  if (module == nullptr) return;
  try {
    module->AnalysisHoga(packet, 4);
  } catch (...) {
    LogWrite(sha::text::kHogaException, packet->code, packet->time);
  }
  InspectSeqNo(code, packet->hoga_time);
  SetMySeqNo(code);
  m_estimate.AfterQuote(sha::LedgerOf(*this), *module, sha::kStockLevels);
}

void TShaEngine::UpdateSise(_sha_sise_packet* packet) {
  if (packet == nullptr) return;
  TStockHogaModule* module = FindModule(*this, packet->code, kSiseTexts);
  if (module == nullptr) return;
  try {
    module->AnalysisSise(packet);
  } catch (...) {
    LogWrite(sha::text::kSiseException, packet->code, packet->time);
  }
  m_estimate.AfterTrade(*module);
}

void TShaEngine::UpdateFOHoga(_sha_fo_hoga_packet* packet) {
  if (packet == nullptr) return;
  const int code = packet->code;
  TStockHogaModule* module = FindModule(*this, code, kFoHogaTexts);
  if (module == nullptr) return;
  try {
    module->AnalysisFOHoga(packet);
  } catch (...) {
    LogWrite(sha::text::kHogaException, packet->code, packet->time);
  }
  InspectSeqNo(code, packet->hoga_time);
  SetMySeqNo(code);
  m_estimate.AfterQuote(sha::LedgerOf(*this), *module, sha::kFoLevels);
}

void TShaEngine::UpdateFOSise(_sha_fo_hoga_packet* packet) {
  if (packet == nullptr) return;
  TStockHogaModule* module = FindModule(*this, packet->code, kFoSiseTexts);
  if (module == nullptr) return;
  try {
    module->AnalysisFOSise(packet);
  } catch (...) {
    LogWrite(sha::text::kSiseException, packet->code, packet->time);
  }
  m_estimate.AfterTrade(*module);
}
