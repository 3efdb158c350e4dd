// The native curve classes over OpenCASCADE. Each class reads the kernel's
// curve once (a B-spline's knots and control points are copied into plain
// arrays at construction); evaluation and segments go to the kernel, each
// call under the kernel's net (kernel_guard.h): a fault inside the kernel
// answers as the kernel's failure of that call would (no segment, no
// approximation, a rejected B-spline), or where the call has no such answer
// (an evaluation, a closest point) as the kernel's error, geo_error 2, in
// words.
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>

#include "host/geometry/curve.h"
#include "host/geometry/kernel_guard.h"
#include "host/native/kernel_occt.h"

// ------------------------------------------------------------ resolution

bool resolution::double_equal_eps(double a, double b, double eps) const { return std::fabs(a - b) <= eps; }

// One shared tolerance for the process, built from host::kResolution on the first call.
const resolution& get_k2_geores() {
  static const resolution r(host::kResolution);
  return r;
}

// ------------------------------------------------------------ points, vectors, transformations

double VECTOR3::length() const { return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_); }

// Divides by the length, so the argument need not be normalised. The test is written as a negated
// >= so that a NaN length is refused together with a too short one.
UNITVEC3::UNITVEC3(const VECTOR3& v) {
  double l = v.length();
  if (!(l >= get_k2_geores().resabs())) throw geo_error(2, "a unit vector cannot be made from a zero vector");
  x_ = v.x() / l;
  y_ = v.y() / l;
  z_ = v.z() / l;
}

// constinit has these constants ready before any dynamic initialisation, so static objects in
// other units can use them whatever the link order.
constinit const UNITVEC3 UNITVEC3::axis_x(1, 0, 0, true);
constinit const UNITVEC3 UNITVEC3::axis_y(0, 1, 0, true);
constinit const UNITVEC3 UNITVEC3::axis_z(0, 0, 1, true);
constinit const POSITION3 POSITION3::origin(0, 0, 0);
constinit const TRANSFORM3 TRANSFORM3::identity;

double POSITION3::distance(const POSITION3& o) const { return VECTOR3(x_ - o.x_, y_ - o.y_, z_ - o.z_).length(); }

TRANSFORM3::TRANSFORM3(const double rotation[3][3], const double translation[3]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r_[i][j] = rotation[i][j];
    t_[i] = translation[i];
  }
}

// Written as a row vector times a transformation, but computed as R p + t with p as a column. With
// a quarter turn about z and translation (5, 0, 0), the point (1, 0, 0) turns to (0, 1, 0) and
// ends at (5, 1, 0).
POSITION3 operator*(const POSITION3& p, const TRANSFORM3& t) {
  double in[3] = {p.x(), p.y(), p.z()}, out[3];
  for (int i = 0; i < 3; ++i)
    out[i] = t.rotation(i, 0) * in[0] + t.rotation(i, 1) * in[1] + t.rotation(i, 2) * in[2] + t.translation(i);
  return POSITION3(out[0], out[1], out[2]);
}

// The left operand acts first, so the order matters. With first a shift by (1, 0, 0) and second a
// quarter turn about z, the origin goes to (0, 1, 0); the other way round it goes to (1, 0, 0).
TRANSFORM3 operator*(const TRANSFORM3& first, const TRANSFORM3& second) {
  // p * first * second = Rs (Rf p + tf) + ts
  double r[3][3], t[3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = 0;
      for (int k = 0; k < 3; ++k) r[i][j] += second.rotation(i, k) * first.rotation(k, j);
    }
    // The second translation is added as it is, while the first one is turned by the second
    // rotation, as it was applied before that rotation.
    t[i] = second.translation(i);
    for (int k = 0; k < 3; ++k) t[i] += second.rotation(i, k) * first.translation(k);
  }
  return TRANSFORM3(r, t);
}

namespace host {

gp_Trsf to_gp(const TRANSFORM3& t) {
  gp_Trsf out;
  // The values go in row by row, each row ending in its translation. gp_Trsf holds only a rotation
  // with one uniform scale, so shear or uneven scaling does not survive this conversion.
  out.SetValues(t.rotation(0, 0), t.rotation(0, 1), t.rotation(0, 2), t.translation(0),  //
                t.rotation(1, 0), t.rotation(1, 1), t.rotation(1, 2), t.translation(1),  //
                t.rotation(2, 0), t.rotation(2, 1), t.rotation(2, 2), t.translation(2));
  return out;
}

TRANSFORM3 to_transform(const gp_Trsf& t) {
  double r[3][3], v[3];
  for (int i = 0; i < 3; ++i) {
    // gp_Trsf counts rows and columns from 1 and keeps the translation in column 4. Value includes
    // the scale factor, so r is the rotation times the scale.
    for (int j = 0; j < 3; ++j) r[i][j] = t.Value(i + 1, j + 1);
    v[i] = t.Value(i + 1, 4);
  }
  return TRANSFORM3(r, v);
}

}  // namespace host

// ------------------------------------------------------------ curves

namespace {

// One step up the type tree: a concrete curve to curve3 or curve2, and those to curve. The root
// maps to itself, so a loop over parent has to stop there by its own test.
ENTITY_TYPE parent(ENTITY_TYPE t) {
  switch (t) {
    case ENTITY_TYPE::straight:
    case ENTITY_TYPE::circle:
    case ENTITY_TYPE::bspline_cv:
      return ENTITY_TYPE::curve3;
    case ENTITY_TYPE::straight2:
    case ENTITY_TYPE::circle2:
    case ENTITY_TYPE::bspline_cv2:
      return ENTITY_TYPE::curve2;
    default:
      return ENTITY_TYPE::curve;
  }
}

// Exactly one of geom's two handles is filled, c3 here and c2 in geom2. Code that reads a geom
// tests c3 and otherwise uses c2 without a further test.
std::shared_ptr<const curve::geom> geom3(Handle(Geom_Curve) g) {
  return std::make_shared<const curve::geom>(curve::geom{std::move(g), {}});
}
std::shared_ptr<const curve::geom> geom2(Handle(Geom2d_Curve) g) {
  return std::make_shared<const curve::geom>(curve::geom{{}, std::move(g)});
}

// Runs work(keep) as the guarded kernel call name: a fault inside it is the
// kernel's error in words.
template <class Work>
auto kernel_work(const char* name, const char* doing, Work&& work) {
  // Only a KernelFaultError is translated. Callers that answer a failure with an empty result,
  // such as bspline_segment, call host::guarded directly and catch for themselves.
  try {
    return host::guarded(name, doing, std::forward<Work>(work));
  } catch (const host::KernelFaultError& e) {
    throw geo_error(2, e.what());
  }
}

// The null case is a point that was never put on a curve. kernel() adds the second check, for a
// B-spline whose data was rejected, so the result can be used without further tests.
const curve::geom& checked(const curve* cv) {
  if (!cv) throw geo_error(2, "the point lies on no curve");
  return cv->kernel();
}

// The flat knot vector and the control points of a kernel B-spline in the
// kernel's form (n_cp + order knots; a periodic one unwrapped).
template <class Spline, class Pole>
void read_spline(const Spline& b, std::vector<double>& knots, std::vector<POSITION3>& control, Pole to_pos) {
  // A clamped cubic with 5 poles has 9 flat knots, and 9 - 4 gives its 5 control points. For a
  // periodic spline the flat sequence extends past both ends: a cubic with 4 poles and simple
  // knots has 11, giving 7 control points, and the modulo below repeats poles 1, 2 and 3 after
  // pole 4.
  const TColStd_Array1OfReal& flat = b.KnotSequence();
  for (int i = flat.Lower(); i <= flat.Upper(); ++i) knots.push_back(flat(i));
  std::size_t n_cp = knots.size() - static_cast<std::size_t>(b.Degree() + 1);
  for (std::size_t i = 0; i < n_cp; ++i) control.push_back(to_pos(b.Pole(static_cast<int>(i % b.NbPoles()) + 1)));
}

}  // namespace

curve::curve(std::shared_ptr<const geom> g) : geom_(std::move(g)) {}
curve::~curve() = default;

// geom_ is empty after the constructor from control points and knots has refused its data. That
// constructor does not throw, so the error surfaces here, at the first use of the curve.
const curve::geom& curve::kernel() const {
  if (!geom_) throw geo_error(2, "the kernel rejected the data of this B-spline");
  return *geom_;
}

bool curve::is_type(ENTITY_TYPE t) const {
  // Climbs from the concrete type to the root, so a circle2 is also a curve2 and a curve, but not
  // a curve3. The match is tested before the stop, which lets a question for curve itself succeed.
  for (ENTITY_TYPE x = type();; x = parent(x)) {
    if (x == t) return true;
    if (x == ENTITY_TYPE::curve) return false;
  }
}

// The range is that of the whole underlying curve, not of a segment on it. For a line both ends
// are the kernel's infinite values, so callers test with Precision::IsInfinite before evaluating
// there.
double curve::start_param() const {
  const geom& g = checked(this);
  return g.c3 ? g.c3->FirstParameter() : g.c2->FirstParameter();
}

double curve::end_param() const {
  const geom& g = checked(this);
  return g.c3 ? g.c3->LastParameter() : g.c2->LastParameter();
}

// Lines and circles are settled by type and periodic curves by the kernel's flag. For the rest the
// two end points are compared: closer than the resolution means closed. The test for infinite ends
// comes before that, as no point can be evaluated there.
bool curve::is_open() const {
  if (is_type(ENTITY_TYPE::straight) || is_type(ENTITY_TYPE::straight2)) return true;
  if (is_type(ENTITY_TYPE::circle) || is_type(ENTITY_TYPE::circle2)) return false;
  const geom& g = checked(this);
  if (g.c3 ? g.c3->IsPeriodic() : g.c2->IsPeriodic()) return false;
  double a = start_param(), b = end_param();
  if (Precision::IsInfinite(a) || Precision::IsInfinite(b)) return true;
  return pt_on_cv(*this, a).pos3().distance(pt_on_cv(*this, b).pos3()) > get_k2_geores().resabs();
}

double curve::closest_point(const POSITION3& p, pt_on_cv* foot) const {
  return closest_point(p, start_param(), end_param(), foot);
}

// Returns the distance, and through foot, if given, the point on the curve. The candidates are the
// two ends of the range and the perpendicular feet inside it; the smallest distance wins.
double curve::closest_point(const POSITION3& p, double t0, double t1, pt_on_cv* foot) const {
  const geom& g = checked(this);
  // The limits may come in either order and are cut to the curve's range: on a curve over 0 to 10,
  // limits 12 and 4 give a = 4 and b = 10.
  double a = std::max(start_param(), std::min(t0, t1)), b = std::min(end_param(), std::max(t0, t1));
  // Limits wholly outside the range leave a above b. With 12 and 15 on a curve over 0 to 10, a and
  // b both become 10, and the answer is that end point.
  if (!(a <= b)) a = b = std::clamp(t0, start_param(), end_param());
  bool bounded = !Precision::IsInfinite(a) && !Precision::IsInfinite(b);
  // The nearer end, unless a perpendicular foot inside the range is nearer.
  double best_t = a, best = Precision::Infinite();
  if (bounded) {
    for (double t : {a, b}) {
      double d = pt_on_cv(*this, t).pos3().distance(p);
      if (d < best) best = d, best_t = t;
    }
  }
  // The strict comparison keeps the earlier candidate on a tie, so an end wins over a foot at the
  // same distance.
  auto consider = [&](double d, double t) {
    if (d < best) best = d, best_t = t;
  };
  if (bounded && !(a < b)) {
    // A single parameter: its point.
  } else {
    // Piece by piece where the curve has corners (a B-spline of degree 1, or
    // with knots of full multiplicity): across a corner the kernel's
    // projection can miss a foot that lies close to it. The kernel's objects
    // live in the guarded call's keep.
    kernel_work("host_native_project", "finding the point of a curve nearest a point", [&](host::KernelKeep& keep) {
      auto& pieces = keep.make<std::vector<double>>();
      if (g.c3) {
        // An infinite range has no end points to try and no pieces to cut, so one projection onto
        // the whole curve decides.
        if (!bounded) {
          const auto& proj = keep.make<GeomAPI_ProjectPointOnCurve>(host::to_gp(p), g.c3);
          if (proj.NbPoints() > 0) consider(proj.LowerDistance(), proj.LowerDistanceParameter());
          return;
        }
        // The adaptor splits the range where the first derivative jumps. For a degree 1 spline
        // with knots 0, 1, 2 and a range from 0.5 to 2, the bounds are 0.5, 1, 2 and two pieces
        // are projected onto.
        const auto& adaptor = keep.make<GeomAdaptor_Curve>(g.c3, a, b);
        auto& bounds = keep.make<TColStd_Array1OfReal>(1, adaptor.NbIntervals(GeomAbs_C1) + 1);
        adaptor.Intervals(bounds, GeomAbs_C1);
        pieces.assign(bounds.begin(), bounds.end());
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
          // Skips a piece of no length, which has no range to project onto.
          if (!(pieces[i] < pieces[i + 1])) continue;
          const auto& proj = keep.make<GeomAPI_ProjectPointOnCurve>(host::to_gp(p), g.c3, pieces[i], pieces[i + 1]);
          if (proj.NbPoints() > 0) consider(proj.LowerDistance(), proj.LowerDistanceParameter());
        }
        return;
      }
      if (!bounded) {
        const auto& proj = keep.make<Geom2dAPI_ProjectPointOnCurve>(gp_Pnt2d(p.x(), p.y()), g.c2);
        // A 2D curve lies in the plane z = 0, so the nearest parameter depends on x and y alone
        // and the height is added to the distance afterwards: 3 in the plane and z = 4 give 5.
        if (proj.NbPoints() > 0) consider(std::hypot(proj.LowerDistance(), p.z()), proj.LowerDistanceParameter());
        return;
      }
      const auto& adaptor = keep.make<Geom2dAdaptor_Curve>(g.c2, a, b);
      auto& bounds = keep.make<TColStd_Array1OfReal>(1, adaptor.NbIntervals(GeomAbs_C1) + 1);
      adaptor.Intervals(bounds, GeomAbs_C1);
      pieces.assign(bounds.begin(), bounds.end());
      // The same walk over the pieces as for a 3D curve, with the height of p brought into each
      // distance before it is compared.
      for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (!(pieces[i] < pieces[i + 1])) continue;
        const auto& proj =
            keep.make<Geom2dAPI_ProjectPointOnCurve>(gp_Pnt2d(p.x(), p.y()), g.c2, pieces[i], pieces[i + 1]);
        if (proj.NbPoints() > 0) consider(std::hypot(proj.LowerDistance(), p.z()), proj.LowerDistanceParameter());
      }
    });
  }
  // The foot refers to this curve object, so it must not be used after the curve is gone.
  if (foot) *foot = pt_on_cv(*this, best_t);
  return best;
}

// ------------------------------------------------------------ B-splines

bspline_cv::bspline_cv(std::shared_ptr<const geom> g) : curve3(std::move(g)) { read_kernel(); }

// Fills the cached order, knots and control points from the kernel's curve. geom_ must be set
// before, so both constructors that start from a kernel curve call it in their body, after the
// base is built.
void bspline_cv::read_kernel() {
  auto b = Handle(Geom_BSplineCurve)::DownCast(kernel().c3);
  if (b.IsNull()) throw geo_error(2, "the curve is not a B-spline");
  order_ = b->Degree() + 1;
  rational_ = b->IsRational();
  read_spline(*b, knots_, control_, [](const gp_Pnt& p) { return host::to_position(p); });
  // Periodicity is asked first because the ends of a periodic curve also coincide, and it would
  // otherwise be taken for merely closed. If neither holds, par_char_ keeps its initial value.
  if (b->IsPeriodic())
    par_char_ = periodic;
  else if (b->StartPoint().Distance(b->EndPoint()) <= get_k2_geores().resabs())
    par_char_ = closed;
}

// Does not throw on bad data but records the outcome in check_: 1 when a test here refuses the
// data, 2 when the kernel does, 0 when the curve exists. The given knots and control points stay
// readable in every case, while geom_ is filled only on success.
bspline_cv::bspline_cv(const std::vector<POSITION3>& control, const std::vector<double>& knots, int order, int par_char)
    : curve3(nullptr), knots_(knots), control_(control), order_(order), par_char_(par_char) {
  const int n_cp = static_cast<int>(control.size());
  const int degree = order - 1;
  // Set ahead of the tests, so that each early return below leaves the refusal recorded.
  check_ = 1;
  // Orders 2 to 26 are degrees 1 to 25, the kernel's limit. The knot count must be exact: 4
  // control points of order 4 need 8 knots. The indexing further down relies on this.
  if (order < 2 || order > 26 || n_cp < 2 || static_cast<int>(knots.size()) != n_cp + order) return;
  // Knots must be finite and must not decrease; equal neighbours are allowed and become
  // multiplicities.
  for (std::size_t i = 0; i < knots.size(); ++i)
    if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return;
  // The curve is defined from knots[degree] to knots[n_cp]. As the knots do not decrease, this
  // also refuses fewer control points than the order: 3 points of order 4 compare knots[3] with
  // itself.
  if (!(knots[degree] < knots[n_cp])) return;  // an empty parameter range
  // Distinct knots with multiplicities, as the kernel takes them.
  std::vector<double> distinct;
  std::vector<int> mults;
  // Run-length coding by exact equality: 0 0 0 0 1 2 2 2 2 becomes the knots 0, 1, 2 with
  // multiplicities 4, 1, 4. Knots that differ by the least amount stay separate.
  for (double k : knots) {
    if (!distinct.empty() && k == distinct.back()) {
      ++mults.back();
    } else {
      distinct.push_back(k);
      mults.push_back(1);
    }
  }
  for (std::size_t i = 0; i < mults.size(); ++i) {
    bool end = i == 0 || i + 1 == mults.size();
    // An end knot may repeat up to the order, which clamps the curve there; an inner one only up
    // to the degree, since one more would break the curve apart. For a cubic that is 4 and 3.
    if (mults[i] > (end ? order : degree)) return;
  }
  TColgp_Array1OfPnt poles(1, n_cp);
  // The kernel's arrays count from 1, hence the shift by one here and in the knot loop.
  for (int i = 0; i < n_cp; ++i) poles.SetValue(i + 1, host::to_gp(control[i]));
  TColStd_Array1OfReal k(1, static_cast<int>(distinct.size()));
  TColStd_Array1OfInteger m(1, static_cast<int>(mults.size()));
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    k.SetValue(static_cast<int>(i) + 1, distinct[i]);
    m.SetValue(static_cast<int>(i) + 1, mults[i]);
  }
  try {
    // A fault inside the kernel rejects the data as its failure would.
    Handle(Geom_Curve) made = host::guarded(
        "host_native_spline", "making a B-spline of its data",
        [&](host::KernelKeep&) { return Handle(Geom_Curve)(new Geom_BSplineCurve(poles, k, m, degree, false)); });
    // geom_ and check_ change only after the kernel has accepted the data, so a failure leaves no
    // half-made curve.
    geom_ = geom3(made);
    check_ = 0;
  } catch (const Standard_Failure&) {
    check_ = 2;
  } catch (const host::KernelFaultError&) {
    check_ = 2;
  }
}

namespace {

// Places a 2D spline on a plane by moving its poles alone. This is exact, because a B-spline
// follows any affine map of its poles, so knots, multiplicities, degree and weights carry over
// unchanged.
Handle(Geom_Curve) lifted(const plane& on, const Handle(Geom2d_BSplineCurve) & b2) {
  return kernel_work("host_native_spline", "making a B-spline of its data", [&](host::KernelKeep& keep) {
    const gp_Ax2 frame(host::to_gp(on.origin()), gp_Dir(on.normal().x(), on.normal().y(), on.normal().z()),
                       gp_Dir(on.x_dir().x(), on.x_dir().y(), on.x_dir().z()));
    auto& poles = keep.make<TColgp_Array1OfPnt>(1, b2->NbPoles());
    for (int i = 1; i <= b2->NbPoles(); ++i) {
      const gp_Pnt2d q = b2->Pole(i);
      // Pole (2, 3) on a plane with origin (0, 0, 5), normal z and x direction x becomes (2, 3,
      // 5).
      poles.SetValue(
          i, frame.Location().Translated(gp_Vec(frame.XDirection()) * q.X() + gp_Vec(frame.YDirection()) * q.Y()));
    }
    // Weights() is null for a spline without weights, so it may be dereferenced only in the
    // rational case.
    if (b2->IsRational())
      return Handle(Geom_Curve)(new Geom_BSplineCurve(poles, *b2->Weights(), b2->Knots(), b2->Multiplicities(),
                                                      b2->Degree(), b2->IsPeriodic()));
    return Handle(Geom_Curve)(
        new Geom_BSplineCurve(poles, b2->Knots(), b2->Multiplicities(), b2->Degree(), b2->IsPeriodic()));
  });
}

}  // namespace

bspline_cv::bspline_cv(const plane& on, const bspline_cv2& spline)
    : curve3(geom3(lifted(on, Handle(Geom2d_BSplineCurve)::DownCast(spline.kernel().c2)))) {
  read_kernel();
}

// Takes a kernel curve that must already be a 2D B-spline; the control points get z = 0.
bspline_cv2::bspline_cv2(std::shared_ptr<const geom> g) : curve2(std::move(g)) {
  auto b = Handle(Geom2d_BSplineCurve)::DownCast(kernel().c2);
  if (b.IsNull()) throw geo_error(2, "the curve is not a 2D B-spline");
  order_ = b->Degree() + 1;
  rational_ = b->IsRational();
  read_spline(*b, knots_, control_, [](const gp_Pnt2d& p) { return POSITION3(p.X(), p.Y(), 0); });
}

std::shared_ptr<const bspline_cv> curve3::smooth_approximation(const curve3& cv, double t0, double t1, double tol,
                                                               int continuity, int max_order) {
  // A curve without kernel data answers null here, ahead of kernel(), which would throw. The
  // negated comparisons also turn away NaN.
  if (!cv.geom_ || !(t0 < t1) || !(tol > 0) || max_order < 2) return nullptr;
  int degree = std::min(max_order - 1, 25);
  // The kernel's approximation joins its pieces with continuity c only at
  // degree 2c + 1 or more (C1 for cubics).
  int smoothest = std::min((degree - 1) / 2, 2);
  // Continuity 0 asks for the smoothest joins the degree allows, not for C0; other values are cut
  // to that limit. With max_order 4 the degree is 3 and the limit 1, so a request for 2 gives C1;
  // with max_order 6 it gives C2.
  int c = continuity == 0 ? smoothest : std::min(continuity, smoothest);
  GeomAbs_Shape shape = c >= 2 ? GeomAbs_C2 : c == 1 ? GeomAbs_C1 : GeomAbs_C0;
  try {
    // No approximation where the kernel fails or faults making it.
    const Handle(Geom_Curve) made =
        host::guarded("host_native_approximate", "approximating a curve", [&](host::KernelKeep& keep) {
          const auto& approx = keep.make<GeomConvert_ApproxCurve>(
              keep.make<Handle(Geom_Curve)>(new Geom_TrimmedCurve(cv.kernel().c3, t0, t1)), tol, shape, 1000, degree);
          // The kernel can have a result that misses the tolerance, so the error it reached is
          // tested as well.
          if (!approx.HasResult() || !(approx.MaxError() <= tol)) return Handle(Geom_Curve)();
          return Handle(Geom_Curve)(approx.Curve());
        });
    if (made.IsNull()) return nullptr;
    return std::make_shared<const bspline_cv>(geom3(made));
  } catch (const Standard_Failure&) {
    return nullptr;
  } catch (const host::KernelFaultError&) {
    return nullptr;
  }
}

// ------------------------------------------------------------ makers

namespace host {

// Strips trimming, nested or not, down to the whole basis curve and picks the class by its kind;
// other kinds become a plain curve3. The trimmed range is lost, so a caller that needs it must
// pass the parameters separately, as arc_on_cv does. The handle must not be null.
curve_ptr kernel_curve(const Handle(Geom_Curve) & given) {
  Handle(Geom_Curve) g = given;
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(g)) g = t->BasisCurve();
  if (g->IsKind(STANDARD_TYPE(Geom_Line))) return std::make_shared<const straight>(geom3(g));
  if (g->IsKind(STANDARD_TYPE(Geom_Circle))) return std::make_shared<const circle>(geom3(g));
  if (g->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) return std::make_shared<const bspline_cv>(geom3(g));
  return std::make_shared<const curve3>(geom3(g));
}

curve_ptr kernel_curve(const Handle(Geom2d_Curve) & given) {
  Handle(Geom2d_Curve) g = given;
  while (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(g)) g = t->BasisCurve();
  if (g->IsKind(STANDARD_TYPE(Geom2d_Line))) return std::make_shared<const straight2>(geom2(g));
  if (g->IsKind(STANDARD_TYPE(Geom2d_Circle))) return std::make_shared<const circle2>(geom2(g));
  if (g->IsKind(STANDARD_TYPE(Geom2d_BSplineCurve))) return std::make_shared<const bspline_cv2>(geom2(g));
  return std::make_shared<const curve2>(geom2(g));
}

}  // namespace host

// ------------------------------------------------------------ planes, points and segments

namespace {

// x without its part along the unit vector n.
VECTOR3 across(const UNITVEC3& x, const UNITVEC3& n) {
  // The length of x along n is subtracted, so the result is perpendicular to n but in general
  // shorter than 1.
  double d = x.x() * n.x() + x.y() * n.y() + x.z() * n.z();
  return VECTOR3(x.x() - d * n.x(), x.y() - d * n.y(), x.z() - d * n.z());
}

}  // namespace

// The given x direction need not be perpendicular to the normal: with normal z, (0.6, 0, 0.8)
// loses its z part and is normalised to (1, 0, 0). If it is parallel to the normal, nothing is
// left and the unit vector's constructor throws.
plane::plane(const POSITION3& origin, const UNITVEC3& normal, const UNITVEC3& x_dir)
    : origin_(origin), normal_(normal), x_dir_(across(x_dir, normal)) {}

POSITION3 pt_on_cv::pos3() const {
  const curve::geom& g = checked(cv_);
  return kernel_work("host_native_evaluate", "evaluating a curve", [&](host::KernelKeep&) {
    if (g.c3) return host::to_position(g.c3->Value(t_));
    const gp_Pnt2d q = g.c2->Value(t_);
    return POSITION3(q.X(), q.Y(), 0);
  });
}

VECTOR3 pt_on_cv::dt3() const {
  const curve::geom& g = checked(cv_);
  return kernel_work("host_native_evaluate", "evaluating a curve", [&](host::KernelKeep&) {
    // The derivative is by the curve's parameter and is not normalised: on a circle of radius 5
    // its length is 5.
    if (g.c3) return host::to_vector(g.c3->DN(t_, 1));
    const gp_Vec2d d = g.c2->DN(t_, 1);
    return VECTOR3(d.X(), d.Y(), 0);
  });
}

namespace {

bool is_circle(const curve& cv) { return cv.is_type(ENTITY_TYPE::circle) || cv.is_type(ENTITY_TYPE::circle2); }

// A segment of a kernel B-spline (a copy) from a to b, reversed when b < a,
// clamped: it starts at its first knot and ends at its last.
template <class Spline>
opencascade::handle<Spline> spline_segment(const opencascade::handle<Spline>& source, double a, double b) {
  // Segment, Reverse and SetNotPeriodic change a spline in place, and the source is shared with
  // curve objects, so the work is done on a copy.
  opencascade::handle<Spline> s = opencascade::handle<Spline>::DownCast(source->Copy());
  double lo = std::min(a, b), hi = std::max(a, b);
  // The kernel segments a periodic curve across its seam, but not over a
  // whole period: that is the unwrapped curve over its own range.
  if (s->IsPeriodic() && hi - lo >= s->Period() - Precision::PConfusion()) s->SetNotPeriodic();
  // A spline that is not periodic cannot be continued beyond its ends. A range that overshoots by
  // more than the parameter tolerance gives an empty handle, which bspline_segment turns into no
  // segment.
  if (!s->IsPeriodic() &&
      (lo < s->FirstParameter() - Precision::PConfusion() || hi > s->LastParameter() + Precision::PConfusion()))
    return {};
  s->Segment(lo, hi);
  // Reversing keeps the parameter range and swaps the direction. From 4 to 1, the piece over 1 to
  // 4 is cut and then runs from the old point at 4 to the old point at 1, still over 1 to 4.
  if (b < a) s->Reverse();
  return s;
}

}  // namespace

// On a circle an end below the start is raised by whole turns: from 3π/2 to π/2 the end becomes
// 5π/2, a half turn across the seam. On other curves it stays below, and the segment runs
// backwards. The end points refer to the curve that cv_ keeps alive.
arc_on_cv::arc_on_cv(curve_ptr cv, double t_start, double t_end) : cv_(std::move(cv)) {
  if (!cv_) throw geo_error(2, "a segment needs a curve");
  // On a circle the segment follows the circle's sense.
  if (is_circle(*cv_) && t_end < t_start) t_end += 2 * M_PI * std::ceil((t_start - t_end) / (2 * M_PI));
  start_ = pt_on_cv(*cv_, t_start);
  end_ = pt_on_cv(*cv_, t_end);
}

arc_on_cv::arc_on_cv(curve_ptr cv, const pt_on_cv& start, const pt_on_cv& end)
    : arc_on_cv(std::move(cv), start.param(), end.param()) {}

// Null when the segment lies on a 2D curve.
const curve3* arc_on_cv::cv3() const { return dynamic_cast<const curve3*>(cv_.get()); }

int arc_on_cv::atype() const {
  // A segment of an open curve is bounded even when it covers the full range; only a curve that
  // closes can be whole.
  if (cv_->is_open()) return bounded;
  double span = std::fabs(end_.param() - start_.param());
  // A circle's full span is one turn; for other closed curves it is the length of their parameter
  // range. The comparison allows a small shortfall, so rounding does not make a full turn bounded.
  double whole_span = is_circle(*cv_) ? 2 * M_PI : cv_->end_param() - cv_->start_param();
  return span >= whole_span - host::kAngularResolution ? whole : bounded;
}

// Gives the segment as a B-spline of its own that starts at its first parameter and ends at its
// last, also when this segment runs backwards. Splines are cut, lines and circles converted
// exactly, and other curves approximated, the only case where tol counts.
std::optional<arc_on_cv> arc_on_cv::bspline_segment(double tol) const {
  double a = start_.param(), b = end_.param();
  if (!(std::fabs(b - a) > Precision::PConfusion())) return std::nullopt;
  // The segment's kernel B-spline, 3D or 2D; none where the kernel fails or
  // faults making it.
  struct Made {
    Handle(Geom_BSplineCurve) c3;
    Handle(Geom2d_BSplineCurve) c2;
  };
  // For rejected B-spline data this throws, and the geo_error reaches the caller instead of an
  // empty result.
  const curve::geom& g = cv_->kernel();
  Made made;
  try {
    made = host::guarded("host_native_segment", "making a segment of a curve", [&](host::KernelKeep& keep) {
      Made out;
      if (g.c3) {
        Handle(Geom_BSplineCurve)& s = keep.make<Handle(Geom_BSplineCurve)>();
        if (auto spline = Handle(Geom_BSplineCurve)::DownCast(g.c3)) {
          s = spline_segment(spline, a, b);
        } else if (cv_->is_type(ENTITY_TYPE::straight) || is_circle(*cv_)) {
          // The trimmed curve is built on ascending limits, and the direction is restored by
          // reversing the converted spline.
          s = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(g.c3, std::min(a, b), std::max(a, b)));
          if (b < a) s->Reverse();
        } else {
          const auto& approx = keep.make<GeomConvert_ApproxCurve>(
              keep.make<Handle(Geom_Curve)>(new Geom_TrimmedCurve(g.c3, std::min(a, b), std::max(a, b))), tol,
              GeomAbs_C2, 1000, 8);
          // Leaves both handles empty when the approximation fails or misses tol, which ends in
          // nullopt at the bottom.
          if (!approx.HasResult() || !(approx.MaxError() <= tol)) return out;
          s = approx.Curve();
          if (b < a) s->Reverse();
        }
        out.c3 = s;
        return out;
      }
      // The same three cases for a 2D curve, with the result in c2.
      Handle(Geom2d_BSplineCurve)& s = keep.make<Handle(Geom2d_BSplineCurve)>();
      if (auto spline = Handle(Geom2d_BSplineCurve)::DownCast(g.c2)) {
        s = spline_segment(spline, a, b);
      } else if (cv_->is_type(ENTITY_TYPE::straight2) || is_circle(*cv_)) {
        s = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(g.c2, std::min(a, b), std::max(a, b)));
        if (b < a) s->Reverse();
      } else {
        const auto& approx = keep.make<Geom2dConvert_ApproxCurve>(
            keep.make<Handle(Geom2d_Curve)>(new Geom2d_TrimmedCurve(g.c2, std::min(a, b), std::max(a, b))), tol,
            GeomAbs_C2, 1000, 8);
        if (!approx.HasResult() || !(approx.MaxError() <= tol)) return out;
        s = approx.Curve();
        if (b < a) s->Reverse();
      }
      out.c2 = s;
      return out;
    });
  } catch (const Standard_Failure&) {
    return std::nullopt;
  } catch (const host::KernelFaultError&) {
    return std::nullopt;
  }
  // The limits are read from the new spline, since its parameters need not match those of the
  // original curve.
  if (!made.c3.IsNull())
    return arc_on_cv(host::kernel_curve(Handle(Geom_Curve)(made.c3)), made.c3->FirstParameter(),
                     made.c3->LastParameter());
  if (!made.c2.IsNull())
    return arc_on_cv(host::kernel_curve(Handle(Geom2d_Curve)(made.c2)), made.c2->FirstParameter(),
                     made.c2->LastParameter());
  return std::nullopt;
}
