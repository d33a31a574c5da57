#include "estimate/SizeBook.h"

namespace sha::est {
namespace {

// Weight of the smoothing prior, in orders.
constexpr double kPriorOrders = 3;
// A share never weighs more than this many observations.
constexpr double kShareMemory = 200;

}  // namespace

void SizeBook::Share::Add(double v, double w) {
  if (!(w > 0)) return;
  value = (value * weight + v * w) / (weight + w);
  weight += w;
  if (weight > kShareMemory) weight = kShareMemory;
}

void SizeBook::Add(int32_t size) {
  if (size <= 0) return;
  count_ += 1;
  sum_ += size;
  for (int i = 0; i < used_; ++i) {
    if (slots_[i].size == size) {
      slots_[i].count += 1;
      return;
    }
  }
  if (used_ < kSizeBookSlots) {
    slots_[used_++] = {size, 1};
    return;
  }
  // Full: the rarest size gives way; its count is forgotten.
  int low = 0;
  for (int i = 1; i < used_; ++i)
    if (slots_[i].count < slots_[low].count) low = i;
  slots_[low] = {size, 1};
}

double SizeBook::Pmf(int32_t c) const {
  double k = 0;
  for (int i = 0; i < used_; ++i)
    if (slots_[i].size == c) k = slots_[i].count;
  // 1 / ((x + 1)(x + 2)) in units of a third of the mean: most mass below
  // the mean, a tail like the sizes' own.
  double m = Mean() / 3;
  if (m < 1) m = 1;
  const double x = c / m;
  const double base = (1 / m) / ((x + 1) * (x + 2));
  return (k + kPriorOrders * base) / (count_ + kPriorOrders);
}

double SizeBook::Cut(int32_t c) const {
  double s = 0, t = 0;
  for (int i = 0; i < used_; ++i) {
    t += slots_[i].count;
    if (slots_[i].size > c) s += slots_[i].count / (slots_[i].size - 1.0);
  }
  if (t > 0) return s / t;
  const double m = Mean();
  return m > 1 ? 1 / (4 * m) : 0.25;
}

}  // namespace sha::est
