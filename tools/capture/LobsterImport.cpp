/*
 * Turns a LOBSTER message file, with or without its order book file, into a capture of quotes,
 * trades and events of orders picked as the user's own. ImportLobster reads the files in step and
 * feeds Importer, which rebuilds the book order by order. Messages with one timestamp form a
 * burst; when the time changes, the pending trade is written, the book trimmed and a quote sent if
 * something changed. Each packet also yields truth rows on where the own orders stand in their
 * queues. Seed has to precede the first Apply, Compare follows the Apply of its row, and Finish
 * closes the last burst.
 */
#include "capture/LobsterImport.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "capture/BookFileCheck.h"
#include "formats/FifoBook.h"
#include "formats/LobsterFormat.h"
#include "sha.h"
#include "sha_gubun.h"

namespace shacap {
namespace {

using shafmt::FifoBook;
using shafmt::kAsk;
using shafmt::kBid;
using shafmt::LobsterBookRow;
using shafmt::LobsterMessage;

constexpr int64_t kNsPerSecond = 1000000000;

// A line of the file without its end; false at the end of the file.
bool ReadLine(std::FILE* f, std::string* line) {
  // fgets hands over at most 4095 characters at a time, so a long line is put together from
  // several reads.
  line->clear();
  char buf[4096];
  while (std::fgets(buf, sizeof buf, f)) {
    *line += buf;
    if (!line->empty() && line->back() == '\n') break;
  }
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r'))
    line->pop_back();
  return !line->empty() || !std::feof(f);
}

// 34200 seconds give 93000. The fraction is dropped, so messages within one second carry the same
// time.
int32_t Hhmmss(int64_t ns) {
  const int64_t s = ns / kNsPerSecond;
  return static_cast<int32_t>(s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60);
}

int SideOf(const LobsterMessage& m) { return m.direction < 0 ? kAsk : kBid; }

// The book is keyed by int32_t and Seed narrows the prices without a test, so a row must pass here
// first.
bool PricesFit(const LobsterBookRow& row) {
  for (const auto* side : {&row.ask, &row.bid}) {
    for (const shafmt::LobsterLevel& l : *side) {
      if (l.price <= 0 || l.price > INT32_MAX) return false;
    }
  }
  return true;
}

// Holds the options by reference and the other objects by raw pointer, so they must outlive it.
// truth and stats may be null, the capture and the summary may not.
class Importer {
 public:
  Importer(const LobsterOptions& o, int depth, Writer* capture,
           shasim::TruthSink* truth, shafmt::FlowStats* stats,
           LobsterSummary* summary)
      : o_(o),
        depth_(depth),
        capture_(capture),
        truth_(truth),
        stats_(stats),
        s_(summary) {
    // Numbers handed out later must not meet those the caller chose: with 2000 as the highest in
    // own_ids, the next is 2001. Without larger ones they start at 1001.
    for (const auto& kv : o_.own_ids)
      next_ord_no_ = std::max(next_ord_no_, kv.second + 1);
  }

  void Start() {
    const int32_t p[2] = {o_.code, kHandle};
    Write(Kind::kCreateByHandle, p, sizeof p);
  }

  // The book before the first message: the first row, less what the first
  // message did to it, as anonymous quantity ahead of everything.
  void Seed(const LobsterBookRow& row, const LobsterMessage& first) {
    std::map<std::pair<int, int64_t>, int64_t> levels;
    for (const auto& l : row.ask) levels[{kAsk, l.price}] += l.size;
    for (const auto& l : row.bid) levels[{kBid, l.price}] += l.size;
    const std::pair<int, int64_t> at{SideOf(first), first.price};
    // Undoes the first message, which Apply will play again: a new order of 100 at a price where
    // the row shows 300 leaves 200 to seed, while an execution of 50 there makes it 350.
    if (first.type == shafmt::kLobsterNew) {
      levels[at] -= first.size;
    } else if (first.type == shafmt::kLobsterPartialCancel ||
               first.type == shafmt::kLobsterDelete ||
               first.type == shafmt::kLobsterExecute) {
      levels[at] += first.size;
    }
    for (const auto& kv : levels) {
      // A level the first message itself created comes out at zero and is not seeded.
      if (kv.second <= 0) continue;
      book_.AddAnonymous(
          kv.first.first, static_cast<int32_t>(kv.first.second),
          static_cast<int32_t>(std::min<int64_t>(kv.second, INT32_MAX)), true);
      ++s_->seed_levels;
    }
    check_.Start(row);
  }

  void Apply(const LobsterMessage& m) {
    // The old burst is closed while now_ns_ still holds its time, because the packets it writes
    // are stamped with it.
    if (m.time_ns != now_ns_) {
      EndBurst();
      now_ns_ = m.time_ns;
    }
    ++s_->messages;
    const int side = SideOf(m);
    const int32_t price = static_cast<int32_t>(m.price);
    // Executions in a row at one price and side merge into one trade. Any other message writes the
    // pending trade first, since truth rows are taken from the book as it stands when a packet is
    // written.
    if (m.type != shafmt::kLobsterExecute ||
        (pending_ && (pending_price_ != price || pending_side_ != side)))
      FlushTrade();
    if (m.type == shafmt::kLobsterNew ||
        m.type == shafmt::kLobsterPartialCancel ||
        m.type == shafmt::kLobsterDelete || m.type == shafmt::kLobsterExecute)
      CrossOut(side, price);
    switch (m.type) {
      case shafmt::kLobsterNew:
        New(m, side, price);
        break;
      case shafmt::kLobsterPartialCancel:
      case shafmt::kLobsterDelete:
        Cancel(m, side, price);
        break;
      case shafmt::kLobsterExecute:
        Execute(m, side, price);
        break;
      case shafmt::kLobsterHidden:
      case shafmt::kLobsterCross:
        // They change no displayed quantity; printed, they are trades the
        // book shows no trace of (mostly inside the spread).
        if (o_.hidden_trades && m.size > 0) {
          cum_vol_ += m.size;
          Trade(LobsterFeedPrice(m.price));
        }
        break;
      default:  // a halt changes nothing in the book
        break;
    }
  }

  // After every message, with the row of the book it was followed by.
  void Compare(const LobsterBookRow& row, uint64_t line) {
    ++s_->book_rows;
    const std::string where = check_.Check(&book_, row);
    s_->book_levels_adjusted = check_.adjusted();
    if (where.empty()) return;
    ++s_->book_rows_differing;
    if (s_->first_difference.empty())
      s_->first_difference = "row " + std::to_string(line) + ": " + where;
  }

  void Finish() {
    EndBurst();
    capture_->Finish();
    if (truth_) truth_->Finish();
  }

 private:
  static constexpr int32_t kHandle = 1;

  // price is in the units of the file, as the book is keyed; it is converted when a record is
  // written.
  struct Own {
    int64_t id;
    int32_t ord_no;
    int side;
    int32_t price;
  };
  // One execution of an own order, held until its trade has been written. remn is what the order
  // had left after this execution, so two fills of one order in a trade show different remainders.
  struct Fill {
    int32_t ord_no;
    int32_t qty;
    int32_t remn;
    int side;
  };
  void New(const LobsterMessage& m, int side, int32_t price) {
    if (m.id <= 0 || m.size <= 0 ||
        !book_.Add(side, price, m.id, m.size, m.time_ns)) {
      ++s_->unknown_events;
      return;
    }
    if (stats_) stats_->NewOrder(m.size);
    int32_t ord_no = 0;
    if (o_.own_from_ids) {
      auto it = o_.own_ids.find(m.id);
      if (it != o_.own_ids.end()) ord_no = it->second;
    } else if (o_.own_every > 0 && Hhmmss(m.time_ns) >= o_.own_from &&
               own_.size() < static_cast<size_t>(o_.own_max)) {
      // The order is already in the book here, so the rank counts its own level even when it
      // opened one.
      const int rank = book_.Rank(side, price);
      // eligible_ advances just for orders within the wanted levels, as && stops before it
      // otherwise. With own_every at 3 the third, sixth and ninth such order is taken.
      if (rank >= o_.own_level_lo && rank <= o_.own_level_hi &&
          ++eligible_ % static_cast<uint64_t>(o_.own_every) == 0) {
        ord_no = next_ord_no_++;
      }
    }
    if (!ord_no) return;
    // The mark in the book lets Cancel and Execute recognise the order; own_ serves the truth rows
    // and the depth and crossing checks.
    book_.SetOwn(m.id, ord_no);
    own_.push_back({m.id, ord_no, side, price});
    ++s_->own_orders;
    Real(SHA_GUBUN_JUBSU, 1, 0, ord_no, side, LobsterFeedPrice(price), m.size,
         0, m.size);
  }

  void Cancel(const LobsterMessage& m, int side, int32_t price) {
    if (gone_.count(m.id)) return;
    const shafmt::BookOrder* o = book_.Find(m.id);
    // A cancel of an id the book does not hold is charged to the anonymous quantity at its price.
    // If 300 are wanted and 200 are there, unseen_qty grows by 100.
    if (!o || m.id <= 0) {
      ++s_->unknown_events;
      const int32_t want = m.size;
      const int32_t took = book_.ReduceAnonymous(side, price, want);
      s_->unseen_qty += static_cast<uint64_t>(want - took);
      return;
    }
    // A delete takes all that is left, whatever size the message gives; a partial cancel is capped
    // at it.
    const int32_t cut =
        m.type == shafmt::kLobsterDelete ? o->qty : std::min(m.size, o->qty);
    if (stats_) stats_->Cancel(book_, m.id, cut);
    // own and left are copied before Reduce, which may take the order out of the book and leave o
    // dangling.
    const int32_t own = o->own;
    const int32_t left = o->qty - cut;
    book_.Reduce(m.id, cut);
    if (own) {
      Real(SHA_GUBUN_HWAKIN, 4, own, next_ord_no_++, side,
           LobsterFeedPrice(price), cut, 0, left);
      if (left == 0) DropOwn(m.id);
    }
  }

  void Execute(const LobsterMessage& m, int side, int32_t price) {
    if (gone_.count(m.id)) return;
    const shafmt::BookOrder* o = m.id > 0 ? book_.Find(m.id) : nullptr;
    int32_t took = 0;
    if (!o) {
      ++s_->unknown_events;
      took = book_.ReduceAnonymous(side, price, m.size);
      s_->unseen_qty += static_cast<uint64_t>(m.size - took);
    } else {
      const int32_t own = o->own;
      took = book_.Reduce(m.id, m.size);
      if (own) {
        // Looked up again because the execution may have removed the order, which then has nothing
        // left.
        const shafmt::BookOrder* after = book_.Find(m.id);
        const int32_t remn = after ? after->qty : 0;
        fills_.push_back({own, took, remn, side});
        if (!after) DropOwn(m.id);
      }
    }
    // A trade is made of quantity the book gave up, so nothing taken means no trade. Executions of
    // 100 and 50 at one price become one trade of 150 from two orders.
    if (took <= 0) return;
    pending_ = true;
    pending_price_ = price;
    pending_side_ = side;
    pending_qty_ += took;
    ++pending_orders_;
  }

  void DropOwn(int64_t id) {
    own_.erase(std::remove_if(own_.begin(), own_.end(),
                              [id](const Own& x) { return x.id == id; }),
               own_.end());
  }

  void FlushTrade() {
    if (!pending_) return;
    cum_vol_ += pending_qty_;
    if (stats_) stats_->TradePacket(pending_orders_);
    const int32_t price = LobsterFeedPrice(pending_price_);
    // The trade goes out before the fills that belong to it. An own order filled whole has left
    // own_ by now and gets no truth row with it.
    Trade(price);
    for (const Fill& f : fills_) {
      Real(SHA_GUBUN_CHEGYUL, 1, 0, f.ord_no, f.side, price, 0, f.qty, f.remn);
    }
    fills_.clear();
    pending_ = false;
    pending_qty_ = 0;
    pending_orders_ = 0;
  }

  void Trade(int32_t price) {
    // The last field carries the running volume, not the size of this trade: after 1000, a trade
    // of 150 shows 1150.
    _sha_sise_packet p = {
        o_.code, Hhmmss(now_ns_), price,
        static_cast<int32_t>(std::min<int64_t>(cum_vol_, INT32_MAX))};
    Write(Kind::kSise, &p, sizeof p);
  }

  // The user cancels the own order own_[i] whole, where no message would
  // tell what becomes of it; later messages on its id are ignored.
  void GiveUp(size_t i) {
    const Own o = own_[i];
    const shafmt::BookOrder* r = book_.Find(o.id);
    const int32_t qty = r ? r->qty : 0;
    book_.Remove(o.id);
    // Cancel and Execute look here first and ignore what the file still says about this id.
    gone_.insert(o.id);
    own_.erase(own_.begin() + static_cast<std::ptrdiff_t>(i));
    Real(SHA_GUBUN_HWAKIN, 4, o.ord_no, next_ord_no_++, o.side,
         LobsterFeedPrice(o.price), qty, 0, 0);
  }

  // Once an own order's price is beyond the file's depth.
  void CancelBeyondDepth() {
    // i stays put after GiveUp, since the erase moves the next order into its place.
    for (size_t i = 0; i < own_.size();) {
      if (book_.Rank(own_[i].side, own_[i].price) <= depth_) {
        ++i;
        continue;
      }
      GiveUp(i);
      ++s_->own_left_depth;
    }
  }

  // A message on a visible order proves it rests at its price (a new one
  // would otherwise have executed, and the file would say so), so nothing
  // of the other side rests at or through that price: what the book holds
  // there is stale, an order removed while the real book ranked it beyond
  // the window, and goes, an own order given up by the user. Done as the
  // message comes, while it is known which side is the real one; a real
  // book is never crossed or locked, so neither is the rebuilt one. Prices
  // are compared as the file gives them: sub-cent ones that share a cent
  // in the quotes stay apart.
  void CrossOut(int side, int32_t price) {
    // The ids are gathered first because removing orders while walking the levels would disturb
    // the walk.
    std::vector<int64_t> ids;
    auto collect = [&](const auto& levels, auto crosses) {
      for (const auto& kv : levels) {
        // Relies on the levels running from the best price outwards. For a bid at 10000, asks at
        // 9900 and 10000 are collected and the walk ends at 10100.
        if (!crosses(kv.first)) break;
        for (const auto& o : kv.second.queue) ids.push_back(o.id);
      }
    };
    if (side == kBid) {
      collect(book_.asks(), [price](int32_t p) { return p <= price; });
    } else {
      collect(book_.bids(), [price](int32_t p) { return p >= price; });
    }
    for (int64_t id : ids) {
      ++s_->stale_crossed;
      auto own = std::find_if(own_.begin(), own_.end(),
                              [id](const Own& x) { return x.id == id; });
      if (own == own_.end()) {
        book_.Remove(id);
        continue;
      }
      ++s_->own_crossed;
      GiveUp(static_cast<size_t>(own - own_.begin()));
    }
  }

  template <class Levels>
  void DropBeyondDepth(const Levels& levels) {
    std::vector<int64_t> ids;
    int rank = 0;
    for (const auto& kv : levels) {
      if (++rank <= depth_) continue;
      for (const auto& o : kv.second.queue) {
        // Own orders are left to CancelBeyondDepth, which also reports their cancellation.
        if (!o.own) ids.push_back(o.id);
      }
    }
    for (int64_t id : ids) {
      book_.Remove(id);
      ++s_->dropped_beyond_depth;
    }
  }

  void EndBurst() {
    if (now_ns_ < 0) return;
    // The trade precedes the quote so that the quote shows the new volume, and the trimming comes
    // before it so that it shows the trimmed book.
    FlushTrade();
    CancelBeyondDepth();
    if (o_.drop_beyond_depth) {
      DropBeyondDepth(book_.asks());
      DropBeyondDepth(book_.bids());
    }
    Quote();
  }

  void Quote() {
    _sha_hoga_item items[kQuoteLevels];
    // Unused levels must be zero bytes, for the items are compared with memcmp below.
    std::memset(items, 0, sizeof items);
    int n = 0;
    for (const auto& kv : book_.asks()) {
      if (n >= kQuoteLevels) break;
      items[n].medo_price = LobsterFeedPrice(kv.first);
      items[n++].medo_qty =
          static_cast<int32_t>(std::min<int64_t>(kv.second.total, INT32_MAX));
    }
    n = 0;
    for (const auto& kv : book_.bids()) {
      if (n >= kQuoteLevels) break;
      items[n].mesu_price = LobsterFeedPrice(kv.first);
      items[n++].mesu_qty =
          static_cast<int32_t>(std::min<int64_t>(kv.second.total, INT32_MAX));
    }
    // A feed sends a quote only when the book shows something new (an
    // empty book before the first order is nothing new).
    const int64_t shown_vol = shown_vol_ < 0 ? 0 : shown_vol_;
    // The volume is compared as well, so a trade in the burst brings a quote even if the levels
    // look the same.
    if (shown_vol == cum_vol_ && std::memcmp(items, shown_, sizeof items) == 0)
      return;
    std::memcpy(shown_, items, sizeof items);
    shown_vol_ = cum_vol_;
    _sha_hoga_packet p;
    std::memset(&p, 0, sizeof p);
    p.code = o_.code;
    p.time = Hhmmss(now_ns_);
    std::memcpy(p.hoga, items, sizeof items);
    p.vol = static_cast<int32_t>(std::min<int64_t>(cum_vol_, INT32_MAX));
    Write(Kind::kHoga, &p, sizeof p);
  }

  void Real(const char* gubun, int order_gubun, int32_t org_ord_no,
            int32_t ord_no, int side, int32_t price, int32_t order_qty,
            int32_t che_qty, int32_t remn) {
    SHA_REAL_INFO e;
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.account, o_.account.data(),
                std::min(o_.account.size(), sizeof e.account));
    // With the struct zeroed, copying one byte less than the field leaves a closing zero.
    std::strncpy(e.gubun, gubun, sizeof e.gubun - 1);
    e.code = o_.code;
    e.order_gubun = order_gubun;
    e.org_ord_no = org_ord_no;
    e.ord_no = ord_no;
    e.buy_sell_tp[0] = side == kAsk ? '1' : '2';
    e.price = price;
    e.order_qty = order_qty;
    e.che_qty = che_qty;
    e.che_remn_qty = remn;
    e.rcv_time = Hhmmss(now_ns_);
    const bool chegyul = std::strcmp(gubun, SHA_GUBUN_CHEGYUL) == 0;
    if (o_.host_order_calls && !chegyul) {
      // What the user sent, then its acceptance; a new order refers to no
      // earlier one.
      SHA_REAL_INFO sent = e;
      if (order_gubun == 1) sent.org_ord_no = -1;
      sent.che_remn_qty = order_qty;
      Write(Kind::kOrder, &sent, sizeof sent);
      Write(Kind::kJubsu, &e, sizeof e);
    }
    Write(Kind::kReal, &e, sizeof e);
  }

  void Write(Kind kind, const void* p, size_t len) {
    capture_->Write(kind, p, len);
    ++s_->records;
    // Truth runs after the write because it takes records() - 1 as the index of the packet just
    // written.
    if (!IsPacket(kind)) return;
    ++s_->packets;
    Truth();
  }

  void Truth() {
    for (const Own& o : own_) {
      const shafmt::BookLevel* l = book_.LevelAt(o.side, o.price);
      if (!l) continue;
      shasim::TruthRow row;
      row.record = capture_->records() - 1;
      row.code = o_.code;
      row.ord_no = o.ord_no;
      row.price = LobsterFeedPrice(o.price);
      // Everything queued before the own order counts as ahead: with 100 and 200 in front of an
      // own 50, qty_ahead is 300, orders_ahead 2 and own_qty 50.
      for (const auto& r : l->queue) {
        if (r.id == o.id) {
          row.own_qty = r.qty;
          break;
        }
        row.qty_ahead += r.qty;
        ++row.orders_ahead;
      }
      if (truth_) truth_->Put(row);
      if (stats_) stats_->OwnSample(row.qty_ahead);
      ++s_->truth_rows;
    }
  }

  const LobsterOptions& o_;
  const int depth_;
  Writer* capture_;
  shasim::TruthSink* truth_;
  shafmt::FlowStats* stats_;
  LobsterSummary* s_;
  FifoBook book_;
  BookFileCheck check_;
  std::vector<Own> own_;    // in the order of their acceptance
  std::set<int64_t> gone_;  // own orders the user gave up
  std::vector<Fill> fills_;
  bool pending_ = false;
  int32_t pending_price_ = 0;
  int pending_side_ = 0;
  int64_t pending_qty_ = 0;
  int pending_orders_ = 0;
  int64_t cum_vol_ = 0;
  _sha_hoga_item shown_[kQuoteLevels] = {};
  int64_t shown_vol_ = -1;
  int32_t next_ord_no_ = 1001;
  uint64_t eligible_ = 0;
  int64_t now_ns_ = -1;
};

}  // namespace

int32_t LobsterFeedPrice(int64_t price) {
  // Drops two decimal digits, halves rounding away from zero: 1234550 gives 12346, 1234549 gives
  // 12345 and -150 gives -2.
  const int64_t cents =
      price >= 0 ? (price + 50) / 100 : -((-price + 50) / 100);
  return static_cast<int32_t>(cents);
}

bool ImportLobster(std::FILE* messages, std::FILE* book,
                   const LobsterOptions& options, Writer* capture,
                   shasim::TruthSink* truth, shafmt::FlowStats* stats,
                   LobsterSummary* summary, std::string* error) {
  *summary = LobsterSummary();
  const int depth = options.depth > 0 ? options.depth : 10;
  Importer imp(options, depth, capture, truth, stats, summary);
  imp.Start();
  std::string line, row_line;
  uint64_t n = 0;
  bool seeded = false;
  while (ReadLine(messages, &line)) {
    ++n;
    LobsterMessage m;
    std::string why;
    if (!shafmt::ParseLobsterMessage(line, &m, &why)) {
      *error = "messages line " + std::to_string(n) + ": " + why;
      return false;
    }
    // A halt carries no price; every other event a price the book can key.
    if (m.type != shafmt::kLobsterHalt &&
        (m.price <= 0 || m.price > INT32_MAX)) {
      *error = "messages line " + std::to_string(n) + ": price out of range";
      return false;
    }
    LobsterBookRow row;
    if (book) {
      // Row n is the book after message n, so the files are read line for line and a short book
      // file is an error.
      if (!ReadLine(book, &row_line)) {
        *error = "orderbook line " + std::to_string(n) + ": missing";
        return false;
      }
      if (!shafmt::ParseLobsterBookRow(row_line, depth, &row, &why)) {
        *error = "orderbook line " + std::to_string(n) + ": " + why;
        return false;
      }
      if (!PricesFit(row)) {
        *error = "orderbook line " + std::to_string(n) + ": price out of range";
        return false;
      }
      if (!seeded) imp.Seed(row, m);
      seeded = true;
    }
    imp.Apply(m);
    if (book) imp.Compare(row, n);
  }
  if (std::ferror(messages)) {
    *error = "messages: read failed";
    return false;
  }
  // Reached when the whole message file was read; an earlier return leaves the last burst
  // unwritten and the capture unfinished.
  imp.Finish();
  return true;
}

}  // namespace shacap
