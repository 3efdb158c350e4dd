// What a built cable carries in the model so that it can be found, coloured
// and edited again: the cable data attribute on the cable part or assembly,
// the markers of its two end faces, and the end faces coloured after their
// connectors. Also the face lift of the package's programming interface.
#include "cables/build/end_faces.h"

#include <string_view>
#include <vector>

#include "cables/model/bend_radius_rule.h"
#include "cables/model/built_stamp.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/size_limits.h"
#include "cables/model/solid_members.h"
#include "cables/model/stored_record.h"
#include "cables/model/stored_values.h"
#include "host/plugin/action_call.h"
#include "host/plugin/text.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

constexpr const char* kBeginFace = "kro-begin-face";
constexpr const char* kEndFace = "kro-end-face";

long long table_rows() {
  LAOBJ* n = kcall("KRO-NUM-TABLE-ROWS");
  return lisp::is_integer(n) ? lisp::to_integer(n) : 0;
}

// A selection in the usual wrapper: the selected items, NIL when it failed
// (the host's message is shown).
LAOBJ* selection(std::initializer_list<LAOBJ*> options) {
  return host::action_call(
             [&](host::ActionBody& body) { body.set_result(body.apply(oli("GET_SELECTION"), lisp::list(options))); })
      .result.get();
}

bool has_marker(LAOBJ* face, const char* marker) {
  return truthy(
      host_call("HOST-INQ-ITEM-ATTRIBUTE", {face, lisp::string(marker), kw("ALL"), kw("ATTACHMENT"), kw("CONTENTS")}));
}

// ---------------------------------------------------------------- the cable data attribute

LAOBJ* make_points_list(LAOBJ* cable_obj) {
  std::vector<lisp::Ref> rows;
  for (long long i = 0, n = table_rows(); i < n; ++i) rows.emplace_back(points_list_row(cable_obj, i));
  return lisp::list(rows);
}

// Whether the stored size params names the size the state holds (state,
// the shape's columns alone): the same columns and numbers by value, however
// the stored list orders them, writes its numbers or leaves out a column the
// catalog completes; a key outside the columns is no such size.
bool names_state_size(LAOBJ* uid, LAOBJ* stored, LAOBJ* state) {
  if (!lisp::is_cons(stored) || !keys_outside_columns(uid, stored).empty()) return false;
  lisp::Ref read(size_in_columns(uid, stored));
  if (lisp::length(read) != lisp::length(state)) return false;
  for (LAOBJ* l = state; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
    if (!lisp::plist_has(read, lisp::car(l))) return false;
    LAOBJ* x = lisp::car(lisp::cdr(l));
    LAOBJ* y = lisp::plist_get(read, lisp::car(l));
    if (lisp::is_real(x) && lisp::is_real(y) ? lisp::to_double(x) != lisp::to_double(y) : !lisp::equal(x, y))
      return false;
  }
  return true;
}

// The cable state's values as the record stores them (stored, its
// property list), as far as the size goes: the size text stays
// the one the record holds where that names the state's size in the units
// it was stored in (a cable built in inches and OKed in mm stores nothing
// new), and the size the one the record holds where that names the state's
// size (keys in another order, numbers written otherwise, a column the
// catalog completes): a record is rewritten only where its meaning changed.
// The state itself keeps the text in the user's units and the size in the
// shape's columns.
LAOBJ* sizes_to_store(LAOBJ* stored) {
  lisp::Ref state(get_cable_var(kw("PROP_LIST")));
  LAOBJ* uid = get_cable_var(kw("SHAPE-UID"));
  // A size text of another shape names another size, whatever its numbers.
  if (!lisp::equal(lisp::plist_get(stored, kw("SHAPE-UID")), uid)) return state;
  LAOBJ* stored_params = lisp::plist_get(stored, kw("CURRENT-SHAPE-PARAMS"));
  // A stored size the record's check refuses is never kept, whatever its numbers.
  const bool readable =
      stored_record::value_problem(*stored_record::find_key("CURRENT-SHAPE-PARAMS"), stored_params, stored).empty();
  if (readable && !lisp::equal(stored_params, get_cable_var(kw("CURRENT-SHAPE-PARAMS"))) &&
      names_state_size(uid, stored_params, get_cable_var(kw("CURRENT-SHAPE-PARAMS"))))
    state = lisp::Ref(lisp::plist_put(state, kw("CURRENT-SHAPE-PARAMS"), stored_params));
  lisp::Ref text(get_cable_var(kw("CABLE_DIA")));
  lisp::Ref kept(size_text_to_store(lisp::plist_get(stored, kw("CABLE_DIA")), uid,
                                    get_cable_var(kw("CURRENT-SHAPE-PARAMS")), text));
  if (lisp::eq(kept, text)) return state;
  return lisp::plist_put(state, kw("CABLE_DIA"), kept);
}

// ... and any other value the record holds with the same meaning in the
// form it was stored in: a record is rewritten only where its meaning changed.
LAOBJ* state_to_store(LAOBJ* record) {
  LAOBJ* stored = lisp::is_cons(record) ? lisp::plist_get(record, kw("PROP_LIST")) : lisp::nil();
  if (!lisp::is_list(stored)) return get_cable_var(kw("PROP_LIST"));
  lisp::Ref state(sizes_to_store(stored));
  return stored_values::in_stored_forms(state, stored, true);
}

// The record's rows as stored, a row without a radius read with the one it
// takes (the cable's, as every new point does); NIL for rows that are no
// list of rows.
LAOBJ* rows_as_read(LAOBJ* record) {
  LAOBJ* stored = lisp::is_cons(record) ? lisp::plist_get(record, kw("POINTS")) : lisp::nil();
  lisp::Ref radius(radius_for_empty_row(get_cable_var(kw("BEND_RAD"))));
  std::vector<lisp::Ref> read;
  LAOBJ* l = stored;
  for (; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* row = lisp::car(l);
    LAOBJ* tail = row;
    for (int i = 0; i < 4 && lisp::is_cons(tail); ++i) tail = lisp::cdr(tail);
    if (lisp::is_nil(radius) || !lisp::is_cons(tail) || !lisp::is_nil(lisp::car(tail))) {
      read.emplace_back(row);
      continue;
    }
    // The row's first four values, the radius, and the rest as stored.
    std::vector<lisp::Ref> v;
    for (LAOBJ* c = row; c != tail; c = lisp::cdr(c)) v.emplace_back(lisp::car(c));
    lisp::Ref taken(lisp::cons(radius, lisp::cdr(tail)));
    for (auto i = v.rbegin(); i != v.rend(); ++i) taken = lisp::Ref(lisp::cons(*i, taken));
    read.push_back(taken);
  }
  return lisp::is_nil(l) ? lisp::list(read) : lisp::nil();
}

// The rows the record stores for the points table: a row that reads as the
// table's keeps the form it was stored in.
LAOBJ* rows_to_store(LAOBJ* cable_obj, LAOBJ* record) {
  lisp::Ref rows(make_points_list(cable_obj));
  lisp::Ref read(rows_as_read(record));
  std::vector<lisp::Ref> kept;
  LAOBJ *l = rows, *r = read, *s = lisp::is_cons(record) ? lisp::plist_get(record, kw("POINTS")) : lisp::nil();
  for (; lisp::is_cons(l) && lisp::is_cons(r) && lisp::is_cons(s); l = lisp::cdr(l), r = lisp::cdr(r), s = lisp::cdr(s))
    kept.emplace_back(stored_values::same_meaning(lisp::car(l), lisp::car(r)) ? lisp::car(s) : lisp::car(l));
  // Rows added or deleted: the table as it is.
  if (!lisp::is_nil(l) || !lisp::is_nil(r) || !lisp::is_nil(s)) return rows;
  return lisp::list(kept);
}

// ---------------------------------------------------------------- writes during a dialog run

constexpr const char* kAsBuilt = "*KRO-WRITING-AS-BUILT*";

// Keys a run of the cable dialog writes alone as soon as their value is
// in the solid (a colour on its faces, a connector turned), and keys the
// solid does not show: a write of one of them during the run stores it.
constexpr std::string_view kInSolidAtOnce[] = {"CABLE_COL", "CONN1_COL",   "CONN2_COL", "CONN1_ROT",  "CONN2_ROT",
                                               "CREATOR",   "CREATE_DATE", "PART_REV",  "LENGTH_MODE"};

bool whole_write(LAOBJ* cable_var) { return lisp::is_nil(cable_var) || lisp::eq(cable_var, kw("PROP_LIST")); }

// The key's name as a person reads it in a message ("no-such-var").
std::string key_text(LAOBJ* cable_var) {
  if (lisp::is_symbol(cable_var)) return text::lower(lisp::symbol_name(cable_var));
  std::string shown = stored_record::value_text(cable_var);
  return shown.empty() ? "of another kind" : shown;
}

// During a run of the cable dialog, a write by anyone but its build or OK
// stores nothing the solid was not built from: the whole state only while
// the dialog holds nothing not built yet, one key only where its value is
// in the solid or is what the record stores already.
std::string not_built_problem(LAOBJ* cable_var, LAOBJ* part) {
  if (truthy(lisp::symbol_value(ksym(kAsBuilt))) || !cable_dialog_runs()) return {};
  if (whole_write(cable_var)) {
    if (truthy(get_cable_var(kw("NEED_BUILD"))) || built_stamp::state_not_built(part))
      return "The cable's values are not stored while the cable dialog holds changes not built yet: Build or OK "
             "builds the cable and stores them";
    return {};
  }
  const std::string name = lisp::symbol_name(cable_var);
  LAOBJ* record = cable_obj_p(part);
  LAOBJ* stored = lisp::is_cons(record) ? lisp::plist_get(record, kw("PROP_LIST")) : lisp::nil();
  if (lisp::plist_has(stored, cable_var) && lisp::equal(lisp::plist_get(stored, cable_var), get_cable_var(cable_var)))
    return {};
  const std::string words = "The cable's " + std::string(stored_record::find_key(name)->words);
  for (std::string_view k : kInSolidAtOnce) {
    if (k != name) continue;
    // A colour or angle is in the solid only where its faces or its member
    // are (a connector deleted or not built shows neither).
    if (solid_members::shown_in_solid(part, cable_var)) return {};
    return words + " is not stored while the cable dialog runs: the " +
           solid_members::kind_words(solid_members::kind_of_key(cable_var)) +
           " it shows on is not in the solid. Build or OK builds the cable and stores it";
  }
  return words +
         " is not stored while the cable dialog runs: it is not built yet. Build or OK builds the cable and "
         "stores it";
}

}  // namespace

void write_as_built(const std::function<void()>& write) { lisp::with_bindings({{ksym(kAsBuilt), lisp::t()}}, write); }

std::string cable_data_write_problem(LAOBJ* cable_var) {
  // A key the record does not describe would be stored and never read.
  if (!whole_write(cable_var)) {
    const stored_record::Key* key =
        lisp::is_keyword(cable_var) ? stored_record::find_key(lisp::symbol_name(cable_var)) : nullptr;
    if (key == nullptr || !key->in_prop_list)
      return "Nothing is stored: the cable has no value named " + key_text(cable_var);
  }
  // The record's own check: a value its reader would refuse is refused
  // here, in words, and nothing is written.
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  lisp::Ref record(is_sel_item(part) ? cable_obj_p(part) : lisp::nil());
  if (std::string why =
          stored_record::write_problem(get_cable_var(kw("PROP_LIST")), whole_write(cable_var) ? lisp::nil() : cable_var,
                                       record, truthy(lisp::symbol_value(ksym(kAsBuilt))));
      !why.empty())
    return why;
  return not_built_problem(cable_var, kcall("GET-KRO-CABLE-VAR-PART"));
}

namespace {

LAOBJ* attach_cable_data(LAOBJ* cable_var, bool partial) {
  lisp::Ref part = kcall("GET-KRO-CABLE-VAR-PART");
  if (lisp::is_nil(part)) return lisp::nil();
  if (std::string why = cable_data_write_problem(cable_var); !why.empty()) {
    show_error(lisp::string(why));
    return lisp::nil();
  }
  set_cable_var(kw("LUMOCABLEREV"), lisp::symbol_value(ksym("*LUMOCABLEREV*")));
  LAOBJ* name = lisp::symbol_value(ksym("*KRO-CABLE-DATA-ATTR*"));
  if (!partial) {
    lisp::Ref record(cable_obj_p(part));
    lisp::Ref points(rows_to_store(part, record));
    lisp::Ref state(state_to_store(record));
    LAOBJ* value = lisp::list({kw("PROP_LIST"), state, kw("POINTS"), points});
    // The stamp of the solid's build stays: only the build writes it anew
    // (after this write), so a record written whole by anyone else is still
    // weighed against the solid it has.
    LAOBJ* stamp = lisp::is_list(record) ? lisp::plist_get(record, kw("BUILT")) : lisp::nil();
    if (!lisp::is_nil(stamp)) value = lisp::plist_put(value, kw("BUILT"), stamp);
    return host_call("HOST-ATTACH-ITEM-ATTRIBUTE",
                     {part, name, kw("ATTACHMENT"), kw("CONTENTS"), kw("ON-COPY"), kw("COPY"), kw("ON-MERGE"),
                      kw("DETACH"), kw("ON-SPLIT"), kw("DETACH"), kw("ON-XFORM"), kw("MAINTAIN"), kw("FILING"),
                      kw("HOST-FILE"), kw("VALUES"), value});
  }
  lisp::Ref state(state_to_store(cable_obj_p(part)));
  if (!lisp::eq(cable_var, kw("PROP_LIST"))) {
    // One key rewrites that key alone, in the record as stored: a value made
    // in the solid at once (a colour on its faces, a connector turned) is
    // stored, and nothing else of the cable state, which may hold values not
    // built yet. A part without a record has none to rewrite.
    LAOBJ* record = cable_obj_p(part);
    if (!lisp::is_cons(record)) return lisp::nil();
    LAOBJ* stored = lisp::plist_get(record, kw("PROP_LIST"));
    LAOBJ* value = lisp::plist_get(state, cable_var);
    // The key is stored even when the record lacks it (then with NIL), in front.
    state = lisp::Ref(lisp::plist_has(stored, cable_var) ? lisp::plist_put(stored, cable_var, value)
                                                         : lisp::cons(cable_var, lisp::cons(value, stored)));
  }
  return host_call("HOST-ADD-ITEM-ATTRIBUTE-VALUES",
                   {part, name, lisp::list({kw("PROP_LIST"), state}), kw("ATTACHMENT"), kw("CONTENTS")});
}

// ---------------------------------------------------------------- end faces

LAOBJ* point_is_on_face(LAOBJ* face, LAOBJ* coord) {
  LAOBJ* projection =
      host_call("HOST-PROJ-PNT-ON-FACE", {face, coord, kw("SOURCE-SPACE"), kw("GLOBAL"), kw("SF-SPACE"), lisp::t()});
  double tolerance = 2.0 * lisp::to_double(host_call("HOST-INQ-DEFAULT-GEO-RESOLUTION"));
  if (tolerance <= lisp::to_double(host_call("HOST-FACE-RELAX-PNT-DIST", {projection}))) return kw("FILTER");
  LAOBJ* geometry = host_call("HOST-INQ-FACE-GEO", {face, kw("DEST-SPACE"), kw("GLOBAL")});
  LAOBJ* low = host_call("HOST-FACE-LL-PNT", {geometry});
  LAOBJ* high = host_call("HOST-FACE-UR-PNT", {geometry});
  for (const char* axis : {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"}) {
    double c = lisp::to_double(host_call(axis, {coord}));
    if (c < lisp::to_double(host_call(axis, {low})) || c > lisp::to_double(host_call(axis, {high})))
      return kw("FILTER");
  }
  return kw("OK");
}

// The planar faces of cable through the point.
std::vector<lisp::Ref> faces_at(LAOBJ* cable, LAOBJ* coord) {
  // The check reads the point through a special variable, so one function
  // defined at load serves every call.
  lisp::set_symbol_value(ksym("*KRO-END-FACE-POINT*"), coord);
  return lisp::to_vector(selection({kw("CHECK_FUNCTION"), ksym("%POINT-ON-END-FACE-P"), kw("SELECT"),
                                    kw("SELECTED_PART"), cable, kw("PLANE"), kw("ALL_3D")}));
}

LAOBJ* mark_start_end_faces(LAOBJ* cable) {
  lisp::Ref faces[2];
  const char* too_many[2] = {"more than one begin face found", "more than one end face found"};
  for (int end = 0; end < 2; ++end) {
    LAOBJ* coord = end == 0 ? kcall("GET-CABLE-POINT", {lisp::integer(1)}) : kcall("GET-CABLE-POINT", {kw("LAST")});
    std::vector<lisp::Ref> found = faces_at(cable, coord);
    if (found.size() > 1) host_call("HOST-DISPLAY-ERROR", {lisp::string(too_many[end])});
    if (!found.empty()) faces[end] = found.front();
  }
  for (int end = 0; end < 2; ++end) {
    if (lisp::is_nil(faces[end])) continue;
    host_call("HOST-ATTACH-ITEM-ATTRIBUTE", {faces[end], lisp::string(end == 0 ? kBeginFace : kEndFace),
                                             kw("ATTACHMENT"), kw("CONTENTS"), kw("ON-SPLIT"), kw("DETACH")});
  }
  return faces[1];
}

Values select_start_end_faces(LAOBJ* cable) {
  std::vector<lisp::Ref> faces =
      lisp::to_vector(selection({kw("CHECK_FUNCTION"), ksym("FILTER-FOR-CABLE-END"), kw("SELECT"), kw("SELECTED_PART"),
                                 cable, kw("PLANE"), kw("ALL_3D")}));
  LAOBJ* first = faces.size() > 0 ? faces[0].get() : lisp::nil();
  LAOBJ* second = faces.size() > 1 ? faces[1].get() : lisp::nil();
  if (!lisp::is_nil(first) && has_marker(first, kBeginFace)) return Values{first, second};
  return Values{second, first};
}

// ---------------------------------------------------------------- colouring the ends

bool no_connector(LAOBJ* conn_data) {
  LAOBJ* name = lisp::plist_get(conn_data, kw("NAME"));
  return lisp::is_nil(name) || truthy(host_call("HOST-STRING=", {name, lisp::string("0000-0000")}));
}

// The faces an end colours: the end face itself, or, for an end without a
// connector on a path of three points or more, the faces across its edges.
LAOBJ* end_faces(LAOBJ* cable, LAOBJ* face, bool adjacent) {
  if (lisp::is_nil(face)) return lisp::nil();
  if (!adjacent) return selection({kw("SELECT"), kw("SELECTED_PART"), cable, kw("FACE_3D"), face});
  std::vector<lisp::Ref> out;
  for (const lisp::Ref& edge :
       lisp::to_vector(selection({kw("SELECT"), kw("SELECTED_PART"), cable, kw("EDGE_3D"), kw("BY_FACE"), face}))) {
    // The face across the edge: the one of its two faces that is not the end face.
    LAOBJ* found = selection({kw("SELECT"), kw("FACE_3D"), kw("BY_EDGE_3D"), edge});
    LAOBJ* across = lisp::nil();
    for (LAOBJ* l = found; lisp::is_cons(l); l = lisp::cdr(l))
      if (!truthy(host_call("SAME-ENTITY", {lisp::car(l), face}))) {
        across = lisp::car(l);
        break;
      }
    if (!lisp::is_nil(across)) out.emplace_back(across);
  }
  return lisp::list(out);
}

LAOBJ* color_cable_ends(LAOBJ* cable, LAOBJ* conn1, LAOBJ* conn2) {
  if (!truthy(lisp::symbol_value(ksym("*KRO-COLOR-CABLE-ENDS*")))) return lisp::nil();
  long long n = table_rows();
  Values ends = select_start_end_faces(cable);
  lisp::Ref faces[2] = {end_faces(cable, ends.v[0], no_connector(conn1) && n > 2),
                        end_faces(cable, ends.v[1], no_connector(conn2) && n > 2)};
  LAOBJ* data[2] = {conn1, conn2};
  lisp::Ref answer;
  // Each end in its own wrapper: an end without faces keeps the other end's colour.
  for (int end = 0; end < 2; ++end) {
    if (lisp::is_nil(faces[end])) continue;
    LAOBJ* color = lisp::plist_get(data[end], kw("COLOR"));
    answer = host::action_call([&](host::ActionBody& body) {
               body.set_result(body.call(oli("SET_FACE_COLOR"), {faces[end], color}));
             }).result.get();
  }
  return answer;
}

// ---------------------------------------------------------------- the face lift

LAOBJ* lift_face(const Args& a) {
  LAOBJ* face = a["face"];
  LAOBJ* state = a["state"];
  bool check = !a.supplied("check") || truthy(a["check"]);
  LAOBJ* result = nullptr;
  if (lisp::is_nil(face)) {
    result = kw("NO-FACE-FOR-LIFT");
  } else if (lisp::eq(a["type"], kw("LINEAR"))) {
    LAOBJ* d = a["distance"];
    if (truthy(host_call("HOST-NUM-EQUAL-P", {d, lisp::real(0.0)}))) {
      result = kw("OK");
    } else if (lisp::to_double(d) < 0) {
      result = kw("INVALID-LIFT-DISTANCE");
    } else {
      LAOBJ* normal = frame::call(frame::sym("K2", "HOST-PLANE-NORMAL"), {host_call("HOST-INQ-GEO-PROPS", {face})});
      LAOBJ* item = frame::call(frame::sym("ELAN", "SEL_ITEM-ITEM"), {face});
      LAOBJ* done = frame::call(frame::sym("ELAN", "CONNECTED-SWEEP"),
                                {lisp::list({item}), normal, d, frame::boolean(check), lisp::t(), lisp::t()});
      result = kw(truthy(done) ? "OK" : "FAILED-LIFT-SWEEP");
    }
  } else {
    LAOBJ* axis = a["axis"];
    LAOBJ* w = a["angle"];
    LAOBJ* dir =
        host_call("HOST-DIR-XFORM", {lisp::nth(axis, 1), kw("SOURCE-SPACE"), kw("GLOBAL"), kw("DEST-SPACE"), face});
    LAOBJ* pnt =
        host_call("HOST-VEC-XFORM", {lisp::car(axis), kw("SOURCE-SPACE"), kw("GLOBAL"), kw("DEST-SPACE"), face});
    LAOBJ* item = frame::call(frame::sym("ELAN", "SEL_ITEM-ITEM"), {face});
    if (truthy(host_call("HOST-NUM-EQUAL-P", {w, lisp::real(0.0)}))) {
      result = kw("OK");
    } else if (truthy(host_call("HOST-VEC-NULL-P", {dir})) || lisp::to_double(w) < 0) {
      result = kw("INVALID-LIFT-ANGLE");
    } else {
      LAOBJ* version = host_call("HOST-INQ-VERSION");
      LAOBJ* major = host_call("HOST-READ-FROM-STRING", {lisp::plist_get(version, kw("MAJOR"))});
      bool four = lisp::is_real(major) && lisp::to_double(major) >= 17;
      LAOBJ* loops =
          four ? frame::call(frame::sym("ELAN", "CHECK-BOUNDING-LOOPS"), {lisp::list({item}), dir, pnt, lisp::nil()})
               : frame::call(frame::sym("ELAN", "CHECK-BOUNDING-LOOPS"), {lisp::list({item}), dir, pnt});
      if (!truthy(loops)) {
        result = kw("INVALID-SPIN-AXIS");
      } else {
        LAOBJ* done = frame::call(frame::sym("ELAN", "CONNECTED-SPIN"),
                                  {lisp::list({item}), dir, pnt, w, frame::boolean(check), lisp::t(), lisp::t()});
        result = kw(truthy(done) ? "OK" : "FAILED-LIFT-SPIN");
      }
    }
  }
  if (lisp::eq(result, kw("OK"))) return lisp::t();
  if (!lisp::is_nil(state)) host_call("HOST-RETURN-TO-MODEL-CHECKPOINT", {state});
  // A point the caller names the place by reads as a person types it.
  LAOBJ* place = a["pnt"];
  if (truthy(host_call("GPNT3D-P", {place}))) place = lisp::string(point_as_typed(place));
  kcall("KRO-DISPLAY-ERROR", {result, kw("PARAM"), place});
  return lisp::nil();
}

}  // namespace

std::vector<lisp::Ref> planar_faces_through(LAOBJ* cable, LAOBJ* coord) { return faces_at(cable, coord); }

void register_end_face_functions() {
  lisp::define_special(ksym("*KRO-END-FACE-POINT*"), lisp::nil(), lisp::Definition::every_load);
  lisp::define_special(ksym(kAsBuilt), lisp::nil(), lisp::Definition::every_load);
  def("%POINT-ON-END-FACE-P", "(face)", [](const Args& a) -> Values {
    return point_is_on_face(a["face"], lisp::symbol_value(ksym("*KRO-END-FACE-POINT*")));
  });
  def("KRO-ATTACH-CABLE-DATA", "(&key cable-var)",
      [](const Args& a) -> Values { return attach_cable_data(a["cable-var"], !lisp::is_nil(a["cable-var"])); });
  def("MAKE-POINTS-LIST", "(cable-obj)", [](const Args& a) -> Values { return make_points_list(a["cable-obj"]); });
  def("MARK-START-END-FACES", "(cable)", [](const Args& a) -> Values { return mark_start_end_faces(a["cable"]); });
  def("POINT-IS-ON-FACE", "(face coord)",
      [](const Args& a) -> Values { return point_is_on_face(a["face"], a["coord"]); });
  def("KRO-SELECT-START-END-FACES", "(cable)",
      [](const Args& a) -> Values { return select_start_end_faces(a["cable"]); });
  def("FILTER-FOR-CABLE-END", "(face)", [](const Args& a) -> Values {
    return kw(has_marker(a["face"], kBeginFace) || has_marker(a["face"], kEndFace) ? "OK" : "FILTER");
  });
  def("KRO-COLOR-CABLE-ENDS", "(cable conn1-data conn2-data)",
      [](const Args& a) -> Values { return color_cable_ends(a["cable"], a["conn1-data"], a["conn2-data"]); });
  def("KRO-LIFT-FACE", "(type &key face distance axis angle (check t) state pnt)",
      [](const Args& a) -> Values { return lift_face(a); });
}

LAOBJ* points_list_row(LAOBJ* cable_obj, long long row) {
  LAOBJ* plist = kcall("KRO-GET-POINTS-TABLE-ROW", {cable_obj, lisp::integer(row), kw("LOCAL")});
  std::vector<lisp::Ref> values;
  for (LAOBJ* l = lisp::cdr(plist); lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l))) values.emplace_back(lisp::car(l));
  // A row without a segment type is stored with the one its sub-points say.
  if (values.size() == 12 && lisp::is_nil(values[11]))
    values[11] = kw(lisp::is_nil(values[10]) ? "LINE" : "SPLINE-ARC");
  return lisp::list(values);
}

bool record_holds_state(LAOBJ* part, const std::vector<const char*>& set_aside) {
  if (!is_sel_item(part)) return false;
  lisp::Ref record(cable_obj_p(part));
  if (!lisp::is_cons(record)) return false;
  lisp::Ref stored(lisp::plist_get(record, kw("PROP_LIST")));
  if (!lisp::is_list(stored)) return false;
  // The build's flag is the dialog run's, not the cable's.
  lisp::Ref state(lisp::plist_put(state_to_store(record), kw("NEED_BUILD"), lisp::nil()));
  for (const char* key : set_aside) {
    state = lisp::Ref(lisp::plist_put(state, kw(key), lisp::nil()));
    stored = lisp::Ref(lisp::plist_put(stored, kw(key), lisp::nil()));
  }
  lisp::Ref rows(make_points_list(part));
  lisp::Ref read(rows_as_read(record));
  return stored_values::same_plist(state, stored) && stored_values::same_meaning(rows, read);
}

bool record_values_stand(LAOBJ* part) {
  if (!is_sel_item(part)) return false;
  lisp::Ref record(cable_obj_p(part));
  if (!lisp::is_cons(record)) return false;
  lisp::Ref stored(lisp::plist_get(record, kw("PROP_LIST")));
  if (!lisp::is_list(stored)) return false;
  lisp::Ref state(state_to_store(record));
  const bool early = lisp::is_nil(lisp::plist_get(stored, kw("SHAPE-UID")));
  for (LAOBJ* l = stored; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
    LAOBJ* key = lisp::car(l);
    LAOBJ* value = lisp::car(lisp::cdr(l));
    if (lisp::is_nil(value) || !lisp::is_keyword(key)) continue;
    const std::string name = lisp::symbol_name(key);
    if (name == "LUMOCABLEREV" || name == "NEED_BUILD" || (early && name == "CABLE_DIA")) continue;
    if (!stored_values::same_value_of(key, lisp::plist_get(state, key), value)) return false;
  }
  lisp::Ref rows(make_points_list(part));
  lisp::Ref read(rows_as_read(record));
  return stored_values::same_meaning(rows, read);
}

}  // namespace cables
