// What a session's order flow looks like on its true book: how lonely a
// cancelled order was, where in its queue it stood, how large orders are,
// how many resting orders a trade fills, how often an own order has nothing
// ahead. A simulated session and one rebuilt from real order-level data are
// measured by this one piece of code, event by event, so their figures
// compare.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "formats/FifoBook.h"

namespace shafmt {

// Queues and places are counted at the best prices of a side only, as far
// as a quote shows them.
inline constexpr int kStatsLevels = 10;

class FlowStats {
 public:
  // A cancellation of qty from a resting order, told before the book
  // applies it; partial when it leaves some of the order.
  void Cancel(const FifoBook& book, int64_t id, int32_t qty);
  // A new order's size as it arrives.
  void NewOrder(int32_t qty);
  // One trade packet, with the number of resting orders it filled.
  void TradePacket(int orders_filled);
  // One ground-truth sample of an own order.
  void OwnSample(int64_t qty_ahead);

  // One "name value" line per figure, the same for every session.
  std::string Render() const;
  // Render() into a new file; false, with the system's reason on the
  // standard error, when it cannot be written.
  bool WriteFile(const std::string& path) const;

  uint64_t cancels() const { return cancels_; }

 private:
  int32_t SizeAt(double share) const;

  uint64_t cancels_ = 0;  // at the best prices
  uint64_t alone_ = 0;
  uint64_t partial_ = 0;
  uint64_t queued_ = 0;  // in queues of 2 or more
  uint64_t queue_sum_ = 0;
  uint64_t thirds_[3] = {};
  std::map<int32_t, uint64_t> sizes_;
  uint64_t orders_ = 0;
  uint64_t trades_ = 0;
  uint64_t fills_ = 0;
  uint64_t one_fill_ = 0;
  uint64_t samples_ = 0;
  uint64_t nothing_ahead_ = 0;
};

}  // namespace shafmt
