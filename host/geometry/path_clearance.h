// A swept tube's clearance from itself, found from its centreline alone.
//
// The tube is the union of the section's discs, each square to the path at
// its point. It passes through itself only where two of those discs meet:
// two stretches of centreline closer than the section's size are not enough
// (round a bend of radius 4 a tube of radius 3 comes back within 6 of itself
// and never meets; a flat end face lies clear of a leg that passes beside
// it). The kernel would sweep a tube that meets itself into a solid that
// counts the crossing twice, so the sweep asks this first.
//
// The cheap part: the centreline is cut into short pieces in path order,
// under a tree of boxes about runs of them; a pair of runs is visited only
// where their boxes overlap and the path between them bends enough for
// their discs to meet (near-linear in the pieces where the path keeps clear
// of itself, however unevenly its pieces are cut: a piece 1e5 long beside
// pieces of a hundredth makes no cell large). Two pieces whose centrelines come within the section's size are
// then settled exactly: pieces of lines and of arcs wider than the tube
// that a plane keeps apart are clear (round a bend barely wider than the
// tube, discs near each other along it come within a hair without ever
// meeting); otherwise the discs at their middles either meet (the tube
// meets itself), or lie further apart than the discs of the whole pieces
// can move from them (clear), or the pieces are halved and asked again, down
// to the kernel's resolution, where discs that close count as meeting.
// Pieces close along the path are left out where the path between them
// bends too gently for their discs to meet. Where the halving cannot tell
// (discs that keep within a hair of each other), the kernel's tubes about
// the two pieces are measured.
#pragma once

#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>

#include <optional>
#include <vector>

namespace host {

struct SelfClash {
  gp_Pnt first, second;  // the two places, the first earlier along the path
  double distance = 0;   // between the centreline at them
  double apart = 0;      // the path's length between them
};

// How much work settling the close pairs may take. Pairs of pieces are
// halved at most `halvings` times in all and `pair_halvings` times each; a
// pair left unsure is settled by sweeping the tubes about its two pieces
// and measuring between them, at most `kernel_checks` times. A pair still
// unsure after that counts as meeting (stretches that keep within a hair
// of touching all along).
// A spline's pieces are first weighed by a bound of their curvature read
// from the curve's derivatives, and their curvature is taken (as the
// sweep's own check finds it) only between the two pieces of a pair that
// comes near; `exact_curvature` takes every piece's first, for tests and
// benchmarks to hold the answers and times side by side.
struct ClashLimits {
  int halvings = 20000;
  int pair_halvings = 64;
  int kernel_checks = 128;
  bool exact_curvature = false;
  // The pairs of pieces that come near are found under a tree of boxes about
  // runs of pieces; `every_pair` asks every pair of pieces instead, the
  // whole computation, for tests and benchmarks to hold the answers side by
  // side.
  bool every_pair = false;
};

// Where the tube of radius `radius` about the path (kernel edges in path
// order, each oriented along it) passes through itself; nothing when it
// keeps clear. The path's bends are no tighter than the tube (the sweep
// refuses those first). Of several meetings, the one whose centrelines come
// closest is answered.
std::optional<SelfClash> find_self_clash(const std::vector<TopoDS_Edge>& path, double radius,
                                         const ClashLimits& limits = {});

// A wire of the one edge, made under the kernel's net (a stretch of the path
// swept on its own).
TopoDS_Wire edge_wire(const TopoDS_Edge& edge);

}  // namespace host
