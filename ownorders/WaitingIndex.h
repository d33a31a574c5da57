// The records of a timing list (orders sent, acceptances) that still wait
// for the time of their instrument's first quote, grouped by code, so a
// quote packet stamps its own instrument's records without walking lists
// that only ever grow through a trading day. Stamping order does not
// matter: each record takes the same time.
//
// The list stays the authority. The list's mutators tell the index of the
// records they append and delete; any change it was not told of moves the
// list's version past the index's and it is rebuilt from the list before
// it is used again (where memory for it cannot be had, the list is walked).
#pragma once

#include <cstdint>
#include <vector>

#include "base/Quantities.h"
#include "ownorders/CodeGroups.h"
#include "sha.h"

class TzList;

namespace sha::own {

class WaitingIndex {
 public:
  // need_qty: only records of a positive order quantity are stamped.
  explicit WaitingIndex(bool need_qty) : need_qty_(need_qty) {}

  // Gives every record of code in list with no first-quote time yet (and,
  // if asked for, a positive quantity) the time.
  void Stamp(const TzList& list, Code code, Hhmmss time);

  void Appended(const TzList& list, SHA_MICHE_INFO* rec);
  void Removed(const TzList& list, SHA_MICHE_INFO* rec);

 private:
  bool Waits(const SHA_MICHE_INFO* rec) const {
    return rec->inspect_time == 0 && (!need_qty_ || rec->order_qty > 0);
  }
  bool Current(const TzList& list);

  bool need_qty_;
  CodeGroups groups_;
  unsigned version_ = 0;
  bool valid_ = false;
};

}  // namespace sha::own
