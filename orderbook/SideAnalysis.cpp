#include "orderbook/SideAnalysis.h"

#include <cmath>
#include <cstdint>

#include "base/LogTexts.h"
#include "base/Wrap32.h"
#include "orderbook/LevelAccess.h"
#include "orderbook/LevelMarks.h"
#include "orderbook/PacketGuard.h"
#include "orderbook/PriceTable.h"
#include "orderbook/QueueDetail.h"
#include "orderbook/VanishedLevels.h"

namespace sha::book {

// New and cancelled quantities from these up are booked in the queue but
// not recorded in new_qty and cancel_qty, so no flow watch sees them.
constexpr int kStockRecordLimit = 1000000;
constexpr int kFoRecordLimit = 100000;

const MarketRules kStockMarket = {
    /*levels=*/kStockLevels,
    /*level_for_empty_price=*/true,
    /*restart_is_lump=*/false,
    /*record_limit=*/kStockRecordLimit,
    /*changed_on_new_price=*/false,
    /*recount_total=*/false,
    /*null_text=*/text::kAnalysisSHANull,
    /*code_text=*/text::kAnalysisSHACode,
};

const MarketRules kFoMarket = {
    /*levels=*/kFoLevels,
    /*level_for_empty_price=*/false,
    /*restart_is_lump=*/true,
    /*record_limit=*/kFoRecordLimit,
    /*changed_on_new_price=*/true,
    /*recount_total=*/true,
    /*null_text=*/text::kAnalysisFOSHANull,
    /*code_text=*/text::kAnalysisFOSHACode,
};

const SideRules kAskSide = {/*hoga_tp=*/SHA_SIDE_ASK,
                            /*price=*/&_sha_hoga_item::medo_price,
                            /*qty=*/&_sha_hoga_item::medo_qty};
const SideRules kBidSide = {/*hoga_tp=*/SHA_SIDE_BID,
                            /*price=*/&_sha_hoga_item::mesu_price,
                            /*qty=*/&_sha_hoga_item::mesu_qty};

namespace {

// At a reappeared outer edge, a difference of less than this percent of
// the kept queue (in whole percent) is small.
constexpr double kEdgeRestartPercent = 10.0;
// A restarted queue is one entry of the displayed quantity, a lump where
// the display exceeds the kept queue by more than this (or where the
// market's rules make every restart a lump).
constexpr int kEdgeLumpGrowth = 100;

// The outer edge of the view moved outward onto a price the table kept from
// an earlier view: a small difference is ordinary flow, a large one means
// the kept queue no longer describes the price and it restarts.
void BookReappearedEdge(ModuleState& m, _sha_index& level, std::uint16_t* mark,
                        int p, int q, const _sha_packet& kos,
                        const MarketRules& market) {
  const int total = level.total_qty;
  const int d = Sub32(q, total);
  bool small = false;
  if (total > 0) {
    const double r = std::trunc(static_cast<double>(d) / total * 100.0);
    small = std::fabs(r) < kEdgeRestartPercent;
  }
  if (small) {
    if (d > 0) QueueNew(&level, d, kos.hoga_time);
    if (d < 0) Cancel(m, &level, Neg32(d));
    RaiseMark(mark, level);
    return;
  }
  ReleaseLinks(level);
  ClearLevel(level, mark);
  if (market.restart_is_lump || d > kEdgeLumpGrowth) level.lump_flag = 1;
  level.price = p;
  QueueNew(&level, q, kos.hoga_time);
  RaiseMark(mark, level);
}

// The side analysis itself, made inline into each call with rules known
// at compile time, so that the rules' numbers, flags and fields fold into
// the code instead of being read for every level.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
AnalyseSideWith(ModuleState& m, _sha_packet* kos, const MarketRules& market,
                const SideRules& side, const AnalysisHooks& hooks) {
  const _sha_packet& hdr = *m.m_pLast;
  // Volume traded since the header; only trade records raise it.
  const int dv = Sub32(kos->vol, hdr.vol);
  const int edge = market.levels - 1;
  const int hdr_edge = hdr.hoga[edge].*side.price;
  const int kos_edge = kos->hoga[edge].*side.price;
  const bool edge_out = Outward(side, kos_edge, hdr_edge);
  LevelMarks* marks = MarksOf(m);
  int extent = ExtentOf(m.m_pIndex, marks);
  // While no level was inserted, no price passed over and each found level
  // sits next to (or on) the one before, nothing lies between the shown
  // prices: no level vanished, and the drop has nothing to do.
  bool adjacent = true;

  // Prices of one side sit next to each other in the table, outward from
  // the best one upward for asks and downward for bids.
  int hint = -1;
  int prev_slot = -1;
  for (int n = 0; n < market.levels; ++n) {
    _sha_hoga_item& item = kos->hoga[n];
    const int p = item.*side.price;
    const int q = item.*side.qty;
    if (p == 0) continue;

    int slot = FindSlot(m.m_pIndex, extent, p, hint);
    if (slot < 0) {
      if (!market.level_for_empty_price && q == 0) {
        adjacent = false;
        continue;
      }
      _sha_index* inserted = InsertLevel(m, p);
      if (inserted == nullptr) continue;
      adjacent = false;
      extent = ExtentOf(m.m_pIndex, marks);
      // Inside the previous view the price showed nothing, so its queue
      // really was empty: what it shows now is known new flow, not a lump.
      if (hdr_edge != 0 && Outward(side, hdr_edge, p)) inserted->lump_flag = 0;
      slot = static_cast<int>(inserted - m.m_pIndex);
    }
    _sha_index& L = m.m_pIndex[slot];
    // Found at the hint, the level lies next to the one before.
    if (slot != hint && prev_slot >= 0 &&
        static_cast<unsigned>(slot - prev_slot + 1) > 2u)
      adjacent = false;
    hint = slot - side.hoga_tp;
    prev_slot = slot;
    // Every table operation keeps total_qty equal to the sum of the
    // entries, and a loaded block is made to agree, so the total stands
    // for the sum without touching the queue. The queue operations leave
    // the figures of the packet alone: they are kept here and written once.
    const int s = L.total_qty;
    int che_qty = 0, cancel_qty = 0, new_qty = 0;
    std::int16_t che_over = 0;

    if (L.hoga_tp == SHA_SIDE_NONE) {
      if (QueueNew(&L, q, kos->hoga_time) == 1)
        RaiseMarkQueued(MarkAt(marks, slot), L);
      new_qty = q;
    } else if (L.hoga_tp == -side.hoga_tp) {
      // The price crossed to this side: the other side's queue is gone.
      std::uint16_t* mark = MarkAt(marks, slot);
      ClearLevel(L, mark);
      L.price = p;
      if (QueueNew(&L, q, kos->hoga_time) == 1) RaiseMarkQueued(mark, L);
      new_qty = Add32(q, dv);
      L.lump_flag = 0;
    } else if (n == edge && edge_out) {
      BookReappearedEdge(m, L, MarkAt(marks, slot), p, q, *kos, market);
    } else {
      const bool reached =
          n == 0 && !Outward(side, hdr.hoga[0].*side.price, kos->price);
      const int delta = Sub32(q, s);
      if (dv > 0 && reached && kos->price == p) {
        // The trade took dv from the head; the display follows it down.
        std::int64_t shown = static_cast<std::int64_t>(q) - dv;
        if (shown < 0) {
          shown = 0;
          che_over = 1;
        }
        item.*side.qty = static_cast<std::int32_t>(shown);
        che_qty = dv;
        Execute(&L, dv);
      } else if (delta > 0) {
        if (delta < market.record_limit) new_qty = delta;
        if (QueueNew(&L, delta, kos->hoga_time) == 1)
          RaiseMarkQueued(MarkAt(marks, slot), L);
      } else if (delta < 0) {
        const int c = Neg32(delta);
        if (c > 0 && c < market.record_limit) cancel_qty = c;
        Cancel(m, &L, c);
      }
    }

    L.che_qty = che_qty;
    L.cancel_qty = cancel_qty;
    L.new_qty = new_qty;
    L.che_over = che_over;
    L.hoga_tp = side.hoga_tp;
    L.hoga_qty = item.*side.qty;
    const bool moved =
        market.changed_on_new_price && hdr.hoga[n].*side.price != p;
    L.changed =
        (new_qty != 0 || che_qty != 0 || cancel_qty != 0 || moved) ? 1 : 0;
    int lump_qty = 0;
    if (L.lump_flag == 1) {
      const int cnt = EntryCount(L);
      if (cnt > 0) lump_qty = L.detail[cnt - 1].qty;
    }
    L.lump_qty = lump_qty;
    if (market.recount_total) {
      L.total_qty = SumEntries(L);
      if (L.total_qty == 0) {
        ReleaseLinks(L);
        L.detail_cnt = 0;
        L.lump_flag = 0;
        L.lump_qty = 0;
      }
    }
  }
  // Prices shown past the analysed levels are looked for by the drop.
  for (int n = market.levels; n < kQuoteLevels; ++n)
    if (kos->hoga[n].*side.price > 0) adjacent = false;
  if (adjacent) {
    hooks.levels_moved(m, kos);  // as the drop ends, with nothing to drop
    return;
  }
  DropVanishedLevels(m, side.hoga_tp, kos, hooks);
}

}  // namespace

void AnalyseSide(ModuleState& m, _sha_packet* kos, const MarketRules& market,
                 const SideRules& side, const AnalysisHooks& hooks) {
  if (kos == nullptr) return;
  AnalyseSideWith(m, kos, market, side, hooks);
}

void AnalyseRecord(ModuleState& m, _sha_packet* kos, const MarketRules& market,
                   const AnalysisHooks& hooks) {
  if (!Admits(m, kos, market.null_text, market.code_text)) return;
  PrefetchLevels(m.m_pIndex);
  if (&market == &kStockMarket) {
    AnalyseSideWith(m, kos, kStockMarket, kAskSide, hooks);
    AnalyseSideWith(m, kos, kStockMarket, kBidSide, hooks);
  } else if (&market == &kFoMarket) {
    AnalyseSideWith(m, kos, kFoMarket, kAskSide, hooks);
    AnalyseSideWith(m, kos, kFoMarket, kBidSide, hooks);
  } else {
    AnalyseSide(m, kos, market, kAskSide, hooks);
    AnalyseSide(m, kos, market, kBidSide, hooks);
  }
  if (m.m_pLast->vol < kos->vol) {
    // Copied only as far as the entries of either level were written.
    LevelMarks* marks = MarksOf(m);
    if (const _sha_index* L = LevelOf(m, kos->hoga[0].medo_price))
      CopyLevel(m.m_prvMedo, MarkAt(marks, kPrvMedoMark), *L,
                MarkOfLevel(m, L));
    if (const _sha_index* L = LevelOf(m, kos->hoga[0].mesu_price))
      CopyLevel(m.m_prvMesu, MarkAt(marks, kPrvMesuMark), *L,
                MarkOfLevel(m, L));
  }
  hooks.record_booked(m, kos);
  if (kos != m.m_pLast) *m.m_pLast = *kos;
}

}  // namespace sha::book
