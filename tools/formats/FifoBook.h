// A price-time order book kept order by order: per price, the FIFO queue of
// the orders resting there, each found again by its id. The true book of a
// session, simulated or rebuilt from order-level data, so that both are
// measured by one piece of code.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <unordered_map>

namespace shafmt {

// Side of a resting order: sell orders rest on the ask side.
inline constexpr int kAsk = 1;
inline constexpr int kBid = -1;

struct BookOrder {
  int64_t id = 0;  // anonymous quantity has an id of 0 or below
  int32_t qty = 0;
  int64_t time = 0;  // of arrival, in the session's own unit
  int32_t own = 0;   // the user's order number, 0 for other participants
};

// front() is the head of the queue, which trades first.
using BookQueue = std::list<BookOrder>;

struct BookLevel {
  BookQueue queue;
  int64_t total = 0;
};

class FifoBook {
 public:
  using Asks = std::map<int32_t, BookLevel>;  // best first
  using Bids =
      std::map<int32_t, BookLevel, std::greater<int32_t>>;  // best first

  // Queues a new order behind everything at its price, except orders of the
  // same time with a higher id, which it goes ahead of (orders released
  // together keep the priority of their ids). False when the id rests
  // already or the quantity is not positive.
  bool Add(int side, int32_t price, int64_t id, int32_t qty, int64_t time,
           int32_t own = 0);
  // Anonymous quantity ahead of everything at the price (a seed), or behind
  // everything (quantity that turned up unseen).
  void AddAnonymous(int side, int32_t price, int32_t qty, bool ahead);
  // Takes up to qty off the order; it leaves the book at 0. Returns what
  // was taken, 0 for an id not resting.
  int32_t Reduce(int64_t id, int32_t qty);
  // Removes the order whole; returns its quantity, 0 for an id not resting.
  int32_t Remove(int64_t id);
  // Takes up to qty off the anonymous quantity at the price, head first.
  int32_t ReduceAnonymous(int side, int32_t price, int32_t qty);
  // Takes up to qty off the price's queue from the head, whoever's it is.
  int32_t ReduceFromHead(int side, int32_t price, int32_t qty);

  // Marks a resting order as the user's own, by its order number.
  bool SetOwn(int64_t id, int32_t own);

  const BookOrder* Find(int64_t id) const;
  bool Has(int64_t id) const { return where_.count(id) != 0; }
  // Side and price of a resting order (false when it does not rest).
  bool Locate(int64_t id, int* side, int32_t* price) const;
  // Index from the head and length of the queue of a resting order.
  bool Place(int64_t id, size_t* index, size_t* length) const;
  // 1 for the best price of the side, 2 for the next, ...; 0 when the side
  // has nothing at the price.
  int Rank(int side, int32_t price) const;
  const BookLevel* LevelAt(int side, int32_t price) const;

  const Asks& asks() const { return asks_; }
  const Bids& bids() const { return bids_; }
  int32_t Best(int side) const;

 private:
  struct Where {
    int side;
    int32_t price;
    BookQueue::iterator it;
  };
  BookLevel* Level(int side, int32_t price);
  void Erase(std::unordered_map<int64_t, Where>::iterator w);
  void DropIfEmpty(int side, int32_t price);

  Asks asks_;
  Bids bids_;
  std::unordered_map<int64_t, Where> where_;
  int64_t next_anonymous_ = 0;  // counts down from -1
};

}  // namespace shafmt
