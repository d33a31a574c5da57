// The 4-byte links between queue entries, orders, traces and blocks.
#include "base/Link.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ShaEngine.h"
#include "sha.h"
#include "support/FreshEngine.h"

namespace {

// Exercises the identifiers that stand in for pointers between queue entries, orders, traces and
// blocks. A link is set from a live record, resolves back to its pointer, and must resolve to null
// once that record is gone, through the link functions and the C exports alike. The last test
// leaves its records to the engine's lists, and its counts rely on starting with a fresh engine.
class Links : public shatest::FreshEngine {};

TEST_F(Links, ReleasedIdentifierNeverResolvesEvenAfterHeavyReuse) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  _sha_detail entry{};
  sha::link::SetOrder(entry, rec);
  ASSERT_EQ(sha::link::Order(entry), rec);
  sha::link::FreeOrder(rec);
  EXPECT_EQ(sha::link::Order(entry), nullptr);
  // Churn far past the quarantine so the old slot is reused many times.
  for (int round = 0; round < 20000; ++round) {
    SHA_MICHE_INFO* r = sha::link::NewOrder();
    ASSERT_NE(r, nullptr);
    // The new order may occupy the slot rec had, so the link must tell a slot's former occupant
    // from its present one.
    EXPECT_EQ(sha::link::Order(entry), nullptr);
    sha::link::FreeOrder(r);
  }
}

#if UINTPTR_MAX != 0xFFFFFFFFu
TEST_F(Links, GarbageIdentifiersResolveToNothing) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  _sha_detail entry{};
  for (std::uint32_t id : {1u, 2u, 0x7FFFFu, 0x80001u, 0xFFFFFFFFu}) {
    entry.miche = id;
    SHA_MICHE_INFO* got = sha::link::Order(entry);
    // A made-up number may happen to equal rec's own identifier, so either answer passes; some
    // other pointer does not.
    EXPECT_TRUE(got == nullptr || got == rec);
  }
  entry.miche = 0;
  EXPECT_EQ(sha::link::Order(entry), nullptr);
  sha::link::FreeOrder(rec);
}
#endif

TEST_F(Links, ReleaseMarksTheOrderUnlocatedAndClearsTheEntry) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  SHA_TRACE_INFO* t = sha::link::NewTrace();
  sha::link::SetTrace(rec, t);
  *t = SHA_TRACE_INFO{1, 2, 100000, 100001, 100002, 0, {}};
  _sha_detail entry{70, 0, 100002};
  sha::link::SetOrder(entry, rec);
  // Release reaches the trace through the order, zeroes its state and position kind, and leaves
  // its times alone.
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
  // rec dangles by now, so the stale identifier must be found dead before anything is read through
  // it.
  sha::link::Release(entry);
  EXPECT_FALSE(sha::link::HasLink(entry));
}

TEST_F(Links, HostFollowsLinksThroughTheExports) {
  SHA_MICHE_INFO* rec = sha::link::NewOrder();
  SHA_TRACE_INFO* t = sha::link::NewTrace();
  sha::link::SetTrace(rec, t);
  _sha_detail entry{};
  EXPECT_EQ(sha_get_linked_miche(&entry), nullptr);
  sha::link::SetOrder(entry, rec);
  EXPECT_EQ(sha_get_linked_miche(&entry), rec);
  EXPECT_EQ(sha_get_trace_info(rec), t);
  EXPECT_EQ(sha_get_linked_miche(nullptr), nullptr);
  EXPECT_EQ(sha_get_trace_info(nullptr), nullptr);
  // The copy carries the same trace link but lies at another address, so the export must recognise
  // the record itself.
  SHA_MICHE_INFO copy = *rec;  // not a record of the engine
  EXPECT_EQ(sha_get_trace_info(&copy), nullptr);
  sha::link::FreeTrace(t);
  EXPECT_EQ(sha_get_trace_info(rec), nullptr);
  sha::link::FreeOrder(rec);
  EXPECT_EQ(sha_get_linked_miche(&entry), nullptr);
}

TEST_F(Links, BlockLinkLivesAsLongAsItsModule) {
  ASSERT_EQ(sha_create(10123400, nullptr), 1);
  SHA_TRACE_INFO* t = sha::link::NewTrace();
  sha::link::SetBlock(t, sha_get(10123400));
  EXPECT_EQ(sha::link::Block(t), sha_get(10123400));
  sha_delete(10123400);
  EXPECT_EQ(sha::link::Block(t), nullptr);
  sha::link::FreeTrace(t);
}

TEST_F(Links, EngineUnloadReleasesEveryRecordOfItsLists) {
  TShaEngine& engine = TheEngine();
  for (TzList* list : {engine.m_pOrder, engine.m_pJubsu, engine.m_pMiche}) {
    SHA_MICHE_INFO* rec = sha::link::NewOrder();
    sha::link::SetTrace(rec, sha::link::NewTrace());
    list->Add(rec);
  }
  EXPECT_EQ(engine.m_links.orders.Live(), 3u);
  EXPECT_EQ(engine.m_links.traces.Live(), 3u);
  // Clearing a list also frees the orders it holds: three live orders become two.
  engine.ClearList(engine.m_pMiche);
  EXPECT_EQ(engine.m_links.orders.Live(), 2u);
  EXPECT_EQ(engine.m_pMiche->Count, 0);
  // The rest goes with the engine (LeakSanitizer checks the sanitizer run).
}

}  // namespace
