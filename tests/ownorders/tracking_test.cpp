// Presuming and capturing own orders in levels written directly.
#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "base/Link.h"
#include "support/LinkInvariants.h"
#include "support/OwnOrderWorld.h"

using namespace shatest::own;

namespace {

// Checks where the engine places an own order among the entries of a price level: presumed from
// the order's time, or captured by an entry of the same quantity. Entries are listed newest first,
// so entry 0 is the youngest. A test writes a level with PutLevel, registers an order through
// Accepted, calls Track for one placement run, then compares the level's link with the order's
// trace. The tests share one engine, so each starts and ends with a reset.
class Tracking : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    module_ = Module();
  }
  void TearDown() override {
    // Checked before the reset, while the links the test body left can still be seen.
    EXPECT_TRUE(shatest::OwnOrderLinksHold(false));
    ResetEngine();
  }
  // Registers an accepted order without running tracking.
  SHA_MICHE_INFO* Accepted(int ord_no, int price, int qty, int time) {
    SHA_REAL_INFO e = Accept(ord_no, price, qty, time);
    engine_.SetReal(&e);
    return engine_.GetMiche(kAcctA, ord_no);
  }
  void Track() { engine_.SetMySeqNo(kCode); }

  TShaEngine& engine_ = TheEngine();
  TStockHogaModule* module_ = nullptr;
};

// Three entries share 100003, so a test can tell the oldest of equal times, entry 3, from entries
// 1 and 2.
const std::vector<Entry> kFive = {
    {10, 100005}, {10, 100003}, {10, 100003}, {10, 100003}, {10, 100001}};

struct PresumeCase {
  int order_time;
  int expected_entry;
};

class Presumption : public Tracking,
                    public ::testing::WithParamInterface<PresumeCase> {};

// Seen from the oldest end, the order goes to the first entry not earlier than itself: 100003
// passes over 100001 and takes entry 3, 100004 passes over four entries and takes entry 0. An
// order later than the whole level, 100010, also gets entry 0. Quantity 999 matches no entry,
// which keeps capture out.
TEST_P(Presumption, StartsFromTheOldestEntryOfTheOrdersTime) {
  _sha_index* lv = PutLevel(module_, 0, 5000, kFive);
  SHA_MICHE_INFO* rec = Accepted(100, 5000, 999, GetParam().order_time);
  Track();
  EXPECT_EQ(LinkedEntry(lv, rec), GetParam().expected_entry);
  SHA_TRACE_INFO* t = TraceOf(rec);
  EXPECT_EQ(t->track_state, SHA_TRACK_LINKED);
  EXPECT_EQ(t->pos_kind, SHA_POS_PRESUMED);
  EXPECT_EQ(t->presume_time, lv->detail[GetParam().expected_entry].time);
  EXPECT_EQ(sha::link::Block(t), module_->m_pData);
  EXPECT_TRUE(shatest::OwnOrderLinksHold());
}

INSTANTIATE_TEST_SUITE_P(Times, Presumption,
                         ::testing::Values(PresumeCase{100003, 3},
                                           PresumeCase{100004, 0},
                                           PresumeCase{100010, 0},
                                           PresumeCase{95959, 4},
                                           PresumeCase{100001, 4}));

// Both orders start at entry 3. The second finds it taken and moves one step toward the newest, to
// entry 2.
TEST_F(Tracking, PresumptionSkipsEntriesThatLinkAnotherOrder) {
  _sha_index* lv = PutLevel(module_, 0, 5000, kFive);
  SHA_MICHE_INFO* first = Accepted(100, 5000, 999, 100003);
  Track();
  ASSERT_EQ(LinkedEntry(lv, first), 3);
  SHA_MICHE_INFO* second = Accepted(101, 5000, 998, 100003);
  Track();
  EXPECT_EQ(LinkedEntry(lv, second), 2);
  EXPECT_EQ(LinkedEntry(lv, first), 3);
  EXPECT_TRUE(shatest::OwnOrderLinksHold());
}

TEST_F(Tracking, LevelOfOneEntryTakesTheOrderWhateverTheTimes) {
  _sha_index* lv = PutLevel(module_, 0, 5000, {{10, 90000}});
  SHA_MICHE_INFO* rec = Accepted(100, 5000, 999, 150000);
  Track();
  EXPECT_EQ(LinkedEntry(lv, rec), 0);
}

// Order b starts at entry 0, the only one not earlier than 100004, and finds it linked to a. Entry
// 1 is free but older than b, so b stays unlinked instead of going back to it.
TEST_F(Tracking, NothingFreeFromTheStartLeavesTheOrderForTheNextRun) {
  _sha_index* lv = PutLevel(module_, 0, 5000, {{10, 100005}, {10, 100001}});
  SHA_MICHE_INFO* a = Accepted(100, 5000, 999, 100004);  // entry 0
  Track();
  ASSERT_EQ(LinkedEntry(lv, a), 0);
  SHA_MICHE_INFO* b = Accepted(101, 5000, 998, 100004);
  Track();
  EXPECT_EQ(LinkedEntry(lv, b), -1);
  EXPECT_EQ(TraceOf(b)->track_state, SHA_TRACK_UNLINKED);
  EXPECT_EQ(TraceOf(b)->pos_kind, SHA_POS_NONE);
  // A newer entry appears: the next run places the waiting order.
  PutLevel(module_, 0, 5000, {{10, 100006}, {10, 100005}, {10, 100001}});
  // The entry stamped 100005 now stands at index 1, so a's link is set there by hand. The next run
  // then finds entry 1 taken and moves b on to entry 0.
  sha::link::SetOrder(lv->detail[1], a);
  Track();
  EXPECT_EQ(LinkedEntry(lv, a), 1);
  EXPECT_EQ(LinkedEntry(lv, b), 0);
}

TEST_F(Tracking, MissingLevelLeavesTheOrderUnlocated) {
  PutLevel(module_, 0, 5100, {{10, 100000}});
  SHA_MICHE_INFO* rec = Accepted(100, 5000, 10, 100000);
  Track();
  EXPECT_EQ(TraceOf(rec)->track_state, SHA_TRACK_UNLINKED);
  EXPECT_EQ(TraceOf(rec)->pos_kind, SHA_POS_NONE);
}

struct CaptureCase {
  const char* name;
  std::vector<Entry> entries;
  int order_time;
  int captured_entry;  // -1: stays presumed
};

class Capture : public Tracking,
                public ::testing::WithParamInterface<CaptureCase> {};

// The order's quantity is 70 in each case. Where no entry qualifies it still ends linked, only as
// presumed, so the linked state is expected before the branch.
TEST_P(Capture, TakesAnEntryOfTheOrdersQuantityWithinTenSeconds) {
  const CaptureCase& c = GetParam();
  _sha_index* lv = PutLevel(module_, 0, 5000, c.entries);
  SHA_MICHE_INFO* rec = Accepted(100, 5000, 70, c.order_time);
  Track();
  SHA_TRACE_INFO* t = TraceOf(rec);
  EXPECT_EQ(t->track_state, SHA_TRACK_LINKED);
  if (c.captured_entry < 0) {
    EXPECT_EQ(t->pos_kind, SHA_POS_PRESUMED);
  } else {
    EXPECT_EQ(t->pos_kind, SHA_POS_CAPTURED);
    EXPECT_EQ(LinkedEntry(lv, rec), c.captured_entry);
    EXPECT_EQ(t->capture_time, lv->detail[c.captured_entry].time);
  }
  EXPECT_TRUE(shatest::OwnOrderLinksHold());
}

// The window counts clock seconds: 95955 to 100005 is 10 and inside, 100006 is 11 and outside. In
// the cases with several entries, a capture also needs an entry older than the order:
// AllNewerCapturesNothing has matches 5 and 4 seconds later but none older, and stays presumed. A
// single entry is spared that condition, so 95000, ten minutes before the order, is captured,
// while 100020, twenty seconds after it, is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Capture,
    ::testing::Values(
        CaptureCase{"OlderOfTwoMatching",
                    {{70, 100005}, {70, 100003}, {30, 100001}},
                    100002,
                    1},
        CaptureCase{
            "TenSecondsIsInside", {{70, 100005}, {30, 95950}}, 95955, 0},
        CaptureCase{
            "ElevenSecondsIsOutside", {{70, 100006}, {30, 95950}}, 95955, -1},
        CaptureCase{"AllNewerCapturesNothing",
                    {{70, 100005}, {70, 100004}},
                    100000,
                    -1},
        CaptureCase{
            "SingleEntryExaminedWhateverItsTime", {{70, 100008}}, 100000, 0},
        CaptureCase{
            "SingleEntryStillNeedsTheWindow", {{70, 100020}}, 100000, -1},
        CaptureCase{
            "SingleOlderEntryHasNoLowerBound", {{70, 95000}}, 100000, 0},
        CaptureCase{"NewestOlderThanOrderCapturesNothing",
                    {{70, 95000}, {70, 94000}},
                    100000,
                    -1},
        CaptureCase{"QuantityMustBeTheOrdersWhole",
                    {{69, 100001}, {30, 95950}},
                    100000,
                    -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A quote stamped earlier than its predecessor puts a younger entry in
// front of the presumed one; capture must still let the presumed entry go.
TEST_F(Tracking, CaptureReleasesThePresumedLinkWhereverItStands) {
  // From the oldest end, 95950 is too early, so entry 1 at 100010 is the presumed one. Entry 0
  // then captures the order, with quantity 70 and five seconds after it; a link left at entry 1
  // would tie the order to two entries.
  _sha_index* lv =
      PutLevel(module_, 0, 5000, {{70, 100005}, {500, 100010}, {300, 95950}});
  SHA_MICHE_INFO* rec = Accepted(100, 5000, 70, 100000);
  Track();
  EXPECT_EQ(TraceOf(rec)->pos_kind, SHA_POS_CAPTURED);
  EXPECT_EQ(LinkedEntry(lv, rec), 0);
  EXPECT_FALSE(sha::link::HasLink(lv->detail[1]));
  EXPECT_TRUE(shatest::OwnOrderLinksHold());
  // This executes all 70, so the record leaves the registry and no entry may go on referring to
  // it.
  SHA_REAL_INFO done = Execute(100, 70, 100020);
  engine_.SetReal(&done);
  EXPECT_EQ(engine_.GetMiche(kAcctA, 100), nullptr);
  for (int i = 0; i < lv->detail_cnt; ++i)
    EXPECT_FALSE(sha::link::HasLink(lv->detail[i])) << i;
}

// Time 0 is earlier than both entries, so the order lands on the oldest, entry 1. Both quantities
// equal its 70, yet it stays presumed.
TEST_F(Tracking, OrderWithoutTimeIsPlacedAtTheHeadAndNeverCaptured) {
  _sha_index* lv = PutLevel(module_, 0, 5000, {{70, 100005}, {70, 100001}});
  SHA_MICHE_INFO* rec = Accepted(100, 5000, 70, 0);
  Track();
  EXPECT_EQ(LinkedEntry(lv, rec), 1);
  EXPECT_EQ(TraceOf(rec)->pos_kind, SHA_POS_PRESUMED);
}

TEST_F(Tracking, LostLinkIsLocatedAgainAtTheNextRun) {
  _sha_index* lv = PutLevel(module_, 0, 5000, {{70, 100005}, {30, 95950}});
  SHA_MICHE_INFO* rec = Accepted(100, 5000, 70, 100000);
  Track();
  ASSERT_EQ(TraceOf(rec)->pos_kind, SHA_POS_CAPTURED);
  // The queue model executes the captured entry.
  sha::link::Release(lv->detail[0]);
  PutLevel(module_, 0, 5000, {{30, 95950}});
  EXPECT_EQ(TraceOf(rec)->track_state, SHA_TRACK_UNLINKED);
  EXPECT_EQ(TraceOf(rec)->pos_kind, SHA_POS_NONE);
  Track();
  // The level's only entry takes the order even though 95950 is earlier than 100000. Its quantity
  // of 30 is not the order's 70, so this is a presumption.
  EXPECT_EQ(LinkedEntry(lv, rec), 0);
  EXPECT_EQ(TraceOf(rec)->pos_kind, SHA_POS_PRESUMED);
}

TEST_F(Tracking, ZeroedLevelLeavesOrdersToBeFoundAgain) {
  PutLevel(module_, 0, 5000, {{70, 100005}, {30, 95950}});
  SHA_MICHE_INFO* rec = Accepted(100, 5000, 999, 100000);
  Track();
  // Clears the level without going through the link, so the trace still says linked while no entry
  // refers to the order.
  module_->ResetHogaPrice(0);
  EXPECT_EQ(TraceOf(rec)->track_state,
            SHA_TRACK_LINKED);  // nobody told the order
  EXPECT_TRUE(shatest::OwnOrderLinksHold(false));
  _sha_index* lv = PutLevel(module_, 0, 5000, {{20, 100007}, {40, 95950}});
  Track();
  // The run places the order anew despite its linked state: 95950 is earlier than 100000, which
  // leaves entry 0 and its time 100007.
  EXPECT_EQ(LinkedEntry(lv, rec), 0);
  EXPECT_EQ(TraceOf(rec)->presume_time, 100007);
  EXPECT_TRUE(shatest::OwnOrderLinksHold());
}

// Of the open orders only 100 is stamped: 101 has no quantity and 102 has another code. Open
// orders keep the time in the trace's seq_time, sent and accepted ones in their own inspect_time.
TEST_F(Tracking, InspectStampsFirstQuoteTimes) {
  SHA_REAL_INFO no_time = Accept(100, 5000, 10, 0);
  engine_.SetReal(&no_time);
  SHA_REAL_INFO empty = Accept(101, 5000, 0, 0);
  engine_.SetReal(&empty);
  SHA_REAL_INFO other = Accept(102, 5000, 10, 0, kAcctA, kOtherCode);
  engine_.SetReal(&other);
  SHA_REAL_INFO sent = Accept(200, 5000, 10, 0);
  sent.org_ord_no = -1;
  sha_set_order(&sent);
  sha_set_order(&sent);
  sha_set_jubsu(&sent);  // takes the first sent order; the second waits

  engine_.InspectSeqNo(kCode, 100500);
  EXPECT_EQ(TraceOf(engine_.GetMiche(kAcctA, 100))->seq_time, 100500);
  EXPECT_EQ(TraceOf(engine_.GetMiche(kAcctA, 101))->seq_time, 0);
  EXPECT_EQ(TraceOf(engine_.GetMiche(kAcctA, 102))->seq_time, 0);
  auto* order =
      static_cast<SHA_MICHE_INFO*>(sha::core::SentList(engine_)->GetItem(0));
  EXPECT_EQ(order->inspect_time, 100500);
  auto* jubsu = static_cast<SHA_MICHE_INFO*>(
      sha::core::AcceptedList(engine_)->GetItem(0));
  EXPECT_EQ(jubsu->inspect_time, 100500);
  // Stamped once: a later quote leaves the times alone.
  engine_.InspectSeqNo(kCode, 100600);
  EXPECT_EQ(TraceOf(engine_.GetMiche(kAcctA, 100))->seq_time, 100500);
  EXPECT_EQ(order->inspect_time, 100500);
}

// The entry of 70 was captured as the order's whole quantity. Cancelling 20 leaves 50, which the
// entry no longer equals, so the same link counts only as presumed. The event alone brings this
// about; no Track call follows it.
TEST_F(Tracking, PartialCancelTurnsCaptureBackIntoPresumptionAtTheSameEntry) {
  _sha_index* lv = PutLevel(module_, 0, 5000, {{70, 100005}, {30, 95950}});
  SHA_MICHE_INFO* rec = Accepted(100, 5000, 70, 100000);
  Track();
  ASSERT_EQ(TraceOf(rec)->pos_kind, SHA_POS_CAPTURED);
  SHA_REAL_INFO cancel =
      Event(sha::text::kGubunHwakin, 4, 102, 100, 5000, 20, 100030);
  engine_.SetReal(&cancel);
  EXPECT_EQ(rec->che_remn_qty, 50);
  EXPECT_EQ(TraceOf(rec)->pos_kind, SHA_POS_PRESUMED);
  EXPECT_EQ(LinkedEntry(lv, rec), 0);
  EXPECT_EQ(TraceOf(rec)->presume_time, 100005);
  EXPECT_TRUE(shatest::OwnOrderLinksHold());
}

// Per order: state, kind, times and linked entry, after random worlds.
using Outcome = std::tuple<int, int, int, int, int, int>;

// Equal seeds draw the same levels and orders, so two results can differ only through the indexed
// switch. Outcomes come back in registry order.
std::vector<Outcome> RandomWorld(bool indexed, unsigned seed) {
  ResetEngine();
  TShaEngine& engine = TheEngine();
  sha::core::OpenByCode(engine).SetEnabled(indexed);
  std::mt19937 rng(seed);
  const int codes[] = {kCode, kOtherCode, 10999900};
  for (int code : codes) {
    TStockHogaModule* m = Module(code);
    for (int slot = 0; slot < 4; ++slot) {
      std::vector<Entry> entries;
      int time = 100100;
      for (int n = 1 + rng() % 12; n > 0; --n) {
        time -= static_cast<int>(rng() % 3);
        entries.push_back({static_cast<int>(10 + rng() % 4 * 10), time});
      }
      PutLevel(m, slot, 5300 - slot * 100, entries);
    }
  }
  for (int i = 0; i < 60; ++i) {
    // Prices 5000 to 5300 all have a level, and quantities come from the same 10 to 40 as the
    // entries', so orders can be captured as well as presumed. Numbers fall from 1000 to 941,
    // against the order of arrival.
    SHA_REAL_INFO e =
        Accept(1000 - i, 5000 + static_cast<int>(rng() % 4) * 100,
               static_cast<int>(10 + rng() % 4 * 10),
               100090 + static_cast<int>(rng() % 12), kAcctA, codes[rng() % 3]);
    engine.SetReal(&e);
  }
  for (int code : codes) {
    engine.InspectSeqNo(code, 100100);
    engine.SetMySeqNo(code);
  }
  std::vector<Outcome> out;
  for (int i = 0; i < sha::core::OpenList(engine)->Count; ++i) {
    auto* rec =
        static_cast<SHA_MICHE_INFO*>(sha::core::OpenList(engine)->GetItem(i));
    const SHA_TRACE_INFO* t = TraceOf(rec);
    out.emplace_back(
        rec->ord_no, t->track_state, t->pos_kind, t->presume_time,
        t->capture_time,
        LinkedEntry(Module(rec->code)->GetHogaPrice(rec->price), rec));
  }
  EXPECT_TRUE(shatest::OwnOrderLinksHold());
  return out;
}

TEST_F(Tracking, IndexByCodeGivesTheSameOutcomeAsWalkingTheRegistry) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const auto walked = RandomWorld(false, seed);
    const auto indexed = RandomWorld(true, seed);
    EXPECT_EQ(walked, indexed) << "seed " << seed;
  }
  // Each RandomWorld call reset the engine after SetUp had fetched this pointer, so it is fetched
  // again.
  module_ = Module();
}

}  // namespace
