// Lisp values to native kernel objects and back. Edges are read from where
// the host keeps them: wire bodies (host/geometry), solids and workplane
// sketches of the model's contents (host/modeling).
#include "host/plugin/kernel_conversions.h"

#include <BRep_Tool.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <TopLoc_Location.hxx>

#include <cmath>

#include "host/geometry/geometry_lisp.h"
#include "host/geometry/points.h"
#include "host/lisp/bridge.h"
#include "host/model/items.h"
#include "host/modeling/modeling.h"
#include "host/modeling/workplanes.h"
#include "host/native/kernel_occt.h"

namespace {

arc_on_cv wire_edge_arc(const host::Edge& e, LAOBJ* object) {
  if (!e.has_curve()) lisp::type_error(object, "ARC_ON_CV");  // a free vertex's point edge
  return arc_on_cv(host::kernel_curve(e.curve()->geom()), e.s_start(), e.s_end());
}

arc_on_cv solid_edge_arc(const TopoDS_Edge& edge, LAOBJ* object) {
  double first = 0, last = 0;
  Handle(Geom_Curve) g = BRep_Tool::Curve(edge, first, last);  // located into the solid's space
  if (g.IsNull()) lisp::type_error(object, "ARC_ON_CV");       // a degenerate edge has no curve
  if (edge.Orientation() == TopAbs_REVERSED) {
    double a = g->ReversedParameter(last), b = g->ReversedParameter(first);
    g = g->Reversed();
    first = a;
    last = b;
  }
  return arc_on_cv(host::kernel_curve(g), first, last);
}

arc_on_cv sketch_arc(const host::SketchElement& el) {
  using Kind = host::SketchElement::Kind;
  if (el.kind == Kind::line) {
    gp_Vec2d d(el.a, el.b);
    return arc_on_cv(host::kernel_curve(Handle(Geom2d_Curve)(new Geom2d_Line(el.a, gp_Dir2d(d)))), 0.0, d.Magnitude());
  }
  // The angle of a sketch arc is the circle's parameter.
  Handle(Geom2d_Curve) c = new Geom2d_Circle(gp_Ax2d(el.center, gp_Dir2d(1, 0)), el.radius);
  if (el.kind == Kind::circle) return arc_on_cv(host::kernel_curve(c), 0.0, 2 * M_PI);
  return arc_on_cv(host::kernel_curve(c), el.start, el.end);
}

}  // namespace

TRANSFORM3 object_to_transf(LAOBJ* object) {
  if (lisp::is_nil(object)) return TRANSFORM3::identity;
  if (std::optional<gp_Trsf> t = host::read_transform_value(object)) return host::to_transform(*t);
  lisp::type_error(object, "TRANSFORM3");
}

double object_to_double(LAOBJ* object) {
  if (!lisp::is_real(object)) lisp::type_error(object, "REAL");
  return lisp::to_double(object);
}

arc_on_cv object_to_arc_on_cv(LAOBJ* object) {
  if (host::is_lisp_edge(object)) return wire_edge_arc(*host::edge_of(object, "object_to_arc_on_cv"), object);
  auto handle = host::entity_of_handle(object);
  if (!handle) lisp::type_error(object, "ARC_ON_CV");
  const host::Contents* c = host::model().contents(handle->first.contents);
  const host::EntityId id = handle->first.entity;
  if (c) {
    if (auto wire = host::wire_of(*c))
      if (host::EdgePtr e = wire->find_edge(id)) return wire_edge_arc(*e, object);
    if (auto solid = host::solid_of(*c))
      if (TopoDS_Edge e = solid->edge(id); !e.IsNull()) return solid_edge_arc(e, object);
    if (const host::Sketch* sketch = host::sketch_of(*c))
      for (const host::SketchElement& el : sketch->elements())
        if (el.id == id) return sketch_arc(el);
  }
  // A vertex or a face, or an edge its part no longer has.
  lisp::type_error(object, "ARC_ON_CV");
}

std::shared_ptr<const bspline_cv> object_to_bspline_cv(LAOBJ* object) {
  if (host::is_lisp_curve(object)) {
    host::CurvePtr c = host::curve_of(object, "object_to_bspline_cv");
    if (c->kind() == host::CurveKind::bspline)
      return std::static_pointer_cast<const bspline_cv>(host::kernel_curve(c->geom()));
  }
  lisp::type_error(object, "BSPLINE_CV");
}

LAOBJ* make_gpnt3d(const POSITION3& p) { return host::make_point({p.x(), p.y(), p.z()}); }

LAOBJ* make_longfloat(double value) { return lisp::real(value); }
