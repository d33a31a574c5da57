// Quotes held back until the trade feed catches up with the volume they
// already reflect, or until their time has passed; replayed oldest first.
#include <cstring>

#include "base/Capacity.h"
#include "base/Wrap32.h"
#include "engine/StockHogaModule.h"

namespace {

void DropReplayed(TStockHogaModule& m, int replayed) {
  if (replayed <= 0) return;
  const int left = m.m_qcnt - replayed;
  std::memmove(&m.m_qhoga[0], &m.m_qhoga[replayed],
               sizeof(_sha_hoga_packet) * static_cast<std::size_t>(left));
  std::memmove(&m.m_qsha[0], &m.m_qsha[replayed],
               sizeof(_sha_packet) * static_cast<std::size_t>(left));
  m.m_qcnt = left;
}

int HeldCount(const TStockHogaModule& m) {
  if (m.m_qcnt < 0) return 0;
  return m.m_qcnt > sha::kQuoteBufferUsable ? sha::kQuoteBufferUsable
                                            : m.m_qcnt;
}

}  // namespace

void TStockHogaModule::add_hoka_q(_sha_hoga_packet* shp, _sha_packet* kos) {
  if (m_qcnt >= sha::kQuoteBufferUsable) return;
  if (shp == nullptr || kos == nullptr) return;
  if (m_qcnt < 0) m_qcnt = 0;
  m_qhoga[m_qcnt] = *shp;
  m_qsha[m_qcnt] = *kos;
  ++m_qcnt;
}

void TStockHogaModule::set_hoka_q_volume(_sha_packet* p) {
  if (p == nullptr) return;
  m_qcnt = HeldCount(*this);
  int i = 0;
  for (; i < m_qcnt; ++i) {
    const int held_hvol = m_qsha[i].h_vol;
    if (sha::Sub32(held_hvol, p->vol) == p->vol_gap) {
      AnalysisHoga(&m_qhoga[i], 1);
    } else if (sha::Sub32(p->vol, m_vol) >= sha::Sub32(held_hvol, m_hvol)) {
      AnalysisHoga(&m_qhoga[i], 2);
    } else {
      break;
    }
  }
  DropReplayed(*this, i);
}

void TStockHogaModule::set_hoka_q_time(int time) {
  m_qcnt = HeldCount(*this);
  int i = 0;
  while (i < m_qcnt && m_qsha[i].time < time) {
    AnalysisHoga(&m_qhoga[i], 3);
    ++i;
  }
  DropReplayed(*this, i);
}
