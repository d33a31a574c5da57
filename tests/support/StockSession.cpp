/*
 * Creates one instrument for each test, feeds it quotes and trades through the exported sha_
 * calls, and deletes it in TearDown. Each sender builds a packet, hands it over and then checks
 * the invariants of the table, so a broken table is reported at the packet that broke it.
 */
#include "support/StockSession.h"

#include "support/BookInvariants.h"

namespace shatest {

Side Ladder(int best, int step, int qty, int levels) {
  Side s;
  for (int i = 0; i < levels; ++i) s.push_back({best + i * step, qty});
  return s;
}

void BookSession::SetUp() { ASSERT_EQ(sha_create(code_, nullptr), 1); }

void BookSession::TearDown() { sha_delete(code_); }

void BookSession::SendQuote(const Side& asks, const Side& bids, int time,
                            int vol) {
  _sha_hoga_packet p = Quote(code_, time, asks, bids, vol);
  // Zeroed first, so the check after the call shows that the call itself stores the time in the
  // packet.
  p.hoga_time = 0;
  sha_set_hoga(&p);
  EXPECT_EQ(p.hoga_time, time);
  EXPECT_TRUE(BookInvariantsHold(Block()));
}

void BookSession::SendTrade(int price, int vol, int time) {
  _sha_sise_packet p = Trade(code_, time, price, vol);
  sha_set_sise(&p);
  EXPECT_TRUE(BookInvariantsHold(Block()));
}

void BookSession::SendFoQuote(const Side& asks, const Side& bids, int time,
                              int vol) {
  _sha_fo_hoga_packet p = FoPacket(code_, time, asks, bids, 0, vol);
  p.hoga_time = 0;
  sha_set_fo_hoga(&p);
  EXPECT_EQ(p.hoga_time, time);
  EXPECT_TRUE(BookInvariantsHold(Block()));
}

void BookSession::SendFoTrade(int price, int vol, int time) {
  _sha_fo_hoga_packet p = FoPacket(code_, time, {}, {}, price, vol);
  p.hoga_time = 0;
  sha_set_fo_sise(&p);
  EXPECT_EQ(p.hoga_time, time);
  EXPECT_TRUE(BookInvariantsHold(Block()));
}

}  // namespace shatest
