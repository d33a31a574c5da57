// The engine invariant checker must notice a planted fault of every kind it
// claims to check, and stay quiet on a sound engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/Link.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/EngineInvariants.h"
#include "support/FreshEngine.h"

namespace {

constexpr int kCode = 10123400;
constexpr int kOther = 10123500;

// A sound engine: two modules, a few queued levels, one own order linked at
// an entry and one flow watch with two registrations.
class Invariants : public shatest::FreshEngine {
 protected:
  // Each test starts from this state, so a fault planted later is the only thing the checker can
  // object to.
  void SetUp() override {
    FreshEngine::SetUp();
    ASSERT_EQ(sha_create_by_handle(kCode, 1), 1);
    ASSERT_EQ(sha_create_by_handle(kOther, 1), 1);
    module_ = TheEngine().GetSHAModule(kCode);
    // Prices must fall from slot to slot, with the asks above the bids.
    const int prices[] = {5020, 5010, 5000, 4990};
    for (int i = 0; i < 4; ++i) {
      _sha_index& level = module_->m_pIndex[i];
      level.price = prices[i];
      level.hoga_tp = i < 2 ? SHA_SIDE_ASK : SHA_SIDE_BID;
      level.detail_cnt = 3;
      level.detail[0] = {100, 0, 93002};
      level.detail[1] = {40, 0, 93001};
      level.detail[2] = {10 + i, 0, 93000};
      // Matches the three entries: 100 + 40 + (10 + i), so level 2 totals 152.
      level.total_qty = 150 + i;
    }
    order_ = sha::link::NewOrder();
    SHA_TRACE_INFO* t = sha::link::NewTrace();
    sha::link::SetTrace(order_, t);
    // Copies the eleven digits without the literal's NUL.
    std::memcpy(order_->account, "12345678901", 11);
    order_->code = kCode;
    order_->ord_no = 7;
    order_->price = 5010;
    t->track_state = SHA_TRACK_LINKED;
    t->pos_kind = SHA_POS_PRESUMED;
    // Must equal the time of the entry linked below, detail[1] of level 1, just as the order's
    // price 5010 must equal that level's price.
    t->presume_time = 93001;
    sha::link::SetBlock(t, module_->m_pData);
    // A linked order must also stand in one of the engine's order lists, or the checker calls it
    // not registered.
    sha::core::OpenList(TheEngine())->Add(order_);
    sha::link::SetOrder(Level(1).detail[1], order_);

    watch_ = static_cast<SHA_IO*>(std::calloc(1, sizeof(SHA_IO)));
    watch_->code = kCode;
    watch_->filter = 10;
    // Mirrors all 30 slots, so the watch holds price 0 wherever the table is empty.
    for (int j = 0; j < 30; ++j) {
      watch_->io_price[j].price = module_->m_pIndex[j].price;
      watch_->io_price[j].filter = 10;
    }
    module_->m_pIoList->Add(10, watch_);
    module_->m_pIoHandleList->Add(10, 1, watch_);
    // Two handles share one watch: the registrations differ in handle, while the watch itself is
    // listed once.
    module_->m_pIoHandleList->Add(10, 2, watch_);
    ASSERT_EQ(shatest::CheckEngine(), "");
  }

  _sha_index& Level(int i) { return module_->m_pIndex[i]; }

  // The checker's answer, which must name the fault.
  void ExpectCaught(const char* words) {
    // A sound engine answers with an empty string, in which no words are found, so a missed fault
    // fails here as well as a wrongly named one.
    const std::string broken = shatest::CheckEngine();
    EXPECT_NE(broken.find(words), std::string::npos)
        << "expected \"" << words << "\", got \"" << broken << "\"";
  }

  // The engine's lists hold these same objects, so a test that writes through the pointers changes
  // what the checker reads.
  TStockHogaModule* module_ = nullptr;
  SHA_MICHE_INFO* order_ = nullptr;
  SHA_IO* watch_ = nullptr;
};

// The plant function changes the table in place; words is a fragment that the checker's answer
// must contain.
struct Fault {
  const char* what;
  std::function<void(_sha_index*)> plant;
  const char* words;
};

TEST_F(Invariants, TableFaultsAreCaught) {
  const Fault faults[] = {
      {"ascending prices", [](_sha_index* t) { t[2].price = 5015; },
       "not below"},
      {"a price twice", [](_sha_index* t) { t[2].price = 5010; }, "not below"},
      {"level after an empty slot", [](_sha_index* t) { t[7].price = 10; },
       "follows an empty slot"},
      {"negative price", [](_sha_index* t) { t[3].price = -1; },
       "holds price -1"},
      {"detail_cnt above 500", [](_sha_index* t) { t[0].detail_cnt = 501; },
       "detail_cnt 501"},
      {"leftovers in an empty slot", [](_sha_index* t) { t[9].new_qty = 1; },
       "not zero bytes"},
      {"negative detail_cnt", [](_sha_index* t) { t[1].detail_cnt = -1; },
       "detail_cnt -1"},
      {"total_qty off", [](_sha_index* t) { t[3].total_qty += 1; },
       "total_qty"},
      {"entry changed under its total",
       [](_sha_index* t) { t[0].detail[0].qty = 99; }, "total_qty"},
      {"lump_qty without lump_flag", [](_sha_index* t) { t[0].lump_qty = 10; },
       "without lump_flag"},
      {"lump_flag 2", [](_sha_index* t) { t[0].lump_flag = 2; }, "lump_flag 2"},
      {"lump_qty not the head's",
       [](_sha_index* t) {
         // The entries of level 0 hold 100, 40 and 10, so a lump_qty of 11 matches none of them.
         t[0].lump_flag = 1;
         t[0].lump_qty = 11;
       },
       "head holds"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    _sha_index saved[30];
    // Saves the whole table, because the faults touch different slots and fields.
    std::memcpy(saved, module_->m_pIndex, sizeof saved);
    f.plant(module_->m_pIndex);
    ExpectCaught(f.words);
    std::memcpy(module_->m_pIndex, saved, sizeof saved);
    // Stops the loop if the restore left anything behind, as the next fault would otherwise be
    // judged on a broken table.
    ASSERT_EQ(shatest::CheckEngine(), "");
  }
}

TEST_F(Invariants, LinkToReleasedRecordIsCaught) {
  // The order leaves its list first, so that the link in level 1 is the only remaining reference
  // to it. The trace is freed before the order because it is reached through the order.
  sha::core::OpenList(TheEngine())->Delete(0);
  sha::link::FreeTrace(sha::link::Trace(order_));
  sha::link::FreeOrder(order_);
  ExpectCaught("no live record");
}

TEST_F(Invariants, LinkedOrderThatSaysUnlinkedIsCaught) {
  sha::link::Trace(order_)->track_state = SHA_TRACK_UNLINKED;
  ExpectCaught("track_state 0");
}

TEST_F(Invariants, LinkAwayFromTheOrdersPlaceIsCaught) {
  // 5000 is the price of level 2, while the link stays in level 1.
  order_->price = 5000;
  ExpectCaught("outside the order's own level");
  // The price is put back so that the time is the only mismatch in the second half.
  order_->price = 5010;
  sha::link::Trace(order_)->presume_time = 93000;
  ExpectCaught("names time 93000, entry time 93001");
}

TEST_F(Invariants, OrderClaimingALinkNoEntryHoldsIsCaughtOnceSettled) {
  // A zeroed level drops its links without telling the orders: only a
  // tracking run settles that.
  std::memset(&Level(1), 0, sizeof(_sha_index));
  // Price and side are restored because a zero price here would leave level 2 following an empty
  // slot. With detail_cnt and total_qty both 0 the level itself is sound, so only the order's
  // claim is left to object to.
  Level(1).price = 5010;
  Level(1).hoga_tp = SHA_SIDE_ASK;
  // With false the stale claim is tolerated; with true the same state is a fault.
  EXPECT_EQ(shatest::CheckEngine(false), "");
  const std::string broken = shatest::CheckEngine(true);
  EXPECT_NE(broken.find("claims a link no entry holds"), std::string::npos)
      << broken;
}

TEST_F(Invariants, OrderLinkedTwiceIsCaught) {
  // This entry's price and time differ from the order's too, yet the answer must name the double
  // link.
  sha::link::SetOrder(Level(2).detail[0], order_);
  ExpectCaught("linked twice");
}

TEST_F(Invariants, LinkBeyondTheEntriesInUseIsCaught) {
  // The link is moved rather than copied, which avoids a double link. With detail_cnt 3 the
  // entries in use are 0 to 2, so entry 3 is the first one beyond.
  sha::link::SetOrder(Level(1).detail[1], nullptr);
  sha::link::SetOrder(Level(1).detail[3], order_);
  ExpectCaught("past detail_cnt 3 keeps a link");
}

TEST_F(Invariants, LinkedOrderInNoListIsCaught) {
  sha::core::OpenList(TheEngine())->Delete(0);
  ExpectCaught("not registered");
  sha::core::OpenList(TheEngine())->Add(order_);
}

TEST_F(Invariants, ListedRecordThatIsNotLiveIsCaught) {
  // A record on the stack did not come from NewOrder, so the checker must not take it for a live
  // one.
  SHA_MICHE_INFO stray{};
  sha::core::AcceptedList(TheEngine())->Add(&stray);
  ExpectCaught("accepted-order record 0: released record");
  // Removed before stray goes out of scope, or the list would keep a dangling pointer.
  sha::core::AcceptedList(TheEngine())->Delete(0);
}

TEST_F(Invariants, RecordListedTwiceIsCaught) {
  // The order already stands in the open list, so the repeat is found across different lists.
  sha::core::SentList(TheEngine())->Add(order_);
  ExpectCaught("listed twice");
  sha::core::SentList(TheEngine())->Delete(0);
}

TEST_F(Invariants, LinkedOrderWithReleasedTraceIsCaught) {
  SHA_TRACE_INFO* t = sha::link::Trace(order_);
  // The order stays live and linked, and still refers to the trace just released.
  sha::link::FreeTrace(t);
  ExpectCaught("trace");
}

TEST_F(Invariants, FlowFaultsAreCaught) {
  struct FlowFault {
    const char* what;
    std::function<void(SHA_IO*)> plant;
    const char* words;
  };
  // The table has four levels, so io_price 4 mirrors an empty slot and a price of 4980 there
  // belongs to no level.
  const FlowFault faults[] = {
      {"io_price off the table", [](SHA_IO* io) { io->io_price[2].price = 1; },
       "io_price 2 holds 1"},
      {"io_price kept for a dropped level",
       [](SHA_IO* io) { io->io_price[4].price = 4980; }, "io_price 4"},
      {"io_new count 101", [](SHA_IO* io) { io->io_new.item_cnt = 101; },
       "list count 101"},
      {"io_cancel count -1", [](SHA_IO* io) { io->io_cancel.item_cnt = -1; },
       "list count -1"},
      {"io_jj count 101", [](SHA_IO* io) { io->io_jj.item_cnt = 101; },
       "list count 101"},
      {"flow_cnt 101", [](SHA_IO* io) { io->io_price[0].flow_cnt = 101; },
       "flow_cnt 101"},
      {"watch filter unlike its key", [](SHA_IO* io) { io->filter = 11; },
       "says 11"},
  };
  for (const FlowFault& f : faults) {
    SCOPED_TRACE(f.what);
    // A copy by value is enough to undo each fault, since the plants change only fields inside the
    // watch.
    SHA_IO saved = *watch_;
    f.plant(watch_);
    ExpectCaught(f.words);
    *watch_ = saved;
    ASSERT_EQ(shatest::CheckEngine(), "");
  }
}

TEST_F(Invariants, FlowRegistryFaultsAreCaught) {
  TzList* watches = module_->m_pIoList;
  TzList* regs = module_->m_pIoHandleList;

  // Serves as the second watch in three of the faults below. The deletions in between must drop
  // only the list slot, because the record is used again and freed at the end.
  auto* second = static_cast<SHA_IO*>(std::calloc(1, sizeof(SHA_IO)));
  *second = *watch_;
  watches->Add(10, second);
  ExpectCaught("two watches of filter 10");
  watches->Delete(1);

  // SetUp's registrations take slots 0 and 1, so each one added here lands in slot 2.
  regs->Add(10, 2, watch_);
  ExpectCaught("handle 2 registered twice");
  regs->Delete(2);

  // The second watch is no longer listed at this point, so the registration refers to a watch the
  // module does not know.
  regs->Add(10, 3, second);
  ExpectCaught("names no watch of its filter");
  regs->Delete(2);

  // The filter is changed to match its new key, leaving the missing registration as the only
  // fault.
  second->filter = 20;
  watches->Add(20, second);
  ExpectCaught("filter 20 has no registration");
  watches->Delete(1);
  std::free(second);
  ASSERT_EQ(shatest::CheckEngine(), "");
}

TEST_F(Invariants, RegistryFaultsAreCaught) {
  TShaEngine& engine = TheEngine();
  // Never becomes the engine's to free: it is taken off the list again before the test deletes it.
  auto* twin = new TStockHogaModule(kCode);
  sha::core::ModuleList(engine)->Add(kCode, twin);
  ExpectCaught("two modules of code 10123400");
  sha::core::ModuleList(engine)->Delete(sha::core::ModuleList(engine)->Count -
                                        1);
  delete twin;

  // The key is new but the module is the same object, so this must be caught by pointer and not by
  // code.
  sha::core::ModuleList(engine)->Add(kCode + 7, module_);
  ExpectCaught("listed twice");
  sha::core::ModuleList(engine)->Delete(sha::core::ModuleList(engine)->Count -
                                        1);

  // SetUp already registered kOther for handle 1 through sha_create_by_handle.
  sha::core::PairList(engine)->Add(kOther, 1, nullptr);
  ExpectCaught("code 10123500 handle 1 registered twice");
  sha::core::PairList(engine)->Delete(sha::core::PairList(engine)->Count - 1);
  ASSERT_EQ(shatest::CheckEngine(), "");
}

TEST_F(Invariants, RegistryOperationsKeepTheInvariants) {
  EXPECT_EQ(sha_create_by_handle(kCode, 2), 1);
  // Repeating a registration still answers 1 but must not add a second pair, which the check below
  // would report. sha_create on an existing code answers 0 instead.
  EXPECT_EQ(sha_create_by_handle(kCode, 2), 1);
  EXPECT_EQ(sha_create(kCode, nullptr), 0);
  EXPECT_EQ(sha_create_dummy(kOther), 1);
  EXPECT_EQ(shatest::CheckEngine(), "");
  // Deletes the module while an own order is linked in it and a watch is registered, so the check
  // that follows covers what the deletion leaves behind.
  EXPECT_EQ(sha_delete(kCode), 1);
  EXPECT_EQ(shatest::CheckEngine(), "");
  // The expected 2 equals the number of codes SetUp registered for handle 1, even though
  // sha_delete has just run on one of them.
  EXPECT_EQ(sha_delete_all_by_handle(1), 2);
  EXPECT_EQ(shatest::CheckEngine(), "");
}

}  // namespace
