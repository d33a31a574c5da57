// Stock trades: the traded volume is executed at the best level of the side
// the trade hit; the quote levels are the last quote's.
#include "base/LogTexts.h"
#include "base/Wrap32.h"
#include "engine/StockHogaModule.h"

void TStockHogaModule::AnalysisSise(_sha_sise_packet* ssp) {
  if (ssp == nullptr) {
    LogWrite("%s", sha::text::kAnalysisSiseNull);
    return;
  }
  if (ssp->code != m_code) {
    LogWrite(sha::text::kAnalysisSiseCode, ssp->code, m_code);
    return;
  }
  const _sha_packet& hdr = *m_pLast;
  // A repeat, or a trade older than the header, reports nothing new.
  if (hdr.vol >= ssp->vol) return;

  _sha_packet kos = hdr;
  kos.code = ssp->code;
  kos.time = ssp->time;
  kos.price = ssp->price;
  kos.vol = ssp->vol;
  LogWrite(sha::text::kSiseLine, kos.code, kos.price, hdr.vol, kos.vol,
           hdr.h_vol, kos.h_vol, sha::Sub32(kos.vol, hdr.vol),
           sha::Sub32(kos.h_vol, hdr.h_vol));
  AnalysisSHA(&kos);
}
