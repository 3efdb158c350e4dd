// How much work the kernel's sweep puts into a curved edge of its spine.
//
// Along a curve that leaves every plane the kernel's frame law (corrected
// Frenet) walks the curve in steps of |C' x C''| / 2 over |C' x C'''| (at
// least 1e-6 over at least 1e-7: the rule of the kernel linked here), and
// then smooths the angle it recorded at each step by removing knots one by
// one, which takes time growing as the square of the steps. A long, nearly
// straight stretch of a spline beside a tight turn (points far apart next
// to points a few millimetres apart) takes tens of thousands of steps and
// minutes; the number of pieces or of points, the spline's length or how
// tightly it turns do not tell that. A curve in one plane takes one step.
// The sweep refuses a curve whose law takes too many steps.
#pragma once

#include <TopoDS_Edge.hxx>

namespace host {

// The steps the frame law takes along the edge's curve between the
// parameters `from` and `to`, counted up to `most` (more are not counted).
long frame_steps(const TopoDS_Edge& edge, double from, double to, long most);

}  // namespace host
