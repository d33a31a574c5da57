// Replaying saved events into a watch: the records the live path would
// have made, taken newest first and appended behind what the lists hold.
#include "engine/StockHogaModule.h"
#include "flow/IoLists.h"

namespace {

int Negate(int qty) {
  return static_cast<int>(0u - static_cast<unsigned>(qty));
}

int Times(int factor, int side) {
  return static_cast<int>(static_cast<unsigned>(factor) *
                          static_cast<unsigned>(side));
}

void ReplayOne(TStockHogaModule* module, SHA_IO* io, const SHA_EVENT& e) {
  if (SHA_IO_PRICE* rec = module->GetShaIoPrice(io, e.price)) {
    SHA_IO_FLOW flow{};
    switch (e.event_tp) {
      case 0:
        flow = SHA_IO_FLOW{e.hoga_tp, e.time, e.qty, 0};
        break;
      case 1:
        flow = SHA_IO_FLOW{e.hoga_tp, e.time, Negate(e.qty), 0};
        break;
      case 2:
      case 3:
        flow = SHA_IO_FLOW{Times(-2, e.hoga_tp), e.time, Negate(e.qty), 0};
        break;
      default:
        break;  // an unknown kind still takes its place in the record
    }
    sha::flow::AppendBack(rec->flow, &rec->flow_cnt, flow);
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
      io_tp = Times(-2, e.hoga_tp);
      break;
    case 3:
      io_tp = Times(-3, e.hoga_tp);
      break;
    default:
      return;
  }
  SHA_IO_ITEM item{e.time, io_tp, e.price, e.level, e.qty, 0};
  sha::flow::AppendBack(list->io_item, &list->item_cnt, item);
}

}  // namespace

void TStockHogaModule::SetSHAIo(int, int filter, int count, SHA_EVENT* events) {
  if (m_pIoList == nullptr) return;
  if (events == nullptr) count = 0;
  for (int w = 0; w < m_pIoList->Count; ++w) {
    auto* io = static_cast<SHA_IO*>(m_pIoList->GetItem(w));
    ShaIoMapping(io);
    if (io->filter != filter) continue;
    for (int k = 0; k < count; ++k) ReplayOne(this, io, events[k]);
  }
}
