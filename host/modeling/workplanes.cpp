// Workplanes and their 2D geometry. A workplane is a model item whose
// placement is its plane (origin, x, y and the normal z) and whose contents
// hold a Sketch. create_workplane leaves the new workplane current; the 2D
// commands draw into the current workplane in its own coordinates.
//
// OLI: create_workplane, position_wp, current_wp, host-inq-curr-wp,
//   delete_2d, rotate_2d, geometry_mode, host-inq-geometry-mode,
//   prim-show-sel-wp-border, and the drawing commands of shape functions:
//   (host-2d-circle center radius), (host-2d-line p1 p2),
//   (host-2d-polyline points &key closed),
//   (host-2d-arc center radius start-angle end-angle),
//   (host-2d-rectangle center width height).
// Lengths are mm and angles radians; a 2D point is a gpnt2d or a list (x y).
#include "host/modeling/workplanes.h"

#include <gp_Ax2.hxx>

#include <cmath>

#include "host/geometry/points.h"
#include "host/modeling/modeling.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

// Handed over at the moment each drawing command runs, so a change of mode touches only what is
// drawn afterwards. One flag serves every workplane; it does not change with the current one.
bool g_construction = false;  // the geometry mode: new 2D geometry is construction geometry

// The plane through origin with the given normal; the host chooses the x axis.
Placement plane_placement(const gp_Pnt& origin, const gp_Vec& normal, const char* caller) {
  // gp_Dir cannot be built from a vector of no length and raises its own exception, so the length
  // is tested first and the error names the calling command. The normal need not be a unit vector,
  // since gp_Dir normalizes it.
  if (normal.Magnitude() <= kResolution) fail(caller, "the normal is a null vector");
  return placement_of(gp_Ax3(gp_Ax2(origin, gp_Dir(normal))));
}

// The placement relative to the owner of a plane given in model coordinates.
Placement in_owner(const Path& item_or_owner, const Placement& global, bool of_owner) {
  // With of_owner set the path already names the owner; otherwise it names the workplane itself,
  // and dropping the last element gives its owner. Such a path must not be empty.
  Path owner = item_or_owner;
  if (!of_owner) owner.pop_back();
  Placement o = model().global_placement(owner);
  // The flag is false for the origin, a point, and true for the axes, which are directions and
  // must not be shifted by the owner's position. With an unrotated owner at (10, 0, 0), a global
  // origin (15, 0, 0) becomes (5, 0, 0) while the normal (0, 0, 1) stays as it is.
  return {to_local(o, global.origin, false), to_local(o, global.x, true), to_local(o, global.y, true),
          to_local(o, global.z, true)};
}

// Nil is turned away before the path is resolved, and an item of another kind after it, so callers
// can rely on getting a path to a workplane.
Path workplane_arg(LAOBJ* x, const char* caller) {
  if (lisp::is_nil(x)) bad_argument(caller, "a workplane", x);
  Path p = resolve_path(x, caller);
  if (model().contents_of(p).kind != ContentsKind::workplane) bad_argument(caller, "a workplane", x);
  return p;
}

// The way to the sketch for the commands that draw, delete or rotate, so the read-only test here
// covers them all. The reference points into geometry owned by the contents and is meant for use
// within the running command.
Sketch& current_sketch(const char* caller) {
  Path wp = model().current_workplane();
  if (wp.empty()) fail(caller, "there is no current workplane (create_workplane makes one)");
  Contents& c = *model().contents(model().contents_of(wp).id);
  if (c.read_only) fail(caller, "the workplane is read-only");
  // Contents without geometry count as an empty sketch, made on first use. Only geometry of
  // another type reaches the failure below.
  if (!c.geometry) c.geometry = std::make_shared<Sketch>();
  auto* s = dynamic_cast<Sketch*>(c.geometry.get());
  if (!s) fail(caller, "the workplane holds no 2D geometry");
  return *s;
}

gp_Pnt2d pnt2_arg(LAOBJ* x, const char* caller, const char* what) {
  if (is_point2(x)) {
    Point2 p = point2_of(x, caller);
    return {p[0], p[1]};
  }
  // The list test comes first because length and car need a list. A list such as (1 2 3), or nil
  // with its length of 0, falls through to the error.
  if (lisp::is_list(x) && lisp::length(x) == 2 && lisp::is_real(lisp::car(x)) && lisp::is_real(lisp::nth(x, 1)))
    return {lisp::to_double(lisp::car(x)), lisp::to_double(lisp::nth(x, 1))};
  lisp::error("~A: ~A ~S is not a 2D point (a gpnt2d or a list (x y))", {lisp::string(caller), lisp::string(what), x});
}

double length_arg(LAOBJ* x, const char* caller, const char* what) {
  double v = real_arg(x, caller, what);
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // too; isfinite then stops infinity.
  if (!(v > kResolution) || !std::isfinite(v))
    lisp::error("~A: ~A ~S is not a positive length", {lisp::string(caller), lisp::string(what), x});
  return v;
}

// A 2D drawing command: answers T; a GeometryError names the call.
void draw(const char* name, const char* lambda_list, std::function<void(const lisp::Args&, const char*)> body) {
  // The lambda keeps the name as a pointer, not a copy, so the text must outlive the registered
  // command. The string literals passed below do.
  modeling_command("OLI", name, lambda_list, [name, body = std::move(body)](const lisp::Args& a) -> lisp::Values {
    body(a, name);
    return lisp::t();
  });
}

void register_workplanes() {
  modeling_command("OLI", "CREATE_WORKPLANE", "(&rest options)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "CREATE_WORKPLANE";
    Options o(a.rest(), caller, {{"NEW", 0}, {"NAME", 1}, {"OWNER", 1}, {"PT_DIR", 0}, {"ORIGIN", 1}, {"NORMAL", 1}});
    Path owner = lisp::is_nil(o.value("OWNER")) ? model().root_path() : resolve_path(o.value("OWNER"), caller);
    std::string name;
    if (o.has("NAME")) {
      if (!lisp::is_string(o.value("NAME"))) bad_argument(caller, "a name (a string)", o.value("NAME"));
      name = lisp::to_utf8(o.value("NAME"));
    }
    // Origin and normal are read in model coordinates, whatever the owner. Without them the plane
    // is the model's XY plane.
    gp_Pnt origin = o.has("ORIGIN") ? pnt_arg(o.value("ORIGIN"), caller, ":origin") : gp::Origin();
    gp_Vec normal = o.has("NORMAL") ? vec_arg(o.value("NORMAL"), caller, ":normal") : gp_Vec(0, 0, 1);
    // Built before the workplane is created, so a null normal fails without leaving a new item in
    // the model.
    Placement global = plane_placement(origin, normal, caller);
    Path wp = model().create_workplane(owner, name);
    model().set_placement(wp, in_owner(owner, global, true));
    model().contents(model().contents_of(wp).id)->geometry = std::make_shared<Sketch>();
    model().set_current_workplane(wp);
    return make_sel_item(wp);
  });
  modeling_command("OLI", "POSITION_WP", "(&rest options)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "POSITION_WP";
    Options o(a.rest(), caller, {{"WORKPLANE", 1}, {"PT_DIR", 0}, {"ORIGIN", 1}, {"NORMAL", 1}});
    Path wp = o.has("WORKPLANE") ? workplane_arg(o.value("WORKPLANE"), caller) : model().current_workplane();
    if (wp.empty()) fail(caller, "no workplane given and none is current");
    Placement old = model().global_placement(wp);
    gp_Pnt origin = o.has("ORIGIN") ? pnt_arg(o.value("ORIGIN"), caller, ":origin") : to_pnt(old.origin);
    // What is not given comes from the old global placement. Only the origin and normal carry
    // over; plane_placement chooses the x axis again from the normal.
    gp_Vec normal = o.has("NORMAL") ? vec_arg(o.value("NORMAL"), caller, ":normal") : gp_Vec(to_pnt(old.z).XYZ());
    model().set_placement(wp, in_owner(wp, plane_placement(origin, normal, caller), false));
    return make_sel_item(wp);
  });
  modeling_command("OLI", "CURRENT_WP", "(workplane)", [](const lisp::Args& a) -> lisp::Values {
    Path wp = workplane_arg(a["workplane"], "CURRENT_WP");
    model().set_current_workplane(wp);
    return make_sel_item(wp);
  });
  modeling_inquiry("OLI", "HOST-INQ-CURR-WP", "()", [](const lisp::Args&) -> lisp::Values {
    Path wp = model().current_workplane();
    return wp.empty() ? lisp::nil() : make_sel_item(wp);
  });
  modeling_command("OLI", "DELETE_2D", "(&rest options)", [](const lisp::Args& a) -> lisp::Values {
    Options o(a.rest(), "DELETE_2D", {{"ALL_2D", 0}});
    // A call without options is an error, so that a bare delete_2d does not clear the whole
    // sketch.
    if (!o.has("ALL_2D")) fail("DELETE_2D", "say what to delete (:all_2d)");
    current_sketch("DELETE_2D").clear();
    return lisp::t();
  });
  modeling_command("OLI", "ROTATE_2D", "(&rest options)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "ROTATE_2D";
    Options o(a.rest(), caller, {{"SELECT", 0}, {"ALL_2D", 0}, {"CENTER_POINT", 1}, {"ANGLE", 1}});
    if (!o.has("ALL_2D")) fail(caller, "say what to rotate (:all_2d)");
    // The default centre is (0, 0), the workplane's own origin and not that of the model.
    gp_Pnt2d center = o.has("CENTER_POINT") ? pnt2_arg(o.value("CENTER_POINT"), caller, ":center_point") : gp_Pnt2d();
    if (!o.has("ANGLE")) fail(caller, "no :angle given");
    double angle = real_arg(o.value("ANGLE"), caller, ":angle");
    current_sketch(caller).rotate(center, angle);
    return lisp::t();
  });
  modeling_command("OLI", "GEOMETRY_MODE", "(mode)", [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* mode = a["mode"];
    // Keywords are interned, so eq is enough. Any other value raises the error and leaves the mode
    // unchanged.
    if (lisp::eq(mode, lisp::keyword("REAL")))
      g_construction = false;
    else if (lisp::eq(mode, lisp::keyword("CONSTRUCTION")))
      g_construction = true;
    else
      lisp::error("GEOMETRY_MODE: ~S is neither :real nor :construction", {mode});
    return mode;
  });
  modeling_inquiry("OLI", "HOST-INQ-GEOMETRY-MODE", "()", [](const lisp::Args&) -> lisp::Values {
    return lisp::keyword(g_construction ? "CONSTRUCTION" : "REAL");
  });
  // The border is drawn by the viewport; nothing of the model changes.
  modeling_inquiry("OLI", "PRIM-SHOW-SEL-WP-BORDER", "(workplane &optional mode)",
                   [](const lisp::Args& a) -> lisp::Values {
                     // Called for its check alone: an argument that is not a workplane still gives
                     // an error.
                     workplane_arg(a["workplane"], "PRIM-SHOW-SEL-WP-BORDER");
                     return lisp::t();
                   });
}

void register_drawing() {
  draw("HOST-2D-CIRCLE", "(center radius)", [](const lisp::Args& a, const char* fn) {
    current_sketch(fn).add_circle(pnt2_arg(a["center"], fn, "the centre"), length_arg(a["radius"], fn, "the radius"),
                                  g_construction);
  });
  draw("HOST-2D-LINE", "(p1 p2)", [](const lisp::Args& a, const char* fn) {
    current_sketch(fn).add_line(pnt2_arg(a["p1"], fn, "the start"), pnt2_arg(a["p2"], fn, "the end"), g_construction);
  });
  draw("HOST-2D-POLYLINE", "(points &key closed)", [](const lisp::Args& a, const char* fn) {
    LAOBJ* list = a["points"];
    if (!lisp::is_list(list)) lisp::error("~A: ~S is not a list of 2D points", {lisp::string(fn), list});
    std::vector<gp_Pnt2d> points;
    for (const lisp::Ref& p : lisp::to_vector(list)) points.push_back(pnt2_arg(p, fn, "the point"));
    bool closed = !lisp::is_nil(a["closed"]);
    if (points.size() < (closed ? 3u : 2u))
      fail(fn, closed ? "a closed polyline needs three points at least" : "a polyline needs two points at least");
    // Every segment is checked on a copy first, so a bad point draws nothing.
    Sketch& sketch = current_sketch(fn);
    Sketch trial;
    // Four points give four segments when closed, the last running from point 3 back to point 0
    // through the modulo, and three when open, where the index never wraps. The count check above
    // keeps the unsigned subtraction from going below zero.
    std::size_t n = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < n; ++i) trial.add_line(points[i], points[(i + 1) % points.size()], g_construction);
    for (std::size_t i = 0; i < n; ++i) sketch.add_line(points[i], points[(i + 1) % points.size()], g_construction);
  });
  draw("HOST-2D-ARC", "(center radius start-angle end-angle)", [](const lisp::Args& a, const char* fn) {
    // The angles are not held to the positive range that length_arg demands of the radius.
    current_sketch(fn).add_arc(pnt2_arg(a["center"], fn, "the centre"), length_arg(a["radius"], fn, "the radius"),
                               real_arg(a["start-angle"], fn, "the start angle"),
                               real_arg(a["end-angle"], fn, "the end angle"), g_construction);
  });
  draw("HOST-2D-RECTANGLE", "(center width height)", [](const lisp::Args& a, const char* fn) {
    gp_Pnt2d c = pnt2_arg(a["center"], fn, "the centre");
    // Each full length is checked before it is halved. Centre (10, 5), width 4 and height 2 give
    // half sizes 2 and 1, hence corners (8, 4), (12, 4), (12, 6) and (8, 6).
    double w = length_arg(a["width"], fn, "the width") / 2, h = length_arg(a["height"], fn, "the height") / 2;
    Sketch& sketch = current_sketch(fn);
    gp_Pnt2d corners[] = {
        {c.X() - w, c.Y() - h}, {c.X() + w, c.Y() - h}, {c.X() + w, c.Y() + h}, {c.X() - w, c.Y() + h}};
    // The corners go round in order, so each side joins neighbours and the fourth returns from
    // corner 3 to corner 0.
    for (int i = 0; i < 4; ++i) sketch.add_line(corners[i], corners[(i + 1) % 4], g_construction);
  });
}

StartupStep step("modeling-workplanes", 35, [] {
  register_workplanes();
  register_drawing();
});

}  // namespace

// The workplane's frame in model coordinates. gp_Ax3 takes the normal before the x direction and
// derives y from the two, so the y of the placement is not passed.
gp_Ax3 workplane_frame(const Path& wp) {
  Placement p = model().global_placement(wp);
  return gp_Ax3(to_pnt(p.origin), gp_Dir(p.z[0], p.z[1], p.z[2]), gp_Dir(p.x[0], p.x[1], p.x[2]));
}

// Null when the contents have no geometry or geometry of another type; unlike current_sketch it
// creates nothing. The contents keep ownership.
const Sketch* sketch_of(const Contents& c) { return dynamic_cast<const Sketch*>(c.geometry.get()); }

}  // namespace host
