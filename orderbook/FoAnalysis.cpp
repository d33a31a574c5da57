// Futures and options: one record for quotes and trades, five analysed
// levels per side, otherwise the stock analysis with the futures rules.
#include <cstring>

#include "base/Capacity.h"
#include "base/LogTexts.h"
#include "base/Wrap32.h"
#include "engine/StockHogaModule.h"
#include "orderbook/SideAnalysis.h"

namespace {

// The closing auction's trade of one instrument family comes as a trade
// packet stamped at this time; its levels, not its volume, are the news.
constexpr int kClosingQuoteTime = 199900;
constexpr int kClosingQuoteFamily = 5;

bool SameVisibleLevels(const _sha_fo_hoga_packet& shp, const _sha_packet& hdr) {
  return std::memcmp(shp.hoga, hdr.hoga,
                     sizeof(_sha_hoga_item) * sha::kFoLevels) == 0;
}

}  // namespace

void TStockHogaModule::AnalysisFOHoga(_sha_fo_hoga_packet* shp) {
  if (shp == nullptr) {
    LogWrite("%s", sha::text::kAnalysisFOHogaNull);
    return;
  }
  if (shp->code != m_code) {
    LogWrite(sha::text::kAnalysisFOHogaCode, shp->code, m_code);
    return;
  }
  const _sha_packet& hdr = *m_pLast;
  if (SameVisibleLevels(*shp, hdr) && shp->time == hdr.time) return;

  _sha_packet kos = hdr;
  kos.code = shp->code;
  kos.time = shp->time;
  kos.reserved2 = 0;
  std::memcpy(kos.hoga, shp->hoga, sizeof(kos.hoga));
  kos.hoga_time = shp->hoga_time;
  if (shp->vol != 0) kos.h_vol = kos.vol;
  LogWrite(sha::text::kHogaLine, kos.code, kos.price, hdr.vol, kos.vol,
           hdr.h_vol, kos.h_vol, sha::Sub32(kos.vol, hdr.vol),
           sha::Sub32(kos.h_vol, hdr.h_vol));
  AnalysisFOSHA(&kos);
}

void TStockHogaModule::AnalysisFOSise(_sha_fo_hoga_packet* ssp) {
  if (ssp == nullptr) {
    LogWrite("%s", sha::text::kAnalysisFOSiseNull);
    return;
  }
  if (ssp->code != m_code) {
    LogWrite(sha::text::kAnalysisFOSiseCode, ssp->code, m_code);
    return;
  }
  const _sha_packet& hdr = *m_pLast;
  if (hdr.vol >= ssp->vol) return;
  if (ssp->time == kClosingQuoteTime &&
      ssp->code / sha::kCodeFloor == kClosingQuoteFamily) {
    AnalysisFOHoga(ssp);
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
  LogWrite(sha::text::kSiseLine, kos.code, kos.price, hdr.vol, kos.vol,
           hdr.h_vol, kos.h_vol, sha::Sub32(kos.vol, hdr.vol),
           sha::Sub32(kos.h_vol, hdr.h_vol));
  AnalysisFOSHA(&kos);
}

void TStockHogaModule::AnalysisFOSHA(_sha_packet* kos) {
  sha::AnalyseRecord(*this, kos, sha::kFoMarket);
}

void TStockHogaModule::AnalysisFOMedoHoga(_sha_packet* kos) {
  sha::AnalyseSide(*this, kos, sha::kFoMarket, sha::kAskSide);
}

void TStockHogaModule::AnalysisFOMesuHoga(_sha_packet* kos) {
  sha::AnalyseSide(*this, kos, sha::kFoMarket, sha::kBidSide);
}
