// sha-sim --lobster writes a simulated session as order-level data; the
// import of that data gives back the simulator's own packets and truth.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "formats/CaptureIo.h"
#include "formats/Truth.h"
#include "support/TempDir.h"

namespace {

// std::system gives a wait status, not an exit code, so it has to be unpacked. A command that did
// not exit normally, for instance one ended by a signal, gives -1 and cannot pass for success.
int Shell(const std::string& cmd) {
  int st = std::system((cmd + " >out.txt 2>err.txt").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// One capture with its truth, arranged by packet so that two sessions can be compared index by
// index; rows[k] belongs to packets[k].
struct Session {
  std::vector<shacap::Record> packets;
  // Per packet, its truth rows ordered by order number: an amended order
  // keeps its place in the simulator's list, and in order-level data it is
  // a new order.
  std::vector<std::vector<
      std::tuple<int32_t, int32_t, int32_t, int64_t, int32_t, int32_t>>>
      rows;
};

// Reads the capture first, because the truth rows refer to records by their index in it. The
// checks are EXPECTs followed by explicit returns, since the ASSERT macros cannot be used in a
// function that returns a value.
Session Read(const std::string& capture, const std::string& truth) {
  Session s;
  std::vector<shacap::Record> all;
  std::FILE* f = std::fopen(capture.c_str(), "rb");
  EXPECT_NE(f, nullptr) << capture;
  if (!f) return s;
  shacap::Reader reader(f);
  EXPECT_TRUE(shacap::ReadAll(&reader, &all)) << reader.error();
  std::fclose(f);
  // Maps a record's index to its place among the packets, or -1 if it is no packet. If record 0 is
  // another kind and 1 and 2 are packets, the map is -1, 0, 1, and a truth row for record 2 lands
  // in rows[1].
  std::vector<int64_t> ordinal(all.size(), -1);
  for (size_t i = 0; i < all.size(); ++i) {
    if (!shacap::IsPacket(all[i].kind)) continue;
    ordinal[i] = static_cast<int64_t>(s.packets.size());
    s.packets.push_back(all[i]);
  }
  s.rows.resize(s.packets.size());
  std::FILE* t = std::fopen(truth.c_str(), "rb");
  EXPECT_NE(t, nullptr) << truth;
  if (!t) return s;
  shasim::TruthSource source(t);
  shasim::TruthRow r;
  while (source.Next(&r)) {
    EXPECT_LT(r.record, all.size());
    // A failed EXPECT does not stop the loop, so this keeps the index below within the vector.
    if (r.record >= all.size()) break;
    const int64_t k = ordinal[r.record];
    EXPECT_GE(k, 0) << "row after a record that is no packet: " << r.record;
    if (k < 0) continue;
    s.rows[static_cast<size_t>(k)].emplace_back(
        r.ord_no, r.code, r.price, r.qty_ahead, r.orders_ahead, r.own_qty);
  }
  EXPECT_EQ(source.error(), "");
  std::fclose(t);
  for (auto& v : s.rows) std::sort(v.begin(), v.end());
  return s;
}

TEST(SimLobster, ImportingTheSimulatedFlowGivesTheSimulatorsOwnTruth) {
  const char* sessions[] = {
      "--seed 5 --seconds 300",
      "--seed 2 --seconds 600 --own-rate 0.05 --own-max 5 --cancel mixed "
      "--round-lots 0.5",
      "--seed 9 --seconds 300 --cancel head --partial 0.5 --amend 0.15",
  };
  for (const char* args : sessions) {
    shatest::ScopedTempDir dir;
    // The order-level files go to the current directory, where the import below picks them up by
    // name.
    ASSERT_EQ(Shell(std::string(SHA_SIM_PATH) + " --stocks 1 --futures 0 " +
                    args + " --lobster . --stats sim.stats sim.cap sim.truth"),
              0)
        << shatest::ReadFile("err.txt");
    ASSERT_EQ(Shell(std::string(SHA_CAPTURE_PATH) +
                    " from-lobster sim_message_50.csv --orderbook "
                    "sim_orderbook_50.csv --own-ids sim_own.txt --code "
                    "10000010 --stats imp.stats imp.cap imp.truth"),
              0)
        << shatest::ReadFile("err.txt");
    const std::string summary = shatest::ReadFile("out.txt");
    EXPECT_NE(summary.find("0 events on unknown ids"), std::string::npos)
        << summary;
    // The space before the 0 keeps a count such as 10 from matching.
    EXPECT_NE(summary.find(" 0 differ inside the window"), std::string::npos)
        << summary;
    const Session sim = Read("sim.cap", "sim.truth");
    const Session imp = Read("imp.cap", "imp.truth");
    // Must hold before the loop, which uses one index for both sessions. The checks inside also
    // stop at the first difference, as one shifted packet would make all later ones fail too.
    ASSERT_EQ(sim.packets.size(), imp.packets.size()) << args;
    size_t rows = 0;
    for (size_t k = 0; k < sim.packets.size(); ++k) {
      ASSERT_EQ(sim.packets[k].kind, imp.packets[k].kind) << args << " " << k;
      ASSERT_EQ(sim.packets[k].payload, imp.packets[k].payload)
          << args << " packet " << k;
      ASSERT_EQ(sim.rows[k], imp.rows[k]) << args << " packet " << k;
      rows += sim.rows[k].size();
    }
    // Empty truth on both sides would compare equal, so each session has to yield a good number of
    // rows.
    EXPECT_GT(rows, 1000u) << args;
    // Both measure the flow with one piece of code on their true books.
    EXPECT_EQ(shatest::ReadFile("sim.stats"), shatest::ReadFile("imp.stats"))
        << args;
  }
}

}  // namespace
