// Stock quotes: from the host's packet to the unified record, then the
// common analysis shared with trades.
#include <cstring>

#include "base/Capacity.h"
#include "base/LogTexts.h"
#include "base/Wrap32.h"
#include "orderbook/PacketAnalysis.h"
#include "orderbook/PacketGuard.h"
#include "orderbook/SideAnalysis.h"

namespace sha::book {

void AnalyseStockQuote(ModuleState& m, _sha_hoga_packet* shp,
                       const AnalysisHooks& hooks) {
  if (!Admits(m, shp, text::kAnalysisHogaNull, text::kAnalysisHogaCode)) return;
  const _sha_packet& hdr = *m.m_pLast;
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
  // The line's figures are worked out only while the log is on.
  if (m.m_bDebug)
    Log(m, text::kHogaLine, kos.code, kos.price, hdr.vol, kos.vol, hdr.h_vol,
        kos.h_vol, Sub32(kos.vol, hdr.vol), Sub32(kos.h_vol, hdr.h_vol));
  m.m_hvol = kos.h_vol;
  m.m_vol = kos.vol;
  AnalyseRecord(m, &kos, kStockMarket, hooks);
}

void AnalyseStockRecord(ModuleState& m, _sha_packet* kos,
                        const AnalysisHooks& hooks) {
  AnalyseRecord(m, kos, kStockMarket, hooks);
}

}  // namespace sha::book
