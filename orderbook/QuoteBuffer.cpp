// Quotes held back until the trade feed catches up with the volume they
// already reflect, or until their time has passed; replayed oldest first.
#include <cstring>

#include "base/Capacity.h"
#include "base/Wrap32.h"
#include "orderbook/PacketAnalysis.h"

namespace sha::book {
namespace {

void DropReplayed(ModuleState& m, int replayed) {
  if (replayed <= 0) return;
  const int left = m.m_qcnt - replayed;
  std::memmove(&m.m_qhoga[0], &m.m_qhoga[replayed],
               sizeof(_sha_hoga_packet) * static_cast<std::size_t>(left));
  std::memmove(&m.m_qsha[0], &m.m_qsha[replayed],
               sizeof(_sha_packet) * static_cast<std::size_t>(left));
  m.m_qcnt = left;
}

int HeldCount(const ModuleState& m) {
  if (m.m_qcnt < 0) return 0;
  return m.m_qcnt > kQuoteBufferUsable ? kQuoteBufferUsable : m.m_qcnt;
}

}  // namespace

void HoldQuote(ModuleState& m, _sha_hoga_packet* shp, _sha_packet* kos) {
  if (m.m_qcnt >= kQuoteBufferUsable) return;
  if (shp == nullptr || kos == nullptr) return;
  if (m.m_qcnt < 0) m.m_qcnt = 0;
  m.m_qhoga[m.m_qcnt] = *shp;
  m.m_qsha[m.m_qcnt] = *kos;
  ++m.m_qcnt;
}

void ReplayHeldByVolume(ModuleState& m, _sha_packet* p,
                        const AnalysisHooks& hooks) {
  if (p == nullptr) return;
  m.m_qcnt = HeldCount(m);
  int i = 0;
  for (; i < m.m_qcnt; ++i) {
    const int held_hvol = m.m_qsha[i].h_vol;
    // Due when the trades reached exactly its volume gap, or when the
    // volume traded since the last quote caught up with the one it shows.
    const bool due = Sub32(held_hvol, p->vol) == p->vol_gap ||
                     Sub32(p->vol, m.m_vol) >= Sub32(held_hvol, m.m_hvol);
    if (!due) break;
    AnalyseStockQuote(m, &m.m_qhoga[i], hooks);
  }
  DropReplayed(m, i);
}

void ReplayHeldByTime(ModuleState& m, int time, const AnalysisHooks& hooks) {
  m.m_qcnt = HeldCount(m);
  int i = 0;
  while (i < m.m_qcnt && m.m_qsha[i].time < time) {
    AnalyseStockQuote(m, &m.m_qhoga[i], hooks);
    ++i;
  }
  DropReplayed(m, i);
}

}  // namespace sha::book
