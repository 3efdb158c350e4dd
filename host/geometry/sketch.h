// A workplane's 2D geometry: lines, arcs and circles in the workplane's own
// coordinates (mm, radians), each with an entity id. A shape function draws
// the cable's cross-section here; profile_of() reads it back as the profile a
// sweep takes: one circle, or one closed loop of lines and arcs.
// Construction geometry (drawn in construction mode) is never part of it.
#pragma once

#include <gp_Pnt2d.hxx>

#include <optional>
#include <string>
#include <vector>

#include "host/geometry/geometry.h"
#include "host/geometry/sweep.h"
#include "host/geometry/wire_body.h"

namespace host {

struct SketchElement {
  enum class Kind { line, arc, circle };
  Kind kind = Kind::line;
  EntityId id = 0;
  gp_Pnt2d a, b;  // a line's ends
  gp_Pnt2d center;
  double radius = 0;
  double start = 0, end = 0;  // an arc runs counter-clockwise from start to end (end > start)
  bool construction = false;

  gp_Pnt2d first() const;
  gp_Pnt2d last() const;
  gp_Pnt2d middle() const;
};

// A 2D vertex: an end of a line or an arc (a circle has none). Ends that
// meet are one vertex, named after the first of them in element order, the
// start of an element before its end.
struct SketchVertex {
  EntityId id = 0;
  gp_Pnt2d at;
};

class Sketch final : public Geometry {
 public:
  const std::vector<SketchElement>& elements() const { return elements_; }
  const SketchElement* element(EntityId id) const;
  // The vertices in element order, and the vertices at the ends of one
  // element (start first; none for a circle).
  std::vector<SketchVertex> vertices() const;
  std::vector<SketchVertex> vertices_of(const SketchElement& element) const;
  std::optional<SketchVertex> vertex(EntityId id) const;
  // Whether an end of the element lies at the vertex.
  bool meets(const SketchElement& element, const SketchVertex& vertex) const;
  // Adders check their input (GeometryError) and answer the new element's id.
  EntityId add_line(const gp_Pnt2d& a, const gp_Pnt2d& b, bool construction);
  EntityId add_circle(const gp_Pnt2d& center, double radius, bool construction);
  // Counter-clockwise from start_angle to end_angle (taken modulo a turn).
  EntityId add_arc(const gp_Pnt2d& center, double radius, double start_angle, double end_angle, bool construction);
  void clear() { elements_.clear(); }
  // An element read back from a model file, with the id it had.
  void restore(const SketchElement& element) { elements_.push_back(element); }
  // Turns every element about center by angle (radians, counter-clockwise).
  void rotate(const gp_Pnt2d& center, double angle);

  std::unique_ptr<Geometry> clone() const override { return std::make_unique<Sketch>(*this); }
  std::string digest() const override;
  std::string kind() const override { return "workplane"; }

 private:
  std::vector<SketchElement> elements_;
};

// The profile the sketch's real (not construction) geometry bounds.
Profile profile_of(const Sketch& sketch);

}  // namespace host
