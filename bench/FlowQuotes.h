// The quote packets of the flow-watch benchmarks and instruction counts:
// two books taking turns that differ at every shown price (new orders of
// 700 and 400, cancellations of 1,400 and 1,200), the whole book shifted by
// one price every eighth packet so levels vanish and arrive; watches of
// filters step, 2 x step, ... on the quoted module (with a step of 100,
// every watch records most prices of every packet; with 100,000 none does).
#pragma once

#include "sha.h"

namespace shabench {

class FlowQuotes {
 public:
  static constexpr int kCode = 12000001;

  explicit FlowQuotes(int watches, int step = 100) {
    sha_delete(kCode);
    sha_create_dummy(kCode);
    for (int w = 0; w < watches; ++w) sha_io_create(kCode, step * (w + 1), 1);
    for (int k = 0; k < kPackets; ++k) {
      const int best = 1000 + (k / 8);
      p_[k] = _sha_hoga_packet{};
      p_[k].code = kCode;
      p_[k].time = 90000 + k;
      for (int i = 0; i < 10; ++i) {
        p_[k].hoga[i].medo_price = best + i;
        p_[k].hoga[i].mesu_price = best - 1 - i;
        p_[k].hoga[i].medo_qty = 5000 + ((k + i) % 3) * 700;
        p_[k].hoga[i].mesu_qty = 5000 + ((k + 2 * i) % 4) * 400;
      }
    }
  }
  ~FlowQuotes() { sha_delete(kCode); }
  FlowQuotes(const FlowQuotes&) = delete;
  FlowQuotes& operator=(const FlowQuotes&) = delete;

  static constexpr int kPackets = 16;

  const _sha_hoga_packet& Packet(int k) const { return p_[k]; }

  // Hands a copy of packet k to the library, as a host would; gives the
  // next k.
  int Send(int k) const {
    _sha_hoga_packet copy = p_[k];
    sha_set_hoga(&copy);
    return (k + 1) % kPackets;
  }

 private:
  _sha_hoga_packet p_[kPackets];
};

}  // namespace shabench
