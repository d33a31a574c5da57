// Long random sessions of quotes, trades and own-order events, reloads,
// clears and snapshot loads: after every step the book and the own-order
// links must hold, and indexing the registry (by code, by order number)
// must change nothing; neither may a quote's visiting only the orders at
// the prices its table holds, beside many orders out of the book.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/Link.h"
#include "support/BookInvariants.h"
#include "support/LinkInvariants.h"
#include "support/OwnOrderWorld.h"
#include "support/Packets.h"

using namespace shatest::own;
namespace text = sha::text;

namespace {

class Session {
 public:
  // With far, orders come and go at prices out of the book too (a list
  // of them to start with), and the book drifts across them.
  Session(unsigned seed, bool indexed, bool scoped = true, bool far = false)
      : rng_(seed), far_(far) {
    ResetEngine();
    sha::core::OpenByCode(TheEngine()).SetEnabled(indexed);
    sha::core::OpenByCode(TheEngine()).Scope().SetEnabled(scoped);
    sha_create(kCode, nullptr);
    if (far_) LoadFar(400);
  }
  ~Session() { ResetEngine(); }

  // Digests after each step, when asked for.
  void Run(int steps, std::vector<std::string>* digests = nullptr) {
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      const int r = Pick(100);
      const char* step = "quote";
      bool settled = false;
      if (r < 45) {
        Quote();
        settled = true;
      } else if (r < 60) {
        step = "trade";
        Trade();
      } else if (r < 70) {
        step = "accept";
        AcceptOne();
      } else if (r < 77) {
        step = "execute";
        ExecuteOne();
      } else if (r < 83) {
        step = "cancel";
        Confirm(4);
      } else if (r < 88) {
        step = "amend";
        Confirm(3);
      } else if (r < 90) {
        step = "reject";
        Reject();
      } else if (r < 94) {
        step = "reload";
        Reload();
      } else if (r < 95) {
        step = "clear";
        sha_clear_miche(kAcctB);
      } else if (r < 98) {
        step = "snapshot";
        Snapshot();
        settled = true;
      } else if (r < 99) {
        step = "recreate";
        sha_delete(kCode);
        sha_create_by_handle(kCode, ++handle_);
      } else {
        step = "query";
        Query();
      }
      ASSERT_TRUE(shatest::BookInvariantsHold(sha_get(kCode)))
          << "step " << i << " " << step;
      ASSERT_TRUE(shatest::OwnOrderLinksHold(settled))
          << "step " << i << " " << step;
      if (digests != nullptr) digests->push_back(step + (": " + Digest()));
    }
  }

  // Everything tracking decided, in registry order, then every link.
  std::string Digest() const {
    std::string s;
    TShaEngine& e = TheEngine();
    for (int i = 0; i < sha::core::OpenList(e)->Count; ++i) {
      auto* rec =
          static_cast<SHA_MICHE_INFO*>(sha::core::OpenList(e)->GetItem(i));
      const SHA_TRACE_INFO* t = TraceOf(rec);
      s += std::to_string(rec->ord_no) + "@" + std::to_string(rec->price) +
           ":" + std::to_string(t->track_state) + std::to_string(t->pos_kind) +
           "/" + std::to_string(t->seq_time) + "/" +
           std::to_string(t->presume_time) + "/" +
           std::to_string(t->capture_time) + "/" +
           std::to_string(rec->che_remn_qty) + " ";
    }
    if (const _sha_data* block = sha_get(kCode))
      for (const _sha_index& lv : block->index)
        for (int j = 0; j < lv.detail_cnt; ++j)
          if (const SHA_MICHE_INFO* rec = sha::link::Order(lv.detail[j]))
            s += std::to_string(lv.price) + "@" + std::to_string(j) + "=" +
                 std::to_string(rec->ord_no) + " ";
    return s;
  }

 private:
  int Pick(int n) {
    return static_cast<int>(rng_() % static_cast<unsigned>(n));
  }
  int Ask(int k) const { return bid_ + 10 + 10 * k; }
  int Bid(int k) const { return bid_ - 10 * k; }
  int Shown(int price) {
    auto it = shown_.find(price);
    if (it == shown_.end()) it = shown_.emplace(price, 50 + Pick(200)).first;
    return it->second;
  }
  int VisiblePrice() {
    if (far_ && Pick(3) == 0) return FarPrice();
    return Pick(2) ? Ask(Pick(10)) : Bid(Pick(10));
  }
  // Beyond the shown levels, or where the book may drift.
  int FarPrice() {
    const int k = 10 + Pick(40);
    return Pick(2) ? Ask(k) : std::max(10, Bid(k));
  }
  void LoadFar(int n) {
    std::vector<SHA_MICHE_INFO> list;
    for (int i = 0; i < n; ++i)
      // Some without a time: each takes the first quote's once unlocated.
      list.push_back(Miche(next_no_++, Pick(4) ? FarPrice() : VisiblePrice(),
                           10 * (1 + Pick(5)), Pick(5) ? Tick() : 0));
    sha_set_miche(kAcctA, static_cast<int>(list.size()), list.data());
  }
  const char* Account() { return Pick(3) ? kAcctA : kAcctB; }
  int Tick() { return time_ += Pick(3); }

  void Quote() {
    if (Pick(10) == 0) bid_ += Pick(2) ? 10 : -10;
    if (far_ && Pick(8) == 0)
      bid_ += 10 * (Pick(2) ? 1 + Pick(8) : -1 - Pick(8));
    for (int n = Pick(4); n >= 0; --n) {
      const int p = VisiblePrice();
      shown_[p] = std::max(0, Shown(p) + Pick(100) - 40);
    }
    shatest::Side asks, bids;
    for (int k = 0; k < 10; ++k) {
      asks.push_back({Ask(k), Shown(Ask(k))});
      bids.push_back({Bid(k), Shown(Bid(k))});
    }
    // Now and then a quote stamped before the previous one.
    const int stamp = Pick(20) == 0 ? time_ - 3 : Tick();
    _sha_hoga_packet p = shatest::Quote(kCode, stamp, asks, bids, vol_);
    sha_set_hoga(&p);
  }

  void Trade() {
    const int price = Pick(2) ? Ask(0) : Bid(0);
    const int qty = 1 + Pick(std::max(1, Shown(price)));
    shown_[price] = std::max(0, Shown(price) - qty);
    vol_ += qty;
    _sha_sise_packet p = shatest::Trade(kCode, Tick(), price, vol_);
    sha_set_sise(&p);
  }

  SHA_MICHE_INFO* RandomOrder() {
    TzList& list = *sha::core::OpenList(TheEngine());
    if (list.Count == 0) return nullptr;
    return static_cast<SHA_MICHE_INFO*>(list.GetItem(Pick(list.Count)));
  }

  void Real(SHA_REAL_INFO e) { sha_set_real(&e); }

  void AcceptOne() {
    const int price = VisiblePrice();
    const int qty = 10 * (1 + Pick(5));
    Real(Accept(next_no_++, price, qty, Tick(), Account()));
    // Mostly the order shows up in the book soon after.
    if (Pick(4) != 0) shown_[price] = Shown(price) + qty;
  }

  void ExecuteOne() {
    SHA_MICHE_INFO* rec = RandomOrder();
    if (rec == nullptr) return;
    const int qty = 1 + Pick(std::max(1, rec->che_remn_qty));
    Real(Execute(rec->ord_no, qty, Tick(), rec->account));
  }

  void Confirm(int kind) {
    SHA_MICHE_INFO* rec = RandomOrder();
    if (rec == nullptr) return;
    const int qty =
        Pick(2) ? rec->che_remn_qty : 1 + Pick(std::max(1, rec->che_remn_qty));
    const int to = kind == 3 ? VisiblePrice() : 0;
    const int from = rec->price;
    Real(Event(text::kGubunHwakin, kind, next_no_++, rec->ord_no, to, qty,
               Tick(), rec->account));
    // The book shows the quantity leave the old price, and reach the new.
    shown_[from] = std::max(0, Shown(from) - qty);
    if (kind == 3) shown_[to] = Shown(to) + qty;
  }

  void Reject() {
    SHA_MICHE_INFO* rec = RandomOrder();
    if (rec == nullptr) return;
    Real(Event(text::kGubunGeobu, 1, next_no_++, rec->ord_no, rec->price, 0,
               Tick(), rec->account));
  }

  // The host's list of account A: most orders again, some gone, some with
  // new quantities, now and then one twice or a new one.
  void Reload() {
    std::vector<SHA_MICHE_INFO> list;
    TzList& reg = *sha::core::OpenList(TheEngine());
    for (int i = 0; i < reg.Count; ++i) {
      const auto* rec = static_cast<const SHA_MICHE_INFO*>(reg.GetItem(i));
      if (std::memcmp(rec->account, kAcctA, 11) != 0 || Pick(5) == 0) continue;
      SHA_MICHE_INFO copy = *rec;
      if (Pick(4) == 0) copy.che_remn_qty = 1 + Pick(copy.order_qty);
      list.push_back(copy);
      if (Pick(10) == 0) list.push_back(copy);
    }
    if (Pick(2) == 0)
      list.push_back(
          Miche(next_no_++, VisiblePrice(), 10 * (1 + Pick(5)), Tick()));
    sha_set_miche(kAcctA, static_cast<int>(list.size()), list.data());
  }

  // A saved block loaded back after the book moved on.
  void Snapshot() {
    std::vector<char> saved(sizeof(_sha_data));
    auto* block = reinterpret_cast<_sha_data*>(saved.data());
    *block = *sha_get(kCode);
    Quote();
    if (Pick(2)) Trade();
    sha_set(kCode, block);
  }

  void Query() {
    SHA_MICHE_INFO* rec = RandomOrder();
    if (rec == nullptr) return;
    SHA_REMAIN_ORDER_VOL out[20];
    sha_get_remain_order_vol_by_orderno(rec->account, rec->ord_no, out);
    sha_get_remain_order_vol_array(rec->account, kCode, out);
  }

  std::mt19937 rng_;
  bool far_;
  std::map<int, int> shown_;
  int bid_ = 5000;
  int time_ = 90000;
  int vol_ = 0;
  int next_no_ = 1;
  int handle_ = 0;
};

TEST(OwnOrderSoak, LinksHoldAfterEveryStep) {
  for (unsigned seed = 1; seed <= 12 && !HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Session s(seed, true);
    s.Run(1500);
  }
}

TEST(OwnOrderSoak, IndexingTheRegistryChangesNoOutcome) {
  for (unsigned seed = 100; seed < 106; ++seed) {
    std::string walked, grouped;
    {
      Session s(seed, false);
      s.Run(800);
      walked = s.Digest();
    }
    {
      Session s(seed, true);
      s.Run(800);
      grouped = s.Digest();
    }
    EXPECT_EQ(walked, grouped) << "seed " << seed;
  }
}

// Registry order decides ties, so the outcome is compared after every step,
// against a session whose quotes visit every order of the code.
TEST(OwnOrderSoak, VisitingOnlyShownPricesChangesNoStep) {
  for (unsigned seed = 200; seed < 206; ++seed) {
    std::vector<std::string> every, scoped;
    {
      Session s(seed, true, false, true);
      s.Run(600, &every);
    }
    {
      Session s(seed, true, true, true);
      s.Run(600, &scoped);
    }
    ASSERT_EQ(every.size(), scoped.size()) << "seed " << seed;
    for (std::size_t i = 0; i < every.size(); ++i)
      ASSERT_EQ(every[i], scoped[i]) << "seed " << seed << " step " << i;
  }
}

}  // namespace
