// Applying the host's real-time order events.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Link.h"
#include "support/LinkInvariants.h"
#include "support/OwnOrderWorld.h"
#include "support/TempDir.h"

using namespace shatest::own;
namespace text = sha::text;

namespace {

// Feeds order events to the engine through sha_set_real and checks the open-order registry, the
// module's cancel list and the lists of sent and accepted orders used for timing. Each test starts
// from a reset engine with one module, for kCode; kOtherCode has none. Events come from the
// builders Accept, Execute and Event, and the outcome is read back by order number under kAcctA.
// Tests that read the log need a temporary directory and the debug switch turned on before the
// event is sent.
class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    module_ = Module();
  }
  // The links are checked before the reset, while the orders and levels of the test still exist.
  void TearDown() override {
    EXPECT_TRUE(shatest::OwnOrderLinksHold());
    ResetEngine();
  }
  // The event is taken by value, so the engine sees the address of a copy that is gone after the
  // call. Results have to be looked up in the registry, and the caller can go on changing its own
  // struct.
  void Real(SHA_REAL_INFO e) { sha_set_real(&e); }
  SHA_MICHE_INFO* Order(int ord_no) { return sha_get_miche(kAcctA, ord_no); }
  int CancelInfos() { return module_->m_pCancelList->Count; }
  const TLumenCancelInfo* CancelInfo(int i) {
    return static_cast<const TLumenCancelInfo*>(
        module_->m_pCancelList->GetItem(i));
  }
  // The file name is relative, so it is found in the ScopedTempDir of the calling test. The log is
  // CP949 and is converted so that the Korean literals here can match.
  std::string Log() {
    return shatest::Cp949ToUtf8(shatest::ReadFile("sha_debug.txt"));
  }
  // Tests compare the count with 1 rather than just searching, so that a line logged twice fails
  // as well.
  static int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (auto at = s.find(what); at != std::string::npos;
         at = s.find(what, at + 1))
      ++n;
    return n;
  }
  // Order 100 at 5000 for 10, captured at the only entry of its level.
  _sha_index* CapturedOrder() {
    // The entry is stamped 100002, after the acceptance at 100000, and its 10 equals the order's
    // quantity, which makes it a capture. No quote is sent here, so the tracking run is started by
    // hand with SetMySeqNo.
    _sha_index* lv = PutLevel(module_, 0, 5000, {{10, 100002}});
    Real(Accept(100, 5000, 10, 100000));
    TheEngine().SetMySeqNo(kCode);
    EXPECT_EQ(TraceOf(Order(100))->pos_kind, SHA_POS_CAPTURED);
    return lv;
  }

  TStockHogaModule* module_ = nullptr;
};

TEST_F(Events, AcceptanceRegistersTheOrderOnce) {
  Real(Accept(100, 5000, 10, 100000));
  SHA_MICHE_INFO* rec = Order(100);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->che_remn_qty, 10);
  EXPECT_EQ(rec->price, 5000);
  // The event's time goes to the trace's seq_time only; inspect_time starts at 0.
  EXPECT_EQ(rec->inspect_time, 0);
  EXPECT_EQ(TraceOf(rec)->seq_time, 100000);
  Real(Accept(100, 5000, 10, 100000));
  EXPECT_EQ(sha_count_miche(), 1);
  // The same pointer shows that the repeated acceptance neither replaced the record nor added a
  // second one.
  EXPECT_EQ(Order(100), rec);
}

TEST_F(Events, AcceptanceOfAnAmendmentKindOrWithoutPriceRegistersNothing) {
  shatest::ScopedTempDir dir;
  sha::core::DebugSwitch(TheEngine()) = true;
  SHA_REAL_INFO amend = Accept(100, 5000, 10, 100000);
  amend.order_gubun = SHA_ORDER_AMEND;
  Real(amend);
  Real(Accept(101, 0, 10, 100000));
  EXPECT_EQ(sha_count_miche(), 0);
  // The acceptance without a price is logged although it is not registered, while the one of the
  // amendment kind leaves no line at all.
  EXPECT_EQ(Count(Log(),
                  "***** [SetReal] 접수 >> gubun[접수] order_gubun[1] "
                  ">> code[10123400] ord_no[101]"),
            1);
  EXPECT_EQ(Count(Log(), "order_gubun[3]"), 0);
}

TEST_F(Events, KindsAreComparedAsWholeTextsInsideTheirField) {
  SHA_REAL_INFO longer = Accept(100, 5000, 10, 100000);
  // One letter more makes it a different text, so matching just the beginning would wrongly
  // register this order.
  std::strcat(longer.gubun, "X");
  Real(longer);
  SHA_REAL_INFO unterminated = Accept(101, 5000, 10, 100000);
  // With no terminator in the field, reading must stop at the field's size instead of running on
  // into the next member.
  std::memset(unterminated.gubun, '\xC1', sizeof unterminated.gubun);
  std::memset(unterminated.buy_sell_tp, 'S', sizeof unterminated.buy_sell_tp);
  Real(unterminated);
  EXPECT_EQ(sha_count_miche(), 0);
  SHA_REAL_INFO tail = Accept(102, 5000, 10, 100000);
  tail.gubun[5] = 'Z';  // after the terminator: not part of the text
  std::memset(tail.buy_sell_tp, 'S', sizeof tail.buy_sell_tp);
  shatest::ScopedTempDir dir;
  sha::core::DebugSwitch(TheEngine()) = true;
  Real(tail);
  EXPECT_NE(Order(102), nullptr);
  // The log prints the full field of eight bytes and then the bracket, so an unterminated text is
  // cut at the field's end there too.
  EXPECT_NE(Log().find("buy_sell_tp[SSSSSSSS]"), std::string::npos);
}

TEST_F(Events, ExecutionsRemoveTheOrderWhenNothingRemains) {
  shatest::ScopedTempDir dir;
  sha::core::DebugSwitch(TheEngine()) = true;
  Real(Accept(100, 5000, 10, 100000));
  Real(Execute(100, 4, 100001));
  EXPECT_EQ(Order(100)->che_remn_qty, 6);
  // Same second and same quantity: counted again, it would leave 2 instead of 6.
  Real(Execute(100, 4, 100001));  // the same report again
  EXPECT_EQ(Order(100)->che_remn_qty, 6);
  Real(Execute(100, 6, 100002));
  EXPECT_EQ(Order(100), nullptr);
  EXPECT_EQ(Count(Log(),
                  "***** [SetReal] 체결 >> gubun[체결] order_gubun[1] "
                  ">> code[10123400] ord_no[100] rcv_time[100002] "
                  "price[0] che_qty[6] che_remn_qty[0]"),
            1);
}

// A second execution within the second of the last one: applied only when
// the remaining quantity the host reports is what this fill leaves.
struct SameSecondCase {
  const char* what;
  int che_qty, che_remn_qty, second;  // second: 0 the first fill's, 1 next
  int left;                           // of order 100 afterwards; 0 removed
};

TEST_F(Events, SameSecondExecutionsCountWhereTheHostsCountAgrees) {
  // In each case the first fill takes 4 of 10 and leaves 6. A second fill of 4 reported with 2
  // left agrees with 6 - 4 and counts; reported with 6 left it is the first fill again and is
  // dropped. A fill of 7 reported with -1 agrees too, since 6 - 7 = -1, and removes the order. In
  // a later second no agreement is needed: 4 leaves 2 although the host gives 0.
  const SameSecondCase cases[] = {
      {"another fill", 4, 2, 0, 2},
      {"the rest filled", 6, 0, 0, 0},
      {"the first fill again", 4, 6, 0, 6},
      {"count not given", 4, 0, 0, 6},
      {"nothing filled", 0, 6, 0, 6},
      {"too much filled", 7, -1, 0, 0},
      {"a later second, count not given", 4, 0, 1, 2},
  };
  for (const SameSecondCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases reuse order 100 and the same times, so each needs an empty registry.
    ResetEngine();
    Real(Accept(100, 5000, 10, 100000));
    SHA_REAL_INFO first = Execute(100, 4, 100001);
    first.che_remn_qty = 6;
    Real(first);
    SHA_REAL_INFO next = Execute(100, c.che_qty, 100001 + c.second);
    next.che_remn_qty = c.che_remn_qty;
    Real(next);
    if (c.left == 0) {
      EXPECT_EQ(Order(100), nullptr);
    } else {
      ASSERT_NE(Order(100), nullptr);
      EXPECT_EQ(Order(100)->che_remn_qty, c.left);
    }
  }
}

TEST_F(Events, FullExecutionOfALinkedOrderUnlinksItFirst) {
  _sha_index* lv = CapturedOrder();
  Real(Execute(100, 10, 100003));
  EXPECT_EQ(Order(100), nullptr);
  // The level's entry outlives the order; a link left in it would name a released record.
  EXPECT_FALSE(sha::link::HasLink(lv->detail[0]));
}

struct AmendCase {
  int qty;
  // May be negative: an amendment of 12 against an order of 10 leaves -2 and the order stays
  // registered, whereas an execution that leaves -1 removes it.
  int left;  // remaining of order 100; 0: removed
  const char* line;
};

// Builds on Events, so each quantity runs with the same reset engine, module and final link check.
class Amendment : public Events,
                  public ::testing::WithParamInterface<AmendCase> {};

TEST_P(Amendment, ReducesTheOldOrderAndRegistersTheNewOne) {
  const AmendCase& c = GetParam();
  shatest::ScopedTempDir dir;
  sha::core::DebugSwitch(TheEngine()) = true;
  _sha_index* lv = CapturedOrder();
  // Kind 3 is an amendment: the new order 101 replaces c.qty of order 100 and moves it from 5000
  // to 5100.
  Real(Event(text::kGubunHwakin, 3, 101, 100, 5100, c.qty, 100010));
  SHA_MICHE_INFO* amended = Order(100);
  if (c.left == 0) {
    EXPECT_EQ(amended, nullptr);
    EXPECT_FALSE(sha::link::HasLink(lv->detail[0]));
  } else {
    ASSERT_NE(amended, nullptr);
    EXPECT_EQ(amended->che_remn_qty, c.left);
    // The reduced order loses its captured state and counts as presumed again, yet it keeps its
    // link to the same entry.
    EXPECT_EQ(TraceOf(amended)->pos_kind, SHA_POS_PRESUMED);
    EXPECT_EQ(LinkedEntry(lv, amended), 0);
  }
  SHA_MICHE_INFO* fresh = Order(101);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->price, 5100);
  EXPECT_EQ(fresh->che_remn_qty, c.qty);
  EXPECT_EQ(fresh->org_ord_no, 100);
  EXPECT_EQ(TraceOf(fresh)->seq_time, 100010);
  ASSERT_EQ(CancelInfos(), 1);
  // The cancel info describes the old order as it stood before the amendment: its price 5000
  // rather than 5100, its full quantity 10, its acceptance time, and the stamp of the entry it was
  // captured at. Only req_qty comes from the event.
  const TLumenCancelInfo* info = CancelInfo(0);
  EXPECT_EQ(info->price, 5000);
  EXPECT_EQ(info->ord_no, 100);
  EXPECT_EQ(info->req_qty, c.qty);
  EXPECT_EQ(info->order_qty, 10);
  EXPECT_EQ(info->seq_time, 100000);
  EXPECT_EQ(info->capture_time, 100002);
  // Eleven bytes are compared because the account is identified by that many.
  EXPECT_EQ(0, std::memcmp(info->account, kAcctA, 11));
  EXPECT_EQ(Count(Log(), c.line), 1) << Log();
  EXPECT_EQ(Count(Log(),
                  "***** [SetReal] 정정접수 >> gubun[확인] "
                  "order_gubun[3] >> code[10123400] ord_no[101]"),
            1);
  // The old number is now named by order 101: its execution is ignored.
  if (c.left != 0) {
    Real(Execute(100, 1, 100011));
    EXPECT_EQ(Order(100)->che_remn_qty, c.left);
  }
}

// The remainder in the log is 10 minus the amended quantity: 6, 0 and -2. Exactly 0 is logged as a
// full amendment; -2 is logged as a partial one, like 6. The logged price and time are those of
// the old order.
INSTANTIATE_TEST_SUITE_P(
    Quantities, Amendment,
    ::testing::Values(
        AmendCase{4, 6,
                  "***** [SetReal] 부분정정 >> gubun[확인] order_gubun[3] >> "
                  "code[10123400] ord_no[100] rcv_time[100000] price[5000] "
                  "order_qty[4] che_remn_qty[6]"},
        AmendCase{10, 0,
                  "***** [SetReal] 전량정정 >> gubun[확인] order_gubun[3] >> "
                  "code[10123400] ord_no[100] rcv_time[100000] price[5000] "
                  "order_qty[10] che_remn_qty[0]"},
        AmendCase{12, -2,
                  "***** [SetReal] 부분정정 >> gubun[확인] order_gubun[3] >> "
                  "code[10123400] ord_no[100] rcv_time[100000] price[5000] "
                  "order_qty[12] che_remn_qty[-2]"}));

TEST_F(Events, CancellationConfirmedReducesOrRemoves) {
  shatest::ScopedTempDir dir;
  sha::core::DebugSwitch(TheEngine()) = true;
  Real(Accept(100, 5000, 10, 100000));
  // Kind 4 is a cancellation. Its own number 102 is never registered; it only takes 3 from the 10
  // of order 100, and the next one takes the remaining 7.
  Real(Event(text::kGubunHwakin, 4, 102, 100, 0, 3, 100010));
  EXPECT_EQ(Order(100)->che_remn_qty, 7);
  EXPECT_EQ(Order(102), nullptr);
  Real(Event(text::kGubunHwakin, 4, 103, 100, 0, 7, 100011));
  EXPECT_EQ(Order(100), nullptr);
  // Both confirmations leave a cancel info, also the one that removes the order.
  EXPECT_EQ(CancelInfos(), 2);
  EXPECT_EQ(Count(Log(), "***** [SetReal] 부분취소"), 1);
  EXPECT_EQ(Count(Log(),
                  "***** [SetReal] 전량취소 >> gubun[확인] "
                  "order_gubun[4] >> code[10123400] ord_no[100]"),
            1);
}

TEST_F(Events, EventsForUnknownOrdersChangeNothing) {
  Real(Event(text::kGubunHwakin, 4, 102, 100, 0, 3, 100010));
  Real(Event(text::kGubunGeobu, 1, 102, 100, 0, 3, 100010));
  Real(Execute(100, 3, 100010));
  EXPECT_EQ(sha_count_miche(), 0);
  // A cancel info describes a registered order, so events naming an unknown one add none.
  EXPECT_EQ(CancelInfos(), 0);
  // An amendment of an unknown order still registers the new one.
  Real(Event(text::kGubunHwakin, 3, 101, 100, 5100, 4, 100010));
  EXPECT_NE(Order(101), nullptr);
}

TEST_F(Events, WithoutAModuleTheRegistryIsUpdatedAllTheSame) {
  Real(Accept(100, 5000, 10, 100000, kAcctA, kOtherCode));
  Real(Event(text::kGubunHwakin, 3, 101, 100, 5100, 4, 100010, kAcctA,
             kOtherCode));
  // 10 - 4 = 6, just as for an instrument with a module; the cancellation of 6 below then removes
  // the order.
  EXPECT_EQ(Order(100)->che_remn_qty, 6);
  EXPECT_NE(Order(101), nullptr);
  Real(
      Event(text::kGubunHwakin, 4, 102, 100, 0, 6, 100011, kAcctA, kOtherCode));
  EXPECT_EQ(Order(100), nullptr);
  // The module looked at here is that of kCode, which must not receive infos about another
  // instrument.
  EXPECT_EQ(CancelInfos(), 0);
}

TEST_F(Events, RejectionRemovesTheNamedOrder) {
  _sha_index* lv = CapturedOrder();
  // The rejection carries its own number 105 and names order 100 as the original; it is the
  // original that is removed.
  Real(Event(text::kGubunGeobu, 1, 105, 100, 5000, 10, 100010));
  EXPECT_EQ(Order(100), nullptr);
  EXPECT_FALSE(sha::link::HasLink(lv->detail[0]));
  // An order removed by a rejection is noted in the cancel list just as a cancelled one is.
  EXPECT_EQ(CancelInfos(), 1);
}

TEST_F(Events, RejectionWhoseOwnNumberIsRegisteredIsIgnored) {
  Real(Accept(100, 5000, 10, 100000));
  Real(Accept(105, 5000, 10, 100000));
  // Same rejection as in the test above, but now 105 is itself a registered order, so neither
  // record is touched.
  Real(Event(text::kGubunGeobu, 1, 105, 100, 5000, 10, 100010));
  EXPECT_NE(Order(100), nullptr);
  EXPECT_NE(Order(105), nullptr);
}

TEST_F(Events, OrderNamingItselfReceivesNoFurtherEvents) {
  SHA_REAL_INFO self = Accept(100, 5000, 10, 100000);
  // An order that a registered order names as its original gets no more executions, as after a
  // partial amendment. Here that registered order is 100 itself, so even a full execution leaves
  // its 10 untouched.
  self.org_ord_no = 100;
  Real(self);
  Real(Execute(100, 10, 100001));
  EXPECT_EQ(Order(100)->che_remn_qty, 10);
}

TEST_F(Events, OtherCodesOrAccountsAreNotTouched) {
  Real(Accept(100, 5000, 10, 100000));
  Real(Execute(100, 10, 100001, kAcctB));
  // Code 10000000 is refused, so the count stays at 1 although account and number match an
  // existing order.
  Real(Accept(100, 5000, 10, 100000, kAcctA, 10000000));
  EXPECT_EQ(Order(100)->che_remn_qty, 10);
  EXPECT_EQ(sha_count_miche(), 1);
  // The null event has no result to check; the call just has to return and leave the links in
  // order.
  sha_set_real(nullptr);
}

TEST_F(Events, SentAndAcceptedOrdersCarryTheFirstQuoteTime) {
  // The times follow one order: sent at 100001, first quote 100002, accepted at 100003, next quote
  // 100004. The accepted record carries 100002 in its trace, and the later order event gets
  // 100004.
  TShaEngine& e = TheEngine();
  Real(Accept(100, 5000, 10, 100000));
  SHA_REAL_INFO jubsu_first = Accept(300, 5000, 10, 100001);
  sha_set_jubsu(&jubsu_first);  // nothing sent yet: nothing happens
  EXPECT_EQ(sha::core::AcceptedList(e)->Count, 0);

  SHA_REAL_INFO sent = Accept(0, 5000, 10, 100001);
  sent.org_ord_no = 100;  // an amendment of order 100 being sent
  sha_set_order(&sent);
  EXPECT_EQ(sha::core::SentList(e)->Count, 1);
  // Sending an amendment already adds a cancel info for order 100, before the host has confirmed
  // anything.
  ASSERT_EQ(CancelInfos(), 1);
  e.InspectSeqNo(kCode, 100002);

  SHA_REAL_INFO accepted = Accept(100, 5000, 10, 100003);
  sha_set_jubsu(&accepted);
  EXPECT_EQ(CancelInfos(), 0);  // the acceptance of (account, 100)
  ASSERT_EQ(sha::core::AcceptedList(e)->Count, 1);
  auto* jubsu =
      static_cast<SHA_MICHE_INFO*>(sha::core::AcceptedList(e)->GetItem(0));
  EXPECT_EQ(TraceOf(jubsu)->seq_time, 100002);
  EXPECT_EQ(sha::core::SentList(e)->Count,
            0);  // the acceptance took the sent order

  e.InspectSeqNo(kCode, 100004);
  EXPECT_EQ(e.UpdateJubsuByRealData(&accepted), 100004);
  EXPECT_EQ(sha::core::AcceptedList(e)->Count, 0);
  // The first call took the record out of the list, so the same event finds nothing and yields 0.
  EXPECT_EQ(e.UpdateJubsuByRealData(&accepted), 0);
}

// A quote stamps the waiting records of its own code, in both timing lists,
// whatever quotes and changes of the lists came before, and records of
// other codes keep waiting, also once a record ahead of them was taken. An
// acceptance without quantity never waits.
TEST_F(Events, AQuoteStampsTheWaitingTimingRecordsOfItsCodeOnly) {
  TShaEngine& e = TheEngine();
  auto sent_time = [&](int i) {
    return static_cast<SHA_MICHE_INFO*>(sha::core::SentList(e)->GetItem(i))
        ->inspect_time;
  };
  auto accepted_time = [&](int i) {
    return static_cast<SHA_MICHE_INFO*>(sha::core::AcceptedList(e)->GetItem(i))
        ->inspect_time;
  };
  auto send = [](int qty, int code) {
    SHA_REAL_INFO sent = Accept(0, 5000, qty, 100000, kAcctA, code);
    sent.org_ord_no = -1;
    sha_set_order(&sent);
  };
  auto accept = [](int no, int qty, int code) {
    SHA_REAL_INFO a = Accept(no, 5000, qty, 100000, kAcctA, code);
    sha_set_jubsu(&a);
  };
  send(10, kCode);
  e.InspectSeqNo(kOtherCode, 100001);
  EXPECT_EQ(sent_time(0), 0);
  e.InspectSeqNo(kCode, 100002);
  e.InspectSeqNo(kCode, 100003);  // none waiting
  // The quote at 100003 does not overwrite the stamp: the first quote after sending is the one
  // that counts.
  EXPECT_EQ(sent_time(0), 100002);

  send(10, kOtherCode);
  e.InspectSeqNo(kCode, 100004);
  // The quote of kCode passes over this record of kOtherCode, which has to wait for a quote of its
  // own.
  EXPECT_EQ(sent_time(1), 0);
  e.InspectSeqNo(kOtherCode, 100005);
  EXPECT_EQ(sent_time(0), 100002);
  EXPECT_EQ(sent_time(1), 100005);

  accept(200, 0, kCode);  // takes the first sent order; no quantity
  // The only sent order left is that of kOtherCode, and 201 takes it although it is for kCode:
  // acceptances go by age, not by code.
  accept(201, 10, kCode);
  ASSERT_EQ(sha::core::AcceptedList(e)->Count, 2);
  e.InspectSeqNo(kCode, 100006);
  e.InspectSeqNo(kCode, 100007);
  // Record 200 has no quantity and is never stamped; 201 gets the first of the two quotes.
  EXPECT_EQ(accepted_time(0), 0);
  EXPECT_EQ(accepted_time(1), 100006);
  accept(202, 10, kOtherCode);  // nothing sent is left: not recorded
  send(10, kOtherCode);
  accept(203, 10, kOtherCode);
  ASSERT_EQ(sha::core::AcceptedList(e)->Count, 3);
  e.InspectSeqNo(kCode, 100008);  // 203 is the first waiting
  // The event of 201 takes its record: 203, still waiting, moves ahead
  // into its slot and is still found.
  SHA_REAL_INFO event = Accept(201, 5000, 10, 100009);
  EXPECT_EQ(e.UpdateJubsuByRealData(&event), 100006);
  ASSERT_EQ(sha::core::AcceptedList(e)->Count, 2);
  e.InspectSeqNo(kOtherCode, 100010);
  // Slot 0 is still 200, which never waits; slot 1 is now 203, stamped by the first quote of its
  // own code.
  EXPECT_EQ(accepted_time(0), 0);
  EXPECT_EQ(accepted_time(1), 100010);
}

// Each acceptance answers the oldest order still sent, with that order's
// first-quote time, and takes it: two orders sent a quote apart are
// accepted with a time each, and a third acceptance finds nothing sent.
TEST_F(Events, EachAcceptanceTakesTheOldestSentOrder) {
  TShaEngine& e = TheEngine();
  for (int t : {100001, 100003}) {
    SHA_REAL_INFO sent = Accept(0, 5000, 10, t);
    sent.org_ord_no = -1;
    sha_set_order(&sent);
    // The stamps become 100002 and 100004; the second quote leaves the first order's stamp as it
    // is.
    e.InspectSeqNo(kCode, t + 1);
  }
  ASSERT_EQ(sha::core::SentList(e)->Count, 2);
  for (int no : {200, 201, 202}) {
    SHA_REAL_INFO a = Accept(no, 5000, 10, 100005);
    sha_set_jubsu(&a);
  }
  EXPECT_EQ(sha::core::SentList(e)->Count, 0);
  ASSERT_EQ(sha::core::AcceptedList(e)->Count, 2);
  for (int i = 0; i < 2; ++i) {
    auto* rec =
        static_cast<SHA_MICHE_INFO*>(sha::core::AcceptedList(e)->GetItem(i));
    EXPECT_EQ(rec->ord_no, 200 + i);
    // The time in the trace is that of the sent order taken, not the 100005 of the acceptance.
    EXPECT_EQ(TraceOf(rec)->seq_time, i == 0 ? 100002 : 100004);
  }
}

TEST_F(Events, AmendmentOrRejectionConcludesEveryAcceptedRecordOfEitherNumber) {
  TShaEngine& e = TheEngine();
  SHA_REAL_INFO sent = Accept(0, 5000, 10, 100001);
  sent.org_ord_no = -1;
  for (int no : {100, 101, 102}) {
    // Each acceptance uses up one sent order, so one is sent before every acceptance; otherwise
    // the later ones would not be recorded.
    sha_set_order(&sent);
    SHA_REAL_INFO a = Accept(no, 5000, no == 101 ? 0 : 10, 100001);
    sha_set_jubsu(&a);
    static_cast<SHA_MICHE_INFO*>(sha::core::AcceptedList(e)->GetItem(
                                     sha::core::AcceptedList(e)->Count - 1))
        ->inspect_time = no * 10;
  }
  SHA_REAL_INFO amend = Event(text::kGubunHwakin, 3, 101, 100, 5100, 4, 100010);
  // The event names 101 and, as its original, 100. Both records go, and the result is the time of
  // 100, the first of them.
  EXPECT_EQ(e.UpdateJubsuByRealData(&amend), 1000);
  ASSERT_EQ(sha::core::AcceptedList(e)->Count, 1);
  EXPECT_EQ(static_cast<SHA_MICHE_INFO*>(sha::core::AcceptedList(e)->GetItem(0))
                ->ord_no,
            102);
  SHA_REAL_INFO other = Execute(102, 1, 100011);
  // An execution does not conclude an accepted record, even one with its own number: 102 stays and
  // the result is 0.
  EXPECT_EQ(e.UpdateJubsuByRealData(&other), 0);
  EXPECT_EQ(sha::core::AcceptedList(e)->Count, 1);
}

}  // namespace
