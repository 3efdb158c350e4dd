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
// A curve whose law takes many steps is swept cut into pieces of a
// thousand steps or so: the smoothing then costs as the steps, not their
// square.
#pragma once

#include <TopoDS_Edge.hxx>

#include <vector>

namespace host {

// The steps the frame law takes along the edge's curve between the
// parameters `from` and `to`, counted up to `most` (more are not counted).
long frame_steps(const TopoDS_Edge& edge, double from, double to, long most);

// The edge cut into edges on its own curve, in the edge's orientation and
// order along the path: out of every plane, each taking about `per_piece` of
// the law's steps, and a spline's pieces cut again after every
// `spans_per_piece` of its spans (0: not by spans); none shorter than a
// thousandth of the edge (where the steps shorten about a tight turn, the
// kernel failed on a piece of a hair). The edge itself where no cut falls
// on it; nothing where the law would take more than `most` steps.
std::vector<TopoDS_Edge> cut_for_sweep(const TopoDS_Edge& edge, long per_piece, int spans_per_piece, long most);

}  // namespace host
