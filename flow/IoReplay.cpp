// The events are taken newest first.
#include "flow/IoReplay.h"

#include "base/Wrap32.h"
#include "flow/IoLists.h"
#include "flow/IoRegistry.h"
#include "flow/IoSlots.h"

namespace sha::flow {
namespace {

void ReplayOne(SHA_IO* io, const SHA_EVENT& e) {
  if (SHA_IO_PRICE* rec = SlotOfLevelPrice(io, e.price)) {
    SHA_IO_FLOW flow{};
    switch (e.event_tp) {
      case 0:
        flow = SHA_IO_FLOW{e.hoga_tp, e.time, e.qty, 0};
        break;
      case 1:
        flow = SHA_IO_FLOW{e.hoga_tp, e.time, Neg32(e.qty), 0};
        break;
      case 2:
      case 3:
        flow = SHA_IO_FLOW{Mul32(-2, e.hoga_tp), e.time, Neg32(e.qty), 0};
        break;
      default:
        break;  // an unknown kind still takes its place in the record
    }
    AppendBack(rec->flow, &rec->flow_cnt, flow);
  }
  int io_tp = 0;
  SHA_IO_LIST* list = &io->io_new;
  switch (e.event_tp) {
    case 0:
      io_tp = e.hoga_tp;
      break;
    case 1:
      io_tp = e.hoga_tp;
      list = &io->io_cancel;
      break;
    case 2:
      io_tp = Mul32(-2, e.hoga_tp);
      break;
    case 3:
      io_tp = Mul32(-3, e.hoga_tp);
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
