// The component dialog as a declaration for the dialog engine: its
// variables, checks, handlers and OK work. A component is placed by a picked
// position, a distance or a percentage of the cable length, measured from
// either end; a placement that breaks a rule of the component's catalog row
// is asked about, not refused.
//
// Choices of this dialog where the plain reading would go wrong:
// - a picked position is stored as a distance from the cable start, whatever
//   the (disabled) From End toggle says;
// - several rows are deleted from the highest index down, each once, so
//   every removal takes the row that was chosen;
// - a distance needs a known cable length and is never negative, and a
//   distance is never turned into a percentage (or back) over a length of 0;
// - editing or deleting needs rows that exist: no row given, or a row the
//   table does not have, is refused instead of writing a row of nothing;
// - the component catalog window (the input tool of comp_name) is hidden at
//   every end of a run, so its shown flag never outlives the run;
// - OK while a placement question is open takes the value as confirmed,
//   without its handler or a refresh (the run ends at once); a From Start or
//   From End taken so switches the other off, so the pair stays one of two.
#include "cables/dialogs/components/rigid_cable_edit_comp.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cables/dialogs/main/typed_point_refusal.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/stored_record.h"
#include "host/plugin/dialog_decl.h"

namespace cables {
namespace {

using host::dialogs::CheckResult;
using host::dialogs::Confirmation;
using host::dialogs::DialogDecl;
using host::dialogs::DialogKind;
using host::dialogs::DialogRun;
using host::dialogs::GuiOptions;
using host::dialogs::UiType;
using host::dialogs::ValueType;
using host::dialogs::VarDecl;

constexpr const char* kDialog = "rigid_cable_edit_comp";

LAOBJ* comps_table() { return kvalue("*KRO-COMPS-TABLE*"); }

long long comp_rows() {
  LAOBJ* n = kcall("KRO-NUM-TABLE-ROWS", {kw("TABLE"), comps_table()});
  return lisp::is_integer(n) ? lisp::to_integer(n) : 0;
}

bool is(LAOBJ* x, const char* keyword) { return lisp::eq(x, kw(keyword)); }

// The cable length in mm, or nothing while no path has been measured.
std::optional<double> cable_length() {
  LAOBJ* l = get_cable_var(kw("TOT_LENGTH"));
  if (!lisp::is_real(l) || lisp::to_double(l) <= 0) return std::nullopt;
  return lisp::to_double(l);
}

LAOBJ* measured_end(DialogRun& run) { return truthy(run.get("comp_dist_start")) ? kw("START") : kw("END"); }

LAOBJ* first_row(DialogRun& run) {
  LAOBJ* rows = run.local("edit_rows");
  return lisp::is_cons(rows) ? lisp::car(rows) : lisp::nil();
}

// ------------------------------------------------------------------ rows

// The rows a start list's :row names: a list, one number, :all (every row,
// last first), nil (the index a new row takes); anything else none.
LAOBJ* row_nums(LAOBJ* spec) {
  if (lisp::is_list(spec) && !lisp::is_nil(spec)) return spec;
  if (lisp::is_integer(spec)) return lisp::list({spec});
  long long n = comp_rows();
  if (is(spec, "ALL")) {
    std::vector<lisp::Ref> rows;
    for (long long i = n - 1; i >= 0; --i) rows.emplace_back(lisp::integer(i));
    return lisp::list(rows);
  }
  if (lisp::is_nil(spec)) return lisp::list({lisp::integer(n)});
  return lisp::nil();
}

// The start list's refusal: an unknown action, or rows to edit or delete
// that the table does not have. Empty text: none.
std::string start_list_fault(LAOBJ* start) {
  if (!lisp::is_list(start)) return "?";
  LAOBJ* action = lisp::plist_get(start, kw("ACTION"));
  if (!is(action, "ADD") && !is(action, "EDIT") && !is(action, "DELETE")) return "?";
  if (is(action, "ADD")) return {};
  LAOBJ* spec = lisp::plist_get(start, kw("ROW"));
  const char* verb = is(action, "EDIT") ? "edit" : "delete";
  if (is(spec, "ALL")) return is(action, "EDIT") ? "Choose one component to edit, not all" : "";
  if (lisp::is_nil(spec)) return std::string("Select the component to ") + verb + " in the components table first";
  long long n = comp_rows();
  LAOBJ* rows = row_nums(spec);
  if (lisp::is_nil(rows)) return lisp::to_utf8(format("~S names no rows of the components table", {spec}));
  for (const lisp::Ref& r : lisp::to_vector(rows)) {
    // Compared as a real first: a row number beyond 64 bits is no row either.
    if (!lisp::is_integer(r) || lisp::to_double(r) < 0)
      return lisp::to_utf8(format("~S is no row of the components table", {r.get()}));
    if (lisp::to_double(r) >= static_cast<double>(n))
      return lisp::to_utf8(format("There is no Comp~A to ~A",
                                  {frame::call(frame::sym("COMMON-LISP", "1+"), {r.get()}), lisp::string(verb)}));
  }
  return {};
}

// ------------------------------------------------------------------ placement checks

// The placement of the values being entered, with the rules of the
// component's catalog row: :ok, or :confirm with the violation kept as the
// question's text. A picked position is checked where it lies, from the start.
CheckResult check_comp_pos(DialogRun& run, LAOBJ* dist, LAOBJ* percent, LAOBJ* type, LAOBJ* end, LAOBJ* name) {
  lisp::Ref d = dist, t = type, e = end;
  if (is(type, "POSITION")) {
    LAOBJ* position = run.get("comp_position");
    d = lisp::is_nil(position) ? lisp::nil() : kcall("CALC-COMPONENT-DIST", {position});
    t = kw("DISTANCE");
    e = kw("START");
  }
  LAOBJ* row = first_row(run);
  lisp::Result r = lisp::call(ksym("COMP-EDIT-CHECK-POS"), {d, percent, t, e, name, row});
  if (!r.ok) lisp::error(r.error);
  if (!r.values.empty() && is(r.values[0], "ERROR")) {
    run.set_local("confirmation_mesg", r.values.size() > 1 ? r.values[1].get() : lisp::nil());
    return CheckResult::confirm();
  }
  return CheckResult::ok();
}

CheckResult check_with(DialogRun& run, const char* var, LAOBJ* value) {
  LAOBJ* dist = run.get("comp_distance");
  LAOBJ* percent = run.get("comp_percent");
  LAOBJ* type = run.get("comp_dist_type");
  LAOBJ* end = measured_end(run);
  LAOBJ* name = run.get("comp_name");
  std::string v = var;
  if (v == "comp_distance") {
    dist = value;
    type = kw("DISTANCE");
  } else if (v == "comp_percent") {
    percent = value;
    type = kw("PERCENTAGE");
  } else if (v == "comp_dist_start") {
    end = truthy(value) ? kw("START") : kw("END");
  } else if (v == "comp_dist_end") {
    end = truthy(value) ? kw("END") : kw("START");
  } else if (v == "comp_name") {
    name = value;
  }
  return check_comp_pos(run, dist, percent, type, end, name);
}

CheckResult check_comp_name(DialogRun& run, LAOBJ* name) {
  if (!lisp::is_string(name) || lisp::is_nil(kcall("KRO-GET-COMP-DATA", {name, kw("COL"), kw("PART_NUM")})))
    return CheckResult::error(lisp::to_utf8(format("~A is not a valid component", {name})));
  return check_with(run, "comp_name", name);
}

CheckResult check_distance(DialogRun& run, LAOBJ* value) {
  std::optional<double> length = cable_length();
  if (!length) return CheckResult::error("The cable has no length yet: lay out its path before placing a component");
  double d = lisp::to_double(value);
  if (d < 0) return CheckResult::error("A distance along the cable cannot be negative");
  if (d > *length + 1e-6) {
    return CheckResult::error("At the distance of " + length_as_typed(d) + " component would not lie on cable");
  }
  return check_with(run, "comp_distance", value);
}

CheckResult check_percent(DialogRun& run, LAOBJ* value) {
  double p = lisp::to_double(value);
  if (p < 0 || p > 100) return CheckResult::error("input must be between 0 and 100");
  return check_with(run, "comp_percent", value);
}

// A new distance type is refused when the location must be carried over
// between distance and percentage and the cable has no length to do it with.
CheckResult check_dist_type(DialogRun& run, LAOBJ* type) {
  if (!is(type, "POSITION") && !is(type, "DISTANCE") && !is(type, "PERCENTAGE"))
    return CheckResult::with_status(kw("ERROR"));
  bool to_distance =
      is(type, "DISTANCE") && lisp::is_nil(run.get("comp_distance")) && !lisp::is_nil(run.get("comp_percent"));
  bool to_percent =
      is(type, "PERCENTAGE") && lisp::is_nil(run.get("comp_percent")) && !lisp::is_nil(run.get("comp_distance"));
  if ((to_distance || to_percent) && !cable_length())
    return CheckResult::error(
        "The cable has no length yet: the location cannot be converted between distance and "
        "percentage");
  return CheckResult::ok();
}

CheckResult position_on_cable(DialogRun&, LAOBJ* point) {
  lisp::Result r = lisp::call(ksym("CHECK-POINT"), {point});
  if (!r.ok) lisp::error(r.error);
  if (r.values.size() < 2 || lisp::is_nil(r.values[1].get()))
    return CheckResult::error("Selected point does not lie on the cable");
  return CheckResult::ok();
}

// ------------------------------------------------------------------ handlers

// The mark of the location being entered, when its field holds a value.
void show_comp_fdbk(DialogRun& run) {
  LAOBJ* type = run.get("comp_dist_type");
  const char* field = is(type, "PERCENTAGE") ? "comp_percent"
                      : is(type, "POSITION") ? "comp_position"
                                             : "comp_distance";
  if (lisp::is_nil(run.get(field))) return;
  // A position only stands for the location while it is the type.
  LAOBJ* position = is(type, "POSITION") ? run.get("comp_position") : lisp::nil();
  kcall("KRO-SHOW-PT-FEEDBACK-COMP", {first_row(run), kw("DIST"), run.get("comp_distance"), kw("DIST-TYPE"), type,
                                      kw("PERCENTAGE"), run.get("comp_percent"), kw("POSITION"), position,
                                      kw("FROM-END"), measured_end(run), kw("COLOR"), run.get("comp_color")});
}

// The newly shown location field takes the location entered in the other
// one when it is still empty; a value already there stays.
void update_dist_display(DialogRun& run) {
  LAOBJ* type = run.get("comp_dist_type");
  std::optional<double> length = cable_length();
  if (is(type, "POSITION")) {
    run.value_to_gui("comp_position");
  } else if (is(type, "DISTANCE")) {
    LAOBJ* percent = run.get("comp_percent");
    if (lisp::is_nil(run.get("comp_distance")) && lisp::is_real(percent) && length)
      run.set("comp_distance", lisp::real(lisp::to_double(percent) / 100.0 * *length));
    run.value_to_gui("comp_distance");
  } else if (is(type, "PERCENTAGE")) {
    LAOBJ* dist = run.get("comp_distance");
    if (lisp::is_nil(run.get("comp_percent")) && lisp::is_real(dist) && length)
      run.set("comp_percent", lisp::real(lisp::to_double(dist) / *length * 100.0));
    run.value_to_gui("comp_percent");
  }
}

void after_dist_type(DialogRun& run) {
  update_dist_display(run);
  show_comp_fdbk(run);
  LAOBJ* type = run.get("comp_dist_type");
  bool ends = !is(type, "POSITION");
  for (const char* toggle : {"comp_dist_start", "comp_dist_end"}) {
    GuiOptions o;
    o.enable = ends;
    run.value_to_gui(toggle, o);
  }
  for (auto [field, shown] : {std::pair{"comp_position", "POSITION"}, std::pair{"comp_distance", "DISTANCE"},
                              std::pair{"comp_percent", "PERCENTAGE"}}) {
    GuiOptions o;
    o.visible = is(type, shown);
    run.value_to_gui(field, o);
  }
}

// An edited row's cells become the fields; its distance type goes through
// its check and handler so that the matching field shows. A stored place
// that breaks a rule now is told, and the run goes on.
void load_row(DialogRun& run) {
  LAOBJ* row =
      host_call("HOST-READ-LOGICAL-TABLE-ROW", {comps_table(), kw("ROW"), first_row(run), kw("UNITS"), kw("INTERNAL")});
  auto cell = [row](const char* column) { return lisp::plist_get(row, kw(column)); };
  LAOBJ* from = cell("FROM_END");
  for (auto [var, value] : {std::pair<const char*, LAOBJ*>{"comp_name", cell("COMPONENT")},
                            {"comp_rot_angle", cell("ROT_ANGLE")},
                            {"comp_color", cell("COLOR")},
                            {"comp_dist_start", lisp::is_nil(from) || is(from, "START") ? lisp::t() : lisp::nil()},
                            {"comp_dist_end", is(from, "END") ? lisp::t() : lisp::nil()},
                            {"comp_percent", cell("DIST_PERC")},
                            {"comp_distance", cell("DIST_LEN")}}) {
    run.set(var, value);
    run.value_to_gui(var);
  }
  run.set_value("comp_dist_type", cell("DIST_TYPE"));
  lisp::Result r = lisp::call(ksym("COMP-EDIT-CHECK-POS"),
                              {run.get("comp_distance"), run.get("comp_percent"), run.get("comp_dist_type"),
                               measured_end(run), run.get("comp_name"), first_row(run)});
  if (!r.ok) lisp::error(r.error);
  if (r.values.size() > 1 && is(r.values[0], "ERROR")) host_call("HOST-DISPLAY-MESSAGE", {r.values[1]});
}

void after_action(DialogRun& run) {
  LAOBJ* start = run.get("action");
  LAOBJ* action = lisp::plist_get(start, kw("ACTION"));
  run.set_local("action_type", action);
  // A new row goes to the end of the table, whatever rows came with :add.
  run.set_local("edit_rows", row_nums(is(action, "ADD") ? lisp::nil() : lisp::plist_get(start, kw("ROW"))));
  if (is(action, "EDIT")) {
    load_row(run);
  } else if (is(action, "DELETE")) {
    for (const char* var : {"comp_name", "comp_distance", "comp_position"}) {
      GuiOptions o;
      o.optional = true;
      run.value_to_gui(var, o);
    }
  }
  show_comp_fdbk(run);
  // The fields as the run's action found them: what an edit changes.
  run.set_local("values-as-started", run.values_plist());
  // A delete needs no further input: the run goes on to its OK.
  if (is(action, "DELETE")) run.set_next_variable("accept");
}

// Ended by a new command (as read), the run is cancelled: a component chosen
// to add, an edit made, or rows to delete are named as not carried out.
std::string ended_by_command(DialogRun& run, const std::string& command) {
  LAOBJ* action = run.local("action_type");
  LAOBJ* name = run.get("comp_name");
  std::string lost;
  const bool changed =
      !frame::truthy(frame::call(frame::cl("EQUALP"), {run.local("values-as-started"), run.values_plist()}));
  if (is(action, "ADD") && lisp::is_string(name))
    lost = "the component " + lisp::to_utf8(name) + " was not added";
  else if (is(action, "ADD") && changed)
    lost = "the component being entered was not added";
  else if (is(action, "EDIT") && changed)
    lost = "the changes to the component were not kept";
  else if (is(action, "DELETE"))
    lost = "the components chosen were not deleted";
  if (lost.empty()) return {};
  return "The component dialog was ended by " + command + ", and " + lost;
}

// ------------------------------------------------------------------ OK and the end of a run

lisp::Ref write_row(DialogRun& run) {
  LAOBJ* action = run.local("action_type");
  bool edit = is(action, "EDIT");
  LAOBJ* row = edit ? first_row(run) : lisp::integer(comp_rows());
  lisp::Ref dist = run.get("comp_distance");
  lisp::Ref type = run.get("comp_dist_type");
  lisp::Ref from = measured_end(run);
  if (is(type, "POSITION")) {
    // A picked point is a distance from the start, whatever end the
    // disabled toggles still show.
    dist = kcall("CALC-COMPONENT-DIST", {run.get("comp_position")});
    if (lisp::is_nil(dist)) {
      run.refuse("Selected point does not lie on the cable");
      return lisp::Ref(kw("DEFER-DIALOG-TERMINATION"));
    }
    type = kw("DISTANCE");
    from = kw("START");
  }
  LAOBJ* units =
      lisp::list({lisp::nil(), lisp::nil(), kw("RAD"), lisp::nil(), kw("MM"), lisp::nil(), lisp::nil(), lisp::nil()});
  LAOBJ* contents = lisp::list({lisp::integer(0), run.get("comp_name"), run.get("comp_rot_angle"),
                                run.get("comp_color"), dist, run.get("comp_percent"), type, from});
  host_call("HOST-INSERT-LOGICAL-TABLE-ROW",
            {comps_table(), kw("ROW"), row, kw("UNITS"), units, kw("OVERWRITEIFEXISTS"), edit ? lisp::t() : lisp::nil(),
             kw("CONTENTS"), contents});
  return lisp::Ref();
}

void delete_rows(DialogRun& run) {
  // Highest index first, each row once: a removal moves only the rows after it.
  std::set<long long, std::greater<>> rows;
  for (const lisp::Ref& r : lisp::to_vector(run.local("edit_rows")))
    if (lisp::is_integer(r)) rows.insert(lisp::to_integer(r));
  for (long long r : rows) kcall("KRO-REMOVE-LTAB-ROW", {lisp::integer(r), kw("TABLE"), comps_table()});
}

lisp::Ref do_it(DialogRun& run) {
  LAOBJ* action = run.local("action_type");
  if (is(action, "DELETE")) {
    delete_rows(run);
  } else {
    lisp::Ref refused = write_row(run);
    if (!lisp::is_nil(refused)) return refused;
  }
  return lisp::Ref(kcall("UPDATE-COMPS-TABLE-DATA"));
}

// Every end of a run: marks gone, the panel and the catalog window hidden
// (so the window's shown flag is clear for the next run).
void clean_up(DialogRun& run) {
  kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("PT-FEEDBACK-COMP")});
  host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("KRO-COMPS"), kw("IGNOREPIN"), lisp::t()});
  frame::call(frame::sym("PERS", "UPDATE-INPUT-TOOL-UI"), {run.symbol(), kw("COMP_NAME"), kw("HIDE")});
  frame::call(frame::sym("PERS", "CLEAR-DIALOG-POLESTARS"), {});
}

LAOBJ* shape_uid() { return get_cable_var(kw("SHAPE-UID")); }

// ------------------------------------------------------------------ the declaration

Confirmation question() {
  Confirmation c;
  c.message_fn = [](DialogRun& run) {
    LAOBJ* text = run.local("confirmation_mesg");
    return lisp::is_string(text) ? lisp::to_utf8(text) : std::string();
  };
  return c;
}

VarDecl& field(DialogDecl& d, const char* name, UiType ui, ValueType type, const char* title) {
  VarDecl& v = d.add(name, ui, type);
  v.title = title;
  v.size = "half";
  v.push_token = std::string(":") + name;
  return v;
}

// The dependent-variable updater's rows: per changed variable, the fields
// refreshed and in which aspects (s sensitivity, o optional, v visibility,
// n: no value).
void updater_rows(DialogDecl& d) {
  using host::dialogs::Dependant;
  auto row = [](const char* var, const char* flags) {
    Dependant dep;
    dep.variable = var;
    std::string f = flags;
    dep.sensitivityp = f.find('s') != std::string::npos;
    dep.optionalp = f.find('o') != std::string::npos;
    dep.visibilityp = f.find('v') != std::string::npos;
    dep.valuep = f.find('n') == std::string::npos;
    return dep;
  };
  auto set = [&d](const char* var, std::vector<Dependant> rows) {
    VarDecl& v = d.vars[static_cast<std::size_t>(d.index_of(var))];
    v.dependants = std::move(rows);
    v.rows_as_declared = true;
  };
  set("action", {row("comp_name", "so"), row("comp_dist_type", "s"), row("comp_position", "sov"),
                 row("comp_distance", "sov"), row("comp_percent", "sov"), row("comp_dist_start", "s"),
                 row("comp_dist_end", "s"), row("comp_color", ""), row("comp_rot_angle", "")});
  set("comp_name", {row("comp_name", "so")});
  set("comp_dist_type", {row("comp_dist_type", "s"), row("comp_position", "sov"), row("comp_distance", "sov"),
                         row("comp_percent", "sov"), row("comp_dist_start", "ns"), row("comp_dist_end", "ns")});
  for (const char* field : {"comp_position", "comp_distance", "comp_percent"}) set(field, {row(field, "sov")});
  set("comp_dist_start", {row("comp_dist_start", "s"), row("comp_dist_end", "")});
  set("comp_dist_end", {row("comp_dist_start", ""), row("comp_dist_end", "s")});
  for (const char* var : {"comp_color", "accept", "abort"}) set(var, {row(var, "s")});
  set("comp_rot_angle", {row("comp_rot_angle", "so")});
}

}  // namespace

void declare_rigid_cable_edit_comp() {
  DialogDecl d;
  d.name = kDialog;
  d.package = std::string(kPackage);
  d.kind = DialogKind::subaction;
  d.title = "Component Specfication";
  d.help_page = "user-manual.html#_Choosing_a_component";
  d.exclusion = {"comp_dist_start", "comp_dist_end"};
  d.first_variable = "action";
  // Typed text a prompt does not take: the way on ends the dialog by Abort;
  // the cable dialog then waits at its components.
  d.refuse_typed = typed_refused_in_subdialog(false, ":points");
  d.block_callbacks_after_refused_ok = true;
  d.callback_values = {"action",       "comp_name",       "comp_dist_type", "comp_position", "comp_distance",
                       "comp_percent", "comp_dist_start", "comp_dist_end",  "comp_color",    "comp_rot_angle"};

  VarDecl& action = d.add("action", UiType::invisible, ValueType::list);
  action.check = [](DialogRun&, LAOBJ* start) {
    std::string fault = start_list_fault(start);
    if (fault.empty()) return CheckResult::ok();
    return fault == "?" ? CheckResult::with_status(kw("ERROR")) : CheckResult::error(fault);
  };
  action.after_input = after_action;

  VarDecl& name = field(d, "comp_name", UiType::toggle_data, ValueType::string, "Comp Type");
  name.prompt_fn = [](DialogRun& run) {
    // Before the dialog knows what it was started for, the prompt names no action.
    LAOBJ* action = run.local("action_type");
    if (lisp::is_nil(action)) return std::string("Select a component from the table");
    return lisp::to_utf8(format("Select a component to ~A from the table", {action}));
  };
  name.must = true;
  name.dynamic_optional = true;
  name.check = check_comp_name;
  name.confirm = question();
  name.show_tool = [] {
    LAOBJ* uid = shape_uid();
    kcall("SHOW-COMP-TABLE", {uid});
  };
  name.hide_tool = [] {
    host_call("HOST-HIDE-DISPLAY-TABLE", {kcall("GENERATE-TABLE-NAME", {shape_uid(), kw("OBJ-TYPE"), kw("COMPONENT")}),
                                          kw("IGNOREPIN"), lisp::t()});
  };

  VarDecl& type = field(d, "comp_dist_type", UiType::range, ValueType::keyword, "Dist Type");
  type.prompt = "Select a method for specifying component location";
  type.range = {{"position", ""}, {"distance", ""}, {"percentage", ""}};
  type.initial = [](DialogRun&) { return lisp::Ref(kw("POSITION")); };
  type.must = true;
  type.check = check_dist_type;
  type.after_input = after_dist_type;

  VarDecl& position = field(d, "comp_position", UiType::toggle_data, ValueType::point_3d, "Position");
  position.prompt = "Pick a location on the cable to place the component";
  position.must = true;
  position.dynamic_optional = true;
  position.dynamic_visible = true;
  position.check = position_on_cable;
  position.after_input = show_comp_fdbk;

  VarDecl& distance = field(d, "comp_distance", UiType::toggle_data, ValueType::length, "Distance");
  distance.prompt = "Specify location of component as distance from start/end of cable";
  distance.must = true;
  distance.visible = false;
  distance.dynamic_optional = true;
  distance.dynamic_visible = true;
  distance.check = check_distance;
  distance.confirm = question();
  distance.after_input = show_comp_fdbk;

  VarDecl& percent = field(d, "comp_percent", UiType::toggle_data, ValueType::number, "Percent");
  percent.prompt = "Specify location of component as a percentage of the overall cable length (0-100)";
  percent.must = true;
  percent.visible = false;
  percent.dynamic_optional = true;
  percent.dynamic_visible = true;
  percent.check = check_percent;
  percent.confirm = question();
  percent.after_input = show_comp_fdbk;

  for (const char* end : {"comp_dist_start", "comp_dist_end"}) {
    bool start = std::string(end) == "comp_dist_start";
    VarDecl& t = field(d, end, UiType::boolean, ValueType::grouped_boolean, start ? "From Start" : "From End");
    t.last_row_entry = !start;
    t.enabled = start;
    t.dynamic_enable = true;
    if (start) t.initial = [](DialogRun&) { return lisp::Ref(lisp::t()); };
    std::string var = end;
    t.check = [var](DialogRun& run, LAOBJ* value) { return check_with(run, var.c_str(), value); };
    t.confirm = question();
    t.confirm->ask_again_on_no = false;
    t.after_input = show_comp_fdbk;
  }

  VarDecl& color = field(d, "comp_color", UiType::toggle_data, ValueType::rgb_color, "Color");
  color.input.kind = host::dialogs::InputKind::rgb_color;
  color.prompt = "Specify the Color of the Cable";
  color.must = true;
  color.initial = [](DialogRun&) { return lisp::Ref(kvalue("*KRO-COMP-COLOR*")); };
  color.after_input = show_comp_fdbk;

  VarDecl& angle = field(d, "comp_rot_angle", UiType::toggle_data, ValueType::angle, "Rot Angle");
  angle.prompt = "Enter Rotation angle of component";
  angle.must = true;
  angle.initial = [](DialogRun&) { return lisp::Ref(lisp::integer(0)); };
  // Only an angle the stored cable keeps with the component.
  angle.check = [](DialogRun&, LAOBJ* value) {
    std::string why = stored_record::angle_field_problem(value);
    return why.empty() ? CheckResult::ok() : CheckResult::error(why);
  };

  VarDecl& accept = field(d, "accept", UiType::push_action, ValueType::none, "Accept");
  accept.role = VarDecl::Role::accept;
  VarDecl& abort = field(d, "abort", UiType::push_action, ValueType::none, "Abort");
  abort.role = VarDecl::Role::abort;
  abort.last_row_entry = true;

  updater_rows(d);
  d.ok_action = do_it;
  d.cleanup = clean_up;
  d.ended_by_command = ended_by_command;
  host::dialogs::declare_dialog(std::move(d));
}

}  // namespace cables
