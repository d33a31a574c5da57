/*
 * Adds order events up into running totals and turns them into a text of shares and means on
 * request. The event methods only raise counters and Render does the dividing, so a report can be
 * taken at any moment and counting can go on after it. Cancel reads the book it is given and needs
 * the order still resting there with its full quantity, so it must run before the book applies the
 * cancellation.
 */
#include "formats/FlowStats.h"

#include <cinttypes>
#include <cstdio>

namespace shafmt {
namespace {

double Share(uint64_t part, uint64_t whole) {
  return whole ? static_cast<double>(part) / static_cast<double>(whole) : 0;
}

}  // namespace

void FlowStats::Cancel(const FifoBook& book, int64_t id, int32_t qty) {
  int side = 0;
  int32_t price = 0;
  size_t index = 0, length = 0;
  const BookOrder* o = book.Find(id);
  if (!o || !book.Locate(id, &side, &price) || !book.Place(id, &index, &length))
    return;
  const int rank = book.Rank(side, price);
  // Cancellations outside the best kStatsLevels prices leave before cancels_ rises, so they count
  // neither in the shares nor in their base.
  if (rank < 1 || rank > kStatsLevels) return;
  ++cancels_;
  if (qty < o->qty) ++partial_;
  // A lone order must leave here, as the place below divides by length - 1.
  if (length == 1) {
    ++alone_;
    return;
  }
  ++queued_;
  queue_sum_ += length;
  // The place as a share of the way from head (0) to tail (1): in a queue
  // of two the head is the front and the tail the back.
  const double x = static_cast<double>(index) / static_cast<double>(length - 1);
  // In a queue of four, x is 0, 1/3, 2/3 and 1: one front, two middle, one back, since both bounds
  // belong to the middle.
  ++thirds_[x < 1.0 / 3 ? 0 : x > 2.0 / 3 ? 2 : 1];
}

void FlowStats::NewOrder(int32_t qty) {
  ++sizes_[qty];
  ++orders_;
}

void FlowStats::TradePacket(int orders_filled) {
  ++trades_;
  fills_ += static_cast<uint64_t>(orders_filled);
  if (orders_filled == 1) ++one_fill_;
}

void FlowStats::OwnSample(int64_t qty_ahead) {
  ++samples_;
  if (qty_ahead == 0) ++nothing_ahead_;
}

int32_t FlowStats::SizeAt(double share) const {
  if (orders_ == 0) return 0;
  // The smallest size with at least this share of orders at or below it.
  const double want = share * static_cast<double>(orders_);
  uint64_t seen = 0;
  for (const auto& kv : sizes_) {
    seen += kv.second;
    // With three orders of 100 and one of 200, a share of 0.5 wants 2 and gives 100, while 0.9
    // wants 3.6 and gives 200.
    if (static_cast<double>(seen) >= want) return kv.first;
  }
  return sizes_.rbegin()->first;
}

std::string FlowStats::Render() const {
  uint64_t exactly100 = 0, round100 = 0;
  for (const auto& kv : sizes_) {
    if (kv.first == 100) exactly100 += kv.second;
    // An order of exactly 100 counts here too.
    if (kv.first % 100 == 0) round100 += kv.second;
  }
  char buf[1024];
  std::snprintf(
      buf, sizeof buf,
      "cancellations %" PRIu64
      "\n"
      "alone_at_price %.4f\n"
      "mean_queue_at_cancel %.3f\n"
      "place_front %.4f\n"
      "place_middle %.4f\n"
      "place_back %.4f\n"
      "partial_share %.4f\n"
      "orders %" PRIu64
      "\n"
      "size_median %d\n"
      "size_p10 %d\n"
      "size_p90 %d\n"
      "size_exactly_100 %.4f\n"
      "size_round_100 %.4f\n"
      "trade_packets %" PRIu64
      "\n"
      "fills_per_trade %.3f\n"
      "trades_one_fill %.4f\n"
      "own_samples %" PRIu64
      "\n"
      "own_nothing_ahead %.4f\n",
      cancels_, Share(alone_, cancels_),
      queued_ ? static_cast<double>(queue_sum_) / static_cast<double>(queued_)
              : 0.0,
      Share(thirds_[0], queued_), Share(thirds_[1], queued_),
      Share(thirds_[2], queued_), Share(partial_, cancels_), orders_,
      SizeAt(0.5), SizeAt(0.1), SizeAt(0.9), Share(exactly100, orders_),
      Share(round100, orders_), trades_,
      trades_ ? static_cast<double>(fills_) / static_cast<double>(trades_)
              : 0.0,
      Share(one_fill_, trades_), samples_, Share(nothing_ahead_, samples_));
  return buf;
}

bool FlowStats::WriteFile(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  const bool put = std::fputs(Render().c_str(), f) >= 0;
  // fclose comes first in the test so that the file is closed even after a failed fputs; buffered
  // data may also fail only at the close.
  if (std::fclose(f) != 0 || !put) {
    std::fprintf(stderr, "%s: write failed\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace shafmt
