// The recorded digests of a session: one text line per call, with the
// call's result, a digest over everything, and the components that
// appeared or changed since the call before ("name=digest") or went
// ("-name"), so a mismatch names the first call and the records that
// differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "golden/Digest.h"
#include "golden/Sessions.h"

namespace golden {

struct Line {
  std::uint32_t input = 0;
  int result = 0;
  std::uint64_t all = 0;
  Components parts;  // every component after the call (32 bits kept)
  std::string what;
};

// The digest over a call's result and all its components.
std::uint64_t Combine(int result, const Components& parts);

std::string FormatLines(const Session& s, const std::vector<Line>& lines);
bool ParseLines(const std::string& text, std::vector<Line>* out,
                std::string* error);

// The first difference between the recorded lines and those of this run,
// told as the call and the records; "" when they agree.
std::string FirstDifference(const std::string& session,
                            const std::vector<Line>& recorded,
                            const std::vector<Line>& now);

}  // namespace golden
