// What two engines hold, in a form they can be compared in: the lists in
// slot order, the blocks without their links (which name records of one
// process), the open orders without the fields a list load sets afresh.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace shatest {

struct EngineState {
  std::vector<int> modules;         // codes in registry order
  std::vector<std::string> blocks;  // each module's block, links cleared
  std::vector<std::pair<int, int>> pairs;
  std::vector<std::vector<int>> watches;  // per module: filter, handle, ...
  std::vector<std::string> orders;  // open orders without trace, inspect_time
  std::vector<bool> located;        // each open order has a position
  int check_miche = 0;

  // The engine of this process.
  static EngineState Take();
};

}  // namespace shatest
