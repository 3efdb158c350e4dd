// Splines of clustered then far points that the sweep's tests share: the
// kind along which the kernel's sweep misses, faults, or builds only cut
// into pieces.
#pragma once

#include <gp_Pnt.hxx>

#include <array>
#include <vector>

namespace test {

using SplinePoints = std::vector<std::array<double, 3>>;

// Five points within 5 mm of each other, then three 1e5 mm apart.
inline const SplinePoints kClusteredThenFar = {{1.102, -0.189, -3.841},        {0.499, -2.112, -3.418},
                                               {-2.122, -3.152, -1.768},       {-3.365, -2.831, 0.422},
                                               {-3.968, -1.187, 2.257},        {11716.1, -29243.5, -93756.1},
                                               {10042.2, -65596.7, -185910.8}, {-1962.4, -104315.5, -279510.2}};

// Five points along a gentle turn from the origin, then three far apart.
inline const SplinePoints kGentleClusterThenFar = {
    {0, 0, 0},     {1.2, 0.3, 0.1},       {2.4, 0.8, 0.3},         {3.5, 1.5, 0.6},
    {4.4, 2.3, 1}, {60000, 50000, 40000}, {120000, -30000, 90000}, {150000, 60000, 20000}};

// Found by random search: with a round section of this radius, the kernel's
// sweep faults along the spline cut into pieces of a thousand law steps.
constexpr double kFaultingInPiecesRadius = 0.0052231127424677351;
inline const SplinePoints kFaultingInPieces = {{-2.2567414284103546, 1.8245035178194771, -2.6932858413312815},
                                               {-1.0761729016281434, -3.194594739733394, 2.6797268325731194},
                                               {-1.0729074683134439, -0.23443998771000274, 0.7127768794517042},
                                               {-0.77764049408273817, 0.25907924900604851, 3.7643820267657766},
                                               {1.3324327950407993, -1.7607427370706383, -3.6700323896943239},
                                               {-81662.602850943542, -44984.284235340507, -100951.8401294147},
                                               {-169984.95064017689, -66375.191958642215, -187268.24681900674},
                                               {-254679.52552188514, -90659.559576934815, -276503.93639080471}};

// The points as the kernel's.
inline std::vector<gp_Pnt> kernel_points(const SplinePoints& points) {
  std::vector<gp_Pnt> out;
  out.reserve(points.size());
  for (const auto& p : points) out.emplace_back(p[0], p[1], p[2]);
  return out;
}

}  // namespace test
