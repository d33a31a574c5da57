// What the simulated host receives: packets, order events and, beside
// them, the ground truth.
#include <algorithm>
#include <cstring>

#include "sha.h"
#include "sha_gubun.h"
#include "sim/Simulator.h"

namespace shasim {

// The common exit for every record. It writes first and counts afterwards, so records() - 1 is the
// index of the record just written, both here and in EmitTruth. Kinds that are not packets stop
// after the count: they use up an index but produce no truth rows.
void Simulator::Emit(Instrument* inst, shacap::Kind kind, const void* p,
                     size_t len) {
  capture_->Write(kind, p, len);
  ++summary_.records;
  if (!shacap::IsPacket(kind)) return;
  ++summary_.packets;
  if (observer_) {
    scratch_.kind = kind;
    scratch_.offset = capture_->records() - 1;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    // The scratch packet is reused and overwritten by the next one, so an observer has to copy
    // what it wants to keep.
    scratch_.payload.assign(b, b + len);
    observer_->OnPacket(*inst, scratch_);
  }
  EmitTruth(*inst);
}

// Writes one row per own order resting in the book, tied to the latest record. It must run
// directly after that record is written, or the index would name another one.
void Simulator::EmitTruth(const Instrument& inst) {
  if (!truth_ && !flow_) return;
  for (const OwnOrder& o : inst.own) {
    const Queue* q = nullptr;
    if (o.side > 0) {
      auto it = inst.book.asks.find(o.price);
      if (it != inst.book.asks.end()) q = &it->second;
    } else {
      auto it = inst.book.bids.find(o.price);
      if (it != inst.book.bids.end()) q = &it->second;
    }
    // No queue exists at the order's price, so there is no position to report.
    if (!q) continue;
    TruthRow row;
    row.record = capture_->records() - 1;
    row.code = inst.code;
    row.ord_no = o.ord_no;
    row.price = o.price;
    // Walks from the head until the own order turns up. With orders of 30 and 20 in front of an
    // own order of 5, it adds 50 to qty_ahead and 2 to orders_ahead, and sets own_qty to 5.
    for (const RestingOrder& r : *q) {
      if (r.own == o.ord_no) {
        row.own_qty = r.qty;
        break;
      }
      row.qty_ahead += r.qty;
      ++row.orders_ahead;
    }
    if (flow_) flow_->OwnSample(row.qty_ahead);
    // The flow recorder may be attached without a truth sink. It then still gets its sample, but
    // no row is written or counted.
    if (!truth_) continue;
    truth_->Put(row);
    ++summary_.truth_rows;
  }
}

// Sums each price's queue into one level, up to levels() per side, and leaves unused levels at
// zero. A trade changes cum_vol, so the next quote goes out even if the visible levels are the
// same as before.
void Simulator::EmitQuote(Instrument* inst) {
  int32_t ask[10] = {}, askq[10] = {}, bid[10] = {}, bidq[10] = {};
  int n = 0;
  for (const auto& kv : inst->book.asks) {
    if (n >= inst->levels()) break;
    ask[n] = kv.first;
    askq[n++] = static_cast<int32_t>(Book::Total(kv.second));
  }
  n = 0;
  for (const auto& kv : inst->book.bids) {
    if (n >= inst->levels()) break;
    bid[n] = kv.first;
    bidq[n++] = static_cast<int32_t>(Book::Total(kv.second));
  }
  _sha_hoga_item items[10];
  for (int i = 0; i < 10; ++i) items[i] = {ask[i], bid[i], askq[i], bidq[i]};
  // A feed sends a quote only when the book shows something new.
  if (inst->shown_vol == inst->cum_vol &&
      std::memcmp(items, inst->shown, sizeof items) == 0) {
    return;
  }
  std::memcpy(inst->shown, items, sizeof items);
  inst->shown_vol = inst->cum_vol;
  if (inst->fo()) {
    _sha_fo_hoga_packet p;
    // Zeroes the fields not set below and any padding, so that no stray stack bytes end up in the
    // capture.
    std::memset(&p, 0, sizeof p);
    p.code = inst->code;
    p.time = Time();
    p.price = inst->last_price;
    p.vol = static_cast<int32_t>(inst->cum_vol);
    std::memcpy(p.hoga, items, sizeof items);
    Emit(inst, shacap::Kind::kFoHoga, &p, sizeof p);
  } else {
    _sha_hoga_packet p;
    std::memset(&p, 0, sizeof p);
    p.code = inst->code;
    p.time = Time();
    std::memcpy(p.hoga, items, sizeof items);
    p.vol = static_cast<int32_t>(inst->cum_vol);
    Emit(inst, shacap::Kind::kHoga, &p, sizeof p);
  }
  int32_t mid = inst->book.BestBid();
  inst->min_price = std::min(inst->min_price, mid);
  inst->max_price = std::max(inst->max_price, mid);
}

// Updates the volume and last price before building the packet. Volume in the packet is
// cumulative: after 500, a trade of 10 is sent as 510. EmitQuote later reads both fields, so a
// trade comes before the quote that reflects it.
void Simulator::EmitTrade(Instrument* inst, int32_t price, int32_t qty) {
  inst->cum_vol += qty;
  inst->last_price = price;
  if (inst->fo()) {
    _sha_fo_hoga_packet p;
    std::memset(&p, 0, sizeof p);
    p.code = inst->code;
    p.time = Time();
    p.price = price;
    p.vol = static_cast<int32_t>(inst->cum_vol);
    Emit(inst, shacap::Kind::kFoSise, &p, sizeof p);
  } else {
    _sha_sise_packet p = {inst->code, Time(), price,
                          static_cast<int32_t>(inst->cum_vol)};
    Emit(inst, shacap::Kind::kSise, &p, sizeof p);
  }
}

// Fills one order event and sends it as kReal. With host_order_calls, a new order or a
// confirmation is preceded by kOrder and kJubsu, a refusal by kOrder alone, and other events by
// nothing.
void Simulator::EmitReal(Instrument* inst, const char* gubun, int order_gubun,
                         int32_t org_ord_no, int32_t ord_no, int side,
                         int32_t price, int32_t order_qty, int32_t che_qty,
                         int32_t remn) {
  SHA_REAL_INFO e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.account, config_.account.data(),
              std::min(config_.account.size(), sizeof e.account));
  // Copies at most one byte less than the field holds; the memset above supplies the terminating
  // zero.
  std::strncpy(e.gubun, gubun, sizeof e.gubun - 1);
  e.code = inst->code;
  e.order_gubun = order_gubun;
  e.org_ord_no = org_ord_no;
  e.ord_no = ord_no;
  // A positive side is a sell, matching EmitTruth, which looks such orders up among the asks.
  e.buy_sell_tp[0] = side > 0 ? '1' : '2';
  e.price = price;
  e.order_qty = order_qty;
  e.che_qty = che_qty;
  e.che_remn_qty = remn;
  e.rcv_time = Time();
  if (config_.host_order_calls) {
    // What the user sent, then, unless the exchange refused it, its
    // acceptance; a new order refers to no earlier one.
    const bool fresh = std::strcmp(gubun, SHA_GUBUN_JUBSU) == 0;
    const bool refused = std::strcmp(gubun, SHA_GUBUN_GEOBU) == 0;
    const bool confirmed = std::strcmp(gubun, SHA_GUBUN_HWAKIN) == 0;
    if (fresh || refused || confirmed) {
      SHA_REAL_INFO sent = e;
      if (!confirmed) sent.org_ord_no = -1;
      // At the time of sending nothing has been filled, so the whole quantity is outstanding. Only
      // the copy is changed; the later records keep the caller's remn.
      sent.che_remn_qty = order_qty;
      Emit(inst, shacap::Kind::kOrder, &sent, sizeof sent);
    }
    if (fresh || confirmed) Emit(inst, shacap::Kind::kJubsu, &e, sizeof e);
  }
  Emit(inst, shacap::Kind::kReal, &e, sizeof e);
}

}  // namespace shasim
