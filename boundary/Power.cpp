/*
 * Answers the host's questions about power and sizes for one code. Each call looks up the module
 * in the shared engine and passes it by reference to a flow function, so a missing module has to
 * be settled here first.
 */
#include "boundary/Power.h"

#include "base/Capacity.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "flow/Power.h"
#include "flow/SizeFilters.h"

namespace sha::power {
namespace {

TStockHogaModule* ModuleOf(int code) { return TheEngine().GetSHAModule(code); }

}  // namespace

int Range(int code, int filter, int count, SHA_POWER* out) {
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr || out == nullptr) return -1;
  return flow::PowerRange(*m, code, filter, count, out);
}

int Get(int code, int filter, SHA_POWER* out) {
  // The caller's array must be as large as for Range with a count of kPowerLevels.
  return Range(code, filter, kPowerLevels, out);
}

int RangeRatio(int code, int filter, int count) {
  if (IsRefusedCode(code)) return -1;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return -1;
  return flow::PowerRatio(*m, code, filter, count);
}

int Ratio(int code, int filter) {
  return RangeRatio(code, filter, kPowerLevels);
}

// There is no result to test: without a module, out stays as the caller left it.
void Percent(int code, int filter, int count, SHA_POWER* out) {
  if (IsRefusedCode(code) || out == nullptr) return;
  if (TStockHogaModule* m = ModuleOf(code))
    flow::PowerPercent(*m, code, filter, count, out);
}

int MaxFilter(int code, int n) {
  if (IsRefusedCode(code)) return 0;
  TStockHogaModule* m = ModuleOf(code);
  return m == nullptr ? 1 : flow::MaxFilter(*m, n);
}

int MaxBold(int code, int n, int side) {
  if (IsRefusedCode(code)) return 0;
  TStockHogaModule* m = ModuleOf(code);
  return m == nullptr ? 1 : flow::MaxBold(*m, n, side);
}

// With n = 0 one bucket is asked for, so out is needed but bounds may be null; with n = 3 both are
// needed. A negative n skips that test and reaches flow::Distribution as it is.
int Distribution(int code, int* bounds, int n, SHA_DIST_ITEM* out) {
  if (IsRefusedCode(code)) return 0;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return 0;
  // Without the arrays nothing can be sorted or written.
  if (n >= 0 && (out == nullptr || (n > 0 && bounds == nullptr))) return 0;
  return flow::Distribution(*m, bounds, n, out);
}

}  // namespace sha::power
