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

// The shortest bend (mm of arc) the kernel sweeps a section round: along a
// shorter arc its sweep can fail. A corner that turns so little that a sweep
// takes it as smooth (under kStraightCornerAngle) and whose bend would be
// shorter than this is built as the straight it nearly is: the path's
// length differs by the arc's length times the square of the angle, far
// below the fit tolerance, and the centreline by as little from the bend.
inline constexpr double kShortestSweptBend = 1.0e-2;
inline constexpr double kStraightCornerAngle = 1.0e-4;  // radians

// Whether the corner turning by `angle` (radians) gets no bend of `radius`.
inline bool corner_built_straight(double radius, double angle) {
  double arc = radius * angle;
  return arc < kPathFitTolerance || (arc < kShortestSweptBend && angle < kStraightCornerAngle);
}

// What a refusal tells a person about the extent.
inline std::string working_extent_text() { return "the modeler works within 1000 m (1e6 mm) of the origin"; }

}  // namespace host
