/*
 * Ranks a price among the displayed prices of its own side and names the resulting classes for
 * output. ShownPrices::Take keeps the quote that LevelClassOf searches later.
 */
#include "replay/LevelClass.h"

#include <algorithm>

namespace sharep {

const char* SampleClassKey(int c) {
  static const char* const kKeys[kSampleClasses] = {
      "best", "second_tenth", "not_displayed", "ahead"};
  return c >= 0 && c < kSampleClasses ? kKeys[c] : "";
}

const char* SampleClassHeading(int c) {
  static const char* const kHeadings[kSampleClasses] = {
      "at the best price", "at the 2nd-10th prices", "at prices not displayed",
      "with something ahead"};
  return c >= 0 && c < kSampleClasses ? kHeadings[c] : "";
}

void ShownPrices::Take(const _sha_hoga_item* levels, int n) {
  count = std::min(std::max(n, 0), 10);
  for (int k = 0; k < 10; ++k) {
    ask[k] = k < count ? levels[k].medo_price : 0;
    bid[k] = k < count ? levels[k].mesu_price : 0;
  }
}

SampleClass LevelClassOf(const ShownPrices& shown, int side, int32_t price) {
  // An empty level is stored as 0, so without this test a price of 0 could match one and pass for
  // displayed.
  if (price == 0) return kNotDisplayed;
  const int32_t* prices = side > 0 ? shown.ask : shown.bid;
  for (int k = 0; k < shown.count; ++k)
    if (prices[k] == price) return k == 0 ? kAtBest : kOtherDisplayed;
  return kNotDisplayed;
}

}  // namespace sharep
