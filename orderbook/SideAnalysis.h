// The one side analysis behind stock and futures/options packets, asks and
// bids alike: what differs between the two sides and between the two
// markets is data, so a rule is written once.
#pragma once

#include <cstdint>

#include "orderbook/AnalysisHooks.h"
#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::book {

// How a market's books are read.
struct MarketRules {
  int levels;  // analysed levels per side; the last is the outer edge
  // A price shown with nothing at it gets a level only where this is true;
  // elsewhere such a price is passed over.
  bool level_for_empty_price;
  // A queue restarted at the outer edge is always a lump, not only when
  // the display grew past the kept queue by more than kEdgeLumpGrowth.
  bool restart_is_lump;
  int record_limit;  // new and cancelled quantities below this are recorded
  // A level also counts as changed when its position in the view moved.
  bool changed_on_new_price;
  // Queue and total are re-balanced after every level; an emptied queue
  // keeps no lump.
  bool recount_total;
  const char* null_text;
  const char* code_text;
};

// Which half of a quote level a side reads, and which way is outward.
struct SideRules {
  int hoga_tp;  // 1 ask, -1 bid; a level of the other side is crossed
  std::int32_t _sha_hoga_item::*price;
  std::int32_t _sha_hoga_item::*qty;
};

extern const MarketRules kStockMarket;
extern const MarketRules kFoMarket;
extern const SideRules kAskSide;
extern const SideRules kBidSide;

// Asks rise and bids fall away from the best price.
inline bool Outward(const SideRules& side, int a, int b) {
  return side.hoga_tp == SHA_SIDE_ASK ? a > b : a < b;
}

// Books one side of kos against the module's header, then drops the levels
// that vanished from between its visible prices.
void AnalyseSide(ModuleState& m, _sha_packet* kos, const MarketRules& market,
                 const SideRules& side, const AnalysisHooks& hooks);

// Both sides, the copies of the levels a trade hit, the flow watches and
// the header, for one unified record.
void AnalyseRecord(ModuleState& m, _sha_packet* kos, const MarketRules& market,
                   const AnalysisHooks& hooks);

}  // namespace sha::book
