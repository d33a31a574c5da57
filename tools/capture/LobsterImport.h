// Real order-level data (LOBSTER messages, and the book after each) turned
// into a capture as a host would have fed it, with the exact ground truth of
// the own orders it lets a sample of the real orders play.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "formats/CaptureIo.h"
#include "formats/FlowStats.h"
#include "formats/Truth.h"

namespace shacap {

// The instrument the capture names, unless told another.
inline constexpr int32_t kLobsterCode = 19000010;
// Quotes show this many prices a side, as the stock feed does.
inline constexpr int kQuoteLevels = 10;

struct LobsterOptions {
  int depth = 0;  // of the message file; 0: from its name, else 10
  int32_t code = kLobsterCode;
  bool hidden_trades = false;  // hidden and cross executions print as trades
  // Orders of others beyond the depth are forgotten, since the file would
  // not tell their cancellation, instead of kept.
  bool drop_beyond_depth = true;
  // Every Nth eligible new order plays an own order: one at a rank within
  // [own_level_lo, own_level_hi] of its side on arrival while fewer than
  // own_max own orders are open.
  int own_every = 10;
  int own_level_lo = 1, own_level_hi = 10;
  int own_max = 10;
  // Only orders arriving at or after this time of day (HHMMSS) are
  // eligible: 0 for all, or a time that leaves out the opening cross.
  int32_t own_from = 0;
  // With own_from_ids, exactly these order ids play own orders, with these
  // order numbers, and the sampling above is off.
  bool own_from_ids = false;
  std::map<int64_t, int32_t> own_ids;
  // Own orders as the host reports them: sent (sha_set_order) and accepted
  // (sha_set_jubsu) before their acceptance or confirmation.
  bool host_order_calls = true;
  std::string account = "00012345678";
};

struct LobsterSummary {
  uint64_t messages = 0;
  uint64_t records = 0;
  uint64_t packets = 0;
  uint64_t own_orders = 0;
  uint64_t own_left_depth = 0;  // cancelled by the user beyond the depth
  uint64_t truth_rows = 0;
  uint64_t unknown_events = 0;  // on ids the book does not hold
  uint64_t unseen_qty = 0;      // their quantity no seed could account for
  uint64_t seed_levels = 0;
  uint64_t dropped_beyond_depth = 0;  // orders of others forgotten
  // Orders on the other side of a message's price, stale (own ones among
  // them, given up by the user).
  uint64_t stale_crossed = 0;
  uint64_t own_crossed = 0;
  uint64_t book_rows = 0;             // orderbook rows compared
  uint64_t book_rows_differing = 0;   // in a level already inside the window
  std::string first_difference;       // where, for the first such row
  uint64_t book_levels_adjusted = 0;  // brought to the rows (drift)
};

// Reads MESSAGES (and BOOK when not null: seeded from its first row and
// compared with every row), writes the capture and the truth. stats, when
// not null, measures the flow on the rebuilt book. Returns false with a
// reason naming the line at fault.
bool ImportLobster(std::FILE* messages, std::FILE* book,
                   const LobsterOptions& options, Writer* capture,
                   shasim::TruthSink* truth, shafmt::FlowStats* stats,
                   LobsterSummary* summary, std::string* error);

// The feed's integer price of a LOBSTER price (dollars x 10,000): cents,
// rounded half up for the sub-cent prices of hidden executions.
int32_t LobsterFeedPrice(int64_t price);

}  // namespace shacap
