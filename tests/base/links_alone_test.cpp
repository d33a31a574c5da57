// The links between queue entries, orders, traces and blocks, with nothing
// above the base layer: this program is built from base/ alone, over a
// registry of its own.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/Link.h"
#include "sha.h"

namespace {

// A new fixture object is built for each test, so no identifiers carry over between tests.
// TearDown uninstalls the registry before tables_ is destroyed, so no pointer to it stays behind.
class LinksAlone : public ::testing::Test {
 protected:
  void SetUp() override { sha::link::Install(&tables_); }
  void TearDown() override { sha::link::Install(nullptr); }
  sha::LinkRegistry tables_;
};

TEST_F(LinksAlone, ReleasedIdentifierNeverResolvesEvenAfterHeavyReuse) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  _sha_detail entry{};
  sha::link::SetOrder(entry, rec);
  ASSERT_EQ(sha::link::Order(entry), rec);
  sha::link::FreeOrder(rec);
  // The entry still holds its old identifier; it is the lookup that must now fail.
  EXPECT_EQ(sha::link::Order(entry), nullptr);
  // Churn far past the quarantine so the old slot is reused many times.
  for (int round = 0; round < 20000; ++round) {
    SHA_MICHE_INFO* r = sha::link::NewOrder();
    ASSERT_NE(r, nullptr);
    // If a reused slot answered to the old identifier, the entry would silently point at another
    // order.
    EXPECT_EQ(sha::link::Order(entry), nullptr);
    sha::link::FreeOrder(r);
  }
}

#if UINTPTR_MAX != 0xFFFFFFFFu
TEST_F(LinksAlone, GarbageIdentifiersResolveToNothing) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  _sha_detail entry{};
  for (std::uint32_t id : {1u, 2u, 0x7FFFFu, 0x80001u, 0xFFFFFFFFu}) {
    entry.miche = id;
    SHA_MICHE_INFO* got = sha::link::Order(entry);
    // An invented number may happen to be the identifier of rec, which is alive. Null and rec are
    // therefore both accepted, and any other pointer is an error.
    EXPECT_TRUE(got == nullptr || got == rec);
  }
  entry.miche = 0;
  EXPECT_EQ(sha::link::Order(entry), nullptr);
  sha::link::FreeOrder(rec);
}
#endif

TEST_F(LinksAlone, ReleaseMarksTheOrderUnlocatedAndClearsTheEntry) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  SHA_TRACE_INFO* t = sha::link::NewTrace();
  sha::link::SetTrace(rec, t);
  *t = SHA_TRACE_INFO{1, 2, 100000, 100001, 100002, 0, {}};
  _sha_detail entry{70, 0, 100002};
  sha::link::SetOrder(entry, rec);
  // Release goes from the entry to its order and on to the trace. There track_state and pos_kind
  // must read 0 afterwards, while the two times checked below keep their values.
  sha::link::Release(entry);
  EXPECT_FALSE(sha::link::HasLink(entry));
  EXPECT_EQ(t->track_state, 0);
  EXPECT_EQ(t->pos_kind, 0);
  EXPECT_EQ(t->seq_time, 100000);
  EXPECT_EQ(t->capture_time, 100002);
  // Releasing a link to a released order touches nothing but the entry.
  sha::link::SetOrder(entry, rec);
  sha::link::FreeTrace(t);
  sha::link::FreeOrder(rec);
  sha::link::Release(entry);
  EXPECT_FALSE(sha::link::HasLink(entry));
}

TEST_F(LinksAlone, RecordsOfOneRegistryAreUnknownToAnother) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  _sha_detail entry{};
  sha::link::SetOrder(entry, rec);
  ASSERT_TRUE(sha::link::IsLiveOrder(rec));
  EXPECT_EQ(tables_.orders.Live(), 1u);

  sha::LinkRegistry other;
  sha::link::Install(&other);
  // The order itself is untouched; only the installed registry differs, so both the address check
  // and the identifier lookup must depend on it.
  EXPECT_FALSE(sha::link::IsLiveOrder(rec));
  EXPECT_EQ(sha::link::Order(entry), nullptr);
  sha::link::Install(&tables_);
  EXPECT_EQ(sha::link::Order(entry), rec);
  // The order belongs to tables_, so it is freed only once that registry is installed again.
  sha::link::FreeOrder(rec);
  EXPECT_EQ(tables_.orders.Live(), 0u);
}

TEST_F(LinksAlone, BlockLinkResolvesOnlyWhileTheBlockIsBound) {
  // Static, because a block is too large to put on the stack lightly.
  static _sha_data block;
  SHA_TRACE_INFO* t = sha::link::NewTrace();
  sha::link::SetBlock(t, &block);
  EXPECT_EQ(sha::link::Block(t), nullptr);  // not announced yet
  sha::link::BindBlock(&block);
  // The link is set again after binding, since the one made before it resolved to nothing.
  sha::link::SetBlock(t, &block);
  EXPECT_EQ(sha::link::Block(t), &block);
  // The block still exists in memory; unbinding alone must end the link.
  sha::link::UnbindBlock(&block);
  EXPECT_EQ(sha::link::Block(t), nullptr);
  EXPECT_EQ(sha::link::Block(nullptr), nullptr);
  sha::link::FreeTrace(t);
}

TEST_F(LinksAlone, DropStaleLinksKeepsOnlyLinksToLiveOrders) {
  SHA_MICHE_INFO* live = sha::link::NewOrder();
  SHA_MICHE_INFO* gone = sha::link::NewOrder();
  _sha_index level{};
  sha::link::SetOrder(level.detail[0], live);
  // Entries 1 to 6 are empty and detail_cnt is 0, so the clean-up has to look past both gaps and
  // the count to reach this one.
  sha::link::SetOrder(level.detail[7], gone);
  sha::link::FreeOrder(gone);
  sha::link::DropStaleLinks(level);
  EXPECT_EQ(sha::link::Order(level.detail[0]), live);
  EXPECT_FALSE(sha::link::HasLink(level.detail[7]));
  sha::link::FreeOrder(live);
}

}  // namespace
