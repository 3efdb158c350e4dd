// Emptying and measuring a part's solid: what a rebuild of a cable does
// before it sweeps again (its features and faces go, so the old size leaves
// nothing behind), and the volume a person asks the modeler for.
//
// OLI: (remove_feature :in_3d_obj :current) -- every feature of the current
//        part goes (its faces stay);
//      (remove_feature :full_name :start_name path :feature name :end_name)
//        -- the named feature of the part at path goes;
//      (host-inq-part-volume part) -> mm^3 of the part's solid;
//      (host-inq-part-mass-centre part) -> the centre of mass of the part's
//        solid (of uniform density), a point in the part's own coordinates;
//      (select_by_name :s_feature "/part/Feature") -> the feature's faces as
//        face selection items (what :by_feature takes), NIL when the part
//        has no such feature;
//      (host-inq-face-color face) -> the face's colour (its own, else its
//        part's), an RGB integer, or NIL;
//      (host-inq-profile-contains-p workplane x y) -> whether the closed
//        profile drawn on the workplane covers its point (x, y): a sweep of
//        it has end faces through the path's ends only then;
//      (host-inq-profile-area workplane) -> mm^2 the closed profile drawn on
//        the workplane encloses (the section a sweep of it has), and as a
//        second value how far its centroid lies from the workplane's origin
//        (mm): a sweep of a profile centred on its path has that area times
//        the path's length as its volume.
// LINKS-UI: (remove_face_rep :current_part :face_3d :all_3d) -- every face of
//        the current part goes: the part is empty again.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <TopoDS.hxx>

#include <optional>

#include "host/geometry/bend_reach.h"
#include "host/geometry/kernel_guard.h"
#include "host/geometry/sweep.h"
#include "host/modeling/workplanes.h"

#include "host/modeling/modeling.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

Contents& writable_part(const Path& part, const char* caller) {
  Contents& c = *model().contents(model().contents_of(part).id);
  if (c.kind != ContentsKind::part) fail(caller, "the current item is not a part");
  if (c.read_only) fail(caller, "the part " + c.name + " is read-only");
  return c;
}

lisp::Values remove_feature(const lisp::Args& a) {
  const char* caller = "REMOVE_FEATURE";
  Options o(a.rest(), caller, {{"IN_3D_OBJ", 1}, {"FULL_NAME", 0}, {"START_NAME", 1}, {"FEATURE", 1}, {"END_NAME", 0}});
  if (o.has("IN_3D_OBJ")) {
    if (!lisp::eq(o.value("IN_3D_OBJ"), lisp::keyword("CURRENT")))
      bad_argument(caller, ":current (the current part)", o.value("IN_3D_OBJ"));
    Path part = model().current_part();
    if (part.empty()) fail(caller, "there is no current part");
    writable_part(part, caller).features.clear();
    return make_sel_item(part);
  }
  if (!o.has("START_NAME") || !lisp::is_string(o.value("FEATURE")))
    fail(caller, "say which feature (:full_name :start_name part :feature name :end_name)");
  Path part = part_arg(o.value("START_NAME"), caller);
  Contents& c = writable_part(part, caller);
  std::string name = lisp::to_utf8(o.value("FEATURE"));
  if (c.features.erase(name) == 0) fail(caller, "the part " + c.name + " has no feature \"" + name + "\"");
  return make_sel_item(part);
}

lisp::Values remove_face_rep(const lisp::Args& a) {
  const char* caller = "REMOVE_FACE_REP";
  Options o(a.rest(), caller, {{"CURRENT_PART", 0}, {"FACE_3D", 0}, {"ALL_3D", 0}});
  if (!o.has("CURRENT_PART") || !o.has("ALL_3D")) fail(caller, "say which faces (:current_part :face_3d :all_3d)");
  Path part = model().current_part();
  if (part.empty()) fail(caller, "there is no current part");
  Contents& c = writable_part(part, caller);
  if (c.geometry && !solid_of(c)) fail(caller, "the part holds a " + c.geometry->kind() + ", not a solid");
  c.geometry.reset();
  c.history.reset();
  c.features.clear();
  model().retire_entities(c.id, [](EntityId) { return false; });
  return make_sel_item(part);
}

lisp::Values part_volume(const lisp::Args& a) {
  const char* caller = "HOST-INQ-PART-VOLUME";
  Path part = part_arg(a["part"], caller);
  const Contents& c = model().contents_of(part);
  std::shared_ptr<SolidBody> solid = solid_of(c);
  if (!solid) fail(caller, "the part " + model().pathname(part) + " holds no solid");
  return lisp::real(solid->mass_properties().volume);
}

lisp::Values part_mass_centre(const lisp::Args& a) {
  const char* caller = "HOST-INQ-PART-MASS-CENTRE";
  Path part = part_arg(a["part"], caller);
  std::shared_ptr<SolidBody> solid = solid_of(model().contents_of(part));
  if (!solid) fail(caller, "the part " + model().pathname(part) + " holds no solid");
  return lisp_point(solid->mass_properties().centre.XYZ());
}

lisp::Values select_by_name(const lisp::Args& a) {
  const char* caller = "SELECT_BY_NAME";
  LAOBJ* type = a["type"];
  if (!lisp::is_symbol(type) || lisp::symbol_name(type) != "S_FEATURE")
    bad_argument(caller, "the feature selection type s_feature", type);
  if (!lisp::is_string(a["name"])) bad_argument(caller, "a feature's pathname (a string)", a["name"]);
  std::optional<std::vector<std::string>> names = Model::parse_pathname(lisp::to_utf8(a["name"]));
  if (!names || names->empty()) bad_argument(caller, "a feature's pathname (a string)", a["name"]);
  std::string feature = names->back();
  names->pop_back();
  std::optional<Path> part = model().find(Model::make_pathname(*names));
  if (!part) return lisp::nil();
  const Contents& c = model().contents_of(*part);
  auto found = c.features.find(feature);
  std::shared_ptr<SolidBody> solid = solid_of(c);
  if (found == c.features.end() || !solid) return lisp::nil();
  std::vector<lisp::Ref> faces;
  for (EntityId id : found->second)
    if (!solid->face(id).IsNull()) faces.emplace_back(make_sel_item(*part, EntityRef{c.id, id}, SelType::face_3d));
  return lisp::list(faces);
}

lisp::Values face_color(const lisp::Args& a) {
  const char* caller = "HOST-INQ-FACE-COLOR";
  std::optional<ResolvedItem> r = resolve_item(a["face"], caller, Missing::error, false);
  if (!r->target.entity) bad_argument(caller, "a face", a["face"]);
  std::optional<int> rgb = model().face_color(EntityRef{r->target.contents, *r->target.entity});
  return rgb ? lisp::integer(*rgb) : lisp::nil();
}

// The profile drawn on the workplane an inquiry names.
Profile workplane_profile(LAOBJ* workplane, const char* caller) {
  Path wp = resolve_path(workplane, caller);
  const Sketch* sketch = sketch_of(model().contents_of(wp));
  if (!sketch) bad_argument(caller, "a workplane", workplane);
  return profile_of(*sketch);
}

lisp::Values profile_contains(const lisp::Args& a) {
  const char* caller = "HOST-INQ-PROFILE-CONTAINS-P";
  Profile profile = workplane_profile(a["workplane"], caller);
  gp_Pnt2d at(real_arg(a["x"], caller, "x"), real_arg(a["y"], caller, "y"));
  const TopoDS_Wire wire = profile.wire(gp_Ax3());
  std::optional<bool> in = guarded("host_section", "making the section", [&](KernelKeep& keep) -> std::optional<bool> {
    auto& face = keep.make<BRepBuilderAPI_MakeFace>(wire, true);
    if (!face.IsDone()) return std::nullopt;
    return keep.make<BRepClass_FaceClassifier>(face.Face(), gp_Pnt(at.X(), at.Y(), 0), kDefaultResolution).State() ==
           TopAbs_IN;
  });
  if (!in) fail(caller, "the profile bounds no face");
  return lisp::Values{*in ? lisp::t() : lisp::nil()};
}

// How far the profile on a workplane reaches from the workplane's origin:
// the figure the sweep holds every bend and curve of the path against.
lisp::Values profile_extent(const lisp::Args& a) {
  const char* caller = "HOST-INQ-PROFILE-EXTENT";
  return lisp::Values{lisp::real(workplane_profile(a["workplane"], caller).extent())};
}

// How far the profile on a workplane reaches toward the centre of the bend
// at each inner point of a path of straight legs through the points (a list
// of (x y z), the first where the workplane stands), carried along the path
// as the sweep carries it: one number for each inner point, NIL for a point
// where the path does not turn (or turns straight back) or where no leg of
// some length leaves it.
lisp::Values profile_corner_reach(const lisp::Args& a) {
  const char* caller = "HOST-INQ-PROFILE-CORNER-REACH";
  Profile profile = workplane_profile(a["workplane"], caller);
  const gp_Ax3 start = workplane_frame(resolve_path(a["workplane"], caller));
  std::vector<gp_Pnt> points;
  for (LAOBJ* l = a["points"]; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* p = lisp::car(l);
    double c[3];
    for (double& x : c) {
      x = real_arg(lisp::car(p), caller, "a coordinate");
      p = lisp::cdr(p);
    }
    points.emplace_back(c[0], c[1], c[2]);
  }
  CarriedFrame frame(start);
  std::vector<lisp::Ref> out;
  // A leg of no length (two points at one place) is no leg: the path is
  // built without it, and the bend is made where the next leg leaves.
  auto leg = [&](std::size_t i) {
    const gp_Vec v(points[i], points[i + 1]);
    return v.Magnitude() > kResolution ? std::optional<gp_Vec>(v.Normalized()) : std::nullopt;
  };
  std::optional<gp_Vec> in = points.size() > 1 ? leg(0) : std::nullopt;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const std::optional<gp_Vec> to = leg(i);
    if (!in || !to) {
      out.emplace_back(lisp::nil());
      if (to) in = to;
      continue;
    }
    const gp_Vec toward = *to - *in * to->Dot(*in);
    out.emplace_back(toward.Magnitude() > 1e-9 && frame.in_profile(toward)
                         ? lisp::real(frame.reach_toward(profile, toward))
                         : lisp::nil());
    frame.turn(*in, *to);
    in = to;
  }
  return lisp::Values{lisp::list(out)};
}

// The profile's area and centroid as the kernel measures the face it bounds
// (a circle's exactly), the figures the sweep checks its solid's volume by.
lisp::Values profile_area(const lisp::Args& a) {
  const char* caller = "HOST-INQ-PROFILE-AREA";
  Profile profile = workplane_profile(a["workplane"], caller);
  return lisp::Values{lisp::real(profile.area()), lisp::real(profile.centroid().Distance(gp_Pnt2d(0, 0)))};
}

StartupStep step("modeling-part-contents", 36, [] {
  modeling_command("OLI", "REMOVE_FEATURE", "(&rest options)", remove_feature);
  modeling_command("LINKS-UI", "REMOVE_FACE_REP", "(&rest options)", remove_face_rep);
  modeling_inquiry("OLI", "HOST-INQ-PART-VOLUME", "(part)", part_volume);
  modeling_inquiry("OLI", "HOST-INQ-PART-MASS-CENTRE", "(part)", part_mass_centre);
  modeling_inquiry("OLI", "HOST-INQ-FACE-COLOR", "(face)", face_color);
  modeling_inquiry("OLI", "SELECT_BY_NAME", "(type name)", select_by_name);
  modeling_inquiry("OLI", "HOST-INQ-PROFILE-CONTAINS-P", "(workplane x y)", profile_contains);
  modeling_inquiry("OLI", "HOST-INQ-PROFILE-EXTENT", "(workplane)", profile_extent);
  modeling_inquiry("OLI", "HOST-INQ-PROFILE-AREA", "(workplane)", profile_area);
  modeling_inquiry("OLI", "HOST-INQ-PROFILE-CORNER-REACH", "(workplane points)", profile_corner_reach);
});

}  // namespace
}  // namespace host
