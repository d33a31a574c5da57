// Constant-time answers to the module registry's lookups, kept beside its
// two lists: the module of a code (what Find(code) on the module list would
// name) and whether a (code, handle) pair or any pair of a code is
// registered. The lists stay the authority and keep their slot order; the
// index only says what a walk of them would find first.
//
// The engine's registry operations tell the index of each change they make.
// A change it was not told of (anything that moves a list's version on its
// own) makes it rebuild from the lists at the next lookup, so it is never
// behind; where memory for it cannot be had, lookups walk the lists.
#pragma once

#include <cstdint>

#include "base/FlatMap.h"
#include "base/TzList.h"

class TStockHogaModule;

namespace sha {

class RegistryIndex {
 public:
  // The Item of the first slot of code on the module list; *held says
  // whether any slot has the code (its Item may be null).
  TStockHogaModule* Module(const TzList& modules, int code, bool* held);
  // After modules.Add(code, module) and after deleting the first slot of
  // code.
  void ModuleAdded(const TzList& modules, int code, TStockHogaModule* module);
  void ModuleRemoved(const TzList& modules, int code);

  // Whether the pair list has (code, key2), and whether it has code at all.
  bool HasPair(const TzList& pairs, int code, int key2);
  bool HasCode(const TzList& pairs, int code);
  // After pairs.Add(code, key2, ...) and after deleting a slot of the pair.
  void PairAdded(const TzList& pairs, int code, int key2);
  void PairRemoved(const TzList& pairs, int code, int key2);

 private:
  struct Held {
    TStockHogaModule* first;  // Item of the first slot of the code
    int slots;                // slots of the code
  };
  struct Sync {
    unsigned version = 0;
    bool valid = false;
  };

  static std::uint64_t PairKey(int code, int key2) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(code)) << 32 |
           static_cast<std::uint32_t>(key2);
  }
  // Brings a map up to date with its list; false when it cannot be (no
  // memory), and the caller walks the list instead.
  bool Current(const TzList& list, Sync* sync, bool (RegistryIndex::*fill)(const TzList&));
  bool FillModules(const TzList& modules);
  bool FillPairs(const TzList& pairs);
  // After a change the caller made to a list that was current: true when
  // the map may follow it in place.
  static bool Follows(const TzList& list, const Sync& sync);

  FlatMap<int, Held> modules_;
  Sync modules_sync_;
  FlatMap<std::uint64_t, int> pairs_;  // slots of each (code, key2)
  FlatMap<int, int> pair_codes_;       // slots of each code
  Sync pairs_sync_;
};

}  // namespace sha
