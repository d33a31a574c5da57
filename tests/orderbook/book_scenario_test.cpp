// Whole trading sessions on one instrument: the book drifts up and down
// across far more than 30 prices, quotes and trades interleave, and after
// every packet the table must be sound and the queues must match the
// display. Then the same for packets no exchange would send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "base/Link.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/BookInvariants.h"
#include "support/Packets.h"
#include "support/StockSession.h"

namespace {

using shatest::Side;

// The exchange's book as the feed would show it.
struct TrueBook {
  int best_ask = 1001;
  std::map<int, int> qty;  // by price, both sides
  int Qty(int p) {
    auto it = qty.find(p);
    if (it == qty.end()) it = qty.emplace(p, 100 + (p * 37) % 400).first;
    return it->second;
  }
  Side Asks(int levels) {
    Side s;
    for (int i = 0; i < levels; ++i)
      s.push_back({best_ask + i, Qty(best_ask + i)});
    return s;
  }
  Side Bids(int levels) {
    Side s;
    for (int i = 0; i < levels; ++i)
      s.push_back({best_ask - 2 - i, Qty(best_ask - 2 - i)});
    return s;
  }
};

int LinksTo(const _sha_data* block, const SHA_MICHE_INFO* rec) {
  int n = 0;
  for (const _sha_index& l : block->index)
    for (int k = 0; k < l.detail_cnt; ++k)
      n += sha::link::Links(l.detail[k], rec) ? 1 : 0;
  return n;
}

class Session : public shatest::BookSession {
 protected:
  Session() : BookSession(11000500) {}

  // Every shown price has its level, showing and holding what is shown, and
  // the levels of one side's visible prices are adjacent in the table.
  void ExpectQueuesMatchDisplay(const Side& asks, const Side& bids) {
    for (const Side* side : {&asks, &bids}) {
      int prev = -1;
      for (const auto& [price, qty] : *side) {
        _sha_index* l = At(price);
        ASSERT_NE(l, nullptr) << price;
        EXPECT_EQ(l->hoga_qty, qty) << price;
        EXPECT_EQ(l->total_qty, qty) << price;
        EXPECT_EQ(l->hoga_tp, side == &asks ? SHA_SIDE_ASK : SHA_SIDE_BID)
            << price;
        const int at = static_cast<int>(l - Block()->index);
        if (prev >= 0) {
          EXPECT_EQ(std::abs(at - prev), 1) << price;
        }
        prev = at;
      }
    }
  }

  void ExpectOwnOrdersConsistent() {
    for (auto& o : orders_) {
      const int n = LinksTo(Block(), o->rec);
      EXPECT_LE(n, 1);
      if (!o->Located()) {
        EXPECT_EQ(n, 0);
      }
    }
  }

  std::vector<std::unique_ptr<shatest::OwnOrder>> orders_;
};

TEST_F(Session, DriftingBookWithTradesKeepsQueuesAndDisplayInStep) {
  std::mt19937 rng(20261222);
  TrueBook book;
  std::set<int> seen;
  int vol = 0;
  int time = 90000;
  // Up 45 ticks, down 90, up 30: every part of the table is displaced.
  std::vector<int> legs = {45, -90, 30};
  SendQuote(book.Asks(10), book.Bids(10), time);
  bool refilled = false;
  for (int leg : legs) {
    const int step = leg > 0 ? 1 : -1;
    for (int moved = 0; moved != leg;) {
      ++time;
      const int roll = static_cast<int>(rng() % 10);
      if (roll < 2 && !refilled) {
        // A trade at the best ask or the best bid, never more than shown.
        const bool buy = rng() % 2 == 0;
        const int price = buy ? book.best_ask : book.best_ask - 2;
        const int dv = 1 + static_cast<int>(rng() % book.Qty(price));
        vol += dv;
        book.qty[price] -= dv;
        SendTrade(price, vol, time);
        _sha_index* l = At(price);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->che_qty, dv);
        EXPECT_EQ(l->total_qty, book.Qty(price));
        EXPECT_EQ(l->hoga_qty, book.Qty(price));
        // Fresh orders refill an emptied price by the next quote.
        refilled = book.Qty(price) == 0;
        if (refilled) book.qty[price] = 50;
      } else {
        refilled = false;
        if (roll == 9) {
          book.best_ask += step;
          moved += step;
        }
        for (int k = 0; k < 3; ++k) {
          const int p = book.best_ask - 12 + static_cast<int>(rng() % 23);
          book.qty[p] =
              std::max(1, book.Qty(p) + static_cast<int>(rng() % 81) - 40);
        }
        const Side asks = book.Asks(10), bids = book.Bids(10);
        SendQuote(asks, bids, time, vol);
        ExpectQueuesMatchDisplay(asks, bids);
        for (const auto& a : asks) seen.insert(a.first);
        for (const auto& b : bids) seen.insert(b.first);
        // Now and then the user's order is found at a random entry.
        if (rng() % 7 == 0) {
          _sha_index* l = At(asks[rng() % 10].first);
          if (l->detail_cnt > 0) {
            orders_.push_back(std::make_unique<shatest::OwnOrder>());
            orders_.back()->LinkTo(l->detail[rng() % l->detail_cnt]);
          }
        }
      }
      ExpectOwnOrdersConsistent();
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(seen.size(), 100u);
  // Executions and cancellations at the head took some linked orders out.
  int released = 0;
  for (auto& o : orders_) released += o->Located() ? 0 : 1;
  EXPECT_GT(released, 0);
}

TEST_F(Session, FuturesBookDriftsOnFiveLevels) {
  sha_delete(code_);
  code_ = 41000500;
  ASSERT_EQ(sha_create(code_, nullptr), 1);
  std::mt19937 rng(7);
  TrueBook book;
  int vol = 0;
  int time = 90000;
  SendFoQuote(book.Asks(5), book.Bids(5), time);
  bool refilled = false;
  for (int i = 0; i < 3000; ++i) {
    ++time;
    if (rng() % 5 == 0 && !refilled) {
      const int price = rng() % 2 ? book.best_ask : book.best_ask - 2;
      const int dv = 1 + static_cast<int>(rng() % book.Qty(price));
      vol += dv;
      book.qty[price] -= dv;
      SendFoTrade(price, vol, time);
      EXPECT_EQ(At(price)->total_qty, book.Qty(price));
      refilled = book.Qty(price) == 0;
      if (refilled) book.qty[price] = 50;
      continue;
    }
    refilled = false;
    if (rng() % 8 == 0) book.best_ask += (i / 700) % 2 ? -1 : 1;
    const int p = book.best_ask - 7 + static_cast<int>(rng() % 13);
    book.qty[p] = std::max(1, book.Qty(p) + static_cast<int>(rng() % 61) - 30);
    const Side asks = book.Asks(5), bids = book.Bids(5);
    SendFoQuote(asks, bids, time, vol);
    for (const Side* side : {&asks, &bids})
      for (const auto& [price, qty] : *side) {
        ASSERT_NE(At(price), nullptr);
        EXPECT_EQ(At(price)->total_qty, qty);
      }
    if (HasFailure()) return;
  }
}

// ---- packets no exchange would send ----

int Wild(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0:
      return 0;
    case 1:
      return -static_cast<int>(rng() % 1000);
    case 2:
      return static_cast<int>(rng());  // any 32-bit value
    case 3:
      return 2147483647;
    case 4:
      return -2147483647 - 1;
    default:
      return static_cast<int>(rng() % 2000);
  }
}

// Prices crowd a narrow band so levels collide, cross and repeat.
int WildPrice(std::mt19937& rng) {
  if (rng() % 6 == 0) return Wild(rng);
  return 90 + static_cast<int>(rng() % 50);
}

void Scramble(std::mt19937& rng, _sha_hoga_item* hoga) {
  for (int i = 0; i < 10; ++i) {
    hoga[i].medo_price = WildPrice(rng);
    hoga[i].mesu_price = WildPrice(rng);
    hoga[i].medo_qty = Wild(rng);
    hoga[i].mesu_qty = Wild(rng);
    if (rng() % 4 == 0) hoga[i].mesu_price = hoga[i].medo_price;
  }
}

class Malformed : public ::testing::TestWithParam<int> {};

TEST_P(Malformed, NoPacketBreaksTheTable) {
  const int code = GetParam();
  ASSERT_EQ(sha_create(code, nullptr), 1);
  TStockHogaModule* m = TheEngine().GetSHAModule(code);
  // Watches record and re-align on every packet, garbage included.
  ASSERT_EQ(sha_io_create(code, 1, 1), 1);
  ASSERT_EQ(sha_io_create(code, 500, 2), 1);
  std::mt19937 rng(static_cast<unsigned>(code));
  std::vector<std::unique_ptr<shatest::OwnOrder>> orders;
  for (int i = 0; i < 4000; ++i) {
    const int kind = static_cast<int>(rng() % 7);
    const int pcode = rng() % 20 == 0 ? code + 1 : code;
    const int time = rng() % 10 == 0 ? Wild(rng) : 90000 + i;
    if (kind <= 1) {
      _sha_hoga_packet q = shatest::Quote(pcode, time, {}, {}, Wild(rng));
      Scramble(rng, q.hoga);
      sha_set_hoga(&q);
    } else if (kind == 2) {
      _sha_sise_packet t =
          shatest::Trade(pcode, time, WildPrice(rng), Wild(rng));
      sha_set_sise(&t);
    } else if (kind == 3) {
      _sha_fo_hoga_packet f = shatest::FoPacket(pcode, time, {}, {});
      f.vol = Wild(rng);
      Scramble(rng, f.hoga);
      sha_set_fo_hoga(&f);
    } else if (kind == 4) {
      _sha_fo_hoga_packet f = shatest::FoPacket(
          pcode, rng() % 3 ? time : 199900, {}, {}, WildPrice(rng), Wild(rng));
      Scramble(rng, f.hoga);
      sha_set_fo_sise(&f);
    } else if (kind == 5) {
      _sha_packet kos = m->m_pLast[0];
      kos.vol = Wild(rng);
      kos.price = WildPrice(rng);
      Scramble(rng, kos.hoga);
      m->AnalysisHoga(&kos);
    } else {
      // The user's orders: linked entries and pending cancellations.
      _sha_index& l = m->m_pIndex[rng() % 30];
      if (l.detail_cnt > 0 && orders.size() < 200) {
        orders.push_back(std::make_unique<shatest::OwnOrder>());
        orders.back()->LinkTo(l.detail[rng() % l.detail_cnt]);
      }
      auto* info = static_cast<TLumenCancelInfo*>(
          std::calloc(1, sizeof(TLumenCancelInfo)));
      info->price = l.price;
      info->presume_time =
          rng() % 3 ? 90000 + static_cast<int>(rng() % 4000) : 0;
      info->capture_time =
          rng() % 3 ? 90000 + static_cast<int>(rng() % 4000) : 0;
      m->AddCancelInfo(info);
    }
    ASSERT_TRUE(shatest::BookInvariantsHold(sha_get(code))) << "packet " << i;
    for (auto& o : orders) ASSERT_LE(LinksTo(sha_get(code), o->rec), 1);
  }
  sha_delete(code);
}

INSTANTIATE_TEST_SUITE_P(Codes, Malformed,
                         ::testing::Values(11000600, 11000601, 51000602,
                                           41000603));

}  // namespace
