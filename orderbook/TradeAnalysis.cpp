// Stock trades: the traded volume is executed at the best level of the side
// the trade hit; the quote levels are the last quote's.
#include "base/LogTexts.h"
#include "base/Wrap32.h"
#include "orderbook/PacketAnalysis.h"
#include "orderbook/PacketGuard.h"

namespace sha::book {

void AnalyseStockTrade(ModuleState& m, _sha_sise_packet* ssp,
                       const AnalysisHooks& hooks) {
  if (!Admits(m, ssp, text::kAnalysisSiseNull, text::kAnalysisSiseCode)) return;
  const _sha_packet& hdr = *m.m_pLast;
  // A repeat, or a trade older than the header, reports nothing new.
  if (hdr.vol >= ssp->vol) return;

  _sha_packet kos = hdr;
  kos.code = ssp->code;
  kos.time = ssp->time;
  kos.price = ssp->price;
  kos.vol = ssp->vol;
  Log(m, text::kSiseLine, kos.code, kos.price, hdr.vol, kos.vol, hdr.h_vol,
      kos.h_vol, Sub32(kos.vol, hdr.vol), Sub32(kos.h_vol, hdr.h_vol));
  AnalyseStockRecord(m, &kos, hooks);
}

}  // namespace sha::book
