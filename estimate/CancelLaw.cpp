#include "estimate/CancelLaw.h"

#include <cmath>

namespace sha::est {
namespace {

constexpr double kShapeA[kLawShapesA] = {0.125, 0.25, 0.5, 1, 2, 4, 8};
constexpr double kShapeB[kLawShapesB] = {0.125, 0.25, 0.5, 1, 2,
                                         4,     8,    16,  64};
static_assert(kLawShapesA * kLawShapesB == kLawShapes, "grid size");

// No shape may rule a position out: one wrong shape would otherwise make a
// single surprising cancellation impossible, and its likelihood zero.
constexpr double kUniformBlend = 0.05;

// The mixture is rebuilt after this many observations, or at once when the
// prior moved. Each observation is an order's first execution, rare enough
// to rebuild at every one.
constexpr int kRefreshEvery = 1;

// Likelihoods are kept relative to the largest; below this a shape is as
// good as excluded but may still come back.
constexpr double kLikelihoodFloor = 1e-200;

// The prior keeps this share of the uniform weight, so no shape vanishes
// from the market however the instruments agree.
constexpr double kPriorFloorShare = 0.02;
constexpr int kPriorMinEvidence = 3;

}  // namespace

LawShapes::LawShapes() {
  for (int i = 0; i < kLawShapesA; ++i) {
    for (int j = 0; j < kLawShapesB; ++j) {
      const int g = i * kLawShapesB + j;
      for (int k = 0; k <= kLawTable; ++k) {
        const double x = static_cast<double>(k) / kLawTable;
        const double v = 1 - std::pow(1 - std::pow(x, kShapeA[i]), kShapeB[j]);
        f_[g][k] =
            static_cast<float>((1 - kUniformBlend) * v + kUniformBlend * x);
      }
      for (int k = 0; k <= kLawTable; ++k) by_point_[k][g] = f_[g][k];
      for (int k = 0; k <= kLawTable; ++k) {
        wide_[k][g] = f_[g][k];
        const float step = k < kLawTable ? f_[g][k + 1] - f_[g][k] : 0.0f;
        step_[k][g] = step;
      }
      // Mean position = the integral of 1 - F, by the trapezoid rule.
      double m = 0;
      for (int k = 0; k < kLawTable; ++k)
        m += 1 - 0.5 * (static_cast<double>(f_[g][k]) + f_[g][k + 1]);
      mean_[g] = m / kLawTable;
    }
  }
}

const LawShapes& LawShapes::Get() {
  static const LawShapes shapes;
  return shapes;
}

LawPrior::LawPrior() {
  for (double& v : w) v = 1.0 / kLawShapes;
}

CancelLaw::CancelLaw() {
  for (double& v : like_) v = 1;
  for (double& v : post_) v = 1.0 / kLawShapes;
  for (int k = 0; k <= kLawTable; ++k)
    mix_[k] = static_cast<float>(static_cast<double>(k) / kLawTable);
}

void CancelLaw::Observe(const double* likelihood) {
  double top = 0;
  for (int g = 0; g < kLawShapes; ++g) {
    const double v = like_[g] * likelihood[g];
    like_[g] = std::isfinite(v) ? v : 0;
    if (like_[g] > top) top = like_[g];
  }
  if (!(top > 0)) {
    // Nothing fits any more: start again rather than divide by zero.
    for (double& v : like_) v = 1;
  } else {
    for (double& v : like_) {
      v /= top;
      if (v < kLikelihoodFloor) v = kLikelihoodFloor;
    }
  }
  ++unrefreshed_;
  ++evidence_;
}

void CancelLaw::Posterior(const LawPrior& prior, double* out) const {
  double total = 0;
  for (int g = 0; g < kLawShapes; ++g) total += out[g] = prior.w[g] * like_[g];
  for (int g = 0; g < kLawShapes; ++g)
    out[g] = total > 0 ? out[g] / total : 1.0 / kLawShapes;
}

void CancelLaw::Refresh(const LawPrior& prior) {
  if (prior.version == prior_version_ && unrefreshed_ < kRefreshEvery) return;
  Posterior(prior, post_);
  const LawShapes& shapes = LawShapes::Get();
  double mix[kLawTable + 1] = {};
  for (int g = 0; g < kLawShapes; ++g) {
    if (post_[g] < 1e-12) continue;
    const float* t = shapes.Table(g);
    for (int k = 0; k <= kLawTable; ++k) mix[k] += post_[g] * t[k];
  }
  for (int k = 0; k <= kLawTable; ++k) mix_[k] = static_cast<float>(mix[k]);
  prior_version_ = prior.version;
  unrefreshed_ = 0;
}

double CancelLaw::BackShare() const {
  const LawShapes& shapes = LawShapes::Get();
  double s = 0;
  for (int g = 0; g < kLawShapes; ++g) s += post_[g] * shapes.Mean(g);
  return s;
}

void RefitPrior(LawPrior* prior, CancelLaw* const* laws, int count) {
  double sum[kLawShapes] = {};
  int used = 0;
  double post[kLawShapes];
  for (int i = 0; i < count; ++i) {
    if (laws[i] == nullptr || laws[i]->evidence() < kPriorMinEvidence)
      continue;
    laws[i]->Posterior(*prior, post);
    for (int g = 0; g < kLawShapes; ++g) sum[g] += post[g];
    ++used;
  }
  if (used == 0) return;
  for (int g = 0; g < kLawShapes; ++g) {
    prior->w[g] = (1 - kPriorFloorShare) * sum[g] / used +
                  kPriorFloorShare / kLawShapes;
  }
  ++prior->version;
}

}  // namespace sha::est
