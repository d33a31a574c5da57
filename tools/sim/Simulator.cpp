/*
 * Runs a seeded session over a set of instruments, each with its own random stream and order book.
 * Run seeds the books, then keeps taking the instrument whose event is due first and has Step
 * apply one event to it, refill the book and emit a quote. A drifting fair price ties the events
 * together: its distance from the middle of the book tilts trades, cancellations and joining
 * prices toward the coming move. Each change to a queue is mirrored to the flow recorder when one
 * is set, so the two must be edited together.
 */
#include "sim/Simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <queue>

#include "sha.h"
#include "sha_gubun.h"

namespace shasim {
namespace {

// Replenish fills each side up to this count, and Cancellation looks no further than this many
// prices from the best.
constexpr int kKeptPrices = 12;    // resting prices kept on each side
constexpr int kPrunedBeyond = 40;  // invisible prices dropped past this
constexpr int32_t kHandle = 1;

// Splits the decimal digits: 90130 gives 9 * 3600 + 1 * 60 + 30 = 32490.
int64_t HhmmssToSeconds(int32_t t) {
  return t / 10000 * 3600 + t / 100 % 100 * 60 + t % 100;
}

template <typename Side>
int CountPrices(const Side& side) {
  return static_cast<int>(side.size());
}

// How far the latent fair price has run from the middle of the book, in
// ticks: positive when the market is about to move up.
double Gap(const Instrument& inst) {
  int32_t bid = inst.book.BestBid(), ask = inst.book.BestAsk();
  double tick = TickUp(inst.market, bid);
  // With a bid of 10000, an ask of 10010, a tick of 10 and a fair price of 10020 the gap is (10020
  // - 10005) / 10 = 1.5.
  return (inst.fair - 0.5 * (bid + ask)) / tick;
}

// The chance that an event leans toward the move: a side whose orders the
// move favours (bids when it goes up) for side = -1 and a positive gap.
double Lean(double gap, int side) {
  // A gap of 2 with side -1 gives 0.66. The limits are reached at five ticks, so neither direction
  // ever becomes certain.
  return std::min(0.9, std::max(0.1, 0.5 - 0.08 * gap * side));
}

}  // namespace

// The inverse of HhmmssToSeconds: 32490 gives 90130. Hours don't wrap at midnight, so 86400 gives
// 240000.
int32_t SecondsToHhmmss(int64_t s) {
  return static_cast<int32_t>(s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60);
}

bool ParseCancelAt(const std::string& s, CancelAt* out) {
  if (s == "head")
    *out = CancelAt::kHead;
  else if (s == "uniform")
    *out = CancelAt::kUniform;
  else if (s == "back")
    *out = CancelAt::kBack;
  else if (s == "mixed")
    *out = CancelAt::kMixed;
  else
    return false;
  return true;
}

bool ParseBiasRange(const std::string& s, double* lo, double* hi) {
  char* end = nullptr;
  double a = std::strtod(s.c_str(), &end);
  // strtod leaves end at the start when it reads no number, so an empty bound is refused as well
  // as a missing colon.
  if (end == s.c_str() || *end != ':') return false;
  const char* rest = end + 1;
  double b = std::strtod(rest, &end);
  if (end == rest || *end != '\0') return false;
  // Both ends are strict because CancelPosition uses (1 + b) / (1 - b) as an exponent, which must
  // be positive and finite. The negated form also turns away NaN, and the outputs are written only
  // once all checks pass.
  if (!(a > -1 && a <= b && b < 1)) return false;
  *lo = a;
  *hi = b;
  return true;
}

int32_t RoundSize(int32_t lot, int32_t q) {
  // The ladder steps by 5 and 2 in turn; between two steps a and b a size
  // sits nearer by ratio to a when it lies below their geometric mean.
  int64_t a = std::max(lot, 1);
  // Comparing q * q with a * b finds the side of the geometric mean without a root. For a lot of
  // 10, 22 goes to 10 (484 <= 500) and 30 goes to 50 (900 > 500). A q below the lot skips the loop
  // and is raised to the lot.
  for (int k = 0; q > a; ++k) {
    int64_t b = a * (k % 2 == 0 ? 5 : 2);
    if (q < b) return static_cast<int32_t>(int64_t{q} * q <= a * b ? a : b);
    a = b;
  }
  return static_cast<int32_t>(a);
}

// Index counts through the three groups in a row: with 1 stock and 2 futures, index 2 is the
// second future, 41010010.
int32_t InstrumentCode(const Config& c, int index) {
  if (index < c.stocks) return 10000000 + (index + 1) * 10;
  if (index < c.stocks + c.futures) return 41010000 + (index - c.stocks) * 10;
  return 52010000 + (index - c.stocks - c.futures) * 10;
}

Simulator::Simulator(const Config& config) : config_(config) {}

int32_t Simulator::Time() const {
  return SecondsToHhmmss(HhmmssToSeconds(config_.start_time) +
                         static_cast<int64_t>(now_));
}

int64_t Simulator::FlowTime() const {
  const double s =
      static_cast<double>(HhmmssToSeconds(config_.start_time)) + now_;
  // Nanoseconds of the day, where Time cuts to whole seconds: a start of 90000 with now_ at 1.5
  // gives 32401500000000 here and 90001 there.
  return static_cast<int64_t>(std::llround(s * 1e9));
}

void Simulator::FlowAdd(const Instrument& inst, int side, int32_t price,
                        const RestingOrder& o) {
  if (flow_) flow_->Add(inst.code, FlowTime(), side, price, o.id, o.qty, o.own);
}

int32_t Simulator::Best(const Instrument& inst, int side) const {
  return side > 0 ? inst.book.BestAsk() : inst.book.BestBid();
}

// ticks > 0 moves away from the other side (up for asks, down for bids).
int32_t Simulator::Step(const Instrument& inst, int32_t price,
                        int ticks) const {
  // The sign alone decides the direction, so callers multiply by side to move away from the
  // spread: 3 ticks for a bid are passed as -3. Going price by price lets the tick size be looked
  // up anew at each one.
  int side = ticks >= 0 ? 1 : -1;
  for (int i = 0; i < std::abs(ticks); ++i) {
    price =
        side > 0 ? PriceUp(inst.market, price) : PriceDown(inst.market, price);
  }
  return price;
}

// Looking up a price that isn't in the book adds it with an empty queue. The caller must push an
// order or erase the price again, or it would count as a kept price in Replenish.
Queue* Simulator::QueueAt(Instrument* inst, int side, int32_t price) {
  return side > 0 ? &inst->book.asks[price] : &inst->book.bids[price];
}

int32_t Simulator::MaybeRound(Instrument* inst, int32_t q) {
  // With round_lots at 0 no number is drawn, so the option leaves the instrument's stream as it
  // was.
  if (config_.round_lots <= 0 || !inst->rng.Chance(config_.round_lots)) return q;
  return RoundSize(inst->lot, q);
}

// Index, from the head, of the order a cancellation strikes in a queue of
// n, for a uniform draw u.
size_t Simulator::CancelPosition(Instrument* inst, size_t n, double u) const {
  // For u = 0 the back-biased formulas give n itself, one past the last order; Cancellation limits
  // the result to n - 1. In a queue of 10, u = 0.5 gives index 7 for kBack in the default profile.
  switch (config_.cancel_at) {
    case CancelAt::kHead:
      return 0;
    case CancelAt::kUniform:
      return static_cast<size_t>(u * n);
    case CancelAt::kBack:
      if (config_.profile == Profile::kThin)
        return static_cast<size_t>((1.0 - std::pow(u, thin::kBackBias)) * n);
      return static_cast<size_t>((1.0 - u * u) * n);
    case CancelAt::kMixed: {
      // x = u^e has mean 1/(1+e): the head for a bias near +1, the back
      // near -1, uniform at 0.
      double b = inst->cancel_bias;
      // In a queue of 10 with u = 0.5, a bias of 0.5 has exponent 3 and gives index 1; a bias of
      // -0.5 has exponent 1/3 and gives index 7.
      return static_cast<size_t>(std::pow(u, (1 + b) / (1 - b)) * n);
    }
  }
  return 0;
}

int32_t Simulator::Size(Instrument* inst) {
  if (config_.profile == Profile::kThin) return thin::Size(inst->rng);
  double unit;
  if (inst->fo()) {
    unit = 1;
  } else {
    // Dearer stocks trade in smaller numbers: a price of 20000 gives a unit of 20, and the unit
    // stays within 1 to 200. This reads last_price, so Setup must set it before the first order is
    // drawn.
    unit = std::max(1.0, std::floor(400000.0 / std::max(inst->last_price, 1)));
    unit = std::min(unit, 200.0);
  }
  double q = std::floor(unit * inst->rng.Pareto(1.3));
  // The Pareto tail has no upper end, so the cap comes before the cast to int32_t.
  q = std::min(q, inst->fo() ? 500.0 : 90000.0);
  return MaybeRound(inst, static_cast<int32_t>(q));
}

void Simulator::Setup(Instrument* inst, int index) {
  // Seeding from the session seed and the index alone keeps each instrument's stream independent
  // of what the others draw.
  uint64_t s = config_.seed * 0x100000001B3ull + static_cast<uint64_t>(index);
  inst->rng = Rng(Rng::SplitMix(&s));
  Rng& rng = inst->rng;
  int32_t base;
  inst->code = InstrumentCode(config_, index);
  if (index < config_.stocks) {
    inst->market = Market::kStock;
    // Log-uniform between 1500 and 600000, so each doubling of the price is about as likely as the
    // next.
    base = static_cast<int32_t>(
        std::exp(std::log(1500.0) + rng.Uniform() * std::log(400.0)));
  } else if (index < config_.stocks + config_.futures) {
    inst->market = Market::kFutures;
    base = 35000 + static_cast<int32_t>(rng.Below(2000));
  } else {
    inst->market = Market::kOptions;
    base = 80 + static_cast<int32_t>(rng.Below(1500));
  }
  // Puts the base on the price grid: 12347 with a tick of 10 becomes 12340.
  base -= base % TickUp(inst->market, base);
  if (!inst->fo()) {
    // The same unit as in Size picks the lot: a price of 3000 gives 133 and a lot of 100, a price
    // of 20000 gives 20 and a lot of 10. Futures and options keep a lot of 1.
    int32_t unit = std::max(1, std::min(200, 400000 / std::max(base, 1)));
    inst->lot = unit >= 100 ? 100 : unit >= 10 ? 10 : 1;
  }
  if (config_.cancel_at == CancelAt::kMixed) {
    // A stream apart from the instrument's, so the bias alone differs.
    uint64_t b = s ^ 0xB1A5B1A5B1A5B1A5ull;
    Rng bias(Rng::SplitMix(&b));
    inst->cancel_bias =
        config_.bias_lo + (config_.bias_hi - config_.bias_lo) * bias.Uniform();
  }
  inst->last_price = base;
  inst->fair = base;
  // A log-normal factor spreads the instruments' activity. Subtracting 0.125, half of 0.5 squared,
  // keeps its mean at 1, so events_per_second stays the mean rate.
  inst->rate = config_.events_per_second * std::exp(0.5 * rng.Normal() - 0.125);
  inst->has_own =
      config_.own_instruments < 0 || index < config_.own_instruments;
  int32_t ask = PriceUp(inst->market, base), bid = base;
  for (int i = 0; i < kKeptPrices + 3; ++i) {
    for (int side : {1, -1}) {
      int32_t p = side > 0 ? ask : bid;
      int n = config_.profile == Profile::kThin
                  ? thin::SeedOrders(rng)
                  : static_cast<int>(rng.Between(2, 8));
      // Skipping before QueueAt matters, as the lookup would leave an empty price in the book.
      if (n == 0) continue;  // a gap
      Queue* q = QueueAt(inst, side, p);
      for (int k = 0; k < n; ++k) {
        q->push_back({next_id_++, Size(inst), 0});
        FlowAdd(*inst, side, p, q->back());
      }
    }
    ask = PriceUp(inst->market, ask);
    bid = PriceDown(inst->market, bid);
  }
  inst->min_price = inst->max_price = base;
  inst->next_at = rng.Exponential(inst->rate);
}

void Simulator::Execute(Instrument* inst, int side, int32_t price,
                        int32_t qty) {
  // side is the resting side being hit.
  Queue* q = QueueAt(inst, side, price);
  struct Fill {
    int32_t ord_no, qty;
  };
  Fill fills[8];
  int nfills = 0;
  int filled = 0;
  int32_t left = qty;
  // Fills strictly from the head, so orders at a price trade in the order they came. Own fills are
  // noted here because the resting order is gone once it is popped.
  while (left > 0 && !q->empty()) {
    RestingOrder& head = q->front();
    int32_t take = std::min(left, head.qty);
    if (flow_) flow_->Execute(inst->code, FlowTime(), head.id, take);
    ++filled;
    head.qty -= take;
    left -= take;
    if (head.own && nfills < 8) fills[nfills++] = {head.own, take};
    if (head.qty == 0) q->pop_front();
  }
  if (q->empty()) {
    if (side > 0)
      inst->book.asks.erase(price);
    else
      inst->book.bids.erase(price);
  }
  for (int i = 0; i < nfills; ++i) {
    for (OwnOrder& o : inst->own) {
      if (o.ord_no == fills[i].ord_no) o.qty -= fills[i].qty;
    }
  }
  std::vector<OwnOrder> done;
  for (int i = 0; i < nfills; ++i) {
    for (const OwnOrder& o : inst->own) {
      if (o.ord_no == fills[i].ord_no && o.qty <= 0) done.push_back(o);
    }
  }
  // Filled own orders leave before the reports below, whose search then finds nothing and keeps
  // the remaining quantity at 0.
  inst->own.erase(std::remove_if(inst->own.begin(), inst->own.end(),
                                 [](const OwnOrder& o) { return o.qty <= 0; }),
                  inst->own.end());
  if (flow_) flow_->TradePacket(filled);
  // The trade goes out once with the total filled, ahead of the own orders' executions.
  EmitTrade(inst, price, qty - left);
  for (int i = 0; i < nfills; ++i) {
    int32_t remn = 0;
    int oside = side;
    for (const OwnOrder& o : inst->own) {
      if (o.ord_no == fills[i].ord_no) remn = o.qty;
    }
    int32_t qty_now = fills[i].qty;
    if (config_.own_split_fills > 0 && qty_now > 1 &&
        inst->rng.Chance(config_.own_split_fills)) {
      const int32_t first =
          static_cast<int32_t>(inst->rng.Between(1, qty_now - 1));
      // The first part counts the second as still open: a fill of 10 that leaves 5, split at 4,
      // reports 4 with 11 remaining and then 6 with 5 remaining.
      EmitReal(inst, SHA_GUBUN_CHEGYUL, 1, 0, fills[i].ord_no, oside, price, 0,
               first, remn + qty_now - first);
      qty_now -= first;
    }
    EmitReal(inst, SHA_GUBUN_CHEGYUL, 1, 0, fills[i].ord_no, oside,
             price, 0, qty_now, remn);
  }
}

void Simulator::LimitArrival(Instrument* inst, int side) {
  const int32_t price = JoinPrice(inst, side, false);
  Queue* q = QueueAt(inst, side, price);
  q->push_back({next_id_++, Size(inst), 0});
  FlowAdd(*inst, side, price, q->back());
}

int32_t Simulator::JoinPrice(Instrument* inst, int side, bool own) {
  Rng& rng = inst->rng;
  int32_t best = Best(*inst, side), other = Best(*inst, -side);
  int32_t price;
  // One tick toward the other side; it is usable only if the spread is wider than one tick.
  int32_t inside = Step(*inst, best, -side);
  bool gap = side > 0 ? inside > other : inside < other;
  // Orders join inside the spread mostly on the side the market moves to.
  double improve =
      0.3 + 0.5 * std::min(1.0, std::max(0.0, -side * Gap(*inst) / 3));
  if (gap && rng.Chance(improve)) {
    price = inside;
  } else {
    // Distances thin out quickly behind the best: the default draw has a mean of about 2.2 ticks
    // before it is cut to a whole number, at most 9.
    int k = config_.profile == Profile::kThin
                ? thin::JoinTicks(rng, own)
                : std::min(9, static_cast<int>(rng.Exponential(0.45)));
    price = Step(*inst, best, side * k);
  }
  return price;
}

void Simulator::Cancellation(Instrument* inst) {
  Rng& rng = inst->rng;
  // Quotes standing in the way of a move are withdrawn first.
  int side = rng.Chance(Lean(Gap(*inst), -1)) ? 1 : -1;
  // The pointers lead into the book, so no price may be erased until the chosen queue has been
  // dealt with.
  std::vector<std::pair<int32_t, Queue*>> levels;
  size_t total = 0;
  auto collect = [&](auto& map) {
    for (auto& kv : map) {
      if (levels.size() >= static_cast<size_t>(kKeptPrices)) break;
      levels.emplace_back(kv.first, &kv.second);
      total += kv.second.size();
    }
  };
  if (side > 0)
    collect(inst->book.asks);
  else
    collect(inst->book.bids);
  if (total == 0) return;
  // An index over all collected orders, so a price is struck in proportion to its queue's length.
  size_t pick = static_cast<size_t>(rng.Below(static_cast<int64_t>(total)));
  if (config_.profile == Profile::kThin) {
    // Quotes are withdrawn price by price, whatever the queue there: the
    // first order of a price drawn alike among the best prices.
    const size_t level =
        static_cast<size_t>(rng.Below(static_cast<int64_t>(levels.size())));
    pick = 0;
    for (size_t i = 0; i < level; ++i) pick += levels[i].second->size();
  }
  for (auto& lv : levels) {
    Queue& q = *lv.second;
    // Finds the price only: with queues of 3 and 5, a pick of 4 lands in the second. The place
    // within that queue is drawn afresh by CancelPosition.
    if (pick >= q.size()) {
      pick -= q.size();
      continue;
    }
    size_t n = q.size();
    size_t at = CancelPosition(inst, n, rng.Uniform());
    if (at >= n) at = n - 1;
    // Own orders are cancelled only by OwnAction, which reports it; here the event just passes
    // without effect.
    if (q[at].own) return;
    if (q[at].qty > 1 && rng.Chance(config_.partial)) {
      int32_t left =
          q[at].qty - static_cast<int32_t>(rng.Between(1, q[at].qty - 1));
      // A round order is mostly cut to a round size.
      int32_t round = MaybeRound(inst, left);
      // Rounding may reach or pass the present size, which would be no cut. With a lot of 10, 8
      // left of 12 becomes 10, but 8 left of 9 stays 8.
      const int32_t now = round < q[at].qty ? round : left;
      if (flow_)
        flow_->Cancel(inst->code, FlowTime(), q[at].id, q[at].qty - now);
      q[at].qty = now;
    } else {
      if (flow_) flow_->Delete(inst->code, FlowTime(), q[at].id);
      q.erase(q.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (q.empty()) {
      if (side > 0)
        inst->book.asks.erase(lv.first);
      else
        inst->book.bids.erase(lv.first);
    }
    return;
  }
}

void Simulator::Marketable(Instrument* inst, int side) {
  // side is the aggressor: 1 buys from the asks, -1 sells to the bids.
  Rng& rng = inst->rng;
  int rest = side > 0 ? 1 : -1;
  int32_t want = Size(inst);
  if (config_.profile == Profile::kThin) want += Size(inst);
  // An order that doesn't sweep stops at the best price, and what it still wants is dropped rather
  // than left resting.
  bool sweep = config_.profile == Profile::kThin
                   ? rng.Chance(thin::kSweep)
                   : rng.Chance(std::abs(Gap(*inst)) > 3 ? 0.3 : 0.1);
  for (int level = 0; level < 3 && want > 0; ++level) {
    int32_t price = Best(*inst, rest);
    if (price == 0) return;
    int64_t there = Book::Total(*QueueAt(inst, rest, price));
    // Limited to what rests at the price, so Execute fills the whole of it and each price reached
    // gives its own trade.
    int32_t take = static_cast<int32_t>(std::min<int64_t>(want, there));
    Execute(inst, rest, price, take);
    want -= take;
    if (!sweep) break;
  }
}

void Simulator::Amendment(Instrument* inst) {
  Rng& rng = inst->rng;
  int side = rng.Chance(0.5) ? 1 : -1;
  int32_t price =
      Step(*inst, Best(*inst, side), side * static_cast<int>(rng.Below(6)));
  Queue* q = QueueAt(inst, side, price);
  // The price drawn may be a gap, in which case the lookup has just added it and it must go again.
  if (q->empty()) {
    if (side > 0)
      inst->book.asks.erase(price);
    else
      inst->book.bids.erase(price);
    return;
  }
  size_t at = static_cast<size_t>(rng.Below(static_cast<int64_t>(q->size())));
  // A copy, since the order is erased from this queue before it is pushed to the other.
  RestingOrder o = (*q)[at];
  if (o.own) return;
  int ticks = static_cast<int>(rng.Between(1, 2)) * (rng.Chance(0.5) ? 1 : -1);
  int32_t to = Step(*inst, price, side * ticks);
  int32_t other = Best(*inst, -side);
  // Would meet or cross the other side, so the order stays where it is; nothing has been changed
  // yet.
  if (side > 0 ? to <= other : to >= other) return;
  if (flow_) flow_->Delete(inst->code, FlowTime(), o.id);
  q->erase(q->begin() + static_cast<std::ptrdiff_t>(at));
  if (q->empty()) {
    if (side > 0)
      inst->book.asks.erase(price);
    else
      inst->book.bids.erase(price);
  }
  // A new id and the back of the queue: a moved order gives up its place in time.
  o.id = next_id_++;
  QueueAt(inst, side, to)->push_back(o);
  FlowAdd(*inst, side, to, o);
}

void Simulator::Replenish(Instrument* inst) {
  Rng& rng = inst->rng;
  for (int side : {1, -1}) {
    int n =
        side > 0 ? CountPrices(inst->book.asks) : CountPrices(inst->book.bids);
    if (n == 0) {
      int32_t other = Best(*inst, -side);
      // An empty side restarts one tick from the other side's best, or at the last price when both
      // are empty. Asks come first, so the bids can then build on them.
      int32_t p = other ? Step(*inst, other, side) : inst->last_price;
      Queue* q = QueueAt(inst, side, p);
      q->push_back({next_id_++, Size(inst), 0});
      FlowAdd(*inst, side, p, q->back());
      n = 1;
    }
    while (n < kKeptPrices) {
      // The maps run from the best price outward, so the last key is the farthest; new prices are
      // added beyond it and gaps nearer the market stay.
      int32_t outer = side > 0 ? inst->book.asks.rbegin()->first
                               : inst->book.bids.rbegin()->first;
      int32_t p = Step(*inst, outer, side);
      // Keeps the bids from being extended down to a price of 1 or less, even if fewer prices than
      // usual remain.
      if (p <= 1) break;
      Queue* q = QueueAt(inst, side, p);
      int k = config_.profile == Profile::kThin
                  ? 1
                  : static_cast<int>(rng.Between(1, 5));
      for (int i = 0; i < k; ++i) {
        q->push_back({next_id_++, Size(inst), 0});
        FlowAdd(*inst, side, p, q->back());
      }
      ++n;
    }
    auto prune = [&](auto& map) {
      while (static_cast<int>(map.size()) > kPrunedBeyond) {
        auto last = std::prev(map.end());
        bool own = false;
        for (const RestingOrder& r : last->second) own |= r.own != 0;
        // A price with an own order isn't dropped, and pruning ends there, so prices nearer the
        // market stay too.
        if (own) break;
        if (flow_) {
          for (const RestingOrder& r : last->second)
            flow_->Delete(inst->code, FlowTime(), r.id);
        }
        map.erase(last);
      }
    };
    if (side > 0)
      prune(inst->book.asks);
    else
      prune(inst->book.bids);
  }
}

void Simulator::Step(Instrument* inst) {
  Rng& rng = inst->rng;
  double tick = TickUp(inst->market, inst->book.BestBid());
  // The fair price takes a random step of 0.8 ticks' deviation per event and is kept at two ticks
  // or more.
  inst->fair += rng.Normal() * 0.8 * tick;
  if (inst->fair < 2 * tick) inst->fair = 2 * tick;
  double buy = Lean(Gap(*inst), -1);
  double r = rng.Uniform();
  const bool thin = config_.profile == Profile::kThin;
  // An own action takes the place of the market event. Otherwise r is held against cumulative
  // bounds: by default 47% arrivals, 35% cancellations, 14% marketable orders and 4% amendments.
  if (inst->has_own && rng.Chance(config_.own_rate)) {
    OwnAction(inst);
  } else if (r < (thin ? thin::kArrivals : 0.47)) {
    LimitArrival(inst, rng.Chance(0.5) ? 1 : -1);  // both sides alike
  } else if (r < (thin ? thin::kCancels : 0.82)) {
    Cancellation(inst);
  } else if (r < 1.0 - config_.amend) {
    Marketable(inst, rng.Chance(buy) ? 1 : -1);
  } else {
    Amendment(inst);
  }
  // Refilling comes before the quote, so the quote shows the refilled book and the next event
  // finds orders on both sides.
  Replenish(inst);
  EmitQuote(inst);
}

Summary Simulator::Run(shacap::Writer* capture, TruthSink* truth,
                       Observer* observer) {
  capture_ = capture;
  truth_ = truth;
  observer_ = observer;
  summary_ = Summary();
  int n = config_.stocks + config_.futures + config_.options;
  // Sized once for the run, since pointers to the elements are handed around from here on.
  insts_.assign(static_cast<size_t>(n), Instrument());
  for (int i = 0; i < n; ++i) Setup(&insts_[static_cast<size_t>(i)], i);
  now_ = 0;
  // Every instrument is announced in the capture before the first quote of any of them.
  for (Instrument& inst : insts_) {
    int32_t p[2] = {inst.code, kHandle};
    capture_->Write(shacap::Kind::kCreateByHandle, p, sizeof p);
    ++summary_.records;
  }
  for (Instrument& inst : insts_) EmitQuote(&inst);
  using Entry = std::pair<double, int>;
  // std::greater puts the earliest time on top; equal times go by index, which keeps the order
  // reproducible.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> due;
  for (int i = 0; i < n; ++i)
    due.emplace(insts_[static_cast<size_t>(i)].next_at, i);
  while (!due.empty()) {
    Entry e = due.top();
    due.pop();
    // An event at or past the end isn't queued again, so the instrument is finished and the heap
    // runs empty.
    if (e.first >= config_.seconds) continue;
    Instrument* inst = &insts_[static_cast<size_t>(e.second)];
    // Set before Step, because Time and FlowTime read it for whatever the event emits.
    now_ = e.first;
    Step(inst);
    inst->next_at = e.first + inst->rng.Exponential(inst->rate);
    due.emplace(inst->next_at, e.second);
  }
  for (const Instrument& inst : insts_) {
    int ticks = 0;
    // Walks the range price by price, as the tick may change along the way; the limit bounds the
    // walk.
    for (int32_t p = inst.min_price; p < inst.max_price && ticks < 1000000;
         p = PriceUp(inst.market, p)) {
      ++ticks;
    }
    summary_.widest_range_ticks = std::max(summary_.widest_range_ticks, ticks);
  }
  capture_->Finish();
  if (truth_) truth_->Finish();
  return summary_;
}

}  // namespace shasim
