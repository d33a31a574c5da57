// The events are taken newest first.
#include "flow/IoReplay.h"

#include "base/Wrap32.h"
#include "flow/IoLists.h"
#include "flow/IoWatches.h"
#include "flow/IoSlots.h"

namespace sha::flow {
namespace {

void ReplayOne(SHA_IO* io, const SHA_EVENT& e) {
  if (SHA_IO_PRICE* rec = SlotOfLevelPrice(io, e.price)) {
    SHA_IO_FLOW flow{};
    switch (e.event_tp) {
      case SHA_EVENT_NEW:
        flow = SHA_IO_FLOW{e.hoga_tp, e.time, e.qty, 0};
        break;
      case SHA_EVENT_CANCEL:
        flow = SHA_IO_FLOW{e.hoga_tp, e.time, Neg32(e.qty), 0};
        break;
      case SHA_EVENT_CHE:
      case SHA_EVENT_CHE_OVER:
        flow = SHA_IO_FLOW{Mul32(SHA_IO_CHE_ASK, e.hoga_tp), e.time,
                           Neg32(e.qty), 0};
        break;
      default:
        break;  // an unknown kind still takes its place in the record
    }
    AppendBack(rec->flow, &rec->flow_cnt, flow);
  }
  int io_tp = 0;
  SHA_IO_LIST* list = &io->io_new;
  // A host's side is not checked: the ask's kind scaled by it is what the
  // live path would record for 1 and -1.
  switch (e.event_tp) {
    case SHA_EVENT_NEW:
      io_tp = e.hoga_tp;
      break;
    case SHA_EVENT_CANCEL:
      io_tp = e.hoga_tp;
      list = &io->io_cancel;
      break;
    case SHA_EVENT_CHE:
      io_tp = Mul32(SHA_IO_CHE_ASK, e.hoga_tp);
      break;
    case SHA_EVENT_CHE_OVER:
      io_tp = Mul32(SHA_IO_CHE_OVER_ASK, e.hoga_tp);
      break;
    default:
      return;
  }
  SHA_IO_ITEM item{e.time, io_tp, e.price, e.level, e.qty, 0};
  AppendBack(list->io_item, &list->item_cnt, item);
}

}  // namespace

void ReplayEvents(ModuleState& m, int filter, int count, SHA_EVENT* events) {
  if (m.m_pIoList == nullptr) return;
  if (events == nullptr) count = 0;
  for (int w = 0; w < m.m_pIoList->Count; ++w) {
    auto* io = static_cast<SHA_IO*>(m.m_pIoList->GetItem(w));
    MapWatch(m, io);
    if (io->filter != filter) continue;
    for (int k = 0; k < count; ++k) ReplayOne(io, events[k]);
  }
}

}  // namespace sha::flow
