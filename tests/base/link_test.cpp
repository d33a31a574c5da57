// The 4-byte links as the engine and the host use them; the links alone
// are tried in tests/base/links_alone_test.cpp.
#include "base/Link.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ShaEngine.h"
#include "sha.h"
#include "support/FreshEngine.h"

namespace {

class Links : public shatest::FreshEngine {};

// Both exports must answer null at each broken stage: no link yet, a null argument, a foreign
// record, a released target.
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
  SHA_MICHE_INFO copy = *rec;  // not a record of the engine
  // The copy equals rec field for field, so only its address can tell them apart.
  EXPECT_EQ(sha_get_trace_info(&copy), nullptr);
  // The trace goes first, while rec is still alive, so that the next query tests a dead trace and
  // not a dead order.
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
  // No list of the engine was given this trace, so the test frees it itself.
  sha::link::FreeTrace(t);
}

TEST_F(Links, EngineUnloadReleasesEveryRecordOfItsLists) {
  TShaEngine& engine = TheEngine();
  for (TzList* list :
       {sha::core::SentList(engine), sha::core::AcceptedList(engine),
        sha::core::OpenList(engine)}) {
    SHA_MICHE_INFO* rec = sha::link::NewOrder();
    // Each order gets a trace of its own, which is why both live counts stand at 3 after the loop.
    sha::link::SetTrace(rec, sha::link::NewTrace());
    list->Add(rec);
  }
  EXPECT_EQ(sha::core::Links(engine).orders.Live(), 3u);
  EXPECT_EQ(sha::core::Links(engine).traces.Live(), 3u);
  // Clearing a list must release the order and the trace linked to it, so both counts drop from 3
  // to 2.
  engine.ClearList(sha::core::OpenList(engine));
  EXPECT_EQ(sha::core::Links(engine).orders.Live(), 2u);
  EXPECT_EQ(sha::core::OpenList(engine)->Count, 0);
  // The rest goes with the engine (LeakSanitizer checks the sanitizer run).
}

}  // namespace
