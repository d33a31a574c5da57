// The one container: up to 64,000 slots filled from the front and searched
// linearly, first match winning. It never owns its Items.
//
// The slots are had in steps as the list fills, each step twice the last,
// so the three lists of each of a market's thousands of modules, nearly all
// empty or short, cost next to no memory and address space; a list that
// fills up still ends with its 64,000 slots.
#pragma once

#include <cstddef>

#include "base/Capacity.h"

struct TzSlot {
  void* Item;
  int Key;
  int Key2;
};

class TzList {
 public:
  TzList();
  ~TzList();
  TzList(const TzList&) = delete;
  TzList& operator=(const TzList&) = delete;

  // Each gives the new slot's index, or -1 when the list is full or the
  // next step of its storage could not be had; the addition is then lost
  // and the list is as it was.
  int Add(void* item);
  int Add(int key, void* item);
  int Add(int key, int key2, void* item);

  // Moves the Item at from to index to (both 0..Count-1), the Items
  // between closing up; keys stay in their slots, as Sort leaves them. One
  // change of the slots; indexes outside the list change nothing.
  void MoveItem(int from, int to);

  // Closes the gap, keeping the order of the others; gives the new Count.
  // An index outside 0..Count-1 changes nothing.
  int Delete(int index);
  void Clear();

  int Find(int key) const;
  int Find(int key, int key2) const;
  int FindKey2(int key2) const;

  void* GetItem(int index) const;
  int GetKey(int index) const;
  int GetKey2(int index) const;

  // Orders Items that are SHA_MICHE_INFO records by ord_no with the exchange
  // sort hosts have always seen (not stable); keys stay in their slots.
  int Sort();

  bool IsFull() const { return Count >= sha::kListSlots; }
  // Storage is had as the list fills, so every list is usable from the
  // start; an addition that finds no memory says so itself.
  bool Valid() const { return true; }

  // Slots the list holds storage for; Count never exceeds it.
  int Capacity() const { return capacity_; }

  // Moves on with every change of the slots (an addition, a deletion, a
  // clearing, a sort that moved an Item), so an index kept beside the list
  // can tell that it missed one.
  unsigned Version() const { return version_; }

 private:
  bool Grow();
  void ExchangeSort();

  TzSlot* slots;

 public:
  int Count;

 private:
  int capacity_;
  unsigned version_ = 0;
};
