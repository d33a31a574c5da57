// The registry's index answers every lookup as a walk of the registry's
// lists would: after any sequence of registry calls, and after changes made
// to the lists behind the engine's back.
#include <gtest/gtest.h>

#include <random>

#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/FreshEngine.h"

namespace {

class RegistryIndex : public shatest::FreshEngine {};

constexpr int kCodes[] = {10000001, 10000002, 10000003, 20000004, 30000005};
constexpr int kHandles[] = {1, 2, 3};

// Every lookup the index serves, against the lists' own walk.
void ExpectIndexAgreesWithWalk(TShaEngine& e, const char* after) {
  for (int code : kCodes) {
    const int at = sha::core::ModuleList(e)->Find(code);
    EXPECT_EQ(e.IsExistsCodeSHA(code), at >= 0) << after << " code " << code;
    EXPECT_EQ(e.GetSHAModule(code), sha::core::ModuleList(e)->GetItem(at))
        << after << " code " << code;
    for (int h : kHandles)
      EXPECT_EQ(e.IsExistsCodeSHA(code, sha::HandleFromInt(h)),
                sha::core::PairList(e)->Find(code, h) >= 0)
          << after << " code " << code << " handle " << h;
  }
}

TEST_F(RegistryIndex, AgreesWithTheListsThroughRandomRegistryCalls) {
  TShaEngine& e = TheEngine();
  std::mt19937 rng(3);
  for (int step = 0; step < 3000; ++step) {
    const int code = kCodes[rng() % 5];
    const int h = kHandles[rng() % 3];
    switch (rng() % 6) {
      case 0:
        sha_create(code, nullptr);
        break;
      case 1:
        sha_create_by_handle(code, h);
        break;
      case 2:
        sha_delete(code);
        break;
      case 3:
        sha_delete_by_handle(code, h);
        break;
      case 4:
        sha_delete_all_by_handle(h);
        break;
      default:
        sha_create_dummy(code);
    }
    ExpectIndexAgreesWithWalk(e, "a registry call");
    if (HasFailure()) return;
  }
}

TEST_F(RegistryIndex, FollowsChangesMadeToTheListsDirectly) {
  TShaEngine& e = TheEngine();
  ASSERT_EQ(sha_create(kCodes[0], nullptr), 1);
  ASSERT_EQ(sha_create_by_handle(kCodes[1], 1), 1);
  ExpectIndexAgreesWithWalk(e, "creation");
  auto* first =
      static_cast<TStockHogaModule*>(sha::core::ModuleList(e)->GetItem(0));
  // A second slot of the same code: the first still wins; once it is
  // deleted, the second does.
  sha::core::ModuleList(e)->Add(kCodes[0],
                                sha::core::ModuleList(e)->GetItem(1));
  ExpectIndexAgreesWithWalk(e, "a twin slot");
  EXPECT_EQ(e.GetSHAModule(kCodes[0]), first);
  sha::core::ModuleList(e)->Delete(0);
  ExpectIndexAgreesWithWalk(e, "deleting the first twin");
  sha::core::ModuleList(e)->Add(kCodes[0],
                                first);  // back, so the engine frees it
  sha::core::ModuleList(e)->Delete(1);
  ExpectIndexAgreesWithWalk(e, "deleting the second twin");
  // A deletion and an addition leave the count as it was.
  sha::core::PairList(e)->Delete(0);
  sha::core::PairList(e)->Add(kCodes[2], 3, nullptr);
  ExpectIndexAgreesWithWalk(e, "pairs swapped behind the engine");
  sha::core::PairList(e)->Clear();
  ExpectIndexAgreesWithWalk(e, "pairs cleared");
  EXPECT_EQ(sha_delete_by_handle(kCodes[1], 1), 0);
}

}  // namespace
