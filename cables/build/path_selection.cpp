// Selecting the path preview wire's elements: all its edges or vertices, the
// element of a table row by its "cable-path" marks (the vertex of a table
// point, the plain segment edge, the bend edge), and the path edge a point
// lies on. A host error inside a selection counts as an empty selection and
// shows nothing; without a preview wire every answer is nil.
#include "cables/build/path_selection.h"

#include "cables/preview/path_calls.h"
#include "host/plugin/action_call.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;
using namespace path;

// get_selection in the action-call wrapper, its message suppressed.
LAOBJ* quiet_selection(std::initializer_list<LAOBJ*> options) {
  LAOBJ* found = lisp::nil();
  host::action_call([&](host::ActionBody& b) { found = b.call(oli("GET_SELECTION"), options); },
                    host::OnFailure::silent());
  return found;
}

LAOBJ* feedback_elems(LAOBJ* wire_arg, LAOBJ* type) {
  LAOBJ* wire = wire_or_current(wire_arg);
  if (lisp::is_nil(wire)) return lisp::nil();
  return quiet_selection({kw("NO_HIGHLIGHT"), kw("SELECT"), kw("SELECTED_PART"), wire, type, kw("ALL_3D")});
}

LAOBJ* path_elem(LAOBJ* seg_num, LAOBJ* wire, LAOBJ* type, LAOBJ* op) {
  if (!lisp::is_real(seg_num)) return lisp::nil();
  double n = lisp::to_double(seg_num);
  LAOBJ* segment = kw("SEGMENT");
  LAOBJ* segments = kw("SEGMENTS");
  LAOBJ* operation = kw("OPERATION");
  // Whether an element's "cable-path" values mark it as the one wanted.
  auto wanted = [&](LAOBJ* values) {
    if (!lisp::eq(lisp::plist_get(values, operation), op)) return false;
    LAOBJ* seg = lisp::plist_get(values, segment);
    if (lisp::is_real(seg) && lisp::to_double(seg) == n) return true;
    // The vertex of a corner the path passes again holds every row it is.
    for (LAOBJ* r = lisp::plist_get(values, segments); lisp::is_cons(r); r = lisp::cdr(r))
      if (lisp::is_real(lisp::car(r)) && lisp::to_double(lisp::car(r)) == n) return true;
    return false;
  };
  // A wire body's vertices and edges are searched by the host natively.
  bool vertices = lisp::eq(type, kw("VERTEX_3D"));
  if (vertices || lisp::eq(type, kw("EDGE_3D"))) {
    LAOBJ* part = wire_or_current(wire);
    if (lisp::is_nil(part)) return lisp::nil();
    if (std::optional<lisp::Ref> found = host::wire::find_marked_entity(part, vertices, "cable-path", wanted))
      return *found;
  }
  for (LAOBJ* l = kcall("SELECT-FEEDBACK-ELEMS", {kw("WIRE-PART"), wire, kw("ELEM-TYPE"), type}); lisp::is_cons(l);
       l = lisp::cdr(l))
    if (wanted(kcall("INQ-FEEDBACK-ATTR", {lisp::car(l)}))) return lisp::car(l);
  return lisp::nil();
}

// The path test and the segment mark read as the plug-in defines them: a
// customization that redefines either is asked edge by edge.
OwnDefinitions& own_path_test() {
  static auto* own = new OwnDefinitions{"IS-PATH-ELEM", "INQ-SEGMENT-ATTR"};  // lives for the process
  return *own;
}

// The path edges that may pass within margin of the point, in selection
// order. Where the host can, the edges that pass clearly farther away are
// left out before anything is measured: typing a point is then not a walk
// over the path.
LAOBJ* path_edges_near(LAOBJ* wire, LAOBJ* point, double margin) {
  if (own_path_test().intact()) {
    LAOBJ* segment = kw("SEGMENT");
    auto marked = [segment](LAOBJ* values) { return !lisp::is_nil(lisp::plist_get(values, segment)); };
    if (std::optional<std::vector<lisp::Ref>> near =
            host::wire::marked_edges_near(wire, "cable-path", marked, point, margin))
      return lisp::list(*near);
  }
  return quiet_selection({kw("CHECK_FUNCTION"), ksym("IS-PATH-ELEM"), kw("SELECT"), kw("SELECTED_PART"), wire,
                          kw("EDGE_3D"), kw("ALL_3D")});
}

// How far the edge passes from the point, or nothing.
std::optional<double> distance_to_edge(LAOBJ* edge, LAOBJ* point) {
  LAOBJ* foot = host_call("HOST-PROJ-PNT-ON-EDGE", {edge, point, kw("SOURCE-SPACE"), kw("GLOBAL")});
  if (lisp::is_nil(foot)) return std::nullopt;
  return lisp::to_double(host_call("HOST-EDGE-RELAX-PNT-DIST", {foot}));
}

Values check_point(LAOBJ* point) {
  LAOBJ* wire = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  if (lisp::is_nil(wire)) return lisp::nil();
  // Far wider than the host's tolerance: only edges that cannot be at
  // distance 0 are left out.
  constexpr double kMargin = 1e-3;
  LAOBJ* edges = path_edges_near(wire, point, kMargin);
  for (LAOBJ* l = edges; lisp::is_cons(l); l = lisp::cdr(l)) {
    std::optional<double> away = distance_to_edge(lisp::car(l), point);
    if (away && num_equal(lisp::real(*away), lisp::real(0.0)))
      return Values{kcall("INQ-SEGMENT-ATTR", {lisp::car(l)}), lisp::car(l)};
  }
  return lisp::nil();
}

}  // namespace

LAOBJ* nearest_path_edge_values(LAOBJ* wire, LAOBJ* point, double margin) {
  LAOBJ* nearest = lisp::nil();
  double least = margin;
  for (LAOBJ* l = path_edges_near(wire, point, margin); lisp::is_cons(l); l = lisp::cdr(l))
    if (std::optional<double> away = distance_to_edge(lisp::car(l), point); away && *away <= least)
      nearest = lisp::car(l), least = *away;
  return lisp::is_nil(nearest) ? nearest : kcall("INQ-FEEDBACK-ATTR", {nearest});
}

void register_path_selection_functions() {
  auto given = [](const Args& a, const char* key, LAOBJ* fallback) { return a.supplied(key) ? a[key] : fallback; };
  def("SELECT-FEEDBACK-ELEMS", "(&key wire-part (elem-type :edge_3d))",
      [=](const Args& a) { return feedback_elems(a["wire-part"], given(a, "elem-type", kw("EDGE_3D"))); });
  def("SELECT-FEEDBACK-EDGES", "(&key wire-part)",
      [](const Args& a) { return feedback_elems(a["wire-part"], kw("EDGE_3D")); });
  def("SELECT-PATH-ELEM", "(seg-num &key wire-part (elem-type :vertex_3d) (op-type :vertex))", [=](const Args& a) {
    return path_elem(a["seg-num"], a["wire-part"], given(a, "elem-type", kw("VERTEX_3D")),
                     given(a, "op-type", kw("VERTEX")));
  });
  def("SELECT-PATH-VERTEX", "(seg-num &key wire-part)",
      [](const Args& a) { return path_elem(a["seg-num"], a["wire-part"], kw("VERTEX_3D"), kw("VERTEX")); });
  def("SELECT-PATH-SEGMENT", "(seg-num &key wire-part)",
      [](const Args& a) { return path_elem(a["seg-num"], a["wire-part"], kw("EDGE_3D"), lisp::nil()); });
  def("CHECK-POINT", "(point)", [](const Args& a) { return check_point(a["point"]); });
  own_path_test().keep();
}

}  // namespace cables
