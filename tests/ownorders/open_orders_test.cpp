// Loading, looking up, listing and clearing the open-order registry.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "base/Link.h"
#include "support/LinkInvariants.h"
#include "support/OwnOrderWorld.h"
#include "support/TempDir.h"

using namespace shatest::own;

namespace {

// Loads lists of open orders with sha_set_miche and checks lookups, account listings and clears
// against the registry that results. A non-empty load replaces the records of its account and
// leaves other accounts alone. An order that comes again at the same price passes its trace on to
// the new record, so its place in the queue survives the reload. A load also runs order tracking
// for instruments with a module, so links can be checked as soon as it returns.
class MicheRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    module_ = Module();
  }
  void TearDown() override {
    EXPECT_TRUE(shatest::OwnOrderLinksHold());
    ResetEngine();
  }
  // The vector is a copy that ends with the call, so tests must look records up again instead of
  // holding on to list elements.
  void Load(const char* account, std::vector<SHA_MICHE_INFO> list) {
    sha_set_miche(account, static_cast<int>(list.size()), list.data());
  }
  std::vector<int> OrdNos(const char* account) {
    // A listing never gives more than 300 records, so this buffer is large enough.
    SHA_MICHE_INFO* out[300];
    std::vector<int> nos;
    for (int i = 0, n = sha_get_miche_account(account, out); i < n; ++i)
      nos.push_back(out[i]->ord_no);
    return nos;
  }
  // Order 100 at 5000 for 70, captured at the entry of 100005.
  _sha_index* CapturedOrder() {
    // The entry of 70 at 100005 is younger than the order of 100000 and has its quantity, so the
    // load itself captures it. The entry of 95950 is older than the order.
    _sha_index* lv = PutLevel(module_, 0, 5000, {{70, 100005}, {30, 95950}});
    Load(kAcctA, {Miche(100, 5000, 70, 100000)});
    SHA_MICHE_INFO* rec = sha_get_miche(kAcctA, 100);
    EXPECT_EQ(TraceOf(rec)->pos_kind, SHA_POS_CAPTURED);
    EXPECT_EQ(LinkedEntry(lv, rec), 0);
    return lv;
  }

  TStockHogaModule* module_ = nullptr;
};

TEST_F(MicheRegistry, EmptyListChangesNothing) {
  Load(kAcctA, {Miche(100, 5000, 10, 100000)});
  sha_set_miche(kAcctA, 0, nullptr);
  // A zero or negative count does not mean that the account has no orders: the records stay, and
  // the null list is not read.
  sha_set_miche(kAcctA, -3, nullptr);
  EXPECT_EQ(sha_count_miche(), 1);
  EXPECT_EQ(sha_check_miche(), 1);
  ResetEngine();
  sha_set_miche(kAcctA, 0, nullptr);
  // On an empty registry, a load of nothing does not switch the check to 1.
  EXPECT_EQ(sha_check_miche(), 0);
}

TEST_F(MicheRegistry, LoadKeepsOtherAccountsAndSortsByOrderNumber) {
  Load(kAcctB, {Miche(7, 5000, 10, 100000, kAcctB),
                Miche(3, 5000, 10, 100000, kAcctB)});
  Load(kAcctA, {Miche(30, 5000, 10, 100000), Miche(10, 5000, 10, 100000),
                Miche(20, 5000, 10, 100000)});
  // The two records of the other account and the three loaded now; numbers are sorted within each
  // account, whatever the order in the list.
  EXPECT_EQ(sha_count_miche(), 5);
  EXPECT_EQ(OrdNos(kAcctA), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(OrdNos(kAcctB), (std::vector<int>{3, 7}));
  EXPECT_EQ(sha_check_miche(), 1);
  SHA_MICHE_INFO* rec = sha_get_miche(kAcctA, 20);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->inspect_time, 100000);
  EXPECT_EQ(TraceOf(rec)->seq_time, 100000);
}

TEST_F(MicheRegistry, AccountIsItsFirstElevenBytes) {
  Load(kAcctA, {Miche(100, 5000, 10, 100000)});
  EXPECT_NE(sha_get_miche(kAcctA2, 100), nullptr);
  // kAcctA2 has the same first eleven bytes as kAcctA, so this load replaces the records of
  // kAcctA.
  Load(kAcctA2, {Miche(200, 5000, 10, 100000)});
  EXPECT_EQ(sha_get_miche(kAcctA, 100), nullptr);
  EXPECT_EQ(OrdNos(kAcctA), (std::vector<int>{200}));
}

TEST_F(MicheRegistry, ReloadHandsTheCaptureOverToTheNewRecord) {
  _sha_index* lv = CapturedOrder();
  SHA_MICHE_INFO* old = sha_get_miche(kAcctA, 100);
  SHA_TRACE_INFO* trace = TraceOf(old);
  SHA_MICHE_INFO again = Miche(100, 5000, 70, 100000);
  again.che_remn_qty = 40;
  Load(kAcctA, {again, Miche(101, 5000, 10, 100001)});
  SHA_MICHE_INFO* rec = sha_get_miche(kAcctA, 100);
  // The old record has been released, so its pointer only serves as a key here and must not be
  // dereferenced.
  EXPECT_FALSE(sha::link::IsLiveOrder(old));
  EXPECT_EQ(rec->che_remn_qty, 40);
  // The very same trace object moves to the new record, with capture state and time; the changed
  // remaining quantity of 40 does not undo the capture.
  EXPECT_EQ(TraceOf(rec), trace);
  EXPECT_EQ(trace->pos_kind, SHA_POS_CAPTURED);
  EXPECT_EQ(trace->capture_time, 100005);
  EXPECT_EQ(LinkedEntry(lv, rec), 0);
}

TEST_F(MicheRegistry, ReloadThatOmitsAnOrderUnlinksIt) {
  _sha_index* lv = PutLevel(module_, 0, 5000, {{70, 100005}, {30, 95950}});
  // 999 equals neither entry's quantity, yet the order is linked to the entry of 100005, the one
  // younger than itself.
  Load(kAcctA, {Miche(100, 5000, 999, 100000)});
  ASSERT_EQ(LinkedEntry(lv, sha_get_miche(kAcctA, 100)), 0);
  Load(kAcctA, {Miche(101, 5100, 10, 100000)});
  EXPECT_EQ(sha_get_miche(kAcctA, 100), nullptr);
  EXPECT_FALSE(sha::link::HasLink(lv->detail[0]));
}

TEST_F(MicheRegistry, ReloadAtAnotherPriceLocatesTheOrderAfresh) {
  _sha_index* lv = CapturedOrder();
  _sha_index* other = PutLevel(module_, 1, 4900, {{70, 100005}});
  // The captured place belongs to 5000 and is of no use at 4900: the old entry has to be freed and
  // a new one found at the other level.
  Load(kAcctA, {Miche(100, 4900, 70, 100000)});
  SHA_MICHE_INFO* rec = sha_get_miche(kAcctA, 100);
  EXPECT_FALSE(sha::link::HasLink(lv->detail[0]));
  EXPECT_EQ(LinkedEntry(other, rec), 0);
  EXPECT_EQ(TraceOf(rec)->track_state, SHA_TRACK_LINKED);
}

TEST_F(MicheRegistry, DuplicateOrderInTheListHandsOverOnce) {
  _sha_index* lv = CapturedOrder();
  SHA_TRACE_INFO* trace = TraceOf(sha_get_miche(kAcctA, 100));
  Load(kAcctA, {Miche(100, 5000, 70, 100000), Miche(100, 5000, 70, 100000),
                Miche(100, 5000, 70, 100000)});
  SHA_MICHE_INFO* out[300];
  ASSERT_EQ(sha_get_miche_account(kAcctA, out), 3);
  // The first of the three copies takes over the old trace and the link; the other two get traces
  // of their own, so no trace has two owners.
  EXPECT_EQ(TraceOf(out[0]), trace);
  EXPECT_EQ(LinkedEntry(lv, out[0]), 0);
  std::set<SHA_TRACE_INFO*> traces;
  for (int i = 0; i < 3; ++i) traces.insert(TraceOf(out[i]));
  EXPECT_EQ(traces.size(), 3u);
  // Reload and clear again: every trace is released exactly once.
  Load(kAcctA, {Miche(100, 5000, 70, 100000)});
  // With three candidates for handing over, it is again the first record's trace that survives.
  EXPECT_EQ(TraceOf(sha_get_miche(kAcctA, 100)), trace);
  sha_clear_miche(kAcctA);
  EXPECT_EQ(sha_count_miche(), 0);
}

TEST_F(MicheRegistry, RefusedRecordsAreDroppedTheRestLoaded) {
  shatest::ScopedTempDir dir;
  sha::core::DebugSwitch(TheEngine()) = true;
  SHA_MICHE_INFO floor = Miche(1, 5000, 10, 100000);
  floor.code = 10000000;
  // The record with code 10000000 is dropped without a log line, the one with price 0 with a SKIP
  // line. Neither keeps order 6 from being loaded, nor the tracking run from starting.
  Load(kAcctA, {floor, Miche(5, 0, 10, 93000), Miche(6, 5000, 10, 93000)});
  EXPECT_EQ(OrdNos(kAcctA), (std::vector<int>{6}));
  const std::string log =
      shatest::Cp949ToUtf8(shatest::ReadFile("sha_debug.txt"));
  EXPECT_NE(log.find("추가 SKIP --- [SetMiche] >> code[10123400] "
                     "account[12345678901] ord_no[5] rcv_time[   93000] "
                     "che_remn_qty[       10] price[        0]"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("ord_no[1]"), std::string::npos);
  EXPECT_NE(log.find("[SetMiche :: SetMySeqNo] 주문추적 강제 실행 시작"),
            std::string::npos);
  sha_set_miche(kAcctA, 0, nullptr);
  EXPECT_NE(shatest::Cp949ToUtf8(shatest::ReadFile("sha_debug.txt"))
                .find("***** [SetMiche] account[12345678901] list_cnt[0] >> "
                      "Return.. list count zero"),
            std::string::npos);
}

TEST_F(MicheRegistry, HostTextsAreCutInsideTheirFields) {
  SHA_MICHE_INFO m = Miche(100, 5000, 10, 100000);
  std::memset(m.buy_sell_tp, 'B', sizeof m.buy_sell_tp);
  std::memset(m.extra_text, 'E', sizeof m.extra_text);
  // The trace member of the host's record holds junk; the load has to set up its own and never
  // follow this one.
  std::memset(&m.trace, 0x5A, sizeof m.trace);  // whatever the host left
  Load(kAcctA, {m});
  SHA_MICHE_INFO* rec = sha_get_miche(kAcctA, 100);
  // Seven of the eight letters remain, as the last byte goes to the terminator.
  EXPECT_EQ(std::string(rec->buy_sell_tp), "BBBBBBB");
  EXPECT_EQ(std::string(rec->extra_text), "EEEEEEE");
  EXPECT_NE(TraceOf(rec), nullptr);
}

TEST_F(MicheRegistry, LookupsByNumber) {
  // An order with number 0 is stored, but sha_get_miche finds nothing for numbers of 0 or less.
  // The engine's own lookup does find it.
  SHA_MICHE_INFO zero = Miche(0, 5000, 10, 100000);
  SHA_MICHE_INFO amended = Miche(101, 5000, 10, 100000);
  amended.org_ord_no = 77;
  Load(kAcctA, {zero, amended});
  EXPECT_EQ(sha_get_miche(kAcctA, 0), nullptr);
  EXPECT_EQ(sha_get_miche(kAcctA, -5), nullptr);
  TShaEngine& e = TheEngine();
  EXPECT_NE(e.GetMicheByJumNo(kAcctA, 0), nullptr);
  EXPECT_EQ(e.GetMicheByOrgJumNo(kAcctA, 77), sha_get_miche(kAcctA, 101));
  EXPECT_EQ(e.GetMicheByOrgJumNo(kAcctB, 77), nullptr);
}

TEST_F(MicheRegistry, AccountListingStopsAtThreeHundred) {
  std::vector<SHA_MICHE_INFO> list;
  for (int i = 1; i <= 350; ++i) list.push_back(Miche(i, 5000, 10, 100000));
  Load(kAcctA, list);
  // One slot more than the limit: if it is still null afterwards, nothing was written past the
  // 300th.
  std::vector<SHA_MICHE_INFO*> out(301, nullptr);
  EXPECT_EQ(sha_get_miche_account(kAcctA, out.data()), 300);
  EXPECT_EQ(out[299]->ord_no, 300);
  EXPECT_EQ(out[300], nullptr);
  EXPECT_EQ(sha_get_miche_account(kAcctB, out.data()), 0);
}

TEST_F(MicheRegistry, ClearRemovesTheAccountAndItsLinksOnly) {
  _sha_index* lv = CapturedOrder();
  Load(kAcctB, {Miche(9, 5000, 10, 100000, kAcctB),
                Miche(4, 5000, 10, 100000, kAcctB)});
  // The log is switched on only after the loads, so it covers the clear alone.
  shatest::ScopedTempDir dir;
  sha::core::DebugSwitch(TheEngine()) = true;
  sha_clear_miche(kAcctA);
  EXPECT_EQ(sha_get_miche(kAcctA, 100), nullptr);
  EXPECT_FALSE(sha::link::HasLink(lv->detail[0]));
  EXPECT_EQ(OrdNos(kAcctB), (std::vector<int>{4, 9}));
  EXPECT_EQ(sha_check_miche(), 1);
  // Both counts are 3, one order of this account and two of the other, so they are taken before
  // anything is removed.
  EXPECT_NE(shatest::ReadFile("sha_debug.txt")
                .find("***** [ClearMiche] account[12345678901] "
                      "m_pMiche->Count[3] org_list_cnt[3]"),
            std::string::npos);
}

TEST_F(MicheRegistry, ForcedRunLocatesNewOrdersOfInstrumentsWithModules) {
  _sha_index* lv = PutLevel(module_, 0, 5000, {{10, 100005}, {30, 95950}});
  Load(kAcctA, {Miche(100, 5000, 999, 100000),
                Miche(101, 5000, 999, 100000, kAcctA, kOtherCode)});
  EXPECT_EQ(LinkedEntry(lv, sha_get_miche(kAcctA, 100)), 0);
  // The instrument of order 101 has no module and hence no queue to search, so the order stays
  // without a position.
  EXPECT_EQ(TraceOf(sha_get_miche(kAcctA, 101))->pos_kind, SHA_POS_NONE);
}

}  // namespace
