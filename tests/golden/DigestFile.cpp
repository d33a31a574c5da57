/*
 * Writes a session's digests as text, reads them back and finds the first call at which two runs
 * part. FormatLines stores just the components that changed since the line before, and ParseLines
 * applies those changes in order to rebuild the full set, so lines can be neither dropped nor
 * reordered. The text keeps the low 32 bits of a component, while the overall digest keeps 64 bits
 * and is made from the full values. That digest and the call's result decide whether a call
 * matches; the components only explain the difference.
 */
#include "golden/DigestFile.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace golden {
namespace {

std::uint32_t Low(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

std::string Hex(std::uint64_t v, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*" PRIx64, digits, v);
  return buf;
}

}  // namespace

// The map iterates in name order, so the digest does not depend on the order in which components
// were made. Both halves of each value go in.
std::uint64_t Combine(int result, const Components& parts) {
  Fnv h;
  h.I32(result);
  for (const auto& [name, value] : parts) {
    h.Text(name);
    h.U32(Low(value));
    h.U32(static_cast<std::uint32_t>(value >> 32));
  }
  return h.value();
}

std::string FormatLines(const Session& s, const std::vector<Line>& lines) {
  std::string out = "# golden digests of session " + s.name + ": " + s.about +
                    "\n# call input all result [name=digest | -name]... | "
                    "what\n";
  // The first line is compared with an empty set and so lists all its components.
  const Components none;
  const Components* before = &none;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    out += std::to_string(i) + " " + Hex(l.input, 8) + " " + Hex(l.all, 16) +
           " " + std::to_string(l.result);
    for (const auto& [name, value] : l.parts) {
      // A change in the upper half alone is not written, but it still shows in the line's overall
      // digest.
      auto it = before->find(name);
      if (it == before->end() || Low(it->second) != Low(value))
        out += " " + name + "=" + Hex(Low(value), 8);
    }
    for (const auto& [name, value] : *before)
      if (l.parts.count(name) == 0) out += " -" + name;
    out += " | " + l.what + "\n";
    // Points into lines, which stays unchanged here, so the pointer remains valid for the next
    // round.
    before = &l.parts;
  }
  return out;
}

bool ParseLines(const std::string& text, std::vector<Line>* out,
                std::string* error) {
  std::istringstream in(text);
  std::string row;
  // Lives across rows: each row changes this running set and then stores a copy of it.
  Components parts;
  int number = 0;
  while (std::getline(in, row)) {
    ++number;
    if (row.empty() || row[0] == '#') continue;
    // The first separator ends the fields, so the text after it may contain " | " itself.
    const std::size_t bar = row.find(" | ");
    if (bar == std::string::npos) {
      *error = "line " + std::to_string(number) + " has no ' | '";
      return false;
    }
    Line l;
    l.what = row.substr(bar + 3);
    std::istringstream fields(row.substr(0, bar));
    std::string index, input, all;
    // The index must equal the number of lines read so far, which reports a missing or repeated
    // line as malformed. For the same reason out has to be empty at the start.
    if (!(fields >> index >> input >> all >> l.result) ||
        std::stoul(index) != out->size()) {
      *error = "line " + std::to_string(number) + " is malformed";
      return false;
    }
    l.input = static_cast<std::uint32_t>(std::strtoul(input.c_str(), nullptr, 16));
    l.all = std::strtoull(all.c_str(), nullptr, 16);
    std::string change;
    while (fields >> change) {
      // Component names begin with a letter, so a leading '-' can only mark one that went.
      if (change[0] == '-') {
        parts.erase(change.substr(1));
        continue;
      }
      const std::size_t eq = change.find('=');
      if (eq == std::string::npos) {
        *error = "line " + std::to_string(number) + ": bad '" + change + "'";
        return false;
      }
      parts[change.substr(0, eq)] =
          std::strtoul(change.c_str() + eq + 1, nullptr, 16);
    }
    l.parts = parts;
    out->push_back(std::move(l));
  }
  return true;
}

std::string FirstDifference(const std::string& session,
                            const std::vector<Line>& recorded,
                            const std::vector<Line>& now) {
  const std::size_t n = std::min(recorded.size(), now.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Line& r = recorded[i];
    const Line& g = now[i];
    const std::string call = "session " + session + ", call " +
                             std::to_string(i) + " of " +
                             std::to_string(now.size()) + " (" + g.what + ")";
    // Checked before the answers, because after different input the answers cannot be compared.
    if (r.input != g.input || r.what != g.what) {
      return call +
             ": the session itself differs from the recorded one, which has "
             "'" + r.what + "' there. The simulator or the session script "
             "changed, not the engine's answers.";
    }
    // Both must agree: the result is part of the overall digest too, but it can be reported as a
    // plain number.
    if (r.all == g.all && r.result == g.result) continue;
    std::string what = call + ": the engine answers differently from the "
                              "recorded engine.";
    if (r.result != g.result)
      what += "\n  the call's result: recorded " + std::to_string(r.result) +
              ", now " + std::to_string(g.result);
    int named = 0;
    auto differs = [&](const std::string& name, const std::string& was,
                       const std::string& is) {
      what += "\n  " + Describe(name) + ": recorded " + was + ", now " + is;
      ++named;
    };
    for (const auto& [name, value] : g.parts) {
      auto it = r.parts.find(name);
      if (it == r.parts.end())
        differs(name, "absent", Hex(Low(value), 8));
      else if (Low(it->second) != Low(value))
        differs(name, Hex(Low(it->second), 8), Hex(Low(value), 8));
    }
    for (const auto& [name, value] : r.parts)
      if (g.parts.count(name) == 0)
        differs(name, Hex(Low(value), 8), "absent");
    // Happens when components differ in their upper 32 bits only.
    if (named == 0 && r.result == g.result)
      what += "\n  (the overall digest differs but no component's short "
              "digest does)";
    return what + "\nLater calls were not compared.";
  }
  // Reached only when the calls both runs have agree.
  if (recorded.size() != now.size())
    return "session " + session + ": recorded " +
           std::to_string(recorded.size()) + " calls, now " +
           std::to_string(now.size()) +
           "; the session itself changed, not the engine's answers.";
  return "";
}

}  // namespace golden
