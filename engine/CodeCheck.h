// Which texts are well-formed exchange codes, for hosts that read codes out
// of fixed-width feed fields.
#pragma once

namespace sha {
namespace code {

// The instrument code of the text held in the first len bytes of text (up
// to a zero byte, trailing spaces being padding) when it is a well-formed
// code of kind: the number CodeOfText gives it. -1 for anything else: a
// null text, len <= 0, an unknown kind, a character out of its place's
// class, or a number that every export would refuse. Never reads past len
// bytes.
int StrictCodeOfText(const char* text, int len, char kind);

}  // namespace code
}  // namespace sha
