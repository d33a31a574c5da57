#include "capture/BookFileCheck.h"

#include <algorithm>

namespace shacap {
namespace {

using shafmt::FifoBook;
using shafmt::kAsk;
using shafmt::kBid;
using shafmt::LobsterLevel;

int64_t Shown(const FifoBook& book, int side, int64_t price) {
  const shafmt::BookLevel* l = book.LevelAt(side, static_cast<int32_t>(price));
  return l ? l->total : 0;
}

bool Listed(const std::vector<LobsterLevel>& file, int64_t price) {
  for (const LobsterLevel& l : file) {
    if (l.price == price) return true;
  }
  return false;
}

// The book's prices of a side between the row's best and last ones that the
// row does not show.
std::vector<int32_t> Unlisted(const FifoBook& book, int side,
                              const std::vector<LobsterLevel>& file) {
  std::vector<int32_t> out;
  if (file.empty()) return out;
  const int64_t lo = std::min(file.front().price, file.back().price);
  const int64_t hi = std::max(file.front().price, file.back().price);
  auto scan = [&](const auto& levels) {
    for (const auto& kv : levels) {
      if (kv.first >= lo && kv.first <= hi && !Listed(file, kv.first))
        out.push_back(kv.first);
    }
  };
  if (side == kAsk)
    scan(book.asks());
  else
    scan(book.bids());
  return out;
}

// Takes quantity from the head of a queue, anonymous quantity first, passing
// over own orders (the user's order is where the user knows it is).
void TakeUnseen(FifoBook* book, int side, int32_t price, int32_t qty) {
  qty -= book->ReduceAnonymous(side, price, qty);
  while (qty > 0) {
    const shafmt::BookLevel* l = book->LevelAt(side, price);
    if (!l) return;
    int64_t victim = 0;
    for (const auto& o : l->queue) {
      if (!o.own) {
        victim = o.id;
        break;
      }
    }
    if (victim == 0) return;
    qty -= book->Reduce(victim, qty);
  }
}

}  // namespace

BookFileCheck::WindowSet BookFileCheck::Window(
    const shafmt::LobsterBookRow& row) {
  WindowSet w;
  for (const auto& l : row.ask) w.insert({kAsk, l.price});
  for (const auto& l : row.bid) w.insert({kBid, l.price});
  return w;
}

std::string BookFileCheck::Check(FifoBook* book,
                                 const shafmt::LobsterBookRow& row) {
  std::string where;
  Compare(*book, kAsk, row.ask, &where);
  Compare(*book, kBid, row.bid, &where);
  Reconcile(book, kAsk, row.ask);
  Reconcile(book, kBid, row.bid);
  window_ = Window(row);
  return where;
}

void BookFileCheck::Compare(const FifoBook& book, int side,
                            const std::vector<LobsterLevel>& file,
                            std::string* where) const {
  const std::string name = side == kAsk ? "ask " : "bid ";
  for (const LobsterLevel& l : file) {
    if (!window_.count({side, l.price}) || !where->empty()) continue;
    const int64_t ours = Shown(book, side, l.price);
    if (ours != l.size) {
      *where = name + std::to_string(l.price) + ": book " +
               std::to_string(ours) + ", file " + std::to_string(l.size);
    }
  }
  for (int32_t p : Unlisted(book, side, file)) {
    if (!window_.count({side, p}) || !where->empty()) continue;
    *where = name + std::to_string(p) + ": book " +
             std::to_string(Shown(book, side, p)) + ", not in the file";
  }
}

// Quantity the row shows beyond the book's drifted in unseen and queues
// behind what the book holds at the price; quantity the book holds beyond
// the row's left unseen and comes off the head.
void BookFileCheck::Reconcile(FifoBook* book, int side,
                              const std::vector<LobsterLevel>& file) {
  for (const LobsterLevel& l : file) {
    const int64_t diff = l.size - Shown(*book, side, l.price);
    const int32_t price = static_cast<int32_t>(l.price);
    if (diff == 0) continue;
    ++adjusted_;
    if (diff > 0) {
      book->AddAnonymous(
          side, price, static_cast<int32_t>(std::min<int64_t>(diff, INT32_MAX)),
          false);
    } else {
      TakeUnseen(book, side, price, static_cast<int32_t>(-diff));
    }
  }
  for (int32_t p : Unlisted(*book, side, file)) {
    ++adjusted_;
    TakeUnseen(book, side, p, static_cast<int32_t>(Shown(*book, side, p)));
  }
}

}  // namespace shacap
