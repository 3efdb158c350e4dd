// The geometry calls of the host's Lisp environment: curves (GEO), wire
// bodies and curve fillets (K2), edge and vertex inquiries (OLI, ELAN) and
// entity identity (CUST_FEAT). Thin: each call reads its arguments, calls the
// C++ geometry and answers Lisp values; a GeometryError becomes a host error
// naming the call.
#include "host/geometry/geometry_lisp.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>

#include <cmath>

#include "host/geometry/kernel_guard.h"
#include "host/geometry/points.h"
#include "host/plugin/text.h"
#include "host/runtime/action_call.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

// ------------------------------------------------------------------ handles

template <class T>
LAOBJ* wrap_shared(const std::shared_ptr<T>& p, const char* tag) {
  // An empty pointer becomes NIL, so an edge without a curve answers NIL for its curve rather than
  // a handle on nothing.
  if (!p) return lisp::nil();
  // The handle owns a heap copy of the shared pointer, and its deleter drops that one reference;
  // the object lives on while a body or another handle holds it. Every call makes a new handle, so
  // two handles on one edge are not EQ in Lisp (SAME-ENTITY-PTR compares what they hold).
  return lisp::wrap(new std::shared_ptr<T>(p), tag, [](void* x) { delete static_cast<std::shared_ptr<T>*>(x); });
}

// The pointer behind a handle is untyped, so the tag is all that vouches for the cast. T must be
// the very type that was wrapped under that tag, const included: curves are held as const Curve.
template <class T>
std::shared_ptr<T> unwrap_shared(LAOBJ* x, const char* tag, const char* lisp_type, const char* caller) {
  // lisp::error does not come back: here the cast below relies on it, and several functions
  // further down end in it without a return value.
  if (!lisp::is_wrapped(x, tag)) lisp::error("~A: ~S is not ~A", {lisp::string(caller), x, lisp::string(lisp_type)});
  return *static_cast<std::shared_ptr<T>*>(lisp::unwrap(x, tag));
}

// Each tag stands for one C++ type behind the handle. Wrapping a second type under the same tag
// would make the casts after the tag tests wrong.
constexpr const char* kCurveTag = "GEO-CURVE";
constexpr const char* kVertexTag = "K2-VERTEX";
constexpr const char* kEdgeTag = "K2-EDGE";
constexpr const char* kBodyTag = "K2-BODY";
constexpr const char* kSetupTag = "K2-FILLET-SETUP";

// The hooks are function-local statics, built on first use, so a setter called from another file's
// static initialiser finds its slot constructed. Each starts empty, and users test it before
// calling.
EntityResolver& resolver() {
  static EntityResolver r;
  return r;
}
TransformReader& transform_reader() {
  static TransformReader r;
  return r;
}
GroupingHook& grouping_hook() {
  static GroupingHook h;
  return h;
}
GeoPropsHook& geo_props_hook() {
  static GeoPropsHook h;
  return h;
}

}  // namespace

LAOBJ* curve_to_lisp(const CurvePtr& c) { return wrap_shared(c, kCurveTag); }
LAOBJ* vertex_to_lisp(const VertexPtr& v) { return wrap_shared(v, kVertexTag); }
LAOBJ* edge_to_lisp(const EdgePtr& e) { return wrap_shared(e, kEdgeTag); }
LAOBJ* body_to_lisp(const WireBodyPtr& b) { return wrap_shared(b, kBodyTag); }
bool is_lisp_curve(LAOBJ* x) { return lisp::is_wrapped(x, kCurveTag); }
bool is_lisp_vertex(LAOBJ* x) { return lisp::is_wrapped(x, kVertexTag); }
bool is_lisp_edge(LAOBJ* x) { return lisp::is_wrapped(x, kEdgeTag); }
bool is_lisp_body(LAOBJ* x) { return lisp::is_wrapped(x, kBodyTag); }
CurvePtr curve_of(LAOBJ* x, const char* caller) { return unwrap_shared<const Curve>(x, kCurveTag, "a curve", caller); }
WireBodyPtr body_of(LAOBJ* x, const char* caller) {
  return unwrap_shared<WireBody>(x, kBodyTag, "a wire body", caller);
}

// Each setter replaces the earlier function; passing an empty one turns the hook off again.
void set_entity_resolver(EntityResolver r) { resolver() = std::move(r); }
void set_transform_reader(TransformReader r) { transform_reader() = std::move(r); }
void set_grouping_hook(GroupingHook h) { grouping_hook() = std::move(h); }
void set_geo_props_hook(GeoPropsHook h) { geo_props_hook() = std::move(h); }

// The handles made here are answered first, with the identity as their way to global space, so the
// resolver sees just the other values. Nothing means "no entity"; the callers word the error,
// since they know what they wanted.
std::optional<EntityArg> resolve_entity(LAOBJ* x) {
  if (is_lisp_vertex(x)) return EntityArg{*static_cast<VertexPtr*>(lisp::unwrap(x, kVertexTag)), gp_Trsf()};
  if (is_lisp_edge(x)) return EntityArg{*static_cast<EdgePtr*>(lisp::unwrap(x, kEdgeTag)), gp_Trsf()};
  if (resolver()) return resolver()(x);
  return std::nullopt;
}

// NIL and a missing reader both answer nothing here, whereas transform_of takes NIL for the
// identity and raises an error for a value it cannot read.
std::optional<gp_Trsf> read_transform_value(LAOBJ* x) {
  if (lisp::is_nil(x) || !transform_reader()) return std::nullopt;
  return transform_reader()(x);
}

gp_Trsf transform_of(LAOBJ* x, const char* caller) {
  if (lisp::is_nil(x)) return gp_Trsf();
  if (transform_reader())
    if (std::optional<gp_Trsf> t = transform_reader()(x)) return *t;
  lisp::error("~A: ~S is not a transformation", {lisp::string(caller), x});
}

namespace {

// An edge with the transformation from its body's space to global space. Points taken from the
// edge are in the body's space until to_global is applied.
struct EdgeArg {
  EdgePtr edge;
  gp_Trsf to_global;
};
struct VertexArg {
  VertexPtr vertex;
  gp_Trsf to_global;
};

// A value that resolves to a vertex fails the cast and ends in the same error as one that resolves
// to nothing.
EdgeArg edge_arg(LAOBJ* x, const char* caller) {
  if (std::optional<EntityArg> a = resolve_entity(x))
    if (auto e = std::dynamic_pointer_cast<Edge>(a->entity)) return {e, a->to_global};
  lisp::error("~A: ~S is not an edge", {lisp::string(caller), x});
}

VertexArg vertex_arg(LAOBJ* x, const char* caller) {
  if (std::optional<EntityArg> a = resolve_entity(x))
    if (auto v = std::dynamic_pointer_cast<Vertex>(a->entity)) return {v, a->to_global};
  lisp::error("~A: ~S is not a vertex", {lisp::string(caller), x});
}

}  // namespace

// These two drop the way to global space, so what callers compute from the result stays in the
// body's own space.
VertexPtr vertex_of(LAOBJ* x, const char* caller) { return vertex_arg(x, caller).vertex; }
EdgePtr edge_of(LAOBJ* x, const char* caller) { return edge_arg(x, caller).edge; }

namespace {

// ------------------------------------------------------------------ values

gp_Pnt pnt_arg(LAOBJ* x, const char* caller, const char* what) {
  if (std::optional<Point3> p = as_point(x)) return gp_Pnt((*p)[0], (*p)[1], (*p)[2]);
  lisp::error("~A: ~A ~S is not a 3D point", {lisp::string(caller), lisp::string(what), x});
}

// Directions are read as points, so a bad one is reported as "not a 3D point". A zero vector
// passes; whoever needs a direction must deal with it.
gp_Vec vec_arg(LAOBJ* x, const char* caller, const char* what) {
  gp_Pnt p = pnt_arg(x, caller, what);
  return gp_Vec(p.XYZ());
}

double real_arg(LAOBJ* x, const char* caller, const char* what) {
  if (!lisp::is_real(x)) lisp::error("~A: ~A ~S is not a number", {lisp::string(caller), lisp::string(what), x});
  return lisp::to_double(x);
}

LAOBJ* lisp_pnt(const gp_Pnt& p) { return make_point({p.X(), p.Y(), p.Z()}); }
LAOBJ* lisp_vec(const gp_Vec& v) { return make_point({v.X(), v.Y(), v.Z()}); }

// :global maps into global space; :local (or none) keeps the body's space.
bool global_space(LAOBJ* space, const char* caller) {
  // A missing keyword arrives as NIL and means local. Any other value is an error rather than a
  // silent local answer.
  if (lisp::is_nil(space) || lisp::eq(space, lisp::keyword("LOCAL"))) return false;
  if (lisp::eq(space, lisp::keyword("GLOBAL"))) return true;
  lisp::error("~A: unknown space ~S (use :global or :local)", {lisp::string(caller), space});
}

// Defined in Lisp so that callers read them with their own accessors; made
// on the first inquiry that answers one (or the first call of a function of
// theirs), as a start-up without geometry needs none.
constexpr const char* kStructLisp = R"LISP(
(in-package "K2")
(defstruct (host-edge (:constructor %host-edge (start-pnt end-pnt s-start s-end))) start-pnt end-pnt s-start s-end)
(defstruct (host-bspline-edge (:include host-edge)
                              (:constructor %host-bspline-edge (start-pnt end-pnt s-start s-end))))
(defstruct (host-line (:constructor %host-line (pos dir))) pos dir)
(defstruct (host-circle (:constructor %host-circle (center normal radius start-axis))) center normal radius start-axis)
(defstruct (host-bspline-cv (:constructor %host-bspline-cv (order knots control-points rational)))
  order knots control-points rational)
(defstruct (host-edge-relax-pnt (:constructor %host-edge-relax-pnt (pnt s dist))) pnt s dist)
(in-package "CL-USER")
)LISP";

lisp::DeferredDefinitions& structures() {
  static auto* s = new lisp::DeferredDefinitions(kStructLisp);  // lives for the process
  return *s;
}

// A structure of K2 (above) with its slots in order, made natively as its
// constructor would make it: inquiries answer them on every call.
LAOBJ* make_struct(const char* type, std::initializer_list<LAOBJ*> slots) {
  // The type has to exist before an instance of it is made. The slots are matched by position, so
  // every caller must keep the order of the defstruct above; HOST-BSPLINE-EDGE has the four slots
  // of HOST-EDGE in the same order.
  structures().make();
  return lisp::make_structure(lisp::kept_symbol(type, "K2"), slots);
}

// Registers a geometry call: a GeometryError becomes a host error naming it.
void defgeo(const char* package, const char* name, const char* lambda_list,
            std::function<lisp::Values(const lisp::Args&, const char*)> body) {
  // The name as errors show it, such as "k2::vertex-3d". The lambda holds its own copy, so the
  // pointer handed to each body stays valid for as long as the function is defined.
  std::string caller = text::lower(std::string(package) + "::" + name);
  lisp::defun(package, name, lambda_list, [body = std::move(body), caller](const lisp::Args& a) -> lisp::Values {
    // The text is copied out and the Lisp error raised after the handler has ended, so the
    // exception object is already gone when control leaves for Lisp. Exceptions of other types are
    // not caught here.
    std::string failure;
    try {
      return body(a, caller.c_str());
    } catch (const GeometryError& e) {
      failure = e.what();
    }
    lisp::error("~A: ~A", {lisp::string(caller), lisp::string(failure)});
  });
}

// ------------------------------------------------------------------ curves

LAOBJ* curve_props(const Curve& c, const gp_Trsf& t) {
  // Only positions and directions go through t; the circle's radius and the spline's knots are
  // told as the curve has them. A kind not listed answers NIL.
  switch (c.kind()) {
    case CurveKind::line: {
      gp_Ax1 ax = c.line().Position().Transformed(t);
      return make_struct("HOST-LINE", {lisp_pnt(ax.Location()), lisp_vec(gp_Vec(ax.Direction()))});
    }
    case CurveKind::circle: {
      const Geom_Circle& circle = c.circle();
      gp_Ax2 ax = circle.Position().Transformed(t);
      return make_struct("HOST-CIRCLE", {lisp_pnt(ax.Location()), lisp_vec(gp_Vec(ax.Direction())),
                                         lisp::real(circle.Radius()), lisp_vec(gp_Vec(ax.XDirection()))});
    }
    case CurveKind::bspline: {
      auto b = Handle(Geom_BSplineCurve)::DownCast(c.geom());
      std::vector<lisp::Ref> knots, poles;
      // Lisp gets the flat knot list, each knot repeated by its multiplicity: a cubic with knots 0
      // and 1 of multiplicity 4 gives 0 0 0 0 1 1 1 1, eight values for four poles of order 4.
      for (int i = 1; i <= b->NbKnots(); ++i)
        for (int m = 0; m < b->Multiplicity(i); ++m) knots.emplace_back(lisp::real(b->Knot(i)));
      for (int i = 1; i <= b->NbPoles(); ++i) poles.emplace_back(lisp_pnt(b->Pole(i).Transformed(t)));
      // The order is the degree plus one, 4 for a cubic. Of a rational spline the last slot tells
      // just that it is one; the weights are not passed on.
      return make_struct("HOST-BSPLINE-CV", {lisp::integer(b->Degree() + 1), lisp::list(knots), lisp::list(poles),
                                             b->IsRational() ? lisp::t() : lisp::nil()});
    }
    default:
      return lisp::nil();
  }
}

void register_curves() {
  defgeo("GEO", "STRAIGHT", "(&key pos dir)", [](const lisp::Args& a, const char* fn) {
    return lisp::Values(curve_to_lisp(make_straight(pnt_arg(a["pos"], fn, ":pos"), vec_arg(a["dir"], fn, ":dir"))));
  });
  defgeo("GEO", "CIRCLE", "(&key center axis radius start-axis)", [](const lisp::Args& a, const char* fn) {
    gp_Vec axis = vec_arg(a["axis"], fn, ":axis");
    gp_Vec start;
    // Without :start-axis the kernel picks a direction square to the axis, from which the circle's
    // parameter counts. An axis too short to normalise would make gp_Dir throw, so start then
    // stays zero and make_circle receives both as they are.
    if (a.supplied("start-axis")) {
      start = vec_arg(a["start-axis"], fn, ":start-axis");
    } else if (axis.Magnitude() > kResolution) {
      start = gp_Vec(gp_Ax2(gp::Origin(), gp_Dir(axis)).XDirection());
    }
    return lisp::Values(curve_to_lisp(
        make_circle(pnt_arg(a["center"], fn, ":center"), axis, real_arg(a["radius"], fn, ":radius"), start)));
  });
  defgeo("GEO", "GET-CIRCLE-CENTER-RADIUS", "(&key start-pos end-pos pos)", [](const lisp::Args& a, const char* fn) {
    std::optional<CircleThrough> c =
        circle_through(pnt_arg(a["start-pos"], fn, ":start-pos"), pnt_arg(a["end-pos"], fn, ":end-pos"),
                       pnt_arg(a["pos"], fn, ":pos"));
    // NIL is the answer when the three points give no circle. Otherwise the list is axis, center,
    // radius, in that order.
    if (!c) return lisp::Values(lisp::nil());
    return lisp::Values(lisp::list({lisp_vec(c->axis), lisp_pnt(c->center), lisp::real(c->radius)}));
  });
  defgeo("GEO", "CV-RELAX-PARAM", "(&key curve pos)", [](const lisp::Args& a, const char* fn) {
    return lisp::Values(lisp::real(curve_of(a["curve"], fn)->relax_parameter(pnt_arg(a["pos"], fn, ":pos"))));
  });
  defgeo("GEO", "BSPLINE-CV-BY-INTERPOLATION",
         "(&key order pos curvature closed periodic sisl-interpolation dir resolution)",
         [](const lisp::Args& a, const char* fn) {
           // NIL means the default, which is cubic too. The integer test comes first so that
           // to_integer is not asked about another type.
           if (!lisp::is_nil(a["order"]) && !(lisp::is_integer(a["order"]) && lisp::to_integer(a["order"]) == 4))
             lisp::error("~A: only order 4 (cubic) is supported, not ~S", {lisp::string(fn), a["order"]});
           if (!lisp::is_list(a["pos"]))
             lisp::error("~A: :pos ~S is not a list of points", {lisp::string(fn), a["pos"]});
           std::vector<gp_Pnt> points;
           for (const lisp::Ref& p : lisp::to_vector(a["pos"])) points.push_back(pnt_arg(p, fn, ":pos point"));
           if (lisp::is_list(a["curvature"]))
             for (const lisp::Ref& c : lisp::to_vector(a["curvature"]))
               if (!lisp::is_nil(c)) lisp::error("~A: curvature conditions are not supported", {lisp::string(fn)});
           // Left empty when :dir is NIL. Otherwise it runs parallel to the points, with an empty
           // entry where the direction is free: for three points, (d NIL d) fixes the two ends
           // alone.
           std::vector<std::optional<gp_Vec>> tangents;
           if (!lisp::is_nil(a["dir"])) {
             if (!lisp::is_list(a["dir"]) || lisp::length(a["dir"]) != points.size())
               lisp::error("~A: :dir ~S must hold one direction or NIL per point", {lisp::string(fn), a["dir"]});
             for (const lisp::Ref& d : lisp::to_vector(a["dir"]))
               tangents.push_back(lisp::is_nil(d) ? std::nullopt : std::optional<gp_Vec>(vec_arg(d, fn, ":dir")));
           }
           // Either keyword asks for the same thing, a periodic curve.
           bool periodic = !lisp::is_nil(a["closed"]) || !lisp::is_nil(a["periodic"]);
           double tolerance = kResolution;
           if (!lisp::is_nil(a["resolution"])) {
             tolerance = real_arg(a["resolution"], fn, ":resolution");
             // Written as a negation so that a NaN is refused along with zero and negative values.
             if (!(tolerance > 0))
               lisp::error("~A: :resolution ~S must be positive", {lisp::string(fn), a["resolution"]});
           }
           // Callers take NIL as "no curve through these points"; a fault
           // inside the kernel is no answer about the points, and is told.
           try {
             return lisp::Values(curve_to_lisp(interpolate_bspline(points, tangents, periodic, tolerance)));
           } catch (const KernelFaultError&) {
             // This handler must stand before the general one, which would turn the fault into
             // NIL. Rethrown, it reaches defgeo and is reported under the call's name.
             throw;
           } catch (const GeometryError&) {
             return lisp::Values(lisp::nil());
           }
         });
}

// ------------------------------------------------------------------ wire bodies

LAOBJ* fillet_setup_to_lisp(const FilletSetup& s) {
  // The handle owns a copy of the setup, whose edge pointers keep both edges alive until Lisp lets
  // the handle go.
  return lisp::wrap(new FilletSetup(s), kSetupTag, [](void* x) { delete static_cast<FilletSetup*>(x); });
}

void register_wire_bodies() {
  defgeo("K2", "VERTEX-3D", "(pnt)", [](const lisp::Args& a, const char* fn) {
    return lisp::Values(vertex_to_lisp(Vertex::make(pnt_arg(a["pnt"], fn, "point"))));
  });
  defgeo("K2", "EDGE-3D", "(curve v1 v2)", [](const lisp::Args& a, const char* fn) {
    // A NIL curve is allowed and makes an edge with none, which is why the inquiries below ask
    // has_curve() before they touch the curve.
    CurvePtr c = lisp::is_nil(a["curve"]) ? nullptr : curve_of(a["curve"], fn);
    return lisp::Values(edge_to_lisp(Edge::make(c, vertex_of(a["v1"], fn), vertex_of(a["v2"], fn))));
  });
  defgeo("K2", "EDGE-FROM-CV3-AND-PARAM", "(curve s0 s1)", [](const lisp::Args& a, const char* fn) {
    return lisp::Values(edge_to_lisp(Edge::make_on_range(
        curve_of(a["curve"], fn), real_arg(a["s0"], fn, "start parameter"), real_arg(a["s1"], fn, "end parameter"))));
  });
  defgeo("K2", "EMPTYP", "(body)", [](const lisp::Args& a, const char* fn) {
    // NIL counts as an empty body; it is tested first because body_of would raise an error for it.
    return lisp::Values(lisp::is_nil(a["body"]) || body_of(a["body"], fn)->empty() ? lisp::t() : lisp::nil());
  });
  defgeo("K2", "MAKE-BODY-FROM-CVS", "(curves)", [](const lisp::Args& a, const char* fn) {
    if (!lisp::is_list(a["curves"])) lisp::error("~A: ~S is not a list of curves", {lisp::string(fn), a["curves"]});
    std::vector<CurvePtr> curves;
    // The curves are all read before the body is made, so one bad element raises its error with no
    // body built.
    for (const lisp::Ref& c : lisp::to_vector(a["curves"])) curves.push_back(curve_of(c, fn));
    return lisp::Values(body_to_lisp(WireBody::from_curves(curves)));
  });
  defgeo("K2", "ADD-CV-TO-WIRE-BODY", "(curve body)", [](const lisp::Args& a, const char* fn) {
    body_of(a["body"], fn)->add_curve(curve_of(a["curve"], fn));
    // Answers the handle it was given, not a new one, so the caller's value stays EQ to the
    // result.
    return lisp::Values(a["body"]);
  });
  defgeo("K2", "GET-ENTITIES", "(body type)", [](const lisp::Args& a, const char* fn) {
    WireBodyPtr body = body_of(a["body"], fn);
    // A value that is no symbol becomes the empty name, which matches no type and ends in the
    // error below.
    std::string type = lisp::is_symbol(a["type"]) ? lisp::symbol_name(a["type"]) : "";
    std::vector<lisp::Ref> out;
    if (type == "EDGES" || type == "EDGE") {
      for (const EdgePtr& e : body->edges()) out.emplace_back(edge_to_lisp(e));
    } else if (type == "VERTICES" || type == "VERTEX") {
      for (const VertexPtr& v : body->vertices()) out.emplace_back(vertex_to_lisp(v));
    } else {
      lisp::error("~A: unknown entity type ~S (use :edges or :vertices)", {lisp::string(fn), a["type"]});
    }
    return lisp::Values(lisp::list(out));
  });
  defgeo("K2", "K2-INQ-EDGE-CURVE", "(edge)", [](const lisp::Args& a, const char* fn) {
    return lisp::Values(curve_to_lisp(edge_of(a["edge"], fn)->curve()));
  });
  defgeo("K2", "DELETE-WIRE-VERTEX", "(vertex)", [](const lisp::Args& a, const char* fn) {
    VertexPtr v = vertex_of(a["vertex"], fn);
    // A vertex made by VERTEX-3D and never put in a body has nothing to be deleted from.
    if (!v->body()) throw GeometryError("the vertex belongs to no wire body");
    v->body()->delete_isolated_vertex(*v);
    return lisp::Values(lisp::t());
  });
  defgeo("K2", "MODIFY-ISOLATED-VERTEX", "(vertex pnt)", [](const lisp::Args& a, const char* fn) {
    VertexArg v = vertex_arg(a["vertex"], fn);
    // The point is taken in the body's own space; v.to_global is not applied to it.
    gp_Pnt p = pnt_arg(a["pnt"], fn, "point");
    if (v.vertex->body())
      v.vertex->body()->move_isolated_vertex(*v.vertex, p);
    else
      WireBody().move_isolated_vertex(*v.vertex, p);  // a free vertex ends no edge
    return lisp::Values(a["vertex"]);
  });
  defgeo("K2", "K2-FILLET-CURVE-SETUP", "(edge1 xform1 edge2 xform2 corner pick1 pick2)",
         [](const lisp::Args& a, const char* fn) {
           EdgeArg e1 = edge_arg(a["edge1"], fn), e2 = edge_arg(a["edge2"], fn);
           // The points come in global space and go through the inverse of the edges'
           // transformations. With edge1 shifted by (10, 0, 0), a corner at (12, 5, 0) reaches
           // fillet_setup as (2, 5, 0). A NIL transformation leaves them as they are.
           gp_Trsf in1 = transform_of(a["xform1"], fn).Inverted(), in2 = transform_of(a["xform2"], fn).Inverted();
           std::optional<FilletSetup> s = fillet_setup(
               e1.edge, e2.edge, pnt_arg(a["corner"], fn, "corner").Transformed(in1),
               pnt_arg(a["pick1"], fn, "pick1").Transformed(in1), pnt_arg(a["pick2"], fn, "pick2").Transformed(in2));
           return lisp::Values(s ? fillet_setup_to_lisp(*s) : lisp::nil());
         });
  defgeo("K2", "K2-FILLET-CURVE-CREATE", "(edge1 xform1 edge2 xform2 setup radius body xform &key merge)",
         [](const lisp::Args& a, const char* fn) {
           EdgeArg e1 = edge_arg(a["edge1"], fn), e2 = edge_arg(a["edge2"], fn);
           if (!lisp::is_wrapped(a["setup"], kSetupTag))
             lisp::error("~A: ~S is not a fillet setup", {lisp::string(fn), a["setup"]});
           const FilletSetup& s = *static_cast<FilletSetup*>(lisp::unwrap(a["setup"], kSetupTag));
           // Compared by object, not by shape: the setup knows which end of which edge meets the
           // corner, so the edges must be the same two in the same order.
           if (s.first != e1.edge || s.second != e2.edge)
             throw GeometryError("the edges are not those the fillet was set up for");
           WireBodyPtr body = body_of(a["body"], fn);
           double radius = real_arg(a["radius"], fn, "radius");
           // Failures of the fillet itself answer NIL. The argument errors above are outside this
           // block and still become Lisp errors.
           try {
             fillet_create(*body, s, radius);
           } catch (const GeometryError& e) {
             // Callers test for NIL and read the reason from the host's error object.
             set_pending_error({std::string(fn) + ": " + e.what(), {}, {}});
             // A failure that is no FilletError stores an empty refusal, so the cause of an
             // earlier fillet does not linger. A success leaves the stored one alone; it has a
             // meaning just after a NIL.
             set_last_fillet_refusal(refusal_of(e));
             return lisp::Values(lisp::nil());
           }
           // The body is answered, not the new arc edge that fillet_create returns.
           return lisp::Values(a["body"]);
         });
}

// ------------------------------------------------------------------ inquiries

void register_inquiries() {
  defgeo("OLI", "HOST-INQ-VERTEX-GEO", "(vertex &key dest-space)", [](const lisp::Args& a, const char* fn) {
    VertexArg v = vertex_arg(a["vertex"], fn);
    gp_Pnt p = v.vertex->position();
    if (global_space(a["dest-space"], fn)) p.Transform(v.to_global);
    return lisp::Values(lisp_pnt(p));
  });
  defgeo("OLI", "HOST-INQ-EDGE-GEO", "(edge &key dest-space)", [](const lisp::Args& a, const char* fn) {
    EdgeArg e = edge_arg(a["edge"], fn);
    gp_Trsf t = global_space(a["dest-space"], fn) ? e.to_global : gp_Trsf();
    // The spline kind includes HOST-EDGE, so the HOST-EDGE accessors read either result, while
    // callers can still tell splines by type.
    const char* maker =
        e.edge->has_curve() && e.edge->curve()->kind() == CurveKind::bspline ? "HOST-BSPLINE-EDGE" : "HOST-EDGE";
    // The transformation moves the end points; the two parameters belong to the curve and are the
    // same in either space.
    return lisp::Values(make_struct(maker, {lisp_pnt(e.edge->start()->position().Transformed(t)),
                                            lisp_pnt(e.edge->end()->position().Transformed(t)),
                                            lisp::real(e.edge->s_start()), lisp::real(e.edge->s_end())}));
  });
  defgeo("OLI", "HOST-INQ-EDGE-PNT", "(edge &key s coordinates tangent normal dest-space)",
         [](const lisp::Args& a, const char* fn) {
           EdgeArg e = edge_arg(a["edge"], fn);
           gp_Trsf t = global_space(a["dest-space"], fn) ? e.to_global : gp_Trsf();
           // Without :s the edge is asked at its start.
           double s = a.supplied("s") ? real_arg(a["s"], fn, ":s") : e.edge->s_start();
           std::vector<lisp::Ref> plist;
           // A call that names no property gets the coordinates.
           bool none = lisp::is_nil(a["coordinates"]) && lisp::is_nil(a["tangent"]) && lisp::is_nil(a["normal"]);
           if (none || !lisp::is_nil(a["coordinates"])) {
             plist.emplace_back(lisp::keyword("COORDINATES"));
             plist.emplace_back(lisp_pnt(e.edge->point(s).Transformed(t)));
           }
           if (!lisp::is_nil(a["tangent"])) {
             plist.emplace_back(lisp::keyword("TANGENT"));
             plist.emplace_back(lisp_vec(e.edge->tangent(s).Transformed(t)));
           }
           if (!lisp::is_nil(a["normal"])) {
             gp_Vec n(0, 0, 0);
             if (e.edge->has_curve()) {
               // The principal normal: the second derivative's part square
               // to the first. None where the curve runs straight, or stops
               // (at a cusp, where it turns back on itself).
               gp_Pnt p;
               gp_Vec d1, d2;
               e.edge->curve()->geom()->D2(s, p, d1, d2);
               const double speed = d1.Magnitude();
               // This is the curvature, |C' x C''| over speed cubed. For a circle of radius 50,
               // 2500 / 50 / 50 / 50 = 0.02, or 1/50. Dividing three times keeps a tiny speed from
               // underflowing to zero when cubed, and testing the speed first keeps zero out of
               // the division.
               if (speed > 0 && d1.Crossed(d2).Magnitude() / speed / speed / speed > 1e-12) {
                 // With d1 = (2, 0, 0) and d2 = (3, 4, 0) the share along d1 is 6 / 4 = 1.5, which
                 // leaves (0, 4, 0) and the normal (0, 1, 0).
                 gp_Vec across = d2 - d1 * (d1.Dot(d2) / (speed * speed));
                 if (across.Magnitude() > 0) n = across.Normalized();
               }
             }
             // The key is present even without a normal; the value is then the zero vector, which
             // callers can test for.
             plist.emplace_back(lisp::keyword("NORMAL"));
             plist.emplace_back(lisp_vec(n.Transformed(t)));
           }
           return lisp::Values(lisp::list(plist));
         });
  defgeo("OLI", "HOST-INQ-GEO-PROPS", "(edge &key dest-space)", [](const lisp::Args& a, const char* fn) {
    // The hook sees the raw argument before it is read as an edge, so it may answer for values
    // that edge_arg would refuse. When it answers nothing, the call goes on with the edge's curve.
    if (geo_props_hook())
      if (std::optional<lisp::Ref> v = geo_props_hook()(a["edge"], global_space(a["dest-space"], fn)))
        return lisp::Values(*v);
    EdgeArg e = edge_arg(a["edge"], fn);
    if (!e.edge->has_curve()) return lisp::Values(lisp::nil());
    return lisp::Values(curve_props(*e.edge->curve(), global_space(a["dest-space"], fn) ? e.to_global : gp_Trsf()));
  });
  defgeo("OLI", "HOST-INQ-BSPLINE-EDGE-INTERPOLATION-DATA", "(edge &key coordinates dest-space)",
         [](const lisp::Args& a, const char* fn) {
           EdgeArg e = edge_arg(a["edge"], fn);
           // Only a curve that carries its interpolation points can answer; others give NIL, not
           // an empty list.
           if (!e.edge->has_curve() || e.edge->curve()->interpolation_points().empty())
             return lisp::Values(lisp::nil());
           gp_Trsf t = global_space(a["dest-space"], fn) ? e.to_global : gp_Trsf();
           std::vector<lisp::Ref> points;
           for (const gp_Pnt& p : e.edge->curve()->interpolation_points())
             points.emplace_back(lisp_pnt(p.Transformed(t)));
           return lisp::Values(lisp::list({lisp::keyword("COORDINATES"), lisp::list(points)}));
         });
  defgeo("OLI", "HOST-PROJ-PNT-ON-EDGE", "(edge pnt &key source-space dest-space)",
         [](const lisp::Args& a, const char* fn) {
           EdgeArg e = edge_arg(a["edge"], fn);
           gp_Pnt p = pnt_arg(a["pnt"], fn, "point");
           // From here to the distance everything is in the edge's own space, where its curve is
           // defined.
           if (global_space(a["source-space"], fn)) p.Transform(e.to_global.Inverted());
           const Edge& edge = *e.edge;
           double s = edge.s_start();
           if (edge.has_curve()) {
             // The foot is sought on the whole curve, so it may lie beyond the edge's ends.
             s = edge.curve()->relax_parameter(p);
             // An edge may run against its curve, with s_start above s_end, so the range is put in
             // order first.
             double lo = std::min(edge.s_start(), edge.s_end()), hi = std::max(edge.s_start(), edge.s_end());
             if (edge.curve()->periodic()) {
               // The same point has many parameters on a periodic curve. On a circle, for an edge
               // from 5 to 7, a foot at 0.5 becomes 0.5 + 6.283 = 6.783 and lies on the edge;
               // unshifted, it would be taken for a point off it.
               double period = edge.curve()->geom()->Period();
               while (s < lo) s += period;
               while (s > lo + period) s -= period;
             }
             if (s < lo || s > hi) {
               // The foot lies off the edge: the nearer end is the edge's nearest point.
               s = edge.point(edge.s_start()).Distance(p) <= edge.point(edge.s_end()).Distance(p) ? edge.s_start()
                                                                                                  : edge.s_end();
             }
           }
           gp_Pnt foot = edge.point(s);
           double dist = foot.Distance(p);
           // Done after the distance is measured, since foot and p must be in one space for that.
           if (global_space(a["dest-space"], fn)) foot.Transform(e.to_global);
           return lisp::Values(make_struct("HOST-EDGE-RELAX-PNT", {lisp_pnt(foot), lisp::real(s), lisp::real(dist)}));
         });
  defgeo("ELAN", "PRIM-EDGE-LENGTH", "(edge)", [](const lisp::Args& a, const char* fn) {
    return lisp::Values(lisp::real(edge_arg(a["edge"], fn).edge->length()));
  });
  defgeo("ELAN", "SELECT_BY_GROUPING", "(entity type)", [](const lisp::Args& a, const char* fn) {
    // The hook is asked first and may answer for any entity or type; the rules below hold where it
    // answers nothing.
    if (grouping_hook())
      if (std::optional<lisp::Ref> v = grouping_hook()(a["entity"], a["type"])) return lisp::Values(*v);
    std::optional<EntityArg> x = resolve_entity(a["entity"]);
    if (!x) lisp::error("~A: ~S is not an edge or a vertex", {lisp::string(fn), a["entity"]});
    std::string type = lisp::is_symbol(a["type"]) ? lisp::symbol_name(a["type"]) : "";
    bool want_vertices = type == "VERTEX_3D" || type == "VERTEX-3D";
    bool want_edges = type == "EDGE_3D" || type == "EDGE-3D";
    if (!want_vertices && !want_edges)
      lisp::error("~A: unknown selection type ~S (use :vertex_3d or :edge_3d)", {lisp::string(fn), a["type"]});
    std::vector<lisp::Ref> out;
    if (auto e = std::dynamic_pointer_cast<Edge>(x->entity)) {
      if (want_vertices) {
        out.emplace_back(vertex_to_lisp(e->start()));
        // A closed edge starts and ends in one vertex, which is told once.
        if (e->end() != e->start()) out.emplace_back(vertex_to_lisp(e->end()));
      } else if (e->body()) {
        // For an edge, its neighbours are the edges that meet it at either end, itself left out.
        // An edge in no body has none and gives an empty list.
        for (const VertexPtr& v : {e->start(), e->end()})
          for (const EdgePtr& other : e->body()->edges_at(*v))
            if (other != e) out.emplace_back(edge_to_lisp(other));
      }
    } else if (auto v = std::dynamic_pointer_cast<Vertex>(x->entity)) {
      if (want_edges && v->body())
        for (const EdgePtr& edge : v->body()->edges_at(*v)) out.emplace_back(edge_to_lisp(edge));
      // Asked for vertices, a vertex answers itself.
      if (want_vertices) out.emplace_back(vertex_to_lisp(v));
    }
    return lisp::Values(lisp::list(out));
  });
  defgeo("CUST_FEAT", "SAME-ENTITY-PTR", "(a b)", [](const lisp::Args& a, const char*) {
    LAOBJ *x = a["a"], *y = a["b"];
    // EQ settles the simple case. Separate handles on one curve or body are compared by the object
    // they share, and everything else by entity id after resolving, so a native handle can match a
    // value that the resolver understands. Values that resolve to nothing are not the same.
    bool same = lisp::eq(x, y);
    if (!same && is_lisp_curve(x) && is_lisp_curve(y))
      same = curve_of(x, "") == curve_of(y, "");
    else if (!same && is_lisp_body(x) && is_lisp_body(y))
      same = body_of(x, "") == body_of(y, "");
    else if (!same) {
      std::optional<EntityArg> ex = resolve_entity(x), ey = resolve_entity(y);
      same = ex && ey && ex->entity->id() == ey->entity->id();
    }
    return lisp::Values(same ? lisp::t() : lisp::nil());
  });
}

StartupStep step("geometry", 30, [] {
  // Called for its effect: it creates the deferred definitions without making the structures,
  // which waits for their first use.
  structures();
  register_curves();
  register_wire_bodies();
  register_inquiries();
  // One symbol, two spellings: bare callers reach these through OLI.
  for (const char* name :
       {"VERTEX-3D", "EDGE-3D", "DELETE-WIRE-VERTEX", "HOST-EDGE-S-START", "HOST-EDGE-S-END", "HOST-EDGE-START-PNT",
        "HOST-EDGE-END-PNT", "HOST-EDGE-RELAX-PNT-S", "HOST-EDGE-RELAX-PNT-DIST"})
    lisp::reexport(lisp::symbol(name, "K2"), "OLI");
  for (const char* name : {"CIRCLE", "STRAIGHT"}) lisp::reexport(lisp::symbol(name, "GEO"), "OLI");
  lisp::reexport(lisp::symbol("PRIM-EDGE-LENGTH", "ELAN"), "OLI");
  // These are defined in OLI itself, so they are exported from there; the names above live in K2,
  // GEO or ELAN and are passed on to OLI.
  for (const char* name : {"HOST-INQ-VERTEX-GEO", "HOST-INQ-EDGE-GEO", "HOST-INQ-EDGE-PNT", "HOST-INQ-GEO-PROPS",
                           "HOST-INQ-BSPLINE-EDGE-INTERPOLATION-DATA", "HOST-PROJ-PNT-ON-EDGE"})
    lisp::export_symbol(lisp::symbol(name, "OLI"));
});

}  // namespace
}  // namespace host
