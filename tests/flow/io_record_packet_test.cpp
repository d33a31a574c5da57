// A packet's records in the flow watches must come out byte for byte as the
// level-by-level walk leaves them: each level in turn, every watch for it,
// one record pushed at a time. The walk is kept here as the reference; the
// library's recording is compared with it on every byte of every watch,
// stale records past a count and host-written fields included.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/Wrap32.h"
#include "flow/IoClassify.h"
#include "flow/IoLists.h"
#include "flow/IoSlots.h"
#include "orderbook/PriceTable.h"
#include "sha.h"
#include "support/FlowBook.h"

namespace {

using sha::ModuleState;
using sha::flow::PushFront;
using shatest::ScopedModule;

constexpr int kCode = 11000031;

// ---- the reference: one level, one watch, one record at a time ----

SHA_IO* WatchAt(const ModuleState& m, int w) {
  return static_cast<SHA_IO*>(m.m_pIoList->GetItem(w));
}

int ExecutionKind(int side) {
  return side == SHA_SIDE_ASK ? SHA_IO_CHE_ASK : SHA_IO_CHE_BID;
}
// Used for the io_new list only; flow records take ExecutionKind even when che_over is 1.
int ExecutionOverKind(int side) {
  return side == SHA_SIDE_ASK ? SHA_IO_CHE_OVER_ASK : SHA_IO_CHE_OVER_BID;
}

void Push(SHA_IO_LIST* list, int time, int io_tp, int price, int j, int qty) {
  PushFront(list->io_item, &list->item_cnt,
            SHA_IO_ITEM{time, io_tp, price, j, qty, 0});
}

// A packet level whose price is in the table: j is its place, 0 to 9, on its side of the packet.
struct Visible {
  int j;
  _sha_index* level;
};

// Asks are walked before bids, and within a side the flow records go in first, then at most one
// amendment, then the new and cancel lists. As records are pushed to the front, this order decides
// the final bytes. The pushes go only to the watches, which lets the test restore those and run
// the library from the same state.
void ReferenceRecord(ModuleState& m, _sha_packet* kos) {
  // The next lines read watch 0 for the starting filter, so an empty list must leave here.
  if (m.m_pIoList->Count == 0) return;
  int lowest = WatchAt(m, 0)->filter;
  for (int w = 1; w < m.m_pIoList->Count; ++w)
    if (WatchAt(m, w)->filter < lowest) lowest = WatchAt(m, w)->filter;
  // The q > 0 test matters when a host-written filter is 0 or negative, since q >= lowest alone
  // would then accept empty quantities.
  auto reaches = [lowest](int q) { return q > 0 && q >= lowest; };
  for (int side : {SHA_SIDE_ASK, SHA_SIDE_BID}) {
    std::vector<Visible> news, cancels;
    for (int j = 0; j < 10; ++j) {
      const int p = side == SHA_SIDE_ASK ? kos->hoga[j].medo_price
                                         : kos->hoga[j].mesu_price;
      _sha_index* level = sha::book::LevelOf(m, p);
      if (level == nullptr) continue;
      // Both lists are filled before the filter test below, so a level too small for the watches
      // can still take part in amendment pairing.
      if (level->new_qty > 0 || level->che_qty > 0) news.push_back({j, level});
      if (level->cancel_qty > 0) cancels.push_back({j, level});
      if (!(kos->price == p && reaches(level->che_qty)) &&
          !reaches(level->new_qty) && !reaches(level->cancel_qty))
        continue;
      const int index = static_cast<int>(level - m.m_pIndex);
      for (int w = 0; w < m.m_pIoList->Count; ++w) {
        SHA_IO* io = WatchAt(m, w);
        // The slot in the same row as the level is used if code and price agree; otherwise the
        // slot is looked up by price, and a null result skips the watch.
        SHA_IO_PRICE* rec =
            io->code == kos->code && io->io_price[index].price == p
                ? &io->io_price[index]
                : sha::flow::SlotOfLevelPrice(io, p);
        if (rec == nullptr) continue;
        auto flow = [&](int io_tp, int qty) {
          PushFront(rec->flow, &rec->flow_cnt,
                    SHA_IO_FLOW{io_tp, kos->time, qty, 0});
        };
        // An execution counts here only at the packet's own price. One level can leave three
        // records, pushed as execution, new, cancel, so the cancel ends up in front. Executions
        // and cancels are stored negative.
        if (level->che_qty >= io->filter && level->che_qty > 0 &&
            kos->price == p)
          flow(ExecutionKind(side), sha::Neg32(level->che_qty));
        if (level->new_qty >= io->filter && level->new_qty > 0)
          flow(side, level->new_qty);
        if (level->cancel_qty >= io->filter && level->cancel_qty > 0)
          flow(side, sha::Neg32(level->cancel_qty));
      }
    }
    // Pairs the first new level that has a cancel of equal quantity on the same side: 700 new at j
    // 1 and 700 cancelled at j 4 give one amendment. The search ends at the first match; -1, which
    // no level has as its j, means none.
    int j_new = -1, j_cancel = -1;
    for (size_t a = 0; a < news.size() && j_new < 0; ++a)
      for (const Visible& c : cancels) {
        if (news[a].level->new_qty != c.level->cancel_qty) continue;
        j_new = news[a].j;
        j_cancel = c.j;
        // The pair is already fixed here, so a quantity below the lowest filter gives no amendment
        // record, yet its new level, executions included, still stays out of io_new.
        if (news[a].level->new_qty >= lowest)
          for (int w = 0; w < m.m_pIoList->Count; ++w) {
            SHA_IO* io = WatchAt(m, w);
            if (news[a].level->new_qty < io->filter) continue;
            PushFront(io->io_jj.io_item, &io->io_jj.item_cnt,
                      SHA_IO_JJ_ITEM{kos->time, side, c.level->price, j_cancel,
                                     news[a].level->price, j_new,
                                     news[a].level->new_qty, 0});
          }
        break;
      }
    for (const Visible& v : news) {
      if (v.j == j_new) continue;
      for (int w = 0; w < m.m_pIoList->Count; ++w) {
        SHA_IO* io = WatchAt(m, w);
        const _sha_index* l = v.level;
        // Unlike the flow records, this has no test for a positive quantity or for the packet's
        // price. With a filter of 0, a level listed for its executions alone also leaves a
        // new-order record of quantity 0.
        if (l->che_qty >= io->filter)
          Push(&io->io_new, kos->time,
               l->che_over == 1 ? ExecutionOverKind(side) : ExecutionKind(side),
               l->price, v.j, l->che_qty);
        if (l->new_qty >= io->filter)
          Push(&io->io_new, kos->time, side, l->price, v.j, l->new_qty);
      }
    }
    for (const Visible& v : cancels) {
      if (v.j == j_cancel) continue;
      for (int w = 0; w < m.m_pIoList->Count; ++w) {
        SHA_IO* io = WatchAt(m, w);
        if (v.level->cancel_qty >= io->filter)
          Push(&io->io_cancel, kos->time, side, v.level->price, v.j,
               v.level->cancel_qty);
      }
    }
  }
}

// ---- the cases ----

// What a case changes beyond a plain busy book.
struct Case {
  const char* name;
  int watches;
  bool scribble_filters;  // filters of 0, negative or huge, as a host may write
  bool shuffle_table;     // prices out of order, repeated, holes before the end
  bool stray_watches;     // watches of another code, slots swapped or renamed
  bool scribble_lists;    // counts out of range, stale records past the count
  bool repeat_prices;     // a packet showing one price twice, or on both sides
  int quiet_every;        // every such packet reaches no watch (0: none)
  int cancels_every;      // every such packet only cancels (0: none)
};

std::vector<unsigned char> Bytes(const ModuleState& m) {
  std::vector<unsigned char> out;
  for (int w = 0; w < m.m_pIoList->Count; ++w) {
    const auto* p = reinterpret_cast<const unsigned char*>(WatchAt(m, w));
    out.insert(out.end(), p, p + sizeof(SHA_IO));
  }
  return out;
}

// Needs the same watches in the same order as when Bytes was taken; nothing else in the module is
// put back.
void Restore(const ModuleState& m, const std::vector<unsigned char>& bytes) {
  for (int w = 0; w < m.m_pIoList->Count; ++w)
    std::memcpy(WatchAt(m, w), &bytes[w * sizeof(SHA_IO)], sizeof(SHA_IO));
}

void LayBook(TStockHogaModule* m, std::mt19937& rng, const Case& c) {
  for (int i = 0; i < 30; ++i) {
    _sha_index& l = m->m_pIndex[i];
    std::memset(&l, 0, sizeof l);
    // Rows 0 to 23 hold 1030 down to 1007 and the last six are empty.
    l.price = i < 24 ? 1030 - i : 0;
    l.hoga_tp = l.price >= 1015 ? 1 : -1;
  }
  if (c.shuffle_table) {
    std::swap(m->m_pIndex[3].price, m->m_pIndex[8].price);
    m->m_pIndex[12].price = m->m_pIndex[10].price;  // a price held twice
    if (rng() % 2) m->m_pIndex[20].price = 0;       // a hole before the end
    m->m_pIndex[26].price = 1004;                   // behind the empty slots
  }
}

void ScribbleWatches(ModuleState& m, std::mt19937& rng, const Case& c) {
  for (int w = 0; w < m.m_pIoList->Count; ++w) {
    SHA_IO* io = WatchAt(m, w);
    if (c.scribble_filters) {
      const int filters[] = {0, -7, 1, 2000000000, 350};
      io->filter = filters[(w + rng()) % 5];
    }
    if (c.stray_watches) {
      // Watches 1 and 4 no longer match the packet's code, so the walk finds their slots by price
      // instead of by row.
      if (w % 3 == 1) io->code = kCode + 1;
      std::swap(io->io_price[2], io->io_price[9]);
      io->io_price[5].price = 1012;  // a second slot of one price
      io->io_price[14].price = -3;
    }
    if (c.scribble_lists) {
      const int32_t counts[] = {-4, 0, 37, 99, 100, 250};
      for (SHA_IO_LIST* list : {&io->io_new, &io->io_cancel}) {
        list->item_cnt = counts[rng() % 6];
        for (int k = 0; k < 100; ++k)
          list->io_item[k] =
              SHA_IO_ITEM{static_cast<int32_t>(rng()), 9, k, 1, 7,
                          static_cast<int32_t>(rng())};
      }
      io->io_jj.item_cnt = counts[rng() % 6];
      for (int j = 0; j < 30; j += 4) {
        io->io_price[j].flow_cnt = counts[(j + rng()) % 6];
        for (int k = 0; k < 100; k += 3)
          io->io_price[j].flow[k] = SHA_IO_FLOW{5, static_cast<int32_t>(rng()),
                                                k, static_cast<int32_t>(rng())};
      }
    }
  }
}

void MarkPacket(TStockHogaModule* m, _sha_packet& kos, std::mt19937& rng,
                const Case& c, int k) {
  std::memset(&kos, 0, sizeof kos);
  kos.code = kCode;
  kos.time = 90000 + k;
  // The best bid is 1014 to 1016. From 1014 the bids reach down to 1005, below the plain table's
  // lowest price of 1007, so some packet prices have no level.
  const int best = 1014 + static_cast<int>(rng() % 3);
  for (int i = 0; i < 10; ++i) {
    kos.hoga[i].medo_price = best + 1 + i;
    kos.hoga[i].mesu_price = best - i;
  }
  if (c.repeat_prices) {
    kos.hoga[4].medo_price = kos.hoga[2].medo_price;
    kos.hoga[0].mesu_price = kos.hoga[0].medo_price;  // crossed
    kos.hoga[9].mesu_price = 0;
  }
  const bool quiet = c.quiet_every > 0 && k % c.quiet_every == 0;
  // Quantities from a few values, so that new and cancelled ones meet
  // (amendments) and filters are hit exactly.
  const int qtys[] = {0, 0, 0, 100, 350, 700, 700, 1500, -20, 1};
  for (int i = 0; i < 30; ++i) {
    _sha_index& l = m->m_pIndex[i];
    auto pick = [&] {
      // Quantities of 0 or 1 stay under 100, the lowest filter the test creates; only host-written
      // filters can let them through.
      return quiet ? static_cast<int>(rng() % 2) : qtys[rng() % 10];
    };
    l.new_qty = pick();
    l.cancel_qty = pick();
    l.che_qty = pick();
    l.che_over = static_cast<int>(rng() % 2);
    // With nothing new or executed the news list stays empty, so no amendment can form.
    if (c.cancels_every > 0 && k % c.cancels_every == 1)
      l.new_qty = l.che_qty = 0;
  }
  // About a quarter of the packets carry price 0; the others range from best - 2 to best + 2,
  // which touches both bids and asks.
  kos.price = rng() % 4 == 0 ? 0 : best + static_cast<int>(rng() % 5) - 2;
}

TEST(IoRecordPacket, EveryWatchByteIsWhatTheLevelByLevelWalkLeaves) {
  const Case cases[] = {
      {"one watch", 1, false, false, false, false, false, 0, 0},
      {"four watches", 4, false, false, false, false, false, 0, 0},
      {"sixteen watches, some packets quiet", 16, false, false, false, false,
       false, 3, 0},
      {"packets of cancellations only", 4, false, false, false, false, false, 0,
       2},
      {"host-written filters", 5, true, false, false, false, false, 4, 3},
      {"table out of order", 4, false, true, false, false, false, 0, 0},
      {"stray watches and slots", 4, false, false, true, false, false, 0, 0},
      {"scribbled counts and stale records", 4, false, false, false, true,
       false, 0, 0},
      {"repeated and crossed prices", 3, false, false, false, false, true, 0,
       0},
      {"everything at once", 6, true, true, true, true, true, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedModule mod{kCode};
    // Reseeded per case, so a case gets the same data whichever cases ran before it.
    std::mt19937 rng(31);
    for (int w = 0; w < c.watches; ++w)
      ASSERT_EQ(sha_io_create(kCode, 100 * (w + 1), 1), 1);
    LayBook(mod.get(), rng, c);
    ScribbleWatches(*mod.get(), rng, c);
    _sha_packet kos;
    // Enough packets to fill every list and push the oldest records out.
    for (int k = 0; k < 160; ++k) {
      MarkPacket(mod.get(), kos, rng, c, k);
      // The reference runs first and its result is saved, then the watches are put back so that
      // the library starts from identical bytes. The library's result is what the next packet
      // builds on.
      const std::vector<unsigned char> before = Bytes(*mod.get());
      ReferenceRecord(*mod.get(), &kos);
      const std::vector<unsigned char> want = Bytes(*mod.get());
      Restore(*mod.get(), before);
      sha::flow::RecordPacket(*mod.get(), &kos);
      const std::vector<unsigned char> got = Bytes(*mod.get());
      ASSERT_EQ(got.size(), want.size());
      // Going byte by byte lets a failure name the packet, the watch and the offset inside SHA_IO.
      // The first difference ends the whole test, remaining cases included.
      for (size_t b = 0; b < got.size(); ++b)
        ASSERT_EQ(got[b], want[b])
            << "packet " << k << ", watch " << b / sizeof(SHA_IO) << ", byte "
            << b % sizeof(SHA_IO);
    }
  }
}

}  // namespace
