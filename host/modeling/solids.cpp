// Solid parts: the cable's sweep, booleans and face operations on the solid
// a part holds, each computed in full before the model changes, so a refusal
// or a kernel failure leaves the model as it was. Faces keep their entity ids
// through every operation (the kernel's history), so the colours, attributes
// and features the model keeps by id follow their faces.
//
// OLI: general_sweep_dia, unite_3d, offset, define_feature,
//   host-inq-feature-components, set_part_resolution,
//   host-inq-part-geo-resolution, host-inq-default-geo-resolution,
//   host-inq-face-geo, host-proj-pnt-on-face.
// ELAN: check-bounding-loops, connected-sweep, connected-spin (a failure of
//   the kernel answers NIL, with the reason in the host's error object).
// K2 structures: host-plane (pos normal) for host-inq-geo-props of a planar
//   face, host-face (ll-pnt ur-pnt), host-face-relax-pnt (pnt dist).
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <GProp_GProps.hxx>
#include <IntAna_IntConicQuad.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "host/geometry/geometry_lisp.h"
#include "host/geometry/kernel_guard.h"
#include "host/geometry/points.h"
#include "host/geometry/shape_bounds.h"
#include "host/geometry/shape_distance.h"
#include "host/geometry/sketch.h"
#include "host/geometry/solid_ops.h"
#include "host/geometry/sweep.h"
#include "host/model/selection.h"
#include "host/modeling/modeling.h"
#include "host/modeling/solid_steps.h"
#include "host/modeling/workplanes.h"
#include "host/plugin/model_texts.h"
#include "host/runtime/action_call.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

// ------------------------------------------------------------ faces of parts

struct FaceArg {
  Path path;
  ItemId contents = 0;
  EntityId id = 0;
  std::shared_ptr<SolidBody> solid;
  TopoDS_Face face;  // in part coordinates
};

// The path lookup raises a Lisp error itself when x resolves to nothing, so r is read without a
// test. An entity with an empty path belongs to no part and is refused as a bad argument.
FaceArg face_arg(LAOBJ* x, const char* caller) {
  std::optional<ResolvedItem> r = resolve_item(x, caller, Missing::error, false);
  if (!r->target.entity || r->target.path.empty()) bad_argument(caller, "a face", x);
  const Contents& c = model().contents_of(r->target.path);
  FaceArg f{r->target.path, c.id, *r->target.entity, solid_of(c), {}};
  // The face stays null both when the part holds no solid and when its solid has no face under
  // this id, so the one test below covers the two cases. A caller therefore gets a FaceArg whose
  // solid and face are both set.
  if (f.solid) f.face = f.solid->face(f.id);
  if (f.face.IsNull())
    lisp::error("~A: ~S is not a face of a solid (it may no longer exist)", {lisp::string(caller), x});
  return f;
}

// The face inquiries' results, made on the first inquiry that answers one.
constexpr const char* kStructs = R"LISP(
(in-package "K2")
(defstruct (host-plane (:constructor %host-plane (pos normal))) pos normal)
(defstruct (host-face (:constructor %host-face (ll-pnt ur-pnt))) ll-pnt ur-pnt)
(defstruct (host-face-relax-pnt (:constructor %host-face-relax-pnt (pnt dist))) pnt dist)
(in-package "CL-USER")
)LISP";

lisp::DeferredDefinitions& structures() {
  static auto* s = new lisp::DeferredDefinitions(kStructs);  // lives for the process
  return *s;
}

// The defstructs have to exist before a constructor can be called, so the deferred definitions are
// made first. A Lisp error in the constructor comes back as a failed result and goes on as a
// GeometryError.
LAOBJ* k2_struct(const char* constructor, std::initializer_list<LAOBJ*> slots) {
  structures().make();
  lisp::Result r = lisp::call(lisp::symbol(constructor, "K2"), slots);
  if (!r.ok) throw GeometryError(r.error);
  return r.value();
}

// An option left out arrives as nil and means local, the part's own coordinates. Anything but nil
// and the two keywords is an error, so a misspelt space is not quietly read as local.
bool global_space(LAOBJ* space, const char* caller) {
  if (lisp::is_nil(space) || lisp::eq(space, lisp::keyword("LOCAL"))) return false;
  if (lisp::eq(space, lisp::keyword("GLOBAL"))) return true;
  lisp::error("~A: unknown space ~S (use :global or :local)", {lisp::string(caller), space});
}

// ------------------------------------------------------------ changing a part's solid

void check_writable(const Contents& c, const char* caller) {
  if (c.read_only) fail(caller, "the part " + c.name + " is read-only");
}

// To be called before the model is touched: the throw then leaves the part with the solid it had.
void check_valid(const TopoDS_Shape& s, const char* what) {
  if (!SolidBody::valid(s)) throw GeometryError(what);
}

// Gives the part its new solid; entity data of faces that are gone goes too.
void set_solid(ItemId contents, SolidBody solid) {
  Contents& c = *model().contents(contents);
  auto body = std::make_shared<SolidBody>(std::move(solid));
  c.geometry = body;  // a history the part keeps no longer speaks for it, unless the step sets it again
  // Edges count as alive along with faces, since entity data is kept for both; leaving them out
  // would retire the data of edges that still exist. The list is sorted because the binary search
  // below relies on it.
  std::vector<EntityId> alive = body->face_ids();
  alive.insert(alive.end(), body->edge_ids().begin(), body->edge_ids().end());
  std::sort(alive.begin(), alive.end());
  model().retire_entities(contents, [&](EntityId id) { return std::binary_search(alive.begin(), alive.end(), id); });
}

// The data of faces carried from other contents (or split) copied to their new ids.
void carry_data(ItemId into, const std::vector<CarriedEntity>& carried, const std::map<EntityId, Origin>& origins) {
  // An id found in origins came from a tool, and its data lies under the tool's contents and old
  // id; any other id is the part's own. Say a tool's face 7 was renumbered 42: origins maps 42 to
  // (tool, 7), and a carried pair 42 -> 42 copies the data of the tool's 7 to 42 in the part. Must
  // run before set_solid, which retires the ids that the new solid lacks and so the data still to
  // be copied from them.
  for (const CarriedEntity& c : carried) {
    auto o = origins.find(c.from);
    ItemId from_contents = o == origins.end() ? into : o->second.contents;
    EntityId from_id = o == origins.end() ? c.from : o->second.id;
    // Source and target are the same entity, so there is nothing to copy. The contents must be
    // compared too: equal ids in two different contents are different entities.
    if (from_contents == into && from_id == c.to) continue;
    model().copy_entity_data(EntityRef{from_contents, from_id}, EntityRef{into, c.to}, c.split);
  }
}

// Adds (fuse) or removes (cut) tool to the part's solid; a face that the
// operation moves (the face a lift starts from) keeps its id on the face
// that stands where moved_face now lies. The step goes into the part's history.
void change_solid(const FaceArg& part, const TopoDS_Shape& tool, bool add, const char* what,
                  std::optional<MovedFace> moved_face = std::nullopt) {
  // The kernel work and the history come first, and either may throw; only then is the part
  // altered.
  std::vector<CarriedEntity> carried;
  SolidBody result = changed_solid(*part.solid, tool, add, what, moved_face, carried);
  // Made while the part still holds its old solid and history, because the new step is joined to
  // them. After set_solid the old state could no longer be read from the part.
  auto history = change_recorded(model().contents_of(part.path), tool, add, moved_face, result);
  carry_data(part.contents, carried, {});
  set_solid(part.contents, std::move(result));
  // Comes after set_solid, so that the history set here belongs to the solid the part now holds.
  model().contents(part.contents)->history = std::move(history);
}

// Which way a tool lies: outside the solid (add) or inside it (remove).
bool tool_outside(const TopoDS_Shape& solid, const TopoDS_Shape& tool) {
  // One point decides: the tool's centre of mass, classified against the solid. A centre exactly
  // on the boundary counts as outside, as only TopAbs_IN makes the answer false.
  return guarded("host_classify", "finding which side of the solid a tool lies", [&](KernelKeep& keep) {
    auto& props = keep.make<GProp_GProps>();
    BRepGProp::VolumeProperties(tool, props);
    return keep.make<BRepClass3d_SolidClassifier>(solid, props.CentreOfMass(), kResolution).State() != TopAbs_IN;
  });
}

// Lifts a planar face by d along its outward normal (d < 0 into the solid).
void lift_face(const FaceArg& f, double d, const char* what) {
  // The sign of d picks both the direction and the operation. For a top face at z = 10 with its
  // normal along +z, d = -3 gives v = (0, 0, -3), a prism from z = 7 to z = 10 that is cut away,
  // and the target plane z = 7. The face found there afterwards takes over the id of the lifted
  // one. With d = 3 the prism reaches up to z = 13 and is fused.
  std::optional<gp_Ax1> n = planar_face_normal(f.face);
  if (!n) throw GeometryError("only a planar face can be " + std::string(what));
  gp_Vec v(n->Direction());
  v *= d;
  TopoDS_Shape prism = solids::prism(f.face, v);
  if (prism.IsNull()) throw GeometryError("the kernel could not sweep the face");
  gp_Pln target(n->Location().Translated(v), n->Direction());
  change_solid(f, prism, d > 0, what, std::make_pair(f.id, target));
}

// ------------------------------------------------------------ the sweep

std::vector<EdgePtr> spine_arg(LAOBJ* list, gp_Trsf& to_global, const char* caller) {
  // A selection item may itself be a cons, so a lone item is told from a list by is_sel_item and
  // not by its shape alone. It is then wrapped into a list of one.
  if (!lisp::is_cons(list) || is_sel_item(list)) list = lisp::list({list});
  std::vector<EdgePtr> edges;
  const WireBody* body = nullptr;
  for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l)) {
    std::optional<EntityArg> e = resolve_entity(lisp::car(l));
    auto edge = e ? std::dynamic_pointer_cast<Edge>(e->entity) : nullptr;
    if (!edge) lisp::error("~A: the path element ~S is not an edge", {lisp::string(caller), lisp::car(l)});
    // The first edge fixes the wire body and the placement for the whole path, as a single
    // to_global is handed back. A later edge of the same body but reached through an instance at
    // another position is refused as well.
    if (edges.empty()) {
      body = edge->body();
      to_global = e->to_global;
    } else if (edge->body() != body || !e->to_global.TranslationPart().IsEqual(to_global.TranslationPart(), 1e-12)) {
      fail(caller, "the path edges belong to different wire parts");
    }
    edges.push_back(edge);
  }
  if (edges.empty()) fail(caller, "no path edges given (:spine)");
  return edges;
}

// Works in three spaces: the path edges in their wire part's, the profile plane in the global one,
// and the result in the target part's. Answers three values: the part, the face where the sweep
// begins and the face where it ends.
lisp::Values general_sweep(const lisp::Args& a) {
  const char* caller = "GENERAL_SWEEP_DIA";
  Options o(a.rest(), caller, {{"ADD_MATERIAL", 0}, {"BLANK_PART", 1}, {"WP", 1}, {"SPINE", 1}});
  Path part = part_arg(o.value("BLANK_PART"), caller);
  const Contents& blank = model().contents_of(part);
  check_writable(blank, caller);
  // An empty part is fine and simply receives the swept solid. A part whose geometry is of another
  // kind is refused, since that geometry would otherwise be replaced without notice.
  if (blank.geometry && !solid_of(blank)) fail(caller, "the part holds a " + blank.geometry->kind() + ", not a solid");
  if (lisp::is_nil(o.value("WP"))) fail(caller, "no profile workplane given (:wp)");
  Path wp = resolve_path(o.value("WP"), caller);
  const Sketch* sketch = sketch_of(model().contents_of(wp));
  if (!sketch) bad_argument(caller, "a workplane", o.value("WP"));
  Profile profile = profile_of(*sketch);
  gp_Ax3 plane = workplane_frame(wp);
  gp_Trsf to_global;
  std::vector<EdgePtr> edges = spine_arg(o.value("SPINE"), to_global, caller);
  // The edges are still in their wire part's coordinates, so the origin of the profile plane is
  // taken back there by the inverse placement before the two are compared.
  std::vector<EdgePtr> path = chain_path(edges, plane.Location().Transformed(to_global.Inverted()));
  SweepResult swept = sweep(profile, plane, path, to_global);

  // One location for the solid and its end faces: the kernel tells faces
  // apart by the identity of their locations.
  TopLoc_Location into_part(to_global_trsf(part).Inverted());
  SolidBody solid(swept.solid.Moved(into_part));
  TopoDS_Face begin = TopoDS::Face(swept.begin_face.Moved(into_part));
  TopoDS_Face end = TopoDS::Face(swept.end_face.Moved(into_part));
  // The ids are looked up while the solid still consists of the swept shape alone. After a fuse
  // the kernel may have replaced these faces, and the shapes begin and end would no longer be
  // found; the ids carry over.
  std::optional<EntityId> begin_id = solid.id_of(begin), end_id = solid.id_of(end);
  if (std::shared_ptr<SolidBody> old = solid_of(blank)) {
    // Material added to a solid the part holds already.
    solids::Operation fuse = solids::fuse_or_cut(old->shape(), solid.shape(), true);
    if (!fuse) fail(caller, "the kernel could not add the swept solid to the part");
    std::vector<CarriedEntity> carried;
    SolidBody united = carry_ids(*fuse, {old.get(), &solid}, carried);
    check_valid(united.shape(), "the swept solid added to the part is not a valid solid");
    // Both checks have passed by now, so this is the first change to the model. The empty origins
    // make every id count as the part's own.
    carry_data(blank.id, carried, {});
    // No step is recorded for a sweep. A history the part still has then no longer matches its
    // solid, and a later recorded step starts a new one from the part as it is then.
    set_solid(blank.id, std::move(united));
  } else {
    set_solid(blank.id, std::move(solid));
  }
  // Read again from the model, because the local solids have been moved from.
  std::shared_ptr<SolidBody> now = solid_of(model().contents_of(part));
  // Answers NIL for an end face that is not on the final solid, as when it lay against the old
  // solid and vanished in the fuse.
  auto face_item = [&](std::optional<EntityId> id) {
    return id && !now->face(*id).IsNull() ? make_sel_item(part, EntityRef{blank.id, *id}, SelType::face_3d)
                                          : lisp::nil();
  };
  return lisp::Values{make_sel_item(part), face_item(begin_id), face_item(end_id)};
}

// ------------------------------------------------------------ unite

std::vector<Path> tools_arg(LAOBJ* x, const char* caller) {
  std::vector<Path> out;
  LAOBJ* list = lisp::is_cons(x) && !is_sel_item(x) ? x : lisp::list({x});
  for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l)) out.push_back(part_arg(lisp::car(l), caller));
  if (out.empty()) fail(caller, "no tool parts given (:tools)");
  return out;
}

// Everything down to the recorded history is worked out on copies. The model first changes at
// carry_data, so a refusal of any tool leaves the blank and all the tools as they were.
lisp::Values unite(const lisp::Args& a) {
  const char* caller = "UNITE_3D";
  Options o(a.rest(), caller, {{"BLANK", 1}, {"TOOLS", 1}, {"KEEP_TOOLS", 1}});
  Path blank_path = part_arg(o.value("BLANK"), caller);
  const Contents& blank = model().contents_of(blank_path);
  check_writable(blank, caller);
  std::shared_ptr<SolidBody> blank_solid = solid_of(blank);
  if (!blank_solid) fail(caller, "the blank part " + blank.name + " holds no solid");
  std::vector<Path> tools = tools_arg(o.value("TOOLS"), caller);
  LAOBJ* keep_value = o.value("KEEP_TOOLS");
  // Without the option the tools are used up. A value that is neither yes nor no is refused,
  // because taking it for no would remove parts.
  bool keep = lisp::eq(keep_value, lisp::keyword("YES")) || lisp::eq(keep_value, lisp::t());
  if (!keep && !lisp::is_nil(keep_value) && !lisp::eq(keep_value, lisp::keyword("NO")))
    lisp::error("~A: :keep_tools ~S is neither :yes nor :no", {lisp::string(caller), keep_value});

  // Starts with the blank's face and edge ids and is passed by reference from tool to tool. Two
  // instances of one part bring the same ids twice, so a tool must be kept apart from the earlier
  // tools as well as from the blank.
  std::vector<EntityId> taken = blank_solid->face_ids();
  taken.insert(taken.end(), blank_solid->edge_ids().begin(), blank_solid->edge_ids().end());
  std::map<EntityId, Origin> origins;
  std::vector<SolidBody> moved;
  gp_Trsf into_blank = to_global_trsf(blank_path).Inverted();
  for (const Path& t : tools) {
    const Contents& c = model().contents_of(t);
    // Compares contents and not paths, so another instance of the blank's own contents is refused
    // too.
    if (c.id == blank.id) fail(caller, "a part cannot be united with itself");
    std::shared_ptr<SolidBody> s = solid_of(c);
    if (!s) fail(caller, "the tool part " + c.name + " holds no solid");
    // Read from right to left: from the tool's space to global, then into the blank's. With the
    // blank shifted to x = 100 and the tool to x = 130, the tool's origin lands at x = 30 in the
    // blank.
    SolidBody in_blank = s->moved(into_blank * to_global_trsf(t));
    moved.push_back(with_own_ids(in_blank, c.id, taken, origins));
  }
  std::vector<CarriedEntity> carried;
  SolidBody result = united_solid(*blank_solid, moved, carried);
  auto history = unite_recorded(blank, moved, origins, result);
  // Has to come before the tools are removed, since the colours, names and attributes are still
  // read from the tools' own contents.
  carry_data(blank.id, carried, origins);
  set_solid(blank.id, std::move(result));
  model().contents(blank.id)->history = std::move(history);
  // Validity is asked again for each tool, since removing one can take another path with it, as
  // when the same tool is listed twice.
  if (!keep)
    for (const Path& t : tools)
      if (model().is_valid(t)) model().remove(t);
  return make_sel_item(blank_path);
}

// ------------------------------------------------------------ offset and lift

lisp::Values offset(const lisp::Args& a) {
  const char* caller = "OFFSET";
  Options o(a.rest(), caller, {{"FACES", 0}, {"SELECTED_PART", 1}, {"FACE_3D", 1}, {"DISTANCE", 1}});
  if (!o.has("FACE_3D")) fail(caller, "no face given (:face_3d)");
  double d = real_arg(o.value("DISTANCE"), caller, "the distance");
  LAOBJ* which = o.value("FACE_3D");
  FaceArg f;
  // The face may be given as a point on it, in global coordinates, and the part must then be named
  // as well. Where several planar faces of the part contain the point, the first one listed is
  // taken.
  if (std::optional<Point3> p = as_point(which)) {
    Path part = part_arg(o.value("SELECTED_PART"), caller);
    const Contents& c = model().contents_of(part);
    EntityFilter filter{SelType::plane, to_local(model().global_placement(part), *p, false), std::nullopt,
                        std::nullopt};
    std::vector<EntityId> faces = list_entities(c, filter);
    if (faces.empty()) fail(caller, "no planar face of the part lies at the point");
    f = face_arg(make_sel_item(part, EntityRef{c.id, faces.front()}, SelType::face_3d), caller);
  } else {
    f = face_arg(which, caller);
  }
  check_writable(model().contents_of(f.path), caller);
  // Within the resolution the prism would have no thickness for the kernel to work with, so the
  // part is answered unchanged. The test comes after the write check, so a read-only part is
  // refused even for a zero distance.
  if (std::abs(d) <= kResolution) return make_sel_item(f.path);
  // A failure leaves this command as an exception, unlike in CONNECTED-SWEEP, which answers NIL
  // for it.
  lift_face(f, d, "offset");
  return make_sel_item(f.path);
}

// The face items of a list (one item is a list of one).
std::vector<FaceArg> faces_arg(LAOBJ* x, const char* caller) {
  // Takes a lone item or a list, but lets exactly one face through, so callers may use front()
  // without a test.
  std::vector<FaceArg> out;
  LAOBJ* list = lisp::is_cons(x) && !is_sel_item(x) ? x : lisp::list({x});
  for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l)) out.push_back(face_arg(lisp::car(l), caller));
  if (out.empty()) fail(caller, "no faces given");
  if (out.size() > 1) fail(caller, "one face at a time can be lifted");
  return out;
}

// A point and a direction in a face's own coordinates, in its part's.
gp_Ax1 axis_in_part(const FaceArg& f, LAOBJ* dir, LAOBJ* pnt, const char* caller) {
  // The planarity test has to precede the use of the surface's Plane(), which throws for other
  // surfaces.
  std::optional<gp_Ax1> n = planar_face_normal(f.face);
  if (!n) fail(caller, "only a planar face can be spun");
  BRepAdaptor_Surface s(f.face);
  gp_Ax3 frame = s.Plane().Position();
  // A reversed face has its outward normal against the plane's own axis. After the flip the third
  // coordinate of the arguments is measured along the outward normal, as on a forward face.
  if (f.face.Orientation() == TopAbs_REVERSED) frame.ZReverse();
  gp_Trsf from_face;
  from_face.SetTransformation(frame);  // part -> face
  // SetTransformation gives the map from the part into the frame, while the arguments are in the
  // frame's coordinates and need the way back. The face point (0, 0, 0) thus becomes the plane's
  // origin in the part.
  from_face.Invert();
  gp_Vec d = vec_arg(dir, caller, "the axis direction");
  if (d.Magnitude() <= kResolution) fail(caller, "the axis direction is a null vector");
  // The point takes the whole transformation. The direction is a gp_Vec, which is turned but not
  // shifted.
  return gp_Ax1(pnt_arg(pnt, caller, "the axis point").Transformed(from_face), gp_Dir(d.Transformed(from_face)));
}

// True when the axis does not pass through the face's inside.
bool axis_clear_of(const TopoDS_Face& face, const gp_Ax1& axis) {
  // Expects a planar face, which axis_in_part has made sure of. Three cases follow: the axis
  // crosses the plane in one point, runs beside it, or lies in it.
  BRepAdaptor_Surface s(face);
  gp_Pln plane = s.Plane();
  double tol = 10 * kResolution;
  BRepClass_FaceClassifier classify;
  // Only a point strictly within the outline counts. One on the boundary is classified as ON, so a
  // face may be spun about one of its own edges.
  auto inside = [&](const gp_Pnt& p) {
    double u, v;
    ElSLib::Parameters(plane, p, u, v);
    classify.Perform(face, gp_Pnt2d(u, v), tol);
    return classify.State() == TopAbs_IN;
  };
  // The dot product of two unit vectors is the sine of the angle between axis and plane. Above the
  // limit they meet in a single point, and that point alone decides.
  if (std::abs(gp_Vec(axis.Direction()).Dot(gp_Vec(plane.Axis().Direction()))) > 1e-9) {
    IntAna_IntConicQuad meet(gp_Lin(axis), plane, 1e-12);
    return !(meet.IsDone() && meet.NbPoints() == 1 && inside(meet.Point(1)));
  }
  if (plane.Distance(axis.Location()) > tol) return true;  // parallel beside the plane
  const Bnd_Box box = shape_bounds(face);
  // The diagonal of the box, which bounds the distance between two points of the face and sets the
  // scale of the search below.
  double size = std::sqrt(box.SquareExtent());
  // The axis lies in the face's plane: look for a point of it inside the
  // face, along the stretch beside the face's box.
  gp_Lin line(axis);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  gp_Pnt mid((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
  gp_Vec along(line.Direction());
  // The foot of the box's centre on the axis. The axis location itself may be far from the face,
  // so the search is centred here.
  gp_Pnt centre = line.Location().Translated(along * gp_Vec(line.Location(), mid).Dot(along));
  // Tries 1025 points, from two diagonals before the foot to two after it, a 256th of the diagonal
  // apart. For a diagonal of 128 mm that is a point every 0.5 mm from -256 to 256 mm.
  for (int i = -512; i <= 512; ++i)
    if (inside(centre.Translated(gp_Vec(line.Direction()) * (size * i / 256.0)))) return false;
  return true;
}

// A lift the kernel cannot make answers NIL with the reason pending.
lisp::Values lift_or_nil(const char* caller, const std::function<void()>& lift) {
  // There is nothing to undo in the handlers, because change_solid does its kernel work before it
  // alters the part. Arguments are checked by the callers before they come here, so those refusals
  // do not turn into NIL.
  try {
    lift();
  } catch (const GeometryError& e) {
    set_pending_error({std::string(caller) + ": " + e.what(), {}, {}});
    return lisp::nil();
  } catch (const Standard_Failure& e) {
    set_pending_error({std::string(caller) + ": the kernel failed: " + e.GetMessageString(), {}, {}});
    return lisp::nil();
  }
  return lisp::t();
}

// ------------------------------------------------------------ registration

void register_solids() {
  modeling_command("OLI", "GENERAL_SWEEP_DIA", "(&rest options)", general_sweep);
  modeling_command("OLI", "UNITE_3D", "(&rest options)", unite);
  modeling_command("OLI", "OFFSET", "(&rest options)", offset);

  modeling_command("OLI", "DEFINE_FEATURE", "(&rest options)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "DEFINE_FEATURE";
    Options o(
        a.rest(), caller,
        {{"SELECTION", 0}, {"CURRENT_PART", 0}, {"SELECTED_PART", 1}, {"FACE_3D", 0}, {"ALL_3D", 0}, {"NAME", 1}});
    if (!lisp::is_string(o.value("NAME"))) bad_argument(caller, "a feature name (a string)", o.value("NAME"));
    std::string name = lisp::to_utf8(o.value("NAME"));
    if (name.empty()) fail(caller, "the feature name is empty");
    if (std::string why = model_name_problem(name); !why.empty())
      fail(caller, "the feature name " + text_as_read(name) + " cannot be kept in the model: " + why);
    Path part = o.has("SELECTED_PART") ? part_arg(o.value("SELECTED_PART"), caller) : model().current_part();
    if (!o.has("ALL_3D")) fail(caller, "say which faces (:face_3d :all_3d)");
    // The path lookup gives read access only, so the contents are fetched again by id to be
    // changed.
    Contents& c = *model().contents(model().contents_of(part).id);
    if (c.kind != ContentsKind::part) fail(caller, "the current item is not a part");
    check_writable(c, caller);
    // A taken name is refused, as the assignment below would replace the other feature's faces.
    if (c.features.count(name)) fail(caller, "the part " + c.name + " has a feature \"" + name + "\" already");
    std::shared_ptr<SolidBody> s = solid_of(c);
    if (!s) fail(caller, "the part " + c.name + " has no faces");
    // The feature takes the ids of all faces the solid has at this moment.
    c.features[name] = s->face_ids();
    return lisp::string(name);
  });
  modeling_inquiry("OLI", "HOST-INQ-FEATURE-COMPONENTS", "(&key feature part)",
                   [](const lisp::Args& a) -> lisp::Values {
                     const char* caller = "HOST-INQ-FEATURE-COMPONENTS";
                     if (!lisp::is_string(a["feature"]))
                       bad_argument(caller, "a feature name (a string)", a["feature"]);
                     Path part = part_arg(a["part"], caller);
                     const Contents& c = model().contents_of(part);
                     auto it = c.features.find(lisp::to_utf8(a["feature"]));
                     std::shared_ptr<SolidBody> s = solid_of(c);
                     if (it == c.features.end() || !s) return lisp::nil();
                     std::vector<lisp::Ref> faces;
                     // Ids whose face is no longer on the solid are passed over, so the answer
                     // holds faces that can still be selected.
                     for (EntityId id : it->second)
                       if (!s->face(id).IsNull())
                         faces.emplace_back(make_sel_item(part, EntityRef{c.id, id}, SelType::face_3d));
                     return lisp::list(faces);
                   });

  modeling_inquiry("OLI", "HOST-INQ-DEFAULT-GEO-RESOLUTION", "()",
                   [](const lisp::Args&) -> lisp::Values { return lisp::real(kDefaultResolution); });
  modeling_inquiry("OLI", "HOST-INQ-PART-GEO-RESOLUTION", "(part)", [](const lisp::Args& a) -> lisp::Values {
    std::optional<ResolvedItem> r =
        lisp::is_nil(a["part"]) ? std::nullopt : resolve_item(a["part"], "HOST-INQ-PART-GEO-RESOLUTION", Missing::nil);
    // Assemblies, faces and other items that are not parts answer NIL, as does an argument that
    // resolves to nothing.
    if (!r || r->target.entity || r->type != SelType::part) return lisp::nil();
    return lisp::real(part_resolution(*std::as_const(model()).contents(r->target.contents)));
  });
  modeling_command("OLI", "SET_PART_RESOLUTION", "(&rest options)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "SET_PART_RESOLUTION";
    Options o(a.rest(), caller, {{"MYPART", 1}, {"RESOL_NUMBER", 1}});
    Path part = part_arg(o.value("MYPART"), caller);
    double r = real_arg(o.value("RESOL_NUMBER"), caller, "the resolution");
    // Written as a negated comparison so that a NaN is refused too. Both bounds belong to the
    // range: 0.1 passes, 0.2 does not.
    if (!(r >= kDefaultResolution) || r > 0.1)
      lisp::error("~A: the resolution ~S lies outside 1e-6 .. 0.1 mm", {lisp::string(caller), o.value("RESOL_NUMBER")});
    Contents& c = *model().contents(model().contents_of(part).id);
    check_writable(c, caller);
    c.resolution = r;
    return make_sel_item(part);
  });

  modeling_inquiry("OLI", "HOST-INQ-FACE-GEO", "(face &key dest-space)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "HOST-INQ-FACE-GEO";
    FaceArg f = face_arg(a["face"], caller);
    TopoDS_Shape s = f.face;
    // The face is moved before it is measured, because a box does not turn with its contents. A
    // square of side 10 turned by 45 degrees in its plane spans 14.14 both ways, while turning the
    // corners (0, 0) and (10, 10) would give (0, 0) and (0, 14.14), a box without width.
    if (global_space(a["dest-space"], caller)) s = s.Moved(TopLoc_Location(to_global_trsf(f.path)));
    // Measured on the exact geometry and not on a display mesh, whose facets would make the extent
    // of a curved face depend on the mesh.
    const Bnd_Box box = shape_bounds(s, {.use_triangulation = false, .optimal = true});
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return k2_struct("%HOST-FACE", {lisp_point({x0, y0, z0}), lisp_point({x1, y1, z1})});
  });
  modeling_inquiry("OLI", "HOST-PROJ-PNT-ON-FACE", "(face pnt &key source-space dest-space sf-space)",
                   [](const lisp::Args& a) -> lisp::Values {
                     const char* caller = "HOST-PROJ-PNT-ON-FACE";
                     FaceArg f = face_arg(a["face"], caller);
                     gp_Trsf t = to_global_trsf(f.path);
                     gp_Pnt p = pnt_arg(a["pnt"], caller, "the point");
                     if (global_space(a["source-space"], caller)) p.Transform(t.Inverted());
                     // Measures to the bounded face and not to its endless surface, so the foot
                     // may lie on the outline. For a face covering 0 to 10 in x and y at z = 0,
                     // the point (13, 5, 4) has its foot at (10, 5, 0) and the distance 5.
                     std::optional<ShapeDistance> d = measure_distance(BRepBuilderAPI_MakeVertex(p).Vertex(), f.face);
                     if (!d) fail(caller, "the kernel found no nearest point");
                     gp_Pnt foot = d->on_second;
                     if (global_space(a["dest-space"], caller)) foot.Transform(t);
                     return k2_struct("%HOST-FACE-RELAX-PNT", {lisp_point(foot.XYZ()), lisp::real(d->value)});
                   });

  modeling_inquiry("ELAN", "CHECK-BOUNDING-LOOPS", "(faces dir pnt &optional more)",
                   [](const lisp::Args& a) -> lisp::Values {
                     const char* caller = "CHECK-BOUNDING-LOOPS";
                     FaceArg f = faces_arg(a["faces"], caller).front();
                     gp_Ax1 axis = axis_in_part(f, a["dir"], a["pnt"], caller);
                     return axis_clear_of(f.face, axis) ? lisp::t() : lisp::nil();
                   });
  modeling_command("ELAN", "CONNECTED-SWEEP", "(faces normal distance &optional check flag1 flag2)",
                   [](const lisp::Args& a) -> lisp::Values {
                     const char* caller = "CONNECTED-SWEEP";
                     FaceArg f = faces_arg(a["faces"], caller).front();
                     check_writable(model().contents_of(f.path), caller);
                     gp_Vec n = vec_arg(a["normal"], caller, "the normal");
                     double d = real_arg(a["distance"], caller, "the distance");
                     if (n.Magnitude() <= kResolution) fail(caller, "the normal is a null vector");
                     std::optional<gp_Ax1> outward = planar_face_normal(f.face);
                     if (!outward) fail(caller, "only a planar face can be swept");
                     // IsParallel accepts the opposite direction as well; which of the two was
                     // given is settled by the sign below.
                     if (!n.IsParallel(gp_Vec(outward->Direction()), 1e-6))
                       fail(caller, "the sweep direction is not the face's normal");
                     // lift_face counts along the outward normal, so a direction against it flips
                     // the sign. With the outward normal +z, the normal (0, 0, -1) and distance 5
                     // give -5, a cut into the solid. The length of the given normal plays no
                     // part.
                     double signed_d = n.Dot(gp_Vec(outward->Direction())) > 0 ? d : -d;
                     return lift_or_nil(caller, [&] { lift_face(f, signed_d, "swept"); });
                   });
  modeling_command(
      "ELAN", "CONNECTED-SPIN", "(faces dir pnt angle &optional check flag1 flag2)",
      [](const lisp::Args& a) -> lisp::Values {
        const char* caller = "CONNECTED-SPIN";
        FaceArg f = faces_arg(a["faces"], caller).front();
        check_writable(model().contents_of(f.path), caller);
        gp_Ax1 axis = axis_in_part(f, a["dir"], a["pnt"], caller);
        double angle = real_arg(a["angle"], caller, "the angle");
        // The negated test refuses a NaN together with zero and negative angles. To spin the other
        // way, the axis direction is reversed.
        if (!(angle > 0) || angle > 2 * M_PI) fail(caller, "the angle must lie in (0, 2 pi]");
        return lift_or_nil(caller, [&] {
          // A face crossed by the axis would sweep through itself. Thrown inside the lift, so the
          // caller gets NIL with this reason and not a Lisp error.
          if (!axis_clear_of(f.face, axis)) throw GeometryError("the axis passes through the face");
          TopoDS_Shape revol = solids::revolution(f.face, axis, angle);
          if (revol.IsNull()) throw GeometryError("the kernel could not spin the face");
          // The sign of the angle cannot tell here whether material is added or removed, as that
          // depends on where the axis lies and which way it points. The finished tool is therefore
          // compared with the solid.
          bool add = tool_outside(f.solid->shape(), revol);
          gp_Trsf turn;
          turn.SetRotation(axis, angle);
          // The face turned to the end of the spin gives the plane in which the solid's new face
          // will lie, and that face keeps the id. A normal along +z turned by 90 degrees about +x,
          // for instance, ends along -y.
          std::optional<gp_Ax1> n = planar_face_normal(TopoDS::Face(f.face.Moved(TopLoc_Location(turn))));
          change_solid(f, revol, add, "spin the face",
                       n ? std::optional(std::make_pair(f.id, gp_Pln(n->Location(), n->Direction()))) : std::nullopt);
        });
      });
}

// host-inq-geo-props of a face: the plane of a planar face (outward normal),
// NIL for other faces.
std::optional<lisp::Ref> face_props(LAOBJ* x, bool global) {
  // An empty optional means that x is not a face of a solid and the question is not answered here.
  // A Lisp NIL inside the optional is an answer: the face exists but is not planar.
  if (!is_sel_item(x) && !entity_of_handle(x)) return std::nullopt;
  std::optional<ResolvedItem> r = resolve_item(x, "HOST-INQ-GEO-PROPS", Missing::nil, false);
  if (!r || !r->target.entity || r->target.path.empty()) return std::nullopt;
  std::shared_ptr<SolidBody> s = solid_of(model().contents_of(r->target.path));
  if (!s || s->face(*r->target.entity).IsNull()) return std::nullopt;
  std::optional<gp_Ax1> n = planar_face_normal(s->face(*r->target.entity));
  if (!n) return lisp::Ref(lisp::nil());
  // Moves the point and turns the direction together, so both are in global coordinates.
  if (global) n->Transform(to_global_trsf(r->target.path));
  return lisp::Ref(k2_struct("%HOST-PLANE", {lisp_point(n->Location().XYZ()), lisp_point(n->Direction().XYZ())}));
}

// The accessor names are re-exported by symbol alone, so this can be done before the defstructs
// have run; those wait until k2_struct first needs them.
StartupStep step("modeling-solids", 36, [] {
  structures();
  for (const char* name : {"HOST-PLANE-NORMAL", "HOST-PLANE-POS", "HOST-FACE-LL-PNT", "HOST-FACE-UR-PNT",
                           "HOST-FACE-RELAX-PNT-PNT", "HOST-FACE-RELAX-PNT-DIST"})
    lisp::reexport(lisp::symbol(name, "K2"), "OLI");
  register_solids();
  set_geo_props_hook(face_props);
});

}  // namespace
}  // namespace host
