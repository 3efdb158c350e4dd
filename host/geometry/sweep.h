// Sweeping a planar profile along a path of wire edges into a solid: the
// cable's body. The path is checked before the kernel sees it (connected,
// tangent-continuous, no reversal, bends wider than the profile), and the
// kernel's solid is checked after (valid, and for a profile centred on the
// path, a volume equal to section area times path length), so a wrong solid
// is never answered as a cable.
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>

#include <optional>
#include <vector>

#include "host/geometry/profile.h"
#include "host/geometry/solid_body.h"
#include "host/geometry/wire_body.h"
#include "host/plugin/sweep_measures.h"

namespace host {

struct SweepResult {
  TopoDS_Shape solid;
  TopoDS_Face begin_face;  // the planar face at the path's first point
  TopoDS_Face end_face;    // the planar face at the path's last point
  double volume = 0;
  double path_length = 0;
};

// The path's edges in path order (each may run either way), as kernel edges
// oriented along the path, after the checks above; GeometryError otherwise.
// With the profile to be swept and its plane at the path's start, a sharp
// corner's refusal asks for a bend wider than the profile reaches toward that
// bend's centre.
std::vector<TopoDS_Edge> sweep_path(const std::vector<EdgePtr>& path, const gp_Trsf& to_global = {},
                                    const Profile* profile = nullptr, const gp_Ax3* plane = nullptr);

// The edges (in any order, each either way round) as one chain in path
// order, starting with the edge that ends at start; GeometryError when no
// edge ends there, or the edges have a gap or a branch.
std::vector<EdgePtr> chain_path(const std::vector<EdgePtr>& edges, const gp_Pnt& start);

// The plane at the path's start, normal along its start tangent: where a
// cable's profile stands. x_hint orients the profile's x axis (projected).
gp_Ax3 path_start_plane(const std::vector<EdgePtr>& path, const gp_Trsf& to_global = {},
                        const gp_Vec& x_hint = gp_Vec(0, 0, 1));

// Sweeps the profile (placed in plane, whose origin must lie on the path's
// start) along the path (edges in the space to_global maps into global).
SweepResult sweep(const Profile& profile, const gp_Ax3& plane, const std::vector<EdgePtr>& path,
                  const gp_Trsf& to_global = {});

// The measures the last refusal of sweep_path() or sweep() names, with its
// text; empty where the last sweep was refused without any, or not refused.
const SweepMeasures& last_sweep_measures();

}  // namespace host
