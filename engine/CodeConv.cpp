// Textual exchange codes into the engine's eight-digit instrument codes.
#include "engine/CodeConv.h"

#include <cstdio>
#include <cstring>

#include "base/Capacity.h"

namespace {

// The host's text may not be terminated where we expect; never look past
// the longest code plus its NUL (one more character tells a refused long
// text).
std::size_t BoundedLength(const char* text) {
  constexpr std::size_t kMax = sha::kCodeTextMax;
  std::size_t n = 0;
  while (n <= kMax && text[n] != '\0') ++n;
  return n;
}

// Only the leading digits count: a code that the conversion could not make
// whole (a lower-case letter, a non-year letter) stops at the first gap.
int LeadingDigits(const char* s) {
  int value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + (*s - '0');
  return value;
}

}  // namespace

namespace sha {
namespace code {

char* LetterPlace(char c, char* out) {
  if (out == nullptr) return out;
  if (c >= '0' && c <= '9') {
    out[0] = '0';
    out[1] = c;
    out[2] = '\0';
  } else if (c >= 'A' && c <= 'Z') {
    const int place = c - 'A' + 10;
    out[0] = static_cast<char>('0' + place / 10);
    out[1] = static_cast<char>('0' + place % 10);
    out[2] = '\0';
  } else {
    out[0] = '\0';
  }
  return out;
}

char YearDigit(char c) {
  // I, O and U are skipped so the letters never read as digits.
  int digit;
  if (c >= 'A' && c <= 'H') {
    digit = (c + 1) % 10;
  } else if (c >= 'J' && c <= 'N') {
    digit = c % 10;
  } else if (c >= 'P' && c <= 'T') {
    digit = (c + 9) % 10;
  } else if (c >= 'V' && c <= 'W') {
    digit = (c + 8) % 10;
  } else {
    return c;
  }
  return static_cast<char>('0' + digit);
}

int CodeOfText(const char* text, char kind) {
  if (text == nullptr) return -1;
  const std::size_t len = BoundedLength(text);
  char code[3];
  char assembled[16];
  switch (kind) {
    case '1':
    case '2':
      if (len != 6) return -1;
      LetterPlace(text[5], code);
      std::snprintf(assembled, sizeof assembled, "%c%.5s%.2s", kind, text,
                    code);
      break;
    case '4':
    case '5': {
      if (len != 8) return -1;
      if (kind == '4' && text[0] == '4') return -1;
      char year = text[3];
      if (year >= 'A' && year <= 'W') year = YearDigit(year);
      LetterPlace(text[4], code);
      if (kind == '4') {
        std::snprintf(assembled, sizeof assembled, "%c%c%c%.2s000", kind,
                      text[0], year, code);
      } else {
        std::snprintf(assembled, sizeof assembled, "%c%c%c%.2s%c%c%c", kind,
                      text[0], year, code, text[5], text[6], text[7]);
      }
      break;
    }
    default:
      return -1;
  }
  return LeadingDigits(assembled);
}

char* TrimRight(char* s, char c) {
  if (s == nullptr) return s;
  for (std::size_t i = std::strlen(s); i > 0; --i) {
    char& at = s[i - 1];
    if (at == c) {
      at = '\0';
    } else if (at != '\0') {
      break;
    }
  }
  return s;
}

}  // namespace code
}  // namespace sha
