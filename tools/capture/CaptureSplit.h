// Splits a capture into one capture per instrument, so that the
// instruments of one market day can be replayed apart (each in its own
// process) with the same per-instrument results as the whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shacap {

struct SplitPart {
  int32_t code = 0;
  std::string capture;  // file written
  std::string truth;    // ground truth written beside it, "" without one
  uint64_t records = 0;
  uint64_t packets = 0;
  uint64_t truth_rows = 0;
};

struct SplitResult {
  std::vector<SplitPart> parts;  // in the order the capture names them
  std::string error;             // empty when the whole capture was split
};

// Writes <out_dir>/<stem>.<code>.cap for every instrument the capture
// names (and <stem>.<code>.truth when truth_path is not empty), where stem
// is the capture's file name without its extension.
//
// A record that names an instrument goes to that instrument's capture. An
// open-order list goes to every capture, each keeping the orders of its
// own instrument, since a list replaces the account's orders; the
// account-wide and handle-wide removals go to every capture. Ground-truth
// rows follow their packet, renumbered to its place in the part.
//
// At a fault of the capture or the truth, error names it and the parts
// hold every record before it.
SplitResult SplitByInstrument(const std::string& capture_path,
                              const std::string& truth_path,
                              const std::string& out_dir);

}  // namespace shacap
