// The sanitizer build checks its own tables after its calls: a table broken
// behind the library's back ends the process at the next packet, naming the
// rule, instead of going on from a state no packet could have made.
#include <gtest/gtest.h>

#include <functional>

#include "engine/SelfCheck.h"
#include "engine/ShaEngine.h"
#include "orderbook/LevelMarks.h"
#include "sha.h"
#include "support/OwnOrderWorld.h"
#include "support/FreshEngine.h"
#include "support/Packets.h"

namespace {

constexpr int kCode = 10055500;

_sha_hoga_packet QuoteAt(int time, int ask_qty) {
  return shatest::Quote(kCode, time, {{5010, ask_qty}, {5020, 200}},
                        {{5000, 150}, {4990, 250}});
}

class SelfCheck : public shatest::FreshEngine {};

// A table, or the extent the analyses stop at, broken behind the library's
// back after a quote: the next packet's check names the rule. The full
// check, which holds the extent, takes the only module at once.
TEST_F(SelfCheck, BrokenTableOrExtentStopsTheNextPacket) {
  if (!sha::core::SelfChecking())
    GTEST_SKIP() << "only the sanitizer build checks itself";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void()> breaks;
    const char* says;
  };
  const Case cases[] = {
      {"table",
       [] { sha_get(kCode)->index[0].total_qty += 1; },  // as a host might
       "breaks a rule: level 0 .*total_qty"},
      {"extent",
       [] {
         sha::book::MarksOf(*shatest::own::Module(kCode))->extent =
             sha::kLevelCount + 1;
       },
       "breaks a rule: extent 31 past the table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          sha_create(kCode, nullptr);
          _sha_hoga_packet p = QuoteAt(90000, 100);
          sha_set_hoga(&p);
          c.breaks();
          p = QuoteAt(90001, 110);
          sha_set_hoga(&p);
        },
        c.says);
  }
}

// A state broken behind the library's back in each structure that spans
// more than one table: the check of that structure, which comes round
// within a few calls, ends the process naming its rule.
TEST_F(SelfCheck, BrokenWatchRegistryOrLinkStopsWithinAFewCalls) {
  if (!sha::core::SelfChecking())
    GTEST_SKIP() << "only the sanitizer build checks itself";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static const char kAccount[] = "12345678901";
  struct Case {
    const char* name;
    std::function<void()> breaks;
    const char* says;
  };
  const Case cases[] = {
      {"watch", [] { sha_io_get(kCode, 10, 1)->io_price[0].price += 1; },
       "a flow watch breaks a rule: module 10055500: filter 10 io_price 0"},
      {"registry",
       [] {
         TzList* pairs = sha::core::PairList(TheEngine());
         pairs->Add(kCode, 9, nullptr);
         pairs->Add(kCode, 9, nullptr);
       },
       "the module registry breaks a rule: code 10055500 handle 9 registered "
       "twice"},
      {"link",
       [] {
         sha_get_trace_info(sha_get_miche(kAccount, 700))->presume_time += 1;
       },
       "an own-order link breaks a rule: .*order 700 .*names time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          sha_create(kCode, nullptr);
          sha_io_create(kCode, 10, 1);
          SHA_REAL_INFO accept =
              shatest::own::Accept(700, 5000, 10, 90000, kAccount, kCode);
          sha_set_real(&accept);
          _sha_hoga_packet p = QuoteAt(90001, 100);
          sha_set_hoga(&p);
          c.breaks();
          SHA_REAL_INFO nothing{};
          for (int i = 0; i < 8; ++i) sha_set_real(&nothing);
        },
        c.says);
  }
}

TEST_F(SelfCheck, SoundSessionRunsThroughItsChecks) {
  ASSERT_EQ(sha_create(kCode, nullptr), 1);
  for (int t = 0; t < 200; ++t) {
    _sha_hoga_packet p = QuoteAt(90000 + t, 100 + t % 7);
    sha_set_hoga(&p);
  }
  EXPECT_EQ(sha_get(kCode)->index[0].price, 5020);
  EXPECT_EQ(sha_delete(kCode), 1);
}

}  // namespace
