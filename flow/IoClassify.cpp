#include "flow/IoClassify.h"

#include <initializer_list>

#include "base/Capacity.h"
#include "base/Wrap32.h"
#include "flow/IoLists.h"
#include "flow/IoSlots.h"
#include "orderbook/PriceTable.h"

namespace sha::flow {
namespace {

// A level of the packet's side with its position among the side's prices.
struct SideLevel {
  int j;
  _sha_index* level;
};

// At most one entry per visible price, so the lists live on the stack and
// the hot path allocates nothing.
struct SideLevels {
  SideLevel at[kQuoteLevels];
  int count = 0;
  void Add(int j, _sha_index* level) { at[count++] = SideLevel{j, level}; }
};

int SidePrice(const _sha_packet* kos, int side, int j) {
  return side == SHA_SIDE_ASK ? kos->hoga[j].medo_price
                              : kos->hoga[j].mesu_price;
}

// New and cancelled quantity is recorded under the side itself (SHA_IO_ASK
// is SHA_SIDE_ASK); an execution under the queue it took from.
int ExecutionKind(int side) {
  return side == SHA_SIDE_ASK ? SHA_IO_CHE_ASK : SHA_IO_CHE_BID;
}
int ExecutionOverKind(int side) {
  return side == SHA_SIDE_ASK ? SHA_IO_CHE_OVER_ASK : SHA_IO_CHE_OVER_BID;
}

// A watch re-aligned for this packet mirrors the table, so the record of a
// level sits at the level's own index and is the first of its price there;
// any other watch is searched by price.
SHA_IO_PRICE* RecordOf(SHA_IO* io, const _sha_packet* kos, int price,
                       int index) {
  if (io->code == kos->code && io->io_price[index].price == price)
    return &io->io_price[index];
  return SlotOfLevelPrice(io, price);
}

SHA_IO* WatchAt(TzList* list, int i) {
  return static_cast<SHA_IO*>(list->GetItem(i));
}

void PushItem(SHA_IO_LIST* list, int time, int io_tp, int price, int level,
              int qty) {
  SHA_IO_ITEM item{time, io_tp, price, level, qty, 0};
  PushFront(list->io_item, &list->item_cnt, item);
}

// The lowest filter of the module's watches: a quantity below it reaches
// no watch, so a level whose quantities all lie below it changes no record
// and its walk over the watches is skipped. Read afresh for every packet,
// since a host may have written a filter through a returned pointer.
int LowestFilter(TzList* list) {
  int lowest = WatchAt(list, 0)->filter;
  for (int w = 1; w < list->Count; ++w)
    if (WatchAt(list, w)->filter < lowest) lowest = WatchAt(list, w)->filter;
  return lowest;
}

bool Reaches(int qty, int lowest) { return qty > 0 && qty >= lowest; }

// A side's records for every watch's io_new and io_cancel, as RecordNew and
// RecordCancel would push them level by level (the same records in the same
// order), gathered per list so that each list moves once per side instead
// of once per record: a busy list is full, and moving it is most of the
// cost of a watch.
void RecordSideLists(ModuleState& m, int side, const _sha_packet* kos,
                     const SideLevels& news, int j_new,
                     const SideLevels& cancels, int j_cancel, int lowest) {
  for (int w = 0; w < m.m_pIoList->Count; ++w) {
    SHA_IO* io = WatchAt(m.m_pIoList, w);
    SHA_IO_ITEM items[2 * kQuoteLevels];
    int k = 0;
    for (int a = 0; a < news.count; ++a) {
      const _sha_index* level = news.at[a].level;
      if (news.at[a].j == j_new ||
          !(level->che_qty >= lowest || level->new_qty >= lowest))
        continue;
      if (level->che_qty >= io->filter) {
        const int io_tp = level->che_over == 1 ? ExecutionOverKind(side)
                                               : ExecutionKind(side);
        items[k++] = SHA_IO_ITEM{kos->time,    io_tp,          level->price,
                                 news.at[a].j, level->che_qty, 0};
      }
      if (level->new_qty >= io->filter)
        items[k++] = SHA_IO_ITEM{kos->time,    side,           level->price,
                                 news.at[a].j, level->new_qty, 0};
    }
    PushFrontMany(io->io_new.io_item, &io->io_new.item_cnt, items, k);
    k = 0;
    for (int b = 0; b < cancels.count; ++b) {
      const _sha_index* level = cancels.at[b].level;
      if (cancels.at[b].j == j_cancel || level->cancel_qty < lowest) continue;
      if (level->cancel_qty >= io->filter)
        items[k++] = SHA_IO_ITEM{kos->time,       side, level->price,
                                 cancels.at[b].j, level->cancel_qty, 0};
    }
    PushFrontMany(io->io_cancel.io_item, &io->io_cancel.item_cnt, items, k);
  }
}

}  // namespace

void RecordPacket(ModuleState& m, _sha_packet* kos) {
  if (kos == nullptr || m.m_pIoList == nullptr || m.m_pIoList->Count == 0)
    return;
  const int lowest = LowestFilter(m.m_pIoList);
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID}) {
    SideLevels news;
    SideLevels cancels;
    for (int j = 0; j < kQuoteLevels; ++j) {
      const int p = SidePrice(kos, side, j);
      _sha_index* level = book::LevelOf(m, p);
      if (level == nullptr) continue;
      if (level->new_qty > 0 || level->che_qty > 0) news.Add(j, level);
      if (level->cancel_qty > 0) cancels.Add(j, level);
      if (!(kos->price == p && Reaches(level->che_qty, lowest)) &&
          !Reaches(level->new_qty, lowest) &&
          !Reaches(level->cancel_qty, lowest))
        continue;
      for (int w = 0; w < m.m_pIoList->Count; ++w) {
        SHA_IO* io = WatchAt(m.m_pIoList, w);
        SHA_IO_PRICE* rec =
            RecordOf(io, kos, p, static_cast<int>(level - m.m_pIndex));
        if (rec == nullptr) continue;
        // Pushed together: the record's list moves once.
        SHA_IO_FLOW flows[3];
        int k = 0;
        // A trade shows at a price only when it printed there.
        if (level->che_qty >= io->filter && level->che_qty > 0 &&
            kos->price == p)
          flows[k++] = SHA_IO_FLOW{ExecutionKind(side), kos->time,
                                   Neg32(level->che_qty), 0};
        if (level->new_qty >= io->filter && level->new_qty > 0)
          flows[k++] = SHA_IO_FLOW{side, kos->time, level->new_qty, 0};
        if (level->cancel_qty >= io->filter && level->cancel_qty > 0)
          flows[k++] = SHA_IO_FLOW{side, kos->time, Neg32(level->cancel_qty), 0};
        PushFrontMany(rec->flow, &rec->flow_cnt, flows, k);
      }
    }

    // One order moved within the side: a new quantity that matches a
    // cancelled one elsewhere. Only the first such pair is believed.
    int j_new = -1;
    int j_cancel = -1;
    for (int a = 0; a < news.count && j_new < 0; ++a) {
      for (int b = 0; b < cancels.count; ++b) {
        if (news.at[a].level->new_qty != cancels.at[b].level->cancel_qty)
          continue;
        j_new = news.at[a].j;
        j_cancel = cancels.at[b].j;
        if (news.at[a].level->new_qty >= lowest)
          RecordAmend(m, side, kos, news.at[a].level, cancels.at[b].level,
                      j_new, j_cancel);
        break;
      }
    }
    RecordSideLists(m, side, kos, news, j_new, cancels, j_cancel, lowest);
  }
}

void RecordNew(ModuleState& m, int side, _sha_packet* kos, _sha_index* level,
               int j) {
  if (kos == nullptr || level == nullptr || m.m_pIoList == nullptr) return;
  for (int w = 0; w < m.m_pIoList->Count; ++w) {
    SHA_IO* io = WatchAt(m.m_pIoList, w);
    if (level->che_qty >= io->filter) {
      // A trade beyond the displayed quantity is told apart in the list.
      const int io_tp =
          level->che_over == 1 ? ExecutionOverKind(side) : ExecutionKind(side);
      PushItem(&io->io_new, kos->time, io_tp, level->price, j, level->che_qty);
    }
    if (level->new_qty >= io->filter)
      PushItem(&io->io_new, kos->time, side, level->price, j, level->new_qty);
  }
}

void RecordCancel(ModuleState& m, int side, _sha_packet* kos, _sha_index* level,
                  int j) {
  if (kos == nullptr || level == nullptr || m.m_pIoList == nullptr) return;
  for (int w = 0; w < m.m_pIoList->Count; ++w) {
    SHA_IO* io = WatchAt(m.m_pIoList, w);
    if (level->cancel_qty >= io->filter)
      PushItem(&io->io_cancel, kos->time, side, level->price, j,
               level->cancel_qty);
  }
}

void RecordAmend(ModuleState& m, int side, _sha_packet* kos,
                 _sha_index* new_level, _sha_index* cancel_level, int j_new,
                 int j_cancel) {
  if (kos == nullptr || new_level == nullptr || cancel_level == nullptr ||
      m.m_pIoList == nullptr)
    return;
  for (int w = 0; w < m.m_pIoList->Count; ++w) {
    SHA_IO* io = WatchAt(m.m_pIoList, w);
    if (new_level->new_qty < io->filter) continue;
    SHA_IO_JJ_ITEM item{kos->time,        side,  cancel_level->price, j_cancel,
                        new_level->price, j_new, new_level->new_qty,  0};
    PushFront(io->io_jj.io_item, &io->io_jj.item_cnt, item);
  }
}

}  // namespace sha::flow
