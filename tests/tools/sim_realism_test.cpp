// The simulator's realism options: round sizes, partial cancellations, a
// cancellation bias per instrument and the share of amendments; and the
// settings that existed before them reproduce their sessions byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/CaptureIo.h"
#include "sha.h"
#include "sim/Simulator.h"

namespace {

// Mixes in one byte at a time, so the order of the bytes matters, and the product wraps at 64 bits
// by design. The digests recorded below depend on both constants.
uint64_t Fnv(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

struct Session {
  std::vector<uint8_t> capture;
  std::vector<shasim::TruthRow> truth;
  shasim::Summary summary;
};

// Runs one session and collects its capture, truth and summary. The observer is optional and sees
// the books as the session goes on.
Session Simulate(const shasim::Config& c, shasim::Observer* observer = nullptr) {
  Session s;
  shacap::Writer w(&s.capture);
  shasim::TruthSink sink(&s.truth);
  s.summary = shasim::Simulator(c).Run(&w, &sink, observer);
  return s;
}

uint64_t TruthDigest(const std::vector<shasim::TruthRow>& rows) {
  std::vector<uint8_t> bytes;
  for (const shasim::TruthRow& r : rows) {
    // Widens each field to 64 bits, giving 7 * 8 = 56 bytes a row. Hashing the struct itself would
    // take in padding bytes, whose values are not fixed. The order of the fields is part of the
    // digest.
    int64_t f[] = {static_cast<int64_t>(r.record), r.code, r.ord_no, r.price,
                   r.qty_ahead, r.orders_ahead, r.own_qty};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(f);
    bytes.insert(bytes.end(), p, p + sizeof f);
  }
  return Fnv(bytes);
}

// Captured before the realism options existed: their defaults leave every
// earlier setting exactly as it was.
TEST(SimRealism, EarlierSettingsKeepTheirSessions) {
  struct Case {
    shasim::CancelAt cancel;
    uint64_t seed;
    uint64_t capture, truth;
  };
  const Case cases[] = {
      {shasim::CancelAt::kHead, 3, 0x97e96f4a6962e302ull, 0xad26d6e2d30ffe6eull},
      {shasim::CancelAt::kUniform, 4, 0xfba4217e0a8206c6ull,
       0xf2cdc6bd47026c1bull},
      {shasim::CancelAt::kBack, 5, 0xaaa578c5579b6e3aull, 0x23b7476b8d11a442ull},
  };
  for (const Case& k : cases) {
    shasim::Config c;
    c.seed = k.seed;
    c.stocks = 2;
    c.futures = 1;
    c.options = 1;
    c.seconds = 600;
    c.own_rate = 0.05;
    c.cancel_at = k.cancel;
    Session s = Simulate(c);
    // A digest does not say where two sessions part, so the seed is printed to identify the case.
    EXPECT_EQ(Fnv(s.capture), k.capture) << k.seed;
    EXPECT_EQ(TruthDigest(s.truth), k.truth) << k.seed;
  }
}

// The ladder is the lot times 1, 5, 10, 50, 100 and so on, and the nearest step is chosen by
// ratio, not by difference. For 70 the ratios are 70/50 = 1.4 and 100/70 = 1.43, so it goes to 50;
// for 71 they are 1.42 and 1.41, so it goes to 100. A size below the lot goes up to the lot, as 3
// does with a lot of 10.
TEST(SimRealism, RoundSizesFollowTheLadderByRatio) {
  struct Case {
    int32_t lot, q, round;
  };
  const Case cases[] = {
      {1, 1, 1},     {1, 2, 1},       {1, 3, 5},     {1, 7, 5},
      {1, 8, 10},    {1, 22, 10},     {1, 23, 50},   {1, 70, 50},
      {1, 71, 100},  {1, 100, 100},   {10, 3, 10},   {10, 60, 50},
      {100, 150, 100}, {100, 250, 500}, {100, 90000, 100000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shasim::RoundSize(c.lot, c.q), c.round) << c.lot << " " << c.q;
}

TEST(SimRealism, OptionsParseOrAreRefused) {
  shasim::CancelAt at;
  EXPECT_TRUE(shasim::ParseCancelAt("mixed", &at));
  EXPECT_EQ(at, shasim::CancelAt::kMixed);
  EXPECT_FALSE(shasim::ParseCancelAt("middle", &at));
  double lo = 0, hi = 0;
  EXPECT_TRUE(shasim::ParseBiasRange("-0.9:-0.5", &lo, &hi));
  EXPECT_EQ(lo, -0.9);
  EXPECT_EQ(hi, -0.5);
  // Refused in turn: an end at -1 or at 1, a range the wrong way round, a single number, letters,
  // and characters left over after the second number.
  for (const char* bad : {"-1:0", "0:1", "0.5:0.2", "0.2", "a:b", "0:0.5x"})
    EXPECT_FALSE(shasim::ParseBiasRange(bad, &lo, &hi)) << bad;
}

// Watches every queue between packets: sizes, cuts, and orders that left
// one price while an order of their size joined another price of the side.
class Census : public shasim::Observer {
 public:
  // What is remembered of a resting order from one packet to the next; side is 1 for asks and -1
  // for bids.
  struct Seen {
    int32_t qty, price;
    int side;
  };
  // Lists the orders now in both books by id and compares them with the list from this
  // instrument's previous packet. A new id has joined, a vanished id has left, and a known id with
  // a smaller quantity was cut. At the first packet the earlier list is empty, so every resting
  // order counts as joined.
  void OnPacket(const shasim::Instrument& inst,
                const shacap::Record&) override {
    biases[inst.code] = inst.cancel_bias;
    std::map<int64_t, Seen> now;
    auto walk = [&](const auto& book, int side) {
      for (const auto& kv : book)
        for (const shasim::RestingOrder& o : kv.second)
          now[o.id] = {o.qty, kv.first, side};
    };
    walk(inst.book.asks, 1);
    walk(inst.book.bids, -1);
    auto& before = seen[inst.code];
    std::vector<Seen> joined, left;
    for (const auto& kv : now) {
      auto it = before.find(kv.first);
      if (it == before.end()) {
        ++sizes;
        // A size is round when rounding leaves it as it is.
        if (shasim::RoundSize(inst.lot, kv.second.qty) == kv.second.qty)
          ++round;
        joined.push_back(kv.second);
      } else if (kv.second.qty < it->second.qty) {
        ++cut;
      }
    }
    for (const auto& kv : before)
      if (!now.count(kv.first)) left.push_back(kv.second);
    // Counts pairs, not orders: two arrivals and two departures of one size on one side, all at
    // different prices, add 4 to moved.
    for (const Seen& j : joined)
      for (const Seen& l : left)
        if (j.side == l.side && j.qty == l.qty && j.price != l.price) ++moved;
    // Makes this packet's list the one to compare with next time, without copying it.
    before.swap(now);
  }
  // Kept per instrument code, so orders of different instruments are never matched with each
  // other.
  std::map<int32_t, std::map<int64_t, Seen>> seen;
  std::map<int32_t, double> biases;
  int sizes = 0, round = 0, cut = 0, moved = 0;
};

shasim::Config Small() {
  shasim::Config c;
  c.seed = 21;
  c.stocks = 4;
  c.futures = 1;
  c.seconds = 900;
  c.own_rate = 0.05;
  return c;
}

TEST(SimRealism, RoundLotsMakeMostSizesRound) {
  Census plain, rounded;
  Simulate(Small(), &plain);
  shasim::Config c = Small();
  c.round_lots = 0.7;
  Simulate(c, &rounded);
  // Gives the shares below enough orders to mean something, and rules out a division by zero.
  ASSERT_GT(plain.sizes, 2000);
  ASSERT_GT(rounded.sizes, 2000);
  EXPECT_LT(plain.round * 1.0 / plain.sizes, 0.45);
  EXPECT_GT(rounded.round * 1.0 / rounded.sizes, 0.7);
}

TEST(SimRealism, PartialCancellationsFollowTheirChance) {
  shasim::Config none = Small(), many = Small();
  none.partial = 0;
  many.partial = 0.6;
  Census a, b;
  Simulate(none, &a);
  Simulate(many, &b);
  // Executions cut the head order too; cancellations add to that.
  EXPECT_GT(b.cut, 2 * a.cut + 100);
}

TEST(SimRealism, MixedGivesEachInstrumentItsOwnBiasWithinTheRange) {
  shasim::Config c = Small();
  c.stocks = 12;
  c.seconds = 60;
  c.cancel_at = shasim::CancelAt::kMixed;
  c.bias_lo = -0.9;
  c.bias_hi = 0.4;
  Census census;
  Simulate(c, &census);
  // 12 stocks and the one future from Small() make 13 instruments, each seen at least once.
  ASSERT_EQ(census.biases.size(), 13u);
  // Both start outside the permitted range on the far side, so the first bias replaces them both.
  double lo = 1, hi = -1;
  for (const auto& kv : census.biases) {
    EXPECT_GE(kv.second, -0.9);
    EXPECT_LE(kv.second, 0.4);
    lo = std::min(lo, kv.second);
    hi = std::max(hi, kv.second);
  }
  // Being within the range is not enough, as one shared value would pass too; the spread shows
  // that the instruments differ.
  EXPECT_GT(hi - lo, 0.5);
  Census legacy;
  Simulate(Small(), &legacy);
  // Without the mixed setting the bias has to be exactly 0, so the comparison needs no tolerance.
  for (const auto& kv : legacy.biases) EXPECT_EQ(kv.second, 0.0);
}

// An amendment shows in Census as an order leaving one price and one of equal size joining
// another, so the test compares the moved counts of two sessions that differ only in the amendment
// share.
TEST(SimRealism, AmendmentShareMovesOrdersBetweenPrices) {
  shasim::Config none = Small(), many = Small();
  none.amend = 0;
  none.own_rate = 0;  // the user's amendments move orders too
  many.amend = 0.1;
  many.own_rate = 0;
  Census a, b;
  Simulate(none, &a);
  Simulate(many, &b);
  // Steps that change nothing visible share a packet, so now and then a
  // cancellation and an arrival of one size look like a move.
  EXPECT_GT(b.moved, 3 * a.moved + 300);
}

}  // namespace
