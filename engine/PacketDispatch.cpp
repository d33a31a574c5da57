// Market-data packets from the host to their instrument's module. Each
// analysis runs under a catch-all guard: a packet that fails is logged and
// dropped, and the host's call still returns normally.
#include "engine/PacketDispatch.h"

#include "base/Capacity.h"
#include "base/LogTexts.h"
#include "engine/EngineLog.h"
#include "engine/SelfCheck.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "engine/Watches.h"
#include "orderbook/PacketAnalysis.h"
#include "ownorders/Tracking.h"

namespace {

// The log formats for a failed lookup: the first takes the code, the second the code and its place
// in the module list.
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

// Null has two causes, told apart by held: the code is not registered, or it is registered with a
// null module. Each logs its own text, and the callers simply return.
TStockHogaModule* FindModule(TShaEngine& engine, int code, const Texts& t) {
  bool held;
  TStockHogaModule* module = sha::core::RegistryIndexOf(engine).Module(
      *sha::core::ModuleList(engine), code, &held);
  if (!held) {
    sha::core::Log(engine, t.no_module, code);
    return nullptr;
  }
  if (module == nullptr)
    sha::core::Log(engine, t.no_module_at, code,
                   sha::core::ModuleList(engine)->Find(code));
  return module;
}

}  // namespace

namespace sha::dispatch {

// Lookup, analysis, own orders, estimate and self-check run in that order. The catch ends only the
// analysis: after a throw is logged, the later steps still run on the module as the analysis left
// it.
void Hoga(TShaEngine& engine, _sha_hoga_packet* packet) {
  if (packet == nullptr) return;
  // Taken before the analysis, so the lookup, the stamp and the tracking all use one code whatever
  // happens to the packet meanwhile.
  const int code = packet->code;
  TStockHogaModule* module = FindModule(engine, code, kHogaTexts);
  if (module == nullptr) return;
  try {
    book::AnalyseStockQuote(*module, packet, kWatches);
  } catch (...) {
    core::Log(engine, text::kHogaException, packet->code, packet->time);
  }
  const own::Ledger ledger = LedgerOf(engine);
  own::StampFirstQuote(ledger, code, packet->hoga_time);
  own::Track(ledger, code);
  // The estimate runs after Track, so it sees the ledger with this code's orders already tracked
  // against the new quote.
  core::Estimate(engine).AfterQuote(ledger, *module, kStockLevels);
  core::CheckAfterCall(engine, module);
}

// A trade takes the same path as a quote but leaves the ledger alone: no order is stamped or
// tracked, and the estimate gets the module only.
void Sise(TShaEngine& engine, _sha_sise_packet* packet) {
  if (packet == nullptr) return;
  TStockHogaModule* module = FindModule(engine, packet->code, kSiseTexts);
  if (module == nullptr) return;
  try {
    book::AnalyseStockTrade(*module, packet, kWatches);
  } catch (...) {
    core::Log(engine, text::kSiseException, packet->code, packet->time);
  }
  core::Estimate(engine).AfterTrade(*module);
  // Naming the module has a self-checking build test its table at once, rather than when its turn
  // comes round.
  core::CheckAfterCall(engine, module);
}

// Follows the same steps as Hoga, with its own analysis and with kFoLevels as the depth given to
// the estimate.
void FoHoga(TShaEngine& engine, _sha_fo_hoga_packet* packet) {
  if (packet == nullptr) return;
  const int code = packet->code;
  TStockHogaModule* module = FindModule(engine, code, kFoHogaTexts);
  if (module == nullptr) return;
  try {
    book::AnalyseFoQuote(*module, packet, kWatches);
  } catch (...) {
    // The same text as for a stock quote, so the code in the log line is what tells the two apart.
    core::Log(engine, text::kHogaException, packet->code, packet->time);
  }
  const own::Ledger ledger = LedgerOf(engine);
  own::StampFirstQuote(ledger, code, packet->hoga_time);
  own::Track(ledger, code);
  core::Estimate(engine).AfterQuote(ledger, *module, kFoLevels);
  core::CheckAfterCall(engine, module);
}

// Takes the same packet type as FoHoga; the function called, not the type, decides that it is
// analysed as a trade.
void FoSise(TShaEngine& engine, _sha_fo_hoga_packet* packet) {
  if (packet == nullptr) return;
  TStockHogaModule* module = FindModule(engine, packet->code, kFoSiseTexts);
  if (module == nullptr) return;
  try {
    book::AnalyseFoTrade(*module, packet, kWatches);
  } catch (...) {
    core::Log(engine, text::kSiseException, packet->code, packet->time);
  }
  // Reached after a failed analysis too, since the catch does not return.
  core::Estimate(engine).AfterTrade(*module);
  core::CheckAfterCall(engine, module);
}

}  // namespace sha::dispatch
