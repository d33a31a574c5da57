#include "estimate/QueueShadow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace sha::est {
namespace {

// What a cancellation may have been, for one hypothesis of the queue.
enum Kind : uint8_t {
  kLumpOrder,     // an order of the lump, of exactly that size
  kLumpCut,       // a cut of an order of the lump
  kAheadCut,      // a cut of a known order ahead
  kAheadUnseen,   // an order ahead that no entry stands for
  kAheadKnown,    // one of the known orders ahead in `slots`
  kBehindCut,     // a cut of a known order behind
  kBehindUnseen,  // an order behind that no entry stands for
  kBehindKnown,   // one of the known orders behind in `slots`
  kBehindLumpOrder,  // an order of the lump behind, of exactly that size
  kBehindLumpCut,    // a cut of an order of the lump behind
};

bool IsAhead(Kind k) { return k <= kAheadKnown; }


struct Hyp {
  double lo, hi;  // positions, as shares of the queue's orders
  double size;    // chance of the decrease's size there
  Kind kind;
  // Known orders of the decrease's size at adjoining ranks, one span:
  // [lo, hi] is theirs together, each an equal share of it in orders.
  uint64_t slots;
};

constexpr int kMaxHyp = 9 + 2 * kShadowMatches;
// An order that joined behind at the last change of the price and leaves
// at the next, by its exact size, is often that same order cancelled as
// soon as it came. Weighed apart from the law of positions, as the odds of
// the instrument's echo (SizeBook::echo) times this.
constexpr double kFreshOdds = 2;
constexpr uint32_t kFreshChanges = 1;
// Own orders of one lump told apart by rank; further ones share the last.
constexpr int kRankPoints = 64;
// A spread of the revealed quantity the cut model cannot explain anyway.
constexpr double kFillSlack = 0.02;
constexpr double kGolden = 0.6180339887498949;
// Slots of the rows' table by particle key.
constexpr int kRowSlots = 64;
// Where doubles are computed wider than they are stored (the x87 unit of
// the 32-bit targets), a sum's last bit depends on where the compiler
// keeps it, which a path that skips a row's build changes: there each
// particle outside a run builds its own row, as it always did.
constexpr bool kShareRows = FLT_EVAL_METHOD == 0;

double Frac(double x) { return x - std::floor(x); }

// Bits set. The builtin is a library call on targets built without the
// population-count instruction, so there a dozen inline operations do it;
// code built for the instruction (kPopcnt) counts with it.
template <bool kPopcnt = false>
[[gnu::always_inline]] inline int Count(uint64_t m) {
  if constexpr (kPopcnt) {
    return __builtin_popcountll(m);
  } else {
    m = m - ((m >> 1) & 0x5555555555555555ull);
    m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((m * 0x0101010101010101ull) >> 56);
  }
}

// The compilers of every target have these.

// m != 0.
int Lowest(uint64_t m) { return __builtin_ctzll(m); }
int Highest(uint64_t m) { return 63 - __builtin_clzll(m); }

// Equal particles give equal hypotheses (predicted_fill takes no part).
bool SameQueue(const Particle& a, const Particle& b) {
  return a.ahead == b.ahead && a.lump == b.lump &&
         a.lump_orders == b.lump_orders && a.ahead_known == b.ahead_known &&
         a.behind_known == b.behind_known && a.lump_behind == b.lump_behind &&
         a.head_taken == b.head_taken &&
         a.lump_behind_orders == b.lump_behind_orders;
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Particles alike to the bit: one's hypotheses are the other's, bit for
// bit, wherever they stand in the cloud.
bool SameBits(const Particle& a, const Particle& b) {
  return a.ahead == b.ahead && a.lump == b.lump &&
         Bits(a.lump_orders) == Bits(b.lump_orders) &&
         a.ahead_known == b.ahead_known && a.behind_known == b.behind_known &&
         a.lump_behind == b.lump_behind && a.head_taken == b.head_taken &&
         Bits(a.lump_behind_orders) == Bits(b.lump_behind_orders);
}

// What SameBits compares, folded into one word to pass over most others.
uint64_t KeyOf(const Particle& x) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  uint64_t h = static_cast<uint64_t>(x.ahead);
  h = (h ^ static_cast<uint64_t>(x.lump)) * kMix;
  h = (h ^ x.ahead_known) * kMix;
  h = (h ^ x.behind_known) * kMix;
  h = (h ^ static_cast<uint64_t>(x.lump_behind)) * kMix;
  h ^= (uint64_t{Bits(x.lump_orders)} << 32) | Bits(x.lump_behind_orders);
  return (h ^ static_cast<uint32_t>(x.head_taken)) * kMix;
}

uint64_t Below(int j) { return j >= 64 ? ~uint64_t{0} : (uint64_t{1} << j) - 1; }

// The known orders of one side whose size is the decrease's (`same`), as
// spans of adjoining ranks appended to h[k..]; `first` is the position, in
// orders, of that side's first known order and `per` the share of one.
// Returns the new count. At most kShadowMatches orders are weighed.
template <bool kPopcnt>
[[gnu::always_inline]] inline int Spans(Hyp* h, int k, uint64_t known,
                                        uint64_t same, double first,
                                        double per, double size, Kind kind) {
  int matches = 0;
  const uint64_t other = known & ~same;
  for (uint64_t m = known & same; m != 0 && matches < kShadowMatches;) {
    const int j = Lowest(m);
    // The span runs up to the next known order of another size: the
    // matches between are of adjoining ranks, however their slots lie.
    const uint64_t stop = other & ~Below(j);
    uint64_t run = stop != 0 ? m & Below(Lowest(stop)) : m;
    m &= ~run;
    int n = Count<kPopcnt>(run);
    if (n > kShadowMatches - matches) {
      // Only the lowest n are weighed: the least slot below which n lie.
      n = kShadowMatches - matches;
      int lo = 1, hi = 64;
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Count<kPopcnt>(run & Below(mid)) >= n) hi = mid;
        else lo = mid + 1;
      }
      run &= Below(lo);
      m = 0;
    }
    const int r = Count<kPopcnt>(known & Below(j));
    const int last = r + n - 1;
    h[k++] = {(first + r) * per, (first + last + 1) * per, size, kind, run};
    matches += n;
  }
  return k;
}

// The order of a span that a draw t within its weight names: the one at
// whose rank the law's share of the span first covers t, as if each order
// had been weighed alone.
template <bool kPopcnt>
[[gnu::always_inline]] inline uint64_t PickSlot(const Hyp& h, double t,
                                                const CancelLaw& law) {
  uint64_t m = h.slots;
  const int n = Count<kPopcnt>(m);
  if (n > 1) {
    const double width = (h.hi - h.lo) / n;
    const double target = law.F(h.lo) + (h.size > 0 ? t / h.size : 1);
    for (int i = 1; i < n; ++i) {
      if (law.F(h.lo + i * width) >= target) break;
      m &= m - 1;
    }
  }
  return m & ~(m - 1);
}

// The u-quantile of the rank-th smallest (from 0) of `count` points drawn
// evenly over [0, 1]: a Beta(rank + 1, count - rank) law, whose
// distribution function for whole parameters is a binomial tail. Found by
// halving; placements are rare, so its cost does not matter.
double RankQuantile(double u, int rank, int count) {
  count = std::min(std::max(count, 1), kRankPoints);
  rank = std::min(std::max(rank, 0), count - 1);
  if (count == 1) return u;
  auto cdf = [&](double x) {
    // P(at least rank + 1 of count points lie below x).
    double term = std::pow(1 - x, count), below = 0;
    for (int j = 0; j <= rank; ++j) {
      below += term;
      term *= (count - j) / (j + 1.0) * x / (1 - x);
    }
    return 1 - below;
  };
  double lo = 0, hi = 1;
  for (int it = 0; it < 40; ++it) {
    const double mid = 0.5 * (lo + hi);
    if (cdf(mid) < u) lo = mid;
    else hi = mid;
  }
  return 0.5 * (lo + hi);
}

// Orders a lump of qty holds, for a mean order size m (0 unknown).
float LumpOrders(int64_t qty, double m) {
  if (qty <= 0) return 0;
  return static_cast<float>(
      std::max(1.0, m > 0 ? static_cast<double>(qty) / m : 1.0));
}

// A lump that lost qty of its orders' quantity by a cut (orders stay) or
// by a whole order (one fewer).
void TakeFromLump(int64_t* lump, float* orders, int64_t qty, bool whole) {
  *lump -= qty;
  if (*lump <= 0) {
    *lump = 0;
    *orders = 0;
  } else if (whole) {
    *orders = std::max(1.0f, *orders - 1);
  }
}

}  // namespace

// A row holds the hypotheses of one queue, shared by equal particles.
struct Scratch {
  Hyp hyp[kShadowParticles][kMaxHyp];
  double weight[kShadowParticles][kMaxHyp];
  int count[kShadowParticles];
  double total[kShadowParticles];
  int row[kShadowParticles];  // particle i weighs with row[i]
  // Of each row written so far: its particle's key and the index of the
  // particle (the first that weighs with it).
  uint64_t key[kShadowParticles];
  int first[kShadowParticles];
  uint8_t slot[kRowSlots];  // rows by key, each 1 + its index (0 free)
  Particle before[kShadowParticles];
  bool reference = false;
};
static_assert(kRowSlots > kShadowParticles && kRowSlots == 64,
              "a free slot always left; a key's top six bits index it");

Scratch* NewScratch() { return new (std::nothrow) Scratch(); }
void FreeScratch(Scratch* s) { delete s; }
void SetReferenceWeighing(Scratch* s, bool on) { s->reference = on; }

void QueueShadow::Start(int64_t others) {
  placed_ = true;
  filled_ = false;
  lump_placed_ = false;
  blind_ = false;
  others_ = others;
  ahead0_ = others;
  known_drop_ = 0;
  pending_trade_ = pending_fill_ = 0;
  ahead_count_ = behind_count_ = 0;
  own_ahead_ = 0;
  cuts_ = 0;
  std::memset(cut_mean_, 0, sizeof cut_mean_);
  std::memset(cut_var_, 0, sizeof cut_var_);
}

void QueueShadow::PlaceInLump(int64_t low, int64_t high, int64_t others,
                              double mean_size, int rank, int count) {
  if (others < 0) others = 0;
  high = std::min(high, others);
  low = std::min(std::max<int64_t>(low, 0), high);
  Start(others);
  lump_placed_ = high > low;
  // What stood ahead at first is not known, so this order's first
  // execution teaches the law nothing (see Fill).
  const double m = mean_size > 0 ? mean_size : 0;
  for (int i = 0; i < kShadowParticles; ++i) {
    Particle& x = p_[i];
    x = Particle();
    // The middle of each of kShadowParticles equal shares of the rank's
    // distribution, so the 10th to 90th percentiles span most of it.
    x.ahead = low + static_cast<int64_t>(std::llround(
                        static_cast<double>(high - low) *
                        RankQuantile((i + 0.5) / kShadowParticles, rank,
                                     count)));
    x.lump = x.ahead;
    x.lump_behind = others - x.ahead;
    x.lump_orders = LumpOrders(x.lump, m);
    x.lump_behind_orders = LumpOrders(x.lump_behind, m);
  }
}

bool QueueShadow::in_lump() const {
  if (!lump_placed_ || filled_) return false;
  for (const Particle& x : p_)
    if (x.ahead != p_[0].ahead) return true;
  return false;
}

void QueueShadow::Place(int64_t ahead, const int32_t* entries, int count,
                        bool head_is_lump, double mean_size, const bool* own) {
  Start(ahead);
  // The engine's entries make up what is ahead; one that reaches past the
  // order, the head lump and those beyond the known slots go to the lump.
  int64_t lump = 0, left = ahead;
  for (int k = 0; k < count && left > 0; ++k) {
    const int32_t q = entries[k];
    if (q <= 0) continue;
    if ((k == 0 && head_is_lump) || q > left ||
        ahead_count_ == kShadowEntries) {
      const int64_t take = std::min<int64_t>(q, left);
      lump += take;
      left -= take;
      continue;
    }
    if (own != nullptr && own[k]) own_ahead_ |= uint64_t{1} << ahead_count_;
    ahead_[ahead_count_++] = q;
    left -= q;
  }
  lump += left;
  float lump_orders = 0;
  if (lump > 0) {
    const double m = mean_size > 0 ? mean_size : static_cast<double>(lump);
    lump_orders = static_cast<float>(std::max(1.0, lump / m));
  }
  for (Particle& x : p_) {
    x = Particle();
    x.ahead = ahead;
    x.lump = lump;
    x.lump_orders = lump_orders;
    x.ahead_known = Below(ahead_count_);
  }
}

void QueueShadow::Trade(int64_t qty) {
  if (!placed_ || qty <= 0) return;
  for (Particle& x : p_) {
    if (x.ahead < qty) {
      // The trade should have reached the order; its execution will tell.
      x.ahead = x.lump = 0;
      x.lump_orders = 0;
      x.ahead_known = 0;
      x.head_taken = 0;
      x.predicted_fill = true;
      continue;
    }
    x.ahead -= qty;
    int64_t t = qty;
    if (x.lump > 0) {
      const int64_t m = std::min(x.lump, t);
      x.lump_orders = x.lump - m > 0
                          ? std::max(1.0f, x.lump_orders *
                                               static_cast<float>(x.lump - m) /
                                               static_cast<float>(x.lump))
                          : 0;
      x.lump -= m;
      t -= m;
    }
    for (int j = 0; j < ahead_count_ && t > 0; ++j) {
      if ((x.ahead_known >> j & 1) == 0) continue;
      const int64_t left = ahead_[j] - x.head_taken;
      if (t < left) {  // partly executed: still queued
        x.head_taken += static_cast<int32_t>(t);
        break;
      }
      x.ahead_known &= ~(uint64_t{1} << j);
      x.head_taken = 0;
      t -= left;
    }
  }
  pending_trade_ += qty;
}

void QueueShadow::Fill(int64_t qty, int64_t own_before, const Context& ctx) {
  if (!placed_ || qty <= 0) return;
  pending_fill_ += qty;
  if (!filled_) {
    filled_ = true;
    if (cuts_ > 0 && !lump_placed_ && !blind_) {
      // What the trades since the last quote took before reaching the
      // order stood ahead of it; so the cancellations took the rest. A
      // full execution may have gone on behind: then only a bound.
      const bool full = qty >= own_before;
      const int64_t ahead_then = std::max<int64_t>(0, pending_trade_ - qty);
      const double cut = static_cast<double>(ahead0_ - known_drop_ - ahead_then);
      const double slack = kFillSlack * static_cast<double>(ahead0_) + 1;
      double like[kLawShapes];
      for (int g = 0; g < kLawShapes; ++g) {
        const double var = cut_var_[g] + slack * slack;
        const double z = (cut - cut_mean_[g]) / std::sqrt(var);
        like[g] = full ? 0.5 * std::erfc(z / std::sqrt(2.0))
                       : std::exp(-0.5 * z * z) / std::sqrt(var);
        if (like[g] < 1e-12) like[g] = 1e-12;
      }
      ctx.law->Observe(like);
    }
  }
  for (Particle& x : p_) {
    x.ahead = x.lump = 0;
    x.lump_orders = 0;
    x.ahead_known = 0;
    x.head_taken = 0;
    x.predicted_fill = false;
  }
}

void QueueShadow::KeepFilled() {
  // Hypotheses that a trade should have reached the order were wrong.
  // When every one was, the least that can have stood ahead is the trade
  // itself, which is where they stand now.
  int good[kShadowParticles], n = 0;
  for (int i = 0; i < kShadowParticles; ++i)
    if (!p_[i].predicted_fill) good[n++] = i;
  if (n > 0 && n < kShadowParticles) {
    int k = 0;
    for (Particle& x : p_)
      if (x.predicted_fill) x = p_[good[k++ % n]];
  }
  for (Particle& x : p_) x.predicted_fill = false;
}

void QueueShadow::Quote(int64_t others, const Context& ctx) {
  if (!placed_) return;
  if (others < 0) others = 0;
  if (idle() && others == others_) return;  // every step below keeps all
  ++changes_;
  int64_t expected = others_ - (pending_trade_ - pending_fill_);
  if (expected < 0) expected = 0;
  if (pending_trade_ > 0 && pending_fill_ == 0) {
    // No execution came: the order was not reached, and what the trades
    // took all stood ahead.
    KeepFilled();
    if (!filled_) known_drop_ += pending_trade_;
  }
  const bool traded = pending_trade_ > 0;
  for (Particle& x : p_) x.predicted_fill = false;
  pending_trade_ = pending_fill_ = 0;
  const int64_t d = others - expected;
  // The change right after an arrival, with no trade between: did the
  // newcomer leave again?
  if (!traded && fresh_slot_ >= 0 && changes_ == fresh_change_ + 1 && d != 0)
    ctx.sizes->LearnEcho(d == -static_cast<int64_t>(behind_[fresh_slot_]));
  others_ = expected;
  if (d > 0) Arrive(d, ctx.sizes);
  if (d < 0) Cancel(-d, ctx);
  others_ = others;
  for (Particle& x : p_) {
    if (x.ahead > others) x.ahead = others;
    if (x.lump > x.ahead) x.lump = x.ahead;
    if (x.lump_behind > others - x.ahead) {
      x.lump_behind = others - x.ahead;
      if (x.lump_behind == 0) x.lump_behind_orders = 0;
    }
  }
}

void QueueShadow::OwnAheadCut(int64_t qty) {
  if (!placed_ || qty <= 0) return;
  for (Particle& x : p_) {
    x.ahead = std::max<int64_t>(0, x.ahead - qty);
    if (x.lump > x.ahead) x.lump = x.ahead;
  }
  others_ -= qty;
  if (!filled_) known_drop_ += qty;
}

void QueueShadow::Compact() {
  uint64_t any = 0;
  for (const Particle& x : p_) any |= x.behind_known;
  if (any == Below(behind_count_)) return;  // every one still queued somewhere
  fresh_slot_ = -1;  // slots move
  const uint64_t gone = Below(behind_count_) & ~any;
  int w = 0;
  for (int j = 0; j < behind_count_; ++j)
    if (any >> j & 1) behind_[w++] = behind_[j];
  // Each gone slot, the highest first, closes up the slots above it; no
  // particle holds a gone one.
  for (Particle& x : p_) {
    uint64_t m = x.behind_known;
    for (uint64_t g = gone; g != 0;) {
      const int j = Highest(g);
      m = (m & Below(j)) | ((m >> 1) & ~Below(j));
      g &= ~(uint64_t{1} << j);
    }
    x.behind_known = m;
  }
  behind_count_ = w;
}

void QueueShadow::Arrive(int64_t qty, SizeBook* sizes) {
  const int32_t q =
      static_cast<int32_t>(std::min<int64_t>(qty, INT32_MAX));
  sizes->Add(q);
  if (behind_count_ == kShadowEntries) Compact();
  if (behind_count_ == kShadowEntries) return;  // counted in quantity only
  behind_[behind_count_] = q;
  for (Particle& x : p_) x.behind_known |= uint64_t{1} << behind_count_;
  fresh_slot_ = behind_count_;
  fresh_change_ = changes_;
  ++behind_count_;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__POPCNT__)
// Built without the population-count instruction, though most machines
// that run a 64-bit build have it: a second build of the cancellation
// counts with it where the processor has it. Its arithmetic is that of the
// first (every 64-bit target computes in SSE2), so every answer is too.
#define SHA_COUNT_BY_PROCESSOR 1
namespace {
bool HavePopcnt() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
  }();
  return have;
}
}  // namespace
#endif

struct CancelPaths {
#if defined(SHA_COUNT_BY_PROCESSOR)
  __attribute__((target("popcnt"))) static void Counting(
      QueueShadow& sh, int64_t qty, const Context& ctx) {
    sh.CancelWith<true>(qty, ctx);
  }
#endif
};

void QueueShadow::Cancel(int64_t qty, const Context& ctx) {
#if defined(SHA_COUNT_BY_PROCESSOR)
  // The reference keeps to the inline count.
  if (!ctx.scratch->reference && HavePopcnt())
    return CancelPaths::Counting(*this, qty, ctx);
#endif
  CancelWith<false>(qty, ctx);
}

template <bool kPopcnt>
[[gnu::always_inline]] inline void QueueShadow::CancelWith(
    int64_t qty, const Context& ctx) {
  CancelLaw& law = *ctx.law;
  law.Refresh(*ctx.prior);
  const SizeBook& sz = *ctx.sizes;
  Scratch& s = *ctx.scratch;
  const double pi = sz.partial();
  const int32_t c = static_cast<int32_t>(std::min<int64_t>(qty, INT32_MAX));
  const double pmf = sz.Pmf(c), cutp = sz.Cut(c);
  const double unseen_a = sz.unseen_ahead(), unseen_b = sz.unseen_behind();
  uint64_t same_a = 0, larger_a = 0, same_b = 0, larger_b = 0;
  // The chance that a uniform cut of a larger known order leaves c, read
  // by every particle.
  double cut_a[kShadowEntries], cut_b[kShadowEntries];
  for (int j = 0; j < ahead_count_; ++j) {
    if (own_ahead_ >> j & 1) continue;  // leaves by its own events only
    if (ahead_[j] == c) same_a |= uint64_t{1} << j;
    if (ahead_[j] > c) {
      larger_a |= uint64_t{1} << j;
      cut_a[j] = 1.0 / (ahead_[j] - 1.0);
    }
  }
  for (int j = 0; j < behind_count_; ++j) {
    if (behind_[j] == c) same_b |= uint64_t{1} << j;
    if (behind_[j] > c) {
      larger_b |= uint64_t{1} << j;
      cut_b[j] = 1.0 / (behind_[j] - 1.0);
    }
  }
  ++events_;
  const double off = Frac(events_ * kGolden);
  const uint64_t fresh =
      fresh_slot_ >= 0 && changes_ - fresh_change_ <= kFreshChanges &&
              behind_[fresh_slot_] == c
          ? uint64_t{1} << fresh_slot_
          : 0;
  const double echo = std::min(sz.echo(), 0.95);
  const double fresh_odds = kFreshOdds * echo / (1 - echo);
  // Until the first fill, how much of the decrease each shape of the grid
  // would put ahead; one particle's hypotheses give it, as the cloud
  // mostly agrees on where the order stands. After the fill nothing reads
  // it, and a cancellation is weighed under the instrument's law alone.
  const LawShapes& shapes = LawShapes::Get();
  double ev_share[kLawShapes];
  bool shared = filled_, have_share = false;
  double all = 0, partial = 0, weighed = 0;
  double unseen_a_sum = 0, full_a_sum = 0, unseen_b_sum = 0, full_b_sum = 0;

  // Every way one hypothesis of the queue may have lost the decrease,
  // with its weight under the instrument's law, into the scratch row i.
  auto build = [&](const Particle& x, int i) __attribute__((always_inline)) {
    const int known_a = Count<kPopcnt>(x.ahead_known);
    const int known_b = Count<kPopcnt>(x.behind_known);
    const double na = x.lump_orders + known_a;
    const double lb = x.lump_behind_orders;
    const double n = na + 1 + lb + known_b;
    const double per = 1 / n;  // a position in orders, as a share
    const int64_t a = x.ahead, b = others_ - x.ahead;
    Hyp* h = s.hyp[i];
    int k = 0;
    // The first known order ahead, partly executed, matches by what is
    // left of it.
    uint64_t same_ax = same_a, larger_ax = larger_a;
    double cut_head = 0;
    int head = -1;
    if (x.head_taken > 0 && (x.ahead_known & ~own_ahead_) != 0 &&
        Lowest(x.ahead_known) == Lowest(x.ahead_known & ~own_ahead_)) {
      head = Lowest(x.ahead_known);
      const int64_t left = ahead_[head] - x.head_taken;
      const uint64_t bit = uint64_t{1} << head;
      same_ax = left == c ? same_a | bit : same_a & ~bit;
      larger_ax = left > c ? larger_a | bit : larger_a & ~bit;
      if (left > c) cut_head = 1.0 / (static_cast<double>(left) - 1.0);
    }
    if (a >= qty) {
      const double lump_hi = x.lump_orders * per;
      if (x.lump > 0) {
        if (x.lump >= qty) h[k++] = {0, lump_hi, (1 - pi) * pmf, kLumpOrder, 0};
        h[k++] = {0, lump_hi, pi * cutp, kLumpCut, 0};
      }
      if (known_a > 0) {
        double cut = 0;
        for (uint64_t m = x.ahead_known & larger_ax; m != 0; m &= m - 1)
          cut += Lowest(m) == head ? cut_head : cut_a[Lowest(m)];
        if (cut > 0) h[k++] = {lump_hi, na * per, pi * cut / known_a, kAheadCut, 0};
        h[k++] = {lump_hi, na * per, unseen_a * (1 - pi) * pmf, kAheadUnseen, 0};
      }
      k = Spans<kPopcnt>(h, k, x.ahead_known, same_ax, x.lump_orders, per,
                         1 - pi, kAheadKnown);
    }
    if (x.lump_behind > 0 && b >= qty) {
      const double lo = (na + 1) * per, hi = (na + 1 + lb) * per;
      if (x.lump_behind >= qty)
        h[k++] = {lo, hi, (1 - pi) * pmf, kBehindLumpOrder, 0};
      h[k++] = {lo, hi, pi * cutp, kBehindLumpCut, 0};
    }
    if (b >= qty && known_b > 0) {
      double cut = 0;
      for (uint64_t m = x.behind_known & larger_b; m != 0; m &= m - 1)
        cut += cut_b[Lowest(m)];
      const double lo = (na + 1 + lb) * per;
      if (cut > 0) h[k++] = {lo, 1, pi * cut / known_b, kBehindCut, 0};
      h[k++] = {lo, 1, unseen_b * (1 - pi) * pmf, kBehindUnseen, 0};
      const uint64_t fresh_x = fresh & x.behind_known;
      k = Spans<kPopcnt>(h, k, x.behind_known, same_b & ~fresh_x, na + 1 + lb,
                         per, 1 - pi, kBehindKnown);
      if (fresh_x != 0) {
        // Weighed apart from the law of positions: over all of them.
        h[k++] = {0, 1, (1 - pi) * fresh_odds, kBehindKnown, fresh_x};
      }
    }
    s.count[i] = k;
    double t = 0;
    double* w = s.weight[i];
    // Hypotheses over the same positions (an order of the lump or a cut
    // of one, and so on) read the law once; so does an end shared with
    // the hypothesis before.
    double last_lo = -1, last_x = -1, last_f = 0, f_lo = 0;
    for (int q = 0; q < k; ++q) {
      if (h[q].lo != last_lo || h[q].hi != last_x) {
        f_lo = h[q].lo == last_x ? last_f : law.F(h[q].lo);
        last_lo = h[q].lo;
        last_x = h[q].hi;
        last_f = law.F(h[q].hi);
      }
      w[q] = std::max(0.0, last_f - f_lo) * h[q].size;
      t += w[q];
    }
    s.total[i] = t;
  };

  // The shares the first weighed particle's hypotheses give each shape.
  auto share = [&](const Hyp* h, int k) __attribute__((always_inline)) {
    double ta[kLawShapes], ev[kLawShapes];
    for (int g = 0; g < kLawShapes; ++g) ev[g] = ta[g] = 0;
    // Hypotheses of one weight on one side whose positions adjoin (the
    // orders of a size, rank by rank) are weighed as one span, so reading
    // each shape costs two lookups per span, not per order. Hypotheses
    // over the same positions are weighed together, and adjoining spans
    // of one weight as one.
    for (int q = 0; q < k;) {
      int e = q + 1;
      double size = h[q].size;
      while (e < k && h[e].lo == h[q].lo && h[e].hi == h[q].hi &&
             IsAhead(h[e].kind) == IsAhead(h[q].kind))
        size += h[e++].size;
      while (e < k && h[e].lo == h[e - 1].hi && h[e].size == h[q].size &&
             size == h[q].size && IsAhead(h[e].kind) == IsAhead(h[q].kind))
        ++e;
      double* into = IsAhead(h[q].kind) ? ta : ev;
      if (s.reference) shapes.AddSpan(h[q].lo, h[e - 1].hi, size, into);
      else shapes.AddSpanWide(h[q].lo, h[e - 1].hi, size, into);
      q = e;
    }
    for (int g = 0; g < kLawShapes; ++g) {
      const double total = ev[g] + ta[g];
      ev_share[g] = total > 0 ? ta[g] / total : 0;
    }
    have_share = true;
  };

  // Resampling leaves runs of equal particles, and the trades' corrections
  // others alike further apart: one of them weighs the decrease for all
  // (the sums below take the same terms in the same order either way). The
  // reference weighs every particle outside a run for itself.
  int rows = 0;
  for (uint8_t& e : s.slot) e = 0;
  for (int i = 0; i < kShadowParticles; ++i) {
    const Particle& x = p_[i];
    int r = -1;
    if (i > 0 && SameQueue(x, p_[i - 1])) {
      r = s.row[i - 1];
    } else if (kShareRows && !s.reference) {
      // Open addressing over rows + 1 (0 a free slot).
      const uint64_t key = KeyOf(x);
      unsigned at = static_cast<unsigned>(key >> 58);
      for (; s.slot[at] != 0; at = (at + 1) % kRowSlots) {
        const int j = s.slot[at] - 1;
        if (s.key[j] == key && SameBits(x, p_[s.first[j]])) {
          r = j;
          break;
        }
      }
      if (r < 0) {
        s.slot[at] = static_cast<uint8_t>(rows + 1);
        s.key[rows] = key;
        s.first[rows] = i;
      }
    }
    if (r < 0) build(x, r = rows++);
    s.row[i] = r;
    const int k = s.count[r];
    const Hyp* h = s.hyp[r];
    const double* w = s.weight[r];
    const double t = s.total[r];
    all += t;
    if (!(t > 0)) continue;
    double part = 0;
    const double per_t = 1 / t;
    for (int q = 0; q < k; ++q) {
      const double v = w[q] * per_t;
      switch (h[q].kind) {
        case kLumpCut:
        case kAheadCut:
        case kBehindCut:
        case kBehindLumpCut:
          part += v;
          break;
        case kAheadUnseen:
          unseen_a_sum += v;
          full_a_sum += v;
          break;
        case kAheadKnown:
          full_a_sum += v;
          break;
        case kBehindUnseen:
          unseen_b_sum += v;
          full_b_sum += v;
          break;
        case kBehindKnown:
          full_b_sum += v;
          break;
        default:
          break;
      }
    }
    partial += part;
    weighed += 1;
    if (!shared) {
      shared = true;
      share(h, k);
    }
  }
  if (!(all > 0)) {
    // Nothing explains the decrease (several orders at once, or a queue
    // seen again after a while): split it by quantity.
    for (int i = 0; i < kShadowParticles; ++i) {
      Particle& x = p_[i];
      const double share =
          others_ > 0 ? static_cast<double>(x.ahead) / static_cast<double>(others_) : 0;
      if (Frac(off + (i + 0.5) / kShadowParticles) < share) {
        x.ahead = std::max<int64_t>(0, x.ahead - qty);
        if (x.lump > x.ahead) x.lump = x.ahead;
      }
    }
    return;
  }

  // Systematic resampling by how well each hypothesis explains the
  // decrease; then each draws what the decrease was, spread evenly.
  std::memcpy(s.before, p_, sizeof p_);
  const double step = all / kShadowParticles;
  double cum = s.total[s.row[0]];
  int from = 0;
  const double start = Frac(off * 1.618033988749895) * step;
  for (int j = 0; j < kShadowParticles; ++j) {
    const double u = start + j * step;
    while (u > cum && from < kShadowParticles - 1)
      cum += s.total[s.row[++from]];
    Particle& x = p_[j];
    x = s.before[from];
    const int r = s.row[from];
    const Hyp* h = s.hyp[r];
    const double* w = s.weight[r];
    double t = Frac(off + (j + 0.5) / kShadowParticles) * s.total[r];
    int q = 0;
    while (q < s.count[r] - 1 && t >= w[q]) {
      t -= w[q];
      ++q;
    }
    switch (h[q].kind) {
      case kLumpOrder:
        x.ahead -= qty;
        x.lump -= qty;
        x.lump_orders = std::max(x.lump > 0 ? 1.0f : 0.0f, x.lump_orders - 1);
        break;
      case kLumpCut:
        x.ahead -= qty;
        x.lump -= qty;
        if (x.lump <= 0) x.lump_orders = 0;
        break;
      case kAheadCut:
      case kAheadUnseen:
        x.ahead -= qty;
        break;
      case kAheadKnown: {
        const uint64_t slot = PickSlot<kPopcnt>(h[q], t, law);
        if (x.ahead_known != 0 && slot == (x.ahead_known & ~(x.ahead_known - 1)))
          x.head_taken = 0;
        x.ahead_known &= ~slot;
        x.ahead -= qty;
        break;
      }
      case kBehindKnown:
        x.behind_known &= ~PickSlot<kPopcnt>(h[q], t, law);
        break;
      case kBehindLumpOrder:
        TakeFromLump(&x.lump_behind, &x.lump_behind_orders, qty, true);
        break;
      case kBehindLumpCut:
        TakeFromLump(&x.lump_behind, &x.lump_behind_orders, qty, false);
        break;
      case kBehindCut:
      case kBehindUnseen:
        break;
    }
    if (x.lump < 0) x.lump = 0;
    if (x.ahead < 0) x.ahead = 0;
  }

  if (have_share) {
    for (int g = 0; g < kLawShapes; ++g) {
      const double pa = ev_share[g];
      cut_mean_[g] += static_cast<float>(qty * pa);
      cut_var_[g] += static_cast<float>(static_cast<double>(qty) * qty *
                                        pa * (1 - pa));
    }
    ++cuts_;
  }
  if (weighed > 0) {
    SizeBook& book = *ctx.sizes;
    book.LearnPartial(partial / weighed);
    if (full_a_sum > 0)
      book.LearnUnseenAhead(unseen_a_sum / full_a_sum, full_a_sum / weighed);
    if (full_b_sum > 0)
      book.LearnUnseenBehind(unseen_b_sum / full_b_sum, full_b_sum / weighed);
  }
}

void QueueShadow::Sorted(int64_t* out) const {
  for (int i = 0; i < kShadowParticles; ++i) out[i] = p_[i].ahead;
  std::sort(out, out + kShadowParticles);
}

double QueueShadow::Median() const {
  int64_t v[kShadowParticles];
  Sorted(v);
  return 0.5 * static_cast<double>(v[kShadowParticles / 2 - 1] +
                                   v[kShadowParticles / 2]);
}

double QueueShadow::Mean() const {
  double s = 0;
  for (const Particle& x : p_) s += static_cast<double>(x.ahead);
  return s / kShadowParticles;
}

void QueueShadow::Range(double* low, double* high) const {
  int64_t v[kShadowParticles];
  Sorted(v);
  *low = static_cast<double>(v[kShadowParticles / 10]);
  *high = static_cast<double>(v[kShadowParticles - 1 - kShadowParticles / 10]);
}

double QueueShadow::OrdersAhead() const {
  double s = 0;
  for (const Particle& x : p_) s += x.lump_orders + Count(x.ahead_known);
  return s / kShadowParticles;
}

}  // namespace sha::est
