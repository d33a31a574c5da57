/*
 * Checks the market simulator from inside a run and from the files it leaves. Most tests fill a
 * Config, let Simulator::Run write a capture into a byte buffer, and then either compare each
 * packet with the live queues through an observer or read the records back and replay the
 * own-order events in record order. Ground-truth rows are matched to the records they name during
 * that replay. Every test builds its own simulator and buffers, so none depends on another having
 * run. The price-step test and the test of the truth file's reader need no session at all.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/LogTexts.h"
#include "formats/CaptureIo.h"
#include "sha.h"
#include "sim/Simulator.h"

namespace {

using shacap::Kind;

struct TickCase {
  shasim::Market market;
  int32_t price, up, down;
};

TEST(SimTicks, PricesStepAcrossTheBands) {
  using shasim::Market;
  // At a band's edge the step up is that of the band starting there and the step down that of the
  // band below. A stock at 2000 goes up by 5 to 2005 but down by 1 to 1999, and one at 5000 goes
  // up by 10 and down by 5.
  const TickCase cases[] = {
      {Market::kStock, 1999, 2000, 1998},
      {Market::kStock, 2000, 2005, 1999},
      {Market::kStock, 4995, 5000, 4990},
      {Market::kStock, 5000, 5010, 4995},
      {Market::kStock, 20000, 20050, 19990},
      {Market::kStock, 50000, 50100, 49950},
      {Market::kStock, 200000, 200500, 199900},
      {Market::kStock, 500000, 501000, 499500},
      {Market::kFutures, 35000, 35005, 34995},
      {Market::kOptions, 999, 1000, 998},
      {Market::kOptions, 1000, 1005, 999},
  };
  for (const TickCase& c : cases) {
    EXPECT_EQ(shasim::PriceUp(c.market, c.price), c.up) << c.price;
    EXPECT_EQ(shasim::PriceDown(c.market, c.price), c.down) << c.price;
    EXPECT_TRUE(shasim::OnGrid(c.market, c.up));
    EXPECT_TRUE(shasim::OnGrid(c.market, c.down));
  }
  // From 2000 the stock step is 5, so 2001 falls between the valid prices 2000 and 2005.
  EXPECT_FALSE(shasim::OnGrid(Market::kStock, 2001));
}

// Turns a clock time written as the digits HHMMSS into seconds since midnight: 93015 gives 9 *
// 3600 + 30 * 60 + 15 = 34215.
int64_t Secs(int32_t t) {
  return t / 10000 * 3600 + t / 100 % 100 * 60 + t % 100;
}

// Checks every packet against the simulator's own queues at the moment it
// was emitted.
class QueueCheck : public shasim::Observer {
 public:
  // A failed ASSERT leaves only this call, not the run. The packet is counted before any check can
  // return, so the total still matches the summary's after a failure. Trade packets return early;
  // the book and the own orders are compared on quote packets only.
  void OnPacket(const shasim::Instrument& inst,
                const shacap::Record& rec) override {
    ++packets;
    const uint8_t* p = rec.payload.data();
    int32_t code, time;
    std::memcpy(&code, p, 4);
    std::memcpy(&time, p + 4, 4);
    ASSERT_EQ(code, inst.code);
    ASSERT_GE(time % 100, 0);
    ASSERT_LT(time % 100, 60);
    ASSERT_LT(time / 100 % 100, 60);
    ASSERT_GE(Secs(time), last_secs[code]) << "time went back";
    last_secs[code] = Secs(time);
    if (rec.kind == Kind::kSise || rec.kind == Kind::kFoSise) {
      int32_t price, vol;
      // The two trade layouts differ: the futures and options packet has price and volume four
      // bytes further on than the stock one.
      if (rec.kind == Kind::kSise) {
        std::memcpy(&price, p + 8, 4);
        std::memcpy(&vol, p + 12, 4);
      } else {
        std::memcpy(&price, p + 12, 4);
        std::memcpy(&vol, p + 16, 4);
      }
      // The comparison is strict, so a repeated trade packet fails, and so does a first trade with
      // volume 0, because an unseen code starts at 0 in the map.
      ASSERT_GT(vol, last_vol[code]) << "a trade raises the volume";
      ASSERT_EQ(vol, inst.cum_vol);
      ASSERT_TRUE(shasim::OnGrid(inst.market, price));
      last_vol[code] = vol;
      ++trades;
      return;
    }
    _sha_hoga_item levels[10];
    std::memcpy(levels, p + (rec.kind == Kind::kHoga ? 12 : 20), sizeof levels);
    // Futures and options show five levels, yet their packet has room for ten; the prices of the
    // unused five must be zero.
    int shown = inst.fo() ? 5 : 10;
    auto ask = inst.book.asks.begin();
    auto bid = inst.book.bids.begin();
    for (int i = 0; i < 10; ++i) {
      if (i >= shown) {
        EXPECT_EQ(levels[i].medo_price, 0);
        EXPECT_EQ(levels[i].mesu_price, 0);
        continue;
      }
      // Both sides are walked in step with the packet, so level i must be the i-th queue of the
      // book. The two end checks come first because the lines below dereference the iterators;
      // they also require the book to hold at least as many prices a side as are shown.
      ASSERT_NE(ask, inst.book.asks.end());
      ASSERT_NE(bid, inst.book.bids.end());
      EXPECT_EQ(levels[i].medo_price, ask->first);
      EXPECT_EQ(levels[i].medo_qty, shasim::Book::Total(ask->second));
      EXPECT_EQ(levels[i].mesu_price, bid->first);
      EXPECT_EQ(levels[i].mesu_qty, shasim::Book::Total(bid->second));
      EXPECT_FALSE(ask->second.empty());
      EXPECT_TRUE(shasim::OnGrid(inst.market, ask->first));
      EXPECT_TRUE(shasim::OnGrid(inst.market, bid->first));
      for (const auto& o : ask->second) EXPECT_GT(o.qty, 0);
      ++ask;
      ++bid;
    }
    EXPECT_GT(levels[0].medo_price, levels[0].mesu_price) << "crossed book";
    int32_t vol;
    std::memcpy(&vol, p + (rec.kind == Kind::kHoga ? 184 : 16), 4);
    EXPECT_EQ(vol, inst.cum_vol);
    // Own orders rest in their queues exactly once, with their quantity.
    for (const shasim::OwnOrder& o : inst.own) {
      // A positive side means the order rests among the asks, a negative one among the bids. The
      // pointer stays null when that side has no queue at the order's price, which fails the test
      // before the queue is read.
      const shasim::Queue* q = nullptr;
      if (o.side > 0 && inst.book.asks.count(o.price))
        q = &inst.book.asks.at(o.price);
      if (o.side < 0 && inst.book.bids.count(o.price))
        q = &inst.book.bids.at(o.price);
      ASSERT_NE(q, nullptr) << "own order " << o.ord_no << " not queued";
      int found = 0;
      for (const auto& r : *q) {
        if (r.own == o.ord_no) {
          ++found;
          EXPECT_EQ(r.qty, o.qty);
        }
      }
      EXPECT_EQ(found, 1);
    }
    ++quotes;
  }
  // Keyed by instrument code, since each instrument has its own clock and volume. Everything here
  // accumulates, so an observer serves one run: in a second one the time would appear to go back
  // and the packet count would be too high.
  std::map<int32_t, int64_t> last_secs;
  std::map<int32_t, int32_t> last_vol;
  int packets = 0, trades = 0, quotes = 0;
};

// The session several tests share. Their minimum counts of trades, quotes and checks depend on
// these figures, so a shorter or quieter session can fail them without any fault in the packets.
shasim::Config Small(uint64_t seed) {
  shasim::Config c;
  c.seed = seed;
  c.stocks = 2;
  c.futures = 1;
  c.options = 1;
  c.seconds = 600;
  c.own_rate = 0.05;
  return c;
}

TEST(SimTruth, QueuesReproduceEveryPacket) {
  struct Setting {
    shasim::CancelAt cancel;
    double round_lots;
  };
  // The queue rules must hold wherever in a queue cancellations strike, so each placement gets a
  // run of its own with the same seed.
  for (const Setting& k : {Setting{shasim::CancelAt::kHead, 0},
                           Setting{shasim::CancelAt::kUniform, 0},
                           Setting{shasim::CancelAt::kBack, 0},
                           Setting{shasim::CancelAt::kMixed, 0.6}}) {
    shasim::Config c = Small(3);
    c.cancel_at = k.cancel;
    c.round_lots = k.round_lots;
    std::vector<uint8_t> bytes;
    shacap::Writer w(&bytes);
    std::vector<shasim::TruthRow> rows;
    shasim::TruthSink sink(&rows);
    QueueCheck check;
    shasim::Summary s = shasim::Simulator(c).Run(&w, &sink, &check);
    EXPECT_EQ(static_cast<uint64_t>(check.packets), s.packets);
    EXPECT_GT(check.trades, 100);
    EXPECT_GT(check.quotes, 1000);
    EXPECT_GT(s.own_orders, 10u);
    EXPECT_EQ(rows.size(), s.truth_rows);
  }
}

// Replays the capture's own-order events and checks each truth row against
// the packet it follows: the order is live, and what stands ahead of it plus
// itself fits in what the packet displays at its price.
TEST(SimTruth, TruthRowsAgreeWithThePacketsAndEvents) {
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  std::vector<shasim::TruthRow> rows;
  shasim::TruthSink sink(&rows);
  shasim::Simulator(Small(5)).Run(&w, &sink);
  shacap::Reader reader(bytes.data(), bytes.size());
  std::vector<shacap::Record> recs;
  ASSERT_TRUE(shacap::ReadAll(&reader, &recs)) << reader.error();
  std::map<int32_t, int32_t> live;  // ord_no -> remaining from events
  size_t next = 0;
  int checked = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    const shacap::Record& r = recs[i];
    if (r.kind == Kind::kReal) {
      SHA_REAL_INFO e;
      std::memcpy(&e, r.payload.data(), sizeof e);
      std::string g(e.gubun);
      if (g == sha::text::kGubunJubsu) live[e.ord_no] = e.order_qty;
      if (g == sha::text::kGubunChegyul) {
        live[e.ord_no] -= e.che_qty;
        EXPECT_EQ(live[e.ord_no], e.che_remn_qty);
        if (live[e.ord_no] == 0) live.erase(e.ord_no);
      }
      if (g == sha::text::kGubunHwakin) {
        // The remainder must be taken before the erase forgets the old order. Cancelling 4 of 10
        // puts the old number back with 6, and cancelling all 10 leaves nothing; an amendment
        // lists the new number with its quantity instead.
        int32_t left = live[e.org_ord_no] - e.order_qty;
        live.erase(e.org_ord_no);
        if (e.order_gubun == SHA_ORDER_AMEND)
          live[e.ord_no] = e.order_qty;
        else if (left > 0)
          live[e.org_ord_no] = left;
      }
    }
    // Runs after the record's own event has been applied. Rows must come in record order: one that
    // is out of order or names a record past the end stops the advance for good, and the final
    // check on next reports it.
    while (next < rows.size() && rows[next].record == i) {
      const shasim::TruthRow& t = rows[next++];
      ASSERT_TRUE(shacap::IsPacket(r.kind));
      ASSERT_TRUE(live.count(t.ord_no))
          << "truth for a dead order " << t.ord_no;
      // Each order ahead holds at least one unit, so three orders ahead mean a quantity of three
      // or more.
      EXPECT_GE(t.qty_ahead, t.orders_ahead);
      // A trade's executions of own orders are reported right after it.
      EXPECT_LE(t.own_qty, live[t.ord_no]);
      // After a trade the row may already be lower than the events say: with 10 live and 3 just
      // filled it shows 7. By the next quote the executions have been reported, so the two must be
      // equal.
      if (r.kind == Kind::kHoga || r.kind == Kind::kFoHoga) {
        EXPECT_EQ(t.own_qty, live[t.ord_no]);
        _sha_hoga_item lv[10];
        std::memcpy(lv, r.payload.data() + (r.kind == Kind::kHoga ? 12 : 20),
                    sizeof lv);
        for (const auto& l : lv) {
          // Stays at -1 when this level does not show the order's price, so orders resting outside
          // the displayed levels are skipped. With 40 ahead and 10 of its own, the price must
          // display at least 50; more means quantity queued behind.
          int32_t shown = l.medo_price == t.price   ? l.medo_qty
                          : l.mesu_price == t.price ? l.mesu_qty
                                                    : -1;
          if (shown >= 0) {
            EXPECT_LE(t.qty_ahead + t.own_qty, shown);
            ++checked;
          }
        }
      }
    }
  }
  EXPECT_EQ(next, rows.size());
  EXPECT_GT(checked, 500);
}

// With the host's own calls, every order the user sends comes as
// sha_set_order, and every acceptance or confirmation as sha_set_jubsu right
// before its event; with split fills, an own fill may come as two
// executions in one second, each carrying the remaining quantity after it.
TEST(SimTruth, HostCallsAndSplitFillsComeAsAHostReportsThem) {
  shasim::Config c = Small(5);
  c.own_split_fills = 0.5;
  c.host_order_calls = true;
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  shasim::Simulator(c).Run(&w, nullptr);
  shacap::Reader reader(bytes.data(), bytes.size());
  std::vector<shacap::Record> recs;
  ASSERT_TRUE(shacap::ReadAll(&reader, &recs)) << reader.error();
  // Only for order, acceptance and event records, whose payload is a SHA_REAL_INFO; the copy does
  // not check the kind or the length.
  auto event = [&](size_t i) {
    SHA_REAL_INFO e;
    std::memcpy(&e, recs[i].payload.data(), sizeof e);
    return e;
  };
  std::map<int32_t, int32_t> live;  // ord_no -> remaining from events
  std::map<int32_t, int32_t> last_fill_time;
  int sent = 0, accepted = 0, same_second_fills = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].kind == Kind::kOrder) ++sent;
    if (recs[i].kind == Kind::kJubsu) ++accepted;
    if (recs[i].kind != Kind::kReal) continue;
    const SHA_REAL_INFO e = event(i);
    const std::string g(e.gubun);
    const bool fresh = g == sha::text::kGubunJubsu;
    const bool confirmed = g == sha::text::kGubunHwakin;
    if (fresh || confirmed) {
      // Guards the two look-backs below, as the unsigned index would wrap. The expected run is the
      // order at i - 2, its acceptance at i - 1 and the event at i, the last two with identical
      // payloads.
      ASSERT_GE(i, 2u);
      ASSERT_EQ(recs[i - 1].kind, Kind::kJubsu) << "record " << i;
      ASSERT_EQ(recs[i - 2].kind, Kind::kOrder) << "record " << i;
      EXPECT_EQ(recs[i - 1].payload, recs[i].payload);
      const SHA_REAL_INFO s = event(i - 2);
      EXPECT_EQ(s.ord_no, e.ord_no);
      EXPECT_EQ(s.org_ord_no, fresh ? -1 : e.org_ord_no);
      EXPECT_EQ(s.che_remn_qty, e.order_qty);
    } else if (g == sha::text::kGubunGeobu) {
      ASSERT_EQ(recs[i - 1].kind, Kind::kOrder) << "a refusal is not accepted";
    }
    if (fresh) live[e.ord_no] = e.order_qty;
    if (confirmed) {
      const int32_t left = live[e.org_ord_no] - e.order_qty;
      live.erase(e.org_ord_no);
      if (e.order_gubun == 3)
        live[e.ord_no] = e.order_qty;
      else if (left > 0)
        live[e.org_ord_no] = left;
    }
    if (g == sha::text::kGubunChegyul) {
      // A split fill has to count down part by part: 10 live filled by 4 and then 2 must report 6
      // remaining, then 4. Two parts both reporting the final 4 would fail at the first.
      live[e.ord_no] -= e.che_qty;
      EXPECT_GT(e.che_qty, 0);
      EXPECT_EQ(live[e.ord_no], e.che_remn_qty);
      // Counts a fill only when the same order's previous fill has the same time, so a pair adds
      // one, not two.
      auto at = last_fill_time.find(e.ord_no);
      if (at != last_fill_time.end() && at->second == e.rcv_time)
        ++same_second_fills;
      last_fill_time[e.ord_no] = e.rcv_time;
      if (live[e.ord_no] == 0) live.erase(e.ord_no);
    }
  }
  // Holds only if some orders sent got no acceptance, as refused ones do not.
  EXPECT_GT(sent, accepted);
  EXPECT_GT(accepted, 100);
  EXPECT_GT(same_second_fills, 20);
}

TEST(SimTruth, SameSeedSameSessionOtherSeedOtherSession) {
  // Compares whole captures byte by byte, so anything but the seed reaching the stream, such as
  // the clock or state left by an earlier run, breaks the first expectation.
  auto run = [](uint64_t seed) {
    std::vector<uint8_t> bytes;
    shacap::Writer w(&bytes);
    shasim::Simulator(Small(seed)).Run(&w, nullptr);
    return bytes;
  };
  EXPECT_EQ(run(11), run(11));
  EXPECT_NE(run(11), run(12));
}

TEST(SimTruth, PricesTravelMoreThanThirtyTicksOverALongSession) {
  shasim::Config c;
  c.stocks = 1;
  c.futures = 0;
  c.seconds = 6 * 3600;
  c.events_per_second = 0.5;
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  shasim::Summary s = shasim::Simulator(c).Run(&w, nullptr);
  // A range above 30 ticks means the prices cannot all fit in one fixed window of that width.
  EXPECT_GT(s.widest_range_ticks, 30);
}

// Rows as the writer prints them come back exactly; rows spaced another
// way are still read; a line is what a 256-byte fgets gives, so an
// overlong one is read in pieces and its second piece is a bad row.
TEST(SimTruth, FileReaderReadsWhatTheWriterWroteAndWhatScanfWould) {
  struct Case {
    const char* name;
    std::string body;  // after the header line
    std::vector<shasim::TruthRow> rows;
    std::string error;
  };
  const std::string header =
      "record code ord_no price qty_ahead orders_ahead own_qty\n";
  const Case cases[] = {
      {"written rows",
       "0 10000010 1001 5000 0 0 10\n"
       "123456789012345678 -5 -6 -7 -8000000000 -9 -10\n",
       {{0, 10000010, 1001, 5000, 0, 0, 10},
        {123456789012345678ull, -5, -6, -7, -8000000000ll, -9, -10}},
       ""},
      {"other spacing and signs", "  1\t2  +3 4 5 6 7 trailing\n7 6 5 4 3 2 1",
       {{1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}},
       ""},
      {"overlong line", "1 2 3 4 5 6 7" + std::string(300, ' ') + "\n",
       {{1, 2, 3, 4, 5, 6, 7}},
       "line 3: bad ground-truth row"},
      {"bad row", "1 2 3 4 5 6 7\n1 2 x 4 5 6 7\n",
       {{1, 2, 3, 4, 5, 6, 7}},
       "line 3: bad ground-truth row"},
  };
  for (const Case& c : cases) {
    // A copy of its own, because fmemopen wants a writable buffer, and one that must outlive the
    // stream reading from it.
    std::string text = header + c.body;
    std::FILE* f = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(f, nullptr);
    shasim::TruthSource source(f);
    std::vector<shasim::TruthRow> got;
    shasim::TruthRow row;
    while (source.Next(&row)) got.push_back(row);
    // The test closes the stream, so the source must not, and error() has to work after the close.
    // Next returns false both at the end and at a bad row; only error() tells them apart.
    std::fclose(f);
    EXPECT_EQ(source.error(), c.error) << c.name;
    // Stops here on a wrong count, since the loop indexes the expected rows by the position of
    // those read.
    ASSERT_EQ(got.size(), c.rows.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      const shasim::TruthRow& a = got[i];
      const shasim::TruthRow& b = c.rows[i];
      EXPECT_TRUE(a.record == b.record && a.code == b.code &&
                  a.ord_no == b.ord_no && a.price == b.price &&
                  a.qty_ahead == b.qty_ahead &&
                  a.orders_ahead == b.orders_ahead && a.own_qty == b.own_qty)
          << c.name << " row " << i;
    }
  }
}

}  // namespace
