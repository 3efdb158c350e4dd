// Where parts stand: the spaces of host-vec-xform and host-dir-xform (a part,
// an assembly, a workplane or a planar face, besides :global), and the
// commands that move an instance. Instances over shared contents keep their
// own placement; a move changes the instance the item names, not its contents.
//
// OLI: position_pa (item :rotate :axis :two_pta p1 p2 :rotation_angle a :done,
//   item :match_three_pts o1 p1 o2 p2 o3 p3), move (:by_feature faces
//   :transformation :rotate :axis :two_pta p1 p2 :rotation_angle a :done: the
//   item united into a part whose feature the faces are is turned inside it,
//   see solid_steps.h).
#include <BRepAdaptor_Surface.hxx>
#include <gp_Pln.hxx>

#include <cmath>

#include "host/modeling/modeling.h"
#include "host/modeling/solid_steps.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

Placement placement_of_trsf(const gp_Trsf& t) {
  auto p = [&](const gp_XYZ& v) {
    gp_XYZ x = v;
    t.Transforms(x);
    return to_point(x);
  };
  auto d = [&](const gp_Dir& v) { return to_point(v.Transformed(t).XYZ()); };
  return {p(gp_XYZ(0, 0, 0)), d(gp::DX()), d(gp::DY()), d(gp::DZ())};
}

// The frame of a planar face in model coordinates; nothing for other faces.
std::optional<Placement> face_space(const ResolvedItem& r) {
  const Contents& c = model().contents_of(r.target.path);
  std::shared_ptr<SolidBody> solid = solid_of(c);
  if (!solid) return std::nullopt;
  TopoDS_Face face = solid->face(*r.target.entity);
  if (face.IsNull()) return std::nullopt;
  BRepAdaptor_Surface s(face);
  if (s.GetType() != GeomAbs_Plane) return std::nullopt;
  gp_Ax3 frame = s.Plane().Position();
  if (face.Orientation() == TopAbs_REVERSED) frame.ZReverse();  // z is the face's outward normal
  return placement_of(frame.Transformed(to_global_trsf(r.target.path)));
}

std::optional<Placement> resolve_space(LAOBJ* x) {
  std::optional<ResolvedItem> r = resolve_item(x, "space", Missing::nil);
  if (!r || r->target.path.empty()) return std::nullopt;
  if (r->target.entity) return face_space(*r);
  return model().global_placement(r->target.path);
}

// Sets the global placement of the instance at path to t applied to where it is.
void transform_instance(const Path& path, const gp_Trsf& t) {
  Path owner(path.begin(), path.end() - 1);
  gp_Trsf global = t * to_global_trsf(path);
  gp_Trsf local = to_global_trsf(owner).Inverted() * global;
  model().set_placement(path, placement_of_trsf(local));
}

gp_Trsf rotation(const Options& o, const char* caller) {
  if (!o.has("TWO_PTA")) fail(caller, "no axis given (:axis :two_pta p1 p2)");
  gp_Pnt a = pnt_arg(o.value("TWO_PTA", 0), caller, "the first axis point");
  gp_Pnt b = pnt_arg(o.value("TWO_PTA", 1), caller, "the second axis point");
  if (a.Distance(b) <= kResolution) fail(caller, "the two axis points coincide");
  if (!o.has("ROTATION_ANGLE")) fail(caller, "no :rotation_angle given");
  gp_Trsf t;
  t.SetRotation(gp_Ax1(a, gp_Dir(gp_Vec(a, b))), real_arg(o.value("ROTATION_ANGLE"), caller, "the angle"));
  return t;
}

// The frame at p1 whose x axis points at p2 and whose xy plane holds p3.
gp_Ax3 frame_of(const gp_Pnt& p1, const gp_Pnt& p2, const gp_Pnt& p3, const char* caller, const char* which) {
  gp_Vec x(p1, p2), w(p1, p3);
  gp_Vec z = x.Crossed(w);
  if (x.Magnitude() <= kResolution || z.Magnitude() <= kResolution * x.Magnitude())
    fail(caller,
         std::string("the three ") + which + " points do not fix a position (two coincide, or all lie on a line)");
  return gp_Ax3(p1, gp_Dir(z), gp_Dir(x));
}

void register_functions() {
  modeling_command("OLI", "POSITION_PA", "(item &rest options)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "POSITION_PA";
    Path path = resolve_path(a["item"], caller);
    Options o(a.rest(), caller,
              {{"ROTATE", 0}, {"AXIS", 0}, {"TWO_PTA", 2}, {"ROTATION_ANGLE", 1}, {"DONE", 0}, {"MATCH_THREE_PTS", 6}});
    gp_Trsf t;
    if (o.has("MATCH_THREE_PTS")) {
      gp_Pnt pts[6];
      for (int i = 0; i < 6; ++i) pts[i] = pnt_arg(o.value("MATCH_THREE_PTS", i), caller, "a point");
      gp_Ax3 from = frame_of(pts[0], pts[2], pts[4], caller, "original");
      gp_Ax3 to = frame_of(pts[1], pts[3], pts[5], caller, "target");
      t.SetDisplacement(from, to);
    } else if (o.has("ROTATE")) {
      t = rotation(o, caller);
    } else {
      fail(caller, "say how to position (:rotate or :match_three_pts)");
    }
    transform_instance(path, t);
    return make_sel_item(path);
  });
  modeling_command("OLI", "MOVE", "(&rest options)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "MOVE";
    Options o(a.rest(), caller,
              {{"NOCHECK", 0},
               {"BY_FEATURE", 1},
               {"TRANSFORMATION", 0},
               {"ROTATE", 0},
               {"AXIS", 0},
               {"TWO_PTA", 2},
               {"ROTATION_ANGLE", 1},
               {"DONE", 0}});
    if (!o.has("BY_FEATURE")) fail(caller, "nothing to move (:by_feature)");
    if (!o.has("ROTATE")) fail(caller, "say how to move (:transformation :rotate)");
    // The faces of the feature, all of one part.
    LAOBJ* list = o.value("BY_FEATURE");
    if (!lisp::is_cons(list) || is_sel_item(list)) list = lisp::list({list});
    Path part;
    std::vector<EntityId> faces;
    for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l)) {
      std::optional<ResolvedItem> r = resolve_item(lisp::car(l), caller, Missing::error, false);
      if (!r->target.entity || r->target.path.empty()) bad_argument(caller, "a face", lisp::car(l));
      if (!part.empty() && r->target.path != part) fail(caller, "the faces to move belong to different parts");
      part = r->target.path;
      faces.push_back(*r->target.entity);
    }
    if (faces.empty()) fail(caller, "no faces to move (:by_feature)");
    gp_Trsf global = to_global_trsf(part);
    turn_united_item(part, faces, global.Inverted() * rotation(o, caller) * global, caller);
    return make_sel_item(part);
  });
}

StartupStep step("modeling-placement", 35, [] {
  set_space_resolver(resolve_space);
  register_functions();
});

}  // namespace
}  // namespace host
