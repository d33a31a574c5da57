#include "flow/IoClassify.h"

#include "base/Capacity.h"
#include "base/Wrap32.h"
#include "flow/IoLists.h"
#include "flow/IoSlots.h"
#include "flow/LevelLookup.h"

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
// and is left out before the watches are walked. Read afresh for every
// packet, since a host may have written a filter through a returned pointer.
int LowestFilter(TzList* list) {
  int lowest = WatchAt(list, 0)->filter;
  for (int w = 1; w < list->Count; ++w)
    if (WatchAt(list, w)->filter < lowest) lowest = WatchAt(list, w)->filter;
  return lowest;
}

bool Reaches(int qty, int lowest) { return qty > 0 && qty >= lowest; }

// What one side of a packet can record, told once for all the watches: the
// levels some watch's per-price record may take, the entries io_new and
// io_cancel may take and the amendment, each with the numbers a watch's
// filter is held against. A watch then only compares its filter; the
// records and their order are those of the walk level by level.
struct PriceStep {
  int price;
  int index;    // the level's place in the table
  int che_qty;  // 0 where no trade printed at the price
  int new_qty;
  int cancel_qty;
};
struct NewStep {
  int j;
  int price;
  int che_qty;
  int che_kind;
  int new_qty;
};
struct CancelStep {
  int j;
  int price;
  int cancel_qty;
};
struct SideSteps {
  int side = 0;
  PriceStep prices[kQuoteLevels];
  int price_count = 0;
  NewStep news[kQuoteLevels];
  int new_count = 0;
  CancelStep cancels[kQuoteLevels];
  int cancel_count = 0;
  bool amend = false;
  SHA_IO_JJ_ITEM jj{};  // seq 0, as the push takes it

  bool Empty() const {
    return price_count == 0 && new_count == 0 && cancel_count == 0 && !amend;
  }
};

void ClassifySide(const LevelLookup& table, const ModuleState& m, int side,
                  const _sha_packet* kos, int lowest, SideSteps* out) {
  out->side = side;
  SideLevels news;
  SideLevels cancels;
  bool listed = false;  // a level some watch may put in io_new or io_cancel
  // The table falls from the top, so a side's next price is most likely
  // held one place further from the top (bids) or nearer to it (asks).
  const int step = side == SHA_SIDE_ASK ? -1 : 1;
  int hint = -1;
  for (int j = 0; j < kQuoteLevels; ++j) {
    const int p = SidePrice(kos, side, j);
    _sha_index* level = table.Find(p, hint);
    if (level == nullptr) continue;
    hint = static_cast<int>(level - m.m_pIndex) + step;
    if (level->new_qty > 0 || level->che_qty > 0) {
      news.Add(j, level);
      listed = listed || level->che_qty >= lowest || level->new_qty >= lowest;
    }
    if (level->cancel_qty > 0) {
      cancels.Add(j, level);
      listed = listed || level->cancel_qty >= lowest;
    }
    if (!(kos->price == p && Reaches(level->che_qty, lowest)) &&
        !Reaches(level->new_qty, lowest) && !Reaches(level->cancel_qty, lowest))
      continue;
    // A trade shows at a price only when it printed there.
    out->prices[out->price_count++] =
        PriceStep{p, static_cast<int>(level - m.m_pIndex),
                  kos->price == p ? level->che_qty : 0, level->new_qty,
                  level->cancel_qty};
  }
  // Nothing any watch could list: the pairing below decides nothing.
  if (!listed) return;

  // One order moved within the side: a new quantity that matches a
  // cancelled one elsewhere. Only the first such pair is believed, and
  // both its levels stay out of the lists.
  int j_new = -1;
  int j_cancel = -1;
  for (int a = 0; a < news.count && j_new < 0; ++a) {
    for (int b = 0; b < cancels.count; ++b) {
      const _sha_index* to = news.at[a].level;
      const _sha_index* from = cancels.at[b].level;
      if (to->new_qty != from->cancel_qty) continue;
      j_new = news.at[a].j;
      j_cancel = cancels.at[b].j;
      if (to->new_qty >= lowest) {
        out->amend = true;
        out->jj = SHA_IO_JJ_ITEM{kos->time, side,  from->price, j_cancel,
                                 to->price, j_new, to->new_qty, 0};
      }
      break;
    }
  }
  for (int a = 0; a < news.count; ++a) {
    const _sha_index* level = news.at[a].level;
    if (news.at[a].j == j_new ||
        !(level->che_qty >= lowest || level->new_qty >= lowest))
      continue;
    out->news[out->new_count++] = NewStep{
        news.at[a].j, level->price, level->che_qty,
        level->che_over == 1 ? ExecutionOverKind(side) : ExecutionKind(side),
        level->new_qty};
  }
  for (int b = 0; b < cancels.count; ++b) {
    const _sha_index* level = cancels.at[b].level;
    if (cancels.at[b].j == j_cancel || level->cancel_qty < lowest) continue;
    out->cancels[out->cancel_count++] =
        CancelStep{cancels.at[b].j, level->price, level->cancel_qty};
  }
}

// One watch's records of one side. Each list takes the side's records for
// it together and moves once: a busy list is full, and moving it is most
// of the cost of a watch.
void RecordSide(SHA_IO* io, const _sha_packet* kos, const SideSteps& s) {
  const int side = s.side;
  for (int a = 0; a < s.price_count; ++a) {
    const PriceStep& step = s.prices[a];
    SHA_IO_PRICE* rec = RecordOf(io, kos, step.price, step.index);
    if (rec == nullptr) continue;
    SHA_IO_FLOW flows[3];
    int k = 0;
    if (step.che_qty >= io->filter && step.che_qty > 0)
      flows[k++] =
          SHA_IO_FLOW{ExecutionKind(side), kos->time, Neg32(step.che_qty), 0};
    if (step.new_qty >= io->filter && step.new_qty > 0)
      flows[k++] = SHA_IO_FLOW{side, kos->time, step.new_qty, 0};
    if (step.cancel_qty >= io->filter && step.cancel_qty > 0)
      flows[k++] = SHA_IO_FLOW{side, kos->time, Neg32(step.cancel_qty), 0};
    PushFrontMany(rec->flow, &rec->flow_cnt, flows, k);
  }
  if (s.amend && s.jj.qty >= io->filter)
    PushFront(io->io_jj.io_item, &io->io_jj.item_cnt, s.jj);
  SHA_IO_ITEM items[2 * kQuoteLevels];
  int k = 0;
  for (int a = 0; a < s.new_count; ++a) {
    const NewStep& n = s.news[a];
    if (n.che_qty >= io->filter)
      items[k++] =
          SHA_IO_ITEM{kos->time, n.che_kind, n.price, n.j, n.che_qty, 0};
    if (n.new_qty >= io->filter)
      items[k++] = SHA_IO_ITEM{kos->time, side, n.price, n.j, n.new_qty, 0};
  }
  PushFrontMany(io->io_new.io_item, &io->io_new.item_cnt, items, k);
  k = 0;
  for (int b = 0; b < s.cancel_count; ++b) {
    const CancelStep& c = s.cancels[b];
    if (c.cancel_qty >= io->filter)
      items[k++] = SHA_IO_ITEM{kos->time, side, c.price, c.j, c.cancel_qty, 0};
  }
  PushFrontMany(io->io_cancel.io_item, &io->io_cancel.item_cnt, items, k);
}

}  // namespace

// Each watch holds its own records, and nothing a watch records is read
// for another, so the watches are taken one after another, each for both
// sides: the records, and their order within every list, are those of the
// walk level by level and watch by watch.
void RecordPacket(ModuleState& m, _sha_packet* kos) {
  if (kos == nullptr || m.m_pIoList == nullptr || m.m_pIoList->Count == 0)
    return;
  const int lowest = LowestFilter(m.m_pIoList);
  const LevelLookup table(m);
  SideSteps sides[2];
  ClassifySide(table, m, SHA_SIDE_ASK, kos, lowest, &sides[0]);
  ClassifySide(table, m, SHA_SIDE_BID, kos, lowest, &sides[1]);
  if (sides[0].Empty() && sides[1].Empty()) return;
  for (int w = 0; w < m.m_pIoList->Count; ++w) {
    SHA_IO* io = WatchAt(m.m_pIoList, w);
    for (const SideSteps& s : sides) RecordSide(io, kos, s);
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
