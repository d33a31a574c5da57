// Power and size exports. Prices are the visible ones of the module's last
// analysed packet.
#include "base/Capacity.h"
#include "engine/ModulesAndHandles.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "flow/Power.h"
#include "flow/SizeFilters.h"
#include "sha.h"

namespace flow = sha::flow;
using sha::IsRefusedCode;

namespace {

TStockHogaModule* ModuleOf(int code) {
  return sha::modules::Find(TheEngine(), code);
}

// Per price and per side; 1 if any entry reached the filter, else -1 (also
// for no module or no record).
int Range(int code, int filter, int count, SHA_POWER* out) {
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr || out == nullptr) return -1;
  return flow::PowerRange(*m, code, filter, count, out);
}

// Bid share in whole percent; -1 refused, no module or nothing qualified.
int RangeRatio(int code, int filter, int count) {
  if (IsRefusedCode(code)) return -1;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return -1;
  return flow::PowerRatio(*m, code, filter, count);
}

}  // namespace

extern "C" {

int sha_get_power_range(int code, int filter, int count, SHA_POWER* out) {
  return Range(code, filter, count, out);
}

// Ten prices per side.
int sha_get_power(int code, int filter, SHA_POWER* out) {
  return Range(code, filter, sha::kPowerLevels, out);
}

int sha_get_power_ratio(int code, int filter) {
  return RangeRatio(code, filter, sha::kPowerLevels);
}

int sha_get_power_range_ratio(int code, int filter, int count) {
  return RangeRatio(code, filter, count);
}

// Per price as a percentage of the largest power.
void sha_get_power_percent(int code, int filter, int count, SHA_POWER* out) {
  if (IsRefusedCode(code) || out == nullptr) return;
  if (TStockHogaModule* m = ModuleOf(code))
    flow::PowerPercent(*m, code, filter, count, out);
}

// 0 refused, 1 no module; otherwise the size asked for.
int sha_get_max_filter(int code, int n) {
  if (IsRefusedCode(code)) return 0;
  TStockHogaModule* m = ModuleOf(code);
  return m == nullptr ? 1 : flow::MaxFilter(*m, n);
}

int sha_get_max_bold(int code, int n, int side) {
  if (IsRefusedCode(code)) return 0;
  TStockHogaModule* m = ModuleOf(code);
  return m == nullptr ? 1 : flow::MaxBold(*m, n, side);
}

// n+1 buckets; 0 refused, no module or missing arrays.
int sha_get_distribution(int code, int* bounds, int n, SHA_DIST_ITEM* out) {
  if (IsRefusedCode(code)) return 0;
  TStockHogaModule* m = ModuleOf(code);
  if (m == nullptr) return 0;
  // Without the arrays nothing can be sorted or written.
  if (n >= 0 && (out == nullptr || (n > 0 && bounds == nullptr))) return 0;
  return flow::Distribution(*m, bounds, n, out);
}

}  // extern "C"
