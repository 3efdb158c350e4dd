// Steps of a part's solid, their history and its replay (see solid_steps.h).
#include "host/modeling/solid_steps.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <set>

#include "host/geometry/kernel_guard.h"
#include "host/geometry/solid_ops.h"
#include "host/modeling/modeling.h"

namespace host {
namespace {

// Throwing, not returning a flag, lets turn_united_item end a failed replay as a command error
// before it has written anything to the part.
void check_valid(const TopoDS_Shape& s, const std::string& what) {
  if (!SolidBody::valid(s)) throw GeometryError(what);
}

// Faces come first, then edges. unite_recorded takes the first id of this list to find where a
// tool came from.
std::vector<EntityId> ids_of(const SolidBody& s) {
  std::vector<EntityId> ids = s.face_ids();
  ids.insert(ids.end(), s.edge_ids().begin(), s.edge_ids().end());
  return ids;
}

// The reference lives only as long as the snapshot keeps its solid; replay copies the body before
// it puts a turned one in the snapshot's place. The cast is unchecked, so a snapshot must hold a
// SolidBody, as those made with shared() do.
const SolidBody& body(const SolidSnapshot& s) { return static_cast<const SolidBody&>(*s.solid); }

std::shared_ptr<const Geometry> shared(const SolidBody& s) { return std::make_shared<SolidBody>(s); }

// The same solid: the same shape with the same ids (a copy shares them).
bool same_solid(const Geometry* a, const Geometry* b) {
  // A null pointer or another kind of geometry gives null here and so counts as different. IsEqual
  // compares the shared shape, its location and its orientation, not the geometry: a solid rebuilt
  // with identical dimensions is still another solid.
  const auto* x = dynamic_cast<const SolidBody*>(a);
  const auto* y = dynamic_cast<const SolidBody*>(b);
  return x && y && x->shape().IsEqual(y->shape()) && x->face_ids() == y->face_ids() && x->edge_ids() == y->edge_ids();
}

// The data the model keeps on the entities of s, read from c; from names
// where each entity's data is in c (itself when not given).
FaceData face_data(const Contents& c, const SolidBody& s, const std::map<EntityId, Origin>* from = nullptr) {
  FaceData d;
  d.color = c.color;
  for (EntityId id : ids_of(s)) {
    EntityId source = id;
    if (from) {
      auto o = from->find(id);
      // An entity that came from other contents is passed over, since c has no data for it; it
      // then has no entry in the result.
      if (o == from->end() || o->second.contents != c.id) continue;
      source = o->second.id;
    }
    copy_face_data(c, source, d, id, false, false);
  }
  return d;
}

// The history as it stands for the part: its own while the part still holds
// the history's result, else a new one from the part as it is.
SolidHistory history_of(const Contents& part) {
  // The part must hold a solid, because a new history copies it as its base. Starting anew drops
  // the old steps, so items united in them can no longer be turned.
  std::shared_ptr<SolidBody> now = solid_of(part);
  if (part.history && same_solid(part.history->result.get(), now.get())) return *part.history;
  SolidHistory h;
  h.base = SolidSnapshot{shared(*now), face_data(part, *now)};
  return h;
}

// The history comes by value: the step goes onto a copy, and the shared const history a part
// already holds stays as it was. The result stored here is what history_of and turn_united_item
// later compare the part with.
std::shared_ptr<const SolidHistory> with_step(SolidHistory h, SolidStep step, const SolidBody& result) {
  h.steps.push_back(std::move(step));
  h.result = shared(result);
  return std::make_shared<const SolidHistory>(std::move(h));
}

gp_Pln plane_of(const SolidStep::MovedFace& m) {
  return gp_Pln(gp_Pnt(m.point[0], m.point[1], m.point[2]), gp_Dir(m.normal[0], m.normal[1], m.normal[2]));
}

// ------------------------------------------------------------ the replay

// Data of the entities of s that the part still has, as the part has it now:
// a colour, a name or a feature given since the step is kept.
void take_current(FaceData& d, const SolidBody& s, const Contents& part, const std::set<EntityId>& alive, bool tool) {
  // The old entries are erased before the copy so that a colour or name taken away since the step
  // does not come back from the snapshot. Ids the part no longer has keep their recorded data,
  // which a replay may need when their faces reappear.
  for (EntityId id : ids_of(s)) {
    if (!alive.count(id)) continue;
    d.face_colors.erase(id);
    d.entity_names.erase(id);
    d.entity_attributes.erase(id);
    for (auto& [name, faces] : d.features) std::erase(faces, id);
    copy_face_data(part, id, d, id, false, false);
    // A tool's face without a colour of its own shows the part's.
    if (tool && !d.face_colors.count(id) && part.color) d.face_colors[id] = *part.color;
  }
}

struct Replayed {
  SolidBody solid;
  FaceData data;
  SolidHistory history;
};

// Runs the recorded steps again from the base solid, with each united tool that carries the
// feature turned first. It works on copies and leaves the part alone; the caller installs the
// outcome. The turn is in the part's own coordinates and is written into the copied history, so a
// later turn starts from the turned position: 30 degrees and then 20 about the same axis leave the
// item at 50.
Replayed replay(const Contents& part, const SolidHistory& h, const std::string& feature, const gp_Trsf& turn) {
  std::shared_ptr<SolidBody> now = solid_of(part);
  std::vector<EntityId> now_ids = ids_of(*now);
  std::set<EntityId> alive(now_ids.begin(), now_ids.end());

  Replayed r{body(h.base), h.base.data, h};
  take_current(r.data, r.solid, part, alive, false);
  r.data.color = part.color;
  for (SolidStep& step : r.history.steps) {
    std::vector<CarriedEntity> carried;
    std::optional<SolidBody> result;
    // Where a carried entity's data is: the tool an id of the fused input
    // belongs to, with the tool's own id; else the solid so far.
    std::map<EntityId, std::pair<const FaceData*, EntityId>> in_tool;
    std::vector<FaceData> tool_data;
    if (step.kind == SolidStep::Kind::unite) {
      // Seeded with the ids of the solid so far and extended by with_own_ids for each tool, so
      // that no two inputs of the fuse share an id. The lookup in in_tool below depends on this to
      // tell a tool's entity from one of the solid.
      std::vector<EntityId> taken = ids_of(r.solid);
      std::vector<SolidBody> tools;
      // in_tool keeps pointers to the elements of tool_data, so the vector must not reallocate
      // while the tools are added.
      tool_data.reserve(step.tools.size());
      for (SolidSnapshot& t : step.tools) {
        SolidBody placed = body(t);
        // The test reads the features recorded with the step, which take_current does not change
        // as it works on copies. Renaming or emptying a feature in the part therefore does not
        // alter which tools are turned.
        if (t.data.features.count(feature)) {
          placed = placed.moved(turn);
          t.solid = shared(placed);
        }
        // The contents id passed is 0 because just the tool's own id is read back from origins
        // here.
        std::map<EntityId, Origin> origins;
        tools.push_back(with_own_ids(placed, 0, taken, origins));
        tool_data.push_back(t.data);
        take_current(tool_data.back(), placed, part, alive, true);
        for (const auto& [id, o] : origins) in_tool[id] = {&tool_data.back(), o.id};
      }
      result = united_solid(r.solid, tools, carried);
    } else {
      // An add or remove step runs again with its tool where it was recorded; it does not follow
      // the turned item.
      const SolidSnapshot& tool = step.tools.at(0);
      std::optional<MovedFace> moved;
      if (step.moved) moved = MovedFace(step.moved->id, plane_of(*step.moved));
      result = changed_solid(r.solid, body(tool).shape(), step.kind == SolidStep::Kind::add, "change the part again",
                             moved, carried);
    }
    // The data is built afresh from the carried entities, so what belonged to an entity that
    // vanished in this step is dropped. r.data must stay untouched until the loop ends, since
    // entities of the solid so far are read from it. After an add or remove step in_tool is empty
    // and all data comes from r.data.
    FaceData next;
    next.color = r.data.color;
    for (const CarriedEntity& c : carried) {
      auto t = in_tool.find(c.from);
      if (t != in_tool.end())
        copy_face_data(*t->second.first, t->second.second, next, c.to, c.split, true);
      else
        copy_face_data(r.data, c.from, next, c.to, c.split, false);
    }
    r.solid = std::move(*result);
    r.data = std::move(next);
  }
  // Without the new result the history would no longer match the part's solid, and the next turn
  // would be refused.
  r.history.result = shared(r.solid);
  return r;
}

}  // namespace

// ------------------------------------------------------------ steps

std::optional<gp_Ax1> planar_face_normal(const TopoDS_Face& face) {
  // The plane's own origin may lie far from the face, so the axis is placed at the face's centre
  // of area. A reversed face has its normal against the plane's, hence the flip. A face that is
  // not planar gives nothing.
  return guarded("host_face_centre", "finding the centre of a face", [&](KernelKeep& keep) -> std::optional<gp_Ax1> {
    const auto& s = keep.make<BRepAdaptor_Surface>(face);
    if (s.GetType() != GeomAbs_Plane) return std::nullopt;
    gp_Ax1 n = s.Plane().Axis();
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    auto& props = keep.make<GProp_GProps>();
    BRepGProp::SurfaceProperties(face, props);
    return gp_Ax1(props.CentreOfMass(), n.Direction());
  });
}

SolidBody with_own_ids(const SolidBody& s, ItemId contents, std::vector<EntityId>& taken,
                       std::map<EntityId, Origin>& origins) {
  // An id is kept if still free, else replaced by a new one, and origins maps the id used back to
  // the old one. With taken {1, 2} and faces {2, 3}, face 2 gets a new id, say 50, and 3 stays;
  // taken ends as {1, 2, 50, 3}. The order is kept because ids belong to the shape's faces and
  // edges by position.
  auto renumber = [&](const std::vector<EntityId>& ids) {
    std::vector<EntityId> out;
    for (EntityId id : ids) {
      EntityId use = std::find(taken.begin(), taken.end(), id) == taken.end() ? id : new_entity_id();
      taken.push_back(use);
      origins[use] = Origin{contents, id};
      out.push_back(use);
    }
    return out;
  };
  std::vector<EntityId> faces = renumber(s.face_ids());
  std::vector<EntityId> edges = renumber(s.edge_ids());
  return SolidBody(s.shape(), faces, edges);
}

SolidBody united_solid(const SolidBody& blank, const std::vector<SolidBody>& tools,
                       std::vector<CarriedEntity>& carried) {
  TopTools_ListOfShape shapes;
  // The ids of the blank and the tools must already be distinct, as with_own_ids makes them: a
  // carried entity names its source by id alone, not by input.
  std::vector<const SolidBody*> inputs{&blank};
  for (const SolidBody& t : tools) {
    shapes.Append(t.shape());
    inputs.push_back(&t);
  }
  solids::Operation fuse = solids::fuse_all(blank.shape(), shapes);
  if (!fuse) throw GeometryError("the kernel could not unite the parts");
  SolidBody result = carry_ids(*fuse, inputs, carried);
  check_valid(result.shape(), "the united solid is not valid");
  return result;
}

SolidBody changed_solid(const SolidBody& solid, const TopoDS_Shape& tool, bool add, const char* what,
                        const std::optional<MovedFace>& moved, std::vector<CarriedEntity>& carried) {
  solids::Operation op = solids::fuse_or_cut(solid.shape(), tool, add);
  if (!op) throw GeometryError(std::string("the kernel could not ") + what);
  // Just the solid is handed over as a source of ids, so a face left by the tool is not listed in
  // carried; the search for the moved face below relies on that.
  SolidBody result = carry_ids(*op, {&solid}, carried);
  check_valid(result.shape(), std::string("the result of ") + what + " is not a valid solid");
  if (!moved) return result;
  auto carried_to = [&](EntityId id) {
    return std::any_of(carried.begin(), carried.end(), [&](const CarriedEntity& c) { return c.to == id; });
  };
  std::vector<EntityId> faces = result.face_ids();
  // If the moved face's id did not survive the operation, the first face not carried over that is
  // planar, has its centre within 10 kResolution of the given plane and is parallel to it takes
  // the id. The normal may point either way. If no face fits, the id is simply absent from the
  // result.
  bool kept = carried_to(moved->first);
  for (std::size_t i = 0; i < faces.size() && !kept; ++i) {
    // The face map counts from 1 while the id list counts from 0.
    TopoDS_Face f = TopoDS::Face(result.face_map()(static_cast<int>(i) + 1));
    std::optional<gp_Ax1> n = planar_face_normal(f);
    if (carried_to(faces[i]) || !n || moved->second.Distance(n->Location()) > 10 * kResolution ||
        !n->Direction().IsParallel(moved->second.Axis().Direction(), 1e-9))
      continue;
    faces[i] = moved->first;
    kept = true;
  }
  return SolidBody(result.shape(), faces, result.edge_ids());
}

// ------------------------------------------------------------ the history

std::shared_ptr<const SolidHistory> unite_recorded(const Contents& part, const std::vector<SolidBody>& tools,
                                                   const std::map<EntityId, Origin>& origins, const SolidBody& result) {
  SolidStep step;
  step.kind = SolidStep::Kind::unite;
  for (const SolidBody& t : tools) {
    // The tool's data sits in its own part: found through where its ids come from.
    FaceData d;
    // The first id stands for the whole tool, so the ids of one tool must all come from the same
    // contents. A tool without ids, or whose contents are gone, is recorded without data, and then
    // has no feature to be turned by.
    if (!ids_of(t).empty()) {
      auto o = origins.find(ids_of(t).front());
      if (const Contents* c = o == origins.end() ? nullptr : std::as_const(model()).contents(o->second.contents))
        d = face_data(*c, t, &origins);
    }
    step.tools.push_back(SolidSnapshot{shared(t), std::move(d)});
  }
  // The part must still hold the solid from before the uniting. Called after the result is in
  // place, history_of would take that result as a new base and the step would be applied to it a
  // second time.
  return with_step(history_of(part), std::move(step), result);
}

std::shared_ptr<const SolidHistory> change_recorded(const Contents& part, const TopoDS_Shape& tool, bool add,
                                                    const std::optional<MovedFace>& moved, const SolidBody& result) {
  SolidStep step;
  step.kind = add ? SolidStep::Kind::add : SolidStep::Kind::remove;
  // The tool is kept without data, so the faces it leaves bring no colours or names of their own
  // into a replay.
  step.tools.push_back(SolidSnapshot{shared(SolidBody(tool)), {}});
  if (moved) {
    const gp_Pnt& p = moved->second.Location();
    const gp_Dir& n = moved->second.Axis().Direction();
    step.moved = SolidStep::MovedFace{moved->first, {p.X(), p.Y(), p.Z()}, {n.X(), n.Y(), n.Z()}};
  }
  return with_step(history_of(part), std::move(step), result);
}

// ------------------------------------------------------------ turning a united item

void turn_united_item(const Path& path, const std::vector<EntityId>& faces, const gp_Trsf& turn, const char* caller) {
  // Checks and replay come first and the part is written only at the end, so a refused or failed
  // turn leaves it as it was.
  const Contents& part = model().contents_of(path);
  if (part.read_only) fail(caller, "the part " + part.name + " is read-only");
  std::shared_ptr<SolidBody> now = solid_of(part);
  if (!now) fail(caller, "the part " + part.name + " holds no solid");
  auto united_as = [&](const std::string& feature) {
    return part.history && std::any_of(part.history->steps.begin(), part.history->steps.end(), [&](const SolidStep& s) {
             return s.kind == SolidStep::Kind::unite &&
                    std::any_of(s.tools.begin(), s.tools.end(),
                                [&](const SolidSnapshot& t) { return t.data.features.count(feature) != 0; });
           });
  };
  // The feature whose faces (those the part still has) are the faces given;
  // of several such, one an item was united under.
  std::vector<EntityId> given(faces);
  // Both lists are sorted, so the order in which the faces are given does not matter, but a face
  // given twice counts twice and spoils the match. A feature listing faces 4, 5 and 9 of which 9
  // is gone matches 5 and 4.
  std::sort(given.begin(), given.end());
  std::string feature;
  for (const auto& [name, ids] : part.features) {
    std::vector<EntityId> have;
    for (EntityId id : ids)
      if (!now->face(id).IsNull()) have.push_back(id);
    std::sort(have.begin(), have.end());
    if (have.empty() || have != given) continue;
    // A first match is kept even if nothing was united under it, so that the error below can name
    // it; a later match that was united replaces it and ends the search.
    if (feature.empty() || united_as(name)) feature = name;
    if (united_as(name)) break;
  }
  if (feature.empty()) fail(caller, "the faces given are not all the faces of one feature of " + part.name);
  const std::string what = "the item \"" + feature + "\" of " + part.name;
  if (!united_as(feature)) fail(caller, what + " cannot be turned: it was not united into the part as an item");
  // part.history is not null here, since united_as has just found a step in it.
  if (!same_solid(part.history->result.get(), now.get()))
    fail(caller, what + " cannot be turned: the part was changed in another way since its items were united");

  std::optional<Replayed> replayed;
  try {
    replayed = replay(part, *part.history, feature, turn);
  } catch (const GeometryError& e) {
    fail(caller, what + " cannot be turned: " + e.what());
  } catch (const Standard_Failure& e) {
    fail(caller, what + " cannot be turned: the kernel failed: " + e.GetMessageString());
  }

  // The part takes the replayed solid and its data; the features it has now
  // stay its features.
  Replayed& r = *replayed;
  Contents& c = *model().contents(part.id);
  // A feature the replay no longer has faces for stays with an empty list, and a name found only
  // in the recorded data is not brought back.
  std::map<std::string, std::vector<EntityId>> features;
  for (const auto& [name, ids] : c.features) {
    auto found = r.data.features.find(name);
    features[name] = found == r.data.features.end() ? std::vector<EntityId>{} : found->second;
  }
  c.geometry = std::make_shared<SolidBody>(r.solid);
  c.face_colors = std::move(r.data.face_colors);
  c.entity_names = std::move(r.data.entity_names);
  c.entity_attributes = std::move(r.data.entity_attributes);
  c.features = std::move(features);
  c.history = std::make_shared<const SolidHistory>(std::move(r.history));
  // The ids are sorted for the binary search, which answers whether an entity is still in the new
  // solid. This has to follow the replay, whose result decides which ids remain.
  std::vector<EntityId> alive = ids_of(r.solid);
  std::sort(alive.begin(), alive.end());
  model().retire_entities(c.id, [&](EntityId id) { return std::binary_search(alive.begin(), alive.end(), id); });
}

}  // namespace host
