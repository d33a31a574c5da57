// Flow-watch exports.
#include "base/Capacity.h"
#include "base/Log.h"
#include "base/Recording.h"
#include "engine/ShaEngine.h"
#include "flow/IoQueries.h"
#include "orderbook/StockHogaModule.h"
#include "sha.h"

namespace {

TStockHogaModule* ModuleOf(int code) { return TheEngine().GetSHAModule(code); }

// Shared lookup behind the getters below; null when the code has no module, otherwise whatever
// GetShaIo answers, so each caller tests the result before reaching into it.
SHA_IO* WatchOf(int code, int filter, int handle) {
  TStockHogaModule* m = ModuleOf(code);
  return m == nullptr ? nullptr
                      : m->GetShaIo(filter, sha::HandleFromInt(handle));
}

}  // namespace

extern "C" {

int sha_io_create(int code, int filter, int handle) {
  // Handed to capture before any check, so refused calls reach it as well.
  sha::capture::IoCreate(code, filter, handle);
  // 10000000 itself is refused; 10000001 is the first code to get through.
  if (code <= sha::kCodeFloor) {
    ShaLogWrite(sha::text::kIoCreateError, code, filter, handle);
    return -1;
  }
  // A filter of 0 or -5 becomes 1, and the success line logs the raised value, while the error
  // line above carries the filter as given.
  if (filter <= 0) filter = 1;
  TStockHogaModule* m = ModuleOf(code);
  // 1 when CreateShaIo gave a watch, 0 when there is no module or it gave null; -1 is kept for a
  // refused code.
  const int ret =
      m != nullptr &&
              m->CreateShaIo(filter, sha::HandleFromInt(handle)) != nullptr
          ? 1
          : 0;
  ShaLogWrite(sha::text::kIoCreateOk, code, filter, handle, ret);
  return ret;
}

void sha_io_delete(int code, int filter, int handle) {
  sha::capture::IoDelete(code, filter, handle);
  if (code <= sha::kCodeFloor) {
    ShaLogWrite(sha::text::kIoDeleteError, code, filter, handle);
    return;
  }
  // Same floor as in sha_io_create, so a watch created with filter 0 is also deleted with filter
  // 0.
  if (filter <= 0) filter = 1;
  TStockHogaModule* m = ModuleOf(code);
  // Without a module there is nothing to delete, and no line is logged.
  if (m == nullptr) return;
  m->DeleteShaIo(filter, sha::HandleFromInt(handle));
  ShaLogWrite(sha::text::kIoDeleteOk, code, filter, handle);
}

SHA_IO* sha_io_get(int code, int filter, int handle) {
  return WatchOf(code, filter, handle);
}

SHA_IO_PRICE* sha_io_get_price(int code, int filter, int handle, int price) {
  SHA_IO* io = WatchOf(code, filter, handle);
  return io == nullptr ? nullptr : sha::flow::SlotOfPrice(io, price);
}

// The result points inside the watch record itself, so it must not be used once the watch is gone.
// The same holds for the cancel and jj lists below.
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

// -1 means a refused code or a null rec, 0 that the code has no module; otherwise the answer is
// IoPower's own.
int sha_io_get_power(int code, int filter, int handle, SHA_IO_POWER* rec) {
  if (code <= sha::kCodeFloor || rec == nullptr) return -1;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return 0;
  return sha::flow::IoPower(*m, filter, sha::HandleFromInt(handle), rec);
}

// A missing module is not caught here: IoPowerRatio receives the null pointer and decides the
// result.
int sha_get_io_power_ratio(int code, int filter, int level_cnt, int handle) {
  if (code <= sha::kCodeFloor) return -1;
  return sha::flow::IoPowerRatio(ModuleOf(code), filter, level_cnt,
                                 sha::HandleFromInt(handle));
}

// A refused code or a missing module drops the events without a sign to the caller, though capture
// has already been given them.
void sha_io_set(int code, int filter, int count, SHA_EVENT* events) {
  sha::capture::IoSet(code, filter, count, events);
  if (code <= sha::kCodeFloor) return;
  if (TStockHogaModule* m = ModuleOf(code))
    m->SetSHAIo(code, filter, count, events);
}

// Same argument checks and early results as sha_io_get_power, with ChPower doing the work.
int sha_ch_get_power(int code, int filter, int handle, SHA_IO_POWER* rec) {
  if (code <= sha::kCodeFloor || rec == nullptr) return -1;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return 0;
  return sha::flow::ChPower(*m, filter, sha::HandleFromInt(handle), rec);
}

// As with the io ratio, a null module is passed on to ChPowerRatio.
int sha_get_ch_power_ratio(int code, int filter, int level_cnt, int handle) {
  if (code <= sha::kCodeFloor) return -1;
  return sha::flow::ChPowerRatio(ModuleOf(code), filter, level_cnt,
                                 sha::HandleFromInt(handle));
}

}  // extern "C"
