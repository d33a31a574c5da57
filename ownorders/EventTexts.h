// The texts of a real-time event the host may fail to terminate, copied
// terminated for the log lines.
#pragma once

#include <cstring>

#include "sha.h"

namespace sha::own {

struct EventTexts {
  explicit EventTexts(const SHA_REAL_INFO& e) {
    std::memcpy(gubun, e.gubun, sizeof e.gubun);
    gubun[sizeof e.gubun] = '\0';
    std::memcpy(buy_sell_tp, e.buy_sell_tp, sizeof e.buy_sell_tp);
    buy_sell_tp[sizeof e.buy_sell_tp] = '\0';
  }
  char gubun[sizeof(SHA_REAL_INFO::gubun) + 1];
  char buy_sell_tp[sizeof(SHA_REAL_INFO::buy_sell_tp) + 1];
};

}  // namespace sha::own
