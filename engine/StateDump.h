// The state dump "./<code>.txt" of one module, for a person to read.
#pragma once

#include "base/Export.h"

class TShaEngine;

namespace sha::dump {

// Writes the queues of code's module and the flows of its watch (filter,
// handle); nothing when flag is 0, no module is registered or the file
// cannot be opened.
void WriteModule(TShaEngine& engine, int code, int filter, HostHandle handle,
                 int flag);

}  // namespace sha::dump
