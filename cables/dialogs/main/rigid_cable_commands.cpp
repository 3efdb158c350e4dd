#include "cables/dialogs/main/rigid_cable_commands.h"

#include <string>
#include <utility>
#include <vector>

#include "cables/dialogs/main/bnd_file.h"
#include "cables/dialogs/main/input_tools.h"
#include "cables/dialogs/main/main_run.h"
#include "cables/dialogs/main/measure_feedback.h"
#include "cables/dialogs/main/mini_toolbar.h"
#include "cables/dialogs/main/panel_updates.h"
#include "cables/dialogs/main/point_entry.h"
#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {

namespace {

using namespace host::dialogs;
using lisp::Args;
using lisp::Values;

VarDecl& var(DialogDecl& d, const char* name) {
  for (VarDecl& v : d.vars)
    if (v.name == name) return v;
  lisp::error("The dialog rigid_cable has no variable ~A", {lisp::string(name)});
}

void reset_mtbar(DialogRun& run) { set_mtbar_option(run, kw("RESET"), lisp::nil(), lisp::nil()); }

// A symbol named like the variable, whatever its package (the point editor
// answers the variable to enter next).
bool names_variable(LAOBJ* value, const char* var) {
  return lisp::is_symbol(value) && !lisp::is_nil(value) && text::equal_ignoring_case(lisp::symbol_name(value), var);
}

// ---------------------------------------------------------------- sub-dialog calls

void attach_subdialog_calls(DialogDecl& d) {
  // The import dialog gets the export dialog's key and the cable part.
  VarDecl& importing = var(d, "call_import_points");
  importing.input.start_data = [](DialogRun& run) {
    lisp::Result rows = lisp::call(ksym("KRO-GET-SELECTED-ROW-NUMS"), {});
    return lisp::Ref(
        lisp::list({kw("EXPORT-ROWS"), rows.ok ? rows.value() : lisp::nil(), kw("CABLE-PART"), run.get("cable_part")}));
  };

  // The point editor: its answer names the variable entered next, so it is
  // cleared before every call; an editor that ends without a result (or
  // fails at once) leads to point input, never to itself, and the point
  // picked for editing is forgotten on every way out.
  VarDecl& edit = var(d, "call_edit_point");
  Step before = edit.before_entry;
  edit.before_entry = [before](DialogRun& run) {
    run.set("call_edit_point", lisp::nil());
    if (before) before(run);
  };
  edit.next_fn = [](DialogRun& run, Ending ending) {
    enable_pt_ds(true);
    run.set_local("3d-copilot-edit", lisp::nil());
    bool again = ending == Ending::accepted && names_variable(run.get("call_edit_point"), "call_edit_point");
    return std::string(again ? "call_edit_point" : "points");
  };

  // The interpolation-point editor: the mini toolbar offers its defaults
  // again however the editor ended.
  VarDecl& edit_i = var(d, "call_edit_i_point");
  edit_i.next_fn = [](DialogRun& run, Ending) {
    run.set_local("3d-copilot-i-edit", lisp::nil());
    reset_mtbar(run);
    return std::string("points");
  };
  // Ended by an option typed inside it, the editor has returned too: the
  // point it was opened on is no longer pending.
  edit_i.on_cancel = [](DialogRun& run) {
    run.set_local("3d-copilot-i-edit", lisp::nil());
    reset_mtbar(run);
  };

  // The component dialog starts from the components field and leaves it at
  // 0, asking for the next component.
  VarDecl& comp = var(d, "comp_edit");
  comp.input.start_data = [](DialogRun& run) { return lisp::Ref(run.get("components")); };
  comp.next_fn = [](DialogRun& run, Ending) {
    run.set("components", lisp::integer(0));
    run.value_to_gui("components");
    return std::string("components");
  };
}

// ---------------------------------------------------------------- the points command channel

void attach_cable_points(DialogDecl& d) {
  VarDecl& v = var(d, "cable_points");
  v.confirm = Confirmation{};
  v.confirm->message = "Deleting the selected point(s), will delete the associated bspline as well";
  v.confirm->question = "Do you want to continue";
  v.confirm->ask_again_on_no = false;
  // No, or an option keyword typed instead of an answer: nothing is deleted,
  // nothing is queued, the typed option is not entered; the mini toolbar
  // takes its defaults and point input goes on.
  v.confirm->on_keyword = Confirmation::OnKeyword::answer_no;
  v.confirm->on_no = [](DialogRun& run) {
    reset_mtbar(run);
    run.set_next_variable("points");
  };
  // Every option, :done and unknown ones included, ends with the mini
  // toolbar's defaults.
  AfterInput inner = v.after_input;
  v.after_input = [inner](DialogRun& run, bool without_feedback) {
    if (inner) inner(run, without_feedback);
    reset_mtbar(run);
  };
  v.next = "points";
  // The points table reports a change it has made (a cell edited, the path
  // redrawn after it) with :edit and :update-shape: a question such a report
  // ends drops what it was about, and the report is carried out.
  v.reports_change = [](const std::string& next) {
    if (text::equal_ignoring_case(next, ":edit") || text::equal_ignoring_case(next, ":update-shape"))
      return std::string("the points table was changed");
    return std::string();
  };
}

// ---------------------------------------------------------------- bend-data files

// The host's file check; an empty name is no file and passes (reading then
// does nothing; the name to write is refused before). Any status but :ok and
// :exists is a refusal.
CheckResult file_check(LAOBJ* value, bool output) {
  if (!lisp::is_string(value)) return CheckResult::error("A file name is a text");
  if (lisp::to_utf8(value).empty()) return CheckResult::ok();
  lisp::Result r =
      output ? lisp::call_checked(frame::sym("PERS", "CHECK-FILE-STATUS"),
                                  {value, kw("DIRECTION"), kw("OUTPUT"), kw("IF-EXISTS"), kw("CONFIRM-OVERWRITE")})
             : lisp::call_checked(frame::sym("PERS", "CHECK-FILE-STATUS"), {value, kw("DIRECTION"), kw("INPUT")});
  LAOBJ* status = r.value();
  LAOBJ* message = r.values.size() > 1 ? r.values[1].get() : lisp::nil();
  if (lisp::is_keyword(status) && lisp::symbol_name(status) == "OK") return CheckResult::ok();
  if (output && lisp::is_keyword(status) && lisp::symbol_name(status) == "EXISTS")
    return CheckResult::with_status(status, message);
  return CheckResult::with_status(kw("ERROR"), lisp::is_string(message) ? message : lisp::string("No usable file"));
}

void attach_bnd_fields(DialogDecl& d) {
  VarDecl& read = var(d, "bnd_file");
  read.prompt = "Specify BND File to read values from.";
  read.check = [](DialogRun&, LAOBJ* value) { return file_check(value, false); };
  read.after_input = bnd_file_after_input;
  read.next.clear();

  VarDecl& write = var(d, "write_bnd");
  write.prompt = "Enter the name of the BND file";
  write.check = [](DialogRun& run, LAOBJ* value) {
    run.set_local("write_bnd_name", value);
    // No name is no file to write: refused, the field keeps its name.
    if (lisp::is_string(value))
      if (std::string why = write_bnd_name_problem(lisp::to_utf8(value)); !why.empty()) return CheckResult::error(why);
    return file_check(value, true);
  };
  write.confirm = Confirmation{};
  write.confirm->kind = Confirmation::Kind::save_mode;
  write.confirm->message_fn = [](DialogRun& run) {
    return "The file " + lisp::princ(run.local("write_bnd_name")) + " exists already";
  };
  write.confirm->question = "";
  write.after_input = write_bnd_after_input;
  write.next.clear();
}

// ---------------------------------------------------------------- point input

// The mini-toolbar mode and the design-rule switch go back to point input,
// or to the cable part while points cannot be entered yet.
void attach_toggles(DialogDecl& d) {
  for (const char* name : {"mtbar_mode", "check_rules"})
    var(d, name).next_fn = [](DialogRun& run, Ending) {
      return std::string(run.enabled("points") ? "points" : "cable_part");
    };
}

void clear_preview(DialogRun& run) {
  LAOBJ* fb = run.local("dynamic-feedback");
  if (!lisp::is_nil(fb)) frame::call(frame::sym("FRAME2", "DEL-FBACK-ALL-ELEMENTS"), {fb});
}

// Where the live preview starts: the last point, or while a spline is being
// appended the point before it and that spline's points; the cursor's place
// comes last. Nil for an empty table.
void init_dyn_feedback(DialogRun& run) {
  long long rows = lisp::to_integer(kcall("KRO-NUM-TABLE-ROWS"));
  if (rows == 0) {
    run.set_local("fback-points", lisp::nil());
    return;
  }
  LAOBJ* mode = get_kro_var(kw("SPLINE-MODE"));
  bool open_spline = lisp::is_integer(mode) && lisp::to_integer(mode) != 0 &&
                     lisp::eq(kcall("GET-CABLE-POINT", {kw("LAST"), kw("D-TYPE"), kw("SEG-TYPE")}), kw("SPLINE-ARC"));
  if (!open_spline) {
    run.set_local("fback-points", lisp::list({kcall("GET-CABLE-POINT", {kw("LAST")}), lisp::nil()}));
    return;
  }
  std::vector<lisp::Ref> points;
  points.emplace_back(kcall("GET-CABLE-POINT", {lisp::integer(-1), kw("0=LAST"), lisp::t()}));
  for (const lisp::Ref& p : lisp::to_vector(kcall("KRO-READ-SUBPOINTS-FROM-LTAB", {lisp::integer(rows - 1)})))
    points.push_back(p);
  points.emplace_back(lisp::nil());
  run.set_local("fback-points", lisp::list(points));
}

void attach_point_input(DialogDecl& d) {
  VarDecl& points = var(d, "points");
  Step enter = points.before_entry;
  points.before_entry = [enter](DialogRun& run) {
    if (enter) enter(run);
    init_dyn_feedback(run);
  };
  points.input.feedback = [](DialogRun& run, LAOBJ* position) {
    lisp::Ref args(lisp::list({position}));
    points_measure_feedback_call(run, args);
  };
  AfterInput after = points.after_input;
  points.after_input = [after](DialogRun& run, bool without_feedback) {
    clear_preview(run);
    if (after) after(run, without_feedback);
  };
  Step cancel = points.on_cancel;
  points.on_cancel = [cancel](DialogRun& run) {
    clear_preview(run);
    if (cancel) cancel(run);
  };
}

// ---------------------------------------------------------------- start and clean-up

void finish(DialogRun& run) {
  LAOBJ* fb = run.local("dynamic-feedback");
  if (!lisp::is_nil(fb)) lisp::call(frame::sym("FRAME2", "DEL-FBACK"), {fb});
  run.set_local("dynamic-feedback", lisp::nil());
  set_main_dialog_run(nullptr);
}

void attach_start_and_end(DialogDecl& d) {
  Step start = d.start;
  d.start = [start](DialogRun& run) {
    set_main_dialog_run(&run);
    if (start) start(run);
    run.set_local("dynamic-feedback", frame::call(frame::sym("FRAME2", "ADD-FBACK"),
                                                  {kw("ALL-GPORTS"), lisp::t(), kw("PERMANENT-FDBCK"), lisp::t()}));
    set_mtbar_defaults(run);
  };
  Step cleanup = d.cleanup;
  d.cleanup = [cleanup](DialogRun& run) {
    try {
      if (cleanup) cleanup(run);
    } catch (...) {
      finish(run);
      throw;
    }
    finish(run);
  };
}

// ---------------------------------------------------------------- local functions by name

// The steps of save-cable-vars: each field's value into the cable state, as
// it stands, without a check.
void save_cable_vars(DialogRun& run) {
  LAOBJ* part = run.get("cable_part");
  if (!lisp::is_nil(part)) kcall("SET-KRO-CABLE-VAR-PART", {part});
  set_cable_var(kw("CREATOR"), run.get("creator"));
  set_cable_var(kw("CREATE_DATE"), run.get("create_date"));
  set_kro_var(kw("PART_NUMBER"), run.get("part_number"));
  set_cable_var(kw("PART_REV"), run.get("part_rev"));
  set_cable_var(kw("CABLE_DIA"), run.get("cable_dia_vals"));
  const char* same[] = {"bend_rad",  "conn1",     "conn2",     "tot_length", "conn1_col",      "conn2_col",
                        "cable_col", "conn1_rot", "conn2_rot", "shape_rot",  "cable_material", "build_method"};
  for (const char* field : same) set_cable_var(kw(text::upper(field)), run.get(field));
}

// The main dialog's own run, when it runs (a stand-in dialog a test makes
// the main dialog's run lacks its fields).
DialogRun* main_run() {
  if (!main_dialog_running()) return nullptr;
  DialogRun& run = main_dialog_run();
  return run.decl().name == "rigid_cable" ? &run : nullptr;
}

// After the panel's start-up refresh: a cable opened for modification in
// mini-toolbar mode is worked through the mini toolbar, so the panel goes.
void start_up_panel() {
  DialogRun* run = main_run();
  if (!run || lisp::is_nil(run->get("cable_part")) || !frame::truthy(kvalue("*KRO-MTBAR-MODE*"))) return;
  host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("RIGID_CABLE")});
}

void register_local_functions() {
  static bool done = false;
  if (done) return;
  done = true;
  // Runs the start-up refresh it replaced, then its own step.
  def("RIGID_CABLE-START-UP-PANEL", "()", [](const Args&) -> Values {
    LAOBJ* self = ksym("RIGID_CABLE-START-UP-PANEL");
    lisp::Ref previous(frame::call(frame::sym("COMMON-LISP", "GET"), {self, ksym("PREVIOUS-HOOKS")}));
    for (const lisp::Ref& hook : lisp::to_vector(previous)) lisp::call_checked(hook, {});
    start_up_panel();
    return lisp::nil();
  });
  // Outside a run of the dialog there are no fields to save or refresh.
  def("SAVE-CABLE-VARS", "()", [](const Args&) -> Values {
    if (DialogRun* run = main_run()) save_cable_vars(*run);
    return lisp::nil();
  });
  def("UPDATE-POINTS", "(&optional (flag t))", [](const Args& a) -> Values {
    if (DialogRun* run = main_run()) update_points(*run, !lisp::is_nil(a["flag"]));
    return lisp::nil();
  });
  def("UPDATE-LEN-DISPLAY", "()", [](const Args&) -> Values {
    if (DialogRun* run = main_run()) update_len_display(*run);
    return lisp::nil();
  });
  def("NEED-CABLE-BUILD", "(flag)", [](const Args& a) -> Values {
    if (DialogRun* run = main_run()) need_cable_build(*run, !lisp::is_nil(a["flag"]));
    return lisp::nil();
  });
  def("ADD-POINT-TO-TABLE", "(point)", [](const Args& a) -> Values {
    DialogRun* run = main_run();
    if (!run) lisp::error("The dialog rigid_cable is not running");
    append_point_to_table(*run, a["point"]);
    return lisp::t();
  });
}

}  // namespace

void extend_start_up_refresh() {
  LAOBJ* key = frame::sym("PERS", "RIGID_CABLE-INIT->TOP-PROMPT");
  LAOBJ* self = ksym("RIGID_CABLE-START-UP-PANEL");
  LAOBJ* table = lisp::symbol_value(frame::sym("FRAME2", "*GUI-UPDATE-TABLE*"));
  lisp::Ref previous(frame::call(frame::sym("COMMON-LISP", "GETHASH"), {key, table}));
  frame::call(frame::sym("HOST-DIALOGS", "PUT"), {self, ksym("PREVIOUS-HOOKS"), previous});
  frame::call(frame::sym("HOST-DIALOGS", "STORE-HOOK"), {key, self});
}

void attach_commands(DialogDecl& d) {
  register_local_functions();
  attach_subdialog_calls(d);
  attach_cable_points(d);
  attach_bnd_fields(d);
  attach_point_input(d);
  attach_toggles(d);
  attach_main_dialog_updates(d);
  attach_main_dialog_input_tools(d);
  attach_start_and_end(d);
}

}  // namespace cables::main_dialog
