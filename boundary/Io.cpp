/*
 * Checks the host's flow-watch calls and forwards them to the flow functions. Calls that open,
 * close or replay are captured before any check, so refused ones are recorded too, while plain
 * reads are not captured. Each call finds the code's module in the shared engine; Create then
 * opens the watch that the getters later look up by module, filter and handle.
 */
#include "boundary/Io.h"

#include "base/Capacity.h"
#include "base/Log.h"
#include "base/Recording.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "flow/IoQueries.h"
#include "flow/IoRegistry.h"
#include "flow/IoReplay.h"
#include "flow/IoSlots.h"

namespace sha::io {
namespace {

TStockHogaModule* ModuleOf(int code) { return TheEngine().GetSHAModule(code); }

SHA_IO* WatchOf(int code, int filter, int handle) {
  TStockHogaModule* m = ModuleOf(code);
  return m == nullptr ? nullptr
                      : flow::WatchOf(*m, filter, HandleFromInt(handle));
}

// The two summaries (all flows, executions) share their checks.
int Summary(int (*summarise)(ModuleState&, int, HostHandle, SHA_IO_POWER*),
            int code, int filter, int handle, SHA_IO_POWER* rec) {
  // The order settles the result: a null rec gives -1 even for a code without a module, which with
  // a rec would give 0.
  if (IsRefusedCode(code) || rec == nullptr) return -1;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return 0;
  return summarise(*m, filter, HandleFromInt(handle), rec);
}

int SummaryRatio(int (*ratio)(ModuleState*, int, int, HostHandle), int code,
                 int filter, int level_cnt, int handle) {
  if (IsRefusedCode(code)) return -1;
  // The module pointer goes on unchecked, so the ratio function itself decides the answer for a
  // code without a module; Summary has to test first because it passes a reference.
  return ratio(ModuleOf(code), filter, level_cnt, HandleFromInt(handle));
}

}  // namespace

int Create(int code, int filter, int handle) {
  capture::IoCreate(code, filter, handle);
  if (IsRefusedCode(code)) {
    ShaLogWrite(text::kIoCreateError, code, filter, handle);
    return -1;
  }
  // Zero and negative filters become 1 before the lookup, so Create(code, 0, h) and Create(code,
  // 1, h) ask for the same watch. Delete has to keep the same default to reach it.
  if (filter <= 0) filter = 1;
  TStockHogaModule* m = ModuleOf(code);
  const int ret =
      m != nullptr &&
              flow::OpenWatch(*m, filter, HandleFromInt(handle)) != nullptr
          ? 1
          : 0;
  // Logged for 0 as well as 1; ret tells them apart.
  ShaLogWrite(text::kIoCreateOk, code, filter, handle, ret);
  return ret;
}

void Delete(int code, int filter, int handle) {
  capture::IoDelete(code, filter, handle);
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

SHA_IO* Get(int code, int filter, int handle) {
  return WatchOf(code, filter, handle);
}

SHA_IO_PRICE* GetPrice(int code, int filter, int handle, int price) {
  SHA_IO* io = WatchOf(code, filter, handle);
  return io == nullptr ? nullptr : flow::SlotOfAnyPrice(*io, price);
}

SHA_IO_LIST* GetNew(int code, int filter, int handle) {
  SHA_IO* io = WatchOf(code, filter, handle);
  // The address of a list inside the watch, so it is good only while that watch exists.
  return io == nullptr ? nullptr : &io->io_new;
}

SHA_IO_LIST* GetCancel(int code, int filter, int handle) {
  SHA_IO* io = WatchOf(code, filter, handle);
  return io == nullptr ? nullptr : &io->io_cancel;
}

SHA_IO_JJ_LIST* GetJj(int code, int filter, int handle) {
  SHA_IO* io = WatchOf(code, filter, handle);
  return io == nullptr ? nullptr : &io->io_jj;
}

int Power(int code, int filter, int handle, SHA_IO_POWER* rec) {
  return Summary(&flow::IoPower, code, filter, handle, rec);
}

int PowerRatio(int code, int filter, int level_cnt, int handle) {
  return SummaryRatio(&flow::IoPowerRatio, code, filter, level_cnt, handle);
}

int ChPower(int code, int filter, int handle, SHA_IO_POWER* rec) {
  return Summary(&flow::ChPower, code, filter, handle, rec);
}

int ChPowerRatio(int code, int filter, int level_cnt, int handle) {
  return SummaryRatio(&flow::ChPowerRatio, code, filter, level_cnt, handle);
}

void Set(int code, int filter, int count, SHA_EVENT* events) {
  capture::IoSet(code, filter, count, events);
  if (IsRefusedCode(code)) return;
  // No module is made here; events for a code without one are dropped.
  if (TStockHogaModule* m = ModuleOf(code))
    flow::ReplayEvents(*m, filter, count, events);
}

}  // namespace sha::io
