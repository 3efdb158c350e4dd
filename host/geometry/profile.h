#pragma once

// The closed section a cable sweeps: circles, rectangles and loops of lines
// and arcs in a plane's 2D coordinates, placed in a plane as a kernel wire
// and measured (area, centroid, extent, reach along a direction).

#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <optional>
#include <vector>

namespace host {

// The point of the plane at its 2D coordinates p.
gp_Pnt on_plane(const gp_Ax3& plane, const gp_Pnt2d& p);

// A closed profile in a plane's 2D coordinates.
class Profile {
 public:
  struct Corner {
    gp_Pnt2d point;
    // When given, the way from this corner to the next is the arc through it.
    std::optional<gp_Pnt2d> arc_through;
  };
  static Profile circle(double radius, gp_Pnt2d center = {0, 0});
  static Profile rectangle(double width, double height, gp_Pnt2d center = {0, 0});
  // A closed loop of lines and arcs through the corners (the last joins the first).
  static Profile loop(std::vector<Corner> corners);

  // The profile's wire placed in a plane (its 2D x, y along the plane's axes).
  TopoDS_Wire wire(const gp_Ax3& plane) const;
  double area() const { return area_; }
  gp_Pnt2d centroid() const { return centroid_; }
  // Greatest distance of the profile from the plane's origin.
  double extent() const { return extent_; }
  // Whether the profile is a whole circle (the same however it is turned).
  bool circle() const { return circle_radius_ > 0; }
  // How far the profile reaches from the plane's origin along a direction
  // of its plane: the greatest p . d of its points (exact for its lines and
  // arcs).
  double reach(const gp_Dir2d& d) const;

 private:
  Profile() = default;
  void measure();
  double circle_radius_ = 0;  // > 0: a full circle about circle_center_
  gp_Pnt2d circle_center_;
  std::vector<Corner> corners_;
  double area_ = 0, extent_ = 0;
  gp_Pnt2d centroid_;
};

}  // namespace host
