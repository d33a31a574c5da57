// The order flow of a session as order-level data tells it, event by event:
// kept on a true book per instrument so that its statistics are measured as
// a rebuilt real session's are, and written, for one instrument, in the
// LOBSTER layout (messages, the book after each, and which orders are the
// user's).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>

#include "formats/FifoBook.h"
#include "formats/FlowStats.h"

namespace shafmt {

// How many prices of a side a written book row holds.
inline constexpr int kRecordedDepth = 50;

class FlowRecorder {
 public:
  // stats, when not null, measures every instrument's flow.
  explicit FlowRecorder(FlowStats* stats) : stats_(stats) {}

  // Writes the events of `code` to messages, the book after each to book
  // (depth prices a side) and one line "ID ORD_NO" per own order to own.
  // Prices are written times price_unit.
  void WriteLobster(int32_t code, std::FILE* messages, std::FILE* book,
                    std::FILE* own, int64_t price_unit);

  void Add(int32_t code, int64_t time_ns, int side, int32_t price, int64_t id,
           int32_t qty, int32_t own);
  // Takes qty off a resting order: a partial cancellation, or a deletion
  // when it takes all.
  void Cancel(int32_t code, int64_t time_ns, int64_t id, int32_t qty);
  void Delete(int32_t code, int64_t time_ns, int64_t id);
  void Execute(int32_t code, int64_t time_ns, int64_t id, int32_t qty);
  void TradePacket(int orders_filled);
  void OwnSample(int64_t qty_ahead);

  bool failed() const { return failed_; }

 private:
  void Write(int32_t code, int64_t time_ns, int type, int64_t id, int32_t qty,
             int side, int32_t price);

  FlowStats* stats_;
  std::map<int32_t, FifoBook> books_;
  int32_t code_ = 0;
  std::FILE* messages_ = nullptr;
  std::FILE* book_ = nullptr;
  std::FILE* own_ = nullptr;
  int64_t unit_ = 1;
  bool failed_ = false;
};

}  // namespace shafmt
