// The module registry as a host drives it through the exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "engine/SelfCheck.h"
#include "engine/ShaEngine.h"
#include "sha.h"
#include "support/FreshEngine.h"
#include "support/TempDir.h"

namespace {

constexpr int kCode = 10123400;
constexpr int kOther = 10567800;
constexpr int kThird = 20456700;

class Registry : public shatest::FreshEngine {};

std::vector<int> Handles(int code) {
  int out[16] = {};
  int n = sha_get_handle_list(code, out);
  return std::vector<int>(out, out + n);
}

TEST_F(Registry, CodeFloorIsRefusedByEveryExport) {
  const int floor = 10000000;
  EXPECT_EQ(sha_create(floor, nullptr), 0);
  EXPECT_EQ(sha_create_by_handle(floor, 1), -1);
  EXPECT_EQ(sha_create_dummy(floor), 0);
  EXPECT_EQ(sha_is_exist(floor), 0);
  EXPECT_EQ(sha_delete(floor), 0);
  EXPECT_EQ(sha_delete_by_handle(floor, 1), -1);
  EXPECT_EQ(sha_is_exist_by_handle(floor, 1), 0);
  int out[1] = {-7};
  EXPECT_EQ(sha_get_handle_list(floor, out), 0);
  EXPECT_EQ(out[0], -7);
  EXPECT_EQ(sha_get(floor), nullptr);
  EXPECT_EQ(sha_create(floor + 1, nullptr), 1);
  EXPECT_EQ(sha_is_exist(floor + 1), 1);
}

TEST_F(Registry, CreateOnExistingModuleChangesNothing) {
  ASSERT_EQ(sha_create(kCode, nullptr), 1);
  _sha_data* live = sha_get(kCode);
  live->last.time = 90001;
  _sha_data other{};
  other.code = kCode;
  other.last.time = 123456;
  EXPECT_EQ(sha_create(kCode, &other), 0);
  EXPECT_EQ(sha_get(kCode)->last.time, 90001);
  EXPECT_EQ(sha_create_dummy(kCode), 1);
  EXPECT_EQ(sha_get(kCode), live);
  EXPECT_EQ(sha_get(kCode)->last.time, 90001);
}

TEST_F(Registry, TwoHandlesShareOneModule) {
  EXPECT_EQ(sha_create_by_handle(kCode, 11), 1);
  EXPECT_EQ(sha_create_by_handle(kCode, 22), 1);
  EXPECT_EQ(sha::core::ModuleList(TheEngine())->Count, 1);
  EXPECT_EQ(Handles(kCode), (std::vector<int>{11, 22}));
  EXPECT_EQ(sha_delete_by_handle(kCode, 11), 1);
  EXPECT_EQ(sha_is_exist(kCode), 1);
  EXPECT_EQ(sha_delete_by_handle(kCode, 22), 2);
  EXPECT_EQ(sha_is_exist(kCode), 0);
  EXPECT_EQ(sha_delete_by_handle(kCode, 22), 0);
}

TEST_F(Registry, SamePairTwiceRegistersOnce) {
  EXPECT_EQ(sha_create_by_handle(kCode, 5), 1);
  EXPECT_EQ(sha_create_by_handle(kCode, 5), 1);
  EXPECT_EQ(sha::core::PairList(TheEngine())->Count, 1);
}

TEST_F(Registry, LastPairRemovesModuleMadeByCreate) {
  ASSERT_EQ(sha_create(kCode, nullptr), 1);
  EXPECT_EQ(sha_create_by_handle(kCode, 3), 1);
  EXPECT_EQ(sha_delete_by_handle(kCode, 3), 2);
  EXPECT_EQ(sha_is_exist(kCode), 0);
}

TEST_F(Registry, DeleteAllByHandleKeepsSharedModule) {
  for (int code : {kCode, kOther, kThird}) sha_create_by_handle(code, 9);
  sha_create_by_handle(kOther, 4);
  EXPECT_EQ(sha_delete_all_by_handle(9), 3);
  EXPECT_EQ(sha_is_exist(kCode), 0);
  EXPECT_EQ(sha_is_exist(kThird), 0);
  EXPECT_EQ(sha_is_exist(kOther), 1);
  EXPECT_EQ(Handles(kOther), (std::vector<int>{4}));
  EXPECT_EQ(sha_delete_all_by_handle(9), 0);
  EXPECT_EQ(sha_delete_all_by_handle(12345), 0);
}

TEST_F(Registry, DeleteByCodeLeavesPairsBehind) {
  sha_create_by_handle(kCode, 1);
  sha_create_by_handle(kCode, 2);
  EXPECT_EQ(sha_delete(kCode), 1);
  EXPECT_EQ(sha_is_exist(kCode), 0);
  EXPECT_EQ(sha_is_exist_by_handle(kCode, 1), 1);
  EXPECT_EQ(Handles(kCode), (std::vector<int>{1, 2}));
  // Registering the pair again makes the code a module, as its 1 says.
  EXPECT_EQ(sha_create_by_handle(kCode, 1), 1);
  EXPECT_EQ(sha_is_exist(kCode), 1);
  EXPECT_EQ(Handles(kCode), (std::vector<int>{1, 2}));
  EXPECT_EQ(sha_delete_by_handle(kCode, 1), 1);
  EXPECT_EQ(sha_delete_by_handle(kCode, 2), 2);
  EXPECT_EQ(sha_is_exist(kCode), 0);
  EXPECT_EQ(sha_delete(kCode), 0);
}

// A pair that outlived its module: registering it again answers 1 only with
// a module of the code behind it, never the destroyed one, and its packets
// reach that module.
TEST_F(Registry, PairOutlivingItsModuleGetsANewOne) {
  struct Case {
    const char* name;
    bool made_since;  // sha_create of the code between delete and register
  };
  const Case cases[] = {{"nothing made since", false},
                        {"a module made since", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(sha_create_by_handle(kCode, 1), 1);
    ASSERT_EQ(sha_delete(kCode), 1);
    if (c.made_since) {
      ASSERT_EQ(sha_create(kCode, nullptr), 1);
    }
    TStockHogaModule* since = TheEngine().GetSHAModule(kCode);
    EXPECT_EQ(sha_create_by_handle(kCode, 1), 1);
    TStockHogaModule* now = TheEngine().GetSHAModule(kCode);
    ASSERT_NE(now, nullptr);
    if (c.made_since) {
      EXPECT_EQ(now, since);
    }
    EXPECT_EQ(TheEngine().CreateSHAModule(kCode, sha::HandleFromInt(1)), now);
    _sha_hoga_packet p{};
    p.code = kCode;
    p.time = 90000;
    p.hoga[0] = {10100, 10090, 500, 400};
    sha_set_hoga(&p);
    ASSERT_NE(sha_get(kCode), nullptr);
    EXPECT_EQ(sha_get(kCode)->last.hoga[0].medo_qty, 500);
    EXPECT_EQ(sha_delete_by_handle(kCode, 1), 2);
    EXPECT_EQ(sha_is_exist(kCode), 0);
  }
}

// No module can be made for the pair (the module list is full): 0, with
// the error line, and the pair stays registered.
TEST_F(Registry, PairOutlivingItsModuleWithoutRoomAnswersZero) {
  shatest::ScopedTempDir dir;
  const bool saved = g_bShaLog;
  g_bShaLog = true;
  ASSERT_EQ(sha_create_by_handle(kCode, 1), 1);
  ASSERT_EQ(sha_delete(kCode), 1);
  TShaEngine& engine = TheEngine();
  // The fake modules are not for the sanitizer build's checks to read.
  const sha::core::SelfCheckPause pause;
  static int dummy;
  for (int i = sha::core::ModuleList(engine)->Count; i < sha::kListSlots; ++i)
    sha::core::ModuleList(engine)->Add(30000000 + i, &dummy);
  EXPECT_EQ(sha_create_by_handle(kCode, 1), 0);
  EXPECT_EQ(sha_is_exist(kCode), 0);
  EXPECT_EQ(sha_is_exist_by_handle(kCode, 1), 1);
  sha::core::ModuleList(engine)->Clear();  // the fake Items are not modules
  g_bShaLog = saved;
  const std::string log = shatest::ReadFile("sha_debug.txt");
  EXPECT_NE(log.find("[sha_create_by_handle] code[10123400] handle[1] error"),
            std::string::npos)
      << log;
}

TEST_F(Registry, MissingModuleAnswers) {
  EXPECT_EQ(sha_get(kCode), nullptr);
  _sha_data block{};
  block.code = kCode;
  sha_set(kCode, &block);  // nothing to load into
  EXPECT_EQ(sha_is_exist(kCode), 0);
  EXPECT_EQ(sha_delete(kCode), 0);
}

TEST_F(Registry, ModuleCapacityIsRefusedLikeAFailedConstruction) {
  TShaEngine& engine = TheEngine();
  // Fill the module list without building 64,000 modules: the refusal only
  // looks at the list (which the sanitizer build's checks must not read).
  const sha::core::SelfCheckPause pause;
  static int dummy;
  for (int i = sha::core::ModuleList(engine)->Count; i < sha::kListSlots; ++i)
    sha::core::ModuleList(engine)->Add(30000000 + i, &dummy);
  EXPECT_EQ(sha_create(kCode, nullptr), 0);
  EXPECT_EQ(sha_create_dummy(kCode), 0);
  EXPECT_EQ(sha_create_by_handle(kCode, 1), 0);
  EXPECT_EQ(sha::core::PairList(engine)->Count, 0);
  sha::core::ModuleList(engine)->Clear();  // the fake Items are not modules
}

TEST_F(Registry, RegistrationCapacityIsRefused) {
  TShaEngine& engine = TheEngine();
  ASSERT_EQ(sha_create(kCode, nullptr), 1);
  for (int i = 0; i < sha::kListSlots; ++i)
    sha::core::PairList(engine)->Add(40000000, i, nullptr);
  EXPECT_EQ(sha_create_by_handle(kOther, 1), 0);
  EXPECT_EQ(sha_is_exist(kOther), 0);
  sha::core::PairList(engine)->Clear();
}

}  // namespace
