// The curve parameters at which a spline edge is sampled: where the
// B-spline's basis functions peak (each control point then has a sample where
// it weighs most), refined by interval midpoints until an interpolating
// spline through the samples stays within the tolerance at every midpoint.
// Native code over the host's kernel classes; the interpolating spline comes
// from the host's GEO::BSPLINE-CV-BY-INTERPOLATION, called by name.
#pragma once

#include <memory>
#include <vector>

#include "host/plugin/kernel_curves.h"
#include "host/plugin/laobj.h"

namespace tools {

// The parameters where basis functions 0 .. n_cp - c - 1 of the knot vector
// peak, ascending: the first and the last knot of the range at the ends, the
// maxima found by ten bisection steps on the test spline's derivative
// between. c leaves out trailing basis functions (0: none). geo_error(2)
// when the knots give no parameters (fewer than one, or a closed or
// periodic spline of order below 3, whose range starts three knots before
// the order), a test spline is rejected, or a basis function vanishes where
// it should peak.
std::vector<double> get_best_interpolation_params(const std::vector<double>& knots, int par_char, int order, int c);

// The test spline of basis function i: n_cp control points at zero, control
// point i at unit; its x coordinate is basis function i. geo_error(2) when
// the kernel rejects the data.
std::unique_ptr<bspline_cv> create_test_function(int i, int n_cp, const std::vector<double>& knots, int order, int c,
                                                 int par_char, const POSITION3& zero, const POSITION3& unit);

// The curve's positions at the parameters, in their order.
std::vector<POSITION3> evaluate_curve_params(const curve& cv, const std::vector<double>& params);

// Fresh host 3D points, in the same order.
LAOBJ* positions_to_point_list(const std::vector<POSITION3>& positions);

// The host's interpolating B-spline through the positions, with the
// tolerance as its resolution; null when the host makes none (a NIL answer
// or an error in the call).
std::shared_ptr<const bspline_cv> interpolate_positions(const std::vector<POSITION3>& positions, double tolerance);

// Inserts midpoints into params (ascending, on cv) until the interpolating
// spline through cv's points at params lies within tolerance of cv at every
// interval's midpoint, for at most max_passes passes. A pass whose
// interpolation fails lowers the tolerance (by 0.8) for the passes left.
void refine_interpolation_params(const curve& cv, std::vector<double>& params, double tolerance, int max_passes);

}  // namespace tools
