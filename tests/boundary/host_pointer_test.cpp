// What a 32-bit host sees: the 4-byte fields are the records' addresses,
// followed directly, and the engine still refuses links it no longer holds.
#include <gtest/gtest.h>

#include <vector>

#include "base/Link.h"
#include "engine/ShaEngine.h"
#include "sha.h"
#include "support/FreshEngine.h"

namespace {

constexpr int kCode = 10123400;

class HostPointers : public shatest::FreshEngine {
 protected:
  // On a 64-bit build the skip here ends each test before its body runs; on a 32-bit build this
  // function is empty.
  void SetUp() override {
#if UINTPTR_MAX != 0xFFFFFFFFu
    GTEST_SKIP() << "64-bit builds store identifiers";
#endif
  }
};

#if UINTPTR_MAX == 0xFFFFFFFFu

// Builds the chain entry, order, trace, block through the link setters, then walks it with plain
// member access as a host would, and checks that the exports return the same addresses.
TEST_F(HostPointers, HostFollowsMicheTraceAndBlockDirectly) {
  ASSERT_EQ(sha_create(kCode, nullptr), 1);
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  SHA_TRACE_INFO* t = sha::link::NewTrace();
  rec->ord_no = 4711;
  sha::link::SetTrace(rec, t);
  sha::link::SetBlock(t, sha_get(kCode));
  t->track_state = SHA_TRACK_LINKED;
  _sha_detail entry{40, 0, 90000};
  sha::link::SetOrder(entry, rec);

  ASSERT_EQ(entry.miche, rec);
  EXPECT_EQ(entry.miche->ord_no, 4711);
  ASSERT_EQ(entry.miche->trace, t);
  EXPECT_EQ(entry.miche->trace->track_state, SHA_TRACK_LINKED);
  EXPECT_EQ(entry.miche->trace->hoga_data, sha_get(kCode));
  EXPECT_EQ(entry.miche->trace->hoga_data->code, kCode);
  EXPECT_EQ(sha_get_linked_miche(&entry), rec);
  EXPECT_EQ(sha_get_trace_info(rec), t);

  sha::link::FreeTrace(t);
  sha::link::FreeOrder(rec);
}

// The entry still holds the freed order's address, so a new order placed there would make the old
// link look valid again.
TEST_F(HostPointers, StaleAddressStaysStaleWhileNewRecordsAreMade) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  _sha_detail entry{};
  sha::link::SetOrder(entry, rec);
  sha::link::FreeOrder(rec);
  std::vector<SHA_MICHE_INFO*> made;
  for (int i = 0; i < 5000; ++i) {
    made.push_back(sha::link::NewOrder());
    ASSERT_NE(made.back(), rec) << "released address reused after " << i;
    // Every odd pass frees the order made one pass earlier: i = 1 frees made[0], i = 3 frees
    // made[2]. Releases thus mix with allocations, and 2500 orders stay live. The null keeps the
    // last loop from freeing one twice.
    if (i % 2 == 1) {
      sha::link::FreeOrder(made[made.size() - 2]);
      made[made.size() - 2] = nullptr;
    }
  }
  EXPECT_EQ(sha::link::Order(entry), nullptr);
  EXPECT_EQ(sha_get_linked_miche(&entry), nullptr);
  for (SHA_MICHE_INFO* r : made) sha::link::FreeOrder(r);
}

// A copy has the same contents but another address, so equal fields alone must not make a link.
TEST_F(HostPointers, AddressOfACopyIsNoLink) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  SHA_MICHE_INFO copy = *rec;
  _sha_detail entry{};
  sha::link::SetOrder(entry, &copy);
  EXPECT_EQ(entry.miche, nullptr);
  entry.miche = &copy;  // a host writing a pointer of its own
  EXPECT_EQ(sha::link::Order(entry), nullptr);
  EXPECT_EQ(sha_get_linked_miche(&entry), nullptr);
  sha::link::FreeOrder(rec);
}

#else

// Gives 64-bit builds a test to report as skipped.
TEST_F(HostPointers, HostFollowsMicheTraceAndBlockDirectly) {}

#endif

}  // namespace
