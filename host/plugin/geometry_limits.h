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
// as smooth: the kernel carries the section through such a kink unturned,
// so the section leaves it tilted by the kink's angle, and the tilt of the
// kinks before it adds up along the path.
inline constexpr double kSweepSmoothAngle = 1.0e-3;

// Whether the corner turning by `angle` (radians) gets no bend of `radius`
// and is built straight: a bend whose arc is shorter than the fit tolerance
// is no bend, unless the corner turns so much that the sweep would refuse
// it as sharp (a bend of a hair's radius about a thin cable: the bend is
// made, or a larger radius would be the only way to build it). Every
// longer bend is made, however flat: the sweep sweeps it exactly (its
// tolerance is finer than the path's shortest edge), where a flat corner
// left as a kink would tilt the section by its angle for the rest of the
// path (kinks in a row tilt it by their sum).
inline bool corner_built_straight(double radius, double angle) {
  return radius * angle < kPathFitTolerance && angle < kSweepSmoothAngle;
}

// What a refusal tells a person about the extent, named once in the unit a
// person works in: `per_mm` of that unit to the mm, `unit` its name ("mm",
// "in"). The extent is written in whole units, rounded down, so that every
// value within the number shown is within the extent ("1000000 mm",
// "39370 in").
inline std::string working_extent_text(double per_mm = 1.0, const char* unit = "mm") {
  const double extent = std::floor(kWorkingExtent * per_mm);
  return "the modeler works within " + std::to_string(static_cast<long long>(extent)) + " " + unit + " of the origin";
}

}  // namespace host
