// A saved block stands for its module: saved at a random point of a
// simulated session and loaded into a fresh module of the same code (after
// the first is deleted), the rest of the session leaves that module's block
// exactly as it leaves the module that never stopped, apart from what the
// block does not carry: the own orders' places in the queues, their pending
// cancellations, the pending quotes, the last quote's volumes and the copies
// of the best levels. Saves are made where none of these is pending.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "formats/CaptureIo.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "sim/Simulator.h"
#include "support/CaptureCalls.h"
#include "support/EngineInvariants.h"
#include "support/FreshEngine.h"

namespace {

using shacap::Kind;
using shacap::Record;

std::vector<Record> Session(std::uint64_t seed) {
  shasim::Config c;
  c.seed = seed;
  c.stocks = 2;
  c.futures = 1;
  c.options = 1;
  c.seconds = 30;
  c.events_per_second = 6;
  c.own_instruments = 2;
  c.own_rate = 0.1;
  std::vector<std::uint8_t> bytes;
  shacap::Writer writer(&bytes);
  shasim::Simulator(c).Run(&writer, nullptr);
  writer.Finish();
  shacap::Reader reader(bytes.data(), bytes.size());
  std::vector<Record> records;
  EXPECT_TRUE(shacap::ReadAll(&reader, &records)) << reader.error();
  return records;
}

template <class T>
T Payload(const Record& r, std::size_t at = 0) {
  T v{};
  std::memcpy(&v, r.payload.data() + at,
              std::min(sizeof v, r.payload.size() - at));
  return v;
}

void Replay(const Record& r) {
  shatest::MakeCall(
      shatest::Call{static_cast<std::uint32_t>(r.kind), r.payload});
}

// The block without its own-order links, which name records of one engine.
std::unique_ptr<_sha_data> Unlinked(const _sha_data& block) {
  auto copy = std::make_unique<_sha_data>(block);
  for (_sha_index& level : copy->index)
    for (_sha_detail& e : level.detail) e.miche = 0;
  return copy;
}

// Nothing the block leaves out is pending: no held quote, no cancellation
// of an own order waiting for its queue, and no open own order, whose place
// in the queue a reload would have to find again.
bool Quiet(int code) {
  TShaEngine& engine = TheEngine();
  const TStockHogaModule* m = engine.GetSHAModule(code);
  if (m == nullptr || m->m_qcnt != 0 || m->m_pCancelList->Count != 0)
    return false;
  for (const TzList* list :
       {sha::core::OpenList(engine), sha::core::SentList(engine),
        sha::core::AcceptedList(engine)})
    for (int i = 0; i < list->Count; ++i)
      if (static_cast<const SHA_MICHE_INFO*>(list->GetItem(i))->code == code)
        return false;
  return true;
}

// The codes of the session's instruments, those with own orders last.
std::vector<int> Codes(const std::vector<Record>& records) {
  std::set<int> all, own;
  for (const Record& r : records) {
    if (r.kind == Kind::kCreateByHandle) all.insert(Payload<int>(r));
    if (r.kind == Kind::kReal || r.kind == Kind::kOrder ||
        r.kind == Kind::kJubsu)
      own.insert(Payload<SHA_REAL_INFO>(r).code);
  }
  std::vector<int> out;
  for (int c : all)
    if (own.count(c) == 0) out.push_back(c);
  for (int c : all)
    if (own.count(c) != 0) out.push_back(c);
  return out;
}

class SnapshotEquivalence : public shatest::FreshEngine,
                            public ::testing::WithParamInterface<int> {};

TEST_P(SnapshotEquivalence, ReloadedModuleEndsLikeTheOriginal) {
  const std::vector<Record> records = Session(GetParam());
  ASSERT_GT(records.size(), 100u);
  std::mt19937 rng(GetParam());

  std::size_t reloads = 0;
  for (int code : Codes(records)) {
    SCOPED_TRACE(::testing::Message() << "code " << code);
    // Where to save: random points at which nothing is pending.
    shatest::RebuildEngine();
    std::vector<std::size_t> cuts;
    std::vector<std::unique_ptr<_sha_data>> saved;
    std::uniform_int_distribution<std::size_t> pick(1, records.size() - 1);
    std::set<std::size_t> wanted;
    while (wanted.size() < 5) wanted.insert(pick(rng));
    for (std::size_t k = 0; k < records.size(); ++k) {
      if (wanted.count(k) != 0 && Quiet(code)) {
        cuts.push_back(k);
        saved.push_back(std::make_unique<_sha_data>(*sha_get(code)));
      } else if (wanted.count(k) != 0) {
        wanted.insert(k + 1);
      }
      Replay(records[k]);
    }
    ASSERT_NE(sha_get(code), nullptr);
    const auto expected = Unlinked(*sha_get(code));

    reloads += cuts.size();
    for (std::size_t c = 0; c < cuts.size(); ++c) {
      SCOPED_TRACE(::testing::Message() << "saved before record " << cuts[c]);
      shatest::RebuildEngine();
      for (std::size_t k = 0; k < cuts[c]; ++k) Replay(records[k]);
      ASSERT_EQ(sha_delete(code), 1);
      ASSERT_EQ(sha_create(code, saved[c].get()), 1);
      EXPECT_EQ(shatest::CheckEngine(true), "");
      for (std::size_t k = cuts[c]; k < records.size(); ++k) Replay(records[k]);
      EXPECT_EQ(shatest::CheckEngine(), "");
      const auto got = Unlinked(*sha_get(code));
      if (std::memcmp(got.get(), expected.get(), sizeof(_sha_data)) != 0) {
        int level = 0;
        while (level < 30 &&
               std::memcmp(&got->index[level], &expected->index[level],
                           sizeof(_sha_index)) == 0)
          ++level;
        ADD_FAILURE() << "blocks differ, first at level " << level << " (price "
                      << got->index[level % 30].price << " vs "
                      << expected->index[level % 30].price << ")";
      }
    }
  }
  // Five saves wanted per instrument; a session without quiet moments would
  // make this test vacuous.
  EXPECT_GE(reloads, 10u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SnapshotEquivalence, ::testing::Range(1, 13));

}  // namespace
