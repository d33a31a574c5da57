/*
 * Runs one random sequence of operations on a FlatMap and a std::unordered_map and requires equal
 * answers at each step, first with the default hash and then with one that gives all keys the same
 * home slot. A second test covers lookups, removal and re-adding on empty and cleared maps.
 */
#include "base/FlatMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace {

// Every key's home is the last slot, so the one run wraps around the end of
// the array and removals must shift entries across it.
struct Crowded {
  std::uint64_t operator()(int) const { return ~std::uint64_t{0}; }
};

// Must return void: a failing ASSERT macro returns from the function it stands in.
template <class Map>
void AgreesWithTheStandardMap(Map& map, int keys, int steps) {
  std::unordered_map<int, int> want;
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  for (int step = 0; step < steps; ++step) {
    // With keys at 300 this gives -150 to 149, so zero and negative keys occur too.
    const int k = static_cast<int>(rng() % keys) - keys / 2;
    switch (rng() % 3) {
      case 0: {
        int* v = map.FindOrAdd(k);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, want.count(k) ? want[k] : 0) << "key " << k;
        *v = step;
        want[k] = step;
        break;
      }
      case 1:
        EXPECT_EQ(map.Erase(k), want.erase(k) == 1) << "key " << k;
        break;
      default: {
        const int* v = map.Find(k);
        ASSERT_EQ(v != nullptr, want.count(k) == 1) << "key " << k;
        if (v != nullptr) {
          EXPECT_EQ(*v, want[k]);
        }
      }
    }
    ASSERT_EQ(map.Size(), want.size());
  }
  int seen = 0;
  // at() throws for a key that should be gone; the count shows one that was skipped.
  map.ForEach([&](int k, int v) {
    ++seen;
    EXPECT_EQ(want.at(k), v);
  });
  EXPECT_EQ(seen, static_cast<int>(want.size()));
}

TEST(FlatMap, AgreesWithTheStandardMapThroughGrowthAndRemoval) {
  sha::FlatMap<int, int> spread;
  AgreesWithTheStandardMap(spread, 5000, 200000);
  sha::FlatMap<int, int, Crowded> crowded;
  AgreesWithTheStandardMap(crowded, 300, 20000);
}

TEST(FlatMap, EmptyAndClearedMapsFindNothing) {
  sha::FlatMap<std::int64_t, int> map;
  EXPECT_EQ(map.Find(0), nullptr);
  EXPECT_FALSE(map.Erase(0));
  *map.FindOrAdd(-1) = 5;
  *map.FindOrAdd(0) = 6;
  EXPECT_EQ(*map.Find(-1), 5);
  map.Clear();
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_EQ(map.Find(-1), nullptr);
  EXPECT_EQ(*map.FindOrAdd(0), 0) << "a re-added key starts at zero";
}

}  // namespace
