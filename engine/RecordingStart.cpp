// A recording begun mid-session opens with what the engine holds, written as
// the calls that would build it, in an order that rebuilds the lists as they
// stand:
//   1. every module in registry order: `create` for one that has seen
//      nothing, else `create_block` with its snapshot block;
//   2. every (code, handle) registration in its order, then `delete` for a
//      code whose registrations outlived its module;
//   3. every flow-watch registration of every module: `io_create`;
//   4. the open orders, one `miche` list per account.
// A replay then holds the same books, registrations and open orders. What
// the records cannot carry is rebuilt by the engine or starts anew:
//   - an open order's place in its queue: the blocks' links name records of
//     this process, so they are written as 0 and loading the lists locates
//     every order again from its time, as a host's reload does; where the
//     queue moved since the order was captured the place can differ, and
//     with it a later own cancellation;
//   - the fields a list load sets (inspect_time from rcv_time, a fresh
//     trace record; sha_check_miche answers 1 once orders are open);
//   - cancellations the host confirmed that the quotes have not shown yet:
//     the next cancellation at that price is taken from the head instead;
//   - the contents of the flow watches, which start empty (their seq
//     numbers too), and the copies of the best levels kept for
//     sha_get_prv_chegyul_detail, filled again by the next trade;
//   - the lists of sent and accepted orders (sha_set_order, sha_set_jubsu),
//     which nothing a host reads depends on, and the log switches.
#include "engine/RecordingStart.h"

#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "base/Platform.h"
#include "base/Recording.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"

namespace sha::capture {
namespace {

constexpr char kEnvironmentName[] = "SHA_CAPTURE";

TStockHogaModule* ModuleAt(const TzList& modules, int i) {
  return static_cast<TStockHogaModule*>(modules.GetItem(i));
}

bool AllZero(const void* p, std::size_t size) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < size; ++i)
    if (b[i] != 0) return false;
  return true;
}

// What sha_create(code, NULL) makes, and no packet has touched since.
bool Untouched(const _sha_data& block, int code) {
  return block.code == code && AllZero(&block.last, sizeof block.last) &&
         AllZero(block.index, sizeof block.index);
}

void WriteModules(const TzList& modules) {
  auto scratch = std::make_unique<_sha_data>();
  for (int i = 0; i < modules.Count && g_on; ++i) {
    const TStockHogaModule* m = ModuleAt(modules, i);
    if (m == nullptr || m->m_pData == nullptr) continue;
    const int code = modules.GetKey(i);
    if (Untouched(*m->m_pData, code)) {
      RecordInts(SHA_CAPTURE_CREATE, &code, 1);
      continue;
    }
    std::memcpy(scratch.get(), m->m_pData, sizeof *scratch);
    for (_sha_index& level : scratch->index)
      for (_sha_detail& entry : level.detail) entry.miche = {};
    RecordBlock(SHA_CAPTURE_CREATE_BLOCK, code, scratch.get());
  }
}

void WriteRegistrations(const TzList& pairs, const TzList& modules) {
  std::unordered_set<int> held;
  for (int i = 0; i < modules.Count; ++i) held.insert(modules.GetKey(i));
  for (int i = 0; i < pairs.Count && g_on; ++i) {
    const int v[2] = {pairs.GetKey(i), pairs.GetKey2(i)};
    RecordInts(SHA_CAPTURE_CREATE_BY_HANDLE, v, 2);
  }
  std::unordered_set<int> deleted;
  for (int i = 0; i < pairs.Count && g_on; ++i) {
    const int code = pairs.GetKey(i);
    if (held.count(code) == 0 && deleted.insert(code).second)
      RecordInts(SHA_CAPTURE_DELETE, &code, 1);
  }
}

void WriteWatches(const TzList& modules) {
  for (int i = 0; i < modules.Count && g_on; ++i) {
    const TStockHogaModule* m = ModuleAt(modules, i);
    if (m == nullptr || m->m_pIoHandleList == nullptr) continue;
    const TzList& regs = *m->m_pIoHandleList;
    for (int r = 0; r < regs.Count && g_on; ++r) {
      const int v[3] = {modules.GetKey(i), regs.GetKey(r), regs.GetKey2(r)};
      RecordInts(SHA_CAPTURE_IO_CREATE, v, 3);
    }
  }
}

void WriteOpenOrders(const TzList& registry, bool list_loaded) {
  std::vector<const char*> accounts;
  for (int i = 0; i < registry.Count; ++i) {
    const auto* rec = static_cast<const SHA_MICHE_INFO*>(registry.GetItem(i));
    if (rec == nullptr) continue;
    bool seen = false;
    for (const char* a : accounts)
      seen =
          seen || std::memcmp(a, rec->account, SHA_CAPTURE_ACCOUNT_SIZE) == 0;
    if (!seen) accounts.push_back(rec->account);
  }
  std::vector<SHA_MICHE_INFO> list;
  for (const char* account : accounts) {
    list.clear();
    for (int i = 0; i < registry.Count; ++i) {
      const auto* rec = static_cast<const SHA_MICHE_INFO*>(registry.GetItem(i));
      if (rec == nullptr ||
          std::memcmp(account, rec->account, SHA_CAPTURE_ACCOUNT_SIZE) != 0)
        continue;
      list.push_back(*rec);
      list.back().trace = {};  // names a record of this process
    }
    RecordMiche(account, static_cast<int>(list.size()), list.data());
  }
  // A list was loaded once and everything in it has gone since: a list
  // whose only order the engine skips sets the flag and leaves nothing.
  if (accounts.empty() && list_loaded) {
    const char nobody[SHA_CAPTURE_ACCOUNT_SIZE] = {};
    const SHA_MICHE_INFO skipped{};
    RecordMiche(nobody, 1, &skipped);
  }
}

}  // namespace

// Without memory to write the opening state the recording could not be
// replayed: it ends as a fault would, and the start is refused.
int Start(const char* path) {
  if (Open(path) == 0) return 0;
  TShaEngine& engine = TheEngine();
  try {
    WriteModules(*core::ModuleList(engine));
    WriteRegistrations(*core::PairList(engine), *core::ModuleList(engine));
    WriteWatches(*core::ModuleList(engine));
    WriteOpenOrders(*core::OpenList(engine), core::OpenListLoaded(engine) != 0);
  } catch (const std::bad_alloc&) {
    Abandon("no memory for the engine's state");
    return 0;
  }
  return Flush() ? 1 : 0;
}

void StartFromEnvironment() {
  const char* path = platform::Environment(kEnvironmentName);
  if (path != nullptr && path[0] != '\0') Start(path);
}

}  // namespace sha::capture
