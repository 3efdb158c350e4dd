// The build of a cable: a cable description (shape and size, the path of a
// path-preview wire, connectors, components, colours) becomes a swept solid
// part, or an assembly of cable, connectors and components, with the cable
// data attribute that lets it be edited again.
//
// A build that cannot make the cable leaves the model as it found it: a
// parameter that fails, a wire without a path, a profile the shape function
// could not draw or that does not hold the path's start, a path selection or
// sweep the host refuses, a connector or component that cannot be united. The
// failure is shown and the answer is NIL.
//
// The main dialog builds while its command runs ("inside the dialog"): its
// cable state, points table and preview stay. Any other caller builds from
// its arguments and the wire it names; the build then makes the cable state
// and the points table from them and removes its temporary objects at the
// end; a build it refuses gives that caller's cable state and tables back as
// they were. A caller's call while the dialog runs is the dialog's to answer
// (build/dialog_build_call.h).
#include "cables/build/build_cable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cables/build/build_arguments.h"
#include "cables/build/cable_items.h"
#include "cables/build/dialog_build_call.h"
#include "cables/build/end_faces.h"
#include "cables/build/path_services.h"
#include "cables/build/profile.h"
#include "cables/build/sweep_failure.h"
#include "cables/build/wire_radius.h"
#include "cables/model/bend_radius_rule.h"
#include "cables/model/built_stamp.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_objects.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/catalog_values.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "cables/model/points_table_cells.h"
#include "cables/model/size_limits.h"
#include "cables/model/stored_record.h"
#include "cables/preview/path_bends.h"
#include "cables/preview/path_geometry.h"
#include "cables/preview/path_refusals.h"
#include "cables/preview/path_topology.h"
#include "cables/preview/path_wire.h"
#include "cables/preview/standing_path.h"
#include "host/plugin/action_call.h"
#include "host/plugin/error_text.h"
#include "host/plugin/model_texts.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

LAOBJ* str(const char* s) { return lisp::string(s); }

bool wrapped(const host::ActionBodyFn& body) { return host::action_call(body).ok; }

// ---------------------------------------------------------------- the parameters

// A value of a property list; NIL when the list is none (the check says so).
LAOBJ* entry(LAOBJ* plist, const char* key) {
  return lisp::is_list(plist) ? lisp::plist_get(plist, kw(key)) : lisp::nil();
}

// The size's values that must be numbers are numbers: a value of another
// kind names no size. The column that is not, or NIL.
LAOBJ* size_value_not_a_number(LAOBJ* uid, LAOBJ* params) {
  for (LAOBJ* l = params; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
    LAOBJ* column = lisp::car(l);
    if (!lisp::is_keyword(column)) continue;  // no column of the table
    LAOBJ* type = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, column});
    bool numeric = false;
    for (const char* t : {"ANGLE", "LENGTH", "MASS", "NUMBER"}) numeric = numeric || lisp::eq(type, kw(t));
    if (numeric && !lisp::is_real(lisp::car(lisp::cdr(l)))) return column;
  }
  return lisp::nil();
}

// A connector (key "CONN1" or "CONN2") or the material the build cannot
// take, named with its field and value: why is the catalog's clause.
std::string catalog_value_refused(const char* key, const std::string& why) {
  std::string k = key;
  if (k == "CABLE_MATERIAL")
    return "The cable cannot be built: its material " + why +
           ". Choose one of the shape's materials in Cable Mat'l, or \"\" for none.";
  std::string n = k.substr(4);
  return "The cable cannot be built: its connector " + n + " " + why + ". Choose a connector of the catalog in Conn. " +
         n + ", or none.";
}

// Every check runs and the last that fails gives the message. Values of a
// wrong kind are refused in words, never by the host call they would reach.
LAOBJ* valid_params(LAOBJ* cable, const Args& a) {
  // Arguments no check could read are refused before any is read.
  LAOBJ* malformed = malformed_build_argument(
      {a["shape-params"], a["conn1-data"], a["conn2-data"], a["cable-color"], lisp::nil(), lisp::nil()});
  if (!lisp::is_nil(malformed)) return malformed;
  lisp::Ref message;
  if (is_sel_item(cable)) {
    if (!truthy(host_call("HOST-INQ-EMPTY-PART-P", {cable})) && !truthy(kcall("KRO-CABLE-OBJ-P", {cable})))
      message = str("The specified cable is not a valid cable part");
  } else if (lisp::is_string(cable)) {
    // The host refuses a text that is no path at all; that is no path either.
    lisp::Result pathlist = lisp::call(oli("HOST-PATHNAME-TO-PATHLIST"), {cable});
    if (!pathlist.ok || lisp::is_nil(pathlist.value())) {
      message = str("The specified cable string must be a path");
    } else if (has_path_step(lisp::to_utf8(cable))) {
      // "." and ".." are steps of a path: no part is made under such a name.
      message = lisp::string(std::string("The specified cable string names no part: ") + kPathStepsAreNoPartNames);
    } else if (std::string why = host::model_name_problem(lisp::to_utf8(cable)); !why.empty()) {
      // A name no model file holds would leave the model unsaved.
      message = lisp::string("The specified cable string " + host::text_as_read(lisp::to_utf8(cable)) +
                             " cannot name a part: " + why);
    }
  } else {
    // Without a part or a pathname there is nothing to build into.
    message = str("The specified cable must be a cable part, an empty part or the path of a new part");
  }
  LAOBJ* method = a["build-method"];
  if (!lisp::eq(method, kw("PART")) && !lisp::eq(method, kw("ASSY")))
    message = str(":build-method must be either :part or :assy");
  LAOBJ* shape_params = a["shape-params"];
  LAOBJ* uid = entry(shape_params, "UID");
  if (!lisp::is_list(shape_params) || lisp::is_nil(uid))
    message = str(kShapeParamsNotAPlist);
  else if (lisp::is_nil(
               host_call("HOST-READ-LOGICAL-TABLE-CELL", {lisp::symbol_value(ksym("+KRO-SHAPE-LTAB+")), kw("PLIST"),
                                                          lisp::list({kw("UID"), uid}), kw("COLUMN"), kw("UID")})))
    message = format("~A is not a valid shape uid in :shape-params", {uid});
  if (lisp::is_list(shape_params) && !lisp::is_real(entry(shape_params, "ANGLE")))
    message = str("Shape angle must be a number in :shape-params");
  LAOBJ* params = entry(shape_params, "PARAMS");
  LAOBJ* not_a_number = lisp::is_list(params) && truthy(host_call("HOST-LOGICAL-TABLE-P", {uid}))
                            ? size_value_not_a_number(uid, params)
                            : lisp::nil();
  if (!lisp::is_list(shape_params) || lisp::is_nil(uid)) {
    // No shape named: no size to check either (said above).
  } else if (!lisp::is_list(params)) {
    message = size_error(str(kSizeNotAPlist));
  } else if (LAOBJ* missing = missing_size_values(uid, params); !lisp::is_nil(missing)) {
    // A size without a value for each of the shape's keys (a shape picked
    // whose size was not chosen yet) is too few values for that shape.
    message = size_error(missing);
  } else if (!lisp::is_nil(not_a_number)) {
    message = size_error(lisp::string("the size's " + column_words(uid, not_a_number) + " must be a number"));
  } else if (LAOBJ* refused = size_refusal(uid, params); !lisp::is_nil(refused)) {
    // Judged on the values given, before the size text would round them.
    message = size_error(refused);
  } else {
    // Making the size text and checking it write the cable state's size
    // text and size: the state keeps its own, which the text (rounded to
    // its places) need not give back exactly.
    lisp::Ref kept_text(get_cable_var(kw("CABLE_DIA")));
    lisp::Ref kept(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
    // Both are protected calls, so the state is given back however they end.
    lisp::Result valid =
        lisp::call(ksym("KRO-CONVERT-CABLE_DIA-TO-USER-UNITS"), {kw("SHAPE-PARAMS"), params, kw("SHAPE-UID"), uid});
    if (valid.ok) valid = lisp::call(ksym("IS-CABLE-DATA-VALID"), {uid, valid.value()});
    set_cable_var(kw("CURRENT-SHAPE-PARAMS"), kept);
    set_cable_var(kw("CABLE_DIA"), kept_text);
    if (!valid.ok)
      message = size_error(lisp::string(::text::without_function_names(valid.error)));
    else if (lisp::eq(valid.value(), kw("ERROR")))
      message = size_error(valid.values.size() > 1 ? valid.values[1].get() : lisp::nil());
  }
  LAOBJ* wire = a["wire-feedback"];
  if (!(is_sel_item(wire) || lisp::is_string(wire)) || !truthy(host_call("HOST-INQ-WIRE-PART-P", {wire})))
    message = str("A valid :wire-feedback wire-part model must be specified");
  struct Conn {
    const char* key;
    LAOBJ* data;
  } conns[] = {{"CONN1", a["conn1-data"]}, {"CONN2", a["conn2-data"]}};
  for (const Conn& c : conns) {
    if (!lisp::is_list(c.data)) {
      message = format(kConnDataNotAPlist, {kw(c.key)});
      break;
    }
    LAOBJ* name = lisp::plist_get(c.data, kw("NAME"));
    if (!lisp::is_string(name)) {
      message = format("The connector for ~(~S~) must be named by its part number, a string", {kw(c.key)});
      break;
    }
    // The catalog's check, then the size the connector is offered for: a
    // refusal names the connector and the part number.
    lisp::Result ok = lisp::call(ksym("CHECK-VALID-CONN-FOR-CABLE"), {uid, name});
    std::string why = connector_problem(uid, lisp::is_cons(params) ? params : lisp::nil(), name);
    if (!ok.ok || !lisp::eq(ok.value(), kw("OK")) || !why.empty()) {
      message = !why.empty()           ? lisp::string(catalog_value_refused(c.key, why))
                : !ok.ok               ? lisp::string(::text::without_function_names(ok.error))
                : ok.values.size() > 1 ? ok.values[1].get()
                                       : lisp::nil();
      break;
    }
    if (!lisp::is_real(lisp::plist_get(c.data, kw("ROT-ANGLE")))) {
      message = format("Rotation angle for ~A must be a number", {kw(c.key)});
      break;
    }
    if (!lisp::is_integer(lisp::plist_get(c.data, kw("COLOR")))) {
      message = format("Color for ~A must be a integer", {kw(c.key)});
      break;
    }
  }
  if (lisp::is_list(shape_params) && !lisp::is_nil(uid)) {
    std::string why = material_problem(uid, entry(shape_params, "MATERIAL"));
    if (!why.empty()) message = lisp::string(catalog_value_refused("CABLE_MATERIAL", why));
  }
  if (!lisp::is_integer(a["cable-color"])) message = str("Cable color must be a integer");
  LAOBJ* part_number = a["part-number"];
  if (!lisp::is_nil(part_number) && !lisp::is_string(part_number)) {
    message = str("Part number must be a string");
  } else if (lisp::is_string(part_number)) {
    // The cable's part carries it as its part number, which the model file keeps.
    std::string number = lisp::to_utf8(part_number);
    if (std::string why = host::model_name_problem(number); !why.empty())
      message = lisp::string("Part number " + host::text_as_read(number) + " cannot be kept: " + why);
  }
  return message;
}

// The cable state from build arguments. The shape comes first, so that its
// size is written as that shape's size text, in the user's units as the
// dialogs write it.
void manual_set_kro_vars(LAOBJ* method, LAOBJ* conn1, LAOBJ* conn2, LAOBJ* shape_params, LAOBJ* comp_list, LAOBJ* color,
                         LAOBJ* part_number) {
  LAOBJ* uid = lisp::plist_get(shape_params, kw("UID"));
  if (!lisp::is_nil(uid)) set_cable_var(kw("SHAPE-UID"), uid);
  set_cable_var(kw("NEED_BUILD"), lisp::nil());
  set_cable_var(kw("BUILD_METHOD"), method);
  set_cable_var(kw("CONN1"), lisp::plist_get(conn1, kw("NAME")));
  set_cable_var(kw("CONN1_COL"), lisp::plist_get(conn1, kw("COLOR")));
  set_cable_var(kw("CONN1_ROT"), lisp::plist_get(conn1, kw("ROT-ANGLE")));
  set_cable_var(kw("CONN2"), lisp::plist_get(conn2, kw("NAME")));
  set_cable_var(kw("CONN2_COL"), lisp::plist_get(conn2, kw("COLOR")));
  set_cable_var(kw("CONN2_ROT"), lisp::plist_get(conn2, kw("ROT-ANGLE")));
  set_cable_var(kw("SHAPE_ROT"), lisp::plist_get(shape_params, kw("ANGLE")));
  // The size in its shape's columns, as the record and its stamp read it.
  lisp::Ref params(size_in_columns(get_cable_var(kw("SHAPE-UID")), lisp::plist_get(shape_params, kw("PARAMS"))));
  // No bend radius given: the cable's is the one a new cable of its shape
  // and size starts with (none for a shape without bend radii), as its
  // record is read back.
  LAOBJ* radius = lisp::plist_get(shape_params, kw("BEND-RAD"));
  if (lisp::is_nil(radius))
    radius = first_bend_radius(get_cable_var(kw("SHAPE-UID")),
                               lisp::is_nil(params) ? get_cable_var(kw("CURRENT-SHAPE-PARAMS")) : params.get());
  set_cable_var(kw("BEND_RAD"), radius);
  set_cable_var(kw("CABLE_DIA"), kcall("KRO-CONVERT-CABLE_DIA-TO-USER-UNITS",
                                       {kw("SHAPE-PARAMS"), params, kw("SHAPE-UID"), get_cable_var(kw("SHAPE-UID"))}));
  if (!lisp::is_nil(params)) set_cable_var(kw("CURRENT-SHAPE-PARAMS"), params);
  set_cable_var(kw("CABLE_MATERIAL"), lisp::plist_get(shape_params, kw("MATERIAL")));
  set_cable_var(kw("CABLE_COL"), color);
  set_kro_var(kw("PART_NUMBER"), part_number);
  set_cable_var(kw("COMP-LIST"), comp_list);
}

// ---------------------------------------------------------------- the build

struct Build {
  lisp::Ref checkpoint;
  lisp::Ref method, shape_params, wire, conn1, conn2, color, comp_list, part_number, builder;
  lisp::Ref uid;
  bool inside = false;
  lisp::Ref cable, cable_name, cable_obj;
  // The caller's wire's name, when the path was laid again at the cable's radius
  // (the build then sweeps the wire laid again, and deletes it at the end).
  lisp::Ref callers_wire;
};

void back_to_checkpoint(const Build& b) { host_call("HOST-RETURN-TO-MODEL-CHECKPOINT", {b.checkpoint}); }

// A refusal after the model has changed: the model goes back to the build's
// checkpoint and the reason is shown.
LAOBJ* refuse(const Build& b, LAOBJ* message) {
  back_to_checkpoint(b);
  if (!lisp::is_nil(message)) refuse_input(message);
  return lisp::nil();
}

bool running_in_dialog() {
  LAOBJ* first = lisp::car(host_call("HOST-INQ-CURR-CMDS"));
  return !lisp::is_nil(first) && truthy(host_call("HOST-STRING=", {first, str("RIGID_CABLE")}));
}

constexpr const char* kWireNotItsRows =
    "The cable cannot be built: the path of the supplied wire-feedback leaves out points its segments are numbered "
    "by (a repeated point, or a segment a bend took up whole), so its points cannot be read from it; preview the "
    "cable's points again and build from that preview";

// Whether an edge of the wire's path is marked for a row the points table
// (read from the wire) does not hold.
bool marks_beyond_table(LAOBJ* wire) {
  std::optional<host::wire::WalkedPath> walked = path_edge_facts(wire);
  if (!walked) return false;
  const long long rows = table_rows();
  for (const PathEdgeFacts& e : **walked)
    if (std::optional<long long> row = path_row(e); row && *row >= rows) return true;
  return false;
}

// The rows of a points-rad list as its preview draws the path: a row at the
// place of the row before it makes no segment and is one point with it, the
// segment that reaches the place being the earlier row's and the bend that
// leaves it taking the later row's radius. The list itself where no two
// consecutive rows share a place.
lisp::Ref rows_as_drawn(LAOBJ* list) {
  path::Rows rows(list);
  std::vector<lisp::Ref> out;
  for (long long i = 0; i < rows.size(); ++i) {
    if (out.empty() || !vec_equal(rows.end_point(i), rows.end_point(i - 1))) {
      out.emplace_back(rows.row(i));
      continue;
    }
    LAOBJ* kept = out.back();
    out.back() = lisp::Ref(lisp::list({lisp::car(kept), rows.radius(i), lisp::car(lisp::cdr(lisp::cdr(kept)))}));
  }
  return static_cast<long long>(out.size()) == rows.size() ? lisp::Ref(list) : lisp::Ref(lisp::list(out));
}

// The path of the wire into the points table and the cable state made anew.
// The path is read before anything is reset: a new cable state switches the
// path feedback off, which would take a preview wire with it. A wire whose
// corners are not bent as the table says (build/wire_radius.h) is laid
// again from the table, and the build sweeps that: the solid is the path the
// record stores.
bool take_path_from_wire(Build& b) {
  lisp::Ref wire_name = host_call("HOST-INQ-OBJ-PATHNAME", {b.wire});
  LAOBJ* preview = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  const bool is_preview = !lisp::is_nil(preview) && lisp::is_string(wire_name) &&
                          truthy(host_call("HOST-STRING=", {host_call("HOST-INQ-OBJ-PATHNAME", {preview}), wire_name}));
  // The caller's rows, where the wire is the preview drawn from the points
  // table as it stands: the path the wire shows.
  lisp::Ref drawn_from(is_preview && preview_shows_table() ? kcall("CREATE-POINTS-RAD-LIST") : lisp::nil());
  // A wire the walk refuses (one that closes, branches or runs back along
  // itself) is refused by the walk's own message, once.
  const std::uint64_t told = path_refusals_told();
  if (lisp::is_nil(kcall("KRO-BUILD-LTAB-FROM-WIRE-PATH", {b.wire}))) {
    if (path_refusals_told() == told) show_error(str("No path found in supplied wire-feedback"));
    return false;
  }
  // The preview being built from is let go first, so that the new cable
  // state keeps it; another preview goes with the old state, as it would.
  if (is_preview) set_kro_var(kw("WIRE-FEEDBACK"), lisp::nil());
  // A caller who laid each row's radius keeps them: the new cable state
  // takes the caller's radius rule.
  const bool callers_rows = truthy(get_cable_var(kw("MULTI-BEND")));
  // Such a caller's cable radius, where the call gives none, is the cable's
  // the record keeps: the rows keep their own, and a corner the wire leaves
  // sharp stays refused as without one.
  lisp::Ref given(lisp::plist_get(b.shape_params, kw("BEND-RAD")));
  lisp::Ref callers_radius(get_cable_var(kw("BEND_RAD")));
  const bool keep_callers = lisp::is_nil(given) && callers_rows && !lisp::is_nil(callers_radius) &&
                            bend_radius_fault(callers_radius) == RadiusFault::none;
  kcall("INIT-CABLE-VARS");
  manual_set_kro_vars(b.method, b.conn1, b.conn2, b.shape_params, b.comp_list, b.color, b.part_number);
  if (keep_callers) set_cable_var(kw("BEND_RAD"), callers_radius);
  kcall("KRO-BUILD-LTAB-FROM-WIRE-PATH", {b.wire});
  // A wire whose marks name rows its path does not hold (a repeated point
  // the preview left out, a segment a bend took up whole) does not read
  // back as its rows: the path is the rows it was drawn from, a repeat left
  // out as the preview leaves it out, laid again where that renumbers them.
  bool lay_again = false;
  if (marks_beyond_table(b.wire)) {
    if (lisp::is_nil(drawn_from)) {
      show_error(str(kWireNotItsRows));
      return false;
    }
    lisp::Ref rows(rows_as_drawn(drawn_from));
    lay_again = !lisp::eq(rows, drawn_from);
    kcall("UPDATE-TABLE-WITH-POINTS-RAD-LIST", {rows});
  }
  if (take_wire_radius(given, callers_rows) || lay_again) {
    // The caller's wire stays as it is; a path the preview refuses has
    // been named by it. A bend it cannot make is told once, by the sweep.
    set_kro_var(kw("WIRE-FEEDBACK"), lisp::nil());
    LAOBJ* laid = nullptr;
    {
      QuietBends quiet;
      laid = kcall("UPDATE-CABLE-PATH-FEEDBACK");
    }
    lisp::Ref again(kcall("GET-KRO-VAR-WIRE-FEEDBACK"));
    if (lisp::is_nil(laid) || lisp::is_nil(again)) {
      set_kro_var(kw("WIRE-FEEDBACK"), wire_name);
      return false;
    }
    b.callers_wire = wire_name;
    b.wire = again;
  }
  kcall("GET-CABLE-LENGTH", {kw("WIRE-PART"), b.wire});
  if (lisp::is_nil(b.callers_wire)) set_kro_var(kw("WIRE-FEEDBACK"), wire_name);
  return true;
}

// The connectors and components, each by its own step; a failure among them
// that cannot leave a sound cable is recorded under the transient variable
// :build-failure by the step that met it, and no later item is added (nor
// asked about): the build is refused.
void add_items(const Build& b) {
  auto failed = [] { return !lisp::is_nil(get_kro_var(kw("BUILD-FAILURE"))); };
  if (frame::fbound(ksym("KRO-ADD-CONNECTOR"))) {
    kcall("KRO-ADD-CONNECTOR", {lisp::integer(1), b.conn1, b.uid, kw("BUILD-METHOD"), b.method});
    if (failed()) return;
    kcall("KRO-ADD-CONNECTOR", {lisp::integer(2), b.conn2, b.uid, kw("BUILD-METHOD"), b.method});
    if (failed()) return;
  }
  kcall_if_defined("KRO-ADD-COMPONENTS", {b.comp_list, b.uid, kw("BUILD-METHOD"), b.method});
}

// The radius cell of a row written as it stands (a value the build took).
void write_rad_cell(long long row, LAOBJ* radius) {
  host_call("HOST-WRITE-LOGICAL-TABLE-CELL", {points_cells::points_table(), kw("ROW"), lisp::integer(row), kw("COLUMN"),
                                              kw("RAD"), kw("VALUE"), radius});
}

// Outside multi-bend mode every corner is bent at the cable's radius, so
// the rows of the corners (all but the first and the last, which end the
// path and bend nothing) take it before they are stored: a row keeps no
// radius it was laid at and not built with (the radius field changed after
// the points, a stored radius a caller changed). A cable without a radius
// bends no corner, and its rows keep their own for multi-bend. Answers the
// rows changed and their radii before.
std::vector<std::pair<long long, lisp::Ref>> rows_take_cable_radius() {
  std::vector<std::pair<long long, lisp::Ref>> changed;
  if (truthy(get_cable_var(kw("MULTI-BEND")))) return changed;
  lisp::Ref radius(get_cable_var(kw("BEND_RAD")));
  if (!lisp::is_real(radius) || bend_radius_fault(radius) != RadiusFault::none) return changed;
  for (long long row = 1, n = table_rows(); row + 1 < n; ++row) {
    lisp::Ref laid(kcall("KRO-READ-FROM-LTAB", {lisp::integer(row), kw("RAD")}));
    if (lisp::is_real(laid) && lisp::to_double(laid) == lisp::to_double(radius)) continue;
    changed.emplace_back(row, laid);
    write_rad_cell(row, radius);
  }
  return changed;
}

// The component entries as painted: an entry given without a colour is
// stored with the one its faces took (the components' setting), as the
// cable's and the connectors' colours are. Anything else is as given.
LAOBJ* entries_as_painted(LAOBJ* comps) {
  LAOBJ* colour = kvalue("*KRO-COMP-COLOR*");
  if (!lisp::is_integer(colour) || !stored_record::proper_list(comps)) return comps;
  std::vector<lisp::Ref> out;
  bool painted = false;
  for (LAOBJ* l = comps; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* entry = lisp::car(l);
    std::size_t length = 0;
    if (stored_record::proper_list(entry, &length) && length > 0 && length % 2 == 0 &&
        lisp::is_nil(lisp::plist_get(entry, kw("COLOR")))) {
      out.emplace_back(lisp::plist_set(frame::call(frame::cl("COPY-LIST"), {entry}), kw("COLOR"), colour));
      painted = true;
    } else {
      out.emplace_back(entry);
    }
  }
  return painted ? lisp::list(out) : comps;
}

// The cable data is stored with the cable as built: every component entry
// given (comps), each at its number, also one the build could not place
// (it said so) or that the person declined at the build's question (the
// build's stamp says which stand); the cable state keeps that list too, so
// state and record agree.
// The record says the cable is built, whatever the caller's state says until
// the caller takes the build in.
// A record the check refuses is not written, and the build is not kept:
// the answer says why (empty when the record was written).
std::string attach_built_data(const Build& b) {
  lisp::Ref entered = get_cable_var(kw("COMP-LIST"));
  lisp::Ref due = get_cable_var(kw("NEED_BUILD"));
  set_cable_var(kw("COMP-LIST"), entries_as_painted(b.comp_list));
  set_cable_var(kw("NEED_BUILD"), lisp::nil());
  // A colour the cable state leaves to the settings is stored as the one
  // its faces were painted: the record holds what was built.
  std::vector<std::pair<const char*, lisp::Ref>> unset;
  auto painted = [&](const char* key, LAOBJ* colour) {
    if (!lisp::is_nil(get_cable_var(kw(key))) || !lisp::is_integer(colour)) return;
    unset.emplace_back(key, lisp::Ref(lisp::nil()));
    set_cable_var(kw(key), colour);
  };
  painted("CABLE_COL", b.color);
  if (!lisp::is_nil(lisp::plist_get(b.conn1, kw("NAME")))) painted("CONN1_COL", lisp::plist_get(b.conn1, kw("COLOR")));
  if (!lisp::is_nil(lisp::plist_get(b.conn2, kw("NAME")))) painted("CONN2_COL", lisp::plist_get(b.conn2, kw("COLOR")));
  std::vector<std::pair<long long, lisp::Ref>> laid;
  auto give_back = [&] {
    set_cable_var(kw("COMP-LIST"), entered);
    set_cable_var(kw("NEED_BUILD"), due);
    for (const auto& [key, was] : unset) set_cable_var(kw(key), was);
    for (const auto& [row, radius] : laid) write_rad_cell(row, radius);
  };
  std::string why;
  try {
    laid = rows_take_cable_radius();
    write_as_built([&why] {
      why = cable_data_write_problem(lisp::nil());
      if (why.empty()) kcall("KRO-ATTACH-CABLE-DATA");
    });
  } catch (...) {
    give_back();
    throw;
  }
  if (!why.empty()) give_back();
  set_cable_var(kw("NEED_BUILD"), due);
  return why;
}

LAOBJ* build_body(Build& b) {
  if (!b.inside && !take_path_from_wire(b)) return lisp::nil();
  set_cable_var(kw("BUILDER"), b.builder);
  set_cable_var(kw("SHAPE-UID"), b.uid);
  set_kro_var(kw("BUILD-FAILURE"), lisp::nil());
  set_kro_var(kw("COMPS-TAKEN-BACK"), lisp::nil());

  LAOBJ* part = kcall("KRO-RESET-CURRENT-CABLE", {b.cable, b.cable_name, b.method});
  if (lisp::is_nil(part)) return refuse(b, lisp::nil());
  kcall("SET-KRO-CABLE-VAR-PART", {part});
  b.cable_obj = kcall("KRO-FIND-CABLE-OBJ", {kcall("GET-KRO-CABLE-VAR-PART"), kw("COMP"), kw("CABLE")});
  if (lisp::is_nil(b.cable_obj)) return refuse(b, str("The cable part could not be made"));

  // The profile, drawn anew for this build, faces along the path at its
  // first point; a shape function that fails has shown its message.
  if (lisp::is_nil(drawn_path_dir(kcall("GET-CABLE-POINT", {lisp::integer(1)}), lisp::integer(1), kw("START"))))
    return refuse(b, str("The cable cannot be built: its path has no direction at its first point; delete the point "
                         "that repeats the first one, then build again"));
  LAOBJ* sp = b.shape_params;
  if (lisp::is_nil(draw_profile(lisp::plist_get(sp, kw("UID")), lisp::plist_get(sp, kw("ANGLE")),
                                lisp::plist_get(sp, kw("PARAMS")))))
    return refuse(b, lisp::nil());
  lisp::Ref profile = profile_workplane();
  lisp::Result holds = lisp::call(oli("HOST-INQ-PROFILE-CONTAINS-P"), {profile, lisp::integer(0), lisp::integer(0)});
  if (!holds.ok)
    return refuse(b, format("The cable's profile cannot be swept: ~A",
                            {lisp::string(::text::without_function_names(holds.error))}));
  if (lisp::is_nil(holds.value()))
    return refuse(b, format("The profile of ~A does not hold the path's first point: the cable would have no end "
                            "faces there, so it is not built",
                            {b.uid}));

  lisp::Ref path;
  bool selected = wrapped([&](host::ActionBody& body) {
    path = body.call(oli("GET_SELECTION"), {kw("CHECK_FUNCTION"), ksym("IS-PATH-ELEM"), kw("SELECT"),
                                            kw("SELECTED_PART"), b.wire, kw("EDGE_3D"), kw("ALL_3D")});
  });
  if (!selected) return refuse(b, lisp::nil());
  if (lisp::is_nil(path)) return refuse(b, str("No path found in supplied wire-feedback"));
  wrapped([&](host::ActionBody& body) { body.call(oli("CURRENT_PART"), {b.cable_obj}); });

  bool swept = host::action_call(
                   [&](host::ActionBody& body) {
                     body.call(oli("GENERAL_SWEEP_DIA"), {kw("ADD_MATERIAL"), kw("BLANK_PART"), b.cable_obj, kw("WP"),
                                                          profile, kw("SPINE"), path});
                   },
                   host::OnFailure::silent())
                   .ok;
  if (!swept) {
    LAOBJ* why = host_call("HOST-INQ-ERROR-OBJ", {kw("MESSAGE")});
    return refuse(b,
                  lisp::string(sweep_failure_text(lisp::is_string(why) ? lisp::to_utf8(why) : "", b.wire, !b.inside)));
  }

  kcall("KRO-CALC-LENGTH", {kw("CONN1"), lisp::plist_get(b.conn1, kw("NAME")), kw("CONN2"),
                            lisp::plist_get(b.conn2, kw("NAME")), kw("CHECK-ILLEGAL-COND"), lisp::nil()});
  kcall("MARK-START-END-FACES", {b.cable_obj});
  wrapped([&](host::ActionBody& body) {
    body.call(oli("DEFINE_FEATURE"),
              {kw("SELECTION"), kw("CURRENT_PART"), kw("FACE_3D"), kw("ALL_3D"), kw("NAME"), str("SR_Cable")});
    body.call(oli("SET_FACE_COLOR"), {kw("CURRENT_PART"), kw("FACE_3D"), kw("ALL_3D"), b.color});
    body.call(ksym("KRO-COLOR-CABLE-ENDS"), {b.cable_obj, b.conn1, b.conn2});
  });
  // Every entry is stored at its number; one the build cannot place (out
  // of range, beyond today's path end) is named and skipped.
  add_items(b);
  LAOBJ* failure = get_kro_var(kw("BUILD-FAILURE"));
  if (!lisp::is_nil(failure)) {
    set_kro_var(kw("BUILD-FAILURE"), lisp::nil());
    set_kro_var(kw("COMPS-TAKEN-BACK"), lisp::nil());
    return refuse(b, format("The cable was not built: ~A", {failure}));
  }
  if (std::string why = attach_built_data(b); !why.empty()) return refuse(b, lisp::string(why));
  // The stamp of what was built: the shape, size and profile angle drawn,
  // the connectors and build method placed, the rows just stored and the
  // components that stand (a record changed later is told from it).
  // A build given no size parameters draws the cable state's.
  LAOBJ* drawn = lisp::plist_get(b.shape_params, kw("PARAMS"));
  lisp::Ref params(lisp::is_nil(drawn) ? get_cable_var(kw("CURRENT-SHAPE-PARAMS")) : drawn);
  lisp::Ref taken_back(components_taken_back());
  built_stamp::Built built{b.uid,
                           params,
                           lisp::plist_get(b.shape_params, kw("ANGLE")),
                           lisp::plist_get(b.conn1, kw("NAME")),
                           lisp::plist_get(b.conn2, kw("NAME")),
                           b.method,
                           get_cable_var(kw("BEND_RAD"))};
  if (!lisp::is_nil(taken_back)) {
    built.taken_back = true;
    built.standing = lisp::car(taken_back);
  }
  built_stamp::attach(kcall("GET-KRO-CABLE-VAR-PART"), built);
  // An empty part number names nothing to set.
  if (lisp::is_string(b.part_number) && !lisp::to_utf8(b.part_number).empty())
    wrapped([&](host::ActionBody& body) { body.call(oli("CHANGE_PA_ID"), {b.cable_name, b.part_number}); });
  wrapped([&](host::ActionBody& body) { body.call(oli("CURRENT_PART"), {b.cable_obj}); });
  return b.cable_obj;
}

void clean_up(const Build& b) {
  if (b.inside) return;
  if (!lisp::is_nil(profile_workplane()))
    wrapped([&](host::ActionBody& body) { body.call(oli("DELETE_3D"), {profile_workplane()}); });
  if (!lisp::is_nil(b.callers_wire)) {
    // The wire laid again goes; the caller's is the preview, as it was.
    kcall("TURN-CABLE-WIRE-FEEDBACK-OFF");
    set_kro_var(kw("WIRE-FEEDBACK"), b.callers_wire);
  }
  kcall("TURN-CABLE-WIRE-FEEDBACK-OFF", {kw("KEEP-WIRE"), lisp::t()});
  kcall("SET-KRO-CABLE-VAR-PART", {str("")});
}

LAOBJ* run_build(const BuildRequest& r) {
  auto given = [](const std::optional<lisp::Ref>& x) { return x ? x->get() : lisp::nil(); };
  Build b;
  b.method = r.build_method ? r.build_method->get() : kw("PART");
  b.shape_params = given(r.shape_params);
  b.wire = r.wire_feedback ? r.wire_feedback->get() : kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  b.color = r.cable_color ? r.cable_color->get() : lisp::symbol_value(ksym("*KRO-CABLE-COLOR*"));
  b.comp_list = given(r.comp_list);
  b.part_number = given(r.part_number);
  b.builder = r.builder ? r.builder->get() : kw("KRO");
  b.checkpoint = host_call("HOST-SET-MODEL-CHECKPOINT");
  // Nothing is read from an argument of a shape the build cannot read: a
  // dotted or endless list, a colour or angle beyond what the host takes.
  LAOBJ* malformed = malformed_build_argument(
      {b.shape_params, given(r.conn1_data), given(r.conn2_data), b.color, b.comp_list, b.builder});
  if (!lisp::is_nil(malformed)) {
    show_error(malformed);
    return lisp::nil();
  }
  b.uid = entry(b.shape_params, "UID");
  b.inside = running_in_dialog();
  b.conn1 = complete_conn_data(given(r.conn1_data), "*KRO-CONN1-COLOR*");
  b.conn2 = complete_conn_data(given(r.conn2_data), "*KRO-CONN2-COLOR*");
  if (is_plist(b.shape_params) && lisp::is_nil(entry(b.shape_params, "ANGLE")))
    b.shape_params = lisp::plist_put(b.shape_params, kw("ANGLE"), lisp::integer(0));
  b.cable = r.cable;
  if (truthy(host_call("HOST-STRING-P", {b.cable}))) {
    LAOBJ* found = host_call("HOST-PATHNAME-TO-OBJ", {b.cable});
    if (!lisp::is_nil(found)) b.cable = found;
  }

  // Inside the dialog the points table is the cable's path: a row that makes
  // no segment from its own data is named before anything is built, as the
  // wire would hold the path only up to it (or stand from before it changed).
  if (b.inside)
    if (std::string unmade = path_table_problem(kcall("CREATE-POINTS-RAD-LIST")); !unmade.empty()) {
      refuse_input(lisp::string("The cable cannot be built: " + unmade));
      return lisp::nil();
    }
  // Any other caller's cable state and tables are made anew from the wire:
  // a refused build gives them back as they were.
  std::optional<KeptCable> kept;
  if (!b.inside) kept.emplace();
  LAOBJ* message =
      kcall("VALID-BUILD-CABLE-PARAMS", {b.cable, kw("BUILD-METHOD"), b.method, kw("CONN1-DATA"), b.conn1,
                                         kw("CONN2-DATA"), b.conn2, kw("CABLE-COLOR"), b.color, kw("WIRE-FEEDBACK"),
                                         b.wire, kw("PART-NUMBER"), b.part_number, kw("SHAPE-PARAMS"), b.shape_params});
  if (lisp::is_string(message)) {
    if (kept) kept->restore();
    refuse_input(message);
    return lisp::nil();
  }
  if (is_sel_item(b.cable)) {
    b.cable_name = host_call("HOST-INQ-OBJ-PATHNAME", {b.cable});
  } else {
    b.cable_name = b.cable;
    b.cable = lisp::nil();
  }

  // The profile preview may stand on its workplane before the build; a build
  // that fails leaves it there as it was, with what it shows.
  lisp::Ref old_shape = get_kro_var(kw("OLD-SHAPE"));
  lisp::Ref old_params = get_kro_var(kw("OLD-SHAPE-PARAMS"));
  lisp::Ref old_angle = get_kro_var(kw("OLD-SHAPE-ANGLE"));
  // So is the cable part being edited: a part the failed build made went
  // with the return to the checkpoint, and the dialog edits what it did.
  lisp::Ref old_part = get_kro_var(kw("CABLE_PART"));
  lisp::Ref old_part_name = get_kro_var(kw("CABLE_PART_STRING"));
  auto undo = [&] {
    back_to_checkpoint(b);
    set_kro_var(kw("OLD-SHAPE"), old_shape);
    set_kro_var(kw("OLD-SHAPE-PARAMS"), old_params);
    set_kro_var(kw("OLD-SHAPE-ANGLE"), old_angle);
    set_kro_var(kw("CABLE_PART"), old_part);
    set_kro_var(kw("CABLE_PART_STRING"), old_part_name);
    if (kept) kept->restore();
  };
  lisp::Ref answer;
  try {
    answer = build_body(b);
  } catch (...) {
    clean_up(b);
    undo();
    throw;
  }
  clean_up(b);
  if (lisp::is_nil(answer)) undo();
  return answer;
}

}  // namespace

LAOBJ* build_rigid_cable(const BuildRequest& request) { return run_build(request); }

void register_build_functions() {
  def("KRO-BUILD-RIGID-CABLE",
      "(cable &key build-method shape-params wire-feedback conn1-data conn2-data cable-color comp-list part-number "
      "builder)",
      [](const Args& a) -> Values {
        BuildRequest r;
        r.cable = a["cable"];
        auto take = [&](const char* key, std::optional<lisp::Ref>& slot) {
          if (a.supplied(key)) slot = lisp::Ref(a[key]);
        };
        take("build-method", r.build_method);
        take("shape-params", r.shape_params);
        take("wire-feedback", r.wire_feedback);
        take("conn1-data", r.conn1_data);
        take("conn2-data", r.conn2_data);
        take("cable-color", r.cable_color);
        take("comp-list", r.comp_list);
        take("part-number", r.part_number);
        take("builder", r.builder);
        // While the cable dialog runs, the call is the dialog's to answer.
        if (std::optional<lisp::Ref> answered = dialog_build_answer(r)) return answered->get();
        return build_rigid_cable(r);
      });
  def("VALID-BUILD-CABLE-PARAMS",
      "(cable &key build-method shape-params wire-feedback conn1-data conn2-data cable-color part-number)",
      [](const Args& a) -> Values { return valid_params(a["cable"], a); });
  def("MANUAL-SET-KRO-VARS", "(build-method conn1-data conn2-data shape-params comp-list cable-color part-number)",
      [](const Args& a) -> Values {
        manual_set_kro_vars(a["build-method"], a["conn1-data"], a["conn2-data"], a["shape-params"], a["comp-list"],
                            a["cable-color"], a["part-number"]);
        return lisp::nil();
      });
}

}  // namespace cables
