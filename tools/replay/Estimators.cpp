/*
 * Follows the user's own orders through order events, quotes and trades, and keeps two guesses of
 * the quantity ahead of each. OnReal adds, reduces, moves and removes orders; the first quote that
 * shows an order's price places it, and later quotes and trades move the estimates. Orders are
 * stored per instrument, with code_of_ giving the instrument of a key, and Put and Erase change
 * both together. A trade has to be fed before the quote that reflects it, or the quote's decrease
 * is taken for cancellations.
 */
#include "replay/Estimators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sha_gubun.h"

namespace sharep {
namespace {

// A text shorter than 7 bytes must be followed by a NUL in gubun, so a longer gubun that merely
// starts with it does not match.
bool Is(const char* gubun, const char* text) {
  size_t n = std::strlen(text);
  return std::memcmp(gubun, text, n) == 0 && (n >= 7 || gubun[n] == '\0');
}

// The whole fixed-size field is taken, padding included, so Estimate finds an order only when
// given the same bytes.
std::string Account(const SHA_REAL_INFO& e) {
  return std::string(e.account, sizeof e.account);
}

}  // namespace

Estimators::Orders* Estimators::OrdersOf(int32_t code) {
  const uint32_t* at = code_at_.Find(code);
  return at != nullptr ? &by_code_[*at] : nullptr;
}

Estimators::Orders& Estimators::AddOrders(int32_t code) {
  if (Orders* m = OrdersOf(code)) return *m;
  // The size before emplace_back is the index the new map gets, so the number is stored first.
  code_at_[code] = static_cast<uint32_t>(by_code_.size());
  by_code_.emplace_back();
  return by_code_.back();
}

EstimatorState* Estimators::Find(const Key& key) {
  auto c = code_of_.find(key);
  if (c == code_of_.end()) return nullptr;
  auto& m = AddOrders(c->second);
  auto it = m.find(key);
  return it == m.end() ? nullptr : &it->second;
}

void Estimators::Erase(const Key& key) {
  auto c = code_of_.find(key);
  if (c == code_of_.end()) return;
  AddOrders(c->second).erase(key);
  code_of_.erase(c);
}

void Estimators::Put(const Key& key, const EstimatorState& s) {
  // Removing the key first keeps an order from staying in the map of its former instrument when it
  // returns under another code.
  Erase(key);
  AddOrders(s.code)[key] = s;
  code_of_[key] = s.code;
}

void Estimators::OnReal(const SHA_REAL_INFO& e) {
  const std::string acc = Account(e);
  if (Is(e.gubun, SHA_GUBUN_JUBSU) &&
      (e.order_gubun == 1 || e.order_gubun == 2)) {
    // A new order starts unplaced. A repeated acceptance is ignored, so it cannot reset the
    // estimates of an order already followed.
    EstimatorState s;
    s.code = e.code;
    s.price = e.price;
    s.side = e.buy_sell_tp[0] == '1' ? 1 : -1;
    s.own = e.order_qty;
    if (!Find(Key(acc, e.ord_no))) Put(Key(acc, e.ord_no), s);
  } else if (Is(e.gubun, SHA_GUBUN_CHEGYUL)) {
    EstimatorState* s = Find(Key(acc, e.ord_no));
    if (!s) return;
    s->own -= e.che_qty;
    if (s->own <= 0) Erase(Key(acc, e.ord_no));
  } else if (Is(e.gubun, SHA_GUBUN_HWAKIN) &&
             (e.order_gubun == 3 || e.order_gubun == 4)) {
    EstimatorState* old = Find(Key(acc, e.org_ord_no));
    EstimatorState moved;
    bool had = old != nullptr;
    if (had) {
      // The copy is taken before Erase can destroy what old points to; the amended order below
      // still needs its side.
      moved = *old;
      old->own -= e.order_qty;
      // The user's own cancellation will lower the next displayed quantity. own_cut lets OnQuote
      // add it back, so it is not split between ahead and behind.
      old->own_cut += e.order_qty;
      if (old->own <= 0) Erase(Key(acc, e.org_ord_no));
    }
    // An amended quantity becomes a fresh order under its new number. It is unplaced, so the next
    // quote that shows its price puts it behind everything else there.
    if (e.order_gubun == 3) {
      EstimatorState s;
      s.code = e.code;
      s.price = e.price;
      s.side = had ? moved.side : (e.buy_sell_tp[0] == '1' ? 1 : -1);
      s.own = e.order_qty;
      Put(Key(acc, e.ord_no), s);
    }
  } else if (Is(e.gubun, SHA_GUBUN_GEOBU)) {
    Erase(Key(acc, e.org_ord_no));
  }
}

void Estimators::OnQuote(int32_t code, const _sha_hoga_item* levels,
                         int count) {
  Orders* m = OrdersOf(code);
  if (m == nullptr) return;
  for (auto& kv : *m) {
    EstimatorState& s = kv.second;
    int64_t shown = -1;
    for (int i = 0; i < count; ++i) {
      int32_t p = s.side > 0 ? levels[i].medo_price : levels[i].mesu_price;
      if (p == s.price) {
        shown = s.side > 0 ? levels[i].medo_qty : levels[i].mesu_qty;
      }
    }
    if (shown < 0) continue;  // outside the displayed book: nothing learnt
    double others = static_cast<double>(std::max<int64_t>(0, shown - s.own));
    // On first sight the order is taken to stand last: all other quantity at the price is ahead of
    // it.
    if (!s.placed) {
      s.placed = true;
      s.risk_averse = s.ahead = others;
      s.behind = 0;
    } else {
      double change = static_cast<double>(shown - s.shown + s.own_cut);
      if (change > 0) {
        s.behind += change;
      } else if (change < 0) {
        // With exponent 2, 60 ahead and 30 behind give a share of 3600 / 4500 = 0.8. If the
        // display falls from 100 to 70, ahead loses 24 and behind loses 6, leaving 36 and 24.
        double a = std::pow(std::max(s.ahead, 0.0), exponent_);
        double b = std::pow(std::max(s.behind, 0.0), exponent_);
        double share = a + b > 0 ? a / (a + b) : 0.0;
        s.ahead += change * share;
        s.behind += change * (1.0 - share);
      }
      s.risk_averse = std::min(s.risk_averse, others);
      // After the clamp, ahead and behind again add up to the other orders' displayed quantity.
      s.ahead = std::min(std::max(s.ahead, 0.0), others);
      s.behind = others - s.ahead;
    }
    s.shown = shown;
    s.own_cut = 0;
  }
}

void Estimators::OnTrade(int32_t code, int32_t price, int64_t qty) {
  Orders* m = OrdersOf(code);
  if (m == nullptr) return;
  for (auto& kv : *m) {
    EstimatorState& s = kv.second;
    if (s.price != price || !s.placed) continue;
    s.risk_averse = std::max(0.0, s.risk_averse - static_cast<double>(qty));
    s.ahead = std::max(0.0, s.ahead - static_cast<double>(qty));
    // The trade is taken off shown too, so the next quote does not count it again: 100 shown less
    // a trade of 30 is 70, and a quote of 70 then gives no change.
    s.shown = std::max<int64_t>(0, s.shown - qty);
  }
}

bool Estimators::Estimate(const std::string& account, int32_t ord_no,
                          double* risk_averse, double* probabilistic) const {
  auto c = code_of_.find(Key(account, ord_no));
  if (c == code_of_.end()) return false;
  const uint32_t* at = code_at_.Find(c->second);
  // Put records a code in code_at_ along with the key, so the index is there; at() would throw if
  // the two ever disagreed.
  const Orders& m = by_code_.at(at != nullptr ? *at : by_code_.size());
  auto it = m.find(c->first);
  if (it == m.end() || !it->second.placed) return false;
  *risk_averse = it->second.risk_averse;
  *probabilistic = it->second.ahead;
  return true;
}

}  // namespace sharep
