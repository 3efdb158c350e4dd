// The copilot vertex helpers (see copilot_vertex.h). Directions are unit
// vectors; a zero vector stays zero and is parallel only to another zero
// vector.
#include "cables/dialogs/point_editor/copilot_vertex.h"

#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "host/plugin/action_call.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

LAOBJ* elan(const char* name, std::initializer_list<LAOBJ*> args) {
  return frame::call(frame::sym("ELAN", name), args);
}

bool vec_parallel(LAOBJ* v1, LAOBJ* v2) {
  LAOBJ* a = vec_normalize(v1);
  LAOBJ* b = vec_normalize(v2);
  return vec_equal(a, b) || vec_equal(a, host_call("HOST-VEC-SCALE", {b, lisp::real(-1.0)}));
}

bool parallel_to_any(LAOBJ* v, LAOBJ* list) {
  for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l))
    if (vec_parallel(lisp::car(l), v)) return true;
  return false;
}

LAOBJ* components(LAOBJ* data) {
  LAOBJ* origin = lisp::nth(data, 0);
  LAOBJ* out = lisp::nil();
  for (const lisp::Ref& d : lisp::to_vector(lisp::nth(data, 1)))
    out = lisp::cons(lisp::list({kw("TYPE"), kw("LINE"), kw("DIR"), d.get(), kw("ORIGIN"), origin}), out);
  for (const lisp::Ref& d : lisp::to_vector(lisp::nth(data, 2)))
    out = lisp::cons(lisp::list({kw("TYPE"), kw("DISC"), kw("DIR"), d.get(), kw("ORIGIN"), origin}), out);
  return out;
}

LAOBJ* coord(long long row) {
  if (row < 0 || row >= table_rows()) return lisp::nil();
  return kcall("KRO-READ-COORD-FROM-LTAB", {lisp::integer(row)});
}

// The copilot's frame at a row: along the path at the point, across it.
LAOBJ* frame_at(long long row) {
  LAOBJ* p = coord(row);
  LAOBJ* prev = coord(row - 1);
  LAOBJ* next = coord(row + 1);
  LAOBJ* global = kvalue("*KRO-GLOBAL-COPILOT-DIR*");
  std::vector<lisp::Ref> dirs;
  if (!lisp::is_nil(p) && !lisp::is_nil(prev)) {
    LAOBJ* g = lisp::plist_get(global, kw("FIRST-DIR"));
    dirs.emplace_back(!lisp::is_nil(g) ? vec_normalize(g) : kcall("GET-PATH-DIR", {p, lisp::integer(row)}));
  }
  if (!lisp::is_nil(p) && !lisp::is_nil(next)) {
    LAOBJ* g = lisp::plist_get(global, kw("SECOND-DIR"));
    LAOBJ* d2 = !lisp::is_nil(g) ? vec_normalize(g) : kcall("GET-PATH-DIR", {p, lisp::integer(row + 1)});
    if (!parallel_to_any(d2, lisp::list(dirs))) dirs.insert(dirs.begin(), lisp::Ref(d2));
  }
  std::vector<lisp::Ref> unique;
  for (const lisp::Ref& d : dirs) {
    if (lisp::is_nil(d)) continue;
    bool seen = false;
    for (const lisp::Ref& u : unique) seen = seen || vec_equal(u, d);
    if (!seen) unique.push_back(d);
  }
  auto unit_cross = [](LAOBJ* a, LAOBJ* b) { return vec_normalize(host_call("HOST-VEC-CROSS-PRODUCT", {a, b})); };
  LAOBJ* lines = lisp::nil();
  LAOBJ* discs = lisp::nil();
  if (unique.size() == 1) {
    LAOBJ* d = unique[0];
    LAOBJ* o = frame::call(frame::sym("FRAME2", "VEC-ORTHO"), {d});
    LAOBJ* c = unit_cross(o, d);
    lines = lisp::list({c, o, d});
    discs = lisp::list({o, c});
  } else if (unique.size() >= 2) {
    LAOBJ* c = unit_cross(unique[0], unique[1]);
    lines = lisp::list({c, unique[0].get(), unique[1].get()});
    discs = lisp::list({c});
  }
  return lisp::list({p, lines, discs});
}

// Each vertex is found again in its wire by its identity before it moves: a
// return to a model checkpoint gives the wire back as a copy, and the vertex
// kept from before would move outside the model. One the wire no longer
// holds answers NIL in its place.
LAOBJ* modify_vertices(LAOBJ* vertices, LAOBJ* coords) {
  std::vector<lisp::Ref> answers;
  for (LAOBJ *v = vertices, *c = coords; lisp::is_cons(v) && lisp::is_cons(c); v = lisp::cdr(v), c = lisp::cdr(c)) {
    lisp::Ref now = host::wire::wire_vertex_now(lisp::car(v));
    if (lisp::is_nil(now)) {
      answers.emplace_back(lisp::nil());
      continue;
    }
    // The vertex's own coordinates are its part's.
    LAOBJ* local = frame::call(frame::sym("ELAN-UI", "3DCV-XFORM-PT-INTO-PART-COORDINATES"),
                               {lisp::car(c), lisp::nil(), elan("SEL_ITEM-PATH", {lisp::car(v)})});
    answers.emplace_back(frame::call(frame::sym("K2", "MODIFY-ISOLATED-VERTEX"), {now, local}));
  }
  return lisp::list(answers);
}

LAOBJ* find_sel_item(LAOBJ* owner, LAOBJ* name) {
  for (const lisp::Ref& child : lisp::to_vector(host_call("HOST-INQ-OBJ-CHILDREN", {owner})))
    if (truthy(host_call("HOST-STRING=", {host_call("HOST-INQ-OBJ-BASENAME", {child}), name}))) return child;
  return lisp::nil();
}

LAOBJ* wire_part(LAOBJ* points, LAOBJ* vertices) {
  if (lisp::is_keyword(vertices) && lisp::symbol_name(vertices) == "NONE") return vertices;
  // Kept vertices whose wire the model no longer holds (it went with a
  // return to a checkpoint taken before it was made) are dropped, and a new
  // wire is made for the points.
  if (lisp::is_cons(vertices) && !lisp::is_nil(host::wire::wire_vertex_now(lisp::car(vertices)))) {
    LAOBJ* first = host_call("HOST-INQ-VERTEX-GEO", {lisp::car(vertices), kw("DEST-SPACE"), kw("GLOBAL")});
    if (!vec_equal(first, lisp::car(points))) modify_vertices(vertices, points);
    return vertices;
  }
  LAOBJ* root = host_call("HOST-PATHNAME-TO-OBJ", {lisp::string("/")});
  lisp::Ref name = host_call("HOST-GEN-OBJ-BASENAME",
                             {kw("PART"), kw("PREFIX"), lisp::string("cable-3d-copilot-fdbk"), kw("PARENT"), root});
  lisp::Ref current = host_call("HOST-INQ-CURR-PART");
  host::action_call([&](host::ActionBody& b) {
    b.call(frame::sym("ELAN-UI", "CREATE_PART"), {kw("NAME"), name.get(), kw("OWNER"), root});
  });
  lisp::Ref part = find_sel_item(root, name);
  // Without the part there is nothing to put vertices in.
  if (lisp::is_nil(part)) return lisp::nil();
  lisp::Ref made;
  host::action_call([&](host::ActionBody& b) {
    std::vector<lisp::Ref> args{lisp::Ref(kw("WIRE_PART")), part, lisp::Ref(kw("RETURN_VERTICES")),
                                lisp::Ref(kw("ON"))};
    for (const lisp::Ref& p : lisp::to_vector(points)) args.push_back(p);
    made = lisp::Ref(b.apply(frame::sym("LINKS-UI", "VERTEX_CREATION"), lisp::list(args)));
  });
  elan("ASSIGN_NAME", {elan("SEL_ITEM-ITEM", {part}), lisp::string("")});
  LAOBJ* result = lisp::reverse(made);
  if (!lisp::is_nil(current)) elan("SET_CURR_NPARCEL", {elan("SEL_ITEM-PATH", {current})});
  frame::call(frame::sym("FRAME2", "PRIM-SHOW-PART-VERTICES"), {elan("SEL_ITEM-ITEM", {part}), lisp::t()});
  return result;
}

}  // namespace

void register_copilot_vertex_functions() {
  def("VEC-PARALLEL", "(vec1 vec2)",
      [](const Args& a) -> Values { return vec_parallel(a["vec1"], a["vec2"]) ? lisp::t() : lisp::nil(); });
  def("VEC-PARALLEL-TO-ANY", "(vec vec-list)",
      [](const Args& a) -> Values { return parallel_to_any(a["vec"], a["vec-list"]) ? lisp::t() : lisp::nil(); });
  def("GET-POLESTAR-COMPONENTS", "(data)", [](const Args& a) -> Values { return components(a["data"]); });
  def("DEFINE-POLESTAR-CABLE-VERTEX-DATA", "(row)",
      [](const Args& a) -> Values { return frame_at(lisp::to_integer(a["row"])); });
  def("KRO-MODIFY-3D-COPILOT-VERTEX", "(vertices coords)", [](const Args& a) -> Values {
    return lisp::is_nil(a["vertices"]) ? lisp::nil() : modify_vertices(a["vertices"], a["coords"]);
  });
  def("KRO-FIND-SEL-ITEM", "(owner name)",
      [](const Args& a) -> Values { return find_sel_item(a["owner"], a["name"]); });
  def("KRO-CREATE-UPDATE-3D-COPILOT-WIRE-PART", "(points vertices)",
      [](const Args& a) -> Values { return wire_part(a["points"], a["vertices"]); });
}

}  // namespace cables
