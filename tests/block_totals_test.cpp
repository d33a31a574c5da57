// A saved block whose level totals disagree with its queues could not have
// come from the library, and the analyses trust those totals.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "orderbook/BlockCheck.h"
#include "sha.h"

namespace {

std::unique_ptr<_sha_data> BlockWithOneLevel(int total) {
  auto block = std::make_unique<_sha_data>();
  std::memset(block.get(), 0, sizeof(_sha_data));
  block->code = 11000700;
  _sha_index& l = block->index[0];
  l.price = 100;
  l.detail_cnt = 2;
  l.detail[0].qty = 30;
  l.detail[1].qty = 2147483647;
  l.total_qty = total;
  return block;
}

TEST(BlockTotals, OnlyBlocksWhoseTotalsMatchTheirQueuesAreProducible) {
  EXPECT_TRUE(sha::IsProducibleBlock(*BlockWithOneLevel(-2147483647 + 28)));
  EXPECT_FALSE(sha::IsProducibleBlock(*BlockWithOneLevel(30)));
  auto bad = BlockWithOneLevel(31);
  EXPECT_EQ(sha_create(11000700, bad.get()), 0);
  EXPECT_EQ(sha_get(11000700), nullptr);
}

}  // namespace
