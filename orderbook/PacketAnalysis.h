// The analyses of the host's packets: each turns its packet into the
// unified record and books it on the module's table (see SideAnalysis.h).
// A packet of another code, or a null one, is logged and changes nothing;
// one that reports nothing new is dropped.
#pragma once

#include "base/Quantities.h"
#include "orderbook/AnalysisHooks.h"
#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::book {

// Stocks: a quote packet, a unified record with the stock rules, and a
// trade packet, which executes at the best level of the side it hit.
void AnalyseStockQuote(ModuleState& m, _sha_hoga_packet* shp,
                       const AnalysisHooks& hooks);
void AnalyseStockRecord(ModuleState& m, _sha_packet* kos,
                        const AnalysisHooks& hooks);
void AnalyseStockTrade(ModuleState& m, _sha_sise_packet* ssp,
                       const AnalysisHooks& hooks);

// Futures and options: one packet form for quotes and trades, five levels
// per side.
void AnalyseFoQuote(ModuleState& m, _sha_fo_hoga_packet* shp,
                    const AnalysisHooks& hooks);
void AnalyseFoTrade(ModuleState& m, _sha_fo_hoga_packet* ssp,
                    const AnalysisHooks& hooks);
void AnalyseFoRecord(ModuleState& m, _sha_packet* kos,
                     const AnalysisHooks& hooks);

// The pending-quote buffer: a quote held back with its unified record, and
// the held quotes replayed oldest first once the trades caught up with
// their volume, or once their time has passed.
void HoldQuote(ModuleState& m, _sha_hoga_packet* shp, _sha_packet* kos);
void ReplayHeldByVolume(ModuleState& m, _sha_packet* p,
                        const AnalysisHooks& hooks);
void ReplayHeldByTime(ModuleState& m, Hhmmss time, const AnalysisHooks& hooks);

}  // namespace sha::book
