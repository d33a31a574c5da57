// Records pushed in front several at once must leave a flow list exactly as
// pushing them one by one does: every byte, seq numbers and stale records
// past the count included, whatever count a host wrote.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "flow/IoLists.h"
#include "sha.h"

namespace {

using sha::flow::PushFront;
using sha::flow::PushFrontMany;

struct Case {
  const char* name;
  int32_t count;  // as the list holds it before
  int filled;     // records holding bytes, from the front (stale past count)
  int pushed;
  int32_t seq;  // seq of the filled records' front
};

TEST(IoLists, PushingManyAtOnceLeavesWhatPushingOneByOneLeaves) {
  const Case cases[] = {
      {"empty, never written", 0, 0, 5, 0},
      {"empty with stale records behind", 0, 7, 3, 40},
      {"part full", 10, 10, 4, 9},
      {"part full with stale past the count", 10, 60, 12, 3},
      {"full", 100, 100, 20, 500},
      {"nearly full, overflowing", 97, 97, 6, 1000},
      {"more than the list holds", 30, 30, 130, 7},
      {"count a host made negative", -5, 50, 4, 11},
      {"count a host made too large", 1000, 100, 3, 11},
      {"seq wrapping", 5, 5, 4, INT_MAX - 1},
      {"one", 3, 3, 1, 2},
  };
  std::mt19937 rng(27);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SHA_IO_LIST one, many;
    std::memset(&one, 0, sizeof one);
    for (int i = 0; i < c.filled; ++i)
      one.io_item[i] = SHA_IO_ITEM{static_cast<int32_t>(rng()), 1,
                                   static_cast<int32_t>(rng() % 1000), i % 10,
                                   static_cast<int32_t>(rng() % 500) + 1,
                                   c.seq - i};
    one.item_cnt = c.count;
    std::memcpy(&many, &one, sizeof one);
    std::vector<SHA_IO_ITEM> recs;
    for (int i = 0; i < c.pushed; ++i)
      recs.push_back(SHA_IO_ITEM{100000 + i, i % 2 ? 1 : -1, 5000 + i, i % 10,
                                 i + 1, static_cast<int32_t>(rng())});
    for (const SHA_IO_ITEM& r : recs)
      PushFront(one.io_item, &one.item_cnt, r);
    PushFrontMany(many.io_item, &many.item_cnt, recs.data(),
                  static_cast<int>(recs.size()));
    EXPECT_EQ(many.item_cnt, one.item_cnt);
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(std::memcmp(&many.io_item[i], &one.io_item[i],
                            sizeof one.io_item[i]),
                0)
          << "record " << i;
  }
}

TEST(IoLists, PushingNoneChangesNothing) {
  SHA_IO_PRICE rec;
  std::memset(&rec, 0x5A, sizeof rec);
  SHA_IO_PRICE before = rec;
  PushFrontMany(rec.flow, &rec.flow_cnt, static_cast<SHA_IO_FLOW*>(nullptr), 0);
  EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
}

}  // namespace
