// Power and size exports.
#include "boundary/Power.h"

#include "sha.h"

extern "C" {

int sha_get_power_range(int code, int filter, int count, SHA_POWER* out) {
  return sha::power::Range(code, filter, count, out);
}

int sha_get_power(int code, int filter, SHA_POWER* out) {
  return sha::power::Get(code, filter, out);
}

int sha_get_power_range_ratio(int code, int filter, int count) {
  return sha::power::RangeRatio(code, filter, count);
}

int sha_get_power_ratio(int code, int filter) {
  return sha::power::Ratio(code, filter);
}

void sha_get_power_percent(int code, int filter, int count, SHA_POWER* out) {
  sha::power::Percent(code, filter, count, out);
}

int sha_get_max_filter(int code, int n) {
  return sha::power::MaxFilter(code, n);
}

int sha_get_max_bold(int code, int n, int side) {
  return sha::power::MaxBold(code, n, side);
}

int sha_get_distribution(int code, int* bounds, int n, SHA_DIST_ITEM* out) {
  return sha::power::Distribution(code, bounds, n, out);
}

}  // extern "C"
