// The modeler's geometric limits.
//
// The working extent: the box about the origin that model geometry lies in.
// The kernel works to a fixed absolute resolution, so a point far outside
// this box makes curves whose evaluation has lost its precision (a sweep
// along one may never end). Points are refused where they enter: typed, read
// from a file, written to the points table, and by the sweep itself.
#pragma once

#include <array>
#include <cmath>
#include <string>

namespace host {

// Every coordinate lies strictly within plus or minus this, in mm (1 km).
inline constexpr double kWorkingExtent = 1e6;

inline bool within_working_extent(double coordinate) {
  return std::isfinite(coordinate) && std::fabs(coordinate) < kWorkingExtent;
}
inline bool within_working_extent(const std::array<double, 3>& p) {
  return within_working_extent(p[0]) && within_working_extent(p[1]) && within_working_extent(p[2]);
}

// The narrowest section a cable is drawn with (mm): a section's measures (a
// diameter, a width, a height) are at least this. A thousand times the
// kernel's resolution, so the half-measures, arcs and gaps a shape draws its
// section with stay far above the resolution; far below any wire that is
// made.
inline constexpr double kNarrowestSection = 1.0e-3;

// A path's fit tolerance (mm): a straight this short left between two bends
// is no straight (the bends meet), and a bend whose arc is this short is no
// bend (the corner is built straight). Far above the kernel's resolution, far
// below anything a cable is made to.
inline constexpr double kPathFitTolerance = 1.0e-4;

// The angle (radians) under which the sweep takes a joint of two path edges
// as smooth: the kernel sweeps a section through such a kink as through a
// bend, to far within its own tolerance.
inline constexpr double kSweepSmoothAngle = 1.0e-3;

// Whether the corner turning by `angle` (radians) gets no bend of `radius`
// and is built straight. A bend whose arc is shorter than the fit tolerance
// is no bend. A bend so flat that the straight corner lies within the fit
// tolerance of it (the corner stands R (sec(a/2) - 1), about R a^2 / 8,
// off the arc), at a corner the sweep takes as smooth, is built as the
// straight it nearly is: the kernel sweeps that kink, where along so flat
// an arc its sweep fails whenever the section's inner side runs shorter than
// the sweep's tolerance (1e-4). The path's length differs by R a^3 / 12, far
// below the fit tolerance. A corner that turns more keeps its bend: the
// sweep refuses a sharper kink.
inline bool corner_built_straight(double radius, double angle) {
  if (radius * angle < kPathFitTolerance) return true;
  if (!(angle < kSweepSmoothAngle)) return false;
  return radius * (1.0 / std::cos(angle / 2) - 1.0) < kPathFitTolerance;
}

// What a refusal tells a person about the extent.
inline std::string working_extent_text() { return "the modeler works within 1000 m (1e6 mm) of the origin"; }

}  // namespace host
