#include "ownorders/QueueShadow.h"

#include <algorithm>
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
  kAheadKnown,    // the known order ahead in `slot`
  kBehindCut,     // a cut of a known order behind
  kBehindUnseen,  // an order behind that no entry stands for
  kBehindKnown,   // the known order behind in `slot`
};

bool IsAhead(Kind k) { return k <= kAheadKnown; }

struct Hyp {
  double lo, hi;  // positions, as shares of the queue's orders
  double size;    // chance of the decrease's size there
  Kind kind;
  int slot;
};

constexpr int kMaxHyp = 6 + 2 * kShadowMatches;
// Particles whose queues the law's evidence is taken from: a few suffice,
// as the cloud mostly agrees on where the order stands.
constexpr int kEvidenceStride = kShadowParticles / 4;
// A spread of the revealed quantity the cut model cannot explain anyway.
constexpr double kFillSlack = 0.02;
constexpr double kGolden = 0.6180339887498949;

double Frac(double x) { return x - std::floor(x); }

// The compilers of every target have these (one instruction where the
// machine has it, a short table walk otherwise).
int Count(uint64_t m) { return __builtin_popcountll(m); }

// m != 0.
int Lowest(uint64_t m) { return __builtin_ctzll(m); }

// Equal particles give equal hypotheses (predicted_fill takes no part).
bool SameQueue(const Particle& a, const Particle& b) {
  return a.ahead == b.ahead && a.lump == b.lump &&
         a.lump_orders == b.lump_orders && a.ahead_known == b.ahead_known &&
         a.behind_known == b.behind_known;
}

uint64_t Below(int j) { return j >= 64 ? ~uint64_t{0} : (uint64_t{1} << j) - 1; }

}  // namespace

struct Scratch {
  Hyp hyp[kShadowParticles][kMaxHyp];
  double weight[kShadowParticles][kMaxHyp];
  int count[kShadowParticles];
  double total[kShadowParticles];
  Particle before[kShadowParticles];
};

Scratch* NewScratch() { return new (std::nothrow) Scratch(); }
void FreeScratch(Scratch* s) { delete s; }

void QueueShadow::Place(int64_t ahead, const int32_t* entries, int count,
                        bool head_is_lump, double mean_size) {
  placed_ = true;
  filled_ = false;
  others_ = ahead;
  ahead0_ = ahead;
  known_drop_ = 0;
  pending_trade_ = pending_fill_ = 0;
  ahead_count_ = behind_count_ = 0;
  cuts_ = 0;
  std::memset(cut_mean_, 0, sizeof cut_mean_);
  std::memset(cut_var_, 0, sizeof cut_var_);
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
      if (t < ahead_[j]) break;  // partly executed: still queued
      x.ahead_known &= ~(uint64_t{1} << j);
      t -= ahead_[j];
    }
  }
  pending_trade_ += qty;
}

void QueueShadow::Fill(int64_t qty, int64_t own_before, const Context& ctx) {
  if (!placed_ || qty <= 0) return;
  pending_fill_ += qty;
  if (!filled_) {
    filled_ = true;
    if (cuts_ > 0) {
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
  int64_t expected = others_ - (pending_trade_ - pending_fill_);
  if (expected < 0) expected = 0;
  if (pending_trade_ > 0 && pending_fill_ == 0) {
    // No execution came: the order was not reached, and what the trades
    // took all stood ahead.
    KeepFilled();
    if (!filled_) known_drop_ += pending_trade_;
  }
  for (Particle& x : p_) x.predicted_fill = false;
  pending_trade_ = pending_fill_ = 0;
  const int64_t d = others - expected;
  others_ = expected;
  if (d > 0) Arrive(d, ctx.sizes);
  if (d < 0) Cancel(-d, ctx);
  others_ = others;
  for (Particle& x : p_) {
    if (x.ahead > others) x.ahead = others;
    if (x.lump > x.ahead) x.lump = x.ahead;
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
  int to[kShadowEntries], w = 0;
  for (int j = 0; j < behind_count_; ++j) {
    to[j] = (any >> j & 1) ? w : -1;
    if (to[j] >= 0) behind_[w++] = behind_[j];
  }
  for (Particle& x : p_) {
    uint64_t m = 0;
    for (int j = 0; j < behind_count_; ++j)
      if ((x.behind_known >> j & 1) && to[j] >= 0) m |= uint64_t{1} << to[j];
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
  ++behind_count_;
}

void QueueShadow::Cancel(int64_t qty, const Context& ctx) {
  CancelLaw& law = *ctx.law;
  law.Refresh(*ctx.prior);
  const SizeBook& sz = *ctx.sizes;
  Scratch& s = *ctx.scratch;
  const double pi = sz.partial();
  const int32_t c = static_cast<int32_t>(std::min<int64_t>(qty, INT32_MAX));
  const double pmf = sz.Pmf(c), cutp = sz.Cut(c);
  const double unseen_a = sz.unseen_ahead(), unseen_b = sz.unseen_behind();
  uint64_t same_a = 0, larger_a = 0, same_b = 0, larger_b = 0;
  for (int j = 0; j < ahead_count_; ++j) {
    if (ahead_[j] == c) same_a |= uint64_t{1} << j;
    if (ahead_[j] > c) larger_a |= uint64_t{1} << j;
  }
  for (int j = 0; j < behind_count_; ++j) {
    if (behind_[j] == c) same_b |= uint64_t{1} << j;
    if (behind_[j] > c) larger_b |= uint64_t{1} << j;
  }
  ++events_;
  const double off = Frac(events_ * kGolden);
  const LawShapes& shapes = LawShapes::Get();
  double like[kLawShapes] = {}, ahead_share[kLawShapes] = {};
  int samples = 0;
  double all = 0, partial = 0, weighed = 0;
  double unseen_a_sum = 0, full_a_sum = 0, unseen_b_sum = 0, full_b_sum = 0;

  // Every way one hypothesis of the queue may have lost the decrease,
  // with its weight under the instrument's law, into the scratch row i.
  auto build = [&](const Particle& x, int i) {
    const int known_a = Count(x.ahead_known), known_b = Count(x.behind_known);
    const double na = x.lump_orders + known_a;
    const double n = na + 1 + known_b;
    const int64_t a = x.ahead, b = others_ - x.ahead;
    Hyp* h = s.hyp[i];
    int k = 0;
    if (a >= qty) {
      const double lump_hi = x.lump_orders / n;
      if (x.lump > 0) {
        if (x.lump >= qty) h[k++] = {0, lump_hi, (1 - pi) * pmf, kLumpOrder, -1};
        h[k++] = {0, lump_hi, pi * cutp, kLumpCut, -1};
      }
      if (known_a > 0) {
        double cut = 0;
        for (uint64_t m = x.ahead_known & larger_a; m != 0; m &= m - 1)
          cut += 1.0 / (ahead_[Lowest(m)] - 1.0);
        if (cut > 0) h[k++] = {lump_hi, na / n, pi * cut / known_a, kAheadCut, -1};
        h[k++] = {lump_hi, na / n, unseen_a * (1 - pi) * pmf, kAheadUnseen, -1};
      }
      int matches = 0;
      for (uint64_t m = x.ahead_known & same_a;
           m != 0 && matches < kShadowMatches; m &= m - 1, ++matches) {
        const int j = Lowest(m);
        const int r = Count(x.ahead_known & Below(j));
        h[k++] = {(x.lump_orders + r) / n, (x.lump_orders + r + 1) / n,
                  1 - pi, kAheadKnown, j};
      }
    }
    if (b >= qty && known_b > 0) {
      double cut = 0;
      for (uint64_t m = x.behind_known & larger_b; m != 0; m &= m - 1)
        cut += 1.0 / (behind_[Lowest(m)] - 1.0);
      if (cut > 0) h[k++] = {(na + 1) / n, 1, pi * cut / known_b, kBehindCut, -1};
      h[k++] = {(na + 1) / n, 1, unseen_b * (1 - pi) * pmf, kBehindUnseen, -1};
      int matches = 0;
      for (uint64_t m = x.behind_known & same_b;
           m != 0 && matches < kShadowMatches; m &= m - 1, ++matches) {
        const int j = Lowest(m);
        const int r = Count(x.behind_known & Below(j));
        h[k++] = {(na + 1 + r) / n, (na + 2 + r) / n, 1 - pi, kBehindKnown, j};
      }
    }
    s.count[i] = k;
    double t = 0;
    double* w = s.weight[i];
    for (int q = 0; q < k; ++q) {
      w[q] = std::max(0.0, law.F(h[q].hi) - law.F(h[q].lo)) * h[q].size;
      t += w[q];
    }
    s.total[i] = t;
  };

  // Resampling leaves runs of equal particles: one of a run weighs the
  // decrease for all (the sums below take the same terms in the same
  // order either way).
  double ev_total[kLawShapes], ev_share[kLawShapes];
  int ev_from = -1;
  for (int i = 0; i < kShadowParticles; ++i) {
    const Particle& x = p_[i];
    if (i > 0 && SameQueue(x, p_[i - 1])) {
      s.count[i] = s.count[i - 1];
      std::memcpy(s.hyp[i], s.hyp[i - 1], sizeof(Hyp) * s.count[i]);
      std::memcpy(s.weight[i], s.weight[i - 1], sizeof(double) * s.count[i]);
      s.total[i] = s.total[i - 1];
    } else {
      build(x, i);
    }
    const int k = s.count[i];
    const Hyp* h = s.hyp[i];
    const double* w = s.weight[i];
    const double t = s.total[i];
    all += t;
    if (!(t > 0)) continue;
    double part = 0;
    for (int q = 0; q < k; ++q) {
      const double v = w[q] / t;
      switch (h[q].kind) {
        case kLumpCut:
        case kAheadCut:
        case kBehindCut:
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
    // The same decrease under every shape of the grid.
    if (i % kEvidenceStride == 0) {
      ++samples;
      if (ev_from < 0 || !SameQueue(x, p_[ev_from])) {
        ev_from = i;
        double ta[kLawShapes], f_hi[kLawShapes], f_lo[kLawShapes];
        for (int g = 0; g < kLawShapes; ++g) ev_total[g] = ta[g] = 0;
        for (int q = 0; q < k; ++q) {
          shapes.FAll(h[q].hi, f_hi);
          shapes.FAll(h[q].lo, f_lo);
          const bool ahead = IsAhead(h[q].kind);
          for (int g = 0; g < kLawShapes; ++g) {
            const double v = f_hi[g] - f_lo[g];
            const double vv = v > 0 ? v * h[q].size : 0;
            ev_total[g] += vv;
            if (ahead) ta[g] += vv;
          }
        }
        for (int g = 0; g < kLawShapes; ++g)
          ev_share[g] = ev_total[g] > 0 ? ta[g] / ev_total[g] : 0;
      }
      for (int g = 0; g < kLawShapes; ++g) {
        like[g] += ev_total[g];
        ahead_share[g] += ev_share[g];
      }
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
  double cum = s.total[0];
  int from = 0;
  const double start = Frac(off * 1.618033988749895) * step;
  for (int j = 0; j < kShadowParticles; ++j) {
    const double u = start + j * step;
    while (u > cum && from < kShadowParticles - 1) cum += s.total[++from];
    Particle& x = p_[j];
    x = s.before[from];
    const Hyp* h = s.hyp[from];
    const double* w = s.weight[from];
    double t = Frac(off + (j + 0.5) / kShadowParticles) * s.total[from];
    int q = 0;
    while (q < s.count[from] - 1 && t >= w[q]) {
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
      case kAheadKnown:
        x.ahead_known &= ~(uint64_t{1} << h[q].slot);
        x.ahead -= qty;
        break;
      case kBehindKnown:
        x.behind_known &= ~(uint64_t{1} << h[q].slot);
        break;
      case kBehindCut:
      case kBehindUnseen:
        break;
    }
    if (x.lump < 0) x.lump = 0;
    if (x.ahead < 0) x.ahead = 0;
  }

  if (samples > 0) {
    for (int g = 0; g < kLawShapes; ++g) {
      like[g] /= samples;
      const double pa = ahead_share[g] / samples;
      if (!filled_) {
        cut_mean_[g] += static_cast<float>(qty * pa);
        cut_var_[g] += static_cast<float>(static_cast<double>(qty) * qty *
                                          pa * (1 - pa));
      }
    }
    law.Observe(like);
    if (!filled_) ++cuts_;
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
