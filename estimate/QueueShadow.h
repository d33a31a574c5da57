// The estimate of what stands ahead of one own order: a small cloud of
// hypotheses (particles) about the order's queue, each a quantity ahead,
// the known orders still present on either side, and the part of the
// quantity ahead whose orders were never seen one by one (the lump).
//
// What moves it, all from the host's packets and the order's own events:
// - a trade at the order's price takes from the head, so from what is
//   ahead; the order's own execution shows when the trade reached it;
// - new quantity joins behind the order as one known order;
// - every other decrease is a cancellation. Each hypothesis weighs where
//   it came from: a known order of exactly that size, a cut of a larger
//   one, an order of the lump, or one the entries do not show; each with
//   the chance the instrument's cancellation law gives its position.
//   Hypotheses that explain the decrease better are kept more often.
//
// The cloud never allocates: its size is fixed (kShadowParticles), and so
// are the known orders on each side (kShadowEntries; further ones are
// counted in the quantity only).
#pragma once

#include <cstdint>

#include "estimate/CancelLaw.h"
#include "base/Capacity.h"
#include "estimate/SizeBook.h"

namespace sha::est {

struct Particle {
  int64_t ahead = 0;  // quantity ahead of the order
  int64_t lump = 0;   // of it, quantity whose orders are not known
  float lump_orders = 0;
  // Quantity right behind the order whose orders are not known either:
  // what came with it into a lump and may have been queued after it.
  int64_t lump_behind = 0;
  float lump_behind_orders = 0;
  // Taken by trades from the first known order still ahead, which stays
  // queued with the rest: its cancellation is of what is left.
  int32_t head_taken = 0;
  bool predicted_fill = false;  // a trade should have reached the order
  uint64_t ahead_known = 0;     // bit j: ahead_[j] still queued
  uint64_t behind_known = 0;    // bit j: behind_[j] still queued
};

struct Scratch;  // working space of one cancellation (QueueShadow.cpp)

// What one cancellation is weighed with.
struct Context {
  CancelLaw* law;
  const LawPrior* prior;
  SizeBook* sizes;
  Scratch* scratch;
};

// Working space for Context::scratch, made once per estimator.
Scratch* NewScratch();
void FreeScratch(Scratch* s);
// For tests: each particle that does not follow an equal one weighs a
// cancellation for itself, every end of a span is read for each span, and
// the sums take each term as it is found: the reference the shared
// weighing must equal bit for bit.
void SetReferenceWeighing(Scratch* s, bool on);

class QueueShadow {
 public:
  // The order is first seen in its queue: `ahead` stands before it.
  // entries (head first) is the engine's queue at the price as far as it
  // covers `ahead`; the head entry is a lump when head_is_lump.
  // own[k], when given, marks an entry that is another own order: known
  // exactly, it leaves only by its own events, never as a cancellation of
  // the market.
  void Place(int64_t ahead, const int32_t* entries, int count,
             bool head_is_lump, double mean_size, const bool* own = nullptr);
  // The order is first seen somewhere inside quantity whose orders were
  // never seen one by one (a lump): at least `low` stands before it, at
  // most `high`, of `others` besides it. It is the rank-th (from 0) of
  // `count` own orders that came into the lump in that order, so it stands
  // where the rank-th of `count` points drawn evenly over the range falls;
  // one alone anywhere in it. All of the range is of the lump, until
  // trades, cancellations and the order's own execution tell more.
  void PlaceInLump(int64_t low, int64_t high, int64_t others,
                   double mean_size, int rank = 0, int count = 1);
  bool placed() const { return placed_; }
  // What stood ahead at first, or what left from ahead since, is not fully
  // known (the order's price went out of view, or it was placed by a
  // guess): its first execution then teaches the law nothing.
  void Blind() { blind_ = true; }
  // Placed inside a lump, and neither its execution nor the evidence since
  // has settled where: the hypotheses still disagree.
  bool in_lump() const;

  // A trade of qty at the order's price.
  void Trade(int64_t qty);
  // The order's own execution of qty, own_before its quantity before it.
  void Fill(int64_t qty, int64_t own_before, const Context& ctx);
  // A quote showed `others` at the price besides the order and the own
  // orders queued after it.
  void Quote(int64_t others, const Context& ctx);
  // Another own order ahead lost qty by its own cancellation.
  void OwnAheadCut(int64_t qty);
  // No trade or execution waits for a quote: a quote showing what the last
  // one did changes nothing.
  bool idle() const { return pending_trade_ == 0 && pending_fill_ == 0; }

  double Median() const;
  double Mean() const;
  // The 10th and 90th percentiles of the cloud.
  void Range(double* low, double* high) const;
  double OrdersAhead() const;

 private:
  void Arrive(int64_t qty, SizeBook* sizes);
  void Cancel(int64_t qty, const Context& ctx);
  // Cancel as built for a target that may count bits with one instruction
  // (kPopcnt) or not; CancelPaths (QueueShadow.cpp) holds the builds.
  template <bool kPopcnt>
  [[gnu::always_inline]] inline void CancelWith(int64_t qty,
                                                const Context& ctx);
  friend struct CancelPaths;
  void KeepFilled();
  void Compact();
  void Sorted(int64_t* out) const;

  void Start(int64_t others);

  bool placed_ = false;
  bool filled_ = false;  // the first fill has been seen
  bool lump_placed_ = false;  // placed by PlaceInLump
  bool blind_ = false;        // see Blind()
  int64_t others_ = 0;   // as of the last quote, less trades since
  int64_t pending_trade_ = 0, pending_fill_ = 0;
  int64_t ahead0_ = 0;      // ahead when placed
  int64_t known_drop_ = 0;  // ahead lost to trades and own cuts since
  uint32_t events_ = 0;
  // Quotes that changed the order's price, and the newest known order
  // behind with the one that brought it (-1 none).
  uint32_t changes_ = 0, fresh_change_ = 0;
  int fresh_slot_ = -1;
  int ahead_count_ = 0, behind_count_ = 0;
  int32_t ahead_[kShadowEntries] = {};   // known orders ahead, head first
  uint64_t own_ahead_ = 0;               // bit j: ahead_[j] an own order
  int32_t behind_[kShadowEntries] = {};  // known orders behind, oldest first
  Particle p_[kShadowParticles];
  // Until the first fill: the cancellations' quantity each shape would
  // put ahead, and its variance.
  float cut_mean_[kLawShapes] = {};
  float cut_var_[kLawShapes] = {};
  int cuts_ = 0;
};

}  // namespace sha::est
