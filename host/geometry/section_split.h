// Where the kernel gives no right solid along a path with a spline (none, a
// wrong one, or a fault; beside an arc, where the section must be turned as
// the bends were measured, only the corrected frame law is taken), the
// spline split in two at one of its interpolation points, the second
// leaving along the first, is tried along the whole path, on geometry of
// its own: the split named is one the sweep builds.
#pragma once

#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <cstddef>
#include <optional>
#include <vector>

#include "host/geometry/sweep.h"

namespace host {

struct SectionSplit {
  std::size_t edge = 0;  // the spline's edge in the path
  gp_Pnt at;             // the interpolation point to split it at (the path's space)
};

// A spline's interpolation points in the path's direction.
std::vector<gp_Pnt> points_along(const Edge& spline);

// The indices of the points (in the path's direction) a spline may be split
// at: where the spacing grows (or shrinks) at least twice over (a cluster's
// end), those where it grows most first; each half keeps at least two points
// and the second three.
std::vector<std::size_t> split_points_by_growth(const std::vector<gp_Pnt>& points);

// The spline's two halves at its interpolation point k (in path order): the
// spline up to it, and the one from it leaving along the first; the first
// leaving along `start` and the second ending along `end`, where given (as
// the spline did, after and before other edges).
std::vector<EdgePtr> spline_halves(const std::vector<gp_Pnt>& points, std::size_t k,
                                   std::optional<gp_Vec> start = std::nullopt,
                                   std::optional<gp_Vec> end = std::nullopt);

// The first split (the splines in path order, each at its two points where
// the spacing grows most, three trials in all, fewer where the path's frame
// law takes `path_steps` so many that three would take minutes) along which
// the whole path sweeps; none where no split tried does, or while a split
// is being tried.
std::optional<SectionSplit> split_that_sweeps(const Profile& profile, const gp_Ax3& plane,
                                              const std::vector<EdgePtr>& path, const gp_Trsf& to_global,
                                              long path_steps);

}  // namespace host
