/*
 * Builds packets from short lists of levels, and own orders that are already linked. The quote and
 * futures packets share FillLevels, a template, because both name their level fields alike.
 */
#include "support/Packets.h"

#include <cstring>

#include "base/Link.h"

namespace shatest {
namespace {

template <typename P>
void FillLevels(P& p, const Side& asks, const Side& bids) {
  // The sides may differ in length: with three asks, ask levels 3 to 9 keep the zeros of the
  // caller's memset. Levels past the tenth are dropped.
  for (std::size_t i = 0; i < asks.size() && i < 10; ++i) {
    p.hoga[i].medo_price = asks[i].first;
    p.hoga[i].medo_qty = asks[i].second;
  }
  for (std::size_t i = 0; i < bids.size() && i < 10; ++i) {
    p.hoga[i].mesu_price = bids[i].first;
    p.hoga[i].mesu_qty = bids[i].second;
  }
}

}  // namespace

_sha_hoga_packet Quote(int code, int time, const Side& asks, const Side& bids,
                       int vol) {
  _sha_hoga_packet p;
  std::memset(&p, 0, sizeof p);
  p.code = code;
  p.time = time;
  p.hoga_time = time;
  p.vol = vol;
  FillLevels(p, asks, bids);
  return p;
}

_sha_sise_packet Trade(int code, int time, int price, int vol) {
  return _sha_sise_packet{code, time, price, vol};
}

_sha_fo_hoga_packet FoPacket(int code, int time, const Side& asks,
                             const Side& bids, int price, int vol) {
  _sha_fo_hoga_packet p;
  std::memset(&p, 0, sizeof p);
  p.code = code;
  p.time = time;
  p.hoga_time = time;
  p.price = price;
  p.vol = vol;
  FillLevels(p, asks, bids);
  return p;
}

OwnOrder::OwnOrder()
    : rec(sha::link::NewOrder()), trace(sha::link::NewTrace()) {
  sha::link::SetTrace(rec, trace);
}

// pause_ is destroyed after this body, so the self checks stay paused while the records are freed.
// The entry given to LinkTo is not unlinked here.
OwnOrder::~OwnOrder() {
  sha::link::FreeTrace(trace);
  sha::link::FreeOrder(rec);
}

void OwnOrder::LinkTo(_sha_detail& entry) {
  sha::link::SetOrder(entry, rec);
  trace->track_state = SHA_TRACK_LINKED;
  trace->pos_kind = 2;
}

bool OwnOrder::Located() const {
  return trace->track_state == SHA_TRACK_LINKED &&
         trace->pos_kind == SHA_POS_CAPTURED;
}

}  // namespace shatest
