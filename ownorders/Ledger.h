// The engine's own-order state as the functions of this folder see it: the
// three lists of the user's orders, the registry grouped by code, the log
// switch, and the way to an instrument's module. The engine lends it for
// each call (engine/EngineLedger.cpp); nothing here reaches the
// engine itself.
#pragma once

#include <cstdarg>

#include "base/Quantities.h"
#include "base/TzList.h"
#include "orderbook/ModuleState.h"
#include "ownorders/MicheIndex.h"
#include "ownorders/OwnOrderHooks.h"
#include "ownorders/WaitingIndex.h"
#include "sha.h"

namespace sha::own {

// Where the last walk of a timing list found its first record still
// waiting for a first quote (its Count then when none was). The records
// before it, and before the list's first change since, wait no more.
struct StampMemo {
  int first_waiting = 0;
};

struct Ledger {
  TzList* sent;      // orders as sent (sha_set_order), timing acceptances
  TzList* accepted;  // acceptances (sha_set_jubsu) awaiting their event
  TzList* open;      // the open-order registry, sorted by order number
  MicheIndex* by_code;
  WaitingIndex* sent_waiting;      // records of sent still without a time
  WaitingIndex* accepted_waiting;  // the same of accepted
  int* loaded;        // set to 1 once an open-order list was loaded
  const bool* debug;  // the engine's log switch
  // The module registered under a code, or null.
  ModuleState* (*module_of)(void* owner, Code code);
  void* owner;
  OwnOrderHooks hooks;  // the queue-position estimate beside the queue
};

inline ModuleState* ModuleOf(const Ledger& l, Code code) {
  return l.module_of(l.owner, code);
}

// One line to the debug log while the engine's switch is on.
void Log(const Ledger& l, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

}  // namespace sha::own
