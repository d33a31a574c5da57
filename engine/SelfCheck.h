// The library's checks of its own state, in the sanitizer build only, as
// asserts: after every call that changes the engine, the module a packet
// changed is checked at once, and one more module, in turn, with every
// rule and its flow watches, so with n modules each is checked fully every
// n calls; the module registry and the own-order links, which span the
// engine, once every n calls, n the modules and order records it holds.
// Checking everything after every call would make the long sessions
// (64,000 modules) take hours. A broken rule ends the process with the
// rule named. Elsewhere the checks compile to nothing.
#pragma once

#include "engine/ShaEngine.h"

namespace sha::core {

// Whether this build checks itself.
bool SelfChecking();

// No checks while one lives: for tests that fill the engine's lists with
// stand-ins which are not modules.
class SelfCheckPause {
 public:
  SelfCheckPause();
  ~SelfCheckPause();
  SelfCheckPause(const SelfCheckPause&) = delete;
  SelfCheckPause& operator=(const SelfCheckPause&) = delete;
};

#if defined(SHA_SELF_CHECK)
// changed: the module the call changed, checked now (null: none known).
void CheckAfterCall(TShaEngine& engine, const ModuleState* changed);
#else
inline void CheckAfterCall(TShaEngine&, const ModuleState*) {}
#endif

// Checks the engine when the export that holds it returns, by whichever
// return.
class CheckOnReturn {
 public:
  explicit CheckOnReturn(TShaEngine& engine) : engine_(engine) {}
  ~CheckOnReturn() { CheckAfterCall(engine_, nullptr); }
  CheckOnReturn(const CheckOnReturn&) = delete;
  CheckOnReturn& operator=(const CheckOnReturn&) = delete;

 private:
  TShaEngine& engine_;
};

}  // namespace sha::core
