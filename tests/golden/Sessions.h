// The golden sessions: simulated trading, with hand-made steps where the
// simulator does not go, as one list of calls into the C interface each.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "golden/Digest.h"

namespace golden {

struct Call {
  std::string what;  // one line a person can read: the export and its gist
  // Digest of everything the script chose for the call (not of engine
  // state it reads at run time): a different value means the session
  // itself changed, not the engine.
  std::uint32_t input = 0;
  std::function<int(const Api&)> run;  // the call's result, 0 for void
};

struct Session {
  std::string name;
  std::string about;
  Scope scope;
  std::vector<Call> calls;
};

const std::vector<std::string>& SessionNames();
Session MakeSession(const std::string& name);

}  // namespace golden
