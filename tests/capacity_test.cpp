// Every fixed capacity filled to the brim and then overfilled: the addition
// beyond it is refused the specified way, nothing is written outside, and
// the engine's invariants still hold.
#include "engine/Capacity.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ShaEngine.h"
#include "orderbook/StockHogaModule.h"
#include "sha.h"
#include "support/EngineInvariants.h"
#include "support/FreshEngine.h"

namespace {

constexpr int kFirst = 10000001;

class Capacity : public shatest::FreshEngine {};

// What a full engine can still be asked cheaply: its lists and the tables of
// a few modules (every module's table would touch every idle page).
std::string CheckFullEngine() {
  const TShaEngine& engine = TheEngine();
  std::string broken = shatest::CheckRegistry(engine);
  if (!broken.empty()) return broken;
  const int n = engine.m_pShaModule->Count;
  for (int i : {0, n / 2, n - 1}) {
    if (i < 0) continue;
    auto* m = static_cast<TStockHogaModule*>(engine.m_pShaModule->GetItem(i));
    broken = shatest::CheckTable(*m) + shatest::CheckFlows(*m);
    if (!broken.empty()) return broken;
  }
  return "";
}

// One test on purpose: 64,000 modules take about 2.3 GB and 10 s to build.
TEST_F(Capacity, SixtyFourThousandModules) {
  for (int i = 0; i < sha::kListSlots; ++i)
    ASSERT_EQ(sha_create_dummy(kFirst + i), 1) << "module " << i;
  const int beyond = kFirst + sha::kListSlots;
  EXPECT_EQ(TheEngine().m_pShaModule->Count, sha::kListSlots);

  EXPECT_EQ(sha_create_dummy(beyond), 0);
  EXPECT_EQ(sha_create(beyond, nullptr), 0);
  EXPECT_EQ(sha_create_by_handle(beyond, 5), 0);
  EXPECT_EQ(sha_is_exist(beyond), 0);
  EXPECT_EQ(sha_is_exist_by_handle(beyond, 5), 0);
  EXPECT_EQ(sha_get(beyond), nullptr);
  EXPECT_EQ(TheEngine().m_pShaModule->Count, sha::kListSlots);
  EXPECT_EQ(TheEngine().m_pShaHandle->Count, 0);

  // Existing modules still take registrations and answer.
  EXPECT_EQ(sha_create_by_handle(kFirst + 17, 5), 1);
  EXPECT_EQ(sha_create_dummy(kFirst + 17), 1);
  ASSERT_NE(sha_get(beyond - 1), nullptr);
  EXPECT_EQ(sha_get(beyond - 1)->code, beyond - 1);
  EXPECT_EQ(CheckFullEngine(), "");

  // A freed slot is usable again, by a new module only once.
  EXPECT_EQ(sha_delete(kFirst + 3), 1);
  EXPECT_EQ(sha_create(beyond, nullptr), 1);
  EXPECT_EQ(sha_create_dummy(beyond + 1), 0);
  EXPECT_EQ(CheckFullEngine(), "");
}

TEST_F(Capacity, SixtyFourThousandRegistrations) {
  for (int h = 1; h <= sha::kListSlots; ++h)
    ASSERT_EQ(sha_create_by_handle(kFirst, h), 1) << "handle " << h;
  EXPECT_EQ(TheEngine().m_pShaHandle->Count, sha::kListSlots);
  EXPECT_EQ(TheEngine().m_pShaModule->Count, 1);

  // Full: a new pair is refused and no module is made for it; a pair that
  // is registered still answers 1.
  EXPECT_EQ(sha_create_by_handle(kFirst, 0), 0);
  EXPECT_EQ(sha_create_by_handle(kFirst + 1, 1), 0);
  EXPECT_EQ(sha_is_exist(kFirst + 1), 0);
  EXPECT_EQ(sha_is_exist_by_handle(kFirst, 0), 0);
  EXPECT_EQ(sha_create_by_handle(kFirst, sha::kListSlots), 1);
  EXPECT_EQ(TheEngine().m_pShaHandle->Count, sha::kListSlots);

  // The handle list fills exactly the room the host registered for, with a
  // sentinel behind it left alone.
  std::vector<int> handles(sha::kListSlots + 1, -7);
  EXPECT_EQ(sha_get_handle_list(kFirst, handles.data()), sha::kListSlots);
  EXPECT_EQ(handles[0], 1);
  EXPECT_EQ(handles[sha::kListSlots - 1], sha::kListSlots);
  EXPECT_EQ(handles[sha::kListSlots], -7);
  EXPECT_EQ(CheckFullEngine(), "");

  // Releasing one pair makes room for one other, which may bring its module.
  EXPECT_EQ(sha_delete_by_handle(kFirst, 100), 1);
  EXPECT_EQ(sha_create_by_handle(kFirst + 1, 1), 1);
  EXPECT_EQ(sha_is_exist(kFirst + 1), 1);
  EXPECT_EQ(sha_create_by_handle(kFirst + 2, 1), 0);
  EXPECT_EQ(CheckFullEngine(), "");

  EXPECT_EQ(sha_delete_all_by_handle(1), 2);
  EXPECT_EQ(sha_is_exist(kFirst + 1), 0);
  EXPECT_EQ(sha_is_exist(kFirst), 1);
  EXPECT_EQ(CheckFullEngine(), "");
}

}  // namespace
