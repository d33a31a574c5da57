// The searches of a level for an own order, checked against plain walks of
// its entries on levels of every length (the searches test entries a block
// at a time, so the ends of blocks and of levels are where they can slip),
// with queue times that repeat and run out of order as loaded blocks and
// early stamps leave them.
#include "ownorders/QueueSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "base/Link.h"
#include "sha.h"
#include "support/FreshEngine.h"

namespace {

using sha::own::StartKind;

// The first entry at or before t decides, as the tracking rules read.
int WalkedStart(const _sha_index& level, int n, int t, StartKind* kind) {
  for (int i = 0; i < n; ++i) {
    const int et = level.detail[i].time;
    if (et > t) continue;
    if (et < t) {
      *kind = i == 0 ? StartKind::kNewestOlder : StartKind::kAt;
      return i - 1;
    }
    int k = i;
    while (k + 1 < n && level.detail[k + 1].time >= t) ++k;
    *kind = StartKind::kAt;
    return k;
  }
  *kind = StartKind::kNone;
  return -1;
}

class QueueSearch : public shatest::FreshEngine {
 protected:
  void SetUp() override {
    shatest::FreshEngine::SetUp();
    for (auto*& rec : recs) rec = sha::link::NewOrder();
  }
  void TearDown() override {
    for (auto* rec : recs) sha::link::FreeOrder(rec);
    shatest::FreshEngine::TearDown();
  }
  SHA_MICHE_INFO* recs[3] = {};
};

TEST_F(QueueSearch, SearchesAgreeWithWalksOfTheEntries) {
  std::mt19937 rng(7);
  auto level = std::make_unique<_sha_index>();
  const std::vector<int> lengths = {0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 500};
  for (int n : lengths) {
    for (int round = 0; round < 40; ++round) {
      *level = _sha_index{};
      level->detail_cnt = n;
      // Mostly newest first, with ties and entries out of order.
      int t = 100000 + n * 3;
      for (int i = 0; i < n; ++i) {
        if (rng() % 3 != 0) t -= static_cast<int>(rng() % 3);
        level->detail[i].time = rng() % 9 == 0 ? t + 2 : t;
        level->detail[i].qty = 10;
      }
      // Links, at most two of one order, at random places.
      std::vector<int> linked[3];
      for (int i = 0; i < n; ++i) {
        const unsigned r = rng() % 40;
        if (r < 3) {
          sha::link::SetOrder(level->detail[i], recs[r]);
          linked[r].push_back(i);
        }
      }
      for (int probe = 0; probe < 12; ++probe) {
        const int at = 100000 + static_cast<int>(rng() % (n * 3 + 4)) - 1;
        StartKind want_kind, got_kind;
        const int want = WalkedStart(*level, n, at, &want_kind);
        ASSERT_EQ(sha::own::StartIndex(*level, at, &got_kind), want)
            << "n " << n << " t " << at;
        ASSERT_EQ(got_kind, want_kind) << "n " << n << " t " << at;
      }
      for (int r = 0; r < 3; ++r)
        ASSERT_EQ(sha::own::LinkedAt(*level, recs[r]),
                  linked[r].empty() ? -1 : linked[r].front())
            << "n " << n;
      sha::own::Unlink(*level, recs[1]);
      for (int i = 0; i < n; ++i) {
        const SHA_MICHE_INFO* held = sha::link::Order(level->detail[i]);
        ASSERT_NE(held, recs[1]) << "n " << n << " entry " << i;
        if (held != nullptr) {
          ASSERT_TRUE(held == recs[0] || held == recs[2]);
        }
      }
      for (int r : {0, 2})
        ASSERT_EQ(sha::own::LinkedAt(*level, recs[r]),
                  linked[r].empty() ? -1 : linked[r].front());
      // Entries past the count are not searched.
      if (n > 0 && n < 500) {
        level->detail[n].time = 1;
        sha::link::SetOrder(level->detail[n], recs[2]);
        StartKind kind;
        EXPECT_EQ(sha::own::StartIndex(*level, 50000, &kind), -1);
        EXPECT_EQ(kind, StartKind::kNone);
        EXPECT_EQ(sha::own::LinkedAt(*level, recs[2]),
                  linked[2].empty() ? -1 : linked[2].front());
        sha::link::SetOrder(level->detail[n], nullptr);
      }
    }
  }
}

TEST_F(QueueSearch, ReleasedOrderIsFoundNowhere) {
  auto level = std::make_unique<_sha_index>();
  level->detail_cnt = 20;
  for (int i = 0; i < 20; ++i) level->detail[i].qty = 1;
  SHA_MICHE_INFO* gone = sha::link::NewOrder();
  sha::link::SetOrder(level->detail[12], gone);
  EXPECT_EQ(sha::own::LinkedAt(*level, gone), 12);
  sha::link::FreeOrder(gone);
  EXPECT_EQ(sha::own::LinkedAt(*level, gone), -1);
  sha::own::Unlink(*level, gone);  // nothing to do, nothing read
  EXPECT_EQ(sha::own::LinkedAt(*level, nullptr), -1);
}

}  // namespace
