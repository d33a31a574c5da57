// One instrument driven through the exports, with the table invariants
// checked after every packet.
#pragma once

#include <gtest/gtest.h>

#include "sha.h"
#include "support/Packets.h"

namespace shatest {

// Ten consecutive prices of one side, best first, each showing qty.
Side Ladder(int best, int step, int qty, int levels = 10);

class BookSession : public ::testing::Test {
 protected:
  explicit BookSession(int code) : code_(code) {}
  void SetUp() override;
  void TearDown() override;

  void SendQuote(const Side& asks, const Side& bids, int time, int vol = 0);
  void SendTrade(int price, int vol, int time);
  void SendFoQuote(const Side& asks, const Side& bids, int time, int vol = 0);
  void SendFoTrade(int price, int vol, int time);

  _sha_data* Block() const { return sha_get(code_); }
  _sha_packet& Header() const { return Block()->last; }
  _sha_index* At(int price) const { return sha_get_price(code_, price); }

  int code_;
  int time_ = 90000;
};

}  // namespace shatest
