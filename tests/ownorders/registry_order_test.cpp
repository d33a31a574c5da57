// The registry kept in order by moving an appended record to its place must
// leave exactly what the registry's own sort leaves, equal order numbers
// included, and an index that answers as one rebuilt from scratch.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/TzList.h"
#include "ownorders/MicheIndex.h"
#include "ownorders/RegistryOrder.h"
#include "sha.h"

namespace {

using sha::own::KeepOrdered;
using sha::own::MicheIndex;

std::vector<void*> Items(const TzList& l) {
  std::vector<void*> v;
  for (int i = 0; i < l.Count; ++i) v.push_back(l.GetItem(i));
  return v;
}

// Every answer of the index against one rebuilt from the same registry.
void ExpectIndexAnswersAsRebuilt(MicheIndex& kept, const TzList& registry,
                                 const std::vector<SHA_MICHE_INFO*>& recs) {
  MicheIndex fresh;
  fresh.Rebuild(registry);
  for (int code = 0; code < 4; ++code) {
    const auto* a = kept.Of(10000001 + code, registry);
    const auto* b = fresh.Of(10000001 + code, registry);
    ASSERT_EQ(a == nullptr, b == nullptr) << code;
    if (a != nullptr) {
      EXPECT_EQ(*a, *b) << code;
    }
  }
  for (const SHA_MICHE_INFO* r : recs) {
    SHA_MICHE_INFO *fa, *fb;
    EXPECT_EQ(kept.ByOrdNo(registry, r->account, r->ord_no, &fa),
              fresh.ByOrdNo(registry, r->account, r->ord_no, &fb));
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(kept.ByOrgOrdNo(registry, r->account, r->org_ord_no, &fa),
              fresh.ByOrgOrdNo(registry, r->account, r->org_ord_no, &fb));
    EXPECT_EQ(fa, fb);
  }
  EXPECT_EQ(kept.Ascending(registry), fresh.Ascending(registry));
}

struct Shape {
  const char* name;
  int numbers;      // order numbers drawn from 1..numbers (small: repeats)
  double rising;    // share of appends numbered above every one so far
  double deletes;   // share of steps that delete a random record
};

// Random sequences of appends (each followed by the sort, or by
// KeepOrdered) and deletions, compared step by step.
TEST(RegistryOrder, MovingTheAppendedRecordLeavesWhatTheSortLeaves) {
  const Shape shapes[] = {
      {"distinct rising with stragglers", 1 << 30, 0.8, 0.2},
      {"many equal numbers", 12, 0.3, 0.2},
      {"some equal numbers", 200, 0.5, 0.3},
      {"only appends", 60, 0.2, 0.0},
  };
  for (const Shape& shape : shapes) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << shape.name << ", seed " << seed);
      std::mt19937 rng(seed);
      std::vector<std::unique_ptr<SHA_MICHE_INFO>> owned;
      std::vector<SHA_MICHE_INFO*> recs;
      TzList sorted, kept;
      MicheIndex index;
      int top = 0;
      for (int step = 0; step < 300; ++step) {
        const bool del =
            sorted.Count > 0 &&
            std::uniform_real_distribution<>(0, 1)(rng) < shape.deletes;
        if (del) {
          const int at = static_cast<int>(rng() % sorted.Count);
          ASSERT_EQ(sorted.GetItem(at), kept.GetItem(at));
          auto* rec = static_cast<SHA_MICHE_INFO*>(kept.GetItem(at));
          sorted.Delete(at);
          kept.Delete(at);
          index.Removed(kept, rec);
          continue;
        }
        owned.push_back(std::make_unique<SHA_MICHE_INFO>());
        SHA_MICHE_INFO* rec = owned.back().get();
        std::memset(rec, 0, sizeof *rec);
        std::memcpy(rec->account, rng() % 2 ? "11111111111" : "22222222222",
                    11);
        rec->code = 10000001 + static_cast<int>(rng() % 4);
        const bool rising =
            std::uniform_real_distribution<>(0, 1)(rng) < shape.rising;
        rec->ord_no = rising ? ++top
                             : 1 + static_cast<int>(rng() % static_cast<unsigned>(
                                       std::min(shape.numbers, top + 1)));
        if (rec->ord_no > top) top = rec->ord_no;
        rec->org_ord_no = static_cast<int>(rng() % 8);
        recs.push_back(rec);
        sorted.Add(rec);
        sorted.Sort();
        kept.Add(rec);
        index.Appended(kept, rec);
        KeepOrdered(kept, index);
        ASSERT_EQ(Items(kept), Items(sorted)) << "step " << step;
        for (int i = 0; i < kept.Count; ++i) {
          ASSERT_EQ(kept.GetKey(i), 0);
          ASSERT_EQ(kept.GetKey2(i), 0);
        }
        if (step % 25 == 0) ExpectIndexAnswersAsRebuilt(index, kept, recs);
      }
      ExpectIndexAnswersAsRebuilt(index, kept, recs);
    }
  }
}

// A registry the index has not seen change (a host added to it directly)
// is sorted by the sort itself, and the index catches up.
TEST(RegistryOrder, ARegistryChangedBehindTheIndexTakesTheSort) {
  SHA_MICHE_INFO a{}, b{}, c{};
  a.ord_no = 5;
  b.ord_no = 9;
  c.ord_no = 7;
  TzList reg;
  MicheIndex index;
  reg.Add(&a);
  index.Appended(reg, &a);
  reg.Add(&b);
  reg.Add(&c);  // neither told to the index
  KeepOrdered(reg, index);
  EXPECT_EQ(Items(reg), (std::vector<void*>{&a, &c, &b}));
  EXPECT_TRUE(index.Ascending(reg));
  // Keys stay in their slots, as under the sort.
  TzList keyed;
  keyed.Add(1, 11, &a);
  keyed.Add(2, 22, &b);
  keyed.Add(3, 33, &c);
  MicheIndex k;
  KeepOrdered(keyed, k);
  EXPECT_EQ(Items(keyed), (std::vector<void*>{&a, &c, &b}));
  EXPECT_EQ(keyed.GetKey(2), 3);
  EXPECT_EQ(keyed.GetKey2(1), 22);
}

}  // namespace
