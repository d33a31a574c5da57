// Stock quotes: from the host's packet to the unified record, then the
// common analysis shared with trades.
#include <cstring>

#include "base/Capacity.h"
#include "base/LogTexts.h"
#include "base/Wrap32.h"
#include "engine/StockHogaModule.h"
#include "orderbook/SideAnalysis.h"

void TStockHogaModule::AnalysisHoga(_sha_hoga_packet* shp, int) {
  if (shp == nullptr) {
    LogWrite("%s", sha::text::kAnalysisHogaNull);
    return;
  }
  if (shp->code != m_code) {
    LogWrite(sha::text::kAnalysisHogaCode, shp->code, m_code);
    return;
  }
  const _sha_packet& hdr = *m_pLast;
  if (std::memcmp(shp->hoga, hdr.hoga, sizeof(hdr.hoga)) == 0 &&
      shp->vol == hdr.vol)
    return;

  _sha_packet kos = hdr;
  kos.code = shp->code;
  kos.time = shp->time;
  kos.gubun = shp->gubun;
  std::memcpy(kos.hoga, shp->hoga, sizeof(kos.hoga));
  kos.hoga_time = shp->hoga_time;
  // Quotes never run ahead of trades on the live path: their volume is the
  // one the trades have reported.
  kos.h_vol = kos.vol;
  kos.vol_gap = 0;
  LogWrite(sha::text::kHogaLine, kos.code, kos.price, hdr.vol, kos.vol,
           hdr.h_vol, kos.h_vol, sha::Sub32(kos.vol, hdr.vol),
           sha::Sub32(kos.h_vol, hdr.h_vol));
  m_hvol = kos.h_vol;
  m_vol = kos.vol;
  AnalysisSHA(&kos);
}

void TStockHogaModule::AnalysisHoga(_sha_packet* kos) { AnalysisSHA(kos); }

void TStockHogaModule::AnalysisSHA(_sha_packet* kos) {
  sha::AnalyseRecord(*this, kos, sha::kStockMarket);
}

void TStockHogaModule::AnalysisMedoHoga(_sha_packet* kos) {
  sha::AnalyseSide(*this, kos, sha::kStockMarket, sha::kAskSide);
}

void TStockHogaModule::AnalysisMesuHoga(_sha_packet* kos) {
  sha::AnalyseSide(*this, kos, sha::kStockMarket, sha::kBidSide);
}
