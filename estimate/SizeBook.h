// What the orders of one instrument look like: how often each size comes,
// how often a cancellation only cuts an order, and how often an order
// leaves that no known queue entry stands for. All learned online from what
// the estimator sees; none is ever read from a simulator's settings.
#pragma once

#include <cstdint>

#include "base/Capacity.h"

namespace sha::est {

class SizeBook {
 public:
  // One order of that size joined a queue.
  void Add(int32_t size);
  // Chance that an order drawn from the instrument has exactly size c:
  // counted sizes, smoothed by a broad heavy-tailed prior around the mean.
  double Pmf(int32_t c) const;
  // Chance that cutting an order drawn from the instrument by a uniform
  // amount leaves c taken from it.
  double Cut(int32_t c) const;
  // Mean order size, or 0 while nothing was counted.
  double Mean() const { return count_ > 0 ? sum_ / count_ : 0; }
  double count() const { return count_; }

  // Shares learned from the posteriors of cancellations (each a running
  // mean with a bounded weight, so they follow a slow drift).
  double partial() const { return partial_.value; }
  double unseen_ahead() const { return unseen_ahead_.value; }
  double unseen_behind() const { return unseen_behind_.value; }
  // Share of arrivals whose price's next change is a decrease of exactly
  // their size: the echo of orders cancelled as soon as they came (most of
  // the cancellations of real flow; a few percent where cancellations
  // strike by place alone). Counted, not inferred.
  double echo() const { return echo_.value; }
  void LearnEcho(bool echoed) { echo_.Add(echoed ? 1 : 0, 1); }
  void LearnPartial(double share) { partial_.Add(share, 1); }
  void LearnUnseenAhead(double share, double weight) {
    unseen_ahead_.Add(share, weight);
  }
  void LearnUnseenBehind(double share, double weight) {
    unseen_behind_.Add(share, weight);
  }

 private:
  struct Share {
    double value, weight;
    void Add(double v, double w);
  };
  struct Slot {
    int32_t size = 0;
    float count = 0;
  };
  Slot slots_[kSizeBookSlots];
  int used_ = 0;
  double count_ = 0, sum_ = 0;
  // Starting values are weak guesses that the evidence soon outweighs.
  Share partial_{0.25, 4};
  Share unseen_ahead_{0.15, 4};
  Share unseen_behind_{0.15, 4};
  Share echo_{0.1, 4};
};

}  // namespace sha::est
