// The queue-position estimate beside the queue model: for every open order
// a cloud of hypotheses about what stands ahead of it (QueueShadow), for
// every instrument a law of where its cancellations strike (CancelLaw) and
// a book of its order sizes. It reads the engine's books, packets and
// registry and writes nothing of theirs: every byte the seed's exports
// return is the same with it on or off.
//
// Its inputs are the calls below, a few lines in the engine's paths:
// - Sync after every change of the open-order registry: a new order gets
//   a shadow, a gone one loses it, and a cut of an own order is passed to
//   the other own orders queued behind it. Only here is memory taken.
// - Fill when an execution of an own order is booked, before the registry
//   may release the record: the first one reveals what stood ahead.
// - AfterQuote and AfterTrade once a packet is analysed; BookReplaced when
//   a module's book is loaded or removed, so its orders are placed afresh.
// None allocates or throws on the packet path.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/Capacity.h"
#include "orderbook/ModuleState.h"
#include "estimate/CancelLaw.h"
#include "ownorders/Ledger.h"
#include "ownorders/OwnOrderHooks.h"
#include "estimate/QueueShadow.h"
#include "estimate/SizeBook.h"
#include "sha.h"

namespace sha::est {

// An own order as the estimate follows it.
struct TrackedOrder {
  char account[kAccountLen];
  int32_t ord_no = 0;
  int32_t code = 0;
  int32_t price = 0;
  int64_t own = 0;        // remaining quantity, as last booked
  uint64_t arrival = 0;   // order of arrival among the estimate's orders
  bool live = false;      // seen arriving: it joined the back of its queue
  bool seen = false;      // scratch of Sync: still in the registry
  int64_t cut = 0;        // scratch of Sync: its own cut since the last
  int64_t shown = -1;     // its price's quantity in the last quote, -1 none
  // Its price's quantity in the last quote before it arrived, -1 none:
  // what surely stood ahead of an order seen arriving.
  int64_t before = -1;
  // It arrived beyond the last price of a full display of its side, where
  // the book goes on unseen: what shows there later mostly stood there
  // before it did.
  bool beyond = false;
  uint64_t placed_at = 0;  // the instrument's quote that placed it
  QueueShadow shadow;
};

// An instrument with own orders, now or earlier in the session.
struct TrackedInstrument {
  CancelLaw law;
  SizeBook sizes;
  int32_t vol = 0;  // cumulative volume of the last packet seen
  bool vol_known = false;
  int levels = kStockLevels;  // levels its quotes show
  uint64_t quotes = 0;        // quotes seen while it had orders
  // An own order of it changed since the last quote (booked, cut, filled,
  // gone): every order's share of its price is worked out again.
  bool own_changed = true;
  std::vector<TrackedOrder*> orders;  // by arrival; rebuilt by Sync
  // The same orders by price, then arrival; rebuilt with `orders`.
  std::vector<TrackedOrder*> by_price;
  // Scratch of AfterQuote, as large as `orders`, so a quote allocates not.
  std::vector<TrackedOrder*> visit;
  // The prices the last quote showed within its levels (0 for none): the
  // orders whose quantity shown may go from there to none.
  int32_t last_prices[2 * kQuoteLevels] = {};
};

class Estimator {
 public:
  Estimator();
  ~Estimator();
  Estimator(const Estimator&) = delete;
  Estimator& operator=(const Estimator&) = delete;

  bool enabled() const { return enabled_; }
  // On: the open orders are taken up at once, from the seed's positions.
  // Off: everything learned is freed and every call below does nothing.
  void SetEnabled(const own::Ledger& l, bool on);

  // live: the change came from a real-time event, so a new order has just
  // joined the back of its queue. code: the only instrument whose orders
  // changed, whose orders alone are then followed again; own::kEveryCode
  // walks the whole registry.
  void Sync(const own::Ledger& l, bool live, Code code = own::kEveryCode);
  void Fill(const SHA_MICHE_INFO* rec, int qty);
  // `levels` is how many of the header's levels the market shows.
  void AfterQuote(const own::Ledger& l, ModuleState& m, int levels);
  void AfterTrade(const ModuleState& m);
  void BookReplaced(int code);

  // The estimate of the account's order into out (written within
  // out->size bytes): 1 when located, 0 when not (no such order, not yet
  // seen in a quote, or the estimate off), -1 for a record too small.
  int Get(const own::Ledger& l, const char* account, int ord_no,
          SHA_QUEUE_ESTIMATE* out) const;

  // For tests: every registry change walks the whole registry, and every
  // quote every order of its instrument: the reference that the walk of
  // the one code a change names, and the quote's visit of the orders at
  // the prices it or the last one shows, must equal.
  void set_whole_walks(bool on) { whole_walks_ = on; }
  // For tests: every cancellation weighed the reference way (see
  // SetReferenceWeighing), which the shared weighing must equal.
  void set_reference_weighing(bool on);

  // For tests and benchmarks: orders and instruments followed.
  size_t orders() const { return orders_.size(); }
  size_t instruments() const { return instruments_.size(); }

 private:
  struct Key {
    char account[kAccountLen];
    int32_t ord_no;
    bool operator==(const Key& o) const;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  static Key KeyOf(const char* account, int ord_no);

  TrackedInstrument* InstrumentFor(const own::Ledger& l, int code);
  // What the instrument's last quote showed where the order arrived.
  void NoteArrival(const own::Ledger& l, const SHA_MICHE_INFO& rec,
                   TrackedOrder* t) const;
  // Both may throw bad_alloc. SyncCode is false, having changed nothing,
  // when a record of the code names an order followed under another code.
  void SyncOrders(const own::Ledger& l, bool live);
  bool SyncCode(const own::Ledger& l, bool live, Code code);
  // A registry record as the walks see it: an order followed (t), taken up
  // (a new one), or passed over.
  void SyncRecord(const own::Ledger& l, const SHA_MICHE_INFO* rec,
                  bool live);
  void Place(const own::Ledger& l, ModuleState& m, TrackedOrder& t,
             int64_t others, TrackedOrder* const* peers, size_t npeers);
  // What a quote does for one order; `after` gives what own orders of its
  // price arriving later hold, asked only when the order weighs the quote.
  template <typename After>
  void QuoteOrder(const own::Ledger& l, ModuleState& m, TrackedInstrument& in,
                  int levels, const Context& ctx, TrackedOrder& t,
                  TrackedOrder* const* peers, size_t npeers, After after);
  // Sorts the instrument's orders by price once they are rebuilt; may
  // throw bad_alloc.
  static void IndexByPrice(TrackedInstrument& in);
  // Another own order at t's price, queued ahead of those arriving after
  // it, lost qty by its own cut or cancellation.
  void PassCut(const TrackedOrder& t, int64_t qty);
  void Clear();
  void NoteEvidence(int before, int after);

  bool enabled_ = true;
  bool whole_walks_ = false;
  bool reference_weighing_ = false;
  std::unordered_map<Key, std::unique_ptr<TrackedOrder>, KeyHash> orders_;
  std::unordered_map<int32_t, std::unique_ptr<TrackedInstrument>> instruments_;
  std::vector<CancelLaw*> laws_;
  std::vector<const SHA_MICHE_INFO*> code_records_;  // scratch of SyncCode
  LawPrior prior_;
  Scratch* scratch_ = nullptr;
  uint64_t arrivals_ = 0;
  int since_refit_ = 0;
};

}  // namespace sha::est
