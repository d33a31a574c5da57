// Recording the host's calls: nothing while off, every call a capture holds
// with the bytes the host passed, the state a late start opens with, and
// every fault a result the engine survives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "sha.h"
#include "sha_capture.h"
#include "support/CaptureCalls.h"
#include "support/CountingNew.h"
#include "support/EngineState.h"
#include "support/FreshEngine.h"
#include "support/Packets.h"
#include "support/StockSession.h"
#include "support/TempDir.h"

namespace {

using shatest::Call;
using shatest::Ladder;
using shatest::Quote;

constexpr int kStock = 10000010;
constexpr int kFuture = 41010000;
constexpr char kAccount[] = "00012345678";
constexpr char kOther[] = "00098765432";

class Recording : public shatest::FreshEngine {
 protected:
  void TearDown() override {
    sha_capture_stop();
    shatest::FreshEngine::TearDown();
  }
  shatest::ScopedTempDir dir_;
};

std::vector<Call> CallsIn(const std::string& path) {
  std::string error;
  std::vector<Call> calls =
      shatest::ReadCalls(shatest::ReadBytes(path), &error);
  EXPECT_EQ(error, "") << path;
  return calls;
}

std::vector<std::uint32_t> Kinds(const std::vector<Call>& calls) {
  std::vector<std::uint32_t> kinds;
  for (const Call& c : calls) kinds.push_back(c.kind);
  return kinds;
}

std::set<std::string> FilesHere() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.insert(e.path().filename().string());
  return names;
}

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  std::ifstream in("sha_debug.txt");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

template <class T>
std::vector<std::uint8_t> Bytes(const T& rec) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&rec);
  return std::vector<std::uint8_t>(p, p + sizeof rec);
}

std::vector<std::uint8_t> Ints(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
  }
  return out;
}

SHA_REAL_INFO Event(const char* gubun, int order_gubun, int ord_no, int price,
                    int qty, int time) {
  SHA_REAL_INFO e{};
  std::memcpy(e.account, kAccount, 11);
  std::strncpy(e.gubun, gubun, sizeof e.gubun - 1);
  e.code = kStock;
  e.order_gubun = order_gubun;
  e.ord_no = ord_no;
  e.buy_sell_tp[0] = '2';
  e.price = price;
  e.order_qty = qty;
  e.che_remn_qty = qty;
  e.rcv_time = time;
  return e;
}

SHA_MICHE_INFO Open(const char* account, int code, int ord_no, int price,
                    int qty, int time) {
  SHA_MICHE_INFO m{};
  std::memcpy(m.account, account, 11);
  m.code = code;
  m.ord_no = ord_no;
  m.order_gubun = 1;
  m.buy_sell_tp[0] = '2';
  m.price = price;
  m.order_qty = qty;
  m.che_remn_qty = qty;
  m.rcv_time = time;
  return m;
}

TEST_F(Recording, OffByDefaultNothingIsWritten) {
  const std::set<std::string> before = FilesHere();
  ASSERT_EQ(sha_create_by_handle(kStock, 1), 1);
  _sha_hoga_packet q =
      Quote(kStock, 90000, Ladder(5010, 10, 300), Ladder(5000, -10, 200));
  sha_set_hoga(&q);
  SHA_REAL_INFO e = Event("\xC1\xA2\xBC\xF6", 1, 1001, 5000, 37, 90001);
  sha_set_real(&e);
  sha_io_create(kStock, 100, 7);
  sha_delete_by_handle(kStock, 1);
  EXPECT_EQ(FilesHere(), before);
  EXPECT_EQ(sha_capture_stop(), 0);
  EXPECT_STREQ(sha_capture_error(), "");
}

// Every call a capture can hold, in order, with the bytes as the host
// passed them; queries, switches and calls the engine ignores for a null
// argument are not recorded.
TEST_F(Recording, HoldsEveryCallAsTheHostMadeIt) {
  ASSERT_EQ(sha_capture_start("day.cap"), 1) << sha_capture_error();
  EXPECT_STREQ(sha_capture_error(), "");
  std::vector<Call> want;
  auto expect = [&](std::uint32_t kind, std::vector<std::uint8_t> payload) {
    want.push_back(Call{kind, std::move(payload)});
  };

  sha_create(kFuture, nullptr);
  expect(SHA_CAPTURE_CREATE, Ints({kFuture}));
  sha_create_by_handle(kStock, 3);
  expect(SHA_CAPTURE_CREATE_BY_HANDLE, Ints({kStock, 3}));
  _sha_hoga_packet q =
      Quote(kStock, 90000, Ladder(5010, 10, 300), Ladder(5000, -10, 200));
  q.hoga_time = 0;  // as a host fills it; the library stamps its own
  expect(SHA_CAPTURE_HOGA, Bytes(q));
  sha_set_hoga(&q);
  EXPECT_EQ(q.hoga_time, 90000);
  _sha_sise_packet t = shatest::Trade(kStock, 90001, 5010, 40);
  expect(SHA_CAPTURE_SISE, Bytes(t));
  sha_set_sise(&t);
  _sha_fo_hoga_packet f = shatest::FoPacket(
      kFuture, 90002, Ladder(35010, 5, 10, 5), Ladder(35000, -5, 12, 5));
  f.hoga_time = 0;
  expect(SHA_CAPTURE_FO_HOGA, Bytes(f));
  sha_set_fo_hoga(&f);
  f.hoga_time = 0;
  f.vol = 3;
  expect(SHA_CAPTURE_FO_SISE, Bytes(f));
  sha_set_fo_sise(&f);
  SHA_REAL_INFO e = Event("\xC1\xA2\xBC\xF6", 1, 1001, 5000, 37, 90003);
  for (auto [kind, fn] : {std::pair{SHA_CAPTURE_REAL, &sha_set_real},
                          std::pair{SHA_CAPTURE_ORDER, &sha_set_order},
                          std::pair{SHA_CAPTURE_JUBSU, &sha_set_jubsu}}) {
    expect(kind, Bytes(e));
    fn(&e);
  }
  SHA_MICHE_INFO list[2] = {Open(kOther, kStock, 2001, 5000, 10, 90004),
                            Open(kOther, kStock, 2002, 4990, 20, 90004)};
  std::vector<std::uint8_t> miche(kOther, kOther + 11);
  for (auto b : Ints({2})) miche.push_back(b);
  for (const auto& m : list)
    for (auto b : Bytes(m)) miche.push_back(b);
  expect(SHA_CAPTURE_MICHE, miche);
  sha_set_miche(kOther, 2, list);
  std::vector<std::uint8_t> none(kOther, kOther + 11);
  for (auto b : Ints({0})) none.push_back(b);
  expect(SHA_CAPTURE_MICHE, none);  // a negative count, treated alike
  sha_set_miche(kOther, -4, list);
  expect(SHA_CAPTURE_CLEAR_MICHE,
         std::vector<std::uint8_t>(kOther, kOther + 11));
  sha_clear_miche(kOther);
  sha_io_create(kStock, 100, 7);
  expect(SHA_CAPTURE_IO_CREATE, Ints({kStock, 100, 7}));
  SHA_EVENT ev[2] = {};
  ev[0].time = 90005;
  ev[0].hoga_tp = 1;
  ev[0].price = 5010;
  ev[0].qty = 150;
  ev[1] = ev[0];
  ev[1].event_tp = 1;
  std::vector<std::uint8_t> io = Ints({kStock, 100, 2});
  for (const auto& x : ev)
    for (auto b : Bytes(x)) io.push_back(b);
  expect(SHA_CAPTURE_IO_SET, io);
  sha_io_set(kStock, 100, 2, ev);
  expect(SHA_CAPTURE_IO_SET, Ints({kStock, 100, 0}));  // no events
  sha_io_set(kStock, 100, 2, nullptr);
  expect(SHA_CAPTURE_IO_DELETE, Ints({kStock, 100, 7}));
  sha_io_delete(kStock, 100, 7);
  auto block = std::make_unique<_sha_data>(*sha_get(kStock));
  std::vector<std::uint8_t> set = Ints({kStock});
  for (auto b : Bytes(*block)) set.push_back(b);
  expect(SHA_CAPTURE_SET, set);
  sha_set(kStock, block.get());
  expect(SHA_CAPTURE_CREATE_DUMMY, Ints({kStock}));
  sha_create_dummy(kStock);
  expect(SHA_CAPTURE_DELETE_BY_HANDLE, Ints({kStock, 3}));
  sha_delete_by_handle(kStock, 3);
  expect(SHA_CAPTURE_DELETE_ALL_BY_HANDLE, Ints({9}));
  sha_delete_all_by_handle(9);
  expect(SHA_CAPTURE_DELETE, Ints({5}));  // refused by the engine, still a call
  sha_delete(5);
  std::vector<std::uint8_t> created = Ints({kStock});
  for (auto b : Bytes(*block)) created.push_back(b);
  expect(SHA_CAPTURE_CREATE_BLOCK, created);
  sha_create(kStock, block.get());

  // Not recorded: what only reads, the switches, and what the engine
  // ignores for a null argument.
  sha_get_price(kStock, 5010);
  sha_get(kStock);
  sha_is_exist(kStock);
  sha_count_miche();
  sha_set_debug(kStock, 0);
  sha_set_hoga(nullptr);
  sha_set_real(nullptr);
  sha_set(kStock, nullptr);
  sha_set_miche(nullptr, 0, nullptr);
  sha_set_miche(kOther, 1, nullptr);
  sha_clear_miche(nullptr);

  ASSERT_EQ(sha_capture_stop(), 1);
  EXPECT_EQ(sha_capture_stop(), 0) << "nothing runs any more";
  const std::vector<Call> got = CallsIn("day.cap");
  ASSERT_EQ(Kinds(got), Kinds(want));
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(got[i].payload == want[i].payload) << "record " << i;
  EXPECT_STREQ(sha_capture_error(), "");
}

// A recording started mid-session opens with the calls that rebuild the
// state: replayed into a fresh engine they give the same lists in the same
// order, the same books and the same open orders, each located again.
TEST_F(Recording, LateStartOpensWithTheStateAsCalls) {
  constexpr int kIdle = 10000020, kGone = 10000030, kOption = 52010000;
  ASSERT_EQ(sha_create_by_handle(kStock, 1), 1);
  ASSERT_EQ(sha_create(kIdle, nullptr), 1);
  ASSERT_EQ(sha_create_by_handle(kGone, 4), 1);
  ASSERT_EQ(sha_create_by_handle(kStock, 2), 1);
  ASSERT_EQ(sha_create_by_handle(kOption, 1), 1);
  ASSERT_EQ(sha_delete(kGone), 1);  // its registration outlives it
  ASSERT_EQ(sha_io_create(kStock, 50, 7), 1);
  ASSERT_EQ(sha_io_create(kStock, 10, 8), 1);
  ASSERT_EQ(sha_io_create(kStock, 50, 9), 1);
  for (int i = 0; i < 6; ++i) {
    _sha_hoga_packet q = Quote(kStock, 90000 + i, Ladder(5010, 10, 300 + 7 * i),
                               Ladder(5000, -10, 200 + 11 * i));
    sha_set_hoga(&q);
    _sha_fo_hoga_packet f =
        shatest::FoPacket(kOption, 90000 + i, Ladder(700, 1, 10 + i, 5),
                          Ladder(699, -1, 12 + i, 5));
    sha_set_fo_hoga(&f);
  }
  SHA_MICHE_INFO list[2] = {Open(kOther, kStock, 2001, 5000, 11, 90002),
                            Open(kOther, kOption, 2002, 699, 14, 90003)};
  sha_set_miche(kOther, 2, list);
  SHA_REAL_INFO e = Event("\xC1\xA2\xBC\xF6", 1, 1001, 4990, 37, 90004);
  sha_set_real(&e);
  _sha_hoga_packet q =
      Quote(kStock, 90006, Ladder(5010, 10, 300), Ladder(5000, -10, 237));
  sha_set_hoga(&q);
  const shatest::EngineState live = shatest::EngineState::Take();
  ASSERT_EQ(live.orders.size(), 3u);

  ASSERT_EQ(sha_capture_start("late.cap"), 1) << sha_capture_error();
  ASSERT_EQ(sha_capture_stop(), 1);
  const std::vector<Call> calls = CallsIn("late.cap");
  EXPECT_EQ(Kinds(calls),
            (std::vector<std::uint32_t>{
                SHA_CAPTURE_CREATE_BLOCK, SHA_CAPTURE_CREATE,
                SHA_CAPTURE_CREATE_BLOCK, SHA_CAPTURE_CREATE_BY_HANDLE,
                SHA_CAPTURE_CREATE_BY_HANDLE, SHA_CAPTURE_CREATE_BY_HANDLE,
                SHA_CAPTURE_CREATE_BY_HANDLE, SHA_CAPTURE_DELETE,
                SHA_CAPTURE_IO_CREATE, SHA_CAPTURE_IO_CREATE,
                SHA_CAPTURE_IO_CREATE, SHA_CAPTURE_MICHE, SHA_CAPTURE_MICHE}));
  // Links name records of the recording process: none is written.
  for (const Call& c : calls) {
    if (c.kind != SHA_CAPTURE_CREATE_BLOCK) continue;
    _sha_data block;
    std::memcpy(&block, c.payload.data() + 4, sizeof block);
    for (const _sha_index& level : block.index)
      for (const _sha_detail& d : level.detail)
        EXPECT_EQ(d.miche, decltype(d.miche){});
  }

  shatest::RebuildEngine();
  for (const Call& c : calls) shatest::MakeCall(c);
  const shatest::EngineState replayed = shatest::EngineState::Take();
  EXPECT_EQ(replayed.modules, live.modules);
  EXPECT_EQ(replayed.blocks, live.blocks);
  EXPECT_EQ(replayed.pairs, live.pairs);
  EXPECT_EQ(replayed.watches, live.watches);
  EXPECT_EQ(replayed.orders, live.orders);
  EXPECT_EQ(replayed.located, live.located);
  EXPECT_EQ(replayed.check_miche, live.check_miche);
}

// Once a list was loaded, sha_check_miche answers 1 even when every order
// has gone since: a late start carries that too, and nothing else.
TEST_F(Recording, LateStartKeepsThatAListWasLoaded) {
  ASSERT_EQ(sha_create(kStock, nullptr), 1);
  SHA_MICHE_INFO one = Open(kOther, kStock, 2001, 5000, 11, 90002);
  sha_set_miche(kOther, 1, &one);
  sha_clear_miche(kOther);
  ASSERT_EQ(sha_count_miche(), 0);
  ASSERT_EQ(sha_check_miche(), 1);
  ASSERT_EQ(sha_capture_start("late.cap"), 1);
  ASSERT_EQ(sha_capture_stop(), 1);
  shatest::RebuildEngine();
  for (const Call& c : CallsIn("late.cap")) shatest::MakeCall(c);
  EXPECT_EQ(sha_count_miche(), 0);
  EXPECT_EQ(sha_check_miche(), 1);
}

// A start that cannot record returns 0, keeps the reason, writes one line
// to the debug log and nothing else; the engine goes on as before.
TEST_F(Recording, RefusedStartsAreResults) {
  { std::ofstream("kept.cap") << "yesterday"; }
  { std::ofstream("empty.cap"); }
  struct Case {
    const char* what;
    const char* path;
    const char* reason;
  };
  const Case cases[] = {
      {"no path", nullptr, "no file named"},
      {"an empty path", "", "no file named"},
      {"a file holding data", "kept.cap", "kept.cap: exists and is not empty"},
      {"a folder that is not there", "no/such/folder/day.cap",
       "no/such/folder/day.cap: "},
      {"a folder", ".", ".: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::set<std::string> files = FilesHere();
    const std::size_t lines = LogLines().size();
    EXPECT_EQ(sha_capture_start(c.path), 0);
    EXPECT_NE(std::string(sha_capture_error()).find(c.reason),
              std::string::npos)
        << sha_capture_error();
    std::set<std::string> now = FilesHere();
    now.erase("sha_debug.txt");
    std::set<std::string> was = files;
    was.erase("sha_debug.txt");
    EXPECT_EQ(now, was);
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), lines + 1);
    EXPECT_NE(log.back().find("[sha_capture_start] not recording: "),
              std::string::npos);
    EXPECT_EQ(sha_create(kStock, nullptr), 1);
    EXPECT_EQ(sha_delete(kStock), 1);
  }
  EXPECT_EQ(shatest::ReadBytes("kept.cap"), "yesterday");

  // An empty file loses nothing and is taken; a second start is refused and
  // the first recording goes on.
  ASSERT_EQ(sha_capture_start("empty.cap"), 1) << sha_capture_error();
  EXPECT_EQ(sha_capture_start("other.cap"), 0);
  EXPECT_NE(
      std::string(sha_capture_error()).find("already running into empty.cap"),
      std::string::npos);
  EXPECT_FALSE(shatest::FileExists("other.cap"));
  sha_create(kStock, nullptr);
  ASSERT_EQ(sha_capture_stop(), 1);
  EXPECT_EQ(Kinds(CallsIn("empty.cap")),
            std::vector<std::uint32_t>{SHA_CAPTURE_CREATE});
}

// A refusal for a long path keeps its reason in the log's line, which the
// log cuts at 255 bytes: the path is shown by its start and its end.
TEST_F(Recording, ALongPathLeavesTheReasonInTheLogLine) {
  std::string path = "no-such-folder-";
  for (int i = 0; i < 10; ++i) path += std::string(26, 'd') + "/";
  path += "day.cap";
  ASSERT_GT(path.size(), 280u);
  EXPECT_EQ(sha_capture_start(path.c_str()), 0);
  // The system's reason: no such folder, or (Windows) a path too long.
  const std::string error = sha_capture_error();
  ASSERT_EQ(error.substr(0, path.size() + 2), path + ": ");
  const std::string reason = error.substr(path.size() + 2);
  EXPECT_FALSE(reason.empty());
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("not recording: no-such-folder-ddd"), std::string::npos)
      << log[0];
  EXPECT_NE(log[0].find("ddd...ddd"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("dddd/day.cap: " + reason),
            std::string::npos)
      << log[0];
}

// Every call is in the file when it returns, whole, with nothing held back
// for a later call or a flush; at stop the file ends with its last record,
// and the named file is the only one written.
TEST_F(Recording, EveryCallIsInTheFileWhenItReturns) {
  std::set<std::string> files = FilesHere();
  ASSERT_EQ(sha_capture_start("day.cap"), 1);
  EXPECT_GE(shatest::ReadBytes("day.cap").size(), sizeof(SHA_CAPTURE_HEADER))
      << "a capture from the start";
  EXPECT_EQ(CallsIn("day.cap").size(), 0u);
  sha_create(kStock, nullptr);
  EXPECT_EQ(Kinds(CallsIn("day.cap")),
            (std::vector<std::uint32_t>{SHA_CAPTURE_CREATE}));
  sha_create(kFuture, nullptr);
  sha_delete(kStock);
  EXPECT_EQ(Kinds(CallsIn("day.cap")),
            (std::vector<std::uint32_t>{SHA_CAPTURE_CREATE, SHA_CAPTURE_CREATE,
                                        SHA_CAPTURE_DELETE}));
  ASSERT_EQ(sha_capture_stop(), 1);
  const std::vector<Call> calls = CallsIn("day.cap");
  EXPECT_EQ(calls.size(), 3u);
  std::size_t size = sizeof(SHA_CAPTURE_HEADER);
  for (const Call& c : calls)
    size += sizeof(SHA_CAPTURE_RECORD) + c.payload.size();
  EXPECT_EQ(shatest::ReadBytes("day.cap").size(), size);
  files.insert("day.cap");
  EXPECT_EQ(FilesHere(), files);
}

// A list is recorded whole, or not at all: one longer than a capture holds
// ends the recording as a fault, with its log line, and what was recorded
// replays to the live engine's state as it stood before that list.
TEST_F(Recording, AListIsRecordedWholeOrTheRecordingStops) {
  struct Case {
    const char* name;
    int items;      // in the list, every 214th with price 0 (dropped)
    bool recorded;  // else the recording stops at the list
  };
  const Case cases[] = {
      {"a capture's whole capacity", 64000, true},
      {"one item more", 64001, false},
      {"64,200 items, 300 of them dropped", 64200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shatest::RebuildEngine();
    std::remove("list.cap");
    std::remove("sha_debug.txt");
    std::vector<SHA_MICHE_INFO> list;
    for (int i = 0; i < c.items; ++i) {
      list.push_back(Open(kOther, kFuture, 3000 + i, 35000, 1 + i % 9, 90000));
      if (i % 214 == 5) list.back().price = 0;
    }
    ASSERT_EQ(sha_capture_start("list.cap"), 1);
    ASSERT_EQ(sha_create(kStock, nullptr), 1);
    const shatest::EngineState before = shatest::EngineState::Take();
    sha_set_miche(kOther, static_cast<int>(list.size()), list.data());
    const shatest::EngineState live = shatest::EngineState::Take();
    EXPECT_EQ(sha_capture_stop(), c.recorded ? 1 : 0);
    const std::vector<Call> calls = CallsIn("list.cap");
    shatest::RebuildEngine();
    for (const Call& call : calls) shatest::MakeCall(call);
    const shatest::EngineState replayed = shatest::EngineState::Take();
    if (c.recorded) {
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[1].payload.size(),
                SHA_CAPTURE_MICHE_HEAD + list.size() * sizeof(SHA_MICHE_INFO));
      EXPECT_EQ(replayed.orders, live.orders);
      EXPECT_EQ(std::string(sha_capture_error()), "");
      continue;
    }
    ASSERT_EQ(Kinds(calls), (std::vector<std::uint32_t>{SHA_CAPTURE_CREATE}));
    EXPECT_EQ(replayed.orders, before.orders);
    EXPECT_EQ(replayed.modules, before.modules);
    const std::string error = sha_capture_error();
    EXPECT_EQ(error, "list.cap: an open-order list of " +
                         std::to_string(c.items) +
                         " orders is longer than a capture holds (64000); 1 "
                         "records kept");
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("[sha_capture] recording stopped: " + error),
              std::string::npos);
  }
}

// A record longer than the buffer (an open-order list of tens of thousands)
// goes out whole, between the records around it.
TEST_F(Recording, LongRecordGoesOutWhole) {
  ASSERT_EQ(sha_create(kStock, nullptr), 1);
  std::vector<SHA_MICHE_INFO> list;
  // Of an instrument without a module, so the load locates nothing.
  for (int i = 0; i < 14000; ++i)
    list.push_back(Open(kOther, kFuture, 3000 + i, 35000, 1 + i % 9, 90000));
  ASSERT_EQ(sha_capture_start("day.cap"), 1);
  sha_delete(kFuture);
  sha_set_miche(kOther, static_cast<int>(list.size()), list.data());
  sha_delete(kFuture);
  ASSERT_EQ(sha_capture_stop(), 1);
  const std::vector<Call> calls = CallsIn("day.cap");
  ASSERT_EQ(Kinds(calls), (std::vector<std::uint32_t>{
                              SHA_CAPTURE_CREATE, SHA_CAPTURE_DELETE,
                              SHA_CAPTURE_MICHE, SHA_CAPTURE_DELETE}));
  EXPECT_EQ(calls[2].payload.size(),
            SHA_CAPTURE_MICHE_HEAD + list.size() * sizeof(SHA_MICHE_INFO));
  EXPECT_EQ(std::memcmp(calls[2].payload.data() + SHA_CAPTURE_MICHE_HEAD,
                        list.data(), list.size() * sizeof(SHA_MICHE_INFO)),
            0);
}

TEST_F(Recording, NoAllocationPerCall) {
  if (!shatest::kCountsNews) GTEST_SKIP() << "operator new is the sanitizer's";
  ASSERT_EQ(sha_create_by_handle(kStock, 1), 1);
  std::vector<_sha_hoga_packet> quotes;
  for (int i = 0; i < 400; ++i)
    quotes.push_back(Quote(kStock, 90000 + i,
                           Ladder(5010 + 10 * (i % 7), 10, 100 + i),
                           Ladder(5000, -10, 90 + i % 13)));
  ASSERT_EQ(sha_capture_start("day.cap"), 1);
  const std::size_t before = shatest::g_news;
  for (auto& q : quotes) {
    sha_set_hoga(&q);
    _sha_sise_packet t =
        shatest::Trade(kStock, q.time, q.hoga[0].medo_price, q.time);
    sha_set_sise(&t);
  }
  EXPECT_EQ(shatest::g_news - before, 0u);
  ASSERT_EQ(sha_capture_stop(), 1);
  EXPECT_EQ(CallsIn("day.cap").size(), 2u + 800u);  // the module, its pair
}

#if !defined(_WIN32)
// A full disk: the start is refused with the system's reason and one log
// line, and the engine goes on.
TEST_F(Recording, FullDiskRefusesTheStart) {
  if (!shatest::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(sha_capture_start("/dev/full"), 0);
  EXPECT_EQ(std::string(sha_capture_error()),
            "/dev/full: write: No space left on device");
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("not recording: /dev/full: write: No space"),
            std::string::npos);
  EXPECT_EQ(sha_create(kStock, nullptr), 1);
  EXPECT_EQ(sha_capture_stop(), 0);
}

// A write that fails in the middle of a recording (here the file size
// limit, whose signal would otherwise end the process): the recording stops
// with one log line, the file is cut back to its last whole record, and the
// engine goes on.
TEST_F(Recording, WriteErrorStopsTheRecordingAndKeepsWholeRecords) {
  ASSERT_EQ(sha_create_by_handle(kStock, 1), 1);
  _sha_hoga_packet q =
      Quote(kStock, 90000, Ladder(5010, 10, 300), Ladder(5000, -10, 200));
  sha_set_hoga(&q);
  auto block = std::make_unique<_sha_data>(*sha_get(kStock));
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  rlimit small = was;
  small.rlim_cur = 1536 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ASSERT_EQ(sha_capture_start("day.cap"), 1);
  int sets = 0;
  for (; sets < 40 && std::string(sha_capture_error()).empty(); ++sets)
    sha_set(kStock, block.get());
  sha_set_hoga(&q);  // unrecorded, analysed as ever
  EXPECT_EQ(sha_capture_stop(), 0);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);

  const std::string error = sha_capture_error();
  EXPECT_NE(error.find("day.cap: write: File too large; "), std::string::npos)
      << error;
  EXPECT_LT(sets, 40);
  // The module and its pair, then the loads that fitted, all whole.
  const std::vector<Call> kept = CallsIn("day.cap");
  ASSERT_GT(kept.size(), 2u);
  std::size_t size = sizeof(SHA_CAPTURE_HEADER);
  for (const Call& c : kept)
    size += sizeof(SHA_CAPTURE_RECORD) + c.payload.size();
  EXPECT_EQ(shatest::ReadBytes("day.cap").size(), size);
  EXPECT_EQ(kept.back().kind, SHA_CAPTURE_SET);
  EXPECT_NE(error.find("; " + std::to_string(kept.size()) + " records kept"),
            std::string::npos);
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("[sha_capture] recording stopped: " + error),
            std::string::npos);
  EXPECT_EQ(sha_get(kStock)->last.time, 90000);
  EXPECT_EQ(sha_create(kFuture, nullptr), 1);
}
#endif

}  // namespace
