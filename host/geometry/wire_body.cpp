/*
 * Builds edges over curves and keeps them, with their vertices, in a wire body that can be
 * searched by id, by position and by which edges meet. An edge or vertex is made free of any body;
 * adding it sets its back pointer, gives it the next order number and files it in the body's list
 * and id table, a vertex also in a table of space cells. The order numbers tie these together:
 * lists are sorted by them, and look-ups settle ties by them. Vertices list their edges while
 * edges hold their vertices, so removal must unlink before it lets go. Changes to a position or an
 * edge's ends go through the body, which takes the entry out, alters it and files it again.
 */
#include "host/geometry/wire_body.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "host/geometry/kernel_guard.h"

namespace host {
namespace {

// Nine significant digits, for error texts and the digest; two points closer than that print
// alike.
std::string text_of(const gp_Pnt& p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.9g %.9g %.9g)", p.X(), p.Y(), p.Z());
  return buf;
}

// Allows ten times the kernel resolution between the vertex and the curve's point at s, so s must
// already be the parameter found for p.
void check_on_curve(const Curve& c, const gp_Pnt& p, double s) {
  if (c.point(s).Distance(p) > 10 * kResolution)
    throw GeometryError("the vertex at " + text_of(p) + " does not lie on the curve");
}

EntityId next_id() { return new_entity_id(); }

// Starts at 0 and is raised before it is read, so the first id handed out is 1.
std::atomic<EntityId>& entity_counter() {
  static std::atomic<EntityId> counter{0};
  return counter;
}

}  // namespace

EntityId new_entity_id() { return ++entity_counter(); }

// For ids that come from elsewhere, as with the restore functions: afterwards new ids start above
// id. With the counter at 5, reserving 9 makes the next new id 10, while reserving 3 changes
// nothing.
void reserve_entity_ids(EntityId id) {
  // The counter is process-wide: raise it, never lower it.
  std::atomic<EntityId>& c = entity_counter();
  EntityId now = c.load();
  // A failed exchange reloads now with the counter's current value, so the loop also ends when
  // another thread has raised it far enough.
  while (now < id && !c.compare_exchange_weak(now, id)) {
  }
}

Entity::Entity(EntityId id) : id_(id) {}

// The map is made at the first call on a non-const entity, even one that just reads; entities
// without attributes carry no more than a null pointer.
std::map<std::string, lisp::Ref>& Entity::attributes() {
  if (!attributes_) attributes_ = std::make_unique<std::map<std::string, lisp::Ref>>();
  return *attributes_;
}

const std::map<std::string, lisp::Ref>& Entity::attributes() const {
  // One empty map shared by the entities that have none, so the const call can return a reference
  // without allocating.
  static const std::map<std::string, lisp::Ref> none;
  return attributes_ ? *attributes_ : none;
}

VertexPtr Vertex::make(const gp_Pnt& position) { return std::make_shared<Vertex>(Key(), next_id(), position); }

// Finds the parameters from the vertices, where make_on_range finds the vertices from the
// parameters. On a curve that is not periodic the edge may run backwards (s1 below s0); on a
// periodic one it runs forwards.
EdgePtr Edge::make(CurvePtr curve, VertexPtr start, VertexPtr end) {
  if (!start || !end) throw GeometryError("an edge needs two vertices");
  if (!curve) {
    if (start != end) throw GeometryError("an edge without a curve must start and end at one vertex");
    return make_point_edge(std::move(start));
  }
  double s0 = curve->relax_parameter(start->position());
  double s1 = curve->relax_parameter(end->position());
  check_on_curve(*curve, start->position(), s0);
  check_on_curve(*curve, end->position(), s1);
  if (curve->periodic()) {
    double period = curve->geom()->Period();
    // Brings the span into one forward turn. On a circle with s0 = 6 and s1 = 1 the difference is
    // -5, fmod leaves -5, adding the period 6.283 gives 1.283, and the edge ends at 7.283, past
    // the period but at the same point.
    double span = std::fmod(s1 - s0, period);
    if (span < 0) span += period;
    // The span is a parameter difference; times the speed at s0 it is roughly a length, which can
    // be held against the resolution.
    if (span * curve->derivative(s0).Magnitude() < kResolution) span = period;  // a closed edge
    s1 = s0 + span;
  } else if (std::abs(s1 - s0) * curve->derivative(s0).Magnitude() < kResolution) {
    throw GeometryError("the vertices of an edge at " + text_of(start->position()) + " coincide");
  }
  return std::make_shared<Edge>(Key(), next_id(), std::move(curve), s0, s1, std::move(start), std::move(end));
}

EdgePtr Edge::make_line(VertexPtr start, VertexPtr end) {
  if (!start || !end) throw GeometryError("an edge needs two vertices");
  // Both ends lie on the line by construction: nothing is checked. Their
  // parameters are projected as make finds them, to the last bit (the
  // distance |along| can differ from the projection in its last place).
  const gp_Pnt& a = start->position();
  gp_Vec along(a, end->position());
  CurvePtr line = make_straight(a, along);  // refuses coinciding ends
  const double s0 = line->relax_parameter(a), s1 = line->relax_parameter(end->position());
  return std::make_shared<Edge>(Key(), next_id(), std::move(line), s0, s1, std::move(start), std::move(end));
}

// s_end may lie below s_start, which makes an edge running against its curve. A periodic curve
// takes any range, since its parameters wrap.
EdgePtr Edge::make_on_range(CurvePtr curve, double s_start, double s_end) {
  if (!curve) throw GeometryError("an edge on a parameter range needs a curve");
  if (!curve->periodic() && (std::min(s_start, s_end) < curve->first_parameter() - kResolution ||
                             std::max(s_start, s_end) > curve->last_parameter() + kResolution))
    throw GeometryError("the parameter range lies outside the curve");
  gp_Pnt a = curve->point(s_start), b = curve->point(s_end);
  // Both tests are needed: a full circle has coinciding end points too, but its parameters lie a
  // whole period apart, so it passes.
  if (a.Distance(b) < kResolution && std::abs(s_end - s_start) < kResolution)
    throw GeometryError("the parameter range of an edge is empty");
  VertexPtr va = Vertex::make(a);
  // A closed edge gets one vertex for both ends; the rest of the code recognises it by start and
  // end being the same pointer.
  VertexPtr vb = (a.Distance(b) < kResolution) ? va : Vertex::make(b);
  return std::make_shared<Edge>(Key(), next_id(), std::move(curve), s_start, s_end, va, vb);
}

VertexPtr Vertex::restore(EntityId id, const gp_Pnt& position) { return std::make_shared<Vertex>(Key(), id, position); }

// Takes the id and parameters as given, without the checks of make, so they must come from an edge
// that was valid. Without a curve, both ends become start.
EdgePtr Edge::restore(EntityId id, CurvePtr curve, double s_start, double s_end, VertexPtr start, VertexPtr end) {
  if (!start || !end) throw GeometryError("an edge needs two vertices");
  if (!curve) return std::make_shared<Edge>(Key(), id, nullptr, 0.0, 0.0, start, start);
  return std::make_shared<Edge>(Key(), id, std::move(curve), s_start, s_end, std::move(start), std::move(end));
}

EdgePtr Edge::make_point_edge(VertexPtr vertex) {
  if (!vertex) throw GeometryError("a point edge needs a vertex");
  return std::make_shared<Edge>(Key(), next_id(), nullptr, 0.0, 0.0, vertex, vertex);
}

gp_Pnt Edge::point(double s) const { return curve_ ? curve_->point(s) : start_->position(); }

// Fills the cached box: bounds_ holds the least x, y, z and then the greatest. State 1 means the
// box is there, 2 that this edge has none (a point edge or another kind of curve); retrim_edge
// sets 0 so that stale ends are not used.
void Edge::work_out_bounds() const {
  bounds_state_ = 2;
  if (curve_ && curve_->kind() == CurveKind::line) {
    // The ends as the line's own evaluation works them out, without its calls.
    const gp_Ax1& axis = curve_->line().Position();
    const gp_XYZ& o = axis.Location().XYZ();
    const gp_XYZ& d = axis.Direction().XYZ();
    auto at = [&](double s) { return std::array<double, 3>{s * d.X() + o.X(), s * d.Y() + o.Y(), s * d.Z() + o.Z()}; };
    std::array<double, 3> a = at(s_start_), b = at(s_end_);
    for (std::size_t i = 0; i < 3; ++i) {
      bounds_[i] = std::min(a[i], b[i]);
      bounds_[i + 3] = std::max(a[i], b[i]);
    }
    bounds_state_ = 1;
  } else if (curve_ && curve_->kind() == CurveKind::circle) {
    // The box reaches one radius from the centre along each axis, whatever the arc or the circle's
    // tilt: it contains the edge but can be larger than it.
    gp_XYZ center = curve_->circle().Location().XYZ();
    double r = curve_->circle().Radius();
    for (std::size_t i = 0; i < 3; ++i) {
      bounds_[i] = center.Coord(static_cast<int>(i) + 1) - r;
      bounds_[i + 3] = center.Coord(static_cast<int>(i) + 1) + r;
    }
    bounds_state_ = 1;
  }
}

// Points the way the edge runs, so it is turned round when the parameters decrease. A vanishing
// derivative is returned as it is, not as a unit vector; callers must expect a zero length.
gp_Vec Edge::tangent(double s) const {
  if (!curve_) return gp_Vec(0, 0, 0);
  gp_Vec d = curve_->derivative(s);
  if (d.Magnitude() < 1e-300) return d;
  d.Normalize();
  return s_end_ < s_start_ ? -d : d;
}

// The derivative by t, where t = 0 is the edge's start and t = 1 its end. The chain rule's factor
// also carries the direction: from s = 5 to s = 2 it is -3, so a backward edge needs no separate
// turn.
gp_Vec Edge::velocity_at_fraction(double t) const {
  if (!curve_) return gp_Vec(0, 0, 0);
  return curve_->derivative(s_start_ + t * (s_end_ - s_start_)) * (s_end_ - s_start_);
}

double Edge::length_between(double a, double b) const {
  if (!curve_) return 0.0;
  double lo = std::min(a, b), hi = std::max(a, b);
  switch (curve_->kind()) {
    case CurveKind::line:
      // A line's direction is a unit vector, so its parameter is already a length; on a circle it
      // is an angle, and radius 10 over a quarter turn gives 15.7.
      return hi - lo;
    case CurveKind::circle:
      return curve_->circle().Radius() * (hi - lo);
    default: {
      const GeomAdaptor_Curve adaptor(curve_->geom());
      return curve_length(adaptor, lo, hi);
    }
  }
}

double Edge::length() const { return length_between(s_start_, s_end_); }

TopoDS_Edge Edge::shape() const {
  if (!curve_) throw GeometryError("an edge without a curve has no kernel shape");
  // The kernel edge is built on increasing parameters; a backward edge is then marked by its
  // orientation.
  double lo = std::min(s_start_, s_end_), hi = std::max(s_start_, s_end_);
  TopoDS_Edge e = guarded("host_edge", "making an edge of the path", [&](KernelKeep& keep) {
    auto& make = keep.make<BRepBuilderAPI_MakeEdge>(curve_->geom(), lo, hi);
    if (!make.IsDone()) throw GeometryError("the kernel refused an edge of the wire");
    return make.Edge();
  });
  if (s_end_ < s_start_) e.Reverse();
  return e;
}

// ------------------------------------------------------------------ body

WireBody::~WireBody() {
  // Entities may be held elsewhere and outlive the body, so the plain back pointers must not be
  // left pointing at it.
  for (auto& e : edges_)
    if (e->body_ == this) e->body_ = nullptr;
  // Clearing the lists also breaks the cycle of shared pointers between a vertex and its edges,
  // which would otherwise keep both alive for good.
  for (auto& v : vertices_) {
    if (v->body_ == this) v->body_ = nullptr;
    v->edges_.clear();  // a vertex held elsewhere keeps no edge of a body gone
  }
}

std::uint64_t WireBody::new_stamp() {
  static std::uint64_t last = 0;
  return ++last;
}

// Sets just the back pointer; the caller follows with append_vertex or append_edge to file the
// entity. Adopting one that is already in this body is allowed.
void WireBody::adopt(Entity& e) {
  changed();
  if (e.body_ && e.body_ != this) throw GeometryError("the entity already belongs to another body");
  e.body_ = this;
}

WireBodyPtr WireBody::from_curves(const std::vector<CurvePtr>& curves) {
  auto body = std::make_shared<WireBody>();
  for (const CurvePtr& c : curves) body->add_curve(c);
  return body;
}

void WireBody::append_vertex(const VertexPtr& v) {
  changed();
  // Vertices and edges draw from one rising counter, so appending keeps each list sorted by
  // order_, which the binary searches and merges below depend on.
  v->order_ = next_order_++;
  vertices_.push_back(v);
  vertex_ids_.insert(v);
  place(v);
}

// ------------------------------------------------------------------ open-addressed tables

namespace {

// Both tables keep at least half their slots free, so a probe is short, and
// find the home slot of a key by Fibonacci hashing of its 64-bit hash. A
// table has any number of slots, so a build that knows its size gets a table
// of just twice that.
constexpr std::size_t kFirstSlots = 64;

// Consecutive ids land far apart: with 64 slots, id 1 has slot 39 and id 2 slot 15.
std::size_t home_of(std::uint64_t hash, std::size_t slots) {
  // The top 32 bits of the product, scaled to the number of slots (fewer than 2^32).
  return static_cast<std::size_t>(((hash * 0x9E3779B97F4A7C15ull) >> 32) * slots >> 32);
}
std::size_t next_slot(std::size_t i, std::size_t slots) { return i + 1 == slots ? 0 : i + 1; }

// Counts the entry about to be added: 64 slots take 32 entries and grow for the 33rd. The free
// slots are also what ends the probe loops, so a table must not fill up.
bool needs_growth(std::size_t count, std::size_t slots) { return slots == 0 || 2 * (count + 1) > slots; }

// Whether the entry at slot j, whose home is k, may move back to the free
// slot i (linear probing: it may, unless its home lies cyclically in (i, j]).
bool may_fill(std::size_t i, std::size_t j, std::size_t k) { return i <= j ? (k <= i || k > j) : (k <= i && k > j); }

}  // namespace

// The result points into the table and holds only until the table next changes. An empty slot ends
// the search, which is why erase closes the holes it makes.
template <class T>
const std::shared_ptr<T>* WireBody::IdIndex<T>::find(EntityId id) const {
  if (slots_.empty()) return nullptr;
  const std::size_t slots = slots_.size();
  for (std::size_t i = home_of(id, slots_.size());; i = next_slot(i, slots)) {
    const std::shared_ptr<T>& s = slots_[i];
    if (!s) return nullptr;
    if (s->id() == id) return &s;
  }
}

// A slot depends on the table's size, so entries are placed anew, not copied across. The new size
// must leave free slots for them all.
template <class T>
void WireBody::IdIndex<T>::grow(std::size_t slots) {
  std::vector<std::shared_ptr<T>> old = std::exchange(slots_, std::vector<std::shared_ptr<T>>(slots));
  for (std::shared_ptr<T>& s : old) {
    if (!s) continue;
    std::size_t i = home_of(s->id(), slots_.size());
    while (slots_[i]) i = next_slot(i, slots);
    slots_[i] = std::move(s);
  }
}

// The first entity filed under an id stays; a second one with the same id is left out of the index
// without an error.
template <class T>
void WireBody::IdIndex<T>::insert(const std::shared_ptr<T>& x) {
  if (needs_growth(count_, slots_.size())) grow(std::max(kFirstSlots, 2 * slots_.size()));
  const std::size_t slots = slots_.size();
  std::size_t i = home_of(x->id(), slots_.size());
  for (; slots_[i]; i = next_slot(i, slots))
    if (slots_[i]->id() == x->id()) return;
  slots_[i] = x;
  ++count_;
}

// count is what will be added on top of the present entries: an empty table asked for 1000 gets
// 2000 slots and does not grow while they are filled. It does not shrink.
template <class T>
void WireBody::IdIndex<T>::reserve(std::size_t count) {
  std::size_t wanted = std::max(kFirstSlots, 2 * (count_ + count));
  if (wanted > slots_.size()) grow(wanted);
}

template <class T>
void WireBody::IdIndex<T>::erase(const T& x) {
  if (slots_.empty()) return;
  const std::size_t slots = slots_.size();
  std::size_t i = home_of(x.id(), slots_.size());
  for (;; i = next_slot(i, slots)) {
    if (!slots_[i]) return;
    if (slots_[i]->id() == x.id()) break;
  }
  // The id may be filed for a different entity, whose entry must stay.
  if (slots_[i].get() != &x) return;
  // Later entries of the probe run move back into the hole.
  for (std::size_t j = next_slot(i, slots); slots_[j]; j = next_slot(j, slots))
    if (may_fill(i, j, home_of(slots_[j]->id(), slots_.size()))) {
      // With a hole at 5, an entry at 7 whose home is 4 moves back, while one whose home is 6
      // stays, as a probe from 6 would miss it at 5. The slot it left is the next hole.
      slots_[i] = std::move(slots_[j]);
      i = j;
    }
  slots_[i] = nullptr;
  --count_;
}

// ------------------------------------------------------------------ vertices by position

namespace {

constexpr double kCell = 1.0;  // mm; wider than any tolerance looked up in cells
// The cells' borders are shifted off round values: a point at whole
// millimetres, as people lay out paths, would otherwise sit on a border in
// every coordinate, and a look-up around it would search eight cells.
constexpr double kCellShift = 0.3183098861837907;  // cells
// Beyond this a coordinate falls in one far cell, never looked into: a point
// looked up in cells lies within kNear, so nothing that far is within reach.
constexpr double kFar = 1.0e12;
constexpr double kNear = 1.0e11;

bool in_reach(const gp_Pnt& p) { return std::abs(p.X()) < kNear && std::abs(p.Y()) < kNear && std::abs(p.Z()) < kNear; }

}  // namespace

// Equal cells must hash alike, but different cells may collide: look-ups compare the cell itself.
std::uint64_t WireBody::hash(const Cell& c) {
  std::uint64_t h = static_cast<std::uint64_t>(c.x);
  h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull + static_cast<std::uint64_t>(c.y);
  h = (h ^ (h >> 31)) * 0x94D049BB133111EBull + static_cast<std::uint64_t>(c.z);
  return h ^ (h >> 32);
}

WireBody::Cell WireBody::cell_of(const gp_Pnt& p) {
  // The negated test sends a NaN here as well. It also keeps the conversion to an integer below
  // within range.
  if (!(std::abs(p.X()) < kFar && std::abs(p.Y()) < kFar && std::abs(p.Z()) < kFar))
    return {INT64_MIN, INT64_MIN, INT64_MIN};
  // floor, not truncation, so cells are equally wide on both sides of zero: 2.5 gives 2 and -0.5
  // gives -1, while 0.7 already falls in cell 1 because of the shift.
  auto index = [](double v) { return static_cast<std::int64_t>(std::floor(v / kCell + kCellShift)); };
  return {index(p.X()), index(p.Y()), index(p.Z())};
}

// place counts each vertex again, hence the reset to 0. It would call back here if the table were
// too small, so slots must be at least twice the vertices held.
void WireBody::resize_cells(std::size_t slots) {
  std::vector<VertexPtr> old = std::exchange(cells_, std::vector<VertexPtr>(slots));
  cell_count_ = 0;
  for (VertexPtr& v : old)
    if (v) place(v);
}

// Files the vertex under its present position, which must not change until unplace has taken it
// out. Vertices in one cell, even at one point, each take a slot of their own.
void WireBody::place(const VertexPtr& v) {
  if (needs_growth(cell_count_, cells_.size())) resize_cells(std::max(kFirstSlots, 2 * cells_.size()));
  const std::size_t slots = cells_.size();
  std::size_t i = home_of(hash(cell_of(v->position_)), cells_.size());
  while (cells_[i]) i = next_slot(i, slots);
  cells_[i] = v;
  ++cell_count_;
}

// A vertex's position changes only while it is out of the table, so its cell
// is where the table placed it.
VertexPtr WireBody::unplace(const Vertex& v) {
  changed();
  if (cells_.empty()) return nullptr;
  const std::size_t slots = cells_.size();
  std::size_t i = home_of(hash(cell_of(v.position_)), cells_.size());
  for (;; i = next_slot(i, slots)) {
    if (!cells_[i]) return nullptr;
    if (cells_[i].get() == &v) break;
  }
  // The pointer is handed to the caller, so the vertex can be filed again after a move.
  VertexPtr taken = std::move(cells_[i]);
  for (std::size_t j = next_slot(i, slots); cells_[j]; j = next_slot(j, slots))
    if (may_fill(i, j, home_of(hash(cell_of(cells_[j]->position_)), cells_.size()))) {
      cells_[i] = std::move(cells_[j]);
      i = j;
    }
  cells_[i] = nullptr;
  --cell_count_;
  return taken;
}

// Calls f once for each vertex within tolerance, in no useful order, so callers choose or sort by
// order_. The references passed to f stay valid while the body is unchanged, which lets callers
// keep their addresses during the walk.
template <class F>
void WireBody::for_each_near(const gp_Pnt& p, double tolerance, F&& f) const {
  // A tolerance above one cell, a NaN or a far point falls back to testing every vertex, as the
  // cells would be too many or not usable.
  if (!(tolerance <= kCell) || !in_reach(p)) {
    for (const VertexPtr& v : vertices_)
      if (v->position_.Distance(p) <= tolerance) f(v);
    return;
  }
  if (cells_.empty()) return;
  const std::size_t slots = cells_.size();
  // Around x = 3 with tolerance 0.001, both 2.999 and 3.001 give cell 3, so one cell is searched
  // along that axis.
  Cell lo = cell_of(gp_Pnt(p.X() - tolerance, p.Y() - tolerance, p.Z() - tolerance));
  Cell hi = cell_of(gp_Pnt(p.X() + tolerance, p.Y() + tolerance, p.Z() + tolerance));
  for (std::int64_t x = lo.x; x <= hi.x; ++x)
    for (std::int64_t y = lo.y; y <= hi.y; ++y)
      for (std::int64_t z = lo.z; z <= hi.z; ++z) {
        Cell cell{x, y, z};
        // Probe runs of different cells can overlap in the table; comparing the cell keeps a
        // vertex from being reported once for each run it is met in.
        for (std::size_t i = home_of(hash(cell), cells_.size()); cells_[i]; i = next_slot(i, slots))
          if (cells_[i]->position_.Distance(p) <= tolerance && cell_of(cells_[i]->position_) == cell) f(cells_[i]);
      }
}

std::vector<VertexPtr> WireBody::vertices_near(const gp_Pnt& p, double tolerance) const {
  std::vector<VertexPtr> out;
  for_each_near(p, tolerance, [&](const VertexPtr& v) { out.push_back(v); });
  std::sort(out.begin(), out.end(), [](const VertexPtr& a, const VertexPtr& b) { return a->order_ < b->order_; });
  return out;
}

// Returns the vertex added first among those in reach, not the closest; nearest_vertex weighs the
// distance.
VertexPtr WireBody::vertex_at(const gp_Pnt& p, double tolerance) const {
  const VertexPtr* first = nullptr;
  for_each_near(p, tolerance, [&](const VertexPtr& v) {
    if (!first || v->order_ < (*first)->order_) first = &v;
  });
  return first ? *first : nullptr;
}

// Distances count in whole steps, so near-equal ones tie and the earlier vertex wins: with step
// 0.01, distances 0.012 and 0.008 are both one step. step must be above zero.
VertexPtr WireBody::nearest_vertex(const gp_Pnt& p, double tolerance, double step) const {
  const VertexPtr* best = nullptr;
  long long best_steps = 0;
  for_each_near(p, tolerance, [&](const VertexPtr& v) {
    long long steps = std::llround(v->position_.Distance(p) / step);
    if (!best || steps < best_steps || (steps == best_steps && v->order_ < (*best)->order_)) {
      best = &v;
      best_steps = steps;
    }
  });
  return best ? *best : nullptr;
}

// Both numbers are what is to be added, not totals.
void WireBody::reserve(std::size_t edges, std::size_t vertices) {
  edges_.reserve(edges_.size() + edges);
  vertices_.reserve(vertices_.size() + vertices);
  edge_ids_.reserve(edges);
  vertex_ids_.reserve(vertices);
  std::size_t wanted = std::max(kFirstSlots, 2 * (cell_count_ + vertices));
  if (wanted > cells_.size()) resize_cells(wanted);
}

void WireBody::append_edge(const EdgePtr& e) {
  changed();
  // The order must be set before link, which sorts the edge into its vertices' lists by it.
  e->order_ = next_order_++;
  edges_.push_back(e);
  edge_ids_.insert(e);
  link(e);
}

// Lists e at its vertices, in body order (a trimmed edge keeps its place).
void WireBody::link(const EdgePtr& e) {
  changed();
  for (Vertex* v : {e->start_.get(), e->end_.get()}) {
    EdgesAt& at = v->edges_;
    if (!at.empty() && std::find(at.begin(), at.end(), e) != at.end()) {
      continue;  // a closed edge is listed once
    }
    auto later = std::upper_bound(at.begin(), at.end(), e->order_,
                                  [](std::uint64_t order, const EdgePtr& x) { return order < x->order_; });
    at.insert(later, e);
  }
}

// Takes the edge off its vertices' lists alone; it stays in the body's list and id table. For a
// closed edge the second pass finds nothing.
void WireBody::unlink(const Edge& e) {
  changed();
  for (Vertex* v : {e.start_.get(), e.end_.get()}) erase_if(v->edges_, [&](const EdgePtr& x) { return x.get() == &e; });
}

namespace {

// Removes the entity from its list, which is in body order: found by its
// order (the member only the body may name, handed in), or should the order
// ever not tell, by a search from the end, where what goes most often is.
template <class Ptr, class T>
Ptr take_entity(std::vector<Ptr>& list, const T& x, std::uint64_t Entity::*order) {
  auto at = std::lower_bound(list.begin(), list.end(), x.*order,
                             [&](const Ptr& p, std::uint64_t o) { return (*p).*order < o; });
  if (at == list.end() || at->get() != &x)
    at = std::next(std::find_if(list.rbegin(), list.rend(), [&](const Ptr& p) { return p.get() == &x; })).base();
  Ptr taken = std::move(*at);
  list.erase(at);
  return taken;
}

}  // namespace

// Adds the vertex even where another stands at the same point; joining such vertices is left to
// add_edge.
void WireBody::add_vertex(const VertexPtr& v) {
  changed();
  if (v->body_ == this) return;
  adopt(*v);
  append_vertex(v);
}

// Joins the edge to the body's network: an end that coincides with a vertex already here is
// replaced by that vertex, so curves added one after another share their corners. The edge's
// parameters are not changed by this.
EdgePtr WireBody::add_edge(const EdgePtr& edge) {
  changed();
  if (!edge) throw GeometryError("no edge to add");
  if (edge->body_ == this) return edge;
  if (edge->body_) throw GeometryError("the edge already belongs to another body");
  for (VertexPtr* end : {&edge->start_, &edge->end_}) {
    if ((*end)->body_ == this) continue;
    if ((*end)->body_) throw GeometryError("a vertex of the edge belongs to another body");
    // A point edge keeps its own vertex even when another lies there.
    if (edge->has_curve()) {
      if (VertexPtr existing = vertex_at((*end)->position())) {
        // Read before start_ is replaced, or a closed edge would no longer look closed and would
        // end up with two different vertices.
        bool closed = edge->start_ == edge->end_;
        *end = existing;
        if (closed) edge->end_ = existing;
        continue;
      }
    }
    add_vertex(*end);
  }
  // The edge is filed after its ends are settled, because append_edge lists it at the vertices it
  // has then.
  adopt(*edge);
  append_edge(edge);
  return edge;
}

EdgePtr WireBody::add_curve(const CurvePtr& curve) {
  if (!curve) throw GeometryError("no curve to add");
  if (!curve->bounded()) throw GeometryError("an unbounded curve makes no edge of a wire body");
  return add_edge(Edge::make_on_range(curve, curve->first_parameter(), curve->last_parameter()));
}

std::vector<EdgePtr> WireBody::edges_at(const Vertex& v) const {
  const EdgesAt& at = edges_at_view(v);
  return {at.begin(), at.end()};
}

// A view of the live list, which linking or unlinking an edge changes; take edges_at's copy to
// alter the body while walking it. A vertex of another body gives an empty list.
const WireBody::EdgesAt& WireBody::edges_at_view(const Vertex& v) const {
  static const EdgesAt none;
  return v.body_ == this ? v.edges_ : none;
}

std::vector<EdgePtr> WireBody::edges_meeting(const Edge& e) const {
  const EdgesAt &at_start = edges_at_view(*e.start_), &at_end = edges_at_view(*e.end_);
  std::vector<EdgePtr> out;
  auto by_order = [](const EdgePtr& a, const EdgePtr& b) { return a->order_ < b->order_; };
  // Both lists are sorted by order_, as set_union requires, so an edge that meets e at both ends
  // comes out once.
  std::set_union(at_start.begin(), at_start.end(), at_end.begin(), at_end.end(), std::back_inserter(out), by_order);
  std::erase_if(out, [&](const EdgePtr& x) { return x.get() == &e; });
  return out;
}

EdgePtr WireBody::find_edge(EntityId id) const {
  const EdgePtr* e = edge_ids_.find(id);
  return e ? *e : nullptr;
}

VertexPtr WireBody::find_vertex(EntityId id) const {
  const VertexPtr* v = vertex_ids_.find(id);
  return v ? *v : nullptr;
}

void WireBody::remove_edge(const Edge& e) {
  changed();
  if (e.body_ != this) throw GeometryError("the edge does not belong to this body");
  unlink(e);
  edge_ids_.erase(e);
  // Taken last: the list's pointer keeps the edge alive while the lines above still use e, and the
  // returned one keeps it until body_ is cleared.
  take_entity(edges_, e, &Entity::order_)->body_ = nullptr;
}

// Does nothing for a null vertex, one of another body, or one that still has edges, so it can be
// called after any change of ends.
void WireBody::drop_vertex_if_unused(const VertexPtr& v) {
  changed();
  if (!v || v->body_ != this || !v->edges_.empty()) return;
  v->body_ = nullptr;
  vertex_ids_.erase(*v);
  unplace(*v);
  take_entity(vertices_, *v, &Entity::order_);
}

// Isolated means that no edge with a curve ends here; point edges standing on the vertex go with
// it.
void WireBody::delete_isolated_vertex(const Vertex& v) {
  changed();
  if (v.body_ != this) throw GeometryError("the vertex does not belong to this body");
  // A copy, since remove_edge shortens the vertex's own list.
  std::vector<EdgePtr> at = edges_at(v);
  for (const EdgePtr& e : at)
    if (e->has_curve())
      throw GeometryError("the vertex at " + text_of(v.position()) + " ends an edge; it is not isolated");
  for (const EdgePtr& e : at) remove_edge(*e);
  vertex_ids_.erase(v);
  unplace(v);
  take_entity(vertices_, v, &Entity::order_)->body_ = nullptr;
}

void WireBody::move_isolated_vertex(Vertex& v, const gp_Pnt& p) {
  changed();
  if (v.body_ && v.body_ != this) throw GeometryError("the vertex does not belong to this body");
  for (const EdgePtr& e : edges_at_view(v))
    if (e->has_curve())
      throw GeometryError("the vertex at " + text_of(v.position()) + " ends an edge; it is not isolated");
  if (v.body_ == this) changed();
  // Taken out while position_ still has the old value, because the table finds the vertex by its
  // cell. A vertex without a body is in no table and simply gets the new position.
  VertexPtr placed = v.body_ == this ? unplace(v) : nullptr;
  v.position_ = p;
  if (placed) place(placed);
}

// Moves one end to parameter s and vertex v while the edge keeps its id, its order and its place
// in the list. s must be the parameter of v's position, as the two are not compared here.
void WireBody::retrim_edge(Edge& e, bool at_end, double s, const VertexPtr& v) {
  changed();
  if (e.body_ != this) throw GeometryError("the edge does not belong to this body");
  add_vertex(v);
  const EdgesAt& at_start = e.start_->edges_;
  // Found before unlink, which takes the edge off this list; link needs the shared pointer, not
  // just the reference.
  EdgePtr self = *std::find_if(at_start.begin(), at_start.end(), [&](const EdgePtr& x) { return x.get() == &e; });
  unlink(e);
  VertexPtr old = at_end ? e.end_ : e.start_;
  (at_end ? e.s_end_ : e.s_start_) = s;
  (at_end ? e.end_ : e.start_) = v;
  e.bounds_state_ = 0;
  link(self);
  // Called after link, so an old vertex that still serves the other end, or is v itself, has an
  // edge again and stays.
  drop_vertex_if_unused(old);
}

// Copies keep their ids and list order, and edges go on using the same curve objects. The map from
// old vertex to new makes edges that shared a vertex share its copy.
void WireBody::copy_into(WireBody& out) const {
  std::unordered_map<const Vertex*, VertexPtr> vmap;
  vmap.reserve(vertices_.size());
  out.vertices_.reserve(vertices_.size());
  out.edges_.reserve(edges_.size());
  for (const VertexPtr& v : vertices_) {
    auto c = std::make_shared<Vertex>(Entity::Key(), v->id(), v->position_);
    if (v->attributes_) c->attributes() = *v->attributes_;
    c->body_ = &out;
    out.append_vertex(c);
    vmap[v.get()] = c;
  }
  for (const EdgePtr& e : edges_) {
    auto c = std::make_shared<Edge>(Entity::Key(), e->id(), e->curve_, e->s_start_, e->s_end_, vmap.at(e->start_.get()),
                                    vmap.at(e->end_.get()));
    if (e->attributes_) c->attributes() = *e->attributes_;
    c->body_ = &out;
    out.append_edge(c);
  }
  // Set after the appends, which report changes of their own, so that the copy ends with the stamp
  // of the body it was taken from.
  out.content_stamp_ = content_stamp_;
}

WireBodyPtr WireBody::copy() const {
  auto out = std::make_shared<WireBody>();
  copy_into(*out);
  return out;
}

std::unique_ptr<Geometry> WireBody::clone() const {
  auto owned = std::make_unique<WireBody>();
  copy_into(*owned);
  return owned;
}

// Text that changes with ids, positions, ends, parameters and attributes, while a curve enters by
// its kind alone. Order numbers and stamps are left out, and as ids are included, the same path
// built twice gives two different texts.
std::string WireBody::digest() const {
  std::string out = "wire";
  auto attributes = [&](const Entity& e) {
    for (const auto& [name, value] : e.attributes()) out += " " + name + "=" + lisp::prin1(value);
  };
  for (const VertexPtr& v : vertices_) {
    out += "\nv" + std::to_string(v->id()) + " " + text_of(v->position_);
    attributes(*v);
  }
  char buf[80];
  for (const EdgePtr& e : edges_) {
    std::snprintf(buf, sizeof buf, " %.9g %.9g", e->s_start_, e->s_end_);
    out += "\ne" + std::to_string(e->id()) + " v" + std::to_string(e->start_->id()) + " v" +
           std::to_string(e->end_->id()) + buf;
    if (e->curve_) out += " c" + std::to_string(static_cast<int>(e->curve_->kind()));
    attributes(*e);
  }
  return out;
}

}  // namespace host
