/*
 * Declares the rigid_cable dialog: one DialogDecl is filled with input variables, buttons, labels
 * and handlers, then passed to declare_dialog. A value entered goes through its variable's check,
 * where there is one, perhaps a confirm question, and its after-input; next or next_fn then names
 * the following input, mostly points. The handlers share state through the run's locals, the cable
 * variables behind get_cable_var and set_cable_var, and Lisp globals such as *KRO-MTBAR-MODE*.
 * They run after the declaration is built, so they look up the current shape, part and mode when
 * called. At start the locals are cleared before init_action sets the dialog up.
 */
#include "cables/dialogs/main/rigid_cable.h"

#include <string>

#include "cables/dialogs/main/caller_build.h"
#include "cables/dialogs/main/colour_fields.h"
#include "cables/dialogs/main/connector_fields.h"
#include "cables/dialogs/main/held_items.h"
#include "cables/dialogs/main/input_tools.h"
#include "cables/dialogs/main/point_entry.h"
#include "cables/dialogs/main/rigid_cable_build.h"
#include "cables/dialogs/main/rigid_cable_commands.h"
#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/dialogs/main/rigid_cable_start.h"
#include "cables/dialogs/main/typed_point_refusal.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/stored_record.h"
#include "cables/preview/preview_messages.h"
#include "host/plugin/action_call.h"
#include "host/plugin/dialog_decl.h"

namespace cables {

namespace {

using namespace host::dialogs;
namespace md = cables::main_dialog;

// The run locals of the dialog, in their order; each starts as NIL in every
// run (the initialisation gives them their values).
constexpr const char* kLocals[] = {
    "3d-copilot-edit",       "3d-copilot-i-edit", "cable_dia",      "prev_cable_dia",    "prev_cable_dia_vals",
    "cable_dia_after_input", "cable_matl_range",  "cable_state",    "confirmation_mesg", "dialog_cancelled",
    "dynamic-feedback",      "fback-points",      "point-feedback", "mtbar-options",     "points-active",
    "ui_initialized",        "size-chosen",       "built-in-run",   "stored-length",     "due-as-completed"};

// The rows selected in the points panel; none while the panel is not built.
LAOBJ* rows_selected() {
  // A call that does not succeed becomes nil, so the start-data functions below can put the result
  // straight into their lists without testing it.
  lisp::Result r = lisp::call(ksym("KRO-GET-SELECTED-ROW-NUMS"), {});
  return r.ok ? r.value() : lisp::nil();
}

// Looked up anew on each call, so the show and hide handlers registered below work on the shape
// current when they run, not on the one current at declaration.
LAOBJ* shape_uid() { return get_cable_var(kw("SHAPE-UID")); }

// The cable part leaves the viewports while its points or components are
// edited (the clean-up puts it back).
void remove_cable_from_drawlist() {
  LAOBJ* part = kcall("GET-KRO-CABLE-VAR-PART");
  // With no selectable part there is nothing to take out of the viewports, and the call is
  // skipped.
  if (is_sel_item(part)) kcall("KRO-REMOVE-PART-FROM-DRAWLIST", {part});
}

// Adds a variable and hands back a reference to it for the remaining settings. The callers below
// finish with that reference before they add the next variable; keep to that, since whether it
// survives a further add depends on the container behind d.vars.
VarDecl& add(DialogDecl& d, const char* name, UiType ui, ValueType type, const char* title) {
  VarDecl& v = d.add(name, ui, type);
  v.title = title;
  return v;
}

// A hidden variable whose value comes from another dialog.
void add_call(DialogDecl& d, const char* name, const char* subdialog, ValueFn start_data, AfterInput after) {
  VarDecl& v = add(d, name, UiType::invisible, ValueType::list, "");
  // The empty title given to add() is replaced by one derived from the variable's name.
  v.title = default_title(name);
  v.input.kind = InputKind::subdialog;
  v.input.subdialog = subdialog;
  v.input.ref_variable = "points";
  v.input.start_data = std::move(start_data);
  // The points panel is locked while the sub-dialog has the input. The lock is released on both
  // ways out set below, next_fn and on_cancel, so a changed or added way out must release it as
  // well, or the panel stays unusable.
  v.before_entry = [](DialogRun&) { md::enable_pt_ds(false); };
  v.after_input = std::move(after);
  // The ending is ignored: however the sub-dialog finished, the panel is unlocked and point input
  // follows.
  v.next_fn = [](DialogRun& run, Ending) {
    md::enable_pt_ds(true);
    return std::string("points");
  };
  // Ended by an option of this dialog typed inside it, the sub-dialog has
  // returned all the same: the points panel is usable again.
  v.on_cancel = [](DialogRun&) { md::enable_pt_ds(true); };
}

// Returns nothing, so the callers put the prompt on d.vars.back() directly after the call; another
// variable added in between would receive it instead.
void toggle_var(DialogDecl& d, const char* name, const char* title, AfterInput after) {
  VarDecl& v = add(d, name, UiType::boolean, ValueType::grouped_boolean, title);
  v.dynamic_visible = v.dynamic_enable = v.dynamic_optional = true;
  v.size = "half";
  v.after_input = std::move(after);
}

// A text field that leads back to point input once it is filled. The size, and for part_number
// also the check, are set by the callers through d.vars.back().
void text_var(DialogDecl& d, const char* name, const char* title, const char* prompt, AfterInput after) {
  VarDecl& v = add(d, name, UiType::toggle_data, ValueType::string, title);
  v.prompt = prompt;
  v.next = "points";
  v.dynamic_visible = v.dynamic_enable = v.dynamic_optional = true;
  v.after_input = std::move(after);
}

// Builds the declaration in a local that is moved away at the end. Handlers stored in it must
// therefore capture by value: a captured reference to d, or to a local of this function, would
// dangle by the time the dialog runs.
void declare() {
  DialogDecl d;
  d.name = "rigid_cable";
  // The dialog-wide wording for a typed point that is refused. The cable_part and ref_cable inputs
  // set their own below, naming the part they expect instead.
  d.typed_point = point_refused_in_main_dialog("an option");
  d.refuse_typed = typed_refused_in_main_dialog();
  d.package = std::string(kPackage);
  d.kind = DialogKind::terminating;
  // The command typed again while the dialog runs starts the next cable (the
  // part it names): the open run is cancelled first.
  d.starts_anew_when_named = true;
  d.title = "Rigid Cables";
  d.top_prompt = "Select a cable option or click OK";
  d.help_page = "user-manual.html";
  // What other modules' dialog callbacks receive.
  d.callback_values = {"mtbar_mode",
                       "check_rules",
                       "call_export_points",
                       "call_import_points",
                       "call_merge_points",
                       "call_edit_point",
                       "call_edit_i_point",
                       "cable_points",
                       "cable_part",
                       "creator",
                       "create_date",
                       "part_number",
                       "part_rev",
                       "cable_dia_vals",
                       "bend_rad",
                       "conn1",
                       "conn2",
                       "cable_material",
                       "tot_length",
                       "ref_cable",
                       "bnd_file",
                       "insert_point",
                       "insert_interpolation_point",
                       "points",
                       "build_method",
                       "write_bnd",
                       "components",
                       "comp_edit",
                       "cable_col",
                       "conn1_col",
                       "conn1_rot",
                       "conn2_col",
                       "conn2_rot",
                       "shape_rot",
                       "copilot_autodir",
                       "cable_feedback"};

  // The Lisp function decides whether the dialog may start; from_values turns the values it
  // returns into the CheckResult the dialog expects.
  d.precondition = [](DialogRun&) {
    return md::from_values(lisp::call_checked(ksym("KRO-MODULE-ACTIVE-PRE-COND"), {}));
  };

  toggle_var(d, "mtbar_mode", "Mini-tlbar", [](DialogRun& run) {
    bool on = frame::truthy(run.get("mtbar_mode"));
    if (on) {
      host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("RIGID_CABLE"), kw("IGNOREPIN"), lisp::t()});
      host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("KRO-POINTS"), kw("IGNOREPIN"), lisp::t()});
    } else {
      // The panel comes back; the points table waits for point input.
      host_call("HOST-SHOW-DIALOG-SHELL", {lisp::string("RIGID_CABLE")});
    }
    // Recorded for the handlers that act by mode: the points prompt, the points field's show_tool
    // and the cable part's hide_tool read this variable each time they run.
    lisp::set_symbol_value(ksym("*KRO-MTBAR-MODE*"), frame::boolean(on));
  });
  d.vars.back().prompt = "Use the mini toolbar in place of the dialog (on), or the dialog (off)";
  toggle_var(d, "check_rules", "Mfg Rules", md::after_check_rules);
  d.vars.back().prompt = "Check the points against the manufacturing rules (on), or not (off)";

  // The rows a curve dialog hands back are taken: what the preview then finds
  // wrong with them says they were, and what the build will need.
  auto merged = [](const char* var, const char* taken) {
    // Yields an after-input for the named variable. Both captures are pointers to string literals,
    // which outlive declare(), so copying the pointers is enough.
    return [var, taken](DialogRun& run) {
      LAOBJ* list = run.get(var);
      // No list handed back means nothing to take: the table stays as it is and no build is marked
      // as due.
      if (lisp::is_nil(list)) return;
      // A named local, so that it lives until the handler returns and covers both the table update
      // and the preview. Written as an unnamed temporary it would end at once, and the messages
      // would lose its words.
      WrittenRows written(taken);
      // The table is filled first, because the feedback, the preview and the length shown
      // afterwards are to reflect the new rows.
      kcall("UPDATE-TABLE-WITH-POINTS-RAD-LIST", {list});
      kcall("KRO-UPDATE-CABLE-FEEDBACK", {kw("UPDATE-SHAPE"), lisp::nil()});
      kcall("KRO-PREVIEW-SHAPE");
      md::need_cable_build(run, true);
      md::update_len_display(run);
    };
  };
  // The export's after-input is empty, unlike those of import and merge: it takes no rows into the
  // table and marks no build as due.
  add_call(
      d, "call_export_points", "rigid_cable_export_curve",
      [](DialogRun& run) {
        // The part being edited, or the name a new cable's part is to take.
        return lisp::Ref(lisp::list({kw("EXPORT-ROWS"), rows_selected(), kw("CABLE-PART"), run.get("cable_part")}));
      },
      [](DialogRun&) {});
  add_call(
      d, "call_import_points", "rigid_cable_import_curve",
      [](DialogRun&) {
        return lisp::Ref(lisp::list({kw("EXPORT-ROWS"), rows_selected()}));
      },
      merged("call_import_points", "The imported curve was taken into the points table"));
  add_call(
      d, "call_merge_points", "rigid_cable_merge_curve",
      [](DialogRun&) {
        return lisp::Ref(lisp::list({kw("MERGE-ROWS"), rows_selected()}));
      },
      merged("call_merge_points", "The merged curve was taken into the points table"));
  add_call(
      d, "call_edit_point", "rigid_cable_edit_point",
      [](DialogRun& run) {
        LAOBJ* edit = run.local("3d-copilot-edit");
        // Which rows the editor gets: those noted in 3d-copilot-edit if there are some, otherwise
        // the panel's selection. The sub-dialog is given a list in each case, so a noted 3 becomes
        // (3), a noted (2 4) is passed as it is, and nil falls back to the selected rows.
        LAOBJ* rows = lisp::is_nil(edit) ? rows_selected() : (lisp::is_cons(edit) ? edit : lisp::list({edit}));
        // Cleared once it has been used; left standing, the next edit would open the old row again
        // instead of the rows then selected.
        run.set_local("3d-copilot-edit", lisp::nil());
        return lisp::Ref(lisp::list({kw("EDIT_ROW"), rows}));
      },
      [](DialogRun& run) {
        md::update_len_display(run);
        md::need_cable_build(run, true);
      });
  add_call(
      d, "call_edit_i_point", "rigid_cable_edit_i_point",
      [](DialogRun& run) {
        return lisp::Ref(lisp::list({kw("EDIT-I-POINT"), run.local("3d-copilot-i-edit")}));
      },
      [](DialogRun& run) {
        md::update_len_display(run);
        md::need_cable_build(run, true);
        run.set_local("3d-copilot-i-edit", lisp::nil());
      });
  // The interpolation-point editor leaves the points panel usable.
  d.vars.back().before_entry = nullptr;
  // Goes together with the before_entry removed above: without a lock at entry there is nothing to
  // release on cancel. The next_fn from add_call is replaced below for the same reason, as it
  // would switch the panel on.
  d.vars.back().on_cancel = nullptr;
  d.vars.back().next_fn = [](DialogRun& run, Ending) {
    // Cleared here as well as in the after-input, because next_fn is also given endings other than
    // accepted, and a point left noted would be offered to the next edit.
    run.set_local("3d-copilot-i-edit", lisp::nil());
    return std::string("points");
  };

  VarDecl& cable_points = add(d, "cable_points", UiType::invisible, ValueType::keyword, "Cable_Points");
  cable_points.prompt = "Enter a points table command, such as :delete, :clear or :edit";
  // With free keywords taken, judging the command falls to check_cable_points. The size question
  // below relies on this field too: it types :CABLE_POINTS :convert-to-polyline into the input
  // buffer.
  cable_points.keyword_takes_any = true;
  cable_points.check = md::check_cable_points;
  cable_points.after_input = md::after_cable_points;
  cable_points.next = "points";

  VarDecl& part = add(d, "cable_part", UiType::toggle_data, ValueType::part_assembly, "Part");
  part.prompt = "Select a Cable Part or enter a new name";
  part.input.kind = InputKind::select;
  part.input.selection = {"part_assembly"};
  // The value can thus be a picked item or a string, which is why the handlers here test
  // is_sel_item before treating it as a part.
  part.input.accept_string = true;
  part.input.typed_point = point_refused_in_main_dialog("the cable's part, picked or named in quotes", true);
  part.check = md::check_cable_part;
  part.unconverted = true;
  part.size = "third";
  part.next = "points";
  // Point input and the component list take the cable part out of the viewports. It is put back
  // before this input starts, so that it can be seen and picked.
  part.before_entry = [](DialogRun&) {
    LAOBJ* p = kcall("GET-KRO-CABLE-VAR-PART");
    if (is_sel_item(p)) kcall("KRO-ADD-PART-TO-DRAWLIST", {p});
  };
  part.confirm = Confirmation{};
  part.confirm->kind = Confirmation::Kind::triple_choice;
  // An option typed as the answer is not acted on, as at the dialog's other
  // questions: the cable part stays and point input follows.
  part.confirm->on_keyword = Confirmation::OnKeyword::next_variable;
  part.confirm->message = "Do you want to use the existing data to start the new cable or clear the data";
  part.confirm->question = "";
  part.confirm->answers =
      "Answer :yes (Keep) to start the new cable from the data in the dialog, :other (Clear) to start it with that "
      "data cleared, or :no (Cancel) to enter another cable part";
  // Makes the handler for two of the three answers: yes stores true in
  // *KRO-USE-PREVIOUS-CABLEDATA*, other stores false, and both mark a build as due. No has no
  // handler here, so it changes neither.
  auto keep = [](bool on) {
    return [on](DialogRun& run) {
      lisp::set_symbol_value(ksym("*KRO-USE-PREVIOUS-CABLEDATA*"), frame::boolean(on));
      md::need_cable_build(run, true);
    };
  };
  part.confirm->on_yes = keep(true);
  part.confirm->on_other = keep(false);
  part.after_input = md::after_cable_part;
  // Three cases: a part shows its path name, nil shows an empty field, and a typed name is shown
  // as it is.
  part.display = [](DialogRun&, LAOBJ* value) -> lisp::Ref {
    if (is_sel_item(value)) return lisp::Ref(host_call("HOST-INQ-OBJ-PATHNAME", {value}));
    return lisp::Ref(lisp::is_nil(value) ? lisp::string("") : value);
  };
  // In mini-toolbar mode the dialog's window is hidden again when the part input is left; with the
  // mode off it stays where it is.
  part.hide_tool = [] {
    if (frame::truthy(kvalue("*KRO-MTBAR-MODE*")))
      host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("RIGID_CABLE"), kw("IGNOREPIN"), lisp::t()});
  };

  d.add("title-3", UiType::separator, ValueType::none).title = "Title-3";
  // The creator, date and revision fields share after_part_data and pass their own name to tell it
  // which one changed. The part number has a check and an after-input of its own.
  text_var(d, "creator", "Creator", "Specify Your Name", [](DialogRun& run) { md::after_part_data(run, "creator"); });
  d.vars.back().size = "third";
  text_var(d, "create_date", "Date", "Specify option", [](DialogRun& run) { md::after_part_data(run, "create_date"); });
  d.vars.back().size = "third";
  text_var(d, "part_number", "Part #", "Specify the Part Number.", md::after_part_number);
  d.vars.back().check = md::check_part_number;
  d.vars.back().size = "third";
  text_var(d, "part_rev", "Revision", "Specify the Revision String.",
           [](DialogRun& run) { md::after_part_data(run, "part_rev"); });
  d.vars.back().size = "half";

  VarDecl& dia = add(d, "cable_dia_vals", UiType::toggle_data, ValueType::string, "Shape - Size");
  dia.prompt = "Specify the Cable Shape and size";
  dia.size = "half";
  dia.next = "points";
  dia.dynamic_enable = dia.dynamic_optional = true;
  dia.check = [](DialogRun& run, LAOBJ* value) {
    // The size before this one, for a conversion that fails.
    run.set_local("prev_cable_dia", run.local("cable_dia"));
    // While the check runs the field still holds the old text, the new one being in value. It has
    // to be saved here, because the conversion question puts it back if the path cannot be
    // converted.
    run.set_local("prev_cable_dia_vals", run.get("cable_dia_vals"));
    // Stands for a size that needs no conversion; answering yes to the question below replaces it
    // with the result of the verification.
    run.set_local("cable_dia_after_input", lisp::t());
    return md::check_cable_data(run, value);
  };
  dia.confirm = Confirmation{};
  dia.confirm->message =
      "The new shape only supports linear segments, but the current cable has splines/arcs.  Select Continue to "
      "convert path to polyline approximations";
  dia.confirm->question = "";
  dia.confirm->on_keyword = Confirmation::OnKeyword::next_variable;
  dia.confirm->on_yes = [](DialogRun& run) {
    // Verifies only, without converting. On success the conversion itself is queued as typed input
    // and carried out later by the cable_points variable; on failure the field goes back to the
    // text saved by the check.
    LAOBJ* ok = kcall("CONVERT-PATH-TO-POLYLINE", {kw("VERIFY-ONLY"), lisp::t()});
    run.set_local("cable_dia_after_input", ok);
    if (frame::truthy(ok))
      host_call("HOST-PUT-BUFFER", {lisp::string(" :CABLE_POINTS :convert-to-polyline")});
    else
      run.set("cable_dia_vals", run.local("prev_cable_dia_vals"));
  };
  // A size answered no, or a size input left without one, keeps the cable's
  // shape: a shape picked meanwhile in the shape panel is put back.
  auto keep_shape = [](DialogRun& run) {
    // The first element of what EXTRACT-CABLE-DIA returns is taken as the shape's uid. It is set
    // again only if it is a string and differs from the current one: with A in the local and B
    // picked in the panel, A is restored; with A still current nothing is called.
    LAOBJ* uid = lisp::car(kcall("EXTRACT-CABLE-DIA", {run.local("cable_dia")}));
    if (lisp::is_string(uid) && !lisp::equal(uid, shape_uid())) kcall("KRO-SET-SHAPE", {uid});
  };
  dia.confirm->on_no = [keep_shape](DialogRun& run) {
    // Dropped before the shape is put back, so that the parameters waiting for the refused shape
    // are not left for a later input.
    run.set_local("pending-shape-params", lisp::nil());
    keep_shape(run);
  };
  dia.on_cancel = keep_shape;
  dia.after_input = md::after_cable_dia_vals;
  dia.show_tool = [] { kcall_if_defined("SHOW-SHAPE-TABLE"); };
  dia.hide_tool = [] { kcall_if_defined("KRO-HIDE-SHAPE-TABLE"); };

  VarDecl& rad = add(d, "bend_rad", UiType::toggle_data, ValueType::length, "Bend Radius");
  rad.prompt = "Specify the Bend Radius";
  rad.size = "half";
  rad.next = "points";
  rad.dynamic_enable = rad.dynamic_optional = true;
  rad.check = md::check_bend_radius;
  rad.after_input = md::after_bend_rad;
  rad.show_tool = show_bend_tool;
  rad.hide_tool = [] { kcall_if_defined("HIDE-BEND-TABLE", {shape_uid(), kw("IGNOREPIN"), lisp::t()}); };

  for (const char* conn : {"conn1", "conn2"}) {
    // The fifth character tells the ends apart: "conn1"[4] is '1' and "conn2"[4] is '2'. A name
    // added to this loop must keep its digit in that place. The key points to a literal, so the
    // handlers may hold it after the loop has ended.
    bool first = conn[4] == '1';
    const char* key = first ? "CONN1" : "CONN2";
    VarDecl& c = add(d, conn, UiType::indicator_toggle_data, ValueType::string, first ? "Conn. 1" : "Conn. 2");
    c.prompt = first ? "Specify the connector for end #1." : "Specify the Connector for end #2.";
    c.indicator = true;
    c.size = "half";
    c.next = "points";
    c.dynamic_enable = c.dynamic_optional = true;
    c.check = [key](DialogRun& run, LAOBJ* value) { return md::check_conn(run, value, key); };
    c.confirm = Confirmation{};
    // Read at the moment the question is asked, so the text must be in confirmation_mesg by then.
    // The insert_point and points questions use the same local.
    c.confirm->message_fn = [](DialogRun& run) { return lisp::princ(run.local("confirmation_mesg")); };
    c.confirm->question = "";
    c.confirm->on_keyword = Confirmation::OnKeyword::next_variable;
    c.after_input = [key](DialogRun& run) { md::after_conn(run, key); };
    c.show_tool = [] { kcall_if_defined("SHOW-CONNECTOR-TABLE", {shape_uid()}); };
    c.hide_tool = [] {
      // The table's name is generated from the shape, so without a shape there is no table to
      // hide. The result of the call is not looked at, so a hide that does not succeed goes
      // unnoticed here.
      if (frame::truthy(shape_uid()))
        lisp::call(oli("HOST-HIDE-DISPLAY-TABLE"),
                   {kcall("GENERATE-TABLE-NAME", {shape_uid()}), kw("IGNOREPIN"), lisp::t()});
    };
  }

  VarDecl& material = add(d, "cable_material", UiType::range, ValueType::string, "Cable Mat'l");
  // One empty entry holds the place until the run supplies the real choices.
  material.range = {{"", ""}};
  material.range_set_at_run_time = true;
  material.prompt = "Specify the material of the Cable";
  material.next_fn = [](DialogRun& run, Ending) { return md::check_component(run); };
  material.size = "half";
  material.dynamic_visible = material.dynamic_enable = material.dynamic_optional = true;
  // The material the field showed before this input, for the after-input.
  material.check = [](DialogRun& run, LAOBJ*) {
    run.set_local("prev_cable_material", run.get("cable_material"));
    return CheckResult::ok();
  };
  material.after_input = md::after_cable_material;

  VarDecl& length_mode = add(d, "length_mode", UiType::push_action, ValueType::none, "Electrical Length Mode");
  length_mode.dynamic_title = true;
  length_mode.size = "half";
  length_mode.push = [](DialogRun& run) {
    // Passes the opposite of the present mode, so each press switches over: with the physical
    // length mode on, false is set, and the other way round. A push action is given no next
    // variable in its declaration, so point input is named here.
    md::set_phy_len_mode(run, !frame::truthy(kcall("KRO-PHY-LEN-MODE")));
    run.set_next_variable("points");
  };

  VarDecl& total = add(d, "tot_length", UiType::invisible, ValueType::display_only, "Cable Length");
  // This field is invisible; the length is seen in ref_cable, which displays the same text. That
  // field is refreshed here, or it would go on showing the old length.
  total.after_input = [](DialogRun& run) {
    run.value_to_gui("ref_cable");
    set_cable_var(kw("TOT_LENGTH"), run.get("tot_length"));
  };
  total.display = [](DialogRun& run, LAOBJ*) { return lisp::Ref(lisp::string(md::display_len_value(run))); };

  VarDecl& ref = add(d, "ref_cable", UiType::toggle_data, ValueType::part_assembly, "Cable Length");
  ref.input.kind = InputKind::select;
  ref.input.selection = {"part_assembly"};
  ref.prompt = "Select part cable to compare or to reset select this cable";
  ref.input.typed_point = point_refused_in_main_dialog("a cable to compare the length with, picked or named in quotes");
  ref.check = md::check_ref_cable;
  ref.after_input = md::after_ref_cable;
  ref.dynamic_title = ref.dynamic_optional = true;
  ref.size = "half";
  // The value is ignored on purpose of display: the field takes a part to compare with but shows
  // the length text, never the part's name.
  ref.display = [](DialogRun& run, LAOBJ*) { return lisp::Ref(lisp::string(md::display_len_value(run))); };

  d.add("read_cable_data_label", UiType::subtitle, ValueType::none).title = "Read Cable Data";
  VarDecl& bnd = add(d, "bnd_file", UiType::toggle_data, ValueType::filename, "BND File");
  bnd.unconverted = true;
  bnd.size = "half";
  bnd.next = "points";
  bnd.dynamic_enable = bnd.dynamic_optional = true;
  bnd.after_input = [](DialogRun& run) {
    // The file input's value is a list with the file in front, hence the car. Reading replaces
    // cable data, so a build is marked as due afterwards.
    kcall_if_defined("READ-BND", {lisp::car(run.get("bnd_file"))});
    md::need_cable_build(run, true);
  };

  d.add("cable_points_label", UiType::subtitle, ValueType::none).title = "Cable Points";
  VarDecl& ins = add(d, "insert_point", UiType::toggle_data, ValueType::point_3d, "Insert_Point");
  ins.prompt = "Enter the point to insert above the selected row";
  ins.dynamic_visible = ins.dynamic_optional = true;
  ins.size = "half";
  ins.next = "points";
  ins.check = md::check_point_to_insert;
  ins.confirm = Confirmation{};
  ins.confirm->message_fn = [](DialogRun& run) { return lisp::princ(run.local("confirmation_mesg")); };
  ins.confirm->question = "";
  // An option typed as the answer is not acted on: point input follows.
  ins.confirm->on_keyword = Confirmation::OnKeyword::next_variable;
  // No asks for the point again with the rows still selected; an option
  // typed or pressed instead leaves them selected for point input.
  ins.confirm->on_no = [](DialogRun& run) { run.set_local("asked", lisp::nil()); };
  // Does what next alone would do, and settles the selected rows first. It is needed besides
  // on_no, because an option typed as the answer moves on without a no.
  ins.next_fn = [](DialogRun& run, Ending) {
    md::keep_asked_rows(run);
    return std::string("points");
  };
  ins.after_input = md::after_insert_point;
  VarDecl& ins_i =
      add(d, "insert_interpolation_point", UiType::toggle_data, ValueType::point_3d, "Insert_Interpolation_Point");
  ins_i.prompt = "Enter a point on a spline segment to add it there as an interpolation point";
  ins_i.dynamic_visible = ins_i.dynamic_optional = true;
  ins_i.size = "half";
  ins_i.next = "points";
  ins_i.check = md::check_insert_i_point;
  ins_i.after_input = md::after_insert_i_point;

  VarDecl& points = add(d, "points", UiType::toggle_data, ValueType::measure_point, "Points");
  points.field_type = "list";
  // Worked out on each showing rather than fixed at declaration, since the mini-toolbar toggle can
  // change the mode during a run.
  points.prompt_fn = [](DialogRun&) {
    return std::string(frame::truthy(kvalue("*KRO-MTBAR-MODE*"))
                           ? "Select 3D points to add to cable or pick on existing path to modify cable"
                           : "Select 3D points to append to the table. Insert above a point by first selecting its "
                             "row.");
  };
  points.input.kind = InputKind::point;
  points.input.ref_variable = "points";
  points.size = "half";
  points.dynamic_enable = points.dynamic_optional = true;
  points.check = md::check_add_point;
  points.confirm = Confirmation{};
  points.confirm->message_fn = [](DialogRun& run) { return lisp::princ(run.local("confirmation_mesg")); };
  points.confirm->question = "";
  // An option typed as the answer is not acted on: the point is not added
  // and point input goes on.
  points.confirm->on_keyword = Confirmation::OnKeyword::next_variable;
  points.confirm->on_no = md::keep_asked_rows;
  points.before_entry = md::start_point_input;
  points.after_input = md::after_points;
  points.next_fn = [](DialogRun& run, Ending ending) {
    md::keep_asked_rows(run);
    // After an accepted point, input normally goes on with the next one, so the markers and live
    // feedback stay up. Another ending takes them down, after the asked-about rows are settled and
    // before the next input is chosen.
    if (ending != Ending::accepted) md::end_point_input(run);
    return md::check_component(run);
  };
  points.on_cancel = md::end_point_input;
  points.show_tool = [] {
    // With the panel hidden in mini-toolbar mode, the table waits for the
    // mini toolbar's button; the cable part leaves the viewports either way.
    if (!frame::truthy(kvalue("*KRO-MTBAR-MODE*")) ||
        frame::truthy(lisp::call(oli("HOST-CONTROL-VISIBLE-P"), {lisp::string("RIGID_CABLE-DS")}).value()))
      kcall_if_defined("SHOW-CABLE-POINTS-TABLE");
    remove_cable_from_drawlist();
  };
  // Nothing is put away when point input is left, so the points table stays up while other fields
  // are filled in.
  points.hide_tool = [] {};

  d.add("build_label", UiType::subtitle, ValueType::none).title = "Build";
  VarDecl& method = add(d, "build_method", UiType::range, ValueType::keyword, "Method");
  method.range = {{"part", "AsPart"}, {"assy", "AsAssy"}};
  method.size = "half";
  // The build method is no path input: the top prompt follows it.
  method.next_fn = [](DialogRun&, Ending) { return std::string(); };
  method.dynamic_enable = method.dynamic_optional = true;
  method.after_input = md::after_build_method;

  VarDecl& build = add(d, "build_cbl", UiType::push_action, ValueType::none, "Build Cable");
  build.size = "half";
  build.dynamic_enable = build.dynamic_optional = true;
  build.push = md::push_build_cable;

  VarDecl& write = add(d, "write_bnd", UiType::toggle_data, ValueType::filename, "Write BND");
  write.unconverted = true;
  write.size = "half";
  write.next = "points";
  write.dynamic_visible = write.dynamic_enable = write.dynamic_optional = true;
  // The field shows the file's name, whatever form the file input gave.
  write.display = [](DialogRun&, LAOBJ* value) {
    // Strips lists until something that is no list remains: (("a.bnd")) and ("a.bnd") both show
    // a.bnd. If what remains is not a string, the field is shown empty.
    LAOBJ* name = value;
    while (lisp::is_cons(name)) name = lisp::car(name);
    return lisp::Ref(lisp::is_string(name) ? name : lisp::string(""));
  };
  write.after_input = [](DialogRun& run) {
    // The violated rules are shown before the file is written, but the result is not used: the
    // file is written whether there are violations or not.
    kcall("KRO-DISPLAY-VIOLATED-DESIGN-RULES");
    kcall_if_defined("WRITE-BND-FILE", {lisp::car(run.get("write_bnd"))});
  };

  VarDecl& exp = add(d, "col_rot_exp", UiType::expand_shrink, ValueType::none, "Add'l Parameters");
  exp.group = {"components", "cable_col", "conn1_col", "conn1_rot", "conn2_col", "conn2_rot", "shape_rot"};
  exp.size = "half";
  exp.dynamic_enable = true;
  exp.push = [](DialogRun& run) {
    // The 0 is not what the user sees: the display function below counts the table's rows, so
    // refreshing the field shows the current number even though the stored value is 0.
    run.set("components", lisp::integer(0));
    run.value_to_gui("components");
    md::update_cable_matl_var(run);
  };

  VarDecl& comps = add(d, "components", UiType::toggle_data, ValueType::integer, "Components");
  comps.field_type = "info";  // a count shown, entered through the component dialog
  comps.prompt = "add a component or Select a one to modify";
  comps.size = "half";
  // The field follows itself, so component input goes on until the user turns to another option.
  comps.next = "components";
  comps.dynamic_enable = comps.dynamic_optional = comps.dynamic_visible = true;
  // The field counts the components listed: a typed count beyond the list,
  // or below nothing, is refused; the list itself is changed in the
  // component dialog.
  comps.check = [](DialogRun&, LAOBJ* value) {
    LAOBJ* rows = kcall("KRO-NUM-TABLE-ROWS", {kw("TABLE"), kvalue("*KRO-COMPS-TABLE*")});
    long long listed = lisp::is_integer(rows) ? lisp::to_integer(rows) : 0;
    // A value that is no integer becomes -1 and so fails the range test with the rest. With 3
    // components listed, 0 to 3 pass, while 4, -2 and nil are refused; with no count available the
    // list is taken as empty and 0 alone passes.
    long long n = lisp::is_integer(value) ? lisp::to_integer(value) : -1;
    if (n >= 0 && n <= listed) return CheckResult::ok();
    return CheckResult::error("Components must be a whole number from 0 to " + std::to_string(listed) +
                              ", the number of components listed; add or remove components with the component "
                              "dialog");
  };
  comps.after_input = [](DialogRun& run, bool without_feedback) {
    // A nil count is turned into 0 and the field refreshed, except when the handler is called
    // without feedback, where the value is left alone.
    if (!without_feedback && lisp::is_nil(run.get("components"))) {
      run.set("components", lisp::integer(0));
      run.value_to_gui("components");
    }
  };
  comps.show_tool = [] {
    kcall_if_defined("SHOW-CABLE-COMPS-TABLE");
    remove_cable_from_drawlist();
  };
  comps.hide_tool = [] {
    kcall("KRO-DELETE-FEEDBACK", {kw("FEEDBACK-TYPE"), kw("PT-FEEDBACK-COMP")});
    host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("KRO-COMPS"), kw("IGNOREPIN"), lisp::t()});
  };
  comps.display = [](DialogRun&, LAOBJ*) -> lisp::Ref {
    // Counts the rows rather than using the stored value: 3 rows read "3 Defined", and none leaves
    // the field empty.
    LAOBJ* n = kcall("KRO-NUM-TABLE-ROWS", {kw("TABLE"), kvalue("*KRO-COMPS-TABLE*")});
    if (!lisp::is_integer(n) || lisp::to_integer(n) == 0) return lisp::Ref(lisp::string(""));
    return lisp::Ref(format("~A Defined", {n}));
  };

  VarDecl& comp_edit = add(d, "comp_edit", UiType::invisible, ValueType::list, "Comp_Edit");
  comp_edit.input.kind = InputKind::subdialog;
  comp_edit.input.subdialog = "rigid_cable_edit_comp";
  comp_edit.input.ref_variable = "components";
  comp_edit.after_input = [](DialogRun& run) { md::need_cable_build(run, true); };
  // Although the sub-dialog belongs to the components field, point input follows it and not
  // another component.
  comp_edit.next_fn = [](DialogRun&, Ending) { return std::string("points"); };

  // The helper captures d by reference because it is used only inside declare(). The after-input
  // it stores runs later, so that one copies the name, a pointer to a literal.
  auto colour = [&](const char* name, const char* title, const char* prompt) {
    VarDecl& c = add(d, name, UiType::toggle_data, ValueType::rgb_color, title);
    c.prompt = prompt;
    c.input.kind = InputKind::rgb_color;
    c.size = "half";
    c.next_fn = [](DialogRun& run, Ending) { return md::check_component(run); };
    c.dynamic_enable = c.dynamic_optional = c.dynamic_visible = true;
    c.after_input = [name](DialogRun& run) { md::after_colour(run, name); };
  };
  auto angle = [&](const char* name, const char* title, const char* prompt) {
    VarDecl& a = add(d, name, UiType::toggle_data, ValueType::angle, title);
    a.prompt = prompt;
    a.size = "half";
    a.next_fn = [](DialogRun& run, Ending ending) {
      // An accepted angle leads on as a point does; another ending returns an empty name, which
      // leads to the top prompt. The colour fields make no such difference.
      return ending == Ending::accepted ? md::check_component(run) : std::string();
    };
    // The field takes only an angle the stored cable keeps.
    a.check = [](DialogRun&, LAOBJ* value) {
      std::string why = stored_record::angle_field_problem(value);
      return why.empty() ? CheckResult::ok() : CheckResult::error(why);
    };
    a.dynamic_enable = a.dynamic_optional = a.dynamic_visible = true;
    // Wrapped in std::ref because a lambda with a deduced return type would otherwise return a
    // copy, and the after-input set by the callers would be lost with it.
    return std::ref(a);
  };
  colour("cable_col", "Cable Color", "Specify the Color of the Cable");
  colour("conn1_col", "Conn1 Color", "Specify Color for Connector #1");
  VarDecl& conn1_rot = angle("conn1_rot", "Conn1 Angle", "Specify Rotation Angle for Connector #1");
  conn1_rot.after_input = [](DialogRun& run) { md::after_conn_rot(run, "CONN1_ROT"); };
  colour("conn2_col", "Conn2 Color", "Specify Color for Connector #2");
  VarDecl& conn2_rot = angle("conn2_rot", "Conn2 Angle", "Specify Rotation Angle for Connector #2");
  conn2_rot.after_input = [](DialogRun& run) { md::after_conn_rot(run, "CONN2_ROT"); };
  angle("shape_rot", "Shape Angle", "Specify Rotation Angle for current shape").get().after_input = md::after_shape_rot;

  toggle_var(d, "copilot_autodir", "AutoDir", [](DialogRun& run) {
    bool on = frame::truthy(run.get("copilot_autodir"));
    LAOBJ* x = frame::call(oli("MAKE-GPNT3D"),
                           {kw("X"), lisp::integer(1), kw("Y"), lisp::integer(0), kw("Z"), lisp::integer(0)});
    // Holds the first vector while the call for the second one runs.
    lisp::Ref xr(x);
    LAOBJ* y = frame::call(oli("MAKE-GPNT3D"),
                           {kw("X"), lisp::integer(0), kw("Y"), lisp::integer(1), kw("Z"), lisp::integer(0)});
    // On clears both directions with nil; off fixes them to the X axis (1, 0, 0) and the Y axis
    // (0, 1, 0).
    kcall("KRO-DEFINE-COPILOT-DIRS",
          {kw("FIRST-DIR"), on ? lisp::nil() : xr.get(), kw("SECOND-DIR"), on ? lisp::nil() : y});
  });
  d.vars.back().prompt = "Specify global copilot mode";
  toggle_var(d, "cable_feedback", "CableFdbk", [](DialogRun& run) {
    lisp::set_symbol_value(ksym("*KRO-DISPLAY-CABLE-PATH-ONLY*"), run.get("cable_feedback"));
    LAOBJ* part = run.get("cable_part");
    // Switched off, the built cable is to be seen again, so the part is put back into the
    // viewports, provided the field holds a real part and not just a name or nil.
    if (lisp::is_nil(run.get("cable_feedback")) && is_sel_item(part)) kcall("KRO-ADD-PART-TO-DRAWLIST", {part});
  });
  d.vars.back().prompt = "Show only the cable's path while editing (on), or the built cable as well (off)";
  d.vars.back().last_row_entry = true;
  // Index 1 is check_rules, the second variable added. A variable inserted before it would take
  // over this setting unnoticed.
  d.vars[1].last_row_entry = true;

  d.start = [](DialogRun& run) {
    // The order matters: the locals are emptied first, init_action then gives them their values,
    // and what the dialog holds is noted only after that. Clearing later would wipe the initial
    // values, and noting earlier would compare the endings with a dialog not yet set up.
    for (const char* local : kLocals) run.set_local(local, lisp::nil());
    // Rows kept selected for a point of an earlier run are no rows of this one.
    set_kro_var(kw("HIGHLIGHT-POINT"), lisp::nil());
    md::init_action(run);
    // What the dialog holds as it starts is what its endings weigh against.
    md::note_held_as_kept(run);
    // A method typed that is no choice leads to the top prompt.
    run.set_range("build_method", lisp::list({lisp::list({kw("PART"), kw("LABEL"), lisp::string("AsPart")}),
                                              lisp::list({kw("ASSY"), kw("LABEL"), lisp::string("AsAssy")})}));
    // With a cable part at hand the run begins with point input; without one the part has to be
    // given first.
    run.set_next_variable(frame::truthy(run.get("cable_part")) ? "points" : "cable_part");
  };
  d.ok_precondition = [](DialogRun& run) {
    // A refused OK goes back to point input, or to the cable part while
    // there is none to enter points for.
    run.set_next_variable(run.enabled("points") ? "points" : "cable_part");
    // The checks are made in turn and the first refusal is the one reported. This one is told
    // whether a build is still due, as NEED_BUILD has it.
    CheckResult missing = md::check_buildable(run, frame::truthy(get_cable_var(kw("NEED_BUILD"))));
    if (!missing.is("OK")) return missing;
    if (CheckResult unmended = md::check_stored_size_mended(run); !unmended.is("OK")) return unmended;
    return CheckResult::with_status(kw("DEFAULT"));
  };
  d.before_input = md::held_items_present;
  d.ok_action = md::do_it;
  d.cancel_action = md::cancel_it;
  d.cleanup = md::shared_cleanup;
  d.ended_by_command = md::ended_by_command;
  d.on_exception = [](DialogRun& run) {
    // An error can break off a sub-dialog before its next_fn or on_cancel has run. The panel lock,
    // the noted row and the point feedback are therefore all undone here, so that the dialog can
    // be used further.
    md::enable_pt_ds(true);
    run.set_local("3d-copilot-edit", lisp::nil());
    md::end_point_input(run);
  };
  md::attach_commands(d);
  // The declaration is moved away here, so commands and settings must be attached before this
  // line; d must not be used after it.
  declare_dialog(std::move(d));
  md::answer_caller_builds();
}

}  // namespace

void declare_rigid_cable() { declare(); }

}  // namespace cables
