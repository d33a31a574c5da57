// Tracking the user's own orders after each quote allocates nothing, even
// while orders are presumed, captured, lose their entries and are placed
// again.
#include <gtest/gtest.h>

#include <vector>

#include "base/Link.h"
#include "sha.h"
#include "support/CountingNew.h"
#include "support/OwnOrderWorld.h"
#include "support/Packets.h"
#include "support/StockSession.h"

namespace {

using namespace shatest::own;

// Replays 400 quotes and trades against 40 registered orders and requires the counter of operator
// new calls to stand still. The packets are built before the counter is read, because filling the
// vectors allocates. Counting the links after each step shows that tracking had work to do.
TEST(OwnOrderNoAllocation, QuotesWithRegisteredOrdersNeverCallOperatorNew) {
  ResetEngine();
  ASSERT_EQ(sha_create(kCode, nullptr), 1);
  std::vector<SHA_MICHE_INFO> list;
  for (int i = 0; i < 40; ++i)
    list.push_back(Miche(i + 1, 1000 + i % 10, 10 * (1 + i % 3), 90000 + i,
                         kAcctA, i % 4 == 0 ? kOtherCode : kCode));
  sha_set_miche(kAcctA, static_cast<int>(list.size()), list.data());
  std::vector<_sha_hoga_packet> quotes;
  std::vector<_sha_sise_packet> trades;
  int vol = 0;
  for (int i = 0; i < 400; ++i) {
    // The best ask climbs from 1005 to 1009, is 1010 at step 200 and falls back to 1006, so it
    // moves across prices with own orders.
    const int best = 1005 + (i < 200 ? i / 40 : 10 - i / 40);
    vol += 5;
    quotes.push_back(shatest::Quote(
        kCode, 90000 + i, shatest::Ladder(best, 1, 100 + i % 37 + 10 * (i % 3)),
        shatest::Ladder(best - 1, -1, 90 + i % 23), vol));
    trades.push_back(shatest::Trade(kCode, 90000 + i, best, vol + 3));
  }
  const std::size_t before = shatest::g_news;
  int linked = 0;
  for (int i = 0; i < 400; ++i) {
    sha_set_hoga(&quotes[i]);
    sha_set_sise(&trades[i]);
    for (int k = 0; k < 30; ++k) {
      const _sha_index& lv = sha_get(kCode)->index[k];
      for (int j = 0; j < lv.detail_cnt; ++j)
        linked += sha::link::HasLink(lv.detail[j]) ? 1 : 0;
    }
  }
  EXPECT_EQ(shatest::g_news, before);
  EXPECT_GT(linked, 0);  // orders were really tracked meanwhile
  ResetEngine();
}

}  // namespace
