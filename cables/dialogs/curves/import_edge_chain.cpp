/*
 * Decides whether picked edges form one open chain and puts them in walking order. Each edge is
 * first reduced to its interpolation points; the ends are then grouped by position, and the number
 * of ends at each place tells free ends, joints and branches apart. The check uses the walk itself
 * to find pieces that lie apart. The registered Lisp functions offer the check, and some lookups
 * on lists of edges with their end points, by name.
 */
#include "cables/dialogs/curves/import_edge_chain.h"

#include <string>

#include "cables/model/package.h"

namespace cables {
namespace {

// Asks the host whether both values mean the same entity, rather than comparing the Lisp objects.
bool same_entity(LAOBJ* a, LAOBJ* b) { return truthy(frame::call(frame::sym("CUST_FEAT", "SAME-ENTITY"), {a, b})); }

// Gives NIL for an empty list, so an edge without points has NIL as its end.
LAOBJ* last_of(LAOBJ* list) {
  LAOBJ* last = lisp::nil();
  for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l)) last = lisp::car(l);
  return last;
}

// The vertex of edge at point, where the host can tell vertex positions.
LAOBJ* vertex_at(LAOBJ* edge, LAOBJ* point) {
  // The answer may be one vertex or a list of them; a single one is wrapped, and a NIL wrapped
  // this way is skipped in the loop.
  LAOBJ* vs = kcall("GET-VERTICES-OF-EDGE", {edge});
  for (const lisp::Ref& v : lisp::to_vector(lisp::is_cons(vs) ? vs : lisp::list({vs}))) {
    if (lisp::is_nil(v)) continue;
    // A vertex whose position cannot be read is passed over instead of ending the check, so the
    // caller may get NIL for the vertex but still has the point.
    lisp::Result p = lisp::call(oli("HOST-INQ-VERTEX-GEO"), {v, kw("DEST-SPACE"), kw("GLOBAL")});
    if (p.ok && vec_equal(p.value(), point)) return v;
  }
  return lisp::nil();
}

struct Place {
  lisp::Ref point;
  std::vector<std::size_t> edges;  // one entry per edge end here
};

// Edges A-B and B-C give A {0}, B {0, 1} and C {1}. An edge that closes on itself enters its index
// twice at one place and so counts as two ends there.
std::vector<Place> places_of(const std::vector<ImportEdge>& edges) {
  std::vector<Place> places;
  auto add = [&](LAOBJ* p, std::size_t i) {
    for (Place& pl : places)
      if (vec_equal(pl.point, p)) {
        pl.edges.push_back(i);
        return;
      }
    places.push_back({lisp::Ref(p), {i}});
  };
  for (std::size_t i = 0; i < edges.size(); ++i) {
    add(edges[i].start(), i);
    add(edges[i].end(), i);
  }
  return places;
}

constexpr const char* kNoPoints = "The edge has no interpolation points: it can not be imported";

// An entry has the form (edge (start end)), and side 0 or 1 picks the point.
LAOBJ* entries_point(LAOBJ* entry, int side) { return lisp::nth(lisp::car(lisp::cdr(entry)), side); }

}  // namespace

lisp::Ref ImportEdge::start() const { return lisp::car(points); }
lisp::Ref ImportEdge::end() const { return last_of(points); }

ImportEdge import_edge(LAOBJ* edge, LAOBJ* accuracy) {
  // Looked up before any symbol of the package is used, so a missing module ends in this message.
  if (lisp::is_nil(lisp::find_package("MIRT-TOOLS")))
    lisp::error("The tools module is not loaded: edges can not be imported");
  lisp::Result r = lisp::call_checked(frame::sym("MIRT-TOOLS", "INQ-EDGE-INTERPOLATION-POINTS"),
                                      {edge, kw("DEST-SPACE"), kw("GLOBAL"), kw("ACCURACY"), accuracy});
  LAOBJ* data = r.value();
  return {lisp::Ref(edge), lisp::Ref(lisp::plist_get(data, kw("TYPE"))),
          lisp::Ref(lisp::plist_get(data, kw("POINTS")))};
}

std::optional<std::pair<ChainEnd, ChainEnd>> verify_chain(const std::vector<ImportEdge>& edges) {
  auto refuse_with = [](const char* text) -> std::optional<std::pair<ChainEnd, ChainEnd>> {
    show_error(lisp::string(text));
    return std::nullopt;
  };
  const char* branches = "Multiple branches or loops are not allowed to be imported";
  // Comes before the grouping, which needs a start and an end point from every edge.
  for (const ImportEdge& e : edges)
    if (lisp::length(e.points) < 2) return refuse_with(kNoPoints);
  std::vector<Place> places = places_of(edges);
  // Points into places, which must not grow or be copied from here on.
  std::vector<const Place*> free;
  for (const Place& p : places) {
    if (p.edges.size() > 2) return refuse_with(branches);
    if (p.edges.size() == 1) free.push_back(&p);
  }
  if (free.empty()) return refuse_with("A closed loop is not allowed to be imported");
  // Every edge adds two ends, so with no place above two the number of free ends is even. Anything
  // but two therefore means four or more, that is, at least two separate chains.
  if (free.size() != 2) return refuse_with(branches);
  // A piece the walk from one free end does not reach lies apart.
  if (walk_chain(edges, free[0]->point).size() != edges.size()) return refuse_with(branches);
  auto end_of = [&](const Place* p) {
    // A free place holds exactly one edge end, so the front entry is the edge that ends there.
    LAOBJ* e = edges[p->edges.front()].edge;
    return ChainEnd{lisp::Ref(e), lisp::Ref(vertex_at(e, p->point)), p->point};
  };
  return std::make_pair(end_of(free[0]), end_of(free[1]));
}

// With edges A-B and C-B and a start at A, the first is taken forwards, the position becomes B,
// and the second is taken reversed, ending at C. Each pass takes one untaken edge or returns, so
// the loop ends for any input. At a branch it would follow the lowest index, which is why
// verify_chain compares the number of edges walked.
std::vector<WalkedEdge> walk_chain(const std::vector<ImportEdge>& edges, LAOBJ* from) {
  std::vector<WalkedEdge> out;
  std::vector<bool> taken(edges.size(), false);
  lisp::Ref at(from);
  for (;;) {
    bool moved = false;
    for (std::size_t i = 0; i < edges.size() && !moved; ++i) {
      if (taken[i]) continue;
      if (vec_equal(edges[i].start(), at)) {
        out.push_back({edges[i], false});
        at = edges[i].end();
      } else if (vec_equal(edges[i].end(), at)) {
        out.push_back({edges[i], true});
        at = edges[i].start();
      } else {
        continue;
      }
      taken[i] = moved = true;
    }
    if (!moved) return out;
  }
}

void register_import_edge_chain_functions() {
  // Passing ref-edge leaves that edge out of the answer, so a caller standing on an edge gets only
  // its neighbours at coord.
  def("GET-EDGES-OF-COORD", "(coord edges-coords &key ref-edge)", [](const lisp::Args& a) {
    std::vector<lisp::Ref> out;
    for (const lisp::Ref& entry : lisp::to_vector(a["edges-coords"])) {
      LAOBJ* edge = lisp::car(entry);
      if (!vec_equal(entries_point(entry, 0), a["coord"]) && !vec_equal(entries_point(entry, 1), a["coord"])) continue;
      if (!lisp::is_nil(a["ref-edge"]) && same_entity(a["ref-edge"], edge)) continue;
      out.emplace_back(edge);
    }
    return lisp::list(out);
  });
  def("GET-COORDS-OF-EDGE", "(edge edges-coords &key ref-coord)", [](const lisp::Args& a) -> lisp::Values {
    std::vector<lisp::Ref> found;
    for (const lisp::Ref& entry : lisp::to_vector(a["edges-coords"]))
      if (same_entity(lisp::car(entry), a["edge"])) found.push_back(entry);
    if (found.size() != 1) show_error(lisp::string("more than one edge found in get-coords-of-edge"));
    if (found.empty()) return lisp::nil();
    std::vector<lisp::Ref> ends;
    for (int side = 0; side < 2; ++side) {
      LAOBJ* p = entries_point(found.front(), side);
      if (lisp::is_nil(a["ref-coord"]) || !vec_equal(p, a["ref-coord"])) ends.emplace_back(p);
    }
    // The form of the answer depends on ref-coord: when it matches one end, the other end comes
    // back as a bare point; without it, both ends come back as a list.
    if (ends.size() == 1) return ends.front().get();
    return lisp::list(ends);
  });
  def("SAME-VERTEX-COORD-P", "(coord entry)",
      [](const lisp::Args& a) { return frame::boolean(vec_equal(a["coord"], lisp::car(a["entry"]))); });
  def("VERIFY-IMPORTED-CURVE", "(edges &optional accuracy)", [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* accuracy = lisp::is_nil(a["accuracy"]) ? lisp::real(0.1) : a["accuracy"];
    std::vector<ImportEdge> edges;
    for (const lisp::Ref& e : lisp::to_vector(a["edges"])) {
      // An edge picked twice is taken once. Otherwise a single edge A-B would put two ends at both
      // A and B and be refused as a closed loop.
      bool twice = false;
      for (const ImportEdge& known : edges) twice = twice || same_entity(known.edge, e);
      if (!twice) edges.push_back(import_edge(e, accuracy));
    }
    std::optional<std::pair<ChainEnd, ChainEnd>> ends = verify_chain(edges);
    if (!ends) return lisp::nil();
    // Answers ((edge vertex) (edge vertex)) for the two free ends, where a vertex may be NIL; a
    // refused chain answers NIL.
    return lisp::list(
        {lisp::list({ends->first.edge, ends->first.vertex}), lisp::list({ends->second.edge, ends->second.vertex})});
  });
}

}  // namespace cables
