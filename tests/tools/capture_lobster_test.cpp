// sha-capture from-lobster: real order-level data rebuilt into the book it
// describes, and into the quotes, trades and own-order calls a host would
// have made, with the true place of every own order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "capture/LobsterImport.h"
#include "formats/CaptureIo.h"
#include "formats/FlowStats.h"
#include "formats/HostLint.h"
#include "formats/LobsterFormat.h"
#include "sha.h"
#include "sha_gubun.h"
#include "support/TempDir.h"

namespace {

using shacap::Kind;

struct Imported {
  bool ok = false;
  std::string error;
  std::vector<shacap::Record> records;
  std::vector<shasim::TruthRow> truth;
  shacap::LobsterSummary summary;
  std::string stats;
};

// A file in memory, read as the importer reads a file.
std::FILE* Text(const std::string& s) {
  static std::vector<std::string> keep;  // fmemopen reads in place
  keep.push_back(s);
  return fmemopen(keep.back().empty() ? nullptr : &keep.back()[0],
                  keep.back().size(), "r");
}

Imported Import(const std::string& messages, const std::string& book,
                const shacap::LobsterOptions& o) {
  Imported r;
  std::FILE* m = Text(messages);
  std::FILE* b = book.empty() ? nullptr : Text(book);
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  shasim::TruthSink sink(&r.truth);
  shafmt::FlowStats stats;
  r.ok =
      shacap::ImportLobster(m, b, o, &w, &sink, &stats, &r.summary, &r.error);
  std::fclose(m);
  if (b) std::fclose(b);
  shacap::Reader reader(bytes.data(), bytes.size());
  shacap::ReadAll(&reader, &r.records);
  r.stats = stats.Render();
  return r;
}

std::string ReadPath(const std::string& path) {
  return shatest::ReadFile(path);
}

bool HaveSamples() {
  return shatest::FileExists(std::string(SHA_LOBSTER_DIR) + "/README.md");
}

// A quote's levels as "ask=P:Q,... bid=P:Q,...".
std::string Levels(const shacap::Record& r) {
  _sha_hoga_packet p;
  std::memcpy(&p, r.payload.data(), sizeof p);
  std::string a = "ask=", b = " bid=";
  for (const _sha_hoga_item& l : p.hoga) {
    if (l.medo_price)
      a +=
          std::to_string(l.medo_price) + ":" + std::to_string(l.medo_qty) + ",";
    if (l.mesu_price)
      b +=
          std::to_string(l.mesu_price) + ":" + std::to_string(l.mesu_qty) + ",";
  }
  return a + b;
}

SHA_REAL_INFO Event(const shacap::Record& r) {
  SHA_REAL_INFO e;
  std::memcpy(&e, r.payload.data(), sizeof e);
  return e;
}

// The kinds of the records, one letter each: c create, h quote, s trade,
// o sent, j accepted, r event.
std::string Kinds(const std::vector<shacap::Record>& rs) {
  static const std::pair<Kind, char> kLetters[] = {
      {Kind::kCreateByHandle, 'c'}, {Kind::kHoga, 'h'},  {Kind::kSise, 's'},
      {Kind::kOrder, 'o'},          {Kind::kJubsu, 'j'}, {Kind::kReal, 'r'}};
  std::string out;
  for (const shacap::Record& r : rs) {
    char letter = '?';
    for (const auto& l : kLetters) {
      if (l.first == r.kind) letter = l.second;
    }
    out += letter;
  }
  return out;
}

// The lines of a text, each with its line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from < text.size()) {
    const size_t nl = text.find('\n', from);
    out.push_back(text.substr(from, nl - from + 1));
    from = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

struct RealPair {
  const char* messages;
  const char* book;
  uint64_t rows;
};

// Every level the orderbook file shows that was inside its window a row
// before is rebuilt exactly, and so is the absence of any other price
// between them; a message left out is found.
TEST(LobsterImport, RebuiltBookEqualsEveryRowOfTheRealBookFiles) {
  if (!HaveSamples()) GTEST_SKIP() << "no samples in " << SHA_LOBSTER_DIR;
  const RealPair pairs[] = {
      {"MSFT_2012-06-21_34200000_37800000_message_50.csv",
       "MSFT_2012-06-21_34200000_37800000_orderbook_50.csv", 1000},
      {"TSLA_2015-01-07_34200000_57600000_message_10_SAMPLE.csv",
       "TSLA_2015-01-07_34200000_57600000_orderbook_10_SAMPLE.csv", 50},
  };
  for (const RealPair& p : pairs) {
    const std::string dir = std::string(SHA_LOBSTER_DIR) + "/";
    const std::string messages = ReadPath(dir + p.messages);
    const std::string book = ReadPath(dir + p.book);
    shacap::LobsterOptions o;
    o.depth =
        std::string(p.messages).find("_50") != std::string::npos ? 50 : 10;
    Imported r = Import(messages, book, o);
    ASSERT_TRUE(r.ok) << p.messages << ": " << r.error;
    EXPECT_EQ(r.summary.messages, p.rows) << p.messages;
    EXPECT_EQ(r.summary.book_rows, p.rows) << p.messages;
    EXPECT_EQ(r.summary.book_rows_differing, 0u)
        << p.messages << ": " << r.summary.first_difference;
    EXPECT_GT(r.summary.seed_levels, 0u) << p.messages;
    // Only prices new to the window are brought to the rows, now and then.
    EXPECT_LT(r.summary.book_levels_adjusted, p.rows / 4) << p.messages;
    EXPECT_GT(r.summary.own_orders, 0u) << p.messages;

    // Leave out a message that changes the book (its row stays): the next
    // row differs, and the rows after it are reconciled again.
    const std::vector<std::string> lines = Lines(messages);
    const std::vector<std::string> book_lines = Lines(book);
    ASSERT_EQ(book_lines.size(), lines.size());
    // A new order at a price the row before shows.
    size_t cut = lines.size() / 2;
    for (; cut < lines.size(); ++cut) {
      shafmt::LobsterMessage m;
      std::string why;
      ASSERT_TRUE(shafmt::ParseLobsterMessage(lines[cut], &m, &why)) << why;
      const std::string price = "," + std::to_string(m.price) + ",";
      if (m.type == shafmt::kLobsterNew &&
          book_lines[cut - 1].find(price) != std::string::npos)
        break;
    }
    ASSERT_LT(cut, lines.size());
    std::string broken;
    std::string broken_book;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i == cut) continue;
      broken += lines[i];
      broken_book += book_lines[i];
    }
    Imported bad = Import(broken, broken_book, o);
    ASSERT_TRUE(bad.ok) << bad.error;
    EXPECT_GE(bad.summary.book_rows_differing, 1u) << p.messages;
    // Rows count from 1; the row at the cut is the next message's.
    EXPECT_NE(bad.summary.first_difference.find("row " +
                                                std::to_string(cut + 1) + ":"),
              std::string::npos)
        << bad.summary.first_difference;
  }
}

// The AMZN sample, without a book file: a capture a host could have made
// (the lint names nothing, no quote crossed or locked), with own orders at
// every rank of the window, given up beyond the depth and filled.
TEST(LobsterImport, TheRealSampleMakesACaptureAHostCouldHaveMade) {
  if (!HaveSamples()) GTEST_SKIP() << "no samples in " << SHA_LOBSTER_DIR;
  const std::string messages =
      ReadPath(std::string(SHA_LOBSTER_DIR) +
               "/AMZN_2021-04-12_34200000_57600000_message_10.csv");
  shacap::LobsterOptions o;
  o.depth = 10;
  Imported r = Import(messages, "", o);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.summary.messages, 40674u);
  EXPECT_GT(r.summary.packets, 30000u);
  EXPECT_GT(r.summary.own_orders, 1000u);
  EXPECT_GT(r.summary.own_left_depth, 0u);
  EXPECT_GT(r.summary.unknown_events, 0u);
  shacap::HostLint lint;
  size_t fills = 0;
  for (const shacap::Record& rec : r.records) {
    lint.Check(rec);
    if (rec.kind == Kind::kReal &&
        std::string(Event(rec).gubun) == SHA_GUBUN_CHEGYUL)
      ++fills;
  }
  lint.Finish();
  // Without its starting book the sample keeps orders whose removal it
  // never sees; those an arriving order crosses go, so no quote crosses.
  EXPECT_EQ(lint.count(shacap::LintRule::kCrossedBook), 0u);
  EXPECT_EQ(lint.total(), 0u);
  EXPECT_GT(r.summary.stale_crossed, 0u);
  EXPECT_GT(fills, 100u);
  for (const shasim::TruthRow& t : r.truth) {
    ASSERT_LT(t.record, r.records.size());
    ASSERT_TRUE(shacap::IsPacket(r.records[t.record].kind)) << t.record;
    ASSERT_GT(t.own_qty, 0);
  }
}

// An order a message shows resting at its price crosses out what the book
// holds of the other side at or through that price: stale orders, an own
// one among them given up by the user before the quote.
TEST(LobsterImport, StaleOrdersOfTheOtherSideAreCrossedOut) {
  struct Case {
    const char* name;
    const char* messages;
    std::map<int64_t, int32_t> own;
    const char* kinds;
    const char* last_quote;
    uint64_t stale, own_crossed, unknown;
  } cases[] = {
      {"a bid locking a stale ask",
       "36000.0,1,1,100,500000,-1\n"
       "36000.0,1,2,50,500100,-1\n"
       "36001.0,1,3,30,500000,1\n",
       {}, "chh", "ask=5001:50, bid=5000:30,", 1, 0, 0},
      {"an ask crossing a stale bid",
       "36000.0,1,1,100,499000,1\n"
       "36000.0,1,2,50,498000,1\n"
       "36001.0,1,3,30,498500,-1\n",
       {}, "chh", "ask=4985:30, bid=4980:50,", 1, 0, 0},
      {"an own bid among two stale prices",
       "36000.0,1,1,100,499000,1\n"  // own
       "36000.0,1,2,40,499000,1\n"
       "36000.0,1,4,20,499500,1\n"
       "36000.0,1,5,10,498000,1\n"
       "36001.0,1,3,30,499000,-1\n",  // locks 49.90, crosses 49.95
       {{1, 1001}}, "cojrhojrh", "ask=4990:30, bid=4980:10,", 3, 1, 0},
      {"an execution of an unseen ask at a stale bid",
       "36000.0,1,1,100,500000,1\n"
       "36000.0,1,2,10,499000,1\n"
       "36001.0,4,9,10,500000,-1\n",
       {}, "chh", "ask= bid=4990:10,", 1, 0, 1},
      {"a deletion of an unseen bid at a stale ask",
       "36000.0,1,1,100,500000,-1\n"
       "36001.0,3,9,10,500100,1\n",
       {}, "chh", "ask= bid=", 1, 0, 1},
      {"a bid below the best ask",
       "36000.0,1,1,100,500000,-1\n"
       "36001.0,1,2,30,499900,1\n",
       {}, "chh", "ask=5000:100, bid=4999:30,", 0, 0, 0},
  };
  for (const Case& c : cases) {
    shacap::LobsterOptions o;
    o.own_from_ids = true;
    o.own_ids = c.own;
    Imported r = Import(c.messages, "", o);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(Kinds(r.records), c.kinds) << c.name;
    EXPECT_EQ(Levels(r.records.back()), c.last_quote) << c.name;
    EXPECT_EQ(r.summary.stale_crossed, c.stale) << c.name;
    EXPECT_EQ(r.summary.own_crossed, c.own_crossed) << c.name;
    EXPECT_EQ(r.summary.own_left_depth, 0u) << c.name;
    EXPECT_EQ(r.summary.unknown_events, c.unknown) << c.name;
    shacap::HostLint lint;
    for (const shacap::Record& rec : r.records) lint.Check(rec);
    lint.Finish();
    EXPECT_EQ(lint.total(), 0u) << c.name;
    if (c.own.empty()) continue;
    // The give-up: the whole order, confirmed cancelled before the quote,
    // and no truth row of it after.
    const size_t give_up = r.records.size() - 2;
    const SHA_REAL_INFO e = Event(r.records[give_up]);
    EXPECT_EQ(std::string(e.gubun), SHA_GUBUN_HWAKIN) << c.name;
    EXPECT_EQ(e.order_gubun, 4) << c.name;
    EXPECT_EQ(e.org_ord_no, 1001) << c.name;
    EXPECT_EQ(e.order_qty, 100) << c.name;
    EXPECT_EQ(e.che_remn_qty, 0) << c.name;
    for (const shasim::TruthRow& t : r.truth)
      EXPECT_LT(t.record, give_up) << c.name;
  }
}

// Orders released at one time queue by their ids; later ones queue behind;
// the seed stands ahead of all of them as one anonymous order.
TEST(LobsterImport, QueuesByTimeThenByIdBehindTheSeed) {
  shacap::LobsterOptions o;
  o.own_from_ids = true;
  o.own_ids = {{20, 1001}};
  const std::string book =
      "1010000,100,1000000,350\n"
      "1010000,100,1000000,370\n"
      "1010000,100,1000000,380\n"
      "1010000,100,1000000,280\n";
  const std::string messages =
      "34200.5,1,20,50,1000000,1\n"
      "34200.5,1,12,20,1000000,1\n"
      "34201.0,1,8,10,1000000,1\n"
      "34202.0,3,77,100,1000000,1\n";
  o.depth = 1;
  Imported r = Import(messages, book, o);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.summary.book_rows_differing, 0u) << r.summary.first_difference;
  // A cancellation on an id never seen comes off the seed.
  EXPECT_EQ(r.summary.unknown_events, 1u);
  EXPECT_EQ(r.summary.unseen_qty, 0u);
  ASSERT_EQ(Kinds(r.records), "cojrhhh");
  EXPECT_EQ(Levels(r.records[4]), "ask=10100:100, bid=10000:370,");
  EXPECT_EQ(Levels(r.records[6]), "ask=10100:100, bid=10000:280,");
  struct Want {
    uint64_t record;
    int64_t ahead;
    int32_t orders;
  } want[] = {{4, 300 + 20, 2}, {5, 320, 2}, {6, 220, 2}};
  ASSERT_EQ(r.truth.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.truth[i].record, want[i].record);
    EXPECT_EQ(r.truth[i].ord_no, 1001);
    EXPECT_EQ(r.truth[i].price, 10000);
    EXPECT_EQ(r.truth[i].qty_ahead, want[i].ahead) << i;
    EXPECT_EQ(r.truth[i].orders_ahead, want[i].orders) << i;
    EXPECT_EQ(r.truth[i].own_qty, 50);
  }
}

// The calls a host makes for its own order: sent and accepted, one trade
// per price and then the own execution, cancellations confirmed before the
// quote that shows them, and a give-up once the order is beyond the depth.
TEST(LobsterImport, OwnOrdersAreDrivenThroughTheHostCalls) {
  shacap::LobsterOptions o;
  o.own_from_ids = true;
  o.own_ids = {{1, 1001}, {3, 1002}};
  o.depth = 2;
  const std::string messages =
      "36000.0,1,1,100,500000,-1\n"  // own sell 100 at 50.00
      "36000.0,1,2,40,500000,-1\n"   // behind it
      "36000.0,1,3,30,499000,1\n"    // own buy 30 at 49.90
      "36001.0,4,1,60,500000,-1\n"   // two fills at 50.00,
      "36001.0,4,2,40,500000,-1\n"   // one trade packet
      "36001.0,2,1,15,500000,-1\n"   // own partial cancellation
      "36002.0,1,4,10,499500,1\n"    // two better bids push the own
      "36002.0,1,5,10,499700,1\n"    // buy to rank 3: given up
      "36003.0,3,3,30,499000,1\n";   // its deletion is the user's
  Imported r = Import(messages, "", o);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Kinds(r.records), "cojrojrhsrojrhojrh");
  EXPECT_EQ(r.summary.own_left_depth, 1u);
  EXPECT_EQ(r.summary.unknown_events, 0u);
  const SHA_REAL_INFO accepted = Event(r.records[3]);
  EXPECT_EQ(std::string(accepted.gubun), SHA_GUBUN_JUBSU);
  EXPECT_EQ(accepted.ord_no, 1001);
  EXPECT_EQ(accepted.price, 5000);
  EXPECT_EQ(accepted.order_qty, 100);
  EXPECT_EQ(std::string(accepted.buy_sell_tp), "1");
  EXPECT_EQ(accepted.rcv_time, 100000);
  EXPECT_EQ(Event(r.records[1]).org_ord_no, -1);
  _sha_sise_packet trade;
  std::memcpy(&trade, r.records[8].payload.data(), sizeof trade);
  EXPECT_EQ(trade.price, 5000);
  EXPECT_EQ(trade.vol, 100);
  EXPECT_EQ(trade.time, 100001);
  const SHA_REAL_INFO fill = Event(r.records[9]);
  EXPECT_EQ(std::string(fill.gubun), SHA_GUBUN_CHEGYUL);
  EXPECT_EQ(fill.ord_no, 1001);
  EXPECT_EQ(fill.che_qty, 60);
  EXPECT_EQ(fill.che_remn_qty, 40);
  const SHA_REAL_INFO cut = Event(r.records[12]);
  EXPECT_EQ(std::string(cut.gubun), SHA_GUBUN_HWAKIN);
  EXPECT_EQ(cut.order_gubun, 4);
  EXPECT_EQ(cut.org_ord_no, 1001);
  EXPECT_EQ(cut.order_qty, 15);
  EXPECT_EQ(cut.che_remn_qty, 25);
  EXPECT_EQ(Levels(r.records[13]), "ask=5000:25, bid=4990:30,");
  const SHA_REAL_INFO gave_up = Event(r.records[16]);
  EXPECT_EQ(gave_up.org_ord_no, 1002);
  EXPECT_EQ(gave_up.order_qty, 30);
  EXPECT_EQ(Levels(r.records[17]), "ask=5000:25, bid=4997:10,4995:10,");
  // After every packet, every own order resting; none beyond the give-up.
  for (const shasim::TruthRow& t : r.truth) {
    EXPECT_EQ(t.code, shacap::kLobsterCode);
    if (t.ord_no == 1002) {
      EXPECT_LT(t.record, 16u);
    }
  }
  ASSERT_EQ(r.truth.size(), 2u + 2 + 2 + 1);
  EXPECT_EQ(r.truth[2].ord_no, 1001);  // after the trade
  EXPECT_EQ(r.truth[2].own_qty, 40);
  EXPECT_EQ(r.truth[2].qty_ahead, 0);
}

// Which real orders play own orders: every Nth eligible one, at the ranks
// asked for, from the time asked for, while fewer than the most allowed are
// open.
TEST(LobsterImport, SamplesEveryNthEligibleOrder) {
  std::string messages;
  for (int i = 1; i <= 12; ++i) {
    // Bids one cent apart, each new one the best: rank 1 on arrival.
    messages += "36000." + std::to_string(i) + ",1," + std::to_string(i) +
                ",100," + std::to_string(1000000 + 100 * i) + ",1\n";
  }
  messages += "36001.0,1,50,100,1000000,1\n";  // rank 13: never eligible
  struct Case {
    int every, lo, hi, max;
    int32_t from;
    size_t own;
  } cases[] = {{3, 1, 10, 10, 0, 4},     {1, 1, 10, 2, 0, 2},
               {1, 2, 10, 10, 0, 0},     {0, 1, 10, 10, 0, 0},
               {5, 1, 1, 10, 0, 2},      {1, 1, 10, 20, 100001, 0},
               {1, 1, 20, 20, 100001, 1}};
  for (const Case& c : cases) {
    shacap::LobsterOptions o;
    o.depth = 50;
    o.own_every = c.every;
    o.own_level_lo = c.lo;
    o.own_level_hi = c.hi;
    o.own_max = c.max;
    o.own_from = c.from;
    Imported r = Import(messages, "", o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.summary.own_orders, c.own) << c.every << " " << c.lo;
  }
}

struct HiddenCase {
  bool trades;
  const char* kinds;
};

// Hidden and cross executions show in no level; printed, they are trades.
TEST(LobsterImport, HiddenExecutionsPrintOnlyWhenAsked) {
  const std::string messages =
      "36000.0,1,1,100,500000,-1\n"
      "36001.0,5,0,25,499950,1\n"
      "36002.0,6,-1,500,499950,1\n"
      "36003.0,7,0,0,-1,-1\n";
  const HiddenCase cases[] = {{false, "ch"}, {true, "chshsh"}};
  for (const HiddenCase& c : cases) {
    shacap::LobsterOptions o;
    o.hidden_trades = c.trades;
    Imported r = Import(messages, "", o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Kinds(r.records), c.kinds);
    if (!c.trades) continue;
    _sha_sise_packet t;
    std::memcpy(&t, r.records[2].payload.data(), sizeof t);
    EXPECT_EQ(t.price, 5000);  // 49.995 rounds half up to the cent
    EXPECT_EQ(t.vol, 25);
  }
}

// Events on ids the book does not hold change nothing it shows; an
// execution of quantity never seen prints no trade.
TEST(LobsterImport, EventsOnUnknownIdsChangeNothingShown) {
  const std::string messages =
      "36000.0,1,1,100,500000,-1\n"
      "36001.0,3,9,100,500000,-1\n"
      "36001.0,2,9,10,500000,-1\n"
      "36001.0,4,9,30,500000,-1\n"
      "36002.0,1,1,100,500100,-1\n";
  Imported r = Import(messages, "", shacap::LobsterOptions());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Kinds(r.records), "ch");
  EXPECT_EQ(r.summary.unknown_events, 4u);  // the repeated id counts too
  EXPECT_EQ(r.summary.unseen_qty, 140u);
}

TEST(LobsterImport, FaultsNameTheirLine) {
  struct Case {
    const char* messages;
    const char* book;
    const char* error;
  } cases[] = {
      {"36000.0,1,1,100,500000,-1\nx,1,1,1,1,1\n", "",
       "messages line 2: bad time \"x\""},
      {"36000.0,9,1,100,500000,-1\n", "", "messages line 1: bad type \"9\""},
      {"36000.0,1,1,100,500000\n", "",
       "messages line 1: expected 6 columns, found 5"},
      {"36000.0,1,1,100,500000,0\n", "",
       "messages line 1: bad direction \"0\""},
      {"36000.0,1,1,100,50000000000,1\n", "",
       "messages line 1: bad price \"50000000000\""},
      {"36000.0,1,1,100,500000,1\n36001.0,1,2,100,500000,1\n",
       "500100,10,500000,100\n", "orderbook line 2: missing"},
      {"36000.0,1,1,100,500000,1\n", "500100,10,500000\n",
       "orderbook line 1: expected 4 columns, found 3"},
      {"36000.0,3,1,100,0,1\n", "", "messages line 1: price out of range"},
      {"36000.0,1,1,100,3000000000,1\n", "",
       "messages line 1: price out of range"},
      {"36000.0,1,1,100,500000,1\n", "3000000000,10,500000,100\n",
       "orderbook line 1: price out of range"},
  };
  for (const Case& c : cases) {
    shacap::LobsterOptions o;
    o.depth = 1;
    Imported r = Import(c.messages, c.book, o);
    EXPECT_FALSE(r.ok) << c.messages;
    EXPECT_EQ(r.error, c.error);
  }
}

// The figures the statistics give on a small session, by their names.
TEST(LobsterImport, StatisticsAreMeasuredOnTheRebuiltBook) {
  const std::string messages =
      "36000.0,1,1,100,500000,-1\n"
      "36000.0,1,2,100,500000,-1\n"
      "36000.0,1,3,100,500000,-1\n"
      "36000.0,1,4,17,500100,-1\n"
      "36001.0,3,3,100,500000,-1\n"  // the back of three
      "36002.0,3,4,17,500100,-1\n"   // alone
      "36003.0,2,1,50,500000,-1\n"   // partial, the front of two
      "36004.0,4,1,50,500000,-1\n"   // one trade, two orders filled
      "36004.0,4,2,10,500000,-1\n";
  shacap::LobsterOptions o;
  o.own_every = 0;
  Imported r = Import(messages, "", o);
  ASSERT_TRUE(r.ok) << r.error;
  const char* want[] = {"cancellations 3\n",
                        "alone_at_price 0.3333\n",
                        "mean_queue_at_cancel 2.500\n",
                        "place_front 0.5000\n",
                        "place_middle 0.0000\n",
                        "place_back 0.5000\n",
                        "partial_share 0.3333\n",
                        "orders 4\n",
                        "size_median 100\n",
                        "size_p10 17\n",
                        "size_exactly_100 0.7500\n",
                        "trade_packets 1\n",
                        "fills_per_trade 2.000\n",
                        "trades_one_fill 0.0000\n"};
  for (const char* w : want) EXPECT_NE(r.stats.find(w), std::string::npos) << w;
}

}  // namespace
