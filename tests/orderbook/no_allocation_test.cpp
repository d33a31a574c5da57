// The analyses allocate nothing: a stream of quotes and trades of both
// markets, the book drifting over many prices, runs without one call of
// operator new once the modules exist.
#include <gtest/gtest.h>

#include "sha.h"
#include "support/CountingNew.h"
#include "support/Packets.h"
#include "support/StockSession.h"

namespace {

TEST(NoAllocation, AnalysingPacketsNeverCallsOperatorNew) {
  const int stock = 11000800, fo = 41000800;
  const std::size_t at_start = shatest::g_news;
  ASSERT_EQ(sha_create(stock, nullptr), 1);
  ASSERT_EQ(sha_create(fo, nullptr), 1);
  ASSERT_GT(shatest::g_news, at_start);  // the counter sees the library's news
  // Built before counting: the packets themselves.
  std::vector<_sha_hoga_packet> quotes;
  std::vector<_sha_fo_hoga_packet> fo_quotes;
  for (int i = 0; i < 400; ++i) {
    const int best = 1000 + (i < 200 ? i / 4 : 100 - i / 4);
    quotes.push_back(
        shatest::Quote(stock, 90000 + i, shatest::Ladder(best, 1, 100 + i % 37),
                       shatest::Ladder(best - 2, -1, 90 + i % 23)));
    fo_quotes.push_back(shatest::FoPacket(
        fo, 90000 + i, shatest::Ladder(best, 1, 10 + i % 7, 5),
        shatest::Ladder(best - 2, -1, 10 + i % 5, 5)));
  }
  const std::size_t before = shatest::g_news;
  int vol = 0;
  for (int i = 0; i < 400; ++i) {
    sha_set_hoga(&quotes[i]);
    sha_set_fo_hoga(&fo_quotes[i]);
    if (i % 5 == 0) {
      vol += 7;
      _sha_sise_packet t =
          shatest::Trade(stock, 90000 + i, quotes[i].hoga[0].medo_price, vol);
      sha_set_sise(&t);
      _sha_fo_hoga_packet f = fo_quotes[i];
      f.price = f.hoga[0].mesu_price;
      f.vol = vol;
      sha_set_fo_sise(&f);
    }
  }
  EXPECT_EQ(shatest::g_news - before, 0u);
  EXPECT_GT(sha_get(stock)->last.vol, 0);
  sha_delete(stock);
  sha_delete(fo);
}

}  // namespace
