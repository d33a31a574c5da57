// Out of memory is a result: a session that calls every export is run once
// with memory, then once for every call of operator new that any of its
// calls makes, with that call and every later one failing, as when memory
// has run out for good. The failing call must give its stated failure
// result (or its ordinary one, when it needed nothing it could not have),
// throw nothing, leave the engine's invariants intact and leak nothing;
// once memory is back, the same call gives its ordinary result and the rest
// of the session runs.
//
// Only operator new is made to fail. The records the engine takes from
// malloc (order and trace records, flow watches, snapshot blocks) are
// checked for null where they are made; the sanitizer build reports any
// block of either kind that is left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sha.h"
#include "support/CountingNew.h"
#include "support/EngineInvariants.h"
#include "support/FreshEngine.h"
#include "support/OwnOrderWorld.h"
#include "support/Packets.h"
#include "support/StockSession.h"
#include "support/TempDir.h"

namespace {

using shatest::Ladder;
using shatest::own::kAcctA;
using shatest::own::kAcctB;

constexpr int kStock = 11000800;
constexpr int kFo = 41000800;
constexpr int kOther = 11000900;
constexpr int kCopy = 11001000;
// In the test's own temporary directory.
constexpr char kCapture[] = "session.shacap";

// A call's result where it has none (void exports).
constexpr int kVoid = 0x7fffffff;
// A call that needs no memory: under failure it still gives its ordinary
// result.
constexpr int kSame = 0x7ffffffe;

struct Step {
  const char* call;
  std::function<int()> run;
  int failure;  // the stated result of the call when memory runs out
};

SHA_REAL_INFO Real(const char* gubun, int order_gubun, int ord_no, int org,
                   int price, int qty, int time) {
  return shatest::own::Event(gubun, order_gubun, ord_no, org, price, qty, time,
                             kAcctA, kStock);
}

// Buffers the calls write into or read from; each step refills what it
// passes in, so a session can start from any step.
struct Buffers {
  _sha_data saved;
  SHA_MICHE_INFO* own[300];
  int handles[8];
  SHA_REMAIN_ORDER_VOL remain[20];
  _sha_detail detail[500];
  SHA_POWER power;
  SHA_IO_POWER io_power;
  SHA_DIST_ITEM dist[4];
  SHA_QUEUE_ESTIMATE estimate;
  // Packets are built before the session: making them allocates.
  _sha_hoga_packet quote[3];
  _sha_fo_hoga_packet fo_quote, fo_trade;
};
Buffers g_buf;

void BuildPackets() {
  const int times[3] = {90000, 90001, 90003}, qty[3] = {100, 110, 120};
  for (int i = 0; i < 3; ++i)
    g_buf.quote[i] = shatest::Quote(kStock, times[i], Ladder(1010, 1, qty[i]),
                                    Ladder(1008, -1, qty[i] - 10));
  g_buf.fo_quote = shatest::FoPacket(kFo, 90005, Ladder(250, 1, 10, 5),
                                     Ladder(248, -1, 12, 5));
  g_buf.fo_trade = shatest::FoPacket(kFo, 90006, Ladder(250, 1, 8, 5),
                                     Ladder(248, -1, 12, 5), 250, 2);
}

int Sent(SHA_REAL_INFO e) {
  sha_set_order(&e);
  return kVoid;
}
int Accepted(SHA_REAL_INFO e) {
  sha_set_jubsu(&e);
  return kVoid;
}
int Event(SHA_REAL_INFO e) {
  sha_set_real(&e);
  return kVoid;
}
// The stock's block as the host would save it for another code.
bool SaveStockAsCopy() {
  const _sha_data* block = sha_get(kStock);
  if (block == nullptr) return false;
  std::memcpy(&g_buf.saved, block, sizeof g_buf.saved);
  g_buf.saved.code = kCopy;
  g_buf.saved.last.code = kCopy;
  return true;
}

int HogaAt(int i) {
  _sha_hoga_packet p = g_buf.quote[i];
  sha_set_hoga(&p);
  return kVoid;
}

std::vector<Step> Session() {
  using shatest::own::Miche;
  namespace tx = sha::text;
  return {
      {"sha_create", [] { return sha_create(kStock, nullptr); }, 0},
      {"sha_capture_start",
       [] {
         std::remove(kCapture);  // a file with data is never overwritten
         return sha_capture_start(kCapture);
       },
       0},
      {"sha_create fo", [] { return sha_create(kFo, nullptr); }, 0},
      {"sha_is_exist", [] { return sha_is_exist(kStock); }, kSame},
      {"sha_set_logging",
       [] {
         sha_set_logging(kStock, 1, 7, 0);  // 0: no dump file is written
         return kVoid;
       },
       kVoid},
      {"sha_set_debug",
       [] {
         sha_set_debug(kStock, 0);
         return kVoid;
       },
       kVoid},
      {"sha_code_conv", [] { return sha_code_conv("005930", '1'); }, kSame},
      {"sha_set_hoga", [] { return HogaAt(0); }, kVoid},
      {"sha_io_create", [] { return sha_io_create(kStock, 1, 7); }, 0},
      {"sha_io_create filter", [] { return sha_io_create(kStock, 50, 7); }, 0},
      {"sha_set_order",
       [] { return Sent(Real(tx::kGubunJubsu, 1, 0, -1, 1008, 10, 90001)); },
       kVoid},
      {"sha_set_hoga own", [] { return HogaAt(1); }, kVoid},
      {"sha_set_jubsu",
       [] {
         return Accepted(Real(tx::kGubunJubsu, 1, 1, -1, 1008, 10, 90001));
       },
       kVoid},
      {"sha_set_real accept",
       [] { return Event(Real(tx::kGubunJubsu, 1, 1, 0, 1008, 10, 90001)); },
       kVoid},
      {"sha_set_miche",
       [] {
         SHA_MICHE_INFO list[2] = {Miche(3, 1008, 7, 90002, kAcctA, kStock),
                                   Miche(4, 1011, 5, 90002, kAcctA, kStock)};
         sha_set_miche(kAcctA, 2, list);
         return kVoid;
       },
       kVoid},
      {"sha_set_miche again",
       [] {
         SHA_MICHE_INFO list[2] = {Miche(4, 1011, 5, 90002, kAcctA, kStock),
                                   Miche(3, 1008, 7, 90002, kAcctA, kStock)};
         sha_set_miche(kAcctA, 2, list);
         return kVoid;
       },
       kVoid},
      {"sha_set_queue_estimate off", [] { return sha_set_queue_estimate(0); },
       kSame},
      {"sha_set_queue_estimate on", [] { return sha_set_queue_estimate(1); },
       kSame},
      {"sha_set_hoga track", [] { return HogaAt(2); }, kVoid},
      {"sha_get_queue_estimate",
       [] {
         g_buf.estimate = SHA_QUEUE_ESTIMATE{};
         g_buf.estimate.size = sizeof g_buf.estimate;
         return sha_get_queue_estimate(kAcctA, 4, &g_buf.estimate);
       },
       kSame},
      {"sha_set_sise",
       [] {
         _sha_sise_packet t = shatest::Trade(kStock, 90004, 1010, 30);
         sha_set_sise(&t);
         return kVoid;
       },
       kVoid},
      {"sha_set_real fill",
       [] {
         SHA_REAL_INFO e = shatest::own::Execute(1, 4, 90004, kAcctA, kStock);
         e.che_remn_qty = 6;
         return Event(e);
       },
       kVoid},
      {"sha_set_real cancel",
       [] { return Event(Real(tx::kGubunHwakin, 4, 5, 3, 1008, 7, 90005)); },
       kVoid},
      {"sha_set_fo_hoga",
       [] {
         _sha_fo_hoga_packet p = g_buf.fo_quote;
         sha_set_fo_hoga(&p);
         return kVoid;
       },
       kVoid},
      {"sha_set_fo_sise",
       [] {
         _sha_fo_hoga_packet p = g_buf.fo_trade;
         sha_set_fo_sise(&p);
         return kVoid;
       },
       kVoid},
      {"sha_get", [] { return sha_get(kStock) != nullptr; }, kSame},
      {"sha_get_price", [] { return sha_get_price(kStock, 1010) != nullptr; },
       kSame},
      {"sha_get_miche", [] { return sha_get_miche(kAcctA, 4) != nullptr; },
       kSame},
      {"sha_get_miche_account",
       [] { return sha_get_miche_account(kAcctA, g_buf.own); }, kSame},
      {"sha_count_miche", [] { return sha_count_miche(); }, kSame},
      {"sha_check_miche", [] { return sha_check_miche(); }, kSame},
      {"sha_get_trace_info",
       [] { return sha_get_trace_info(sha_get_miche(kAcctA, 4)) != nullptr; },
       kSame},
      {"sha_get_linked_miche",
       [] {
         _sha_index* lv = sha_get_price(kStock, 1011);
         return lv != nullptr &&
                sha_get_linked_miche(&lv->detail[0]) != nullptr;
       },
       kSame},
      {"sha_get_remain_order_vol",
       [] {
         sha_get_remain_order_vol(sha_get_price(kStock, 1011),
                                  sha_get_miche(kAcctA, 4), g_buf.remain);
         return g_buf.remain[0].remain_vol;
       },
       kSame},
      {"sha_get_remain_order_vol_array",
       [] {
         return sha_get_remain_order_vol_array(kAcctA, kStock, g_buf.remain);
       },
       kSame},
      {"sha_get_remain_order_vol_by_orderno",
       [] {
         return sha_get_remain_order_vol_by_orderno(kAcctA, 4, g_buf.remain);
       },
       kSame},
      {"sha_get_price_by_orderno",
       [] { return sha_get_price_by_orderno(kAcctA, 4) != nullptr; }, kSame},
      {"sha_get_detail_by_orderno",
       [] { return sha_get_detail_by_orderno(kAcctA, 4) != nullptr; }, kSame},
      {"sha_get_prv_chegyul_detail",
       [] { return sha_get_prv_chegyul_detail(kStock, 1, 1, g_buf.detail); },
       kSame},
      {"sha_io_get", [] { return sha_io_get(kStock, 1, 7) != nullptr; }, kSame},
      {"sha_io_get_price",
       [] { return sha_io_get_price(kStock, 1, 7, 1010) != nullptr; }, kSame},
      {"sha_io_get_new",
       [] {
         SHA_IO_LIST* l = sha_io_get_new(kStock, 1, 7);
         return l == nullptr ? -1 : l->item_cnt;
       },
       kSame},
      {"sha_io_get_cancel",
       [] {
         SHA_IO_LIST* l = sha_io_get_cancel(kStock, 1, 7);
         return l == nullptr ? -1 : l->item_cnt;
       },
       kSame},
      {"sha_io_get_jj",
       [] {
         SHA_IO_JJ_LIST* l = sha_io_get_jj(kStock, 1, 7);
         return l == nullptr ? -1 : l->item_cnt;
       },
       kSame},
      {"sha_io_set",
       [] {
         SHA_EVENT ev[2] = {};
         ev[0].time = 90007;
         ev[0].hoga_tp = 1;
         ev[0].price = 1010;
         ev[0].qty = 40;
         ev[1] = ev[0];
         ev[1].event_tp = 1;
         ev[1].qty = 15;
         sha_io_set(kStock, 1, 2, ev);
         return kVoid;
       },
       kVoid},
      {"sha_io_get_power",
       [] {
         g_buf.io_power = SHA_IO_POWER{};
         return sha_io_get_power(kStock, 1, 7, &g_buf.io_power);
       },
       kSame},
      {"sha_get_io_power_ratio",
       [] { return sha_get_io_power_ratio(kStock, 1, 5, 7); }, kSame},
      {"sha_ch_get_power",
       [] {
         g_buf.io_power = SHA_IO_POWER{};
         return sha_ch_get_power(kStock, 1, 7, &g_buf.io_power);
       },
       kSame},
      {"sha_get_ch_power_ratio",
       [] { return sha_get_ch_power_ratio(kStock, 1, 5, 7); }, kSame},
      {"sha_get_power_range",
       [] { return sha_get_power_range(kStock, 1, 5, &g_buf.power); }, kSame},
      {"sha_get_power", [] { return sha_get_power(kStock, 1, &g_buf.power); },
       kSame},
      {"sha_get_power_ratio", [] { return sha_get_power_ratio(kStock, 1); },
       kSame},
      {"sha_get_power_range_ratio",
       [] { return sha_get_power_range_ratio(kStock, 1, 5); }, kSame},
      {"sha_get_power_percent",
       [] {
         sha_get_power_percent(kStock, 1, 5, &g_buf.power);
         return g_buf.power.power_item[0].power;
       },
       kSame},
      {"sha_get_max_filter", [] { return sha_get_max_filter(kStock, 2); },
       kSame},
      {"sha_get_max_bold", [] { return sha_get_max_bold(kStock, 1, 1); },
       kSame},
      {"sha_get_distribution",
       [] {
         int bounds[3] = {10, 50, 100};
         return sha_get_distribution(kStock, bounds, 3, g_buf.dist);
       },
       kSame},
      {"sha_create_by_handle", [] { return sha_create_by_handle(kOther, 3); },
       0},
      {"sha_create_by_handle second",
       [] { return sha_create_by_handle(kOther, 4); }, 0},
      {"sha_create_by_handle existing module",
       [] { return sha_create_by_handle(kStock, 4); }, 0},
      {"sha_get_handle_list",
       [] { return sha_get_handle_list(kOther, g_buf.handles); }, kSame},
      {"sha_is_exist_by_handle",
       [] { return sha_is_exist_by_handle(kOther, 4); }, kSame},
      {"sha_delete_by_handle", [] { return sha_delete_by_handle(kOther, 3); },
       kSame},
      {"sha_delete_all_by_handle", [] { return sha_delete_all_by_handle(4); },
       kSame},
      {"sha_create_dummy", [] { return sha_create_dummy(kOther); }, 0},
      {"sha_create with a block",
       [] {
         if (!SaveStockAsCopy()) return -2;
         return sha_create(kCopy, &g_buf.saved);
       },
       0},
      {"sha_set",
       [] {
         if (SaveStockAsCopy()) sha_set(kCopy, &g_buf.saved);
         return kVoid;
       },
       kVoid},
      {"sha_io_delete",
       [] {
         sha_io_delete(kStock, 50, 7);
         return kVoid;
       },
       kVoid},
      {"sha_clear_miche other",
       [] {
         sha_clear_miche(kAcctB);
         return kVoid;
       },
       kVoid},
      {"sha_clear_miche",
       [] {
         sha_clear_miche(kAcctA);
         return kVoid;
       },
       kVoid},
      {"sha_delete", [] { return sha_delete(kCopy); }, kSame},
      {"sha_delete with watches and orders", [] { return sha_delete(kStock); },
       kSame},
      {"sha_capture_stop", [] { return sha_capture_stop(); }, 0},
      {"sha_capture_error", [] { return *sha_capture_error() == '\0'; }, kSame},
  };
}

// Runs a step, catching what escapes so the test can name the call.
int Call(const Step& s, bool* threw) {
  *threw = false;
  try {
    return s.run();
  } catch (...) {
    *threw = true;
    return kVoid;
  }
}

class OutOfMemory : public shatest::FreshEngine {
 protected:
  shatest::ScopedTempDir dir_;
};

TEST_F(OutOfMemory, EveryCallOfASessionFailsCleanlyAtEveryAllocation) {
  BuildPackets();
  const std::vector<Step> steps = Session();
  // The session with memory: each call's result and its calls of new.
  std::vector<int> ordinary(steps.size());
  std::vector<std::size_t> news(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::size_t before = shatest::g_news;
    bool threw = false;
    ordinary[i] = Call(steps[i], &threw);
    news[i] = shatest::g_news - before;
    ASSERT_FALSE(threw) << steps[i].call;
    ASSERT_EQ(shatest::CheckEngine(), "") << steps[i].call;
  }
  ASSERT_EQ(ordinary[0], 1);
  ASSERT_EQ(sha_is_exist(kStock), 0);  // the session removed what it made

  std::size_t tried = 0;
  for (std::size_t s = 0; s < steps.size(); ++s) {
    for (std::size_t n = 1; n <= news[s]; ++n) {
      const std::string where = std::string(steps[s].call) + ", new " +
                                std::to_string(n) + " of " +
                                std::to_string(news[s]) + " failing";
      shatest::RebuildEngine();
      const long live_at_start = shatest::g_live;
      bool threw = false;
      for (std::size_t i = 0; i < s; ++i) Call(steps[i], &threw);
      shatest::FailNewsFrom(n);
      const int got = Call(steps[s], &threw);
      shatest::AllowNews();
      ++tried;
      ASSERT_FALSE(threw) << where;
      const int failure =
          steps[s].failure == kSame ? ordinary[s] : steps[s].failure;
      if (got != ordinary[s]) {
        EXPECT_EQ(got, failure) << where;
      }
      ASSERT_EQ(shatest::CheckEngine(), "") << where;
      // Memory is back: a call that failed now does its work.
      if (got != ordinary[s] && steps[s].failure != kVoid) {
        EXPECT_EQ(Call(steps[s], &threw), ordinary[s]) << where;
      }
      for (std::size_t i = s + 1; i < steps.size(); ++i) {
        Call(steps[i], &threw);
        ASSERT_FALSE(threw) << where << ", then " << steps[i].call;
      }
      ASSERT_EQ(shatest::CheckEngine(), "") << where << ", at the end";
      shatest::RebuildEngine();
      EXPECT_EQ(shatest::g_live, live_at_start) << where << ": blocks leaked";
    }
  }
  EXPECT_GT(news[0], 0u);  // the counter sees the library's news
  std::printf("%zu failing allocations tried over %zu calls\n", tried,
              steps.size());
}

}  // namespace
