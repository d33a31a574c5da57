// Power and size exports.
#include "flow/Power.h"

#include "base/Capacity.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "flow/SizeFilters.h"
#include "sha.h"

namespace {

TStockHogaModule* ModuleOf(int code) { return TheEngine().GetSHAModule(code); }

}  // namespace

extern "C" {

// No floor test on the code here: a code without a module gives -1, as does a null out.
int sha_get_power_range(int code, int filter, int count, SHA_POWER* out) {
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr || out == nullptr) return -1;
  return sha::flow::PowerRange(*m, code, filter, count, out);
}

// Fixes the count at kPowerLevels, 10 prices per side, and so shares the checks and the -1 of the
// range form.
int sha_get_power(int code, int filter, SHA_POWER* out) {
  return sha_get_power_range(code, filter, sha::kPowerLevels, out);
}

// -1 covers both a refused code and one without a module.
int sha_get_power_range_ratio(int code, int filter, int count) {
  if (code <= sha::kCodeFloor) return -1;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return -1;
  return sha::flow::PowerRatio(*m, code, filter, count);
}

int sha_get_power_ratio(int code, int filter) {
  return sha_get_power_range_ratio(code, filter, sha::kPowerLevels);
}

// Returns nothing, so a caller cannot tell a refusal: out is then simply left as it was.
void sha_get_power_percent(int code, int filter, int count, SHA_POWER* out) {
  if (code <= sha::kCodeFloor || out == nullptr) return;
  if (TStockHogaModule* m = ModuleOf(code))
    sha::flow::PowerPercent(*m, code, filter, count, out);
}

// 0 marks a refused code, while an accepted code without a module gives 1. sha_get_max_bold keeps
// the same two defaults.
int sha_get_max_filter(int code, int n) {
  if (code <= sha::kCodeFloor) return 0;
  TStockHogaModule* m = ModuleOf(code);
  return m == nullptr ? 1 : sha::flow::MaxFilter(*m, n);
}

int sha_get_max_bold(int code, int n, int side) {
  if (code <= sha::kCodeFloor) return 0;
  TStockHogaModule* m = ModuleOf(code);
  return m == nullptr ? 1 : sha::flow::MaxBold(*m, n, side);
}

// With n of 0 only out is required, since there are no bounds to read. A negative n passes the
// array check even with null arrays and is left to Distribution.
int sha_get_distribution(int code, int* bounds, int n, SHA_DIST_ITEM* out) {
  if (code <= sha::kCodeFloor) return 0;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return 0;
  // Without the arrays nothing can be sorted or written.
  if (n >= 0 && (out == nullptr || (n > 0 && bounds == nullptr))) return 0;
  return sha::flow::Distribution(*m, bounds, n, out);
}

}  // extern "C"
