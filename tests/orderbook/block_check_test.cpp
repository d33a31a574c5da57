// The analyses read a level's total_qty as the sum of its queue, so a
// saved block whose totals disagree with its queues is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/BookInvariants.h"
#include "support/Packets.h"

namespace {

constexpr int kCode = 11000700;

std::unique_ptr<_sha_data> BlockWithOneLevel(int total) {
  auto block = std::make_unique<_sha_data>();
  std::memset(block.get(), 0, sizeof(_sha_data));
  block->code = kCode;
  block->last.code = kCode;
  block->last.hoga[0].medo_price = 100;
  block->last.hoga[0].medo_qty = 50;
  _sha_index& l = block->index[0];
  l.price = 100;
  l.hoga_tp = SHA_SIDE_ASK;
  l.detail_cnt = 2;
  l.detail[0] = {30, 0, 90001};
  l.detail[1] = {20, 0, 90000};
  l.total_qty = total;
  return block;
}

TEST(BlockTotals, BlockWhoseTotalDisagreesIsRefused) {
  auto bad = BlockWithOneLevel(999);
  EXPECT_EQ(sha_create(kCode, bad.get()), 0);
  EXPECT_EQ(sha_is_exist(kCode), 0);

  auto block = BlockWithOneLevel(50);
  ASSERT_EQ(sha_create(kCode, block.get()), 1);
  EXPECT_TRUE(shatest::BookInvariantsHold(sha_get(kCode)));
  // A quote showing what the queue holds books nothing.
  _sha_hoga_packet q = shatest::Quote(kCode, 90100, {{100, 50}}, {{99, 10}});
  sha_set_hoga(&q);
  const _sha_index* l = sha_get_price(kCode, 100);
  EXPECT_TRUE(shatest::LevelIs(l, 100, {30, 20}));
  EXPECT_EQ(l->cancel_qty, 0);
  EXPECT_EQ(l->new_qty, 0);

  bad->index[0].total_qty = -5;
  sha_set(kCode, bad.get());
  EXPECT_TRUE(shatest::LevelIs(sha_get_price(kCode, 100), 100, {30, 20}));
  EXPECT_EQ(sha_get(kCode)->index[0].total_qty, 50);
  sha_delete(kCode);
}

}  // namespace
