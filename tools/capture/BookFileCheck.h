// The rows of an orderbook file against the book rebuilt from its messages:
// what differs where the file's window already was, and the book brought
// to the row where order-level data cannot tell (quantity that drifted in
// or left beyond the window).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/FifoBook.h"
#include "formats/LobsterFormat.h"

namespace shacap {

class BookFileCheck {
 public:
  // The window of the row the book was seeded from.
  void Start(const shafmt::LobsterBookRow& row) { window_ = Window(row); }
  // After a message, with the row it was followed by: the first difference
  // at a price inside the window of the row before ("" when none); then
  // the book is brought to the row.
  std::string Check(shafmt::FifoBook* book, const shafmt::LobsterBookRow& row);
  // Prices brought to the rows: quantity added or taken.
  uint64_t adjusted() const { return adjusted_; }

 private:
  using WindowSet = std::set<std::pair<int, int64_t>>;
  static WindowSet Window(const shafmt::LobsterBookRow& row);
  void Compare(const shafmt::FifoBook& book, int side,
               const std::vector<shafmt::LobsterLevel>& file,
               std::string* where) const;
  void Reconcile(shafmt::FifoBook* book, int side,
                 const std::vector<shafmt::LobsterLevel>& file);

  WindowSet window_;
  uint64_t adjusted_ = 0;
};

}  // namespace shacap
