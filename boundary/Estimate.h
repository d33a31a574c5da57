// The queue-position estimate's exports: their checks and results;
// boundary/EstimateExports.cpp forwards to these.
#pragma once

#include "sha.h"

namespace sha::estimate {

// -1 for a null account or out, or a record size below 8; else the
// estimator's answer (1 located, 0 not).
int Get(const char* account, int ord_no, SHA_QUEUE_ESTIMATE* out);

// Switches the estimate on (flag != 0) or off; whether it was on.
int Switch(int flag);

}  // namespace sha::estimate
