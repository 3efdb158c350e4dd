#include "host/geometry/turn_bound.h"

#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <array>
#include <cmath>

namespace host {
namespace {

// The rounding of the kernel's derivatives of order k over a span of
// length h, for poles as far as `scale` from the origin, is far below this
// share of scale / h^k; the bound is widened by it.
constexpr double kSlack = 1e-9;
// The highest degree read (a cubic's derivatives up to the third are one
// evaluation; higher degrees take one evaluation per order).
constexpr int kMostDegree = 9;

double binomial(int n, int k) {
  double b = 1;
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return b;
}

// The Bezier points over [a, a + h] of the polynomial whose Taylor
// coefficients at a are c[0..d].
void bezier_points(const gp_XYZ* c, int d, double h, gp_XYZ* out) {
  for (int j = 0; j <= d; ++j) {
    gp_XYZ b(0, 0, 0);
    double hk = 1;
    for (int k = 0; k <= j; ++k, hk *= h) b += c[k] * (binomial(j, k) / binomial(d, k) * hk);
    out[j] = b;
  }
}

}  // namespace

TurnBound::TurnBound(const Handle(Geom_Curve) & curve) {
  Handle(Geom_Curve) basis = curve;
  while (Handle(Geom_TrimmedCurve) trimmed = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = trimmed->BasisCurve();
  Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(basis);
  if (spline.IsNull() || spline->IsRational() || spline->IsPeriodic() || spline->Degree() < 2 ||
      spline->Degree() > kMostDegree)
    return;
  spline_ = spline;
  for (int i = 1; i <= spline->NbKnots(); ++i) {
    knots_.push_back(spline->Knot(i));
    // A knot as often as the degree leaves the curve's direction free to jump.
    rough_.push_back(i > 1 && i < spline->NbKnots() && spline->Multiplicity(i) >= spline->Degree());
  }
  for (int i = 1; i <= spline->NbPoles(); ++i) scale_ = std::max(scale_, spline->Pole(i).XYZ().Modulus());
}

std::optional<double> TurnBound::most_curvature(double u0, double u1) const {
  if (spline_.IsNull()) return std::nullopt;
  const double lo = std::min(u0, u1), hi = std::max(u0, u1);
  if (!(lo >= knots_.front()) || !(hi <= knots_.back())) return std::nullopt;
  const int p = spline_->Degree();
  double most = 0, least = HUGE_VAL, length = 0;
  bool read = false;
  // The spans the stretch runs over, each read on its own polynomial; at a
  // knot it ends or starts on, the span on either side.
  auto first = std::lower_bound(knots_.begin(), knots_.end(), lo);
  std::size_t k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(first - knots_.begin(), 1)) - 1;
  for (; k + 1 < knots_.size() && knots_[k] <= hi; ++k) {
    // A knot inside the stretch is a break of the samples: where it lies a
    // hair from an end, the samples between them read rounding as a turn.
    if (knots_[k] > lo && knots_[k] < hi) return std::nullopt;
    if (rough_[k] && knots_[k] >= lo) return std::nullopt;
    const double a = std::max(lo, knots_[k]), b = std::min(hi, knots_[k + 1]);
    if (b < a) continue;
    const double span = knots_[k + 1] - knots_[k];
    // Taylor coefficients at a of the first (c) and second (e) derivative.
    std::array<gp_XYZ, kMostDegree + 1> derivative{};
    const int from = static_cast<int>(k) + 1, to = from + 1;
    if (p == 3) {
      gp_Pnt point;
      gp_Vec d1, d2, d3;
      spline_->LocalD3(a, from, to, point, d1, d2, d3);
      derivative[1] = d1.XYZ(), derivative[2] = d2.XYZ(), derivative[3] = d3.XYZ();
    } else {
      for (int n = 1; n <= p; ++n) derivative[static_cast<std::size_t>(n)] = spline_->LocalDN(a, from, to, n).XYZ();
    }
    std::array<gp_XYZ, kMostDegree> c{}, e{};
    double factorial = 1;
    for (int n = 0; n < p; ++n) {
      if (n > 0) factorial *= n;
      c[static_cast<std::size_t>(n)] = derivative[static_cast<std::size_t>(n + 1)] / factorial;
      if (n < p - 1) e[static_cast<std::size_t>(n)] = derivative[static_cast<std::size_t>(n + 2)] / factorial;
    }
    std::array<gp_XYZ, kMostDegree> d1{}, d2{};
    bezier_points(c.data(), p - 1, b - a, d1.data());
    bezier_points(e.data(), p - 2, b - a, d2.data());
    const double slack1 = kSlack * p * scale_ / span, slack2 = kSlack * p * p * scale_ / (span * span);
    gp_XYZ sum1(0, 0, 0), sum2(0, 0, 0);
    double longest1 = 0, longest2 = 0;
    for (int j = 0; j < p; ++j) sum1 += d1[j], longest1 = std::max(longest1, d1[j].Modulus());
    for (int j = 0; j + 1 < p; ++j) sum2 += d2[j], longest2 = std::max(longest2, d2[j].Modulus());
    longest1 += slack1;
    longest2 += slack2;
    // How far the first derivative keeps from the origin, along its mean.
    if (!(sum1.Modulus() > 0)) return std::nullopt;
    const gp_XYZ along = sum1 / sum1.Modulus();
    double slowest = HUGE_VAL;
    for (int j = 0; j < p; ++j) slowest = std::min(slowest, d1[j].Dot(along));
    slowest -= slack1;
    if (!(slowest > 0)) return std::nullopt;
    // C' x C'' along the mean binormal: at least its least over the pairs
    // of points, as the weights of the two hulls multiply to a partition.
    const gp_XYZ binormal = sum1.Crossed(sum2);
    if (!(binormal.Modulus() > 0)) return std::nullopt;
    const gp_XYZ w = binormal / binormal.Modulus();
    // |C' x C''| at most the longest of the pairs' cross products, so the
    // second derivative's part along the curve (its change of speed) counts
    // for nothing.
    double turning = HUGE_VAL, crossing = 0;
    for (int i = 0; i < p; ++i)
      for (int j = 0; j + 1 < p; ++j) {
        const gp_XYZ x = d1[i].Crossed(d2[j]);
        turning = std::min(turning, x.Dot(w));
        crossing = std::max(crossing, x.Modulus());
      }
    const double rounding = slack1 * longest2 + slack2 * longest1;
    turning -= rounding;
    crossing += rounding;
    most = std::max(most, crossing / (slowest * slowest * slowest));
    least = std::min(least, std::max(turning, 0.0) / (longest1 * longest1 * longest1));
    length += (b - a) * longest1;
    read = true;
  }
  if (!read) return std::nullopt;
  // Between two samples the direction turns by at most most x length, over
  // a chord no shorter than cos(that) times the stretch: a chord's turn is
  // no tighter than cos(most x length) / most, which the guard keeps wider
  // than half the radius of the least curvature found at any sample.
  const double turn = most * length;
  if (!(turn < 1) || !(most <= 1.9 * least * std::cos(turn))) return std::nullopt;
  return most * (1 + kSlack);
}

}  // namespace host
