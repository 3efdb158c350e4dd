#include "host/geometry/curve_fillet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <Geom_BSplineCurve.hxx>

#include "host/plugin/geometry_limits.h"
#include "host/plugin/number_text.h"

namespace host {
namespace {

double angle_between(const gp_Vec& a, const gp_Vec& b) { return std::atan2(a.Crossed(b).Magnitude(), a.Dot(b)); }

// One edge's side of the corner, in the edge's fraction t (0 start, 1 end).
struct Side {
  const Edge* edge;
  bool corner_at_end;
  double sign;  // turns the edge's direction into the direction of travel through the corner
  // How far from the origin the curve's poles lie (0 for a line or arc):
  // a spline's point is summed from its poles, and is known no closer than
  // their rounding, however near the origin it lies.
  double pole_extent = 0;
  // The edge's length, measured once: a curve's is an integration, and the
  // solver's steps ask for it at every iteration.
  double length = 0;
  gp_Pnt point(double t) const { return edge->point_at_fraction(t); }
  gp_Vec direction(double t) const {
    gp_Vec v = edge->velocity_at_fraction(t);
    double m = v.Magnitude();
    return m > 0 ? v * (sign / m) : v;
  }
  double corner_t() const { return corner_at_end ? 1.0 : 0.0; }
  // The fraction of the edge that remains when trimmed at t (negative: the
  // trim point lies beyond the far end).
  double remaining(double t) const { return corner_at_end ? t : 1.0 - t; }
  double parameter(double t) const { return edge->s_start() + t * (edge->s_end() - edge->s_start()); }
  // On a line, from the corner's own parameter and the line's own direction:
  // what the bend makes there does not hang on how far the edge's other end
  // was trimmed before (by the bend at that end, made earlier or later).
  double corner_parameter() const { return corner_at_end ? edge->s_end() : edge->s_start(); }
  double line_sense() const { return edge->s_end() < edge->s_start() ? -1.0 : 1.0; }
  // The parameter need back from the corner, into the edge.
  double line_parameter(double need) const {
    return corner_parameter() + (corner_at_end ? -1.0 : 1.0) * line_sense() * need;
  }
  gp_Vec line_direction() const {
    gp_Vec d = edge->curve()->derivative(corner_parameter());
    double m = d.Magnitude();
    return m > 0 ? d * (sign * line_sense() / m) : d;
  }
};

struct Residual {
  double f1, f2;
  double norm() const { return std::hypot(f1, f2); }
};

// The two conditions of a circular arc from P1 (tangent T1) to P2 (tangent
// T2): the chord makes equal angles with both tangents, and its length is
// 2 r sin(theta / 2) for the turn angle theta.
Residual residual(const Side& a, const Side& b, double t1, double t2, double r) {
  gp_Vec d(a.point(t1), b.point(t2));
  gp_Vec T1 = a.direction(t1), T2 = b.direction(t2);
  double theta = angle_between(T1, T2);
  return {d.Dot(T1) - d.Dot(T2), d.Magnitude() - 2.0 * r * std::sin(theta / 2.0)};
}

// The step of the finite differences along a side, in its fraction.
double difference_step(const Side& s, double r) {
  const double length = s.length;
  return length > 1.0e4 * r ? 1.0e-6 * (1.0e4 * r / length) : 1.0e-6;
}

// Newton's method on (t1, t2) with a finite-difference Jacobian and step
// halving; bounded, so it cannot hang. The touch points are found as exactly
// as the arithmetic allows (a residual a few hundred times its rounding at
// the corner's coordinates): near a radius where the fillet ceases to exist
// (its two touch points' solutions meet) no radius beyond it passes for one
// by the tolerance, and what a radius gives does not hang on how near the
// start was.
bool solve(const Side& a, const Side& b, double r, double& t1, double& t2) {
  const gp_Pnt corner = a.point(a.corner_t());
  const double scale = std::max(
      {1.0, r, std::abs(corner.X()), std::abs(corner.Y()), std::abs(corner.Z()), a.pole_extent, b.pole_extent});
  const double tolerance = 1.0e-13 * scale;
  Residual f = residual(a, b, t1, t2, r);
  for (int iteration = 0; iteration < 64; ++iteration) {
    if (f.norm() < tolerance) return true;
    // Central differences: near where the fillet ceases to exist the
    // Jacobian nearly vanishes, and a one-sided difference's error would
    // move that radius with the edge's parameter scale. The difference
    // steps a millionth of the edge, or of ten thousand times the radius
    // where the edge is longer: along an edge far longer than the fillet a
    // millionth of it would step past the chord between the touch points.
    const double h1 = difference_step(a, r), h2 = difference_step(b, r);
    Residual fa = residual(a, b, t1 + h1, t2, r), fb = residual(a, b, t1, t2 + h2, r);
    Residual ga = residual(a, b, t1 - h1, t2, r), gb = residual(a, b, t1, t2 - h2, r);
    double j11 = (fa.f1 - ga.f1) / (2 * h1), j21 = (fa.f2 - ga.f2) / (2 * h1);
    double j12 = (fb.f1 - gb.f1) / (2 * h2), j22 = (fb.f2 - gb.f2) / (2 * h2);
    double det = j11 * j22 - j12 * j21;
    if (!std::isfinite(det) || std::abs(det) < 1e-300) return false;
    double d1 = (f.f1 * j22 - f.f2 * j12) / det, d2 = (j11 * f.f2 - j21 * f.f1) / det;
    double step = 1.0;
    bool moved = false;
    for (int halving = 0; halving < 30; ++halving, step /= 2) {
      double n1 = std::clamp(t1 - step * d1, -2.0, 3.0), n2 = std::clamp(t2 - step * d2, -2.0, 3.0);
      Residual g = residual(a, b, n1, n2, r);
      if (g.norm() < f.norm()) {
        t1 = n1, t2 = n2, f = g;
        moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  return f.norm() < tolerance;
}

// The touch points of the fillet that rounds this corner, followed as its
// radius grows from a hair: a walk up the radii (from one whose trim is a
// thousandth of the shorter edge), each step solved from the point below
// and kept where it converges near where it started, the step shortened
// where it does not and lengthened again after two that do. The walk hangs
// only on the corner, never on the radius asked: the fillet of a radius is
// solved from the highest point of the walk below it, so every radius tried
// at a corner answers as it would alone, and the fillet found is the one
// that rounds the corner, never another circle the two conditions also
// admit further along a curve. Where the walk cannot go on (the fillet
// ceases to exist, or turns back on its radii), no larger radius is found.
class Branch {
 public:
  Branch(const Side& a, const Side& b, double theta0) : a_(a), b_(b), per_radius_(std::tan(theta0 / 2.0)) {
    const double shorter = std::min(a.length, b.length);
    base_ = per_radius_ > 0 ? 1.0e-3 * shorter / per_radius_ : 0;
  }
  // The fractions of the touch points for radius r; false where the branch
  // does not reach it.
  bool at(double r, double& t1, double& t2) {
    // The base is settled first: what a radius answers does not hang on
    // which radii were asked before it.
    const bool started = start();
    if (!(r > base_) || !std::isfinite(r)) {
      guess(r, t1, t2);
      return solve(a_, b_, r, t1, t2);
    }
    if (!started) return false;
    while (!ended_ && walk_.back().r < r) extend();
    // The highest point of the walk at or below r.
    std::size_t below = walk_.size() - 1;
    while (below > 0 && walk_[below].r > r) --below;
    if (walk_[below].r == r) {
      t1 = walk_[below].t1, t2 = walk_[below].t2;
      return true;
    }
    if (walk_[below].r > r) return false;
    // Past the walk's end by more than its finest step: the fillet ceased
    // to exist below r.
    if (ended_ && below + 1 == walk_.size() && r > walk_[below].r * (1 + std::ldexp(kStep, -kFinest))) return false;
    // From there to r; where that step does not converge, by halves of what
    // is left, each from the last point reached (near where the fillet
    // ceases to exist the touch points move as the root of the radius left,
    // and a long step's guess lands beyond it). Every radius below where the
    // fillet ceases is reached so; the steps hang on the walk alone.
    Point from = walk_[below], before = below > 0 ? walk_[below - 1] : Point{0, 0, 0};
    bool trend = below > 0;
    double to = r;
    for (int tries = 0; tries < 4 * kFinest; ++tries) {
      Point found{};
      if (step(from, trend ? &before : nullptr, to, found)) {
        if (to == r) {
          t1 = found.t1, t2 = found.t2;
          return true;
        }
        before = from, from = found, trend = true;
        to = r;
        continue;
      }
      const double half = from.r + (to - from.r) / 2;
      if (!(half > from.r) || !(half < to)) return false;
      to = half;
    }
    return false;
  }

  // The radii of the walk from its base up: to where it ends, where a
  // touch point lies beyond its edge's far end (the edge is shorter than
  // the trim: no larger radius on the walk fits), or the modeler's extent;
  // at most kMostPoints of them. They hang on the corner alone.
  std::vector<double> radii() {
    std::vector<double> out;
    if (!start()) return out;
    while (!ended_ && walk_.size() < kMostPoints && !beyond(walk_.back()) && walk_.back().r < kWorkingExtent) extend();
    for (const Point& p : walk_) out.push_back(p.r);
    return out;
  }
  // The radius the walk starts from (its first point, where one was found).
  double base() {
    start();
    return base_;
  }
  // The first step a quarter of the radius.
  static constexpr double kStep = 0.25;

 private:
  struct Point {
    double r, t1, t2;
  };
  static constexpr std::size_t kMostPoints = 4000;
  // The first step (kStep) shortened by halves down to a 2^-44th of it,
  // below which the walk ends.
  static constexpr int kFinest = 44;
  // The most halvings of the base looking for the walk's first point.
  static constexpr int kBaseHalvings = 20;
  // The most a step moves a touch point along its edge (a fraction of it).
  static constexpr double kMove = 0.05;

  // The walk's first point, at its base; false where none is found there.
  // Where the corner hardly turns, the base (whose trim is a thousandth of
  // the shorter edge) is a wide radius, and beside a curve the fillet may
  // cease to exist below it (the two conditions met there only by a circle
  // touching an edge behind the corner, on its continuation): the base is
  // halved until a fillet touching both edges on their side of the corner
  // is found there (down to a millionth of it), so that the walk starts
  // below the radii that fit. Where none is found, the base stays as it was.
  bool start() {
    if (!walk_.empty()) return true;
    if (tried_start_) return false;
    tried_start_ = true;
    const double first_base = base_;
    for (int halving = 0; halving <= kBaseHalvings && base_ > 0; ++halving, base_ /= 2) {
      Point first{base_, 0, 0};
      guess(base_, first.t1, first.t2);
      if (solve(a_, b_, base_, first.t1, first.t2) && !behind(first)) {
        walk_.push_back(first);
        return true;
      }
    }
    base_ = first_base;
    return false;
  }
  bool beyond(const Point& p) const { return a_.remaining(p.t1) < 0 || b_.remaining(p.t2) < 0; }
  bool behind(const Point& p) const { return a_.remaining(p.t1) > 1 + 1e-9 || b_.remaining(p.t2) > 1 + 1e-9; }
  // The fillet of the corner's tangent lines.
  void guess(double r, double& t1, double& t2) const {
    const double need = r * per_radius_;
    t1 = a_.corner_t() + (a_.corner_at_end ? -1.0 : 1.0) * need / a_.length;
    t2 = b_.corner_t() + (b_.corner_at_end ? -1.0 : 1.0) * need / b_.length;
  }
  // One step of the walk from its highest point.
  void extend() {
    const Point& from = walk_.back();
    const double r = from.r * (1 + std::ldexp(kStep, -level_));
    Point next{};
    if (!(r > from.r) || !step(from, walk_.size() > 1 ? &walk_[walk_.size() - 2] : nullptr, r, next)) {
      streak_ = 0;
      if (++level_ > kFinest) ended_ = true;
      return;
    }
    walk_.push_back(next);
    if (++streak_ >= 2 && level_ > 0) --level_, streak_ = 0;
  }
  // From a point of the walk (and the one below it, for the trend) to
  // radius r: converged near where it started.
  bool step(const Point& from, const Point* before, double r, Point& out) const {
    out = {r, from.t1, from.t2};
    const bool trend = before && from.r > before->r;
    if (trend) {
      const double f = (r - from.r) / (from.r - before->r);
      out.t1 = std::clamp(from.t1 + f * (from.t1 - before->t1), -2.0, 3.0);
      out.t2 = std::clamp(from.t2 + f * (from.t2 - before->t2), -2.0, 3.0);
    }
    const double guess1 = out.t1, guess2 = out.t2;
    if (!solve(a_, b_, r, out.t1, out.t2) || std::abs(out.t1 - from.t1) > kMove || std::abs(out.t2 - from.t2) > kMove)
      return false;
    if (!trend) return true;
    // Converged near the trend's guess, not on another solution of the two
    // conditions nearby (past the corner on a curve's continuation, where
    // two of them lie a few hundredths of the edge apart): the correction is
    // at most twice the move the trend guessed (up to where the fillet
    // ceases to exist, the touch points move as the root of the radius
    // left, and a step to there corrects the guess by about 1.4 times its
    // move), or a millionth of the edge: near where the fillet ceases to
    // exist the touch points are found only that closely (the conditions
    // hardly change across the solutions there), and a tighter bound would
    // end the walk short of there, by as much as the walk's first radius
    // (the edges' lengths, trimmed by the bends beside) happened to leave;
    // the false solutions lie hundredths away.
    const double guessed = std::hypot(guess1 - from.t1, guess2 - from.t2);
    return std::hypot(out.t1 - guess1, out.t2 - guess2) <= std::max(2 * guessed, 1e-6);
  }

  Side a_, b_;
  double per_radius_;
  double base_ = 0;
  std::vector<Point> walk_;
  int level_ = 0;   // the step now taken: kStep / 2^level of the radius
  int streak_ = 0;  // steps taken at that length
  bool ended_ = false;
  bool tried_start_ = false;
};

// The points of an edge within reach of the corner, sampled from the corner
// out, with the edge's direction of travel at each: f(point, direction,
// parameter) for each.
template <typename F>
void near_corner(const Side& s, const gp_Pnt& corner, double reach, F f) {
  double length = s.length;
  double span = length > 0 ? std::min(1.0, 2.0 * reach / length) : 1.0;
  for (int k = 0; k <= 64; ++k) {
    double t = s.corner_t() + (s.corner_at_end ? -1.0 : 1.0) * span * k / 64;
    gp_Pnt p = s.point(t);
    if (k > 0 && p.Distance(corner) > reach) break;
    f(p, s.direction(t), s.parameter(t));
  }
}

// The tightest radius a curved edge turns at within reach of the corner
// (infinite for a line): from the corner out to the last sample of
// near_corner within reach.
double tightest_radius(const Side& s, const gp_Pnt& corner, double reach) {
  double last = s.parameter(s.corner_t());
  near_corner(s, corner, reach, [&](const gp_Pnt&, const gp_Vec&, double parameter) { last = parameter; });
  return tightest_turn(*s.edge->curve(), s.parameter(s.corner_t()), last).radius;
}

// Whether the edge leaves the plane through the corner with normal n
// within reach of the corner: a point off it by more than the resolution,
// or a direction out of it by more than the twist tolerance allows.
bool leaves_plane(const Side& s, const gp_Pnt& corner, const gp_Vec& n, double reach) {
  bool leaves = false;
  near_corner(s, corner, reach, [&](const gp_Pnt& p, const gp_Vec& d, double) {
    leaves = leaves || std::abs(gp_Vec(corner, p).Dot(n)) > 10 * kResolution ||
             std::abs(d.Dot(n)) > std::sin(kFilletTwistTolerance / 4);
  });
  return leaves;
}

FilletRefusal last_refusal;
int g_fits_unsought = 0;

// The two sides of the corner and the angle it turns by at the corner.
struct CornerSides {
  Side a, b;
  bool straight;
  gp_Vec t1, t2;
  double theta0;
};
CornerSides corner_sides(const FilletSetup& setup);

EdgePtr make_fillet(WireBody& body, const FilletSetup& setup, double asked_radius, bool trial,
                    Branch* branch = nullptr);

// The radii that fit the corner, tried as the fillet itself would be made
// (the body unchanged): the largest of the range that fits from the
// smallest radii up (0 where none was found), and whether a radius above
// it fits too. Found the same whatever radius was asked: each radius of
// the fillet's walk up its radii is tried from the walk's base up to the
// first that does not fit, and the boundary between it and the one below
// is found by halving; the walk's radii above it are tried too.
struct Fitting {
  double largest = 0;
  bool above = false;
};
inline constexpr int kMostCleanTrials = 2000;
// The most radii tried below the walk's base (each the walk's first step
// below the one before): down to about a millionth of it.
inline constexpr int kMostBelowBase = 62;
Fitting largest_fitting(WireBody& body, const FilletSetup& setup) {
  const CornerSides sides = corner_sides(setup);
  Branch branch(sides.a, sides.b, sides.theta0);
  auto fits = [&](double r) {
    try {
      make_fillet(body, setup, r, true, &branch);
      return true;
    } catch (const FilletError&) {
      return false;
    }
  };
  const std::vector<double> radii = branch.radii();
  std::size_t first = 0;
  while (first < radii.size() && fits(radii[first])) ++first;
  Fitting out;
  for (std::size_t k = first + 1; k < radii.size() && !out.above; ++k) out.above = fits(radii[k]);
  double lo = 0, hi = 0;
  if (first > 0) {
    lo = radii[first - 1];
    hi = first < radii.size() ? radii[first] : lo * (1 + Branch::kStep);
  } else {
    // The walk's base does not fit (or no walk starts): the radii below it
    // are tried too, by the walk's first step down to a millionth of it,
    // and the boundary is found above the first that fits.
    hi = radii.empty() ? branch.base() : radii.front();
    for (int k = 0; k < kMostBelowBase && !(lo > 0); ++k) {
      const double below = hi / (1 + Branch::kStep);
      if (fits(below))
        lo = below;
      else
        hi = below;
    }
    if (!(lo > 0)) return {};
  }
  if (first > 0 && first == radii.size() && fits(hi)) {
    out.largest = hi;
    return out;
  }
  for (int step = 0; step < 60 && hi - lo > kFilletSearchWidth; ++step) {
    const double mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  // The trials stop a hair below a round boundary (9.9999999994 for 10):
  // the radius between the last two with the fewest decimal places is
  // answered where it fits too.
  out.largest = lo;
  for (int places = 0; places <= 10; ++places) {
    const double scale = std::pow(10.0, places);
    const double round = std::floor(hi * scale) / scale;
    if (round > lo && round < hi) {
      if (fits(round)) out.largest = round;
      break;
    }
  }
  // Where the fillet ceases to exist its touch points' solutions meet, and
  // just below that radius a radius may fit or not by a hair's arithmetic:
  // the radius answered is one below which every radius tried fits too,
  // from a hundredth of a billionth of it below (where a person's radius
  // written at its last place lies) to four hundredths of a millionth;
  // where that had to go below a radius that fits, it is one that fits,
  // not the largest.
  const double scale = std::max(1.0, out.largest);
  std::vector<double> offsets;
  for (int k = 1; k <= 30; ++k) offsets.push_back(k * 1e-11 * scale);
  for (int k = 1; k <= 40; ++k) offsets.push_back(k * 1e-9 * scale);
  double clean = out.largest;  // fits
  double fitted = clean;       // the last radius found to fit
  int tried = 0;
  for (std::size_t k = 0; k < offsets.size() && tried < kMostCleanTrials; ++k, ++tried) {
    if (fits(clean - offsets[k])) continue;
    // The next candidate: the first radius below the one refused that fits.
    out.above = true;
    clean -= offsets[k] + offsets.front();
    for (; tried < kMostCleanTrials && clean > 0 && !fits(clean); ++tried) clean -= offsets.front();
    if (clean > 0 && tried < kMostCleanTrials) fitted = clean;
    k = static_cast<std::size_t>(-1);
  }
  // Where no such radius was found in as many trials, the last radius found
  // to fit is answered: one that fits, not the largest (a radius refused
  // lies above it), never none.
  out.largest = tried >= kMostCleanTrials || !(clean > 0) ? fitted : clean;
  return out;
}

}  // namespace

FitsUnsought::FitsUnsought() { ++g_fits_unsought; }
FitsUnsought::~FitsUnsought() { --g_fits_unsought; }
bool fits_unsought() { return g_fits_unsought != 0; }

const FilletRefusal& last_fillet_refusal() { return last_refusal; }
void set_last_fillet_refusal(const FilletRefusal& refusal) { last_refusal = refusal; }

std::optional<FilletSetup> fillet_setup(const EdgePtr& first, const EdgePtr& second, const gp_Pnt& corner,
                                        const gp_Pnt& pick1, const gp_Pnt& pick2) {
  if (!first || !second || first == second || !first->has_curve() || !second->has_curve()) return std::nullopt;
  auto corner_end = [&](const Edge& e, const gp_Pnt& pick) -> std::optional<bool> {
    bool at_start = e.start()->position().Distance(corner) <= 10 * kResolution;
    bool at_end = e.end()->position().Distance(corner) <= 10 * kResolution;
    if (at_start && at_end) {
      // A closed edge: the corner is at the end farther from the pick.
      double s = e.curve()->relax_parameter(pick);
      return std::abs(s - e.s_start()) < std::abs(s - e.s_end());
    }
    if (at_start || at_end) return at_end;
    return std::nullopt;
  };
  std::optional<bool> a = corner_end(*first, pick1), b = corner_end(*second, pick2);
  if (!a || !b) return std::nullopt;
  return FilletSetup{first, second, *a, *b, corner};
}

EdgePtr fillet_create(WireBody& body, const FilletSetup& setup, double radius) {
  return make_fillet(body, setup, radius, false);
}

namespace {

double pole_extent(const Edge& edge) {
  double most = 0;
  if (Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(edge.curve()->geom()))
    for (int i = 1; i <= spline->NbPoles(); ++i) {
      const gp_Pnt p = spline->Pole(i);
      most = std::max({most, std::abs(p.X()), std::abs(p.Y()), std::abs(p.Z())});
    }
  return most;
}

CornerSides corner_sides(const FilletSetup& setup) {
  Side a{setup.first.get(), setup.first_corner_at_end, setup.first_corner_at_end ? 1.0 : -1.0,
         pole_extent(*setup.first), setup.first->length()};
  Side b{setup.second.get(), setup.second_corner_at_end, setup.second_corner_at_end ? -1.0 : 1.0,
         pole_extent(*setup.second), setup.second->length()};
  // Two straight edges: the tangent lines' fillet is the fillet, in closed
  // form; anything curved is solved for from there.
  const bool straight = a.edge->curve()->kind() == CurveKind::line && b.edge->curve()->kind() == CurveKind::line;
  const gp_Vec t1 = straight ? a.line_direction() : a.direction(a.corner_t());
  const gp_Vec t2 = straight ? b.line_direction() : b.direction(b.corner_t());
  return {a, b, straight, t1, t2, angle_between(t1, t2)};
}

// The fillet, or with trial only whether it fits: nullptr, the body
// unchanged. Beside a curve the fillet is the one branch (given, or made
// here) finds.
EdgePtr make_fillet(WireBody& body, const FilletSetup& setup, double asked_radius, bool trial, Branch* branch) {
  double radius = asked_radius;
  // The texts of a refusal, made only when one is given.
  auto where_text = [&] { return " at " + describe_point(setup.corner); };
  using Why = FilletRefusal::Why;
  auto refuse = [&](const std::string& text, FilletRefusal why) -> FilletError {
    why.radius = radius;
    return FilletError(text, why);
  };
  if (!(radius > kResolution))
    throw refuse("the fillet radius" + where_text() + " must be positive, not " + number_as_typed(radius), {});
  if (!body.contains(*setup.first) || !body.contains(*setup.second))
    throw refuse("the edges to fillet" + where_text() + " do not belong to the body", {});
  const CornerSides sides = corner_sides(setup);
  const Side &a = sides.a, &b = sides.b;
  const bool straight = sides.straight;
  const gp_Vec &corner_t1 = sides.t1, &corner_t2 = sides.t2;
  const double theta0 = sides.theta0;
  if (theta0 < 1.0e-7) throw refuse("the edges are tangent" + where_text() + "; there is no corner to round", {});
  if (theta0 > M_PI - 1.0e-7) throw refuse("the path reverses" + where_text() + "; no fillet can round it", {});

  // Start from the fillet of the corner's tangent lines.
  double need = radius * std::tan(theta0 / 2.0);
  double l1 = a.length, l2 = b.length;
  double t1 = a.corner_t() + (a.corner_at_end ? -1.0 : 1.0) * need / l1;
  double t2 = b.corner_t() + (b.corner_at_end ? -1.0 : 1.0) * need / l2;
  if (straight) {
    // A straight edge within the fit tolerance of the length the arc needs
    // is the exact fit: the arc takes all of it (its radius changes by as
    // little), so no hair-thin straight is left over and none is missing.
    std::optional<double> fit;
    for (double available : {l1, l2})
      if (std::abs(available - need) <= kPathFitTolerance && (!fit || available < *fit)) fit = available;
    if (fit && *fit != need) {
      radius = *fit / std::tan(theta0 / 2.0);
      need = *fit;
      t1 = a.corner_t() + (a.corner_at_end ? -1.0 : 1.0) * need / l1;
      t2 = b.corner_t() + (b.corner_at_end ? -1.0 : 1.0) * need / l2;
    }
  }
  // While the branch's fillet is only tried, a refusal names no radius that fits.
  bool quieted = false;
  auto quiet = [&] { return trial || quieted; };
  auto too_large = [&] {
    return "the fillet radius " + number_as_typed(radius) + " is too large for the edges" + where_text();
  };
  // Beside a curve, the radii that fit the corner, looked for where a
  // refusal is told.
  auto with_fitting = [&](FilletRefusal why) {
    if (quiet() || straight || g_fits_unsought != 0) return why;
    const Fitting found = largest_fitting(body, setup);
    why.fits = found.largest, why.fits_above = found.above, why.looked = true;
    return why;
  };
  auto legs_too_short = [&](double needed, double leg) {
    return refuse(
        too_large() + ": it needs " + describe_number(needed) + " of an edge " + describe_number(leg) + " long",
        with_fitting({Why::legs_too_short, 0, needed, leg, 0}));
  };
  // Why a curved corner has no fillet, as far as the edges near it show: the
  // reach is twice the trim of the tangent lines' fillet, or of the fillet
  // found, whichever is more.
  double reach = 2 * need;
  gp_Vec plane_normal = corner_t1.Crossed(corner_t2).Normalized();
  auto out_of_plane = [&] {
    return leaves_plane(a, setup.corner, plane_normal, reach) || leaves_plane(b, setup.corner, plane_normal, reach);
  };
  auto no_fit = [&] {
    std::string text = "no fillet of radius " + number_as_typed(radius) + " fits the edges" + where_text();
    if (out_of_plane())
      return refuse(
          "the edges" + where_text() + " do not lie in one plane near it; no circular fillet is tangent to both",
          with_fitting({Why::out_of_plane, 0, 0, 0, 0}));
    double tightest = std::min(tightest_radius(a, setup.corner, reach), tightest_radius(b, setup.corner, reach));
    // The curve's radius bounds nothing (beside a circle turning on by an
    // angle a, a fillet fits up to r cos^2(a/2); beside a curve that turns
    // less tightly further on a wider one than its tightest may fit): the
    // radii that fit are found by trying.
    if (tightest < radius)
      return refuse(text + ": an edge turns tighter there (radius " + describe_number(tightest) + ") than the fillet",
                    with_fitting({Why::tighter_curve, 0, 0, 0, tightest}));
    return refuse(text, with_fitting({Why::other, 0, 0, 0, 0}));
  };
  // A trim point on a curved edge's continuation beyond its far end (by
  // more than the resolution, as an edge too short is told), where
  // the curve has turned back (by more than a right angle) from the corner:
  // the arc found there rounds no corner of the path, so a longer edge is no
  // way out; no fillet of this radius fits.
  auto beyond_turned_back = [&](const Side& s, double t) {
    return s.edge->curve()->kind() != CurveKind::line && s.remaining(t) * s.length < -kResolution &&
           angle_between(s.direction(s.corner_t()), s.direction(t)) > M_PI / 2;
  };
  auto unsolved = [&]() -> FilletError {
    // No solution: an edge shorter than the tangent lines' trim is the usual reason.
    if (need > l1 || need > l2) return legs_too_short(need, std::min(l1, l2));
    return no_fit();
  };
  auto check_fit = [&](const Side& s, double t, double length) {
    if (s.remaining(t) > 1.0 + 1e-9 || beyond_turned_back(s, t)) throw no_fit();
    // The trim lies beyond the edge's far end: the edge is shorter than it.
    if (s.remaining(t) * length < -kResolution) throw legs_too_short(std::abs(t - s.corner_t()) * length, length);
  };
  // The fillet at t1, t2 (solved: they meet its two conditions) checked;
  // what it is made of kept for making it.
  gp_Pnt p1, p2, center;
  double s1 = 0, s2 = 0;
  gp_Vec normal;
  bool solved = false;
  auto check = [&] {
    reach = 2 * need;
    if (solved)
      for (const gp_Pnt& p : {a.point(t1), b.point(t2)}) reach = std::max(reach, 2 * p.Distance(setup.corner));
    if (!solved) throw unsolved();
    // A curved edge that has turned back (by more than a right angle) between
    // the corner and where the fillet touches it, by so much that with the
    // corner's turn the path turns by more than a half turn there: the path
    // doubles back over itself, and the fillet would round the curve's turn
    // in place of the corner, cutting away the path between (when it fits at
    // all: the room it needs hardly changes with its radius). No radius or
    // longer edge gives a rounding of the corner. A curve that turns on the
    // way the corner turns, by less than that, is rounded with the corner (a
    // fillet turns by less than a half turn): beside an arc the fillet
    // touches it as far back as its start.
    auto turns_back = [&](const Side& s, double t) {
      if (s.edge->curve()->kind() == CurveKind::line || s.remaining(t) < 0 || s.remaining(t) > 1) return false;
      const double turned = angle_between(s.direction(s.corner_t()), s.direction(t));
      return turned > M_PI / 2 && turned + theta0 > M_PI - kFilletTwistTolerance;
    };
    if (turns_back(a, t1) || turns_back(b, t2)) {
      // The radii that fit the corner are looked for too: where a bend the
      // cable can take is among them, the path does not double back for it.
      const FilletRefusal why = with_fitting({Why::doubles_back, 0, 0, 0, 0});
      throw refuse("the path doubles back over itself" + where_text() + "; no fillet rounds the corner", why);
    }
    check_fit(a, t1, l1);
    check_fit(b, t2, l2);

    // On lines the trim parameters, points and tangents come from each corner
    // alone (t1 and t2 only decide what fits and what is used up).
    s1 = straight ? a.line_parameter(need) : a.parameter(t1);
    s2 = straight ? b.line_parameter(need) : b.parameter(t2);
    p1 = a.edge->point(s1), p2 = b.edge->point(s2);
    gp_Vec T1 = straight ? a.line_direction() : a.direction(t1), T2 = straight ? b.line_direction() : b.direction(t2);
    normal = T1.Crossed(gp_Vec(p1, p2));
    if (normal.Magnitude() < kResolution * kResolution) throw no_fit();
    normal.Normalize();
    center = p1.Translated(normal.Crossed(T1) * radius);
    gp_Vec to_end(center, p2);
    gp_Vec end_tangent = normal.Crossed(to_end).Normalized();
    double twist = angle_between(end_tangent, T2);
    if (twist > kFilletTwistTolerance || std::abs(to_end.Magnitude() - radius) > 10 * kResolution) {
      // Conditions met by no arc tangent to both: edges out of one plane, or
      // (in one plane) a solution that is no fillet.
      if (!out_of_plane()) throw no_fit();
      throw refuse("the edges" + where_text() + " do not lie in one plane (they twist by " +
                       describe_number(twist * 180 / M_PI) + " degrees); no circular fillet is tangent to both",
                   with_fitting({Why::out_of_plane, 0, 0, 0, 0}));
    }
  };
  if (straight) {
    solved = true;
    check();
  } else {
    // The fillet is the one its branch finds. Where that one does not fit,
    // a circle found from the tangent lines' fillet tells why (the path
    // doubling back, a curve tighter than it, edges out of one plane); it
    // is never made.
    std::optional<Branch> own;
    if (!branch) branch = &own.emplace(a, b, theta0);
    const double guess1 = t1, guess2 = t2;
    solved = branch->at(radius, t1, t2);
    const double branch1 = t1, branch2 = t2;
    const bool on_branch = solved;
    try {
      quieted = true;
      check();
      quieted = false;
    } catch (const FilletError&) {
      quieted = false;
      // A trial asks only whether it fits.
      if (trial) throw;
      t1 = guess1, t2 = guess2;
      solved = solve(a, b, radius, t1, t2);
      check();
      t1 = branch1, t2 = branch2, solved = on_branch;
      check();
    }
  }
  if (trial) return nullptr;
  // Everything is known: change the body only now, so a refusal leaves it as it was.
  // An edge is used up whole where what would remain of it is shorter than
  // the resolution, or ends within the tolerance a path's joints are found
  // by (10 resolutions) of the far vertex: a remnant that short could not be
  // told from a point, and the path through it would seem to branch there.
  auto used_up = [&](const Side& s, double t, double length, const gp_Pnt& p) {
    const VertexPtr& far = s.corner_at_end ? s.edge->start() : s.edge->end();
    return s.remaining(t) * length < kResolution || far->position().Distance(p) <= 10 * kResolution;
  };
  bool consumed1 = used_up(a, t1, l1, p1), consumed2 = used_up(b, t2, l2, p2);
  VertexPtr v1 = consumed1 ? (a.corner_at_end ? a.edge->start() : a.edge->end()) : Vertex::make(p1);
  VertexPtr v2 = consumed2 ? (b.corner_at_end ? b.edge->start() : b.edge->end()) : Vertex::make(p2);
  CurvePtr circle = make_circle(center, normal, radius, gp_Vec(center, p1));
  EdgePtr fillet = Edge::make(circle, v1, v2);

  auto trim = [&](const Side& s, double at, bool consumed, const VertexPtr& v, const EdgePtr& edge) {
    if (consumed) {
      VertexPtr corner_vertex = s.corner_at_end ? edge->end() : edge->start();
      body.remove_edge(*edge);
      if (body.edges_at_view(*corner_vertex).empty()) body.delete_isolated_vertex(*corner_vertex);
    } else {
      body.retrim_edge(*edge, s.corner_at_end, at, v);
    }
  };
  trim(a, s1, consumed1, v1, setup.first);
  trim(b, s2, consumed2, v2, setup.second);
  return body.add_edge(fillet);
}

}  // namespace

}  // namespace host
