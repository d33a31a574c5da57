// Packets flowing through the analysis into the flow watches and the power
// queries, with every watch kept on the price table after each packet.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "sha.h"

namespace {

constexpr int kCode = 11000006;

struct Book {
  int ask_price[10];
  int ask_qty[10];
  int bid_price[10];
  int bid_qty[10];
};

// Asks best .. best+9 and bids best-1 downward, all of qty.
Book Ladder(int best_ask, int qty) {
  Book b{};
  for (int i = 0; i < 10; ++i) {
    b.ask_price[i] = best_ask + i;
    b.bid_price[i] = best_ask - 1 - i;
    b.ask_qty[i] = qty;
    b.bid_qty[i] = qty;
  }
  return b;
}

class FlowScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sha_create(kCode, nullptr), 1);
    ASSERT_EQ(sha_io_create(kCode, 1000, 1), 1);
    ASSERT_EQ(sha_io_create(kCode, 1, 2), 1);
    ASSERT_EQ(sha_io_create(kCode, 1000, 3), 1);
    big = sha_io_get(kCode, 1000, 1);
    all = sha_io_get(kCode, 1, 2);
  }
  void TearDown() override { sha_delete(kCode); }

  void Quote(const Book& b) {
    _sha_hoga_packet p{};
    p.code = kCode;
    p.time = ++time;
    for (int i = 0; i < 10; ++i) {
      p.hoga[i].medo_price = b.ask_price[i];
      p.hoga[i].medo_qty = b.ask_qty[i];
      p.hoga[i].mesu_price = b.bid_price[i];
      p.hoga[i].mesu_qty = b.bid_qty[i];
    }
    p.vol = vol;
    sha_set_hoga(&p);
    ExpectAligned();
  }
  void Trade(int price, int qty) {
    vol += qty;
    _sha_sise_packet s{kCode, ++time, price, vol};
    sha_set_sise(&s);
    ExpectAligned();
  }
  // Every watch's slot j carries the price of table index j.
  void ExpectAligned() {
    const _sha_data* d = sha_get(kCode);
    ASSERT_NE(d, nullptr);
    for (const SHA_IO* io : {big, all})
      for (int j = 0; j < 30; ++j)
        ASSERT_EQ(io->io_price[j].price, d->index[j].price)
            << "slot " << j << " after time " << time;
  }
  // Follows the per-price record counts of the filter-1 watch from the
  // levels' per-packet fields, so records that drift off their price show.
  void Follow(int packet_time) {
    const _sha_data* d = sha_get(kCode);
    std::map<int, int> kept;
    for (const _sha_index& level : d->index)
      if (level.price > 0) kept[level.price] = counts[level.price];
    counts.swap(kept);
    if (d->last.time != packet_time) return;  // nothing was analysed
    for (int i = 0; i < 10; ++i)
      for (int p : {d->last.hoga[i].medo_price, d->last.hoga[i].mesu_price}) {
        const _sha_index* level = sha_get_price(kCode, p);
        if (level == nullptr) continue;
        int& n = counts[p];
        n += (level->che_qty > 0 && d->last.price == p) + (level->new_qty > 0) +
             (level->cancel_qty > 0);
        if (n > 100) n = 100;
      }
    for (int j = 0; j < 30; ++j) {
      const SHA_IO_PRICE& slot = all->io_price[j];
      if (slot.price > 0) {
        ASSERT_EQ(slot.flow_cnt, counts[slot.price])
            << "price " << slot.price << " at time " << time;
      }
    }
  }
  SHA_IO_PRICE* At(SHA_IO* io, int price) {
    for (SHA_IO_PRICE& s : io->io_price)
      if (s.price == price) return &s;
    return nullptr;
  }

  SHA_IO* big = nullptr;
  SHA_IO* all = nullptr;
  std::map<int, int> counts;
  int time = 90000;
  int vol = 0;
};

TEST_F(FlowScenario, NewCancelAmendmentAndTradeReachTheWatches) {
  Book b = Ladder(101, 5000);
  Quote(b);
  // The first quote books every shown quantity as new.
  EXPECT_EQ(big->io_new.item_cnt, 20);
  const int base_new = big->io_new.item_cnt;

  b.ask_qty[0] = 6500;  // +1500 at the best ask
  b.ask_qty[2] = 3000;  // -2000 at the third ask
  b.bid_qty[0] = 5700;  // +700: below the filter of 1000
  Quote(b);
  const int t2 = time;
  SHA_IO_PRICE* r101 = At(big, 101);
  ASSERT_NE(r101, nullptr);
  EXPECT_EQ(r101->flow[0].io_tp, SHA_IO_ASK);
  EXPECT_EQ(r101->flow[0].time, t2);
  EXPECT_EQ(r101->flow[0].qty, 1500);
  EXPECT_EQ(At(big, 103)->flow[0].qty, -2000);
  EXPECT_EQ(At(big, 100)->flow_cnt, 1);  // only the first quote's 5000
  EXPECT_EQ(At(all, 100)->flow[0].qty, 700);
  ASSERT_EQ(big->io_new.item_cnt, base_new + 1);
  EXPECT_EQ(big->io_new.io_item[0].price, 101);
  EXPECT_EQ(big->io_new.io_item[0].level, 0);
  EXPECT_EQ(big->io_new.io_item[0].qty, 1500);
  EXPECT_EQ(big->io_new.io_item[0].time, t2);
  ASSERT_EQ(big->io_cancel.item_cnt, 1);
  EXPECT_EQ(big->io_cancel.io_item[0].price, 103);
  EXPECT_EQ(big->io_cancel.io_item[0].level, 2);
  EXPECT_EQ(big->io_cancel.io_item[0].qty, 2000);

  // 1,500 leaves the third ask and joins the best ask: an amendment.
  b.ask_qty[0] = 8000;
  b.ask_qty[2] = 1500;
  Quote(b);
  ASSERT_EQ(big->io_jj.item_cnt, 1);
  EXPECT_EQ(big->io_jj.io_item[0].from_price, 103);
  EXPECT_EQ(big->io_jj.io_item[0].to_price, 101);
  EXPECT_EQ(big->io_jj.io_item[0].qty, 1500);
  EXPECT_EQ(big->io_new.item_cnt, base_new + 1);
  EXPECT_EQ(big->io_cancel.item_cnt, 1);

  // A trade at the best ask executes from its head.
  Trade(101, 1200);
  const int t4 = time;
  EXPECT_EQ(At(big, 101)->flow[0].io_tp, SHA_IO_CHE_ASK);
  EXPECT_EQ(At(big, 101)->flow[0].qty, -1200);
  EXPECT_EQ(big->io_new.io_item[0].io_tp, SHA_IO_CHE_ASK);
  EXPECT_EQ(big->io_new.io_item[0].qty, 1200);
  EXPECT_EQ(big->io_new.io_item[0].time, t4);

  SHA_IO_POWER rec{};
  rec.min_qty = 1000;
  rec.level_cnt = 1;
  ASSERT_EQ(sha_ch_get_power(kCode, 1000, 1, &rec), 0);
  EXPECT_EQ(rec.medo_sum, 1200);
  EXPECT_DOUBLE_EQ(rec.ratio, 100.0);
  // 101: +5000 +1500 +1500 -1200; 100: +5000.
  rec.min_qty = 0;
  ASSERT_EQ(sha_io_get_power(kCode, 1000, 1, &rec), 0);
  EXPECT_EQ(rec.medo_sum, 9200);
  EXPECT_EQ(rec.mesu_sum, 5000);
}

// Quantities below every watch's filter skip the watches; the filters are
// the records' own, which a host may write between packets.
TEST_F(FlowScenario, AFilterWrittenThroughTheRecordCountsFromTheNextPacket) {
  // (The third handle shares big's watch of filter 1000.)
  for (SHA_IO* io : {big, all}) io->filter = 100000;
  Book b = Ladder(101, 5000);
  Quote(b);
  b.ask_qty[0] = 6500;  // +1500 at 101
  b.bid_qty[1] = 3000;  // -2000 at 99
  Quote(b);
  for (SHA_IO* io : {big, all}) {
    EXPECT_EQ(io->io_new.item_cnt, 0);
    EXPECT_EQ(io->io_cancel.item_cnt, 0);
    EXPECT_EQ(At(io, 101)->flow_cnt, 0);
  }
  big->filter = 1000;
  b.ask_qty[0] = 8000;  // +1500 at 101
  b.bid_qty[1] = 1000;  // -2000 at 99
  Quote(b);
  EXPECT_EQ(At(big, 101)->flow_cnt, 1);
  EXPECT_EQ(At(big, 101)->flow[0].qty, 1500);
  EXPECT_EQ(At(big, 99)->flow[0].qty, -2000);
  ASSERT_EQ(big->io_new.item_cnt, 1);
  EXPECT_EQ(big->io_new.io_item[0].qty, 1500);
  ASSERT_EQ(big->io_cancel.item_cnt, 1);
  EXPECT_EQ(big->io_cancel.io_item[0].qty, 2000);
  EXPECT_EQ(At(all, 101)->flow_cnt, 0);
  EXPECT_EQ(all->io_new.item_cnt, 0);
}

TEST_F(FlowScenario, AVanishedLevelTakesItsRecordsAndOthersKeepTheirs) {
  Book b = Ladder(101, 5000);
  Quote(b);
  b.ask_qty[3] = 6200;  // +1200 at 104
  Quote(b);
  ASSERT_EQ(At(big, 104)->flow_cnt, 2);
  // 103 vanishes from between the visible asks; a new outermost ask 111.
  Book c = b;
  for (int i = 2; i < 9; ++i) {
    c.ask_price[i] = b.ask_price[i + 1];
    c.ask_qty[i] = b.ask_qty[i + 1];
  }
  c.ask_price[9] = 111;
  c.ask_qty[9] = 5000;
  Quote(c);
  EXPECT_EQ(At(big, 103), nullptr);
  ASSERT_NE(At(big, 104), nullptr);
  EXPECT_EQ(At(big, 104)->flow_cnt, 2);
  EXPECT_EQ(At(big, 104)->flow[0].qty, 1200);
  EXPECT_EQ(At(big, 111)->flow_cnt, 1);
}

TEST_F(FlowScenario, PowerFollowsTheQueues) {
  Book b = Ladder(101, 300);
  Quote(b);
  b.ask_qty[0] = 1300;  // a new order of 1,000 behind the lump of 300
  b.bid_qty[0] = 2300;  // 2,000 behind the bid lump
  Quote(b);
  SHA_POWER out{};
  ASSERT_EQ(sha_get_power_range(kCode, 1000, 1, &out), 1);
  EXPECT_EQ(out.power_item[0].price, 101);
  EXPECT_EQ(out.power_item[0].hoga_qty, 1300);
  EXPECT_EQ(out.power_item[0].power, 1000);
  EXPECT_EQ(out.power_item[1].price, 100);
  EXPECT_EQ(out.power_item[1].power, 2000);
  EXPECT_EQ(sha_get_power_range_ratio(kCode, 1000, 1), 66);
  EXPECT_EQ(sha_get_max_bold(kCode, 1, -1), 2000);
}

// A random walk of quotes and trades, the book drifting both ways, with
// levels vanishing and crossing sides.
TEST_F(FlowScenario, WatchesStayOnTheTableThroughARandomWalk) {
  std::mt19937 rng(7);
  int best = 500;
  for (int step = 0; step < 600; ++step) {
    if (rng() % 4 == 0) best += static_cast<int>(rng() % 5) - 2;
    Book b{};
    int p = best;
    for (int i = 0; i < 10; ++i) {
      p += 1 + (rng() % 3 == 0 ? 1 : 0);
      b.ask_price[i] = p - 1;
      b.ask_qty[i] = 1 + static_cast<int>(rng() % 3000);
    }
    p = best;
    for (int i = 0; i < 10; ++i) {
      p -= 1 + (rng() % 3 == 0 ? 1 : 0);
      b.bid_price[i] = p;
      b.bid_qty[i] = 1 + static_cast<int>(rng() % 3000);
    }
    Quote(b);
    Follow(time);
    if (HasFatalFailure()) return;
    if (rng() % 3 == 0) {
      Trade(rng() % 2 ? b.ask_price[0] : b.bid_price[0],
            1 + static_cast<int>(rng() % 2000));
      Follow(time);
      if (HasFatalFailure()) return;
    }
  }
  SHA_IO_POWER rec{};
  EXPECT_NE(sha_io_get_power(kCode, 1, 2, &rec), -1);
}

// Futures and options packets re-align the watches the same way.
TEST_F(FlowScenario, FuturesPacketsKeepTheWatchesOnTheTable) {
  std::mt19937 rng(11);
  int best = 300;
  for (int step = 0; step < 400; ++step) {
    if (rng() % 3 == 0) best += static_cast<int>(rng() % 7) - 3;
    _sha_fo_hoga_packet p{};
    p.code = kCode;
    p.time = ++time;
    if (rng() % 4 == 0) vol += 1 + static_cast<int>(rng() % 50);
    p.vol = vol;
    p.price = rng() % 2 ? best : best - 1;
    for (int i = 0; i < 10; ++i) {
      p.hoga[i].medo_price = i < 5 || rng() % 2 ? best + i : 0;
      p.hoga[i].mesu_price = i < 5 || rng() % 2 ? best - 1 - i : 0;
      p.hoga[i].medo_qty = 1 + static_cast<int>(rng() % 3000);
      p.hoga[i].mesu_qty = 1 + static_cast<int>(rng() % 3000);
    }
    if (rng() % 2)
      sha_set_fo_hoga(&p);
    else
      sha_set_fo_sise(&p);
    ExpectAligned();
    Follow(p.time);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
