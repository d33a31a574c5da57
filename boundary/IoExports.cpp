// Flow-watch exports. A code at or below the floor is refused with the
// result each states; a code without a module gives "not found".
#include "base/Capacity.h"
#include "base/Export.h"
#include "base/Log.h"
#include "base/LogTexts.h"
#include "base/Recording.h"
#include "engine/ModulesAndHandles.h"
#include "engine/SelfCheck.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "flow/IoQueries.h"
#include "flow/IoWatches.h"
#include "flow/IoReplay.h"
#include "flow/IoSlots.h"
#include "sha.h"

namespace flow = sha::flow;
namespace text = sha::text;
using sha::HandleFromInt;
using sha::IsRefusedCode;

namespace {

TStockHogaModule* ModuleOf(int code) {
  return sha::modules::Find(TheEngine(), code);
}

SHA_IO* WatchOf(int code, int filter, int handle) {
  TStockHogaModule* m = ModuleOf(code);
  return m == nullptr ? nullptr
                      : flow::WatchOf(*m, filter, HandleFromInt(handle));
}

// The two summaries (all flows, executions) share their checks.
int Summary(int (*summarise)(sha::ModuleState&, int, HostHandle,
                             SHA_IO_POWER*),
            int code, int filter, int handle, SHA_IO_POWER* rec) {
  if (IsRefusedCode(code) || rec == nullptr) return -1;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return 0;
  return summarise(*m, filter, HandleFromInt(handle), rec);
}

int SummaryRatio(int (*ratio)(sha::ModuleState*, int, int, HostHandle),
                 int code, int filter, int level_cnt, int handle) {
  if (IsRefusedCode(code)) return -1;
  return ratio(ModuleOf(code), filter, level_cnt, HandleFromInt(handle));
}

}  // namespace

extern "C" {

// 1 made or already there, 0 no module or no room, -1 refused code.
int sha_io_create(int code, int filter, int handle) {
  sha::capture::IoCreate(code, filter, handle);
  const sha::core::CheckOnReturn checked(TheEngine());
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kIoCreateError, code, filter, handle);
    return -1;
  }
  if (filter <= 0) filter = 1;
  TStockHogaModule* m = ModuleOf(code);
  const int ret =
      m != nullptr &&
              flow::OpenWatch(*m, filter, HandleFromInt(handle)) != nullptr
          ? 1
          : 0;
  ShaLogWrite(text::kIoCreateOk, code, filter, handle, ret);
  return ret;
}

void sha_io_delete(int code, int filter, int handle) {
  sha::capture::IoDelete(code, filter, handle);
  const sha::core::CheckOnReturn checked(TheEngine());
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kIoDeleteError, code, filter, handle);
    return;
  }
  if (filter <= 0) filter = 1;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return;
  flow::CloseWatch(*m, filter, HandleFromInt(handle));
  ShaLogWrite(text::kIoDeleteOk, code, filter, handle);
}

// The pair's watch, one of its per-price records (any price, 0 included)
// or one of its lists; null when there is none.
SHA_IO* sha_io_get(int code, int filter, int handle) {
  return WatchOf(code, filter, handle);
}

SHA_IO_PRICE* sha_io_get_price(int code, int filter, int handle, int price) {
  SHA_IO* io = WatchOf(code, filter, handle);
  return io == nullptr ? nullptr : flow::SlotOfAnyPrice(*io, price);
}

SHA_IO_LIST* sha_io_get_new(int code, int filter, int handle) {
  SHA_IO* io = WatchOf(code, filter, handle);
  return io == nullptr ? nullptr : &io->io_new;
}

SHA_IO_LIST* sha_io_get_cancel(int code, int filter, int handle) {
  SHA_IO* io = WatchOf(code, filter, handle);
  return io == nullptr ? nullptr : &io->io_cancel;
}

SHA_IO_JJ_LIST* sha_io_get_jj(int code, int filter, int handle) {
  SHA_IO* io = WatchOf(code, filter, handle);
  return io == nullptr ? nullptr : &io->io_jj;
}

// Summaries over the visible prices: all large flows (io) or large
// executions (ch). 0 summed or no watch, -1 refused or nothing reached
// min_qty; the ratios are whole percentages.
int sha_io_get_power(int code, int filter, int handle, SHA_IO_POWER* rec) {
  return Summary(&flow::IoPower, code, filter, handle, rec);
}

int sha_get_io_power_ratio(int code, int filter, int level_cnt, int handle) {
  return SummaryRatio(&flow::IoPowerRatio, code, filter, level_cnt, handle);
}

// Replays saved events into the code's watches of the filter.
void sha_io_set(int code, int filter, int count, SHA_EVENT* events) {
  sha::capture::IoSet(code, filter, count, events);
  const sha::core::CheckOnReturn checked(TheEngine());
  if (IsRefusedCode(code)) return;
  if (TStockHogaModule* m = ModuleOf(code))
    flow::ReplayEvents(*m, filter, count, events);
}

int sha_ch_get_power(int code, int filter, int handle, SHA_IO_POWER* rec) {
  return Summary(&flow::ChPower, code, filter, handle, rec);
}

int sha_get_ch_power_ratio(int code, int filter, int level_cnt, int handle) {
  return SummaryRatio(&flow::ChPowerRatio, code, filter, level_cnt, handle);
}

}  // extern "C"
