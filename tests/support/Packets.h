// Building market-data packets and linked own orders for tests.
#pragma once

#include <utility>
#include <vector>

#include "engine/SelfCheck.h"
#include "sha.h"

namespace shatest {

// Price and displayed quantity of one level, best level first.
using Side = std::vector<std::pair<int, int>>;

_sha_hoga_packet Quote(int code, int time, const Side& asks, const Side& bids,
                       int vol = 0);
_sha_sise_packet Trade(int code, int time, int price, int vol);
// A futures/options packet; hoga_time is set to time as the feed does.
_sha_fo_hoga_packet FoPacket(int code, int time, const Side& asks,
                             const Side& bids, int price = 0, int vol = 0);

// An own order with its trace, linked as tracking would leave it; freed
// on destruction.
class OwnOrder {
 public:
  OwnOrder();
  ~OwnOrder();
  OwnOrder(const OwnOrder&) = delete;
  OwnOrder& operator=(const OwnOrder&) = delete;
  void LinkTo(_sha_detail& entry);
  bool Located() const;  // track_state and pos_kind still set
  SHA_MICHE_INFO* rec;
  SHA_TRACE_INFO* trace;

 private:
  // Linked behind the registry's back: the sanitizer build's own checks of
  // the links would stop the test at its next call.
  sha::core::SelfCheckPause pause_;
};

}  // namespace shatest
