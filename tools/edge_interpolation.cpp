#include "tools/edge_interpolation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "host/plugin/kernel_conversions.h"
#include "host/plugin/lisp.h"
#include "host/plugin/native.h"
#include "tools/interpolation_params.h"

namespace tools {
namespace {

constexpr double kCoarseFactor = 10.0;  // the first refinement's tolerance, times the accuracy
constexpr int kCoarsePasses = 1000;
// Where a whole circle's two inner points lie along its range.
constexpr double kFirstThird = 0.33, kSecondThird = 0.66;

bool is_line(const curve& cv) { return cv.is_type(ENTITY_TYPE::straight) || cv.is_type(ENTITY_TYPE::straight2); }
bool is_circle(const curve& cv) { return cv.is_type(ENTITY_TYPE::circle) || cv.is_type(ENTITY_TYPE::circle2); }

POSITION3 at(const curve& cv, double t) { return pt_on_cv(cv, t).pos3(); }

// A spline to sample: its segment, and whether the edge runs against it.
struct SplineToSample {
  arc_on_cv segment;
  bool reversed = false;
};

// The segment of E's smooth approximation when it is simpler than E (E is
// rational, or the approximation has fewer control points or another
// order), else of E itself; both over E's whole knot range.
arc_on_cv simpler_or_own(const std::shared_ptr<const bspline_cv>& e, double tol) {
  double first = e->knots().front(), last = e->knots().back();
  std::shared_ptr<const bspline_cv> approx = curve3::smooth_approximation(*e, first, last, tol, 0, 4);
  if (approx && (e->is_rational() || approx->control().size() < e->control().size() || approx->order() != e->order()))
    return arc_on_cv(approx, approx->knots().front(), approx->knots().back());
  return arc_on_cv(e, first, last);
}

std::optional<SplineToSample> spline_of_2d_curve(const arc_on_cv& arc, double tol) {
  std::optional<arc_on_cv> seg = arc.bspline_segment(tol);
  if (!seg) return std::nullopt;
  const auto* spline2 = dynamic_cast<const bspline_cv2*>(seg->cv());
  if (!spline2) return std::nullopt;
  // Lifted onto the XY plane of the edge's own system.
  auto lifted =
      std::make_shared<const bspline_cv>(plane(POSITION3::origin, UNITVEC3::axis_z, UNITVEC3::axis_x), *spline2);
  return SplineToSample{simpler_or_own(lifted, tol)};
}

std::optional<SplineToSample> spline_of_bspline(const arc_on_cv& arc, double tol) {
  std::optional<arc_on_cv> seg = arc.bspline_segment(tol);
  if (!seg) return std::nullopt;
  auto e = std::dynamic_pointer_cast<const bspline_cv>(seg->cv_ptr());
  if (!e) return std::nullopt;
  return SplineToSample{simpler_or_own(e, tol)};
}

// Any other 3D curve: its smooth approximation over the edge's range. An
// edge that runs against its curve is approximated forwards and its points
// are answered in the edge's order.
std::optional<SplineToSample> spline_of_other_curve(const arc_on_cv& arc, double tol) {
  const curve3* cv = arc.cv3();
  if (!cv) return std::nullopt;
  double ts = arc.start().param(), te = arc.end().param();
  bool reversed = te < ts;
  std::shared_ptr<const bspline_cv> approx =
      curve3::smooth_approximation(*cv, std::min(ts, te), std::max(ts, te), tol, 0, 4);
  if (!approx) return std::nullopt;
  return SplineToSample{arc_on_cv(approx, approx->knots().front(), approx->knots().back()), reversed};
}

// The parameters to sample E at from ts to te: the basis functions' maxima,
// else E's distinct knots, refined against the accuracy.
std::vector<double> sample_params(const bspline_cv& e, double ts, double te, double tol) {
  std::vector<double> params;
  try {
    params = get_best_interpolation_params(e.knots(), e.open_closed_periodic(), e.order(), 0);
  } catch (const geo_error&) {
    params.clear();
  }
  if (params.empty()) {
    // Repeated knots would sample one point twice, which no spline interpolates.
    params = e.knots();
    params.erase(std::unique(params.begin(), params.end()), params.end());
  }
  std::vector<double> samples{ts};
  for (std::size_t i = 1; i < params.size(); ++i)
    if (params[i] > ts && params[i] < te) samples.push_back(params[i]);
  samples.push_back(te);
  refine_interpolation_params(e, samples, tol * kCoarseFactor, kCoarsePasses);
  refine_interpolation_params(e, samples, tol, static_cast<int>(samples.size()));
  return samples;
}

LAOBJ* shape_keyword(EdgeShape shape) {
  switch (shape) {
    case EdgeShape::line:
      return make_keyword("LINE");
    case EdgeShape::circular_arc:
      return make_keyword("CIRCULAR-ARC");
    case EdgeShape::closed_circle:
      return make_keyword("CLOSED-CIRCLE");
    case EdgeShape::spline_arc:
      return make_keyword("SPLINE-ARC");
    case EdgeShape::closed_spline:
      return make_keyword("CLOSED-SPLINE");
    case EdgeShape::unknown:
      break;
  }
  return make_keyword("UNKNOWN");
}

}  // namespace

InterpolationData arc_interpolation_points(const arc_on_cv& arc, const TRANSFORM3& tm, double tol) try {
  const curve& cv = *arc.cv();
  InterpolationData out;
  std::vector<POSITION3> positions;
  std::optional<SplineToSample> spline;
  if (is_line(cv)) {
    positions = {arc.start().pos3(), arc.end().pos3()};
    out.type = EdgeShape::line;
  } else if (is_circle(cv)) {
    double ts = arc.start().param(), te = arc.end().param();
    if (arc.atype() == arc_on_cv::whole) {
      positions = {arc.start().pos3(), at(cv, ts + kFirstThird * (te - ts)), at(cv, ts + kSecondThird * (te - ts)),
                   arc.end().pos3()};
      out.type = EdgeShape::closed_circle;
    } else {
      positions = {arc.start().pos3(), at(cv, 0.5 * (ts + te)), arc.end().pos3()};
      out.type = EdgeShape::circular_arc;
    }
  } else if (cv.is_type(ENTITY_TYPE::curve2)) {
    spline = spline_of_2d_curve(arc, tol);
  } else if (cv.is_type(ENTITY_TYPE::bspline_cv)) {
    spline = spline_of_bspline(arc, tol);
  } else {
    spline = spline_of_other_curve(arc, tol);
  }
  if (spline) {
    const auto& e = static_cast<const bspline_cv&>(*spline->segment.cv());
    std::vector<double> params = sample_params(e, spline->segment.start().param(), spline->segment.end().param(), tol);
    positions = evaluate_curve_params(e, params);
    if (spline->reversed) std::reverse(positions.begin(), positions.end());
    out.type = e.is_open() ? EdgeShape::spline_arc : EdgeShape::closed_spline;
  }
  out.points.reserve(positions.size());
  for (const POSITION3& p : positions) out.points.push_back(p * tm);
  return out;
} catch (const geo_error&) {
  return {};  // the kernel could not make the curve's points: no failure of the caller's
}

LAOBJ* interpolation_data_to_lisp(const InterpolationData& data) {
  LAOBJ* points = positions_to_point_list(data.points);
  return lisp::list({make_keyword("TYPE"), shape_keyword(data.type), make_keyword("POINTS"), points});
}

LAOBJ* inq_arc_interpolation_points_fnc(int narg, LAOBJ** args) {
  const char* name = "INQ-ARC-INTERPOLATION-POINTS";
  if (narg < 1 || narg > 5) host_error_wrong_argument_count(name);
  LAOBJ* tm = host_nil();
  LAOBJ* accuracy = host_nil();
  for (int i = 1; i < narg; i += 2) {
    LAOBJ* value = i + 1 < narg ? args[i + 1] : host_nil();
    if (args[i] == make_keyword("TM"))
      tm = value;
    else if (args[i] == make_keyword("ACCURACY"))
      accuracy = value;
    else
      host_error_format("INQ-ARC-INTERPOLATION-POINTS: ~S is not one of :tm and :accuracy", lisp::list({args[i]}));
  }
  arc_on_cv arc = object_to_arc_on_cv(args[0]);
  TRANSFORM3 transformation = object_to_transf(tm);
  const double resabs = get_k2_geores().resabs();
  double tol = resabs;
  if (!host_null(accuracy)) {
    tol = object_to_double(accuracy);
    // A tolerance of zero (or none) could never be met: refinement would
    // only end at its pass limit, doubling the samples on every pass.
    if (!(tol > 0) || !std::isfinite(tol))
      host_error_format("INQ-ARC-INTERPOLATION-POINTS: the accuracy ~S is not a positive number",
                        lisp::list({accuracy}));
    tol = std::max(tol, resabs);  // the kernel tells no finer distances
  }
  return interpolation_data_to_lisp(arc_interpolation_points(arc, transformation, tol));
}

}  // namespace tools
