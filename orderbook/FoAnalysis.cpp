// Futures and options: one record for quotes and trades, five analysed
// levels per side, otherwise the stock analysis with the futures rules.
#include <cstring>

#include "base/Capacity.h"
#include "base/LogTexts.h"
#include "base/Wrap32.h"
#include "orderbook/PacketAnalysis.h"
#include "orderbook/PacketGuard.h"
#include "orderbook/SideAnalysis.h"

namespace sha::book {
namespace {

// The closing auction's trade of one instrument family comes as a trade
// packet stamped at this time; its levels, not its volume, are the news.
constexpr int kClosingQuoteTime = 199900;
// Matched against code / kCodeFloor, an integer division, so it selects a whole range of codes and
// not one instrument.
constexpr int kClosingQuoteFamily = 5;

bool SameVisibleLevels(const _sha_fo_hoga_packet& shp, const _sha_packet& hdr) {
  return std::memcmp(shp.hoga, hdr.hoga, sizeof(_sha_hoga_item) * kFoLevels) ==
         0;
}

}  // namespace

void AnalyseFoQuote(ModuleState& m, _sha_fo_hoga_packet* shp,
                    const AnalysisHooks& hooks) {
  if (!Admits(m, shp, text::kAnalysisFOHogaNull, text::kAnalysisFOHogaCode))
    return;
  const _sha_packet& hdr = *m.m_pLast;
  if (SameVisibleLevels(*shp, hdr) && shp->time == hdr.time) return;

  _sha_packet kos = hdr;
  kos.code = shp->code;
  kos.time = shp->time;
  kos.reserved2 = 0;
  std::memcpy(kos.hoga, shp->hoga, sizeof(kos.hoga));
  kos.hoga_time = shp->hoga_time;
  if (shp->vol != 0) kos.h_vol = kos.vol;
  Log(m, text::kHogaLine, kos.code, kos.price, hdr.vol, kos.vol, hdr.h_vol,
      kos.h_vol, Sub32(kos.vol, hdr.vol), Sub32(kos.h_vol, hdr.h_vol));
  AnalyseRecord(m, &kos, kFoMarket, hooks);
}

void AnalyseFoTrade(ModuleState& m, _sha_fo_hoga_packet* ssp,
                    const AnalysisHooks& hooks) {
  if (!Admits(m, ssp, text::kAnalysisFOSiseNull, text::kAnalysisFOSiseCode))
    return;
  const _sha_packet& hdr = *m.m_pLast;
  if (hdr.vol >= ssp->vol) return;
  if (ssp->time == kClosingQuoteTime &&
      ssp->code / kCodeFloor == kClosingQuoteFamily) {
    AnalyseFoQuote(m, ssp, hooks);
    return;
  }

  _sha_packet kos = hdr;
  kos.code = ssp->code;
  kos.time = ssp->time;
  kos.price = ssp->price;
  kos.vol = ssp->vol;
  kos.reserved2 = 0;
  kos.hoga_time = ssp->hoga_time;
  if (kos.h_vol == 0) kos.h_vol = ssp->vol;
  Log(m, text::kSiseLine, kos.code, kos.price, hdr.vol, kos.vol, hdr.h_vol,
      kos.h_vol, Sub32(kos.vol, hdr.vol), Sub32(kos.h_vol, hdr.h_vol));
  AnalyseRecord(m, &kos, kFoMarket, hooks);
}

void AnalyseFoRecord(ModuleState& m, _sha_packet* kos,
                     const AnalysisHooks& hooks) {
  AnalyseRecord(m, kos, kFoMarket, hooks);
}

}  // namespace sha::book
