// Which part of the book a truth sample falls in, so that the accuracy can
// be read where it differs most: at the best price, at the other displayed
// prices, and at prices the quote does not show (where an estimate has
// only what it saw before). The class is the rank of the order's price
// among its own side's displayed prices in the last quote of its
// instrument at or before the sample; "with something ahead" is a view of
// its own, the samples whose true quantity ahead is positive.
#pragma once

#include <cstdint>

#include "sha.h"

namespace sharep {

enum SampleClass : int {
  kAtBest,
  kOtherDisplayed,
  kNotDisplayed,
  kSomethingAhead,
  kSampleClasses,
};

// The name in --json and the heading in the text, per class.
const char* SampleClassKey(int c);
const char* SampleClassHeading(int c);

// The prices a quote displays, best first, per side; 0 where a level is
// empty, and count 0 before any quote.
struct ShownPrices {
  int32_t ask[10] = {};
  int32_t bid[10] = {};
  int count = 0;
  void Take(const _sha_hoga_item* levels, int n);
};

// The class of the price on a side (1 ask, -1 bid); never kSomethingAhead.
SampleClass LevelClassOf(const ShownPrices& shown, int side, int32_t price);

}  // namespace sharep
