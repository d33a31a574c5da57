// Where in a queue cancellations strike, learned per instrument.
//
// A law is the share F(x) of cancellations that strike an order standing
// in the first x of its queue, counted in orders (x = 0 the head, 1 the
// back). It is a mixture over a fixed grid of shapes: Kumaraswamy
// distributions 1 - (1 - x^a)^b for a in 1/8..8 and b in 1/8..64, each
// blended with a little of the uniform law so that no shape rules a
// position out. The head (large b), the back (small b or large a) and the
// uniform law (a = b = 1) all lie on the grid.
//
// Each instrument keeps the likelihood of what it has seen under every
// shape; its law is that likelihood times a prior shared by the whole
// market (EstimatePrior), which is itself refit now and then from the
// instruments' laws. So an instrument with little evidence follows the
// market, and one with much follows its own.
#pragma once

#include <cstdint>

#include "base/Capacity.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sha::est {

// A tabulated law at x, linear between its kLawTable + 1 points; inline, as
// a cancellation looks a few thousand up.
inline double LawLookup(const float* t, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double p = x * kLawTable;
  int k = static_cast<int>(p);
  if (k >= kLawTable) k = kLawTable - 1;
  return t[k] + (t[k + 1] - t[k]) * (p - k);
}

// The grid of shapes, tabulated once at kLawTable + 1 points.
class LawShapes {
 public:
  static const LawShapes& Get();
  double F(int shape, double x) const { return LawLookup(f_[shape], x); }
  // into[g] += w * (F(g, hi) - F(g, lo)) for every shape g (nothing where
  // that is not positive), with the very values F gives, in one pass.
  void AddSpan(double lo, double hi, double w, double* into) const {
    const float *lo0, *lo1, *hi0, *hi1;
    double lo_frac, hi_frac;
    Row(lo, &lo0, &lo1, &lo_frac);
    Row(hi, &hi0, &hi1, &hi_frac);
    for (int g = 0; g < kLawShapes; ++g) {
      const double v = (hi0[g] + (hi1[g] - hi0[g]) * hi_frac) -
                       (lo0[g] + (lo1[g] - lo0[g]) * lo_frac);
      into[g] += v > 0 ? v * w : 0;
    }
  }
  // AddSpan, two shapes at a time where the target has SSE2, from the
  // table's rows as doubles and the steps between them as AddSpan takes
  // them (float differences): each shape takes the very operations of
  // AddSpan, in the same order.
  void AddSpanWide(double lo, double hi, double w, double* into) const {
#if defined(__SSE2__)
    const double *lo0, *lo_step, *hi0, *hi_step;
    double lo_frac, hi_frac;
    WideRow(lo, &lo0, &lo_step, &lo_frac);
    WideRow(hi, &hi0, &hi_step, &hi_frac);
    const __m128d lf = _mm_set1_pd(lo_frac), hf = _mm_set1_pd(hi_frac);
    const __m128d wide_w = _mm_set1_pd(w), zero = _mm_setzero_pd();
    int g = 0;
    for (; g + 2 <= kLawShapes; g += 2) {
      const __m128d hv = _mm_add_pd(
          _mm_loadu_pd(hi0 + g), _mm_mul_pd(_mm_loadu_pd(hi_step + g), hf));
      const __m128d lv = _mm_add_pd(
          _mm_loadu_pd(lo0 + g), _mm_mul_pd(_mm_loadu_pd(lo_step + g), lf));
      const __m128d v = _mm_sub_pd(hv, lv);
      const __m128d add =
          _mm_and_pd(_mm_cmpgt_pd(v, zero), _mm_mul_pd(v, wide_w));
      _mm_storeu_pd(into + g, _mm_add_pd(_mm_loadu_pd(into + g), add));
    }
    for (; g < kLawShapes; ++g) {
      const double v = (hi0[g] + hi_step[g] * hi_frac) -
                       (lo0[g] + lo_step[g] * lo_frac);
      into[g] += v > 0 ? v * w : 0;
    }
#else
    AddSpan(lo, hi, w, into);
#endif
  }
  double Mean(int shape) const { return mean_[shape]; }
  const float* Table(int shape) const { return f_[shape]; }

 private:
  LawShapes();
  // The two rows of the point table around x and the share between them;
  // the end rows, which hold exactly 0 and 1, at and beyond the ends.
  void Row(double x, const float** a, const float** b, double* frac) const {
    if (x <= 0 || x >= 1) {
      *a = *b = by_point_[x <= 0 ? 0 : kLawTable];
      *frac = 0;
      return;
    }
    const double p = x * kLawTable;
    int k = static_cast<int>(p);
    if (k >= kLawTable) k = kLawTable - 1;
    *a = by_point_[k];
    *b = by_point_[k + 1];
    *frac = p - k;
  }
  // Row's rows for AddSpanWide: the row at or below x, the step to the
  // next (the last step row, all zero, at and beyond the ends).
  void WideRow(double x, const double** a, const double** step,
               double* frac) const {
    if (x <= 0 || x >= 1) {
      *a = wide_[x <= 0 ? 0 : kLawTable];
      *step = step_[kLawTable];
      *frac = 0;
      return;
    }
    const double p = x * kLawTable;
    int k = static_cast<int>(p);
    if (k >= kLawTable) k = kLawTable - 1;
    *a = wide_[k];
    *step = step_[k];
    *frac = p - k;
  }
  float f_[kLawShapes][kLawTable + 1];
  float by_point_[kLawTable + 1][kLawShapes];  // f_ transposed
  double wide_[kLawTable + 1][kLawShapes];     // by_point_ as doubles
  // step_[k][g] = by_point_[k + 1][g] - by_point_[k][g], in float; the
  // last row 0.
  double step_[kLawTable + 1][kLawShapes];
  double mean_[kLawShapes];
};

// The market's prior over the shapes.
struct LawPrior {
  LawPrior();
  double w[kLawShapes];
  uint32_t version = 0;  // raised at every refit
};

class CancelLaw {
 public:
  CancelLaw();
  // Multiplies in the likelihood of one observation under each shape.
  void Observe(const double* likelihood);
  // Brings the mixture up to date when the prior or enough evidence
  // changed; cheap otherwise.
  void Refresh(const LawPrior& prior);
  // Share of cancellations striking below x, as of the last Refresh.
  double F(double x) const { return LawLookup(mix_, x); }
  // Mean position of a cancellation, 0 at the head, 1 at the back.
  double BackShare() const;
  // Posterior weights of the shapes for a prior.
  void Posterior(const LawPrior& prior, double* out) const;
  int evidence() const { return evidence_; }

 private:
  double like_[kLawShapes];
  double post_[kLawShapes];
  float mix_[kLawTable + 1];
  uint32_t prior_version_ = 0xFFFFFFFFu;
  int unrefreshed_ = 0;  // observations since the last refresh
  int evidence_ = 0;
};

// Refits the prior as the mean posterior of the instruments that have seen
// at least a few observations, with a little of the uniform weight kept.
void RefitPrior(LawPrior* prior, CancelLaw* const* laws, int count);

}  // namespace sha::est
