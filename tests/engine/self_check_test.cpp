// The sanitizer build checks its own tables after its calls: a table broken
// behind the library's back ends the process at the next packet, naming the
// rule, instead of going on from a state no packet could have made.
#include <gtest/gtest.h>

#include "engine/SelfCheck.h"
#include "sha.h"
#include "support/FreshEngine.h"
#include "support/Packets.h"

namespace {

constexpr int kCode = 10055500;

_sha_hoga_packet QuoteAt(int time, int ask_qty) {
  return shatest::Quote(kCode, time, {{5010, ask_qty}, {5020, 200}},
                        {{5000, 150}, {4990, 250}});
}

class SelfCheck : public shatest::FreshEngine {};

TEST_F(SelfCheck, BrokenTableStopsTheNextPacket) {
  if (!sha::core::SelfChecking())
    GTEST_SKIP() << "only the sanitizer build checks itself";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        sha_create(kCode, nullptr);
        _sha_hoga_packet p = QuoteAt(90000, 100);
        sha_set_hoga(&p);
        sha_get(kCode)->index[0].total_qty += 1;  // as a host might
        p = QuoteAt(90001, 110);
        sha_set_hoga(&p);
      },
      "breaks a rule: level 0 .*total_qty");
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
