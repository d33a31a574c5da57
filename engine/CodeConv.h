// Textual exchange codes into the engine's eight-digit instrument codes.
#pragma once

namespace sha {
namespace code {

// The two digits of a code letter's place ('0'..'9' -> "00".."09",
// 'A'..'Z' -> "10".."35") into out (3 bytes); anything else gives "".
// Returns out; null stays null.
char* LetterPlace(char c, char* out);

// A derivatives year letter as its year digit (I, O and U skipped); any
// other character comes back unchanged.
char YearDigit(char c);

// The instrument code of a stock ('1', '2': 6 characters) or derivatives
// ('4', '5': 8 characters) text; -1 for a null text, a wrong length or an
// unknown kind.
int CodeOfText(const char* text, char kind);

// Cuts trailing c (and NULs) off s in place; returns s, null stays null.
char* TrimRight(char* s, char c);

}  // namespace code
}  // namespace sha
