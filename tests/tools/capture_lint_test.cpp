// The calls a new host gets wrong, found in captures by record offset.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture/CaptureText.h"
#include "formats/HostLint.h"
#include "sim/Simulator.h"
#include "support/TempDir.h"

namespace {

using shacap::LintRule;

// An acceptance given to sha_set_jubsu or sha_set_order while sha_set_real never gets it, before
// or after, and no miche list brings the order.
constexpr LintRule kAccept = LintRule::kAcceptanceOutsideReal;
// A trade whose vol is below the total already known for its code. An equal vol is a repeat, not a
// step back.
constexpr LintRule kBack = LintRule::kVolumeBackwards;
// A watch opened on a code that has a module but no quote yet. Without a module the rule stays
// silent.
constexpr LintRule kWatch = LintRule::kWatchBeforeFirstQuote;
// An order event whose ord_no is 0, or a confirmation whose number is already taken by an order or
// an earlier event.
constexpr LintRule kNumber = LintRule::kOrderNumber;
// A bid at or above the ask. Equal prices count as well, while a quote with one side empty does
// not.
constexpr LintRule kCrossed = LintRule::kCrossedBook;

// The records of a text capture as a binary reader delivers them, offsets
// included.
std::vector<shacap::Record> Records(const std::string& lines) {
  // The header line is added here, so callers pass record lines only.
  std::istringstream in("sha-capture version=1\n" + lines);
  shacap::TextReader text(&in);
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  std::string error;
  EXPECT_TRUE(shacap::TextToBinary(&text, &w, &error)) << error;
  shacap::Reader reader(bytes.data(), bytes.size());
  std::vector<shacap::Record> out;
  EXPECT_TRUE(shacap::ReadAll(&reader, &out)) << reader.error();
  return out;
}

// Each finding as (rule, index of the record it names).
std::vector<std::pair<LintRule, int>> Lint(const std::string& lines) {
  const std::vector<shacap::Record> records = Records(lines);
  shacap::HostLint lint;
  // The lint carries modules, volumes and order numbers from one record to the next, so records
  // must go in capture order and into the same HostLint.
  for (const auto& r : records) lint.Check(r);
  std::vector<std::pair<LintRule, int>> out;
  // An acceptance can be judged only at the end, because a later sha_set_real or miche list clears
  // it.
  for (const shacap::LintFinding& f : lint.Finish()) {
    // Stays -1 when no record starts at the finding's offset, which then fails the comparison with
    // the expected index.
    int index = -1;
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].offset == f.offset) index = static_cast<int>(i);
    out.push_back({f.rule, index});
  }
  return out;
}

// Makes the module that most cases need. Together with kQuote it takes up records 0 and 1, so the
// first call under test is usually record 2.
const char kStock[] = "create_by_handle code=10123400 handle=7\n";
const char kQuote[] =
    "hoga code=10123400 time=90000 ask=10100:500 bid=10090:400 vol=0\n";
// Has no record word in front: the caller adds "jubsu ", "order " or "real " to choose which
// export gets the same acceptance.
const char kJubsu[] =
    "account=00012345678 gubun=@jubsu code=10123400 order_gubun=1 "
    "ord_no=1004 price=10080 order_qty=60 rcv_time=90021\n";

// An event of order 1004's account: gubun word, order kind, numbers.
std::string Event(const char* gubun, int order_gubun, int org_ord_no,
                  int ord_no) {
  // org_ord_no is the order the event refers to and ord_no the event's own number. The number rule
  // turns on these two, so price and quantities are fixed.
  return std::string("real account=00012345678 gubun=@") + gubun +
         " code=10123400 order_gubun=" + std::to_string(order_gubun) +
         " org_ord_no=" + std::to_string(org_ord_no) +
         " ord_no=" + std::to_string(ord_no) +
         " price=10080 order_qty=60 che_qty=60 rcv_time=90030\n";
}

// The ask is fixed at 10100, so a bid_price of 10100 gives a locked quote and 10110 a crossed one.
std::string Quote(int bid_price) {
  return "hoga code=10123400 time=90040 ask=10100:500 bid=" +
         std::to_string(bid_price) + ":400 vol=0\n";
}

// vol is the day's running total, not the size of this trade.
std::string Trade(int time, int vol) {
  return "sise code=10123400 time=" + std::to_string(time) +
         " price=10100 vol=" + std::to_string(vol) + "\n";
}

// The index in expected counts records, not lines: a "+" line belongs to the record above it.
// Findings are compared in order, so they must be listed as the capture has them.
struct Case {
  const char* name;
  std::string lines;
  std::vector<std::pair<LintRule, int>> expected;
};

TEST(HostLint, NamesEachMistakeAtItsRecord) {
  const std::string stock = std::string(kStock) + kQuote;
  // One record that makes the module and fills its book in a single step. The trade after it is
  // record 1 and its vol of 300 falls below the block's 500; the book also counts as quoted, so a
  // later watch is accepted.
  const std::string block_vol_500 =
      "create_block code=10123400\n+ at=16 hex=F4010000\n+ at=20 "
      "hex=7627000064000000\n";
  // The case with two handles traces module lifetime. Handle 7 goes at record 3, but handle 8
  // still holds the module, so the watch at record 4 finds the old quote. Record 5 drops handle 8
  // and with it the module and its book. Record 6 makes an empty module, so only the watch at
  // record 7 is reported. Order numbers follow a similar split: an acceptance delivered twice or
  // an execution repeating its order's number is accepted, but a confirmation must bring a number
  // not seen before.
  const Case cases[] = {
      {"acceptance to sha_set_jubsu only",
       stock + "jubsu " + kJubsu,
       {{kAccept, 2}}},
      {"acceptance to sha_set_order only",
       stock + "order " + kJubsu,
       {{kAccept, 2}}},
      {"acceptance to sha_set_jubsu and later to sha_set_real",
       stock + "jubsu " + kJubsu + "real " + kJubsu,
       {}},
      {"acceptance to sha_set_real first, then to sha_set_jubsu",
       stock + "real " + kJubsu + "jubsu " + kJubsu,
       {}},
      {"the order comes with the account's list instead",
       stock + "jubsu " + kJubsu +
           "miche account=00012345678\n+ account=00012345678 code=10123400 "
           "ord_no=1004 price=10080 order_qty=60 che_remn_qty=60\n",
       {}},
      {"an execution given to sha_set_jubsu is no acceptance",
       stock + "jubsu account=00012345678 gubun=@chegyul code=10123400 "
               "ord_no=1004 che_qty=5 rcv_time=90022\n",
       {}},
      {"a trade's size after the running total",
       stock + Trade(90015, 400) + Trade(90025, 30),
       {{kBack, 3}}},
      {"a repeated trade is not a step back",
       stock + Trade(90015, 400) + Trade(90015, 400),
       {}},
      {"a trade of a code without a module is dropped, not compared",
       "sise code=10123400 time=90015 price=10100 vol=400\n" + stock +
           Trade(90025, 30),
       {}},
      {"a module made again starts from no volume",
       stock + Trade(90015, 400) + "delete_by_handle code=10123400 handle=7\n" +
           stock + Trade(90025, 30),
       {}},
      {"a loaded block brings its volume",
       block_vol_500 + Trade(90025, 300),
       {{kBack, 1}}},
      {"futures trades too",
       "create code=41010000\nfo_sise code=41010000 time=90001 price=35110 "
       "vol=10\nfo_sise code=41010000 time=90002 price=35110 vol=3\n",
       {{kBack, 2}}},
      {"a watch before the first quote",
       std::string(kStock) + "io_create code=10123400 filter=100 handle=7\n" +
           kQuote,
       {{kWatch, 1}}},
      {"a watch after the first quote",
       stock + "io_create code=10123400 filter=100 handle=7\n",
       {}},
      {"a watch of a code without a module is another matter",
       "io_create code=10123400 filter=100 handle=7\n",
       {}},
      {"a watch on a loaded book",
       block_vol_500 + "io_create code=10123400 filter=100 handle=7\n",
       {}},
      {"the module went with its last handle and came back empty",
       stock + "create_by_handle code=10123400 handle=8\n" +
           "delete_all_by_handle handle=7\n" +
           "io_create code=10123400 filter=100 handle=8\n" +
           "delete_by_handle code=10123400 handle=8\n" + kStock +
           "io_create code=10123400 filter=100 handle=7\n",
       {{kWatch, 7}}},
      {"a rejection with ord_no 0",
       stock + "real " + kJubsu + Event("geobu", 1, 1004, 0),
       {{kNumber, 3}}},
      {"a cancellation confirmed under the cancelled order's own number",
       stock + "real " + kJubsu + Event("hwakin", 4, 1004, 1004),
       {{kNumber, 3}}},
      {"an acceptance with ord_no 0",
       stock + Event("jubsu", 1, 0, 0),
       {{kNumber, 2}}},
      {"every event with a number of its own",
       stock + "real " + kJubsu + Event("hwakin", 3, 1004, 1005) +
           Event("chegyul", 1, 0, 1005) + Event("hwakin", 4, 1005, 1006) +
           Event("geobu", 1, 1005, 1007),
       {}},
      {"an acceptance delivered twice",
       stock + "real " + kJubsu + "real " + kJubsu,
       {}},
      {"a confirmation delivered twice",
       stock + "real " + kJubsu + Event("hwakin", 4, 1004, 1005) +
           Event("hwakin", 4, 1004, 1005),
       {{kNumber, 4}}},
      {"a listed order's number",
       stock +
           "miche account=00012345678\n+ account=00012345678 code=10123400 "
           "ord_no=1004 price=10080 order_qty=60 che_remn_qty=60\n" +
           Event("hwakin", 4, 1004, 1004),
       {{kNumber, 3}}},
      {"an event the library ignores anyway",
       stock + Event("geobu", 3, 1004, 0),
       {}},
      {"a locked quote", stock + Quote(10100), {{kCrossed, 2}}},
      {"a crossed quote", stock + Quote(10110), {{kCrossed, 2}}},
      {"a quote with an empty side",
       stock + "hoga code=10123400 time=90040 ask=10100:500 vol=0\n",
       {}},
      {"a crossed quote of a code without a module", Quote(10110), {}},
      {"a crossed futures quote",
       "create code=41010000\nfo_hoga code=41010000 time=90001 "
       "ask=35110:10 bid=35115:12 vol=0\n",
       {{kCrossed, 1}}},
      {"all three, in capture order",
       std::string(kStock) + "io_create code=10123400 filter=100 handle=7\n" +
           kQuote + "jubsu " + kJubsu + Trade(90015, 400) + Trade(90025, 30),
       {{kWatch, 1}, {kAccept, 3}, {kBack, 5}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lint(c.lines), c.expected) << c.name;
  }
}

TEST(HostLint, KeepsTwentyOfAKindAndCountsTheRest) {
  std::string lines = std::string(kStock) + kQuote + Trade(90000, 1000);
  // These vols rise from 10 to 34, all below 1000. They give 25 findings only if a rejected vol
  // leaves the known total at 1000; were the total lowered to 10, the next trade would look fine
  // and just one would be found.
  for (int i = 0; i < 25; ++i) lines += Trade(90001 + i, 10 + i);
  shacap::HostLint lint;
  for (const auto& r : Records(lines)) lint.Check(r);
  const auto findings = lint.Finish();
  // The list is cut off per rule, but count and total go on counting what is not kept.
  EXPECT_EQ(findings.size(), shacap::HostLint::kKeptPerRule);
  EXPECT_EQ(lint.count(kBack), 25u);
  EXPECT_EQ(lint.total(), 25u);
  const std::string text = shacap::RenderLint(findings, lint, "x: ");
  // The first trade is kept and the later ones dropped, so the text opens with vol 10 against
  // 1000.
  EXPECT_NE(text.find("x: offset " + std::to_string(findings[0].offset) +
                      ": sha_set_sise: vol 10 of code 10123400 is below the "
                      "1000 already traded."),
            std::string::npos)
      << text;
  // 25 found less the 20 kept leaves 5 for the closing line.
  EXPECT_NE(text.find("x: 5 more trades whose vol went back not shown\n"),
            std::string::npos)
      << text;
}

// What the simulator writes is what a correct host sends.
TEST(HostLint, SimulatedSessionsAreClean) {
  shasim::Config c;
  c.seed = 11;
  c.stocks = 2;
  c.futures = 1;
  c.options = 1;
  c.seconds = 120;
  c.own_rate = 0.1;
  std::vector<uint8_t> bytes;
  shacap::Writer w(&bytes);
  shasim::Simulator(c).Run(&w, nullptr);
  shacap::Reader reader(bytes.data(), bytes.size());
  shacap::HostLint lint;
  shacap::Record r;
  size_t n = 0;
  // The same record is refilled on each pass, so the lint has to take what it needs during Check.
  while (reader.Next(&r)) {
    lint.Check(r);
    ++n;
  }
  // Without this an empty or very short session would pass, as a lint that saw nothing finds
  // nothing.
  EXPECT_GT(n, 500u);
  EXPECT_TRUE(lint.Finish().empty());
}

// What a shell command printed and how it ended. A status of -1 means that it could not be started
// or did not exit by itself.
struct Output {
  std::string out, err;
  int status = -1;
};

// Runs cmd through the shell and waits for it. The error text goes through stderr.txt in the
// current directory, which each call overwrites, so err belongs to this command alone.
Output Sh(const std::string& cmd) {
  Output r;
  // popen hands back one stream only, so standard output comes through the pipe and standard error
  // through the file.
  std::FILE* p = popen((cmd + " 2>stderr.txt").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose waits for the command to end, so stderr.txt is complete when it is read below.
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = shatest::ReadFile("stderr.txt");
  return r;
}

// The programs on the capture of the host guide's three mistakes: the lint
// names the calls (the guide shows this very output), the replay warns
// beside an unchanged report.
TEST(HostLint, CaptureLintAndReplayNameTheCalls) {
  shatest::ScopedTempDir dir;
  {
    std::FILE* f = std::fopen("m.txt", "wb");
    const std::string text = "sha-capture version=1\n" + std::string(kStock) +
                             "io_create code=10123400 filter=100 handle=7\n" +
                             kQuote + "jubsu " + kJubsu + Trade(90015, 400) +
                             Trade(90025, 30);
    std::fwrite(text.data(), 1, text.size(), f);
    // The file must be closed before the program opens it, or part of the text could still sit in
    // the stream's buffer.
    std::fclose(f);
  }
  ASSERT_EQ(Sh(std::string(SHA_CAPTURE_PATH) + " to-binary m.txt m.cap").status,
            0);
  // Offsets add up from the 8-byte file header. The create record takes 16 bytes, so the watch is
  // at 24; the watch takes 20 and the quote 212, so the acceptance is at 256; it takes 100 and the
  // first trade 24, so the second trade is at 380. A change to any of these record sizes moves
  // them.
  const std::string at1 = "offset 24: ", at3 = "offset 256: ",
                    at5 = "offset 380: ";
  Output lint = Sh(std::string(SHA_CAPTURE_PATH) + " lint m.cap");
  // The lint exits with 1 when it has something to report and with 0 when it has not, as the
  // simulated capture below shows.
  EXPECT_EQ(lint.status, 1);
  EXPECT_EQ(lint.out,
            "m.cap: " + at1 +
                "sha_io_create: the watch of code 10123400 (filter 100) opens "
                "before the code's first quote, so it will record that whole "
                "first book as new orders\n"
                "m.cap: " +
                at3 +
                "sha_set_jubsu: the acceptance of order 1004 (account "
                "00012345678) never reaches sha_set_real, so the order is "
                "neither registered nor located in its queue\n"
                "m.cap: " +
                at5 +
                "sha_set_sise: vol 30 of code 10123400 is below the 400 "
                "already traded. vol is the day's running total, not a "
                "trade's size: this trade is ignored, and the quote that "
                "shows it will book a cancellation\n"
                "m.cap: 6 records, 3 calls to look at\n");

  Output replay = Sh(std::string(SHA_REPLAY_PATH) + " m.cap");
  // Warnings do not change the exit status of the replay.
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_NE(replay.err.find("warning: " + at1 + "sha_io_create: "),
            std::string::npos)
      << replay.err;
  EXPECT_NE(replay.err.find("warning: " + at3 + "sha_set_jubsu: "),
            std::string::npos);
  EXPECT_NE(replay.err.find("warning: " + at5 + "sha_set_sise: "),
            std::string::npos);
  // Warnings go to standard error only, which keeps them out of the report on standard output.
  EXPECT_EQ(replay.out.find("warning"), std::string::npos);

  // The counterpart: a simulated session must draw no finding from the lint and no warning from
  // the replay.
  ASSERT_EQ(Sh(std::string(SHA_SIM_PATH) + " --seconds 30 s.cap").status, 0);
  Output clean = Sh(std::string(SHA_CAPTURE_PATH) + " lint s.cap");
  EXPECT_EQ(clean.status, 0);
  EXPECT_NE(clean.out.find(", no call to look at\n"), std::string::npos)
      << clean.out;
  EXPECT_EQ(Sh(std::string(SHA_REPLAY_PATH) + " s.cap").err.find("warning"),
            std::string::npos);
}

// The guide's capture of a rejection sent with ord_no 0 and a locked
// pre-open quote: the lint names both as the guide shows, and the replay
// warns of both.
TEST(HostLint, CaptureLintAndReplayNameOrderNumbersAndLockedQuotes) {
  shatest::ScopedTempDir dir;
  {
    std::FILE* f = std::fopen("n.txt", "wb");
    // Order 1004 is accepted through sha_set_real first, so the acceptance rule stays quiet and
    // only the rejection's number and the quote with bid and ask at 10100 are reported.
    const std::string text =
        "sha-capture version=1\n" + std::string(kStock) + kQuote + "real " +
        kJubsu + Event("geobu", 1, 1004, 0) +
        "hoga code=10123400 time=90030 ask=10100:500 bid=10100:150 vol=0\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(Sh(std::string(SHA_CAPTURE_PATH) + " to-binary n.txt n.cap").status,
            0);
  Output lint = Sh(std::string(SHA_CAPTURE_PATH) + " lint n.cap");
  EXPECT_EQ(lint.status, 1);
  // Kept apart from its prefix because both programs must print the same sentence, the lint after
  // "n.cap: " and the replay after "warning: ". The offset is 8 + 16 + 212 + 100 = 336, and the
  // event's own 100 bytes put the locked quote at 436.
  const std::string rejection =
      "offset 336: sha_set_real: the rejection of order 1004 (account "
      "00012345678) carries ord_no 0, which is the org_ord_no of every new "
      "order: the event is ignored while any of the account's new orders is "
      "open. Give every event a fresh, non-zero ord_no\n";
  const std::string locked =
      "offset 436: sha_set_hoga: the quote of code 10123400 at 90030 is "
      "locked (bid and ask both at 10100): a price shown on the other side "
      "than before restarts as one entry of its displayed quantity, a price "
      "on both sides keeps only the bid, and a watch records each restart as "
      "new orders\n";
  // Compared as a whole, so an additional finding or a changed order fails here as well.
  EXPECT_EQ(lint.out, "n.cap: " + rejection + "n.cap: " + locked +
                          "n.cap: 5 records, 2 calls to look at\n");
  Output replay = Sh(std::string(SHA_REPLAY_PATH) + " n.cap");
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_NE(replay.err.find("warning: " + rejection), std::string::npos)
      << replay.err;
  EXPECT_NE(replay.err.find("warning: " + locked), std::string::npos)
      << replay.err;
}

}  // namespace
