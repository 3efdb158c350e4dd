// Reading a bend-data file into the cable: the parsed file checked as a
// whole against the catalogs, then applied to the cable state, the points
// table and the main dialog's fields; the fields' handlers and the Lisp
// registration of reading and writing.
#include "cables/dialogs/main/bnd_file.h"

#include <cmath>
#include <functional>
#include <optional>

#include "cables/build/profile.h"
#include "cables/dialogs/main/bnd_records.h"
#include "cables/dialogs/main/main_run.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/catalog_values.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/size_limits.h"
#include "cables/model/stored_record.h"
#include "cables/preview/point_markers.h"
#include "host/plugin/dialog_decl.h"
#include "host/plugin/error_text.h"
#include "host/plugin/file_names.h"
#include "host/plugin/text.h"
#include "host/plugin/wire_build.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

// ---------------------------------------------------------------- Lisp side: shapes

std::vector<std::string> column_names(LAOBJ* uid, const char* request) {
  std::vector<std::string> names;
  for (LAOBJ* l = host_call(request, {uid}); lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::is_symbol(lisp::car(l))) names.push_back(lisp::symbol_name(lisp::car(l)));
  return names;
}

bool shape_registered(const std::string& uid) {
  LAOBJ* u = lisp::string(uid);
  return !lisp::is_nil(host_call(
             "HOST-READ-LOGICAL-TABLE-CELL",
             {kvalue("+KRO-SHAPE-LTAB+"), kw("PLIST"), lisp::list({kw("UID"), u}), kw("COLUMN"), kw("UID")})) &&
         frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {u}));
}

std::string check_shape(const BndShape& shape, bool& about_params) {
  about_params = false;
  if (!shape_registered(shape.uid)) return "no customization registered the shape \"" + shape.uid + "\"";
  about_params = true;
  LAOBJ* uid = lisp::string(shape.uid);
  std::vector<std::string> columns = column_names(uid, "HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS");
  for (const auto& [key, _] : shape.params) {
    bool found = false;
    for (const std::string& c : columns) found = found || c == key;
    if (!found) return "the shape \"" + shape.uid + "\" has no parameter :" + key;
  }
  for (const std::string& key : column_names(uid, "HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS")) {
    bool found = false;
    for (const auto& [k, _] : shape.params) found = found || k == key;
    if (!found) return "the shape parameters lack the size parameter :" + key;
  }
  return {};
}

LAOBJ* point_of(const BndPoint& p) {
  return frame::call(frame::sym("FRAME2", "MAKE-GPNT3D"),
                     {kw("X"), lisp::real(p.x), kw("Y"), lisp::real(p.y), kw("Z"), lisp::real(p.z)});
}

LAOBJ* params_plist(const BndShape& shape) {
  std::vector<lisp::Ref> items;
  for (const auto& [key, value] : shape.params) {
    items.emplace_back(kw(key));
    items.emplace_back(lisp::real(value));
  }
  return lisp::list(items);
}

// The size text of parameters (internal units): the key columns in user units.
LAOBJ* size_text(LAOBJ* uid, LAOBJ* params) {
  LAOBJ* external = lisp::nil();
  for (LAOBJ* l = params; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
    LAOBJ* column = lisp::car(l);
    LAOBJ* v = lisp::car(lisp::cdr(l));
    LAOBJ* type = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, column});
    if (lisp::is_real(v) && (lisp::eq(type, kw("LENGTH")) || lisp::eq(type, kw("ANGLE"))))
      v = host_call("HOST-SYS-TO-USER-UNITS", {type, v});
    external = lisp::plist_put(external, column, v);
  }
  return kcall("SHAPE-PARAMS-DISPLAY", {external});
}

// The size of shape as the cable keeps it (internal units), by the rule a
// stored size is read by: the shape's columns, the file's own values over
// the catalog row its key values name.
LAOBJ* params_of(const BndShape& shape) { return size_in_columns(lisp::string(shape.uid), params_plist(shape)); }

// The shape and size of the file made current, through the shape's own
// setter, so that the shape, its parameters and the size text agree. A size
// of the shape's table is taken with the table's whole row.
void apply_shape(const BndShape& shape) {
  LAOBJ* uid = lisp::string(shape.uid);
  kcall("KRO-SET-SHAPE", {uid});
  set_cable_var(kw("SHAPE-UID"), uid);
  LAOBJ* current = params_of(shape);
  set_cable_var(kw("CURRENT-SHAPE-PARAMS"), current);
  set_cable_var(kw("CABLE_DIA"), size_text(uid, current));
  set_cable_var(kw("SHAPE_ROT"), lisp::real(shape.rotation.value_or(0.0)));
}

void apply_rows(const BndContents& c, LAOBJ* rad_before) {
  auto rad_of = [&](const BndPoint& p) { return p.rad ? lisp::real(*p.rad) : rad_before; };
  if (c.rows) {
    std::vector<lisp::Ref> list;
    for (const BndPoint& p : *c.rows) list.emplace_back(lisp::list({point_of(p), rad_of(p), kw("LINE")}));
    kcall("CLEAR-CABLE-POINTS");
    if (!list.empty()) kcall("UPDATE-TABLE-WITH-POINTS-RAD-LIST", {lisp::list(list)});
  }
  if (c.ends) {
    long long last = table_rows() - 1;
    for (auto [row, end] : {std::make_pair(0LL, c.ends->first), std::make_pair(last, c.ends->second)}) {
      if (!end) continue;  // left out: the table keeps that end
      const BndPoint& p = *end;
      kcall("KRO-INSERT-POINTS-TABLE-ROW",
            {kw("OVERWRITEIFEXISTS"), lisp::t(), kw("ROW"), lisp::integer(row), kw("X"), lisp::real(p.x), kw("Y"),
             lisp::real(p.y), kw("Z"), lisp::real(p.z), kw("RAD"), rad_of(p), kw("SEG-TYPE"), kw("LINE")});
    }
  }
}

// What the file gives, into the cable state and the points table.
void apply_to_cable(const BndContents& c) {
  LAOBJ* rad_before = get_cable_var(kw("BEND_RAD"));
  lisp::Ref keep(rad_before);
  if (c.part_number) set_kro_var(kw("PART_NUMBER"), lisp::string(*c.part_number));
  if (c.part_rev) set_cable_var(kw("PART_REV"), lisp::string(*c.part_rev));
  if (c.bend_rad) set_cable_var(kw("BEND_RAD"), lisp::real(*c.bend_rad));
  if (c.conn1) set_cable_var(kw("CONN1"), lisp::string(*c.conn1));
  if (c.conn2) set_cable_var(kw("CONN2"), lisp::string(*c.conn2));
  if (c.shape) apply_shape(*c.shape);
  // A connector the file does not name stays only where the file's size
  // still offers it.
  if (c.shape) {
    if (!c.conn1) keep_connector_for_new_size("CONN1");
    if (!c.conn2) keep_connector_for_new_size("CONN2");
  }
  apply_rows(c, keep);
}

bool declares(host::dialogs::DialogRun& run, const char* var) { return run.decl().find(var) != nullptr; }

// Stored directly and shown, as the file's values are: no check, no handler.
void show_field(host::dialogs::DialogRun& run, const char* var, LAOBJ* value) {
  if (!declares(run, var)) return;
  run.set(var, value);
  run.value_to_gui(var);
}

// What the file gives, into the dialog's fields; then the fields a file does
// not carry back to their configured defaults, through the full setter; the
// profile's angle is the one the read left the cable.
void apply_to_dialog(host::dialogs::DialogRun& run, const BndContents& c) {
  if (c.part_number) show_field(run, "part_number", lisp::string(*c.part_number));
  if (c.part_rev) show_field(run, "part_rev", lisp::string(*c.part_rev));
  if (c.bend_rad) show_field(run, "bend_rad", lisp::real(*c.bend_rad));
  for (auto [var, conn] : {std::make_pair("conn1", &c.conn1), std::make_pair("conn2", &c.conn2)}) {
    if (!declares(run, var)) continue;
    if (*conn) {
      show_field(run, var, lisp::string(**conn));
      run.set_indicator(var, true);
    } else if (c.shape) {
      // The connector the file's size keeps, or none (keep_connector_for_new_size).
      show_field(run, var, get_cable_var(kw(text::upper(var))));
    }
  }
  if (c.shape) {
    LAOBJ* size = get_cable_var(kw("CABLE_DIA"));
    show_field(run, "cable_dia_vals", size);
    run.set_local("cable_dia", kcall("FORMAT-CABLE-DIA", {get_cable_var(kw("SHAPE-UID")), size}));
  }
  const std::pair<const char*, LAOBJ*> defaults[] = {{"conn1_col", kvalue("*KRO-CONN1-COLOR*")},
                                                     {"conn2_col", kvalue("*KRO-CONN2-COLOR*")},
                                                     {"cable_col", kvalue("*KRO-CABLE-COLOR*")},
                                                     {"conn1_rot", lisp::integer(0)},
                                                     {"conn2_rot", lisp::integer(0)}};
  for (const auto& [var, value] : defaults)
    if (declares(run, var)) run.set_value(var, value);
  // The profile's angle is the one the read left the cable (the file's, or
  // none): the field shows it, and the dialog's values saved after the read
  // keep it.
  if (declares(run, "shape_rot")) {
    lisp::Ref angle(get_cable_var(kw("SHAPE_ROT")));
    run.set_value("shape_rot", lisp::is_real(angle) ? angle.get() : lisp::integer(0));
  }
}

// The size of shape checked as the dialog's size field checks a typed one:
// inside its catalog's range, then drawn by the shape's own function. The
// question sets the current size on success: it is put back.
std::string check_size(const BndShape& shape) {
  LAOBJ* uid = lisp::string(shape.uid);
  lisp::Ref kept(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  // The size as typed into the size field: the shape's columns in their
  // order, in user units, as far as the file gives them.
  LAOBJ* params = params_of(shape);
  std::string text;
  for (const std::string& column : column_names(uid, "HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS")) {
    LAOBJ* v = lisp::plist_get(params, kw(column));
    if (!lisp::is_real(v)) break;
    LAOBJ* type = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, kw(column)});
    if (lisp::eq(type, kw("LENGTH")) || lisp::eq(type, kw("ANGLE"))) v = host_call("HOST-SYS-TO-USER-UNITS", {type, v});
    text += (text.empty() ? "" : " ") + number_as_typed(lisp::to_double(v));
  }
  lisp::Result r = lisp::call(ksym("IS-CABLE-DATA-VALID"), {uid, lisp::string(text)});
  set_cable_var(kw("CURRENT-SHAPE-PARAMS"), kept);
  if (!r.ok) return ::text::without_function_names(r.error);
  if (!lisp::eq(r.value(), kw("ERROR"))) {
    // What the file would make current: the file's values over the catalog's row.
    LAOBJ* refused = section_refusal(uid, params);
    return lisp::is_nil(refused) ? std::string() : lisp::to_utf8(refused);
  }
  LAOBJ* why = r.values.size() > 1 ? r.values[1].get() : lisp::nil();
  return lisp::is_string(why) ? lisp::to_utf8(why) : std::string("the catalog refuses it");
}

// What a read may change, kept to be put back: the cable state, the
// transient state, the points table and the fields a file fills.
class Snapshot {
 public:
  explicit Snapshot(host::dialogs::DialogRun* run) : run_(run) {
    cable_vars_ = lisp::Ref(copy(get_cable_var(kw("PROP_LIST"))));
    kro_vars_ = lisp::Ref(copy(lisp::symbol_value(ksym("*KRO-VARS*"))));
    points_ = lisp::Ref(kcall("MAKE-POINTS-LIST", {lisp::nil()}));
    if (run_)
      for (const char* var : kFields)
        if (declares(*run_, var)) fields_.emplace_back(var, lisp::Ref(run_->get(var)));
  }
  // Puts everything back; the preview is rebuilt from it when it can be
  // (what failed may be the preview itself).
  void restore() {
    set_cable_var(kw("PROP_LIST"), cable_vars_);
    lisp::Ref left(lisp::symbol_value(ksym("*KRO-VARS*")));
    lisp::set_symbol_value(ksym("*KRO-VARS*"), copy(kro_vars_));
    put_back_markers(left);
    kcall("KRO-CHANGE-POINTS-TABLE-CONTENTS", {kw("CONTENTS"), points_});
    if (run_)
      for (const auto& [var, value] : fields_) show_field(*run_, var, value);
    lisp::call(ksym("TURN-CABLE-POINTS-FEEDBACK-ON"), {});
  }

 private:
  static constexpr const char* kFields[] = {"part_number", "part_rev",       "bend_rad",  "conn1",
                                            "conn2",       "cable_dia_vals", "conn1_col", "conn2_col",
                                            "cable_col",   "conn1_rot",      "conn2_rot", "shape_rot"};
  static LAOBJ* copy(LAOBJ* list) { return frame::call(frame::sym("COMMON-LISP", "COPY-LIST"), {list}); }
  host::dialogs::DialogRun* run_;
  lisp::Ref cable_vars_, kro_vars_, points_;
  std::vector<std::pair<const char*, lisp::Ref>> fields_;
};

void display_value(LAOBJ* text) { frame::call(frame::sym("FRAME2", "DISPLAY-VALUE"), {text}); }

std::string first_file_name(LAOBJ* value) {
  LAOBJ* name = lisp::is_cons(value) ? lisp::car(value) : value;
  return lisp::is_string(name) ? lisp::to_utf8(name) : std::string();
}

// A field's words, which begin a sentence, as they follow "file:line: ".
std::string following_a_line(std::string words) {
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] - 'A' + 'a');
  return words;
}

// The connector name as the connector fields check a typed one, against
// the catalog of shape at the size the file makes current.
std::string check_connector(const BndShape& shape, const std::string& name) {
  lisp::Ref uid(lisp::string(shape.uid));
  lisp::Ref params(params_of(shape));
  return connector_problem(uid, params, lisp::string(name));
}

// A repeated point in the words the points field refuses one with.
std::string repeat_text(const BndPoint& p, long long row) {
  LAOBJ* message = kcall("GET-CONF-MESSAGE", {kw("DUPLICATED_POINT"), lisp::list({point_of(p), lisp::integer(row)})});
  LAOBJ* text = lisp::is_cons(message) ? lisp::nth(message, 1) : lisp::nil();
  if (!lisp::is_string(text))
    return "the point " + point_as_typed(p.x, p.y, p.z) + " already exists at row " + std::to_string(row);
  return following_a_line(lisp::to_utf8(text));
}

std::optional<BndPoint> table_point(long long row) {
  LAOBJ* p = kcall("GET-CABLE-POINT", {lisp::integer(row)});
  std::optional<host::wire::Point> at = host::wire::point_coordinates(p);
  if (!at) return std::nullopt;
  return BndPoint{(*at)[0], (*at)[1], (*at)[2], std::nullopt};
}

std::string rotation_problem(double radians) {
  std::string why = stored_record::angle_field_problem(lisp::real(radians));
  return why.empty() ? why : "is refused: " + following_a_line(why);
}

}  // namespace

BndContext current_bnd_context() {
  BndContext context;
  context.table_rows = table_rows();
  context.check_shape = check_shape;
  context.check_size = check_size;
  context.radius_clause = [](double mm) { return bend_radius_clause(lisp::real(mm)); };
  context.check_connector = check_connector;
  context.check_rotation = rotation_problem;
  context.table_point = table_point;
  context.repeat_text = repeat_text;
  context.point_text = [](double x, double y, double z) { return point_as_typed(x, y, z); };
  context.extent_text = [] { return working_extent_text(); };
  // A file without an S record is of this shape, whatever the configured default.
  context.default_shape_uid = lisp::to_utf8(default_shape_uid());
  if (shape_registered(context.default_shape_uid)) {
    std::vector<std::string> keys =
        column_names(lisp::string(context.default_shape_uid), "HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS");
    // The diameter stands for the one size value of the default shape.
    if (keys.size() == 1) context.default_shape_key = keys.front();
  }
  return context;
}

bool read_bnd(host::dialogs::DialogRun* run, const std::string& file_name) {
  BndParse parse = parse_bnd_file(file_name, current_bnd_context());
  if (!parse.ok) {
    refuse_input(lisp::string(parse.error + " (the file was not read; nothing changed)"));
    return false;
  }
  const BndContents& c = parse.contents;
  for (const std::string& warning : c.warnings) display_value(lisp::string(warning));
  // Everything was checked: the file is applied in one step, and should a
  // step fail all the same, the cable and the dialog are put back as they were.
  Snapshot before(run);
  try {
    // The file's values reach the cable state before anything is rebuilt, so
    // the preview, the length and a build see its radius and connectors.
    apply_to_cable(c);
    if (run) {
      apply_to_dialog(*run, c);
      kcall_if_defined("SAVE-CABLE-VARS");
    }
    kcall_if_defined("UPDATE-POINTS");
    kcall("TURN-CABLE-POINTS-FEEDBACK-ON");
    kcall_if_defined("UPDATE-LEN-DISPLAY");
  } catch (const std::exception& e) {
    before.restore();
    refuse_input(lisp::string(file_name + ": the file was not read, nothing changed: " + e.what()));
    return false;
  }
  // What was left out, named with its line, once the rest is in.
  for (const std::string& note : c.left_out) host_call("HOST-DISPLAY-MESSAGE", {lisp::string(note)});
  display_value(format("~%Finished Reading BND file ~A~%", {lisp::string(file_name)}));
  kcall("KRO-LOG-USAGE", {lisp::string("rd_bnd")});
  return true;
}

// An empty name is no file chosen: nothing is read or written.
void bnd_file_after_input(host::dialogs::DialogRun& run) {
  std::string name = first_file_name(run.get("bnd_file"));
  if (name.find_first_not_of(" \t") == std::string::npos) return;
  // A read either applies the file or changes nothing, and the dialog goes on either way.
  if (read_bnd(&run, name)) kcall_if_defined("NEED-CABLE-BUILD", {lisp::t()});
}

std::string write_bnd_name_problem(const std::string& name) {
  // A name of blanks alone is no name either.
  if (name.find_first_not_of(" \t") == std::string::npos)
    return "No BND file name was given: enter the name of the file to write";
  return host::file_name_problem(name);
}

void write_bnd_after_input(host::dialogs::DialogRun& run) {
  std::string name = first_file_name(run.get("write_bnd"));
  if (!write_bnd_name_problem(name).empty()) return;
  kcall("KRO-DISPLAY-VIOLATED-DESIGN-RULES");
  // By name: a site may write its own format.
  kcall("WRITE-BND-FILE", {lisp::string(name)});
}

void register_bnd_file_functions() {
  // Into the running main dialog's fields too, when it runs.
  def("READ-BND", "(file-name)", [](const Args& a) {
    LAOBJ* name = a["file-name"];
    return frame::boolean(read_bnd(main_dialog_running() ? &main_dialog_run() : nullptr,
                                   lisp::is_string(name) ? lisp::to_utf8(name) : std::string()));
  });
  def("DD-AFTER-INPUT-BND_FILE", "(&optional ignored)", [](const Args&) -> Values {
    bnd_file_after_input(main_dialog_run());
    return lisp::nil();
  });
  def("DD-AFTER-INPUT-WRITE_BND", "(&optional ignored)", [](const Args&) -> Values {
    write_bnd_after_input(main_dialog_run());
    return lisp::nil();
  });
  def("WRITE-BND-FILE", "(file-name)", [](const Args& a) {
    LAOBJ* name = a["file-name"];
    return frame::boolean(write_bnd_file(lisp::is_string(name) ? lisp::to_utf8(name) : std::string()));
  });
}

}  // namespace cables
