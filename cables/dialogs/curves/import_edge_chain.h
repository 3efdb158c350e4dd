// The edge chain of a curve import: picked edges (3D or workplane edges,
// joined by the global position of their ends, not by shared topology)
// checked to be one open chain, its two ends, and the walk along it.
//
// A chain is refused when more than two edge ends meet at one place (a
// branch, or a loop hanging at a chain), when it has no free end (a closed
// loop), and when a walk from one free end does not reach every picked edge
// (a separate piece or loop beside the chain): a refused chain is never
// walked, so the walk ends, and it takes each edge once.
#pragma once

#include <optional>
#include <vector>

#include "host/plugin/lisp.h"

namespace cables {

// One picked edge with its interpolation data in model coordinates: the
// points run from the edge's start to its end.
struct ImportEdge {
  lisp::Ref edge;
  lisp::Ref type;    // :line, :circular-arc, :spline-arc ... as the tools answer
  lisp::Ref points;  // the list of points
  lisp::Ref start() const;
  lisp::Ref end() const;
};

// The edge's interpolation data by the tools plug-in, at accuracy.
ImportEdge import_edge(LAOBJ* edge, LAOBJ* accuracy);

// A free end of a chain: the edge that ends there, the vertex (NIL where the
// host has none to offer) and the position.
struct ChainEnd {
  lisp::Ref edge, vertex, point;
};

// The chain's two free ends, in the order found; nullopt when refused (the
// message has been shown).
std::optional<std::pair<ChainEnd, ChainEnd>> verify_chain(const std::vector<ImportEdge>& edges);

// The edges in chain order from the free end at `from`, each with whether
// it runs backwards; each edge is taken once.
struct WalkedEdge {
  ImportEdge edge;
  bool reversed;
};
std::vector<WalkedEdge> walk_chain(const std::vector<ImportEdge>& edges, LAOBJ* from);

void register_import_edge_chain_functions();

}  // namespace cables
