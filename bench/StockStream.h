// The packet stream of a deep, drifting book that the order-book benchmarks
// and the instruction counts share: about one trade per five quotes, tens to
// hundreds of entries per level.
#pragma once

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "sha.h"

namespace shabench {

constexpr int kStockCode = 11223344;
constexpr int kFoCode = 41223344;
constexpr int kPackets = 200000;
constexpr int kWarmup = 20000;

struct Packet {
  bool trade;
  _sha_hoga_packet quote;
  _sha_sise_packet sise;
  _sha_fo_hoga_packet fo;
};

// The exchange's book: new orders of 1..100 and cancellations of 1..60
// arrive at random visible prices, deeper levels shed more, trades take
// from the best, and the best price wanders.
class Exchange {
 public:
  explicit Exchange(int levels) : levels_(levels), rng_(12345) {}

  Packet Next(int code, int time) {
    Packet p{};
    if (rng_() % 6 == 0) {
      const bool buy = rng_() % 2 == 0;
      const int price = buy ? best_ask_ : best_ask_ - 2;
      int& q = Qty(price);
      const int dv = 1 + static_cast<int>(rng_() % (q / 3 + 1));
      q -= dv;
      if (q <= 0) q = 40;  // refilled by the next quote
      vol_ += dv;
      p.trade = true;
      p.sise = _sha_sise_packet{code, time, price, vol_};
      Fill(p.fo, code, time);
      p.fo.price = price;
      p.fo.vol = vol_;
      return p;
    }
    if (rng_() % 40 == 0) best_ask_ += (rng_() % 2) ? 1 : -1;
    for (int k = 0; k < 2; ++k) {
      const int n = static_cast<int>(rng_() % levels_);
      const int price = rng_() % 2 ? best_ask_ + n : best_ask_ - 2 - n;
      int& q = Qty(price);
      const bool shed = q > 12000 ? rng_() % 10 < 8 : rng_() % 10 < 4;
      if (shed)
        q = q > 60 ? q - 1 - static_cast<int>(rng_() % 60) : q;
      else
        q += 1 + static_cast<int>(rng_() % 100);
    }
    p.trade = false;
    std::memset(&p.quote, 0, sizeof p.quote);
    p.quote.code = code;
    p.quote.time = time;
    p.quote.vol = vol_;
    FillLevels(p.quote.hoga);
    Fill(p.fo, code, time);
    return p;
  }

 private:
  int& Qty(int price) {
    auto it = book_.find(price);
    if (it == book_.end()) it = book_.emplace(price, 200).first;
    return it->second;
  }
  void FillLevels(_sha_hoga_item* hoga) {
    for (int i = 0; i < levels_; ++i) {
      hoga[i].medo_price = best_ask_ + i;
      hoga[i].medo_qty = Qty(best_ask_ + i);
      hoga[i].mesu_price = best_ask_ - 2 - i;
      hoga[i].mesu_qty = Qty(best_ask_ - 2 - i);
    }
  }
  void Fill(_sha_fo_hoga_packet& fo, int code, int time) {
    std::memset(&fo, 0, sizeof fo);
    fo.code = code;
    fo.time = time;
    fo.vol = vol_;
    FillLevels(fo.hoga);
  }

  int levels_;
  std::mt19937 rng_;
  std::map<int, int> book_;
  int best_ask_ = 50001;
  int vol_ = 0;
};

// The stream of a stock (10 levels) or a futures contract (5), made once.
inline const std::vector<Packet>& Stream(int levels) {
  static std::map<int, std::vector<Packet>> streams;
  std::vector<Packet>& s = streams[levels];
  if (s.empty()) {
    Exchange ex(levels);
    s.reserve(kPackets);
    for (int i = 0; i < kPackets; ++i)
      s.push_back(ex.Next(levels == 10 ? kStockCode : kFoCode, i));
  }
  return s;
}

// Hands a copy of the packet to the library, as a host would.
inline void Send(const Packet& p, bool fo) {
  Packet copy = p;
  if (fo) {
    if (copy.trade)
      sha_set_fo_sise(&copy.fo);
    else
      sha_set_fo_hoga(&copy.fo);
  } else if (copy.trade) {
    sha_set_sise(&copy.sise);
  } else {
    sha_set_hoga(&copy.quote);
  }
}

}  // namespace shabench
