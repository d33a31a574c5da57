// Which texts are well-formed exchange codes.
#include "engine/CodeCheck.h"

#include <cstddef>

#include "base/Capacity.h"
#include "engine/CodeConv.h"

namespace {

using sha::IsRefusedCode;
using sha::kCodeTextMax;

constexpr std::size_t kStockChars = 6;
constexpr std::size_t kDerivativeChars = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The year letters the conversion turns into digits; I, O and U are none.
bool IsYear(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'H') || (c >= 'J' && c <= 'N') ||
         (c >= 'P' && c <= 'T') || c == 'V' || c == 'W';
}

// Months 1 to 9, then A, B, C for October to December.
bool IsMonth(char c) { return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'C'); }

bool StockWellFormed(const char* t) {
  for (std::size_t i = 0; i + 1 < kStockChars; ++i) {
    if (!IsDigit(t[i])) return false;
  }
  return IsDigit(t[5]) || IsCapital(t[5]);
}

bool DerivativeWellFormed(const char* t, char kind) {
  if (t[0] < '1' || t[0] > '9') return false;
  if (kind == '4' && t[0] == '4') return false;  // spreads are not futures
  for (std::size_t i = 1; i <= 2; ++i) {
    if (!IsDigit(t[i]) && !IsCapital(t[i])) return false;
  }
  if (!IsYear(t[3]) || !IsMonth(t[4])) return false;
  for (std::size_t i = 5; i < kDerivativeChars; ++i) {
    // A futures code ends in "000"; whatever else stood there would be
    // dropped and the code would take the number of the "000" series.
    if (kind == '4' ? t[i] != '0' : !IsDigit(t[i])) return false;
  }
  return true;
}

}  // namespace

namespace sha {
namespace code {

int StrictCodeOfText(const char* text, int len, char kind) {
  if (text == nullptr || len <= 0) return -1;
  std::size_t want;
  if (kind == '1' || kind == '2') {
    want = kStockChars;
  } else if (kind == '4' || kind == '5') {
    want = kDerivativeChars;
  } else {
    return -1;
  }
  // The field's text: up to its first zero byte, without trailing spaces.
  // Anything beyond the longest code that is not padding refuses it.
  const std::size_t field = static_cast<std::size_t>(len);
  char t[kCodeTextMax + 1] = {};
  std::size_t n = 0;
  std::size_t i = 0;
  for (; i < field && text[i] != '\0'; ++i) {
    if (text[i] == ' ') continue;
    if (n != i) return -1;  // a space inside the code
    if (n == static_cast<std::size_t>(kCodeTextMax)) return -1;
    t[n++] = text[i];
  }
  if (n != want) return -1;
  if (want == kStockChars ? !StockWellFormed(t) : !DerivativeWellFormed(t, kind))
    return -1;
  const int number = CodeOfText(t, kind);
  return IsRefusedCode(number) ? -1 : number;
}

}  // namespace code
}  // namespace sha
