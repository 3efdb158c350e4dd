/*
 * Keeps a list of checked lines, arcs and circles and derives the rest from it on demand. The
 * adders reject degenerate input before an element gets its id and joins the list. Vertices are
 * not stored: each query walks the list again and merges ends that meet, so their ids depend on
 * the elements and their order. profile_of() walks the same list, skips construction geometry and
 * chains the remaining ends into a loop, with the same tolerance as the vertices.
 */
#include "host/geometry/sketch.h"

#include <cmath>
#include <cstdio>

namespace host {
namespace {

constexpr double kTurn = 2 * M_PI;

gp_Pnt2d on_circle(const gp_Pnt2d& c, double r, double angle) {
  return {c.X() + r * std::cos(angle), c.Y() + r * std::sin(angle)};
}

void check_point(const gp_Pnt2d& p, const char* what) {
  if (!std::isfinite(p.X()) || !std::isfinite(p.Y())) throw GeometryError(std::string(what) + " is not a finite point");
}

// The finite test comes first because a NaN radius would pass the comparison, which is false for
// NaN.
void check_radius(double r) {
  if (!std::isfinite(r) || r <= kResolution) throw GeometryError("the radius must be a positive length");
}

}  // namespace

gp_Pnt2d SketchElement::first() const { return kind == Kind::line ? a : on_circle(center, radius, start); }
gp_Pnt2d SketchElement::last() const { return kind == Kind::line ? b : on_circle(center, radius, end); }
// Halving the angles gives a point on the arc itself only because end is kept greater than start:
// an arc from 350 to 10 degrees is held as -10 to 10, so its middle is at 0, not 180.
gp_Pnt2d SketchElement::middle() const {
  return kind == Kind::line ? gp_Pnt2d((a.XY() + b.XY()) / 2) : on_circle(center, radius, (start + end) / 2);
}

EntityId Sketch::add_line(const gp_Pnt2d& a, const gp_Pnt2d& b, bool construction) {
  check_point(a, "the start");
  check_point(b, "the end");
  if (a.Distance(b) <= kResolution) throw GeometryError("the two points of the line coincide");
  SketchElement e;
  e.kind = SketchElement::Kind::line;
  e.id = new_entity_id();
  e.a = a;
  e.b = b;
  e.construction = construction;
  elements_.push_back(e);
  return e.id;
}

EntityId Sketch::add_circle(const gp_Pnt2d& center, double radius, bool construction) {
  check_point(center, "the centre");
  check_radius(radius);
  SketchElement e;
  e.kind = SketchElement::Kind::circle;
  e.id = new_entity_id();
  e.center = center;
  e.radius = radius;
  // start stays 0, so the circle spans one whole turn.
  e.end = kTurn;
  e.construction = construction;
  elements_.push_back(e);
  return e.id;
}

EntityId Sketch::add_arc(const gp_Pnt2d& center, double radius, double start_angle, double end_angle,
                         bool construction) {
  check_point(center, "the centre");
  check_radius(radius);
  if (!std::isfinite(start_angle) || !std::isfinite(end_angle)) throw GeometryError("the angles must be numbers");
  // fmod keeps the sign of the difference, so a negative sweep is lifted by a turn. From 350 to 10
  // degrees the difference is -340, which becomes a sweep of 20.
  double sweep = std::fmod(end_angle - start_angle, kTurn);
  if (sweep < 0) sweep += kTurn;
  // Compared as lengths along the arc, so the limit does not depend on the radius. Equal angles
  // and a whole turn both come out as sweep 0 and are refused here.
  if (sweep * radius <= kResolution || (kTurn - sweep) * radius <= kResolution)
    throw GeometryError("the start and end angles give no arc (draw a full circle as a circle)");
  SketchElement e;
  e.kind = SketchElement::Kind::arc;
  e.id = new_entity_id();
  e.center = center;
  e.radius = radius;
  // Brings the start within half a turn of zero; the end is built from the sweep, so it may exceed
  // half a turn but stays above the start.
  e.start = std::remainder(start_angle, kTurn);
  e.end = e.start + sweep;
  e.construction = construction;
  elements_.push_back(e);
  return e.id;
}

namespace {

// Ends closer than this are one point (as the profile chains them).
constexpr double kMeet = 10 * kResolution;

// Vertex ids are made from the element's id and its end; element ids are
// counted from 1, far below the tag bit.
constexpr EntityId kVertexTag = EntityId{1} << 62;
// The low bit tells the end: element 5 gives 10 for its start and 11 for its end, plus the tag.
EntityId vertex_id(EntityId element, int end) { return kVertexTag | (element << 1) | static_cast<EntityId>(end); }

}  // namespace

const SketchElement* Sketch::element(EntityId id) const {
  for (const SketchElement& e : elements_)
    if (e.id == id) return &e;
  return nullptr;
}

std::vector<SketchVertex> Sketch::vertices() const {
  std::vector<SketchVertex> out;
  for (const SketchElement& e : elements_) {
    if (e.kind == SketchElement::Kind::circle) continue;
    for (int end = 0; end < 2; ++end) {
      gp_Pnt2d at = end == 0 ? e.first() : e.last();
      bool known = false;
      for (const SketchVertex& v : out) known = known || v.at.Distance(at) <= kMeet;
      if (!known) out.push_back({vertex_id(e.id, end), at});
    }
  }
  return out;
}

// Returns the merged vertices, so an id may come from an earlier element that shares the point.
std::vector<SketchVertex> Sketch::vertices_of(const SketchElement& element) const {
  std::vector<SketchVertex> out;
  if (element.kind == SketchElement::Kind::circle) return out;
  std::vector<SketchVertex> all = vertices();
  for (const gp_Pnt2d& at : {element.first(), element.last()})
    for (const SketchVertex& v : all)
      if (v.at.Distance(at) <= kMeet) {
        // Both ends of a very short element can fall on one vertex, which is then listed once.
        if (out.empty() || out.front().id != v.id) out.push_back(v);
        break;
      }
  return out;
}

// An end merged into an earlier vertex has no id of its own: if element 2 starts where element 1
// ends, only element 1's end id is found.
std::optional<SketchVertex> Sketch::vertex(EntityId id) const {
  if (!(id & kVertexTag)) return std::nullopt;
  for (const SketchVertex& v : vertices())
    if (v.id == id) return v;
  return std::nullopt;
}

bool Sketch::meets(const SketchElement& element, const SketchVertex& vertex) const {
  return element.kind != SketchElement::Kind::circle &&
         (element.first().Distance(vertex.at) <= kMeet || element.last().Distance(vertex.at) <= kMeet);
}

void Sketch::rotate(const gp_Pnt2d& c, double angle) {
  for (SketchElement& e : elements_) {
    e.a.Rotate(c, angle);
    e.b.Rotate(c, angle);
    e.center.Rotate(c, angle);
    if (e.kind == SketchElement::Kind::arc) {
      // Both angles shift alike, which keeps the sweep and end > start.
      e.start += angle;
      e.end += angle;
    }
  }
}

std::string Sketch::digest() const {
  std::string out = "sketch";
  char buf[200];
  for (const SketchElement& e : elements_) {
    // At most 178 characters, with a 20-digit id and nine numbers of 16, so the buffer holds any
    // element.
    std::snprintf(buf, sizeof buf, "\n%d %llu %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g%s", static_cast<int>(e.kind),
                  static_cast<unsigned long long>(e.id), e.a.X(), e.a.Y(), e.b.X(), e.b.Y(), e.center.X(), e.center.Y(),
                  e.radius, e.start, e.end, e.construction ? " c" : "");
    out += buf;
  }
  return out;
}

Profile profile_of(const Sketch& sketch) {
  std::vector<const SketchElement*> real;
  for (const SketchElement& e : sketch.elements())
    if (!e.construction) real.push_back(&e);
  if (real.empty()) throw GeometryError("the workplane holds no 2D geometry to sweep");
  for (const SketchElement* e : real)
    if (e->kind == SketchElement::Kind::circle) {
      if (real.size() != 1)
        throw GeometryError("a circle of the profile must stand alone (the workplane holds more geometry)");
      return Profile::circle(e->radius, e->center);
    }
  // Chain the lines and arcs end to end, each either way round.
  const double tol = 10 * kResolution;
  std::vector<Profile::Corner> corners;
  std::vector<bool> used(real.size(), false);
  gp_Pnt2d start = real[0]->first(), at = start;
  // Each pass uses up one element, the first unused one in drawing order that touches the current
  // point.
  for (std::size_t n = 0; n < real.size(); ++n) {
    bool found = false;
    for (std::size_t i = 0; i < real.size() && !found; ++i) {
      if (used[i]) continue;
      const SketchElement& e = *real[i];
      bool forward = e.first().Distance(at) <= tol;
      if (!forward && e.last().Distance(at) > tol) continue;
      used[i] = found = true;
      // The corner takes the point reached so far, not the element's own end, so a gap within the
      // tolerance closes up.
      Profile::Corner c{at, std::nullopt};
      if (e.kind == SketchElement::Kind::arc) c.arc_through = e.middle();
      corners.push_back(c);
      at = forward ? e.last() : e.first();
    }
    if (!found) throw GeometryError("the workplane's 2D geometry is not one closed loop (it is open or in pieces)");
  }
  if (at.Distance(start) > tol)
    throw GeometryError("the workplane's 2D geometry is not one closed loop (it is open or in pieces)");
  return Profile::loop(std::move(corners));
}

}  // namespace host
