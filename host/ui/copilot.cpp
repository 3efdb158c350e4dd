// The 3D copilot records, their clicks and drags, and the quickview hooks a
// drag calls.
#include "host/ui/copilot.h"

#include <algorithm>
#include <cmath>

#include "host/geometry/geometry_lisp.h"
#include "host/model/items.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/tables/vectors.h"
#include "host/ui/viewport.h"

namespace host {
namespace {

template <typename T>
T* find_id(std::vector<T>& items, std::uint64_t id) {
  // The pointer leads into the vector and is good only until the next insert or erase there, so
  // callers look an id up again after running Lisp. An unknown id gives nullptr.
  auto it = std::find_if(items.begin(), items.end(), [id](const T& x) { return x.id == id; });
  return it == items.end() ? nullptr : &*it;
}

// A direction that cannot be normalized becomes the zero vector, and a linear pick along it then
// gives no movement.
Vec3 unit(const Vec3& v) { return vec_normalize(v).value_or(Vec3{0, 0, 0}); }

const char* mode_name(PickMode m) {
  switch (m) {
    case PickMode::linear:
      return "linear";
    case PickMode::planar:
      return "planar";
    case PickMode::circular:
      return "circular";
    default:
      return "none";
  }
}

// The tangent of an edge element at the point of it nearest to `at`, in
// model coordinates; nothing for anything that is no edge with a curve.
std::optional<Vec3> edge_tangent(LAOBJ* element, const Point3& at) {
  std::optional<EntityArg> arg;
  try {
    arg = resolve_entity(element);
    if (!arg && is_sel_item(element)) arg = resolve_entity(sel_item_item(element));
  } catch (const lisp::Error&) {
    return std::nullopt;  // no entity the geometry knows: the model axes serve
  }
  if (!arg) return std::nullopt;
  auto edge = std::dynamic_pointer_cast<Edge>(arg->entity);
  if (!edge || !edge->has_curve()) return std::nullopt;
  // The curve lies in the edge's own coordinates, so the point is taken there and the tangent is
  // brought back afterwards.
  gp_Pnt local = gp_Pnt(at[0], at[1], at[2]).Transformed(arg->to_global.Inverted());
  // The start parameter can be greater than the end, and std::clamp requires its low bound first:
  // with 5 and 2 as the ends, a parameter of 6 becomes 5.
  double s = std::clamp(edge->curve()->relax_parameter(local), std::min(edge->s_start(), edge->s_end()),
                        std::max(edge->s_start(), edge->s_end()));
  gp_Vec t = edge->tangent(s).Transformed(arg->to_global);
  return vec_normalize({t.X(), t.Y(), t.Z()});
}

}  // namespace

// ------------------------------------------------------------------ copilots

std::uint64_t Copilots::create(Point3 origin, std::string pick_token, bool forward_picking,
                               std::vector<CopilotComponent> components) {
  // Copilots and quickviews draw their ids from the same counter: if this copilot gets 7, a
  // quickview made next gets 8. The counter moves on only after the record is stored.
  copilots_.push_back(
      {next_id_, {}, origin, std::move(pick_token), forward_picking, std::move(components), std::nullopt});
  return next_id_++;
}

bool Copilots::remove(std::uint64_t id) {
  auto it = std::find_if(copilots_.begin(), copilots_.end(), [id](const Copilot& c) { return c.id == id; });
  if (it == copilots_.end()) return false;
  if (drag_ && drag_->copilot == id) end_drag();
  // end_drag may have run Lisp that changed the list: look again.
  it = std::find_if(copilots_.begin(), copilots_.end(), [id](const Copilot& c) { return c.id == id; });
  if (it != copilots_.end()) copilots_.erase(it);
  return true;
}

void Copilots::clear() {
  // The drag ends first because its hook may itself create copilots, which are then swept away
  // too. Quickviews stay.
  if (drag_) end_drag();
  copilots_.clear();
}

Copilot* Copilots::find(std::uint64_t id) { return find_id(copilots_, id); }

Copilot* Copilots::newest() { return copilots_.empty() ? nullptr : &copilots_.back(); }

void Copilots::click(Copilot& c, std::size_t index, std::optional<std::size_t> second) {
  auto component = [&](std::size_t i) -> const CopilotComponent& {
    if (i >= c.components.size())
      lisp::error(
          "the copilot has ~D component~:P; there is no component ~D",
          {lisp::integer(static_cast<long long>(c.components.size())), lisp::integer(static_cast<long long>(i))});
    return c.components[i];
  };
  const CopilotComponent& first = component(index);
  // The default is a pick along the component's axis. For a disc only the mode changes, and dir is
  // then the axis of rotation.
  CopilotPick pick{PickMode::linear, first.origin, unit(first.dir)};
  if (second) {
    const CopilotComponent& other = component(*second);
    if (first.type != ComponentType::line || other.type != ComponentType::line)
      lisp::error("a plane of the copilot lies between two translation axes", {});
    // Axes (1,0,0) and (0,1,0) give the normal (0,0,1). The same index twice, or opposite
    // directions, has a zero cross product and ends in the error below.
    std::optional<Vec3> normal = vec_normalize(vec_cross(first.dir, other.dir));
    if (!normal)
      lisp::error("components ~D and ~D are parallel: they span no plane",
                  {lisp::integer(static_cast<long long>(index)), lisp::integer(static_cast<long long>(*second))});
    pick = {PickMode::planar, first.origin, *normal};
  } else if (first.type == ComponentType::disc) {
    pick.mode = PickMode::circular;
  }
  // Stored only after the checks, so a refused click keeps the earlier pick, and before the token
  // is read, so whatever handles the token finds the new one.
  c.pick = pick;
  if (!c.forward_picking || c.pick_token.empty()) return;
  input_buffer().put(c.pick_token);
  input_buffer().read_now();
}

// ------------------------------------------------------------------ quickviews

std::uint64_t Copilots::create_quickview(LAOBJ* hook) {
  quickviews_.push_back({next_id_, lisp::Ref(hook), {}, {0, 0, 0}, 0, 0});
  return next_id_++;
}

bool Copilots::destroy_quickview(std::uint64_t id) {
  if (!quickview(id)) return false;
  // The hook still has to find the quickview for its DESTROY call, so the record is erased only
  // afterwards and is looked up anew.
  if (drag_ && drag_->quickview == id) end_drag();
  auto it = std::find_if(quickviews_.begin(), quickviews_.end(), [id](const Quickview& q) { return q.id == id; });
  if (it != quickviews_.end()) quickviews_.erase(it);
  return true;
}

Quickview* Copilots::quickview(std::uint64_t id) { return find_id(quickviews_, id); }

Quickview* Copilots::newest_quickview() { return quickviews_.empty() ? nullptr : &quickviews_.back(); }

const Quickview* Copilots::drag_quickview() const {
  if (!drag_) return nullptr;
  auto it = std::find_if(quickviews_.begin(), quickviews_.end(),
                         [this](const Quickview& q) { return q.id == drag_->quickview; });
  return it == quickviews_.end() ? nullptr : &*it;
}

// ------------------------------------------------------------------ drags

namespace {
Vec3 along_pick(const CopilotPick& pick, const Vec3& d) {
  switch (pick.mode) {
    case PickMode::linear:
      // Relies on dir having length 1: along (1,0,0) a move of (3,4,0) becomes (3,0,0).
      return vec_scale(pick.dir, vec_dot(d, pick.dir));
    case PickMode::planar:
      // Taking out the part along the normal leaves the part in the plane: with the normal
      // (0,0,1), a move of (3,4,5) becomes (3,4,0).
      return vec_subtract(d, vec_scale(pick.dir, vec_dot(d, pick.dir)));
    case PickMode::circular:
      return {0, 0, 0};
    default:
      return d;  // no component picked: the copilot follows the cursor freely
  }
}
}  // namespace

Point3 drag_translation(const CopilotPick& pick, const Point3& from, const Point3& to) {
  Vec3 t = along_pick(pick, vec_subtract(to, from));
  // Scaling (1,0,0) by -2 gives -0.0 in the last two places; adding 0.0 turns these into plain
  // zeros and leaves other numbers alone.
  for (double& c : t) c += 0.0;  // no -0.0 in what a person reads
  return t;
}

double drag_angle(const CopilotPick& pick, const Point3& from, const Point3& to) {
  if (pick.mode != PickMode::circular) return 0;
  auto in_plane = [&](const Point3& p) {
    Vec3 r = vec_subtract(p, pick.pos);
    return vec_subtract(r, vec_scale(pick.dir, vec_dot(r, pick.dir)));
  };
  // Both points are flattened into the disc's plane, so height above it does not matter. A point
  // on the axis has no direction there and yields 0.
  Vec3 a = in_plane(from), b = in_plane(to);
  if (vec_null(a) || vec_null(b)) return 0;
  // The signed angle in radians, positive by the right-hand rule about dir. From (1,0,0) to
  // (0,2,5) about (0,0,1) at the origin, the cross part is 2 and the dot part 0, giving pi/2. Past
  // a half turn the sign flips.
  return std::atan2(vec_dot(vec_cross(a, b), pick.dir), vec_dot(a, b));
}

void Copilots::call_hook(std::uint64_t id, const char* action) {
  Quickview* q = quickview(id);
  if (!q) return;
  lisp::Ref hook = q->hook, handle = q->handle;
  // q may move while the hook runs (it may make or end quickviews): no
  // reference into the list is used after this call.
  lisp::Result r = lisp::call(hook, {lisp::keyword(action), handle, lisp::nil()});
  // A failing hook is reported in the message log and the drag goes on.
  if (!r.ok) message_log().add(MessageKind::error, "Quickview :" + std::string(action) + ": " + r.error);
}

void Copilots::begin_drag(std::uint64_t copilot, std::uint64_t quickview_id, const Point3& grabbed) {
  // An earlier drag ends before the copilot is looked up, because its hook may change the list.
  if (drag_) end_drag();
  Copilot* c = find(copilot);
  if (!c) lisp::error("the copilot was deleted", {});
  // The drag keeps its own copy of the pick, so a click on the copilot during the drag does not
  // alter the movement under way.
  Drag d{copilot, quickview_id, grabbed, c->pick.value_or(CopilotPick{})};
  if (Quickview* q = quickview(quickview_id)) {
    q->translation = {0, 0, 0};
    q->angle = 0;
    q->updates = 0;
  }
  drag_ = d;
  drag_record_.clear();
  call_hook(quickview_id, "CREATE");
  record("grab");
}

void Copilots::drag_to(const Point3& position) {
  if (!drag_) lisp::error("no copilot is being dragged", {});
  // A copy, because the hook may end the drag and reset drag_.
  Drag d = *drag_;
  if (Quickview* q = quickview(d.quickview)) {
    // Measured from the grab point at each move, not added up: grabbed at the origin and moved to
    // (1,0,0), then (3,0,0), a free drag stands at (3,0,0). The values are stored before the hook
    // so that it can read them.
    q->translation = drag_translation(d.pick, d.grabbed, position);
    q->angle = drag_angle(d.pick, d.grabbed, position);
    ++q->updates;
  }
  call_hook(d.quickview, "UPDATE");
  record(("move to " + point_text(position)).c_str());
}

void Copilots::end_drag() {
  if (!drag_) return;
  std::uint64_t q = drag_->quickview;
  drag_.reset();  // before the hook: a hook that ends the drag again finds none
  call_hook(q, "DESTROY");
  record("release");
}

void Copilots::record(const char* step) {
  std::string line = step;
  // The first thing drawn follows a colon and later ones a semicolon. Callers record after the
  // hook has run, so the line shows the drawing as the hook left it.
  bool drawn = false;
  for (const Marker& m : viewports().markers()) {
    if (!m.polyline) continue;
    line += drawn ? "; polyline" : ": polyline";
    for (const Point3& p : m.points) line += " " + point_text(p);
    drawn = true;
  }
  for (const FeedbackObject& f : viewports().feedbacks()) {
    for (const FeedbackElement& e : f.elements) {
      line += (drawn ? "; " : ": ") + e.name + " through " + std::to_string(e.points.size()) + " points";
      drawn = true;
    }
  }
  if (!drawn) line += ": no polyline";
  drag_record_.push_back(line);
}

bool Copilots::call_running_hook(const char* action) {
  // False means that no drag is running; a hook that fails still gives true, since call_hook only
  // logs the error.
  if (!drag_) return false;
  call_hook(drag_->quickview, action);
  return true;
}

// ------------------------------------------------------------------ listing

std::vector<std::string> Copilots::describe() const {
  std::vector<std::string> out;
  for (const Copilot& c : copilots_) {
    std::string line = "Copilot " + std::to_string(c.id) + " at " + point_text(c.origin);
    if (!c.pick_token.empty()) line += " token " + c.pick_token;
    if (c.pick)
      line += " picked " + std::string(mode_name(c.pick->mode)) + " " + point_text(c.pick->pos) + " dir " +
              point_text(c.pick->dir);
    out.push_back(line);
    for (std::size_t i = 0; i < c.components.size(); ++i) {
      const CopilotComponent& k = c.components[i];
      out.push_back("  " + std::to_string(i) + (k.type == ComponentType::line ? " line " : " disc ") +
                    point_text(k.origin) + " dir " + point_text(k.dir));
    }
  }
  for (const Quickview& q : quickviews_) {
    std::string line = "Quickview " + std::to_string(q.id) + " hook " + lisp::prin1(q.hook);
    if (drag_ && drag_->quickview == q.id) line += " dragging";
    line += " translation " + point_text(q.translation) + " angle " + number_text(q.angle) + " updates " +
            std::to_string(q.updates);
    out.push_back(line);
  }
  return out;
}

Copilots& copilots() {
  // Never destroyed: the Refs it holds must not outlive the Lisp environment.
  static Copilots* c = new Copilots();
  return *c;
}

// ------------------------------------------------------------------ classic components

std::vector<CopilotComponent> classic_components(LAOBJ* element, const Point3& at) {
  using T = ComponentType;
  if (std::optional<Vec3> t = edge_tangent(element, at)) {
    // The frame follows the edge: the tangent, a perpendicular, and the cross product of both.
    // Indices 0 to 2 are lines, 3 and 4 discs about the two perpendiculars. There is no disc about
    // the tangent, so index 5 exists only with the model axes below.
    Vec3 o = vec_ortho(*t);
    Vec3 c = unit(vec_cross(*t, o));
    return {{T::line, at, *t}, {T::line, at, o}, {T::line, at, c}, {T::disc, at, o}, {T::disc, at, c}};
  }
  Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  return {{T::line, at, x}, {T::line, at, y}, {T::line, at, z}, {T::disc, at, x}, {T::disc, at, y}, {T::disc, at, z}};
}

}  // namespace host
