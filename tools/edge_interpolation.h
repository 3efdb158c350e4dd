// The interpolation points of an edge: a few 3D points and the way to rebuild
// the edge through them (a line, an arc, a whole circle, an open or a closed
// spline through the points). Native code over the host's kernel classes;
// INQ-ARC-INTERPOLATION-POINTS is its Lisp face.
#pragma once

#include <vector>

#include "host/plugin/kernel_curves.h"
#include "host/plugin/laobj.h"

namespace tools {

enum class EdgeShape { line, circular_arc, closed_circle, spline_arc, closed_spline, unknown };

struct InterpolationData {
  EdgeShape type = EdgeShape::unknown;
  std::vector<POSITION3> points;  // mapped through the transformation, along the edge
};

// The points of the edge's segment, mapped through tm. A spline is sampled
// at its basis functions' maxima, refined until an interpolating spline
// through the samples stays within tol of it. Kernel failures answer
// EdgeShape::unknown with no points.
InterpolationData arc_interpolation_points(const arc_on_cv& arc, const TRANSFORM3& tm, double tol);

// (:type type :points (gpnt3d ...)), a fresh list.
LAOBJ* interpolation_data_to_lisp(const InterpolationData& data);

// INQ-ARC-INTERPOLATION-POINTS (arc &key tm accuracy): arc an edge's kernel
// geometry, tm a transformation (NIL: the identity), accuracy a positive
// number (NIL: the kernel's resolution).
LAOBJ* inq_arc_interpolation_points_fnc(int narg, LAOBJ** args);

}  // namespace tools
