// The debug log: switches, line format, length limit and CP949 texts.
#include "base/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "support/FreshEngine.h"
#include "support/TempDir.h"

namespace {

constexpr int kCode = 10123400;

class DebugLog : public shatest::FreshEngine {
 protected:
  // The log is read by a relative name, so each test depends on the directory it runs in.
  shatest::ScopedTempDir dir_;
  std::string Log() const { return shatest::ReadFile("sha_debug.txt"); }
};

TEST_F(DebugLog, NothingIsWrittenWhileEverySwitchIsOff) {
  EXPECT_FALSE(g_bShaLog);  // a build setting, off by default
  sha_create(kCode, nullptr);
  sha_is_exist(10000000);
  // The engine, the module and the boundary writer obey separate switches, so each of them is
  // tried once.
  TheEngine().LogWrite("engine %d", 1);
  TheEngine().GetSHAModule(kCode)->LogWrite("module %d", 2);
  ShaLogWrite("boundary %d", 3);
  EXPECT_FALSE(shatest::FileExists("sha_debug.txt"));
}

TEST_F(DebugLog, LineHasTimeThreeSpacesAndMessage) {
  // No module exists for this code; the call still turns on the engine's own switch, which is all
  // that TheEngine().LogWrite needs.
  sha_set_debug(kCode, 1);
  TheEngine().LogWrite("[%s] %d%%", "x", 5);
  const std::string log = Log();
  EXPECT_TRUE(std::regex_match(log, std::regex(R"(\[\d{6}\]   \[x\] 5%\n)")))
      << log;
  // The hour is the two digits right after the opening bracket.
  const int hh = std::stoi(log.substr(1, 2));
  EXPECT_LT(hh, 24);
}

TEST_F(DebugLog, PercentSignsInsideAMessageAreNotReinterpreted) {
  sha_set_debug(kCode, 1);
  // The percent sign arrives as an argument. Formatting the finished text a second time would read
  // %d and look for a value nobody passed.
  TheEngine().LogWrite("%s", "100%d done");
  EXPECT_NE(Log().find("   100%d done\n"), std::string::npos);
}

TEST_F(DebugLog, LongMessageIsCutAt255Bytes) {
  sha_set_debug(kCode, 1);
  const std::string big(1000, 'a');
  TheEngine().LogWrite("%s", big.c_str());
  const std::string log = Log();
  // Eight bytes of bracketed time, three spaces, 255 bytes of message and the newline: 267 in all.
  // The message therefore starts at offset 11.
  ASSERT_EQ(log.size(), 8u + 3u + 255u + 1u);
  EXPECT_EQ(log.substr(11), std::string(255, 'a') + "\n");
}

TEST_F(DebugLog, SwitchBeforeTheModuleExistsReachesOnlyTheEngine) {
  sha_set_debug(kCode, 1);
  sha_create(kCode, nullptr);
  TStockHogaModule* m = TheEngine().GetSHAModule(kCode);
  EXPECT_TRUE(sha::core::DebugSwitch(TheEngine()));
  EXPECT_FALSE(m->m_bDebug);
  // The module goes by its own m_bDebug, so this line is dropped although the engine's switch is
  // on.
  m->LogWrite("module");
  EXPECT_FALSE(shatest::FileExists("sha_debug.txt"));
  // The same call now finds the module and turns on its switch as well.
  sha_set_debug(kCode, 1);
  m->LogWrite("module");
  EXPECT_NE(Log().find("   module\n"), std::string::npos);
}

TEST_F(DebugLog, SwitchingOffThroughOneCodeLeavesOtherModules) {
  const int a = kCode, b = kCode + 1;
  sha_create(a, nullptr);
  sha_create(b, nullptr);
  sha_set_debug(a, 1);
  sha_set_debug(b, 1);
  sha_set_debug(a, 0);
  // The engine has a single switch for all codes: turning it off through a silences the engine
  // even though b was switched on later and stays on.
  EXPECT_FALSE(sha::core::DebugSwitch(TheEngine()));
  EXPECT_FALSE(TheEngine().GetSHAModule(a)->m_bDebug);
  EXPECT_TRUE(TheEngine().GetSHAModule(b)->m_bDebug);
}

TEST_F(DebugLog, RecreatedModuleStartsSwitchedOff) {
  sha_create(kCode, nullptr);
  sha_set_debug(kCode, 1);
  // Deleting the module must discard its switch too, or the next module under this code would
  // start out logging.
  sha_delete(kCode);
  sha_create(kCode, nullptr);
  EXPECT_FALSE(TheEngine().GetSHAModule(kCode)->m_bDebug);
}

TEST_F(DebugLog, UnopenableLogLosesTheLineQuietly) {
  sha_set_debug(kCode, 1);
  // A directory in the log's place cannot be opened for appending.
  ASSERT_EQ(std::system("mkdir sha_debug.txt"), 0);
  TheEngine().LogWrite("lost");
  EXPECT_EQ(Log(), "");
}

}  // namespace

namespace {

// The boundary writer's lines, decoded, as a host would read them.
class BoundaryLog : public DebugLog {
 protected:
  // The switch goes on only after the base SetUp, so that preparing the engine adds no lines to
  // those a test compares.
  void SetUp() override {
    DebugLog::SetUp();
    g_bShaLog = true;
  }
  // g_bShaLog is global and outlives the fixture. It is turned off before the engine is torn down,
  // and later tests find it at its default.
  void TearDown() override {
    g_bShaLog = false;
    DebugLog::TearDown();
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    std::string text = shatest::Cp949ToUtf8(Log());
    std::size_t start = 0;
    while (start < text.size()) {
      // Relies on each line ending in a newline. Without one, end would be npos and end + 1 would
      // wrap to 0, starting the loop over.
      std::size_t end = text.find('\n', start);
      // Skips the 11 bytes of time and spaces. They are plain ASCII, so the offset is the same
      // after decoding to UTF-8.
      out.push_back(text.substr(start + 11, end - start - 11));
      start = end + 1;
    }
    return out;
  }
};

TEST_F(BoundaryLog, RegistryExportsWriteTheirLines) {
  sha_is_exist(10000000);
  sha_is_exist(kCode);
  sha_create(10000000, nullptr);
  sha_create(kCode, nullptr);
  // The repeated create takes the branch for a code that already has a module, which logs a
  // different line.
  sha_create(kCode, nullptr);
  sha_create_by_handle(kCode, 7);
  sha_create_by_handle(10, 7);
  sha_delete_by_handle(kCode, 7);
  sha_delete_by_handle(10, 7);
  sha_create_dummy(kCode);
  sha_create_dummy(5);
  sha_delete(kCode);
  sha_delete(5);
  sha_delete_all_by_handle(-3);
  const std::vector<std::string> expected = {
      "[sha_is_exist] code[10000000] 종목코드 에러",
      "[sha_is_exist] code[10123400] 호가모듈 존재 안함",
      "[sha_create] code[10000000] code error",
      "[sha_create] 호가모듈 엔진 생성 완료 code[10123400]",
      "[sha_create :: IsExistsCodeSHA] code[10123400] already exist.. Don't "
      "Create",
      "[sha_create_by_handle] code[10123400] handle[7] 정상",
      "[sha_create_by_handle] code[10] handle[7] error",
      "[sha_delete_by_handle] code[10123400] handle[7] 정상",
      "[sha_delete_by_handle] code[10] handle[7] error",
      "[sha_create_dummy] code[10123400] 정상",
      "[sha_create_dummy] code[5] error",
      "[sha_delete] code[10123400] 정상",
      "[sha_delete] code[5] error",
      "[sha_delete_all_by_handle] handle[-3]",
  };
  // Each of the 14 calls writes one line, in call order. Comparing whole vectors also catches a
  // missing or an extra line.
  EXPECT_EQ(Messages(), expected);
}

TEST_F(BoundaryLog, RefusedBlockIsLogged) {
  _sha_data bad{};
  bad.code = kCode;
  // A level holds 500 entries, so 501 is the first count above the limit.
  bad.index[0].detail_cnt = 501;
  EXPECT_EQ(sha_create(kCode, &bad), 0);
  // sha_set needs an existing module to reach the block check, so one is created without a block.
  // Its line is the second of the three.
  sha_create(kCode, nullptr);
  sha_set(kCode, &bad);
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Messages()[0], "[sha_create] code[10123400] block refused");
  EXPECT_EQ(Messages()[2], "[sha_set] code[10123400] block refused");
}

}  // namespace
