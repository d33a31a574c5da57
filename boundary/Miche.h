// The open-order exports' checks; boundary/MicheExports.cpp forwards to these.
#pragma once

#include "sha.h"

namespace sha::miche {

// A null account, or a positive count without a list, does nothing.
void Set(const char* account, int list_cnt, SHA_MICHE_INFO* list);

}  // namespace sha::miche
