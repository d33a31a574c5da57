// A recording survives its host: killed outright at any moment, gone quiet
// before the kill, or stopped by a file size limit, the file holds every
// call that had returned, as whole records, and the programs read it to its
// last whole record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sha.h"
#include "sha_capture.h"
#include "support/CaptureCalls.h"
#include "support/Packets.h"
#include "support/StockSession.h"
#include "support/TempDir.h"

namespace {

using shatest::Call;

constexpr int kStock = 10000010;
constexpr char kAccount[] = "00012345678";
constexpr int kListOrders = 1500;  // a record of 120,000 bytes, many pages

// The host's call i: quotes, and now and then a long open-order list or a
// snapshot block, so that kills land inside long records too.
enum class What { kRegister, kQuote, kList, kBlock };

What WhatOf(int i) {
  if (i == 0) return What::kRegister;
  if (i % 50 == 7) return What::kList;
  if (i % 97 == 3) return What::kBlock;
  return What::kQuote;
}

_sha_hoga_packet QuoteOf(int i) {
  return shatest::Quote(kStock, 90000 + i / 10,
                        shatest::Ladder(5010, 10, 300 + i % 17),
                        shatest::Ladder(5000, -10, 200 + i % 23));
}

std::uint32_t KindOf(int i) {
  switch (WhatOf(i)) {
    case What::kRegister:
      return SHA_CAPTURE_CREATE_BY_HANDLE;
    case What::kList:
      return SHA_CAPTURE_MICHE;
    case What::kBlock:
      return SHA_CAPTURE_SET;
    case What::kQuote:
      break;
  }
  return SHA_CAPTURE_HOGA;
}

std::size_t PayloadSize(int i) {
  switch (WhatOf(i)) {
    case What::kRegister:
      return 8;
    case What::kList:
      return SHA_CAPTURE_MICHE_HEAD + kListOrders * sizeof(SHA_MICHE_INFO);
    case What::kBlock:
      return 4 + sizeof(_sha_data);
    case What::kQuote:
      break;
  }
  return sizeof(_sha_hoga_packet);
}

void MakeCall(int i, std::vector<SHA_MICHE_INFO>* list, _sha_data* block) {
  switch (WhatOf(i)) {
    case What::kRegister:
      sha_create_by_handle(kStock, 1);
      break;
    case What::kList:
      for (SHA_MICHE_INFO& m : *list) m.rcv_time = 90000 + i;
      sha_set_miche(kAccount, static_cast<int>(list->size()), list->data());
      break;
    case What::kBlock:
      sha_set(kStock, block);
      break;
    case What::kQuote: {
      _sha_hoga_packet q = QuoteOf(i);
      sha_set_hoga(&q);
      break;
    }
  }
}

std::vector<SHA_MICHE_INFO> List() {
  std::vector<SHA_MICHE_INFO> list(kListOrders);
  for (int k = 0; k < kListOrders; ++k) {
    SHA_MICHE_INFO& m = list[k];
    std::memcpy(m.account, kAccount, 11);
    m.code = kStock + 1;  // no module: nothing to locate
    m.ord_no = 1000 + k;
    m.order_gubun = 1;
    m.buy_sell_tp[0] = '2';
    m.price = 5000;
    m.order_qty = m.che_remn_qty = 1 + k % 9;
  }
  return list;
}

// Shared with the child: how many of its calls had returned.
struct Progress {
  std::atomic<int> returned{0};
  std::atomic<int> started{0};
};

Progress* SharedProgress() {
  void* p = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                 MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : new (p) Progress;
}

// The child: records into path and calls until it is killed, or makes
// `calls` calls and then waits to be killed (a host gone quiet).
[[noreturn]] void Host(const std::string& path, Progress* progress,
                       int calls) {
  if (sha_capture_start(path.c_str()) != 1) _exit(3);
  std::vector<SHA_MICHE_INFO> list = List();
  auto block = std::make_unique<_sha_data>();
  block->code = kStock;
  progress->started = 1;
  for (int i = 0; calls < 0 || i < calls; ++i) {
    MakeCall(i, &list, block.get());
    progress->returned.store(i + 1);
  }
  for (;;) pause();
}

// Every record whole, in the host's order, each quote byte for byte.
void ExpectTheCalls(const std::string& path, int at_least, int at_most) {
  std::string error;
  const std::vector<Call> calls =
      shatest::ReadCalls(shatest::ReadBytes(path), &error);
  EXPECT_EQ(error, "");
  EXPECT_GE(static_cast<int>(calls.size()), at_least);
  EXPECT_LE(static_cast<int>(calls.size()), at_most);
  for (size_t i = 0; i < calls.size(); ++i) {
    const int n = static_cast<int>(i);
    ASSERT_EQ(calls[i].kind, KindOf(n)) << "call " << i;
    if (WhatOf(n) == What::kQuote) {
      const _sha_hoga_packet q = QuoteOf(n);
      ASSERT_EQ(calls[i].payload.size(), sizeof q);
      EXPECT_EQ(std::memcmp(calls[i].payload.data(), &q, sizeof q), 0)
          << "call " << i;
    } else if (WhatOf(n) == What::kList) {
      EXPECT_EQ(calls[i].payload.size(),
                SHA_CAPTURE_MICHE_HEAD + kListOrders * sizeof(SHA_MICHE_INFO));
    }
  }
}

int Exit(const std::string& cmd) {
  const int status = std::system((cmd + " >/dev/null 2>>stderr.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KilledRecording, HoldsEveryCallThatReturned) {
  shatest::ScopedTempDir dir;
  Progress* progress = SharedProgress();
  ASSERT_NE(progress, nullptr);
  std::mt19937 rng(20270104);
  constexpr int kKills = 30;
  for (int k = 0; k < kKills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    const std::string path = "k" + std::to_string(k) + ".cap";
    progress->returned = 0;
    progress->started = 0;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) Host(path, progress, -1);
    // A random moment once the host records: at most 40 ms on.
    for (int wait = 0; progress->started == 0 && wait < 2000; ++wait)
      usleep(1000);
    ASSERT_EQ(progress->started.load(), 1) << "the host did not start";
    usleep(std::uniform_int_distribution<int>(0, 40000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    const int returned = progress->returned;
    // The call under way when the kill came may be in the file too.
    ExpectTheCalls(path, returned, returned + 1);
    if (k % 10 == 0) {
      EXPECT_EQ(Exit(std::string(SHA_CAPTURE_PATH) + " check " + path), 0);
      EXPECT_EQ(Exit(std::string(SHA_REPLAY_PATH) + " " + path), 0);
    }
  }
  munmap(progress, sizeof(Progress));
}

// Nothing waits for a later call: a host that stopped calling the recorded
// exports and was killed seconds later lost nothing.
TEST(KilledRecording, AQuietHostLosesNothing) {
  shatest::ScopedTempDir dir;
  Progress* progress = SharedProgress();
  ASSERT_NE(progress, nullptr);
  constexpr int kCalls = 2135;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) Host("quiet.cap", progress, kCalls);
  for (int wait = 0; progress->returned < kCalls && wait < 20000; ++wait)
    usleep(1000);
  ASSERT_EQ(progress->returned.load(), kCalls);
  usleep(50000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ExpectTheCalls("quiet.cap", kCalls, kCalls);
  EXPECT_EQ(Exit(std::string(SHA_CAPTURE_PATH) + " check quiet.cap"), 0);
  munmap(progress, sizeof(Progress));
}

// A file size limit stops the recording with every record that fitted
// kept whole, and the file ends with the last of them.
TEST(KilledRecording, AFileSizeLimitKeepsEveryRecordThatFits) {
  struct Case {
    const char* name;
    rlim_t limit;
  };
  const Case cases[] = {
      {"512 KB (ulimit -f 1000)", 1000 * 512},
      {"a limit inside a page", 300001},
      {"room for the header and one quote", 8 + 8 + 8 + 8 + 204 + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shatest::ScopedTempDir dir;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit small{c.limit, c.limit};
      if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(4);
      if (sha_capture_start("f.cap") != 1) _exit(3);
      std::vector<SHA_MICHE_INFO> list = List();
      auto block = std::make_unique<_sha_data>();
      int i = 0;
      for (; i < 100000 && sha_capture_error()[0] == '\0'; ++i)
        MakeCall(i, &list, block.get());
      sha_capture_stop();
      std::FILE* f = std::fopen("error.txt", "w");
      std::fprintf(f, "%d %s", i, sha_capture_error());
      std::fclose(f);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string said = shatest::ReadFile("error.txt");
    const int made = std::stoi(said);
    std::string error;
    const std::string bytes = shatest::ReadBytes("f.cap");
    const std::vector<Call> calls = shatest::ReadCalls(bytes, &error);
    EXPECT_EQ(error, "");
    EXPECT_NE(said.find("f.cap: write: File too large; " +
                        std::to_string(calls.size()) + " records kept"),
              std::string::npos)
        << said;
    // All but the call that found no room.
    EXPECT_EQ(static_cast<int>(calls.size()), made - 1);
    std::size_t size = sizeof(SHA_CAPTURE_HEADER);
    for (const Call& r : calls)
      size += sizeof(SHA_CAPTURE_RECORD) + r.payload.size();
    EXPECT_EQ(bytes.size(), size);
    EXPECT_LE(bytes.size(), c.limit);
    // The call that failed would not have fitted.
    EXPECT_GT(size + sizeof(SHA_CAPTURE_RECORD) + PayloadSize(made - 1),
              c.limit);
    ExpectTheCalls("f.cap", made - 1, made - 1);
  }
}

}  // namespace
