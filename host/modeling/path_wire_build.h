// The native path build's own wire part and steps (host/plugin/wire_build.h):
// the part being built with its gathered marks, and the steps a build
// takes (a segment edge, a corner's bend, a row's marks), shared by the whole
// build, the move in place and the scratch build of a few rows.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>
#include <optional>
#include <utility>

#include "host/geometry/wire_body.h"
#include "host/lisp/bridge.h"
#include "host/model/items.h"
#include "host/model/model_values.h"
#include "host/model/selection.h"
#include "host/modeling/modeling.h"
#include "host/plugin/wire_build.h"
#include "host/runtime/action_call.h"

namespace host::wire::build {

inline constexpr const char* kCaller = "BUILD-STRAIGHT-PATH";

// The keywords of the "cable-path" marks the build writes: their keys and
// the operations. A key is compared as a number while the marks are
// gathered; each keyword is found by its name once.
enum class Word : std::uint8_t { segment, operation, segments, extension, rad, sub_point, vertex, bend };
inline constexpr const char* kWordNames[] = {"SEGMENT", "OPERATION", "SEGMENTS", "EXTENSION",
                                             "RAD",     "SUB-POINT", "VERTEX",   "BEND"};
using Keywords = std::array<lisp::Ref, std::size(kWordNames)>;
inline const Keywords& keywords() {
  static const Keywords* made = [] {
    auto* k = new Keywords();  // lives for the process
    for (std::size_t i = 0; i < k->size(); ++i) (*k)[i] = lisp::Ref(lisp::keyword(kWordNames[i]));
    return k;
  }();
  return *made;
}
inline LAOBJ* kw(Word word) { return keywords()[static_cast<std::size_t>(word)]; }

// The vertices of an edge, at most two: a list that costs no allocation.
using EdgeVertices = SmallVector<VertexPtr, 2>;

// The wire part being built, and the calls the step-by-step build makes on it.
class PathWire {
 public:
  PathWire(LAOBJ* part, const PathBuildOptions& options) : options_(options) {
    std::optional<ResolvedItem> r = resolve_item(part, kCaller, Missing::error, false);
    if (!r || r->target.entity || r->target.path.empty()) bad_argument(kCaller, "a wire part", part);
    path_ = r->target.path;
    const ItemId id = std::as_const(model()).contents_of(path_).id;
    version_before_ = model().contents_version(id);
    Contents& c = *model().contents(id);
    contents_ = c.id;
    if (c.geometry && !wire_of(c)) fail(kCaller, "the part holds a " + c.geometry->kind() + ", not a wire body");
    if (c.read_only) fail(kCaller, "the part is read-only");
    body_ = wire_of(c);
    placement_ = model().global_placement(path_);
    to_global_ = to_global_trsf(path_);
    into_part_ = to_global_.Inverted();
  }
  // A scratch wire beside the part: placed as the part is and picked with
  // its tolerance, but in a body of its own that the model does not hold.
  // Nothing its build does reaches the model: its marks stay gathered,
  // never written, and a bend the kernel refuses leaves no error pending.
  struct Scratch {};
  PathWire(LAOBJ* part, const PathBuildOptions& options, Scratch) : options_(options), scratch_(true) {
    std::optional<ResolvedItem> r = resolve_item(part, kCaller, Missing::error, false);
    if (!r || r->target.entity || r->target.path.empty()) bad_argument(kCaller, "a wire part", part);
    path_ = r->target.path;
    contents_ = std::as_const(model()).contents_of(path_).id;
    body_ = std::make_shared<WireBody>();
    placement_ = std::as_const(model()).global_placement(path_);
    to_global_ = to_global_trsf(path_);
    into_part_ = to_global_.Inverted();
  }
  bool scratch() const { return scratch_; }

  // The part's wire body, made with the first edge when the part has none.
  WireBody& body() {
    if (!body_) {
      body_ = std::make_shared<WireBody>();
      model().contents(contents_)->geometry = body_;
    }
    return *body_;
  }
  bool has_body() const { return body_ != nullptr; }
  const Path& path() const { return path_; }
  const gp_Trsf& to_global() const { return to_global_; }
  ItemId contents() const { return contents_; }
  // The part's contents version before this build touched it.
  std::uint64_t version_before() const { return version_before_; }

  // A model point in the part's coordinates, as 3dcv-xform-pt-into-part-coordinates answers it.
  gp_Pnt local(const Point& p) const {
    Point3 q = to_local(placement_, p, false);
    return gp_Pnt(q[0], q[1], q[2]);
  }
  // A model point as the kernel calls take one (through the part's transformation).
  gp_Pnt through_xform(const Point& p) const { return gp_Pnt(p[0], p[1], p[2]).Transformed(into_part_); }
  Point global(const gp_Pnt& p) const {
    gp_Pnt g = p.Transformed(to_global_);
    return {g.X(), g.Y(), g.Z()};
  }

  // The vertex at a model point, as get_selection :vertex_3d finds it.
  VertexPtr vertex_at(const Point& p) const {
    if (!body_) return nullptr;
    const Contents& part = *std::as_const(model()).contents(contents_);
    if (part.geometry != body_ && !scratch_) return nullptr;
    Point3 q = to_local(placement_, p, false);
    return body_->nearest_vertex(gp_Pnt(q[0], q[1], q[2]), pick_tolerance(part), kDefaultResolution);
  }
  bool in_body(const Edge& e) const { return body_ && e.body() == body_.get(); }

  // The vertices of an edge (start first, each once) but left_out.
  EdgeVertices vertices_of(const Edge& e, const Vertex* left_out) const {
    EdgeVertices out;
    if (!in_body(e)) return out;
    for (const VertexPtr* v : {&e.start(), &e.end()})
      if (v->get() != left_out && (out.empty() || out.front() != *v)) out.push_back(*v);
    return out;
  }
  // The edges with a curve at a vertex but left_out, in body order.
  SmallVector<EdgePtr, 2> edges_at(const Vertex& v, const Edge* left_out) const {
    SmallVector<EdgePtr, 2> out;
    if (!body_ || v.body() != body_.get()) return out;
    for (const EdgePtr& e : body_->edges_at_view(v))
      if (e->has_curve() && e.get() != left_out) out.push_back(e);
    return out;
  }

  // ------------------------------------------------------------ marks
  // The marks are gathered per entity while the wire is made and written
  // into the part's entity attributes once per entity (write_marks), as
  // host-add-item-attribute-values and host-attach-item-attribute write them
  // (the part was checked writable): one fresh value list of the model's own
  // per entity, instead of a copy of the list for every key. What the build
  // reads back (marks_of) sees the gathered marks over those written before.
  ItemTarget target(EntityId id) const { return ItemTarget{path_, contents_, id}; }
  // Room for the marks of about this many entities (an entity has one or
  // two marks, a bend three).
  void reserve_marks(std::size_t entities) {
    pending_.reserve(entities);
    pairs_.reserve(entities + entities / 2);
    if (slots_.size() < 2 * entities) slots_.assign(std::max<std::size_t>(256, std::bit_ceil(2 * entities)), 0);
  }
  // The key's value in the entity's marks: replaced where the key is there,
  // added at the end where not.
  void mark(EntityId id, Word key, LAOBJ* value) { put(pending(id), key, value); }
  // The entity's marks become these keys and values, whatever they were.
  void set_marks(EntityId id, std::initializer_list<std::pair<Word, LAOBJ*>> marks) {
    PendingMarks& p = pending(id);
    p.replace = true;
    p.first = p.last = kNone;
    for (const auto& [key, value] : marks) put(p, key, value);
  }
  bool has_marks(EntityId id) const {
    if (const PendingMarks* p = find_pending(id)) {
      if (p->first != kNone) return true;
      if (p->replace) return false;
    }
    const Attribute* a = written_marks(id);
    return a && !lisp::is_nil(a->values.get());
  }
  LAOBJ* mark_of(EntityId id, Word key) const {
    if (const PendingMarks* p = find_pending(id)) {
      for (std::uint32_t i = p->first; i != kNone; i = pairs_[i].next)
        if (pairs_[i].key == key) return pairs_[i].value.get();
      if (p->replace) return lisp::nil();
    }
    const Attribute* a = written_marks(id);
    return a ? lisp::plist_get(a->values.get(), kw(key)) : lisp::nil();
  }
  // Writes the gathered marks into the model, in entity order.
  void write_marks() {
    if (pending_.empty()) return;
    sort_pending();
    EntityAttributes& all = model().contents(contents_)->entity_attributes;
    if (all.empty()) all.reserve(pending_.size());  // a fresh part: later growth stays geometric
    auto hint = all.end();
    lisp::ConsBatch conses;
    const Keywords& words = keywords();
    for (std::uint32_t k : in_order_) {
      if (k == kNone) continue;
      const PendingMarks& p = pending_[k];
      auto it = all.try_emplace(hint, p.id);
      hint = std::next(it);
      Attributes& list = it->second;
      auto a = std::find_if(list.begin(), list.end(), [&](const Attribute& x) { return x.name == options_.attribute; });
      if (a == list.end()) {
        list.emplace_back(options_.attribute, lisp::Ref(plist(p, words, conses)), SharedAttributeOptions{});
      } else if (p.replace) {
        a->values = lisp::Ref(plist(p, words, conses));
        a->options = {};
      } else {
        LAOBJ* values = a->values.get();
        for (std::uint32_t i = p.first; i != kNone; i = pairs_[i].next)
          values = lisp::plist_put(values, kw(pairs_[i].key), pairs_[i].value.get());
        a->values = lisp::Ref(values);
      }
    }
    pending_.clear();
    pairs_.clear();
    in_order_.clear();
    std::fill(slots_.begin(), slots_.end(), 0);
  }

  const PathBuildOptions& options() const { return options_; }

 private:
  // A key, its value, and the entity's next pair.
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct MarkPair {
    lisp::Ref value;
    std::uint32_t next = kNone;
    Word key;
  };
  // An entity's gathered marks: its pairs in pairs_, in key order.
  struct PendingMarks {
    EntityId id = 0;
    bool replace = false;  // the written marks give way to these
    std::uint32_t first = kNone, last = kNone;
  };
  // Lists the pending marks in entity order (in_order_: indexes into
  // pending_, kNone where an id has none). The build made the entities one
  // after another, so their ids are nearly dense: each goes to its place in a
  // table by id, in time in proportion to their number. Sparser ids are
  // sorted.
  void sort_pending() {
    auto by_id = [](const PendingMarks& a, const PendingMarks& b) { return a.id < b.id; };
    auto [lo, hi] = std::minmax_element(pending_.begin(), pending_.end(), by_id);
    const EntityId first = lo->id, span = hi->id - first + 1;
    if (span > 4 * pending_.size() + 64) {
      in_order_.resize(pending_.size());
      for (std::uint32_t i = 0; i < in_order_.size(); ++i) in_order_[i] = i;
      std::sort(in_order_.begin(), in_order_.end(),
                [&](std::uint32_t a, std::uint32_t b) { return pending_[a].id < pending_[b].id; });
      return;
    }
    in_order_.assign(span, kNone);
    for (std::size_t i = 0; i < pending_.size(); ++i) in_order_[pending_[i].id - first] = static_cast<std::uint32_t>(i);
  }
  void put(PendingMarks& p, Word key, LAOBJ* value) {
    for (std::uint32_t i = p.first; i != kNone; i = pairs_[i].next)
      if (pairs_[i].key == key) {
        pairs_[i].value = copy_value(value);
        return;
      }
    pairs_.push_back(MarkPair{copy_value(value), kNone, key});
    auto at = static_cast<std::uint32_t>(pairs_.size() - 1);
    (p.first == kNone ? p.first : pairs_[p.last].next) = at;
    p.last = at;
  }
  // A fresh plist of the entity's pairs, each value a copy of the model's own.
  LAOBJ* plist(const PendingMarks& p, const Keywords& words, lisp::ConsBatch& conses) const {
    LAOBJ* head = lisp::nil();
    LAOBJ* tail = lisp::nil();
    for (std::uint32_t i = p.first; i != kNone; i = pairs_[i].next) {
      LAOBJ* cell =
          conses.cons(words[static_cast<std::size_t>(pairs_[i].key)], conses.cons(pairs_[i].value.get(), lisp::nil()));
      if (lisp::is_nil(head))
        head = cell;
      else
        lisp::set_cdr(tail, cell);
      tail = lisp::cdr(cell);
    }
    return head;
  }
  const Attribute* written_marks(EntityId id) const {
    const Contents& c = *std::as_const(model()).contents(contents_);
    auto it = c.entity_attributes.find(id);
    if (it == c.entity_attributes.end()) return nullptr;
    for (const Attribute& a : it->second)
      if (a.name == options_.attribute) return &a;
    return nullptr;
  }
  // The gathered marks by entity id: an open-addressed table of indexes
  // (plus one; 0 is a free slot) into pending_, kept at most half full.
  std::size_t slot_of(EntityId id) const {
    return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(slots_.size())));
  }
  const PendingMarks* find_pending(EntityId id) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = slot_of(id); slots_[i]; i = (i + 1) & (slots_.size() - 1))
      if (pending_[slots_[i] - 1].id == id) return &pending_[slots_[i] - 1];
    return nullptr;
  }
  PendingMarks& pending(EntityId id) {
    if (2 * (pending_.size() + 1) > slots_.size()) {
      slots_.assign(std::max<std::size_t>(256, 2 * slots_.size()), 0);
      for (std::size_t k = 0; k < pending_.size(); ++k) {
        std::size_t i = slot_of(pending_[k].id);
        while (slots_[i]) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = static_cast<std::uint32_t>(k + 1);
      }
    }
    std::size_t i = slot_of(id);
    for (; slots_[i]; i = (i + 1) & (slots_.size() - 1))
      if (pending_[slots_[i] - 1].id == id) return pending_[slots_[i] - 1];
    pending_.push_back(PendingMarks{id, false, kNone, kNone});
    slots_[i] = static_cast<std::uint32_t>(pending_.size());
    return pending_.back();
  }

  std::vector<PendingMarks> pending_;
  std::vector<std::uint32_t> in_order_;  // made by sort_pending
  std::vector<MarkPair> pairs_;
  std::vector<std::uint32_t> slots_;
  const PathBuildOptions& options_;
  bool scratch_ = false;
  Path path_;
  ItemId contents_ = 0;
  std::uint64_t version_before_ = 0;
  std::shared_ptr<WireBody> body_;
  Placement placement_;
  gp_Trsf to_global_, into_part_;
};

// The segment edge from one model point to the next (straight-edge-by-two-pts).
EdgePtr straight_segment(PathWire& w, const Point& from, const Point& to);
// The bend at the corner between prev and edge (calc-wire-feedback-bend).
void corner_bend(PathWire& w, BuiltPath& built, BuiltRow& out, const EdgePtr& prev, const EdgePtr& edge,
                 const Point& corner, const Point& next, LAOBJ* radius, long long row);
bool bend_possible(const PathBuildOptions& o, const EdgePtr& prev, LAOBJ* radius);
// Pass 1 of a build: the segment edges, each corner rounded as soon as both
// its edges exist.
void build_segments(PathWire& w, const std::vector<PathRow>& rows, BuiltPath& built);
// Pass 2 for one built row: its marks and its sub-point vertices.
void mark_row(PathWire& w, BuiltPath& built, BuiltRow& b, const PathRow& row, const Point& path_start, bool at_start);

// The fillet of radius r at the corner of two straight legs takes r tan(theta/2)
// of each; nothing when the corner is no corner (in line, doubling back) or the
// radius makes no bend.
std::optional<double> bend_need(const PathRow& before, const PathRow& at, const PathRow& after, double tolerance);
double leg_length(const PathRow& a, const PathRow& b);
bool same_row(const PathRow& a, const PathRow& b);

}  // namespace host::wire::build
