// How far a profile reaches toward the centre of each bend it is swept
// round. The sweep carries the profile's frame along the path without
// twisting it about the path: an arc turns it about the arc's axis, and a
// corner (or a joint a hair off tangent) about the corner's own axis. In
// that frame a bend's centre lies in one direction of the profile's plane,
// and the profile reaches past the centre only where its extent that way is
// the bend's radius or more: a flat section bent about its thin side keeps
// its whole width beside the bend.
#pragma once

#include <TopoDS_Edge.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Vec.hxx>

#include <optional>

class BRepAdaptor_Curve;

namespace host {

class Profile;

class CarriedFrame {
 public:
  // The frame of the profile's plane at the path's start. Along a curve
  // other than a line or an arc the frame is stepped from tangent to
  // tangent, near what the sweep does but not exactly it: it is no longer
  // known there, unless `curves_stepped` takes those steps as the frame (for
  // measuring where the section stands, not for the bends' reach).
  explicit CarriedFrame(const gp_Ax3& plane, bool curves_stepped = false);
  // Turns the frame at the joint from the edge before (the last one carried
  // along) to this edge, oriented along the path and in global coordinates.
  void enter(const TopoDS_Edge& edge);
  // Carries the frame along the edge to its end.
  void along(const TopoDS_Edge& edge);
  // Turns the frame where the path's tangent turns from `from` to `to`, as
  // a bend there would.
  void turn(const gp_Vec& from, const gp_Vec& to);
  // The direction u (normal to the path here) in the profile's 2D plane;
  // none where the frame is not known or u is no direction.
  std::optional<gp_Dir2d> in_profile(const gp_Vec& u) const;
  // How far the profile reaches toward u (normal to the path here): its
  // reach that way where the frame is known, else its whole extent.
  double reach_toward(const Profile& profile, const gp_Vec& u) const;
  // The profile's plane as the frame stands at origin, square to the path's
  // direction there; none where the frame is not known.
  std::optional<gp_Ax3> plane_at(const gp_Pnt& origin, const gp_Vec& direction) const;

 private:
  gp_Vec x_, y_;
  bool known_ = true;
  bool curves_stepped_ = false;
  std::optional<gp_Vec> last_tangent_;
};

// The direction from the start of an arc edge (oriented along the path,
// global) toward its centre; none for an edge that is no arc.
std::optional<gp_Vec> toward_arc_centre(const TopoDS_Edge& edge);
// The unit tangent at the start of an edge, oriented along the path.
gp_Vec start_tangent(const TopoDS_Edge& edge);
// The same read from the edge's curve c, made by the caller (under the
// kernel's net, its curve kept where a fault skips no destructor).
gp_Vec start_tangent(const BRepAdaptor_Curve& c, const TopoDS_Edge& edge);
// The edge's unit tangent along the path at its curve's parameter u; zero
// where it has none.
gp_Vec tangent_at(const BRepAdaptor_Curve& c, const TopoDS_Edge& edge, double u);

}  // namespace host
