// The true order book of one instrument: per price, the FIFO queue of the
// individual orders resting there.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

namespace shasim {

struct RestingOrder {
  int64_t id = 0;
  int32_t qty = 0;
  int32_t own = 0;  // the user's order number, 0 for other participants
};

// front() is the head of the queue, which trades first.
using Queue = std::deque<RestingOrder>;

struct Book {
  std::map<int32_t, Queue> asks;                         // best first
  std::map<int32_t, Queue, std::greater<int32_t>> bids;  // best first

  static int64_t Total(const Queue& q) {
    int64_t s = 0;
    for (const RestingOrder& o : q) s += o.qty;
    return s;
  }
  int32_t BestAsk() const { return asks.empty() ? 0 : asks.begin()->first; }
  int32_t BestBid() const { return bids.empty() ? 0 : bids.begin()->first; }
};

}  // namespace shasim
