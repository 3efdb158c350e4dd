// The walk along a wire part's marked edges, made natively: a plug-in that
// follows a path of edges (the cable preview's path) asks once, instead of
// asking for the edges at every vertex and the vertices of every edge through
// Lisp selection calls. The edges come back as the selection items
// elan::select_by_grouping makes, so the answer is the same as a walk made
// with those calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/plugin/lisp.h"

namespace host::wire {

// A walked edge: its selection item and the value of the attribute's key on
// it (a copy, as host-inq-item-attribute answers it).
struct MarkedEdge {
  lisp::Ref edge;
  lisp::Ref value;
};

// Walks from start (a selection item of a vertex of a wire part) along the
// edges whose attribute (at the contents) has a non-NIL value for key: at each
// vertex the one such edge other than the one the walk came by, then that
// edge's other end. The walk ends at a vertex with no such edge, or after an
// edge with neither end at the vertex it was reached from (or with both).
// nullopt when a vertex has several such edges, or when the walk takes more
// steps than the body has edges: the marked edges close or branch. A start
// that is no vertex of a wire body walks nowhere (an empty answer).
std::optional<std::vector<MarkedEdge>> walk_marked_edges(LAOBJ* start, std::string_view attribute, LAOBJ* key);

// What an edge is, as plain numbers, in model (global) coordinates: the
// answers host-inq-geo-props, prim-edge-length, host-inq-edge-geo and
// host-inq-edge-pnt give for it, worked out once.
enum class EdgeCurve { none, line, circle, bspline, other };  // none: a point edge

struct EdgeFacts {
  EdgeCurve curve = EdgeCurve::none;
  double length = 0;                     // as prim-edge-length answers it
  std::array<double, 3> start{}, end{};  // the start and end vertices
  // A circular edge only: the circle's centre, unit axis and radius, and the
  // central angle the edge spans, up to a full turn (the angle between the
  // end radii, or a full turn less it when the edge's middle lies more than
  // a quarter turn from its start).
  std::array<double, 3> center{}, normal{};
  double radius = 0;
  double angle = 0;
};

// A walked edge as plain data: the values of the keys asked for, in their
// order (NIL for a key the edge's attribute lacks, and past the keys), copied
// as host-inq-item-attribute answers them, and the edge's facts.
//
// Each edge read from the body gets a serial number of its own (never 0, never
// given twice in a process); an edge an answer keeps from the answer before
// (the path followed through a change in place, or answered again) keeps its
// number. So an edge with the same serial in two answers is the same edge
// with the same marks and facts, and a reader that kept what it made of the
// earlier answer needs to look again only at the edges with new serials.
// Serial 0: read otherwise (not by the walk), equal to nothing.
struct WalkedEdgeFacts {
  static constexpr std::size_t kMaxMarks = 4;
  std::array<lisp::Ref, kMaxMarks> marks;
  EdgeFacts facts;
  std::uint64_t serial = 0;
};

// The walk of walk_marked_edges, answered with each edge's marks (at most
// kMaxMarks keys) and facts instead of its selection item (none is made): the
// same edges in the same order, nullopt in the same cases. The answer is
// shared, not copied: the host keeps the last one and answers it again while
// neither the model nor the wire body has changed since, so a path read
// again (the lengths, then each design rule) is walked once.
using WalkedPath = std::shared_ptr<const std::vector<WalkedEdgeFacts>>;
std::optional<WalkedPath> walk_marked_edge_facts(LAOBJ* start, std::string_view attribute, LAOBJ* key,
                                                 std::initializer_list<LAOBJ*> keys);

// The first entity of a wire part (a selection item of the part), vertices
// or edges with a curve, in the order get_selection :select :selected_part
// part :vertex_3d (:edge_3d) :all_3d lists them, whose attribute (at the
// contents) has values that wanted accepts; a selection item of it, or NIL
// when none does. wanted sees the stored values (not a copy): it may read
// them, never keep or change them, and must not call Lisp. nullopt for
// anything but a selection item of a wire part: the selection call answers
// those.
std::optional<lisp::Ref> find_marked_entity(LAOBJ* part, bool vertices, std::string_view attribute,
                                            const std::function<bool(LAOBJ* values)>& wanted);

// The edges with a curve of a wire part (a selection item of the part) that
// the attribute's values (at the contents) make wanted, in the order of
// find_marked_entity, leaving out only those that certainly pass farther
// than margin from point (model coordinates): a straight edge by the box of
// its ends, a circular one by its whole circle's box; other curves are
// kept. Selection items, for the caller to measure exactly. wanted as for
// find_marked_entity. nullopt for anything but a wire part's selection item
// and a point: the selection calls answer those.
std::optional<std::vector<lisp::Ref>> marked_edges_near(LAOBJ* part, std::string_view attribute,
                                                        const std::function<bool(LAOBJ* values)>& wanted, LAOBJ* point,
                                                        double margin);

// The vertices of a wire edge (start first, want_vertices) or the edges with
// a curve at a wire vertex (in body order), as the selection items
// elan::select_by_grouping makes, leaving out ref (the same entity as
// cust_feat::same-entity tells; NIL leaves out nothing). nullopt for anything
// else (no selection item of an entity of a wire part, or the other kind of
// entity asked for): the selection calls answer those.
std::optional<std::vector<lisp::Ref>> adjacent_entities(LAOBJ* entity, bool want_vertices, LAOBJ* ref);

// The vertex of a wire part (a selection item of the part) at a point in
// model coordinates, as get_selection :single_selection :selected_part part
// :vertex_3d point answers it. nullopt when there is none, or for anything
// but a part's selection item and a point: get_selection answers those
// (and tells what failed).
std::optional<lisp::Ref> vertex_at(LAOBJ* part, LAOBJ* point);

}  // namespace host::wire
