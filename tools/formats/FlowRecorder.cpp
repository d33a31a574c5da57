/*
 * Order events are applied to a book per code, and those of one chosen code are also written out
 * as LOBSTER messages, with a book row after each if a book file is given. Add, Cancel and Execute
 * change the book before they call Write, so the row shows the state the message led to. Other
 * codes still update their books and the statistics. A failed write is remembered in failed_ and
 * does not stop the recording.
 */
#include "formats/FlowRecorder.h"

#include <cinttypes>
#include <string>

#include "formats/LobsterFormat.h"

namespace shafmt {

void FlowRecorder::WriteLobster(int32_t code, std::FILE* messages,
                                std::FILE* book, std::FILE* own,
                                int64_t price_unit) {
  code_ = code;
  messages_ = messages;
  book_ = book;
  own_ = own;
  unit_ = price_unit;
}

void FlowRecorder::Write(int32_t code, int64_t time_ns, int type, int64_t id,
                         int32_t qty, int side, int32_t price) {
  if (!messages_ || code != code_) return;
  LobsterMessage m;
  m.time_ns = time_ns;
  m.type = type;
  m.id = id;
  m.size = qty;
  m.price = price * unit_;
  // The direction is that of the resting order, with the sign opposite to kAsk and kBid: a sell is
  // -1, also when it is executed.
  m.direction = side == kAsk ? -1 : 1;
  failed_ |= std::fputs(FormatLobsterMessage(m).c_str(), messages_) < 0;
  if (!book_) return;
  const FifoBook& b = books_[code];
  LobsterBookRow row;
  for (const auto& kv : b.asks()) {
    // The maps run best first, so stopping here keeps the best kRecordedDepth levels.
    if (row.ask.size() >= static_cast<size_t>(kRecordedDepth)) break;
    row.ask.push_back({kv.first * unit_, kv.second.total});
  }
  for (const auto& kv : b.bids()) {
    if (row.bid.size() >= static_cast<size_t>(kRecordedDepth)) break;
    row.bid.push_back({kv.first * unit_, kv.second.total});
  }
  failed_ |=
      std::fputs(FormatLobsterBookRow(row, kRecordedDepth).c_str(), book_) < 0;
}

void FlowRecorder::Add(int32_t code, int64_t time_ns, int side, int32_t price,
                       int64_t id, int32_t qty, int32_t own) {
  FifoBook& b = books_[code];
  // An order the book refuses, such as a duplicate id, reaches neither the statistics nor the
  // files.
  if (!b.Add(side, price, id, qty, time_ns, own)) return;
  if (stats_) stats_->NewOrder(qty);
  if (own && own_ && code == code_) {
    failed_ |= std::fprintf(own_, "%" PRId64 " %d\n", id, own) < 0;
  }
  Write(code, time_ns, kLobsterNew, id, qty, side, price);
}

void FlowRecorder::Cancel(int32_t code, int64_t time_ns, int64_t id,
                          int32_t qty) {
  FifoBook& b = books_[code];
  const BookOrder* o = b.Find(id);
  int side = 0;
  int32_t price = 0;
  if (!o || !b.Locate(id, &side, &price)) return;
  // Has to run before Reduce, while the order still stands in the book passed along.
  if (stats_) stats_->Cancel(b, id, qty);
  // Type and size are settled before Reduce, which may destroy the order o points to. For a
  // resting 100, cancelling 40 is a partial cancel of 40, and cancelling 150 is a delete of 100.
  const int type = qty >= o->qty ? kLobsterDelete : kLobsterPartialCancel;
  const int32_t size = qty >= o->qty ? o->qty : qty;
  b.Reduce(id, size);
  Write(code, time_ns, type, id, size, side, price);
}

void FlowRecorder::Delete(int32_t code, int64_t time_ns, int64_t id) {
  const BookOrder* o = books_[code].Find(id);
  // Passing the whole resting quantity makes Cancel choose the delete type.
  if (o) Cancel(code, time_ns, id, o->qty);
}

void FlowRecorder::Execute(int32_t code, int64_t time_ns, int64_t id,
                           int32_t qty) {
  FifoBook& b = books_[code];
  int side = 0;
  int32_t price = 0;
  if (!b.Locate(id, &side, &price)) return;
  // Side and price were fetched first because a full fill removes the order. The message carries
  // what was really taken: 80 executed against a resting 50 is written as 50.
  const int32_t took = b.Reduce(id, qty);
  Write(code, time_ns, kLobsterExecute, id, took, side, price);
}

void FlowRecorder::TradePacket(int orders_filled) {
  if (stats_) stats_->TradePacket(orders_filled);
}

void FlowRecorder::OwnSample(int64_t qty_ahead) {
  if (stats_) stats_->OwnSample(qty_ahead);
}

}  // namespace shafmt
