/*
 * Gives Lisp code a function that turns a selected edge into interpolation points, and sets up the
 * native function beneath it. One initializer interns the keywords and the spline symbol,
 * registers the native function and loads a Lisp file; the other defines, exports and documents
 * the edge function. A call takes the kernel geometry out of the selection item, works out the
 * transformation into the destination space, and hands both to the native function directly in
 * C++, not through Lisp.
 */
#include "tools/approximate_edge.h"

#include "frame/host_calls.h"
#include "frame/loadmodule.h"
#include "tools/edge_interpolation.h"
#include "tools/function_docs.h"

namespace {

// Callers read this text through Lisp's documentation, so keep it in step with the lambda list
// below and with the keywords shape_keyword answers.
constexpr const char* kDocumentation = R"(Answers points of an edge from which it can be rebuilt, and how.

- **edge** {SEL_ITEM}: a 3D edge, or a 2D edge of a workplane (its points are answered as 3D points).
- **dest-space** {keyword or SEL_ITEM}: `:local` (default) the system of the body or workplane that holds the
  edge, `:global` the model's, or an item whose system (or that of the part or workplane owning it) is meant.
- **accuracy** {number}: roughly the largest distance of the edge from a spline through the points; higher
  numbers give fewer points; 0.001 is typical. Omitted or `nil`: the kernel's resolution.

Returns `(:type type :points points)`: `:line` (start and end point), `:circular-arc` (start, middle, end),
`:closed-circle` (four points, the first equal to the last), `:spline-arc` or `:closed-spline` (points an
interpolating spline runs through in order, within the accuracy of the edge), or `:unknown` with no points.
Points are in millimetres, from the edge's start to its end.)";

LAOBJ* elan(const char* name) { return frame::sym("ELAN", name); }

// For (A B C) this answers C; an empty list or a non-list gives nil, and a dotted tail is ignored.
LAOBJ* last_element(LAOBJ* list) {
  LAOBJ* last = lisp::nil();
  for (; lisp::is_cons(list); list = lisp::cdr(list)) last = lisp::car(list);
  return last;
}

// The transformation from the edge's own system into the destination: the
// host's, with the body's own transformation first when a part holds the edge.
LAOBJ* edge_transformation(LAOBJ* edge, LAOBJ* dest_space) {
  LAOBJ* tm = frame::call(frame::sym("OLI", "GI-GET-XFORM"), {edge, dest_space});
  LAOBJ* owner = frame::call(elan("CONVERT-PARCEL"), {last_element(frame::call(elan("SEL_ITEM-PATH"), {edge}))});
  if (frame::truthy(frame::call(frame::cl("TYPEP"), {owner, elan("NPART3")}))) {
    LAOBJ* body_tm = frame::call(frame::sym("K2", "INQ-BODY-TM"), {frame::call(elan("GET_PART_BODY"), {owner})});
    // The order of the factors matters: swapping them would give another transformation whenever
    // the two do not commute.
    tm = frame::call(frame::sym("K2", "MULT-TRANSFORMATION-3D"), {body_tm, tm});
  }
  return tm;
}

lisp::Values inq_edge_interpolation_points(const lisp::Args& a) {
  LAOBJ* edge = a["edge"];
  // The default applies only when the argument was not supplied at all.
  LAOBJ* space = a.supplied("dest-space") ? a["dest-space"] : frame::kw("LOCAL");
  LAOBJ* item = frame::call(elan("SEL_ITEM-ITEM"), {edge});
  LAOBJ* tm = edge_transformation(edge, space);
  // One positional argument, then keyword and value pairs, which the callee reads in steps of two
  // from index 1. A nil accuracy selects the kernel's resolution there; zero or a negative number
  // raises a Lisp error.
  LAOBJ* args[] = {item, frame::kw("TM"), tm, frame::kw("ACCURACY"), a["accuracy"]};
  return tools::inq_arc_interpolation_points_fnc(5, args);
}

}  // namespace

extern "C" int approximate_lisp_initialize() {
  for (const char* name : {"TM", "ACCURACY", "POINTS", "TYPE", "LINE", "CIRCULAR-ARC", "CLOSED-CIRCLE", "SPLINE-ARC",
                           "CLOSED-SPLINE", "UNKNOWN", "POS", "RESOLUTION"})
    make_keyword(name);
  // The host's interpolating spline, called by name while samples are refined.
  lisp::kept_symbol("BSPLINE-CV-BY-INTERPOLATION", "GEO");
  make_package_function("INQ-ARC-INTERPOLATION-POINTS", tools::inq_arc_interpolation_points_fnc,
                        LOADMODULE::instance()->get_main_package(), 1);
  // The result of the load is passed on as this initializer's own.
  return hcl_load_and_compile_lisp("mirt_tools/lsp/approximate_edge", "mirt_tools/l", false, true);
}

extern "C" int approximate_edge_initialize(char*, int, LAOBJ*) {
  LAOBJ* symbol = lisp::defun(frame::main_package(), "INQ-EDGE-INTERPOLATION-POINTS",
                              "(edge &key (dest-space :local) accuracy)", inq_edge_interpolation_points);
  lisp::export_symbol(symbol);
  tools::set_function_documentation(symbol, kDocumentation);
  return 1;
}
