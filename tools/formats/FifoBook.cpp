/*
 * Each side is a map of price levels sorted best first, and where_ leads from an order's id to its
 * side, price and place in the level's list. List iterators stay valid while other orders come and
 * go, which is what lets where_ hold them. A change has to keep queue, level total and where_ in
 * step; removals do so through Erase, which also drops an emptied level, so a level found in the
 * maps has at least one order.
 */
#include "formats/FifoBook.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace shafmt {

// Creates the level when the price has none, so a caller must put an order in it or know that it
// exists.
BookLevel* FifoBook::Level(int side, int32_t price) {
  return side == kAsk ? &asks_[price] : &bids_[price];
}

// Uses find, not [], so that a query leaves no empty level behind.
const BookLevel* FifoBook::LevelAt(int side, int32_t price) const {
  if (side == kAsk) {
    auto it = asks_.find(price);
    return it == asks_.end() ? nullptr : &it->second;
  }
  auto it = bids_.find(price);
  return it == bids_.end() ? nullptr : &it->second;
}

void FifoBook::DropIfEmpty(int side, int32_t price) {
  if (side == kAsk) {
    auto it = asks_.find(price);
    if (it != asks_.end() && it->second.queue.empty()) asks_.erase(it);
  } else {
    auto it = bids_.find(price);
    if (it != bids_.end() && it->second.queue.empty()) bids_.erase(it);
  }
}

int32_t FifoBook::Best(int side) const {
  if (side == kAsk) return asks_.empty() ? 0 : asks_.begin()->first;
  return bids_.empty() ? 0 : bids_.begin()->first;
}

bool FifoBook::Add(int side, int32_t price, int64_t id, int32_t qty,
                   int64_t time, int32_t own) {
  // Refused before Level is called, which would otherwise leave an empty level. Ids of 0 and below
  // are kept for anonymous quantity.
  if (qty <= 0 || id <= 0 || where_.count(id)) return false;
  BookLevel* level = Level(side, price);
  BookQueue& q = level->queue;
  auto at = q.end();
  // Walks back from the tail past orders of the same time with higher ids. With ids 5 and 9 queued
  // at time 100, a new id 7 of time 100 passes 9 and stops at 5, giving 5, 7, 9. Anonymous
  // quantity is not passed.
  while (at != q.begin()) {
    auto prev = std::prev(at);
    if (prev->time != time || prev->id < id || prev->id <= 0) break;
    at = prev;
  }
  auto it = q.insert(at, BookOrder{id, qty, time, own});
  level->total += qty;
  where_.emplace(id, Where{side, price, it});
  return true;
}

void FifoBook::AddAnonymous(int side, int32_t price, int32_t qty, bool ahead) {
  if (qty <= 0) return;
  BookLevel* level = Level(side, price);
  BookQueue& q = level->queue;
  // Negative ids cannot collide with those Add accepts, so anonymous entries share where_ with
  // real orders.
  const int64_t id = --next_anonymous_;
  auto it = q.insert(ahead ? q.begin() : q.end(), BookOrder{id, qty, 0, 0});
  level->total += qty;
  where_.emplace(id, Where{side, price, it});
}

void FifoBook::Erase(std::unordered_map<int64_t, Where>::iterator w) {
  // Side and price are copied because they are still needed after w is erased.
  const int side = w->second.side;
  const int32_t price = w->second.price;
  BookLevel* level = Level(side, price);
  level->total -= w->second.it->qty;
  level->queue.erase(w->second.it);
  where_.erase(w);
  DropIfEmpty(side, price);
}

// For an order of 30, a qty of 50 returns 30 and erases it, while a qty of 10 returns 10 and
// leaves 20 at the same place in the queue.
int32_t FifoBook::Reduce(int64_t id, int32_t qty) {
  auto w = where_.find(id);
  if (w == where_.end() || qty <= 0) return 0;
  BookOrder& o = *w->second.it;
  const int32_t take = std::min(qty, o.qty);
  if (take == o.qty) {
    Erase(w);
  } else {
    o.qty -= take;
    Level(w->second.side, w->second.price)->total -= take;
  }
  return take;
}

int32_t FifoBook::Remove(int64_t id) {
  auto w = where_.find(id);
  if (w == where_.end()) return 0;
  const int32_t qty = w->second.it->qty;
  Erase(w);
  return qty;
}

int32_t FifoBook::ReduceAnonymous(int side, int32_t price, int32_t qty) {
  const BookLevel* level = LevelAt(side, price);
  if (!level) return 0;
  int32_t taken = 0;
  // Collect first: taking may erase the level.
  std::vector<int64_t> ids;
  for (const BookOrder& o : level->queue) {
    if (o.id <= 0) ids.push_back(o.id);
  }
  for (int64_t id : ids) {
    if (taken >= qty) break;
    taken += Reduce(id, qty - taken);
  }
  return taken;
}

int32_t FifoBook::ReduceFromHead(int side, int32_t price, int32_t qty) {
  int32_t taken = 0;
  while (taken < qty) {
    // Looked up afresh each round, since Reduce may have erased the level. With 30 and 50 queued,
    // a qty of 60 takes 30 and then 30, leaving 20 at the head.
    const BookLevel* level = LevelAt(side, price);
    if (!level) break;
    taken += Reduce(level->queue.front().id, qty - taken);
  }
  return taken;
}

bool FifoBook::SetOwn(int64_t id, int32_t own) {
  auto w = where_.find(id);
  if (w == where_.end()) return false;
  w->second.it->own = own;
  return true;
}

const BookOrder* FifoBook::Find(int64_t id) const {
  auto w = where_.find(id);
  return w == where_.end() ? nullptr : &*w->second.it;
}

bool FifoBook::Locate(int64_t id, int* side, int32_t* price) const {
  auto w = where_.find(id);
  if (w == where_.end()) return false;
  *side = w->second.side;
  *price = w->second.price;
  return true;
}

// Counts list nodes from the head, so the cost grows with the order's depth in the queue.
bool FifoBook::Place(int64_t id, size_t* index, size_t* length) const {
  auto w = where_.find(id);
  if (w == where_.end()) return false;
  const BookQueue& q = LevelAt(w->second.side, w->second.price)->queue;
  *length = q.size();
  *index = static_cast<size_t>(
      std::distance(q.begin(), BookQueue::const_iterator(w->second.it)));
  return true;
}

// Prices run best first, so the search ends at the first one beyond the target. With asks at 101
// and 103, 103 ranks 2 and 102 gives 0.
int FifoBook::Rank(int side, int32_t price) const {
  int rank = 0;
  if (side == kAsk) {
    for (const auto& kv : asks_) {
      ++rank;
      if (kv.first == price) return rank;
      if (kv.first > price) return 0;
    }
  } else {
    for (const auto& kv : bids_) {
      ++rank;
      if (kv.first == price) return rank;
      if (kv.first < price) return 0;
    }
  }
  return 0;
}

}  // namespace shafmt
