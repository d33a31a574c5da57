// The user's own orders: placed, cancelled, amended or rejected now and
// then, and given up when the market leaves them far behind.
#include <algorithm>
#include <cstdlib>

#include "sha_gubun.h"
#include "sim/Simulator.h"

namespace shasim {
namespace {
// Measured with the tick at the best price and applied strictly: with a tick of 10 and a best ask
// of 10000, a sell order at 10080 stays and one at 10090 is given up.
constexpr int kOwnGiveUp = 8;  // ticks behind the best price
}  // namespace

// Does at most one thing per call: gives up the first order found too far behind, else places a
// new one, else cancels or amends one drawn at random. Step runs Replenish and EmitQuote
// afterwards, so a side emptied here is refilled before the quote.
void Simulator::OwnAction(Instrument* inst) {
  Rng& rng = inst->rng;
  // An order left far behind the market is given up first.
  for (size_t i = 0; i < inst->own.size(); ++i) {
    OwnOrder& o = inst->own[i];
    int32_t best = Best(*inst, o.side);
    // A best of 0 stands for an empty side, which gives nothing to measure against.
    if (best == 0 ||
        std::abs(static_cast<int64_t>(o.price) - best) <=
            static_cast<int64_t>(kOwnGiveUp) * TickUp(inst->market, best)) {
      continue;
    }
    Queue* q = QueueAt(inst, o.side, o.price);
    for (auto it = q->begin(); it != q->end(); ++it) {
      if (it->own == o.ord_no) {
        if (flow_) flow_->Delete(inst->code, FlowTime(), it->id);
        q->erase(it);
        break;
      }
    }
    if (q->empty()) {
      if (o.side > 0)
        inst->book.asks.erase(o.price);
      else
        inst->book.bids.erase(o.price);
    }
    EmitReal(inst, SHA_GUBUN_HWAKIN, 4, o.ord_no, next_ord_no_++, o.side,
             o.price, o.qty, 0, 0);
    // Returning right after the erase keeps the loop from going on with a shifted index.
    inst->own.erase(inst->own.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
  // With no order resting a new one is certain as long as own_max allows it; otherwise the chance
  // is 0.6.
  if (inst->own.size() < static_cast<size_t>(config_.own_max) &&
      (inst->own.empty() || rng.Chance(0.6))) {
    int side = rng.Chance(0.5) ? 1 : -1;
    OwnOrder o;
    o.side = side;
    o.ord_no = next_ord_no_++;
    // A thin session's own orders are placed as everybody's.
    o.price = config_.profile == Profile::kThin
                  ? JoinPrice(inst, side, true)
                  : Step(*inst, Best(*inst, side),
                         side * static_cast<int>(rng.Below(4)));
    int32_t qty;
    if (config_.profile == Profile::kThin)
      qty = Size(inst);
    else if (inst->fo())
      qty = static_cast<int32_t>(rng.Between(3, 40));
    else
      qty = static_cast<int32_t>(rng.Between(2, 9)) * Size(inst) / 2 +
            static_cast<int32_t>(rng.Between(1, 9));
    o.qty = o.order_qty = MaybeRound(inst, qty);
    // A rejected order has used up its number but enters neither the book nor inst->own.
    if (rng.Chance(0.05)) {
      EmitReal(inst, SHA_GUBUN_GEOBU, 1, 0, o.ord_no, side, o.price,
               o.qty, 0, 0);
      return;
    }
    EmitReal(inst, SHA_GUBUN_JUBSU, 1, 0, o.ord_no, side, o.price, o.qty,
             0, o.qty);
    Queue* q = QueueAt(inst, side, o.price);
    // The order number in the resting order ties it to its OwnOrder; the two quantities must
    // change together.
    q->push_back({next_id_++, o.qty, o.ord_no});
    FlowAdd(*inst, side, o.price, q->back());
    inst->own.push_back(o);
    ++summary_.own_orders;
    return;
  }
  if (inst->own.empty()) return;
  OwnOrder& o = inst->own[static_cast<size_t>(
      rng.Below(static_cast<int64_t>(inst->own.size())))];
  Queue* q = QueueAt(inst, o.side, o.price);
  auto it = std::find_if(q->begin(), q->end(), [&](const RestingOrder& r) {
    return r.own == o.ord_no;
  });
  if (it == q->end()) return;
  if (rng.Chance(0.5)) {
    int32_t cut = o.qty > 1 && rng.Chance(0.3)
                      ? static_cast<int32_t>(rng.Between(1, o.qty - 1))
                      : o.qty;
    EmitReal(inst, SHA_GUBUN_HWAKIN, 4, o.ord_no, next_ord_no_++, o.side,
             o.price, cut, 0, o.qty - cut);
    if (flow_) flow_->Cancel(inst->code, FlowTime(), it->id, cut);
    it->qty -= cut;
    o.qty -= cut;
    if (it->qty == 0) q->erase(it);
  } else {
    int32_t to = Step(*inst, o.price, o.side * (rng.Chance(0.5) ? 1 : -1));
    int32_t other = Best(*inst, -o.side);
    // A price that meets or crosses the other side's best drops the amendment before a number is
    // taken or anything has changed.
    if (o.side > 0 ? to <= other : to >= other) return;
    int32_t ord_no = next_ord_no_++;
    EmitReal(inst, SHA_GUBUN_HWAKIN, 3, o.ord_no, ord_no, o.side, to,
             o.qty, 0, o.qty);
    // The amended order is a delete and an add with a new id, so it joins the back of the new
    // queue.
    if (flow_) flow_->Delete(inst->code, FlowTime(), it->id);
    q->erase(it);
    Queue* dest = QueueAt(inst, o.side, to);
    dest->push_back({next_id_++, o.qty, ord_no});
    FlowAdd(*inst, o.side, to, dest->back());
    o.ord_no = ord_no;
    o.order_qty = o.qty;
    ++summary_.own_orders;
    if (q->empty()) {
      // The old price is kept because o.price must already hold the new one when the emptied price
      // is erased.
      int32_t from = o.price;
      o.price = to;
      if (o.side > 0)
        inst->book.asks.erase(from);
      else
        inst->book.bids.erase(from);
    } else {
      o.price = to;
    }
    return;
  }
  // This has to come before the removal below, since o refers into inst->own and would then name
  // another element.
  if (q->empty()) {
    if (o.side > 0)
      inst->book.asks.erase(o.price);
    else
      inst->book.bids.erase(o.price);
  }
  inst->own.erase(std::remove_if(inst->own.begin(), inst->own.end(),
                                 [](const OwnOrder& x) { return x.qty <= 0; }),
                  inst->own.end());
}

}  // namespace shasim
