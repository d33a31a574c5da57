// Every fixed capacity filled to the brim and then overfilled: the addition
// beyond it is refused the documented way, nothing is written outside, and
// the engine's invariants still hold.
#include "base/Capacity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/LogTexts.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/EngineInvariants.h"
#include "support/FreshEngine.h"
#include "support/Packets.h"
#include "support/StockSession.h"

namespace {

constexpr int kFirst = 10000001;

class Capacity : public shatest::FreshEngine {};

// What a full engine can still be asked cheaply: its lists and the tables of
// a few modules (every module's table would touch every idle page).
std::string CheckFullEngine() {
  const TShaEngine& engine = TheEngine();
  std::string broken = shatest::CheckRegistry(engine);
  if (!broken.empty()) return broken;
  const int n = sha::core::ModuleList(engine)->Count;
  for (int i : {0, n / 2, n - 1}) {
    if (i < 0) continue;
    auto* m = static_cast<TStockHogaModule*>(
        sha::core::ModuleList(engine)->GetItem(i));
    broken = shatest::CheckTable(*m) +
             shatest::CheckFlows(*m, sha::core::ModuleList(engine)->GetKey(i));
    if (!broken.empty()) return broken;
  }
  return "";
}

// One test on purpose: 64,000 modules take about 2.3 GB and a few seconds to
// build. Where pointers are 4 bytes the address space runs out first (each
// module holds about 215 KB of it, nearly all its snapshot block), and under
// wine the 64-bit build may meet a limit of its own: then the module that
// finds no room is refused just as cleanly as the 64,001st, but what else the
// engine can still do depends on what memory is left, so only the list's own
// limit is held to exact counts.
TEST_F(Capacity, SixtyFourThousandModules) {
  int made = 0;
  while (made < sha::kListSlots && sha_create_dummy(kFirst + made) == 1) ++made;
  const bool list_full = made == sha::kListSlots;
  const int beyond = kFirst + made;

  // While memory is exhausted the test framework cannot even report a
  // failure (it needs memory to say so), so the refusals are gathered first
  // and checked once there is room again.
  struct Answer {
    const char* call;
    long long got;
    long long want;
  };
  const Answer refused[] = {
      {"sha_create_dummy", sha_create_dummy(beyond), 0},
      {"sha_create", sha_create(beyond, nullptr), 0},
      {"sha_create_by_handle", sha_create_by_handle(beyond, 5), 0},
      {"sha_is_exist", sha_is_exist(beyond), 0},
      {"sha_is_exist_by_handle", sha_is_exist_by_handle(beyond, 5), 0},
      {"sha_get is null", sha_get(beyond) != nullptr, 0},
      {"modules", sha::core::ModuleList(TheEngine())->Count, made},
      {"registrations", sha::core::PairList(TheEngine())->Count, 0},
  };
  if (!list_full) {
    // Memory ran out first: give some back, newest first.
    for (int i = 0; i < 100 && made > 1; ++i) {
      ASSERT_EQ(sha_delete(kFirst + --made), 1);
    }
  }
#if !defined(_WIN32)
  if (sizeof(void*) == 8) {
    EXPECT_TRUE(list_full) << "made " << made;
  }
#endif
  ASSERT_GT(made, 0);
  for (const Answer& a : refused) EXPECT_EQ(a.got, a.want) << a.call;
  EXPECT_EQ(sha::core::ModuleList(TheEngine())->Count, made);

  // Existing modules still take registrations and answer.
  EXPECT_EQ(sha_create_by_handle(kFirst, 5), 1);
  EXPECT_EQ(sha_create_dummy(kFirst), 1);
  const int last = kFirst + made - 1;
  ASSERT_NE(sha_get(last), nullptr);
  EXPECT_EQ(sha_get(last)->code, last);
  EXPECT_EQ(CheckFullEngine(), "");

  // Where the list was what ran out, a freed slot is usable again, by a new
  // module only once.
  if (list_full) {
    EXPECT_EQ(sha_delete(last), 1);
    EXPECT_EQ(sha_create(beyond, nullptr), 1);
    EXPECT_EQ(sha_create_dummy(beyond + 1), 0);
    EXPECT_EQ(sha_is_exist(beyond + 1), 0);
  } else {
    EXPECT_EQ(sha_create(beyond, nullptr), 1);
    ++made;
  }
  EXPECT_EQ(sha::core::ModuleList(TheEngine())->Count, made);
  EXPECT_EQ(sha::core::PairList(TheEngine())->Count, 1);
  EXPECT_EQ(CheckFullEngine(), "");
}

// The whole market on every target, 32-bit hosts included: thousands of
// instruments, each quoted, with a flow watch on every tenth.
TEST_F(Capacity, FiveThousandQuotedModules) {
  constexpr int kModules = 5000;
  constexpr int kAsk = 10010;
  constexpr int kBid = 10000;
  const _sha_hoga_packet quote =
      shatest::Quote(kFirst, 90000, shatest::Ladder(kAsk, 10, 100),
                     shatest::Ladder(kBid, -10, 200));
  for (int i = 0; i < kModules; ++i) {
    const int code = kFirst + i;
    ASSERT_EQ(sha_create(code, nullptr), 1) << "module " << i;
    _sha_hoga_packet q = quote;
    q.code = code;
    sha_set_hoga(&q);
    if (i % 10 == 0) {
      ASSERT_EQ(sha_io_create(code, 50, 1), 1) << "watch " << i;
    }
  }
  EXPECT_EQ(sha::core::ModuleList(TheEngine())->Count, kModules);
  for (int i = 0; i < kModules; ++i) {
    const int code = kFirst + i;
    const _sha_index* ask = sha_get_price(code, kAsk);
    const _sha_index* bid = sha_get_price(code, kBid - 90);
    ASSERT_NE(ask, nullptr) << code;
    ASSERT_NE(bid, nullptr) << code;
    EXPECT_EQ(ask->total_qty, 100);
    EXPECT_EQ(bid->total_qty, 200);
    EXPECT_EQ(sha_io_get(code, 50, 1) != nullptr, i % 10 == 0) << code;
  }
  EXPECT_EQ(shatest::CheckEngine(), "");
  for (int i = kModules - 1; i >= 0; --i) ASSERT_EQ(sha_delete(kFirst + i), 1);
  EXPECT_EQ(sha::core::ModuleList(TheEngine())->Count, 0);
}

TEST_F(Capacity, SixtyFourThousandRegistrations) {
  for (int h = 1; h <= sha::kListSlots; ++h)
    ASSERT_EQ(sha_create_by_handle(kFirst, h), 1) << "handle " << h;
  EXPECT_EQ(sha::core::PairList(TheEngine())->Count, sha::kListSlots);
  EXPECT_EQ(sha::core::ModuleList(TheEngine())->Count, 1);

  // Full: a new pair is refused and no module is made for it; a pair that
  // is registered still answers 1.
  EXPECT_EQ(sha_create_by_handle(kFirst, 0), 0);
  EXPECT_EQ(sha_create_by_handle(kFirst + 1, 1), 0);
  EXPECT_EQ(sha_is_exist(kFirst + 1), 0);
  EXPECT_EQ(sha_is_exist_by_handle(kFirst, 0), 0);
  EXPECT_EQ(sha_create_by_handle(kFirst, sha::kListSlots), 1);
  EXPECT_EQ(sha::core::PairList(TheEngine())->Count, sha::kListSlots);

  // The handle list fills exactly the room the host registered for, with a
  // sentinel behind it left alone.
  std::vector<int> handles(sha::kListSlots + 1, -7);
  EXPECT_EQ(sha_get_handle_list(kFirst, handles.data()), sha::kListSlots);
  EXPECT_EQ(handles[0], 1);
  EXPECT_EQ(handles[sha::kListSlots - 1], sha::kListSlots);
  EXPECT_EQ(handles[sha::kListSlots], -7);
  EXPECT_EQ(CheckFullEngine(), "");

  // Releasing one pair makes room for one other, which may bring its module.
  EXPECT_EQ(sha_delete_by_handle(kFirst, 100), 1);
  EXPECT_EQ(sha_create_by_handle(kFirst + 1, 1), 1);
  EXPECT_EQ(sha_is_exist(kFirst + 1), 1);
  EXPECT_EQ(sha_create_by_handle(kFirst + 2, 1), 0);
  EXPECT_EQ(CheckFullEngine(), "");

  EXPECT_EQ(sha_delete_all_by_handle(1), 2);
  EXPECT_EQ(sha_is_exist(kFirst + 1), 0);
  EXPECT_EQ(sha_is_exist(kFirst), 1);
  EXPECT_EQ(CheckFullEngine(), "");
}

SHA_MICHE_INFO OpenOrder(const char* account, int code, int ord_no) {
  SHA_MICHE_INFO m;
  std::memset(&m, 0, sizeof m);
  std::memcpy(m.account, account, sha::kAccountLen);
  m.code = code;
  m.ord_no = ord_no;
  m.price = 10000;
  m.order_qty = 10;
  m.che_remn_qty = 10;
  m.rcv_time = 90000;
  return m;
}

TEST_F(Capacity, SixtyFourThousandOpenOrders) {
  std::vector<SHA_MICHE_INFO> list;
  for (int i = 1; i <= sha::kListSlots + 1; ++i)
    list.push_back(OpenOrder("12345678901", kFirst, i));
  // One more than the registry holds: the last is refused.
  sha_set_miche("12345678901", sha::kListSlots + 1, list.data());
  EXPECT_EQ(sha_count_miche(), sha::kListSlots);
  EXPECT_NE(sha_get_miche("12345678901", sha::kListSlots), nullptr);
  EXPECT_EQ(sha_get_miche("12345678901", sha::kListSlots + 1), nullptr);

  // Full: another account's list and a new acceptance add nothing.
  SHA_MICHE_INFO other = OpenOrder("10987654321", kFirst, 1);
  sha_set_miche("10987654321", 1, &other);
  EXPECT_EQ(sha_get_miche("10987654321", 1), nullptr);
  SHA_REAL_INFO accepted;
  std::memset(&accepted, 0, sizeof accepted);
  std::memcpy(accepted.account, "10987654321", sha::kAccountLen);
  std::strcpy(accepted.gubun, sha::text::kGubunJubsu);
  accepted.code = kFirst;
  accepted.order_gubun = SHA_ORDER_NEW;
  accepted.ord_no = 2;
  accepted.price = 10000;
  accepted.order_qty = 5;
  accepted.rcv_time = 90001;
  sha_set_real(&accepted);
  EXPECT_EQ(sha_get_miche("10987654321", 2), nullptr);
  EXPECT_EQ(sha_count_miche(), sha::kListSlots);

  // An account listing writes at most its 300 pointers.
  std::vector<SHA_MICHE_INFO*> out(sha::kMicheAccountMax + 1, nullptr);
  SHA_MICHE_INFO* const sentinel = &other;
  out[sha::kMicheAccountMax] = sentinel;
  EXPECT_LE(sha_get_miche_account("12345678901", out.data()),
            sha::kMicheAccountMax);
  EXPECT_EQ(out[sha::kMicheAccountMax], sentinel);
  EXPECT_EQ(shatest::CheckLinks(TheEngine()), "");

  // Clearing the account releases every record.
  sha_clear_miche("12345678901");
  EXPECT_EQ(sha_count_miche(), 0);
  EXPECT_EQ(shatest::CheckEngine(), "");
}

// The timing lists keep the newest orders: past 64,000 the oldest sent order
// or acceptance gives way to the new one, and nothing is lost or leaked.
TEST_F(Capacity, SixtyFourThousandSentAndAcceptedOrders) {
  SHA_REAL_INFO e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.account, "12345678901", sha::kAccountLen);
  std::strcpy(e.gubun, sha::text::kGubunJubsu);
  e.code = kFirst;
  e.order_gubun = 1;
  e.org_ord_no = -1;  // new orders: no pending cancellation
  e.price = 10000;
  e.order_qty = e.che_remn_qty = 5;
  e.rcv_time = 90000;
  auto ord_no_at = [](const TzList* list, int i) {
    return static_cast<const SHA_MICHE_INFO*>(list->GetItem(i))->ord_no;
  };
  const TzList* sent = sha::core::SentList(TheEngine());
  const TzList* accepted = sha::core::AcceptedList(TheEngine());
  for (int no = 1; no <= sha::kListSlots + 1; ++no) {
    e.ord_no = no;
    sha_set_order(&e);
    sha_set_jubsu(&e);
  }
  EXPECT_EQ(sent->Count, 0);
  ASSERT_EQ(accepted->Count, sha::kListSlots);
  EXPECT_EQ(ord_no_at(accepted, 0), 2);
  EXPECT_EQ(ord_no_at(accepted, sha::kListSlots - 1), sha::kListSlots + 1);

  for (int no = 1; no <= sha::kListSlots + 2; ++no) {
    e.ord_no = no;
    sha_set_order(&e);
  }
  ASSERT_EQ(sent->Count, sha::kListSlots);
  EXPECT_EQ(ord_no_at(sent, 0), 3);
  EXPECT_EQ(ord_no_at(sent, sha::kListSlots - 1), sha::kListSlots + 2);
  EXPECT_EQ(sha::core::Links(TheEngine()).orders.Live(), 2u * sha::kListSlots);
  EXPECT_EQ(sha::core::Links(TheEngine()).traces.Live(), 2u * sha::kListSlots);
  EXPECT_EQ(shatest::CheckLinks(TheEngine()), "");

  // What gave way no longer waits for a quote; the newest records do.
  TheEngine().InspectSeqNo(kFirst, 90001);
  for (const TzList* list : {sent, accepted}) {
    for (int i : {0, sha::kListSlots - 1})
      EXPECT_EQ(static_cast<const SHA_MICHE_INFO*>(list->GetItem(i))
                    ->inspect_time,
                90001);
  }
}

// A stock whose best ask grows by one share a packet: every packet queues a
// new entry of 1 there and records it as a new order in the flow watch.
class FullQueue : public Capacity {
 protected:
  static constexpr int kAsk = 10010;
  static constexpr int kBid = 10000;
  void SetUp() override {
    Capacity::SetUp();
    ASSERT_EQ(sha_create_by_handle(kFirst, 1), 1);
    ASSERT_EQ(sha_io_create(kFirst, 1, 1), 1);
    for (int i = 0; i <= kPackets; ++i) {
      _sha_hoga_packet q = shatest::Quote(kFirst, 90000 + i % 60,
                                          {{kAsk, 100 + i}}, {{kBid, 100}});
      sha_set_hoga(&q);
      ASSERT_EQ(shatest::CheckEngine(true), "") << "packet " << i;
    }
  }
  static constexpr int kPackets = 650;
};

TEST_F(FullQueue, FiveHundredEntriesMergeTheOldest) {
  const _sha_index* ask = sha_get_price(kFirst, kAsk);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->detail_cnt, sha::kDetailCount);
  EXPECT_EQ(ask->total_qty, 100 + kPackets);
  EXPECT_EQ(ask->lump_flag, 1);
  EXPECT_EQ(ask->lump_qty, ask->detail[sha::kDetailCount - 1].qty);
  EXPECT_EQ(ask->detail[0].qty, 1);

  // A trade copies the full queue; the copy fills exactly 500 records.
  _sha_sise_packet trade = shatest::Trade(kFirst, 90100, kAsk, 1);
  sha_set_sise(&trade);
  std::vector<_sha_detail> out(sha::kDetailCount + 1);
  out[sha::kDetailCount] = {-7, 0, -7};
  const int n = sha_get_prv_chegyul_detail(kFirst, 0, 1, out.data());
  EXPECT_GT(n, 0);
  EXPECT_LE(n, sha::kDetailCount);
  EXPECT_EQ(out[sha::kDetailCount].qty, -7);
  EXPECT_EQ(out[sha::kDetailCount].time, -7);
  EXPECT_EQ(shatest::CheckEngine(true), "");
}

TEST_F(FullQueue, FlowListsKeepTheNewestHundred) {
  const SHA_IO* io = sha_io_get(kFirst, 1, 1);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->io_new.item_cnt, sha::kIoItems);
  EXPECT_EQ(io->io_new.io_item[0].qty, 1);
  const SHA_IO_PRICE* at = sha_io_get_price(kFirst, 1, 1, kAsk);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->flow_cnt, sha::kIoFlows);

  // Replaying more events than a record holds keeps the newest hundred.
  std::vector<SHA_EVENT> events(3 * sha::kIoFlows);
  for (int i = 0; i < static_cast<int>(events.size()); ++i) {
    SHA_EVENT& e = events[i];
    std::memset(&e, 0, sizeof e);
    e.time = 90200;
    e.hoga_tp = i % 2 ? SHA_SIDE_ASK : SHA_SIDE_BID;
    e.price = i % 2 ? kAsk : kBid;
    e.event_tp = static_cast<short>(i % 4);
    e.qty = 5 + i;
  }
  sha_io_set(kFirst, 1, static_cast<int>(events.size()), events.data());
  for (int j = 0; j < sha::kLevelCount; ++j)
    EXPECT_LE(io->io_price[j].flow_cnt, sha::kIoFlows);
  EXPECT_EQ(shatest::CheckEngine(), "");
}

}  // namespace
