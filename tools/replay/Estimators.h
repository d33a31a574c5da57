// Two queue-position estimators that users compare the engine with, fed
// the same packets and order events the library gets.
//
// Risk-averse: what is ahead of an order shrinks only by trades at its
// price, and never exceeds what the book displays there besides the order.
// Probabilistic: a decrease that no trade explains is split between the
// quantity ahead (a) and behind (b) in the ratio a^2 : b^2.
#pragma once

#include <cstdint>
#include <map>
#include <deque>
#include <string>

#include "formats/NumberMap.h"
#include "sha.h"

namespace sharep {

struct EstimatorState {
  int32_t code = 0;
  int32_t price = 0;
  int side = 0;  // 1 ask (sell order), -1 bid
  int64_t own = 0;
  bool placed = false;  // seen in a quote since acceptance
  int64_t shown = 0;    // displayed at the price, own order included
  int64_t own_cut = 0;  // own cancellations the next quote will show
  double risk_averse = 0;
  double ahead = 0;  // probabilistic
  double behind = 0;
};

class Estimators {
 public:
  static constexpr double kDefaultExponent = 2.0;
  explicit Estimators(double exponent = kDefaultExponent)
      : exponent_(exponent) {}

  void OnReal(const SHA_REAL_INFO& e);
  // One side's levels of a quote: prices and displayed quantities.
  void OnQuote(int32_t code, const _sha_hoga_item* levels, int count);
  void OnTrade(int32_t code, int32_t price, int64_t qty);
  // The two estimates for an order; false while it is not placed.
  bool Estimate(const std::string& account, int32_t ord_no, double* risk_averse,
                double* probabilistic) const;

 private:
  using Key = std::pair<std::string, int32_t>;
  EstimatorState* Find(const Key& key);
  void Erase(const Key& key);
  void Put(const Key& key, const EstimatorState& s);
  using Orders = std::map<Key, EstimatorState>;
  // The orders of an instrument, added on first use; null for an
  // instrument that never had one.
  Orders* OrdersOf(int32_t code);
  Orders& AddOrders(int32_t code);
  // Per instrument, so a packet visits only the orders of its code. Every
  // quote and trade asks for its code, most of them in vain: the number of
  // a code's orders in by_code_ is found in an array probed in place. The
  // maps stay where they are as codes are added (a deque), so an order
  // found stays valid while another instrument's are added.
  shacap::NumberMap<int32_t, uint32_t> code_at_;
  std::deque<Orders> by_code_;
  std::map<Key, int32_t> code_of_;
  double exponent_;
};

}  // namespace sharep
