// The test dialogs (see test_dialogs.h): declarations as a dialog of the
// system writes them, against the engine's C++ declaration interface.
#include "tests/host/dialogs/test_dialogs.h"

#include <cmath>

#include "host/dialogs/input_functions.h"
#include "host/dialogs/panel.h"
#include "host/geometry/points.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/message_log.h"
#include "host/tables/units.h"

namespace dialog_tests {

using namespace host::dialogs;

namespace {

// The dialogs built in this unnamed namespace and the Lisp variables their callbacks read belong
// to this package. declare_all makes it first, with DT in the second argument, which is why
// comments below write dt:: for its variables.
constexpr const char* kPackage = "DIALOG-TESTS";

// The callbacks report through the message log, so the lines there give the order in which the
// engine ran the steps.
void output(const std::string& text) { host::message_log().add(host::MessageKind::output, text); }

// Turns a variable's current value into text for the output lines. The declared type decides
// first, because a stored length or angle is a bare number that needs converting to user units.
// Points are recognised by the value itself, and the rest goes to display_text.
std::string shown(DialogRun& run, const std::string& var) {
  const VarDecl* v = run.decl().find(var);
  LAOBJ* value = run.get(var);
  // The real test keeps an unset length out of the conversion: nil falls through to display_text.
  // The check on v covers a name the declaration does not have.
  if (v && v->type == ValueType::length && lisp::is_real(value))
    return format_number(host::units().length_to_user(lisp::to_double(value)));
  if (v && v->type == ValueType::angle && lisp::is_real(value))
    return format_number(host::units().angle_to_user(lisp::to_double(value)));
  // Taken by value and not by declared type, so points and vectors share this path, and each
  // coordinate is converted as a length.
  if (host::is_point(value)) {
    host::Point3 p = host::point_of(value, "test");
    return format_number(host::units().length_to_user(p[0])) + "," + format_number(host::units().length_to_user(p[1])) +
           "," + format_number(host::units().length_to_user(p[2]));
  }
  // The hint makes display_text treat the value as a boolean. Without it a nil from a boolean
  // field could not be told from an unset value of another type.
  return display_text(value,
                      v && (v->type == ValueType::boolean || v->type == ValueType::grouped_boolean) ? "boolean" : "");
}

// Joins the displayed elements with single spaces inside parentheses, so the empty list gives ().
// The space depends on the text so far, not on the element's position: a first element that
// displays as nothing brings no space after it.
std::string display_list(LAOBJ* list) {
  std::string out;
  for (const lisp::Ref& x : lisp::to_vector(list)) out += (out.empty() ? "" : " ") + display_text(x, "");
  return "(" + out + ")";
}

// An interrupt dialog with one vector field, which also names itself as its reference variable.
// Its OK step logs the vector in user units but returns the stored one, so a caller gets the
// unconverted value.
void declare_offset_point() {
  DialogDecl d;
  d.name = "tst_offset_point";
  d.package = kPackage;
  d.kind = DialogKind::interrupt;
  d.help_page = "user-manual.html#offset_points";
  VarDecl& v = d.add("offset_pnt", UiType::toggle_data, ValueType::measure_vector);
  v.input.kind = InputKind::vector;
  v.input.ref_variable = "offset_pnt";
  v.prompt = "Enter the offset vector";
  v.long_name = "Offset";
  v.must = true;
  v.dynamic_optional = true;
  d.ok_action = [](DialogRun& run) {
    output("Offset by " + shown(run, "offset_pnt"));
    return lisp::Ref(run.get("offset_pnt"));
  };
  // The declaration is moved away here, so d and the VarDecl references taken from it must not be
  // used after this call.
  declare_dialog(std::move(d));
}

// Covers the plain value fields: checks, confirmations, initial values, a derived display, push
// actions and an exclusive pair. Each VarDecl reference is finished with before the next add; keep
// to that order when adding fields, so that nothing rests on earlier references staying valid.
void declare_values() {
  DialogDecl d;
  d.name = "tst_values";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  d.title = "Value Test";
  d.top_prompt = "Select a value option or click OK";
  // Both names are grouped booleans declared below. Only mode_a has an initial value of true, so
  // the pair starts with one of them on.
  d.exclusion = {"mode_a", "mode_b"};
  // Lets a test refuse the start from outside: a non-nil *REFUSE-START* is handed back as the
  // message of an ERROR status. An unbound variable counts the same as nil, which is why boundp is
  // asked before the value is read.
  d.precondition = [](DialogRun&) {
    LAOBJ* refuse = lisp::symbol("*REFUSE-START*", kPackage);
    if (lisp::boundp(refuse) && !lisp::is_nil(lisp::symbol_value(refuse)))
      return CheckResult::with_status(lisp::keyword("ERROR"), lisp::symbol_value(refuse));
    return CheckResult::ok();
  };

  VarDecl& name = d.add("name", UiType::toggle_data, ValueType::string);
  name.prompt = "Enter the name";
  name.must = true;
  name.check = [](DialogRun&, LAOBJ* value) {
    return lisp::to_utf8(value).empty() ? CheckResult::error("The name must not be empty") : CheckResult::ok();
  };

  VarDecl& width = d.add("width", UiType::toggle_data, ValueType::length);
  width.prompt = "Enter the width";
  width.must = true;
  // The comparison is strict, so a width of 0 is refused as well as a negative one.
  width.check = [](DialogRun&, LAOBJ* value) {
    return lisp::to_double(value) > 0 ? CheckResult::ok() : CheckResult::error("The width must be positive");
  };
  width.dependants = {Dependant{"area"}};
  // Area has no input of its own; it is derived here. A stored width of 30 stores an area of 900,
  // still in internal units, and value_to_gui then sends it to the panel. The order matters, since
  // the panel should be given the new value.
  width.after_input = [](DialogRun& run) {
    double w = lisp::to_double(run.get("width"));
    run.set("area", lisp::real(w * w));
    run.value_to_gui("area");
  };
  width.next = "angle";

  VarDecl& angle = d.add("angle", UiType::toggle_data, ValueType::angle);
  angle.prompt = "Enter the angle";

  VarDecl& count = d.add("count", UiType::toggle_data, ValueType::integer);
  count.prompt = "Enter the number of copies";
  count.must = true;
  // The limit itself passes: 100 is taken at once and 101 asks first. Zero and negative counts are
  // not refused here.
  count.check = [](DialogRun&, LAOBJ* value) {
    return lisp::to_integer(value) > 100 ? CheckResult::confirm() : CheckResult::ok();
  };
  // The Confirmation has to exist before its members can be set through the arrow. The same pair
  // of steps comes back at the other fields that ask a question.
  count.confirm = Confirmation{};
  count.confirm->message = "Many copies take long";

  VarDecl& ratio = d.add("ratio", UiType::toggle_data, ValueType::number);
  ratio.prompt = "Enter the ratio";
  ratio.optional = true;
  ratio.dynamic_optional = true;
  ratio.dynamic_visible = true;
  // Ratio starts hidden and is listed in the group of the expand_shrink field more, which ties its
  // visibility to that field.
  ratio.visible = false;

  VarDecl& more = d.add("more", UiType::expand_shrink, ValueType::none);
  more.group = {"ratio"};

  VarDecl& speed = d.add("speed", UiType::range, ValueType::keyword);
  speed.prompt = "Choose the speed";
  speed.range = {{"fast", "Fast"}, {"slow", "Slow"}};
  // Gives speed a value from the start, the second entry of its range, so the OK line has a speed
  // even when the user chooses none.
  speed.initial = [](DialogRun&) { return lisp::Ref(lisp::keyword("SLOW")); };

  d.add("options", UiType::subtitle, ValueType::none);
  d.add("mirror", UiType::boolean, ValueType::boolean);
  VarDecl& mode_a = d.add("mode_a", UiType::toggle_data, ValueType::grouped_boolean);
  mode_a.initial = [](DialogRun&) { return lisp::Ref(lisp::t()); };
  d.add("mode_b", UiType::toggle_data, ValueType::grouped_boolean);
  d.add("sep_1", UiType::separator, ValueType::none);

  VarDecl& notes = d.add("notes", UiType::toggle_data, ValueType::list);
  notes.prompt = "Enter the notes list";

  VarDecl& level = d.add("level", UiType::scale, ValueType::scale);
  level.prompt = "Enter the level";
  level.pds = true;
  level.initial = [](DialogRun&) { return lisp::Ref(lisp::real(0.5)); };

  VarDecl& locked = d.add("locked", UiType::toggle_data, ValueType::string);
  locked.enabled = false;
  locked.dynamic_enable = true;

  VarDecl& area = d.add("area", UiType::label_text, ValueType::display_only);
  // The stored area is in squared internal units, so the length factor is applied twice. If one
  // internal unit is 0.1 user units, a stored 900 shows as 900 * 0.1 * 0.1 = 9. A value that is
  // not a real, such as nil after reset, shows as a dash.
  area.display = [](DialogRun& run, LAOBJ* value) -> lisp::Ref {
    if (!lisp::is_real(value)) return lisp::string("-");
    double u = host::units().length_to_user(1.0);
    return lisp::string(format_number(lisp::to_double(value) * u * u) + " sq " + host::units().length_name());
  };

  VarDecl& reset = d.add("reset", UiType::push_action, ValueType::none);
  // Area is cleared along with width because it was computed from it; otherwise an old area would
  // stand beside an empty width. Both values are set before either is sent to the panel.
  reset.push = [](DialogRun& run) {
    run.set("width", lisp::nil());
    run.set("area", lisp::nil());
    run.value_to_gui("width");
    run.value_to_gui("area");
  };

  // A push action asking before it acts.
  VarDecl& clear = d.add("clear", UiType::push_action, ValueType::none);
  // A push action has no value to check, so the second argument is ignored and the check looks at
  // name instead. With no name it refuses, so the question is put only when there is something to
  // delete.
  clear.check = [](DialogRun& run, LAOBJ*) {
    return lisp::is_nil(run.get("name")) ? CheckResult::error("Nothing to clear")
                                         : CheckResult::confirm("CONFIRM-DELETE");
  };
  clear.confirm = Confirmation{};
  clear.confirm->message = "Clearing deletes the name";
  clear.push = [](DialogRun& run) {
    run.set("name", lisp::nil());
    run.value_to_gui("name");
  };

  d.add("scratch", UiType::none, ValueType::none);

  // Notes goes through prin1 and not shown, so the line holds the list in its Lisp form, with
  // strings quoted. The name becomes the dialog's result.
  d.ok_action = [](DialogRun& run) {
    output("Values: name=" + shown(run, "name") + " width=" + shown(run, "width") + " angle=" + shown(run, "angle") +
           " count=" + shown(run, "count") + " speed=" + shown(run, "speed") + " mirror=" + shown(run, "mirror") +
           " mode_a=" + shown(run, "mode_a") + " mode_b=" + shown(run, "mode_b") + " level=" + shown(run, "level") +
           " notes=" + lisp::prin1(run.get("notes")));
    return lisp::Ref(run.get("name"));
  };
  d.cancel_action = [](DialogRun&) {
    output("Value Test cancelled");
    return lisp::Ref(lisp::t());
  };
  declare_dialog(std::move(d));
}

// The sub-dialog that the rows fields of tst_picks, tst_engine and tst_caller call. Rows come in
// 0-based through the start data but go out 1-based in the result, so callers must not feed a
// result back in as start data without subtracting one.
void declare_rows() {
  DialogDecl d;
  d.name = "tst_rows";
  d.package = kPackage;
  d.kind = DialogKind::subaction;
  d.title = "Choose Rows";
  d.top_prompt = "Choose the rows, then Accept";
  d.help_page = "user-manual.html#merge_curve";
  VarDecl& start = d.add("start_row", UiType::toggle_data, ValueType::integer);
  start.prompt = "Enter the start row";
  start.must = true;
  VarDecl& end = d.add("end_row", UiType::toggle_data, ValueType::integer);
  end.prompt = "Enter the end row";
  end.must = true;
  // Compares with the start row only when that is already an integer, so the end row may be
  // entered first. Equal rows pass: with start 3, an end of 3 is taken and 2 is refused.
  end.check = [](DialogRun& run, LAOBJ* value) {
    LAOBJ* s = run.get("start_row");
    if (lisp::is_integer(s) && lisp::to_integer(value) < lisp::to_integer(s))
      return CheckResult::error("The end row must not come before the start row");
    return CheckResult::ok();
  };
  VarDecl& accept = d.add("accept", UiType::push_action, ValueType::none);
  // Accept and abort carry a role and no push function, so their effect comes from the engine and
  // not from a callback here.
  accept.role = VarDecl::Role::accept;
  accept.title = "Accept";
  VarDecl& abort = d.add("abort", UiType::push_action, ValueType::none);
  abort.role = VarDecl::Role::abort;
  abort.title = "Abort";
  d.start = [](DialogRun& run) {
    // Start data (:merge-rows (first last)) holds 0-based rows; the panel shows 1-based ones.
    LAOBJ* rows = lisp::plist_get(run.start_data(), lisp::keyword("MERGE-ROWS"));
    // Missing start data gives nil, whose length is 0, and both rows then stay unset for the user
    // to enter. With (0 3) the fields become 1 and 4.
    if (lisp::length(rows) == 2) {
      run.set("start_row", lisp::integer(lisp::to_integer(lisp::nth(rows, 0)) + 1));
      run.set("end_row", lisp::integer(lisp::to_integer(lisp::nth(rows, 1)) + 1));
    }
  };
  // The result is the list (start end) as the panel shows it. Start data (0 3) accepted unchanged
  // therefore returns (1 4).
  d.ok_action = [](DialogRun& run) { return lisp::Ref(lisp::list({run.get("start_row"), run.get("end_row")})); };
  declare_dialog(std::move(d));
}

// Covers the input kinds that need more than typing: selection, point, vector, colour, drag, file
// name, free keyword, indicator and sub-dialog. The paths it picks are those that
// install_test_model resolves.
void declare_picks() {
  DialogDecl d;
  d.name = "tst_picks";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  d.title = "Pick Test";

  VarDecl& part = d.add("part", UiType::toggle_data, ValueType::part_assembly);
  part.input.kind = InputKind::select;
  part.input.selection = {"part"};
  part.prompt = "Select the part";
  // The string test comes first because to_utf8 needs a string; an item of another type passes the
  // check. Of the two parts in the test model, /p2 is the one refused.
  part.check = [](DialogRun&, LAOBJ* item) {
    return lisp::is_string(item) && lisp::to_utf8(item) == "/p2" ? CheckResult::error("That part is locked")
                                                                 : CheckResult::ok();
  };

  VarDecl& start = d.add("start", UiType::toggle_data, ValueType::measure_point);
  start.input.kind = InputKind::point;
  start.prompt = "Enter the start point";
  start.must = true;

  VarDecl& offset = d.add("offset", UiType::toggle_data, ValueType::measure_vector);
  offset.input.kind = InputKind::vector;
  offset.prompt = "Enter the offset";

  VarDecl& colour = d.add("colour", UiType::toggle_data, ValueType::rgb_color);
  colour.input.kind = InputKind::rgb_color;
  colour.prompt = "Choose the colour";

  VarDecl& edges = d.add("edges", UiType::toggle_data, ValueType::edge);
  edges.input.kind = InputKind::select;
  edges.input.selection = {"edge-3d"};
  // With single off the value can hold several edges, so the OK step prints it with prin1 as a
  // list.
  edges.input.single = false;
  edges.prompt = "Select edges";

  VarDecl& drag = d.add("drag", UiType::invisible, ValueType::list);
  drag.input.kind = InputKind::drag;
  drag.prompt = "Drag the handle";
  // Logs the positions reported during the drag, separately from the final value, which the OK
  // step prints through display_list.
  drag.input.feedback = [](DialogRun&, LAOBJ* position) { output("Dragged to " + display_text(position, "")); };

  // An output file: an existing one asks whether to overwrite it.
  VarDecl& file = d.add("file", UiType::toggle_data, ValueType::filename);
  file.prompt = "Enter the output file";
  // The check goes by the name alone and looks at no disk: old.bnd plays the existing file, and
  // other names are taken without a question.
  file.check = [](DialogRun&, LAOBJ* value) {
    return lisp::to_utf8(value) == "old.bnd" ? CheckResult::confirm("EXISTS") : CheckResult::ok();
  };
  file.confirm = Confirmation{};
  file.confirm->kind = Confirmation::Kind::save_mode;
  file.confirm->message = "The file exists";
  file.confirm->question = "Overwrite it";
  // Departs from the other confirmations here, where a no leads back to the input. A user who
  // declines to overwrite is not asked for another file name.
  file.confirm->ask_again_on_no = false;

  // Every keyword typed at its prompt is its option, even another variable's.
  VarDecl& mode = d.add("mode", UiType::toggle_data, ValueType::keyword);
  mode.prompt = "Enter a mode option";
  mode.keyword_takes_any = true;
  // Since the prompt takes whatever keyword is typed, this check has to sort them. LINE and ARC
  // pass, while :CONN, though the name of another variable, is refused with the message Unknown
  // MODE option :CONN.
  mode.check = [](DialogRun&, LAOBJ* value) {
    std::string n = lisp::symbol_name(value);
    if (n == "LINE" || n == "ARC") return CheckResult::ok();
    return CheckResult::error("Unknown MODE option :" + n);
  };

  VarDecl& conn = d.add("conn", UiType::indicator_toggle_data, ValueType::string);
  // The on or off state is kept apart from the string value, so the OK step reads it through
  // indicator_on and prints both.
  conn.indicator = true;
  conn.prompt = "Enter the connector";

  VarDecl& rows = d.add("rows", UiType::invisible, ValueType::list);
  rows.input.kind = InputKind::subdialog;
  rows.input.subdialog = "tst_rows";
  rows.input.ref_variable = "edges";
  // Builds (:MERGE-ROWS (0 3)), the property list the start step of tst_rows looks into. The
  // sub-dialog therefore opens with rows 1 and 4 filled in.
  rows.input.start_data = [](DialogRun&) {
    return lisp::Ref(lisp::list({lisp::keyword("MERGE-ROWS"), lisp::list({lisp::integer(0), lisp::integer(3)})}));
  };
  rows.after_input = [](DialogRun& run) { output("Rows chosen: " + lisp::prin1(run.get("rows"))); };

  d.ok_action = [](DialogRun& run) {
    output("Picks: part=" + shown(run, "part") + " start=" + shown(run, "start") + " offset=" + shown(run, "offset") +
           " colour=" + shown(run, "colour") + " edges=" + lisp::prin1(run.get("edges")) +
           " drag=" + display_list(run.get("drag")) + " conn=" + shown(run, "conn") +
           (run.indicator_on("conn") ? " (on)" : " (off)") + " rows=" + lisp::prin1(run.get("rows")));
    return lisp::Ref(lisp::t());
  };
  // ---- measure feedback: the point decoder's cursor positions
  d.vars[static_cast<std::size_t>(d.index_of("start"))].input.feedback = [](DialogRun&, LAOBJ* position) {
    output("Cursor at " + display_text(position, ""));
  };
  // ---- end of measure feedback
  declare_dialog(std::move(d));
}

// Model items picked by type, each type written as dialogs write them.
void declare_model_picks() {
  // The three table entries spell their selection type in different ways: as a starred variable
  // name, as a keyword with a colon, and as a plain upper-case name. The loop declares them alike,
  // so a difference in picking can come only from the spelling.
  DialogDecl d;
  d.name = "tst_model_picks";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  d.title = "Model Pick Test";
  const struct {
    const char* name;
    const char* type;
    const char* prompt;
  } vars[] = {
      {"edge", "*host-edge-3d-seltype*", "Select an edge"},
      {"face", ":face_3d", "Select a face"},
      {"vertex", "VERTEX_3D", "Select a vertex"},
  };
  for (const auto& v : vars) {
    VarDecl& var = d.add(v.name, UiType::toggle_data, ValueType::edge);
    var.input.kind = InputKind::select;
    var.input.selection = {v.type};
    var.prompt = v.prompt;
  }
  VarDecl& item = d.add("item", UiType::toggle_data, ValueType::part_assembly);
  item.input.kind = InputKind::select;
  // Two types in one selection, one in upper and one in lower case; an item of either type may be
  // picked.
  item.input.selection = {"PART", "workplane"};
  item.prompt = "Select a part or a workplane";
  // ---- filtered picks and "part or assembly"
  VarDecl& corner = d.add("corner", UiType::toggle_data, ValueType::edge);
  corner.input.kind = InputKind::select;
  corner.input.selection = {"VERTEX_3D"};
  corner.prompt = "Select a vertex not of /w";
  // Asks Lisp for the path of the picked item, because the check receives the item and not its
  // name. Only the path /w is refused, and an item whose path is not a string passes.
  corner.check = [](DialogRun&, LAOBJ* it) {
    LAOBJ* path = lisp::call_checked(lisp::symbol("HOST-INQ-OBJ-PATHNAME", "OLI"), {it}).value();
    if (lisp::is_string(path) && lisp::to_utf8(path) == "/w") return CheckResult::error("Not a vertex of /w");
    return CheckResult::ok();
  };
  VarDecl& solid = d.add("solid", UiType::toggle_data, ValueType::part_assembly);
  solid.input.kind = InputKind::select;
  // One type name stands for both parts and assemblies here, unlike item above, which lists its
  // two types.
  solid.input.selection = {":part_assembly"};
  solid.prompt = "Select a part or assembly";
  // ---- end of filtered picks and "part or assembly"
  d.ok_action = [](DialogRun&) { return lisp::Ref(lisp::t()); };
  declare_dialog(std::move(d));
}

// ---- The engine's runtime steps: values set by steps, steps around a
// field's input, questions and their answers, OK during a question, the
// exception path, an input tool and indicators.
LAOBJ* test_var(const char* name) {
  // An unbound variable reads as nil, so a test sets just the variables it needs. They are read
  // when a callback runs, which lets a test change one between two inputs of the same dialog.
  LAOBJ* s = lisp::symbol(name, kPackage);
  return lisp::boundp(s) ? lisp::symbol_value(s) : lisp::nil();
}

// Nearly every callback here logs its own line, so a test can read from the log which steps ran
// and in what order. The texts are part of what a test can compare; changing one changes the
// expected output.
void declare_engine() {
  DialogDecl d;
  d.name = "tst_engine";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  d.title = "Engine Test";
  d.top_prompt = "Select an engine option or click OK";

  VarDecl& size = d.add("size", UiType::toggle_data, ValueType::length);
  size.prompt = "Enter the size";
  // The refusal comes before the question, so a bad size is not put to the user for confirmation.
  // A size of 0 is refused, 100 is taken and 101 asks. The limits are compared without unit
  // conversion.
  size.check = [](DialogRun&, LAOBJ* value) {
    double s = lisp::to_double(value);
    if (s <= 0) return CheckResult::error("The size must be positive");
    return s > 100 ? CheckResult::confirm() : CheckResult::ok();
  };
  size.confirm = Confirmation{};
  size.confirm->message = "A large size takes long";
  size.confirm->on_yes = [](DialogRun&) { output("Large size kept"); };
  // This step takes a second argument, unlike the other after_input steps, and adds it to the
  // text, so the log tells a value entered with feedback from one set without.
  size.after_input = [](DialogRun& run, bool without_feedback) {
    output("Size set to " + shown(run, "size") + (without_feedback ? " without feedback" : ""));
  };

  // A step setting a value as the dialog's handlers do (dt::*preset*).
  VarDecl& preset = d.add("preset", UiType::push_action, ValueType::none);
  preset.push = [](DialogRun& run) {
    // Hands value and title to the panel in one value_to_gui call instead of storing the value
    // with run.set first. With *PRESET* unbound the value passed is nil.
    GuiOptions o;
    o.value = lisp::Ref(test_var("*PRESET*"));
    o.title = "Preset Size";
    run.value_to_gui("size", o);
  };

  // A part picked or named anew; steps before it and per ending.
  VarDecl& part = d.add("part", UiType::toggle_data, ValueType::part_incl_new);
  part.input.kind = InputKind::select;
  part.input.selection = {"part"};
  part.input.accept_string = true;
  part.prompt = "Select or name the part";
  // Reads the item as text without testing its type, so a picked part must arrive as a string, as
  // the resolvers in install_test_model return it. Typed names take the same path: /p2 asks, bad
  // is refused and others pass.
  part.check = [](DialogRun&, LAOBJ* item) {
    std::string p = lisp::to_utf8(item);
    if (p == "/p2") return CheckResult::confirm();
    if (p == "bad") return CheckResult::error("bad is no name for a part");
    return CheckResult::ok();
  };
  part.confirm = Confirmation{};
  part.confirm->message = "The part /p2 is in use";
  part.before_entry = [](DialogRun&) { output("Before part"); };
  part.on_cancel = [](DialogRun&) { output("Part cancelled"); };
  part.after_input = [](DialogRun& run) { output("Part is " + shown(run, "part")); };
  // Only an accepted part leads on to size. The other endings return an empty string, which names
  // no next variable.
  part.next_fn = [](DialogRun&, Ending e) { return e == Ending::accepted ? std::string("size") : std::string(); };

  // A sub-dialog whose start data comes from dt::*rows-start*.
  VarDecl& rows = d.add("rows", UiType::invisible, ValueType::list);
  rows.input.kind = InputKind::subdialog;
  rows.input.subdialog = "tst_rows";
  // With *ROWS-START* unbound the sub-dialog gets nil, finds no :MERGE-ROWS in it and leaves its
  // rows empty.
  rows.input.start_data = [](DialogRun&) { return lisp::Ref(test_var("*ROWS-START*")); };
  rows.on_not_ok = [](DialogRun&) { output("Rows not chosen"); };
  rows.on_no_result = [](DialogRun&) { output("Rows gave no result"); };
  // Each ending has its own follow-up, so the next field shows which one the engine saw: size
  // after a refusal to accept, shape after no result, and no name otherwise.
  rows.next_fn = [](DialogRun&, Ending e) {
    return e == Ending::not_ok ? std::string("size") : e == Ending::no_result ? std::string("shape") : std::string();
  };

  // A triple choice: Keep, Cancel (no) or Clear, each with its steps; an
  // input tool shown while the shape is entered.
  VarDecl& shape = d.add("shape", UiType::toggle_data, ValueType::string);
  shape.prompt = "Enter the shape";
  // The word boom raises a Lisp error inside the check, which is not the same as a refusal: it
  // leaves the check without a CheckResult. The word big brings up the triple choice, and other
  // shapes pass.
  shape.check = [](DialogRun&, LAOBJ* value) {
    std::string s = lisp::to_utf8(value);
    if (s == "boom") lisp::error("the shape table is broken");
    return s == "big" ? CheckResult::confirm() : CheckResult::ok();
  };
  shape.confirm = Confirmation{};
  shape.confirm->kind = Confirmation::Kind::triple_choice;
  shape.confirm->message = "A big shape needs a wide cable";
  shape.confirm->on_yes = [](DialogRun&) { output("Keep: shape kept"); };
  shape.confirm->on_other = [](DialogRun&) { output("Clear: old points cleared"); };
  // The no answer also names where to go, so after it the dialog continues with size instead of
  // staying at the shape.
  shape.confirm->on_no = [](DialogRun& run) {
    output("No: shape unchanged");
    run.set_next_variable("size");
  };
  shape.after_input = [](DialogRun& run) { output("Shape is " + shown(run, "shape")); };
  shape.show_tool = [] { output("Shape table shown"); };
  shape.hide_tool = [] { output("Shape table hidden"); };

  // Indicators: a connector refused when it equals dt::*bad-conn*, and a
  // measured offset whose input :on / :off end.
  VarDecl& conn = d.add("conn", UiType::indicator_toggle_data, ValueType::string);
  conn.indicator = true;
  conn.optional = true;
  conn.prompt = "Enter the connector";
  // An unset *BAD-CONN* is nil and not a string, so every connector passes. Once a test sets it to
  // a string, that one name is refused, even if it was taken earlier in the run.
  conn.check = [](DialogRun&, LAOBJ* value) {
    LAOBJ* bad = test_var("*BAD-CONN*");
    return lisp::is_string(bad) && lisp::to_utf8(bad) == lisp::to_utf8(value)
               ? CheckResult::error("Connector " + lisp::to_utf8(value) + " is not available")
               : CheckResult::ok();
  };
  conn.after_input = [](DialogRun& run) { output("Connector is " + shown(run, "conn")); };
  VarDecl& offset = d.add("offset", UiType::indicator_toggle_data, ValueType::measure_vector);
  offset.indicator = true;
  offset.input.kind = InputKind::vector;
  offset.prompt = "Enter the offset";

  // A point whose check asks before a far anchor is taken.
  VarDecl& anchor = d.add("anchor", UiType::toggle_data, ValueType::measure_point);
  anchor.input.kind = InputKind::point;
  anchor.prompt = "Enter the anchor point";
  // The distance is measured from the origin over all three coordinates and the limit is
  // exclusive. The point (600, 800, 0) lies at exactly 1000 and passes, while (600, 800, 1) lies
  // just beyond and asks.
  anchor.check = [](DialogRun&, LAOBJ* value) {
    host::Point3 p = host::point_of(value, "anchor");
    return std::hypot(p[0], p[1], p[2]) > 1000 ? CheckResult::confirm() : CheckResult::ok();
  };
  anchor.confirm = Confirmation{};
  anchor.confirm->message = "The anchor lies far away";
  anchor.after_input = [](DialogRun& run) { output("Anchor at " + shown(run, "anchor")); };

  VarDecl& flag = d.add("flag", UiType::boolean, ValueType::boolean);
  flag.dynamic_enable = true;
  flag.after_input = [](DialogRun& run) { output("Flag is " + shown(run, "flag")); };

  VarDecl& fail = d.add("fail", UiType::push_action, ValueType::none);
  // Raises an error from a push action, as boom does from a check, so errors can be tried from
  // both kinds of callback.
  fail.push = [](DialogRun&) { lisp::error("the engine test failed on purpose"); };

  // The line is written before *DEFER* is looked at, so a deferred OK leaves its trace too. A
  // non-nil *DEFER* returns the keyword DEFER-DIALOG-TERMINATION in place of true.
  d.ok_action = [](DialogRun& run) -> lisp::Ref {
    output("OK work: size=" + shown(run, "size") + " part=" + shown(run, "part") + " shape=" + shown(run, "shape") +
           " conn=" + shown(run, "conn") + (run.indicator_on("conn") ? " (on)" : " (off)"));
    if (!lisp::is_nil(test_var("*DEFER*"))) return lisp::keyword("DEFER-DIALOG-TERMINATION");
    return lisp::t();
  };
  d.cancel_action = [](DialogRun&) {
    output("Cancel work");
    return lisp::Ref(lisp::nil());
  };
  // Clean-up and the exception step have lines of their own, so the log shows whether an ending
  // ran one, the other or both, and in which order.
  d.cleanup = [](DialogRun&) { output("Clean-up"); };
  d.on_exception = [](DialogRun&) { output("Exception step"); };
  declare_dialog(std::move(d));
}
// ---- end of the engine's runtime steps

// ---- the sub-action protocol: a caller of tst_rows
void declare_caller() {
  DialogDecl d;
  d.name = "tst_caller";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  d.top_prompt = "Call the rows dialog, or click OK";
  // A sub-dialog call for a value: start data from the Lisp variable
  // dt::*caller-rows*, the result decoded as a dialog's extract state does.
  VarDecl& rows = d.add("rows", UiType::invisible, ValueType::list);
  rows.input.kind = InputKind::subdialog;
  rows.input.subdialog = "tst_rows";
  // Reads the variable without a boundp test, unlike test_var, so it has to be set before the
  // dialog runs. declare_all gives it the value (0 3).
  rows.input.start_data = [](DialogRun&) {
    return lisp::Ref(
        lisp::list({lisp::keyword("MERGE-ROWS"), lisp::symbol_value(lisp::symbol("*CALLER-ROWS*", kPackage))}));
  };
  // Compares two routes to the same result: the last transfer result decoded by the Lisp
  // extractor, and the value stored in rows. The extractor must return two values, the result and
  // how the sub-dialog ended, since both are read by position.
  rows.after_input = [](DialogRun& run) {
    LAOBJ* last = lisp::call_checked(lisp::symbol("LAST_TRANSF_RESULT", "FRAME2"), {}).value();
    lisp::Result r = lisp::call_checked(lisp::symbol("EXTRACT-SUBACTION-RETURN-VALUE", "PERS"),
                                        {lisp::symbol("TST_ROWS", kPackage), last});
    output("Extracted " + lisp::prin1(r.values.at(0)) + ", ended by " + lisp::prin1(r.values.at(1)) + "; stored " +
           lisp::prin1(run.get("rows")));
  };
  // A sub-dialog that is not declared: told, and the caller goes on.
  VarDecl& missing = d.add("missing", UiType::invisible, ValueType::list);
  missing.input.kind = InputKind::subdialog;
  // No dialog of this name is declared here, so the call cannot give a result and on_no_result is
  // the step to watch for.
  missing.input.subdialog = "tst_nowhere";
  missing.on_no_result = [](DialogRun&) { output("Missing gave no result"); };
  VarDecl& name = d.add("name", UiType::toggle_data, ValueType::string);
  name.prompt = "Enter a name";
  // The sub-dialog's function called from Lisp inside a push action, as a
  // dialog's own code calls it: no input left, so it ends by its OK.
  VarDecl& call = d.add("lisp_call", UiType::push_action, ValueType::none);
  // The value of the setup call has to be the first argument of TST_ROWS, so the two calls cannot
  // change places. The rows (0 3) go in under :DEFAULT, reach the sub-dialog's start step as 1 and
  // 4, and come back from its OK step as (1 4).
  call.push = [](DialogRun&) {
    lisp::Result setup =
        lisp::call_checked(lisp::symbol("SETUP-SUBACTION-ARGS", "FRAME2"), {lisp::nil(), lisp::nil(), lisp::nil()});
    LAOBJ* rows = lisp::symbol_value(lisp::symbol("*CALLER-ROWS*", kPackage));
    lisp::Result r =
        lisp::call_checked(lisp::symbol("TST_ROWS", kPackage),
                           {setup.value(), lisp::keyword("EXIT-STATE-INPUTS"), lisp::list({lisp::keyword("ROWS")}),
                            lisp::keyword("DEFAULT"), lisp::list({lisp::keyword("MERGE-ROWS"), rows})});
    output("Called from Lisp: " + lisp::prin1(r.value()));
  };
  // Prints both values with prin1, so a field left unset shows as NIL and a name shows in quotes.
  d.ok_action = [](DialogRun& run) {
    output("Caller: rows=" + lisp::prin1(run.get("rows")) + " name=" + lisp::prin1(run.get("name")));
    return lisp::Ref(lisp::t());
  };
  declare_dialog(std::move(d));
}
// ---- end of the sub-action protocol

// ---- the panel as a host shell
void declare_shell() {
  // Pairs an embedded area, which holds no value, with one ordinary field whose title follows its
  // value: entering A1 changes the title to Label (A1).
  DialogDecl d;
  d.name = "tst_shell";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  d.title = "Shell Test";
  d.add("area_cust", UiType::embedded_area, ValueType::none);
  VarDecl& label = d.add("label", UiType::toggle_data, ValueType::string);
  label.prompt = "Enter the label";
  label.dynamic_title = true;
  // A run-time title, as a dialog retitles a field after a value.
  label.after_input = [](DialogRun& run) { run.set_variable_title("label", "Label (" + shown(run, "label") + ")"); };
  d.ok_action = [](DialogRun& run) {
    output("Shell: label=" + shown(run, "label"));
    return lisp::Ref(lisp::t());
  };
  declare_dialog(std::move(d));
}
// ---- end of the panel as a host shell

// ---- ranges set at run time
void declare_ranges() {
  // Material is declared without a range. The start step supplies one, and the metal action
  // replaces it while the dialog runs.
  DialogDecl d;
  d.name = "tst_ranges";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  VarDecl& material = d.add("material", UiType::range, ValueType::string);
  material.prompt = "Choose the material";
  material.size = "half";
  material.last_row_entry = true;
  VarDecl& accuracy = d.add("accuracy", UiType::toggle_data, ValueType::number);
  accuracy.prompt = "Enter the accuracy";
  // Proposed values for accuracy, built by a function and so produced at run time, like the ranges
  // of material.
  accuracy.proposals = [](DialogRun&) { return lisp::Ref(lisp::list({lisp::real(0.1), lisp::real(0.01)})); };
  VarDecl& metal = d.add("metal", UiType::push_action, ValueType::none);
  // Replaces the list of choices but does not itself touch the value already chosen for material.
  metal.push = [](DialogRun& run) {
    run.set_range("material", lisp::list({lisp::string("Steel"), lisp::string("Copper")}));
  };
  d.start = [](DialogRun& run) {
    run.set_range("material", lisp::list({lisp::string("PVC"), lisp::string("Rubber")}));
  };
  d.ok_action = [](DialogRun& run) {
    output("Material: " + shown(run, "material") + " accuracy=" + shown(run, "accuracy"));
    return lisp::Ref(lisp::t());
  };
  declare_dialog(std::move(d));
}
// ---- end of ranges set at run time

// ---- grouped booleans with a check and a confirmation
void declare_grouped() {
  // Tries a refusal and a question on two exclusive booleans. From Start is on at first, From End
  // asks whenever it is checked, and the lock action makes From Start refuse.
  DialogDecl d;
  d.name = "tst_grouped";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  VarDecl& start = d.add("from_start", UiType::boolean, ValueType::grouped_boolean);
  start.initial = [](DialogRun&) { return lisp::Ref(lisp::t()); };
  // From Start is refused while the rows are locked.
  start.check = [](DialogRun& run, LAOBJ*) {
    // The lock is a local of the run and not a declared variable, so it has no field. Before the
    // first push it reads as nil and the check passes.
    if (!lisp::is_nil(run.local("locked"))) return CheckResult::error("The rows are locked");
    return CheckResult::ok();
  };
  VarDecl& end = d.add("from_end", UiType::boolean, ValueType::grouped_boolean);
  end.check = [](DialogRun&, LAOBJ*) { return CheckResult::confirm(); };
  end.confirm = Confirmation{};
  end.confirm->message = "The distances will be measured from the end";
  VarDecl& lock = d.add("lock", UiType::push_action, ValueType::none);
  // Nothing in this dialog sets the local back, so once pushed the lock holds for the later checks
  // of From Start.
  lock.push = [](DialogRun& run) { run.set_local("locked", lisp::t()); };
  d.exclusion = {"from_start", "from_end"};
  d.ok_action = [](DialogRun& run) {
    output("From start=" + shown(run, "from_start") + " from end=" + shown(run, "from_end"));
    return lisp::Ref(lisp::t());
  };
  declare_dialog(std::move(d));
}
// ---- end of grouped booleans with a check and a confirmation

// ---- per-variable hook overrides and the updater's declared rows
// Label updates its dependants before it is entered and refreshes the option
// menu and title on accept; Size treats a cancel as a refusal; Build is a
// push with the whole refresh; Note is never entered or reset. Their
// updater rows run as listed.
void declare_hooks() {
  // Label and size name each other as dependants, and label also names itself to have its title
  // refreshed. Take care when changing these rows: an accept on one field concerns the other.
  DialogDecl d;
  d.name = "tst_hooks";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  VarDecl& label = d.add("label", UiType::toggle_data, ValueType::string);
  label.prompt = "Enter the label";
  label.hooks.choose = VarDecl::HookKinds::Choose::enter_after_dependants;
  label.hooks.accept = VarDecl::HookKinds::Accept::accept;
  // The first row leaves the value of size alone and refreshes its sensitivity; the second
  // refreshes label's own title. Members not named keep the defaults of Dependant.
  label.dependants = {{.variable = "size", .valuep = false, .sensitivityp = true},
                      {.variable = "label", .titlep = true}};
  VarDecl& size = d.add("size", UiType::toggle_data, ValueType::length);
  size.prompt = "Enter the size";
  size.hooks.cancel = VarDecl::HookKinds::Cancel::as_refusal;
  size.hooks.refuse = VarDecl::HookKinds::Refuse::refuse;
  size.dependants = {{.variable = "label"}};
  // Set for size and build but not for label, so the two ways of treating the dependant rows stand
  // side by side in one dialog.
  size.rows_as_declared = true;
  VarDecl& build = d.add("build", UiType::push_action, ValueType::none);
  build.push = [](DialogRun&) { output("Built"); };
  build.hooks.choose = VarDecl::HookKinds::Choose::push;
  build.dependants = {{.variable = "size", .valuep = false, .sensitivityp = true, .titlep = true}};
  build.rows_as_declared = true;
  // Note is not shown entered and keeps its entry on accept.
  VarDecl& note = d.add("note", UiType::toggle_data, ValueType::string);
  note.prompt = "Enter a note";
  note.hooks.choose = VarDecl::HookKinds::Choose::empty;
  // Together with the empty choose hook, this is the field that skips the usual changes to the
  // entry at both ends of an input.
  note.hooks.accept = VarDecl::HookKinds::Accept::accept_no_reset;
  d.ok_action = [](DialogRun& run) {
    output("Label=" + shown(run, "label") + " size=" + shown(run, "size"));
    return lisp::Ref(lisp::t());
  };
  declare_dialog(std::move(d));
}
// ---- end of per-variable hook overrides and the updater's declared rows

// ---- an item and its 3D position (select_and_position)
// The anchor is a part picked with the point it was picked at; /p2 is
// locked, so a pick where /p2 lies on /p1 takes /p1.
void declare_position() {
  DialogDecl d;
  d.name = "tst_position";
  d.package = kPackage;
  d.kind = DialogKind::terminating;
  VarDecl& anchor = d.add("anchor", UiType::toggle_data, ValueType::list);
  anchor.input.kind = InputKind::select_position;
  anchor.input.selection = {"part"};
  anchor.prompt = "Pick the anchor";
  // The check gets the picked item alone, while the stored value is a list of item and point.
  // Refusing /p2 does not end the pick: where the resolver offers /p2 and then /p1, the second one
  // can still be taken.
  anchor.check = [](DialogRun&, LAOBJ* item) {
    return lisp::is_string(item) && lisp::to_utf8(item) == "/p2" ? CheckResult::error("That part is locked")
                                                                 : CheckResult::ok();
  };
  // Shared by anchor and target. The value is a list (item point), so the item is its first
  // element and the point its second. Before a pick the value is no list, and the field shows an
  // empty text. Coordinates are joined with commas in user units.
  auto item_at = [](DialogRun&, LAOBJ* value) {
    if (!lisp::is_cons(value)) return lisp::Ref(lisp::string(""));
    host::Point3 p = host::point_of(lisp::car(lisp::cdr(value)), "anchor");
    std::string at;
    for (double c : p) at += (at.empty() ? "" : ",") + format_number(host::units().length_to_user(c));
    return lisp::Ref(lisp::string(lisp::to_utf8(lisp::car(value)) + " at " + at));
  };
  anchor.display = item_at;
  anchor.after_input = [](DialogRun& run) {
    LAOBJ* value = run.get("anchor");
    output("Anchor " + lisp::to_utf8(lisp::car(value)));
  };
  // Every target is asked for; no asks for the pick again.
  VarDecl& target = d.add("target", UiType::toggle_data, ValueType::list);
  target.input.kind = InputKind::select_position;
  target.input.selection = {"part"};
  target.prompt = "Pick the target";
  // Asks for every item, /p2 included, so the question itself can be tried on whichever part is
  // picked.
  target.check = [](DialogRun&, LAOBJ*) { return CheckResult::confirm(); };
  target.confirm = Confirmation{};
  target.confirm->message = "The cable will end on this part";
  target.display = item_at;
  d.ok_action = [](DialogRun&) { return lisp::Ref(lisp::t()); };
  declare_dialog(std::move(d));
}
// ---- end of an item and its 3D position

}  // namespace

// Declares the dialogs of the unnamed namespace in one call; those of declare_typing are left to
// the caller, who names them.
void declare_all() {
  // This comes first because the declarations and the symbol lookups below use the package by
  // name.
  lisp::make_package(kPackage, {"DT"}, {"LISP", "OLI"});
  declare_offset_point();
  declare_values();
  declare_rows();
  declare_picks();
  declare_model_picks();
  declare_engine();
  // The tst_caller callbacks read this variable without asking whether it is bound, so it gets a
  // value here. The rows are 0-based and appear in tst_rows as 1 and 4.
  lisp::set_symbol_value(lisp::symbol("*CALLER-ROWS*", kPackage), lisp::list({lisp::integer(0), lisp::integer(3)}));
  declare_caller();
  declare_shell();
  declare_ranges();
  declare_grouped();
  declare_hooks();
  declare_position();
}

// Declares a dialog with one field for each of six value types, under a name and package the
// caller chooses. There are no checks and no OK step, so what happens to typed input comes from
// the value types alone.
void declare_typing(const char* name, const char* package) {
  DialogDecl d;
  d.name = name;
  d.package = package;
  d.kind = DialogKind::terminating;
  d.add("label", UiType::toggle_data, ValueType::string).prompt = "Enter the label";
  d.add("notes", UiType::toggle_data, ValueType::list).prompt = "Enter the notes";
  d.add("at", UiType::toggle_data, ValueType::point_3d).prompt = "Enter the position";
  d.add("count", UiType::toggle_data, ValueType::integer).prompt = "Enter the count";
  d.add("width", UiType::toggle_data, ValueType::length).prompt = "Enter the width";
  d.add("tint", UiType::toggle_data, ValueType::rgb_color).prompt = "Enter the colour";
  declare_dialog(std::move(d));
}

// Gives the picking code a tiny model without a real one: the first function resolves a typed
// path, the second a picked point. Call it before a test that picks, since the paths the checks
// above compare with come from here.
void install_test_model() {
  set_model_resolvers(
      [](const std::string& path, const std::vector<std::string>& selection) -> lisp::Ref {
        // Only the first selection type is looked at, and only this exact spelling means edges.
        // Another type, or an empty selection, searches the parts, so /e2 is found for edge-3d but
        // gives an empty Ref for part.
        bool edges = !selection.empty() && selection.front() == "edge-3d";
        for (const char* known :
             edges ? std::vector<const char*>{"/e1", "/e2", "/e3"} : std::vector<const char*>{"/p1", "/p2"})
          if (path == known) return lisp::string(path);
        return {};
      },
      [](const host::Point3& at, const std::vector<std::string>& selection) -> std::vector<lisp::Ref> {
        // A hit lies less than 1.0 from one of three centres at x = 0, 10 and 20. The point (0.5,
        // 0, 0) gives /p1, and (1, 0, 0) gives nothing. The zones do not overlap, so the order of
        // the tests does not matter. The selection is ignored here.
        if (std::hypot(at[0], at[1], at[2]) < 1.0) return {lisp::string("/p1")};
        if (std::hypot(at[0] - 10.0, at[1], at[2]) < 1.0) return {lisp::string("/p2")};
        // Where /p2 lies on /p1: /p2 is the nearer.
        if (std::hypot(at[0] - 20.0, at[1], at[2]) < 1.0) return {lisp::string("/p2"), lisp::string("/p1")};
        // An empty list means that nothing lies at the point.
        return {};
      });
}

}  // namespace dialog_tests
