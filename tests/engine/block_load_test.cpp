// What a loaded block leaves behind: watches on the new table, and links
// only where the module holds its own code's queues. Both were found by
// fuzzing the C interface with blocks taken from sha_get and patched.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "sha.h"
#include "support/EngineInvariants.h"
#include "support/OwnOrderWorld.h"
#include "support/Packets.h"

using namespace shatest::own;

namespace {

class BlockLoad : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngine(); }
  void TearDown() override {
    EXPECT_EQ(shatest::CheckEngine(), "");
    ResetEngine();
  }
  std::unique_ptr<_sha_data> Saved(int code) {
    auto copy = std::make_unique<_sha_data>();
    *copy = *sha_get(code);
    return copy;
  }
};

TEST_F(BlockLoad, WatchesFollowTheLoadedTable) {
  ASSERT_EQ(sha_create_by_handle(kCode, 1), 1);
  _sha_hoga_packet q = shatest::Quote(kCode, 90000, {{5010, 10}, {5020, 10}},
                                      {{5000, 10}, {4990, 10}});
  sha_set_hoga(&q);
  auto saved = Saved(kCode);
  ASSERT_EQ(sha_io_create(kCode, 1, 1), 1);
  // The watch opens on a book one price wider, then the saved one returns.
  _sha_hoga_packet wider =
      shatest::Quote(kCode, 90001, {{5010, 10}, {5020, 10}, {5030, 10}},
                     {{5000, 30}, {4990, 10}});
  sha_set_hoga(&wider);
  const SHA_IO* io = sha_io_get(kCode, 1, 1);
  const int flows_at_5000 = sha_io_get_price(kCode, 1, 1, 5000)->flow_cnt;
  ASSERT_GT(flows_at_5000, 0);

  sha_set(kCode, saved.get());
  for (int j = 0; j < 30; ++j)
    EXPECT_EQ(io->io_price[j].price, sha_get(kCode)->index[j].price) << j;
  // A price the loaded table still holds keeps its records.
  EXPECT_EQ(sha_io_get_price(kCode, 1, 1, 5000)->flow_cnt, flows_at_5000);
  EXPECT_EQ(sha_io_get_price(kCode, 1, 1, 5030), nullptr);
}

TEST_F(BlockLoad, WatchesFollowABlockOfAnotherCode) {
  ASSERT_EQ(sha_create_by_handle(kOtherCode, 1), 1);
  _sha_hoga_packet q =
      shatest::Quote(kOtherCode, 90000, {{7010, 10}}, {{7000, 10}});
  sha_set_hoga(&q);
  ASSERT_EQ(sha_create_by_handle(kCode, 1), 1);
  ASSERT_EQ(sha_io_create(kCode, 1, 1), 1);
  sha_set(kCode, Saved(kOtherCode).get());
  const SHA_IO* io = sha_io_get(kCode, 1, 1);
  EXPECT_EQ(io->io_price[0].price, 7010);
  EXPECT_EQ(io->io_price[1].price, 7000);
}

// A watch opened while the module held another instrument's block is that
// instrument's: the module's own packets neither write nor move its
// per-price records, and the next load puts them back on the table. Found
// by fuzzing, where the checks took it for a watch a packet left behind.
TEST_F(BlockLoad, AWatchOfTheLoadedCodeWaitsForTheNextLoad) {
  ASSERT_EQ(sha_create_by_handle(kCode, 1), 1);
  auto own_block = Saved(kCode);
  ASSERT_EQ(sha_create_by_handle(kOtherCode, 1), 1);
  _sha_hoga_packet other =
      shatest::Quote(kOtherCode, 90000, {{7010, 10}}, {{7000, 10}});
  sha_set_hoga(&other);
  sha_set(kCode, Saved(kOtherCode).get());
  ASSERT_EQ(sha_io_create(kCode, 1, 1), 1);
  const SHA_IO* io = sha_io_get(kCode, 1, 1);
  ASSERT_EQ(io->code, kOtherCode);

  sha_set(kCode, own_block.get());  // the module's own code again
  EXPECT_EQ(shatest::CheckEngine(), "");
  _sha_hoga_packet q = shatest::Quote(kCode, 90001, {{5010, 10}, {5020, 10}},
                                      {{5000, 10}, {4990, 10}});
  sha_set_hoga(&q);
  EXPECT_EQ(sha_get(kCode)->index[0].price, 5020);
  for (int j = 0; j < 30; ++j) {
    EXPECT_EQ(io->io_price[j].price, 0) << j;
    EXPECT_EQ(io->io_price[j].flow_cnt, 0) << j;
  }
  EXPECT_EQ(shatest::CheckEngine(), "");

  sha_set(kCode, Saved(kCode).get());
  for (int j = 0; j < 30; ++j)
    EXPECT_EQ(io->io_price[j].price, sha_get(kCode)->index[j].price) << j;
}

TEST_F(BlockLoad, ABlockOfAnotherCodeKeepsNoOwnOrderLinks) {
  TStockHogaModule* m = Module(kCode);
  _sha_index* level = PutLevel(m, 0, 5000, {{10, 90001}, {20, 90000}});
  SHA_MICHE_INFO order = Miche(7, 5000, 20, 90000);
  sha_set_miche(kAcctA, 1, &order);
  SHA_MICHE_INFO* rec = sha_get_miche(kAcctA, 7);
  ASSERT_NE(rec, nullptr);
  ASSERT_GE(LinkedEntry(level, rec), 0);

  // The same queues saved under another code: the order of kCode is not
  // located in them, neither by the load nor by the tracking after it.
  auto other = Saved(kCode);
  other->code = kOtherCode;
  sha_set(kCode, other.get());
  EXPECT_EQ(m->m_code, kOtherCode);
  EXPECT_EQ(LinkedEntry(level, rec), -1);
  EXPECT_EQ(sha_create_by_handle(kCode, 2), 1);  // runs tracking for kCode
  EXPECT_EQ(LinkedEntry(level, rec), -1);
  EXPECT_EQ(shatest::CheckEngine(), "");

  // Loading its own code's block again makes it trackable again.
  other->code = kCode;
  sha_set(kCode, other.get());
  EXPECT_GE(LinkedEntry(level, rec), 0);
}

}  // namespace
