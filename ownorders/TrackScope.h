// Which of an instrument's open orders a quote's tracking must visit.
//
// An order at a price its module's table does not hold can be neither
// presumed nor captured: a track only marks it unlocated (not linked, and
// without a position unless it has a time), and a second track leaves it
// exactly as the first did. So once a track has visited every order of a
// code, the next one need visit only the orders at the prices the table
// holds now or held at that track, in registry order; every other order
// already stands as that track would leave it, and a quote costs the
// orders at its prices, not the orders of its code that stay unlocated.
//
// What a track saw is forgotten, and the next one visits every order, when
// the registry changes (its version, or the code's group moved), when the
// code's module is another, and when an order was presumed, captured or
// marked unlocated outside a track (the epoch), since that may link an
// order at a price the last track did not see. A record's price never
// changes while it is in the registry. Where memory cannot be had every
// order is visited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Capacity.h"
#include "base/FlatMap.h"
#include "base/Quantities.h"
#include "orderbook/ModuleState.h"
#include "sha.h"

namespace sha::own {

class TrackScope {
 public:
  using Group = std::vector<SHA_MICHE_INFO*>;

  // The orders of group (the code's, in registry order) this track must
  // visit, in registry order; null when it must visit every one.
  const Group* Visit(Code code, const Group& group, unsigned version,
                     const ModuleState& module);
  // Told after every track of the code, whatever it visited.
  void Tracked(Code code, const Group& group, unsigned version,
               const ModuleState& module);

  // The orders of group the first quote's stamp may still reach (those
  // without a time), in no particular order; null when every order must
  // be looked at. A time, once given, is kept while the record is in the
  // registry, so only a change of the registry adds to them.
  const Group* ToStamp(Code code, const Group& group, unsigned version);
  // Told after every stamp of the code.
  void Stamped(Code code, const Group& group, unsigned version);

  // Off, every track visits every order (kept for measuring and for
  // proving both agree).
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }

  // Presumptions, captures and unlockings done outside a track tell this.
  static void OutsideTrack();

 private:
  struct Placed {
    int price;
    std::uint32_t pos;  // in the code's group
  };
  struct Seen {
    bool valid = false;
    unsigned version = 0;
    unsigned epoch = 0;
    const ModuleState* module = nullptr;
    SHA_MICHE_INFO* const* data = nullptr;
    std::size_t size = 0;
    int prices[kLevelCount] = {};
    int price_count = 0;
    std::vector<Placed> by_price;  // sorted by price, then position
    std::vector<std::uint32_t> picked;
    Group visit;
    bool stamp_valid = false;
    unsigned stamp_version = 0;
    SHA_MICHE_INFO* const* stamp_data = nullptr;
    std::size_t stamp_size = 0;
    Group unstamped;
  };

  Seen* Find(Code code);
  Seen* FindOrAdd(Code code);
  bool Regroup(Seen& s, const Group& group);

  FlatMap<int, std::uint32_t> seen_of_;  // code -> index in seen_
  std::vector<Seen> seen_;
  bool enabled_ = true;
};

}  // namespace sha::own
