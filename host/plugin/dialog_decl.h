// A dialog declaration: the C++ data from which the dialog engine makes a
// dialog's generated pieces (dialog function, install function, updater,
// GUI-update hooks, input-tool pairs, UI data) and runs it. A dialog supplies
// only its own variables, prompts, checks, handlers and OK/cancel work; the
// states, the check convention, must variables, exclusion, the sub-action
// protocol and the panel come from the engine.
//
//   DialogDecl d;
//   d.name = "rigid_cable_merge_curve"; d.package = "LUMO-CABLES";
//   d.kind = DialogKind::subaction; d.title = "Merge Curves";
//   VarDecl& v = d.add("start_row", UiType::toggle_data, ValueType::integer);
//   v.prompt = "Enter the start row to define the curve to merge";
//   v.must = true;
//   v.check = [](DialogRun& run, LAOBJ* value) { return CheckResult::ok(); };
//   d.ok_action = [](DialogRun& run) { return lisp::Ref(run.get("start_row")); };
//   host::dialogs::declare_dialog(std::move(d));
//
// Callables receive the run (DialogRun, host/plugin/dialog_run.h, included
// here) and read and set its variables through it; Lisp values pass as LAOBJ*
// arguments and come back as lisp::Ref (bridge rule: nothing raw kept).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/plugin/dialog_run.h"
#include "host/plugin/lisp.h"

namespace host::dialogs {

enum class DialogKind { terminating, subaction, interrupt };

// How a value is read from a typed token and kept (user units in, mm/rad kept).
enum class ValueType {
  none,  // a value cell the dialog uses (no panel field)
  string,
  length,
  angle,
  number,
  integer,
  boolean,
  grouped_boolean,
  list,
  keyword,
  point_3d,
  measure_point,
  measure_vector,
  edge,
  part_assembly,
  part_incl_new,
  filename,
  rgb_color,
  display_only,
  scale,
};

// How the variable shows in the panel and is entered.
enum class UiType {
  none,  // no panel field (a value cell)
  toggle_data,
  indicator_toggle_data,
  boolean,
  push_action,
  range,
  scale,
  expand_shrink,
  invisible,
  subtitle,
  separator,
  label_text,
  embedded_area,
};

// A host input function that produces the variable's value instead of text.
enum class InputKind {
  none,
  select,     // qualifiers::select: model items by pathname string or "pick x,y,z"
  point,      // elan::point_decoder_sa: a 3D point x,y,z
  vector,     // elan::measure_vec_3d_sa: a 3D vector x,y,z
  rgb_color,  // frame2-ui::get_rgb_color: an RGB integer or r,g,b; "none"
  drag,       // nx::drag: positions x,y,z ... ended by the first other token
  subdialog,  // another declared dialog
  // elan-ui::select_and_position: one model item picked with "pick x,y,z",
  // the value (item position); the check is asked per candidate item
  select_position,
};

// A check's answer (the check result convention): status :ok, :error with a
// message, or a confirmation status (:confirm, :confirm-delete, :exists ...)
// that makes the runtime ask the variable's confirmation question. A status
// that is no keyword counts as :error with the runtime's bad-check text.
struct CheckResult {
  lisp::Ref status;
  lisp::Ref message;
  lisp::Ref help;
  lisp::Ref value;  // the checked value when the check changed it (else the input)
  bool has_value = false;

  static CheckResult ok();
  static CheckResult error(const std::string& message);
  static CheckResult confirm(const std::string& status = "CONFIRM");
  static CheckResult with_status(LAOBJ* status, LAOBJ* message = nullptr);
  CheckResult& checked_value(LAOBJ* v);
  bool is(const char* keyword_name) const;
};

using Check = std::function<CheckResult(DialogRun&, LAOBJ* value)>;
using Step = std::function<void(DialogRun&)>;
using ValueFn = std::function<lisp::Ref(DialogRun&)>;
using TextFn = std::function<std::string(DialogRun&)>;

// ---- Handlers that are told how a value arrived, and the ways a field ends.

// An after-input handler. It is told whether the value was set without
// feedback (value-to-gui with a value, set_value) rather than entered; a
// handler that does not care takes the run only.
class AfterInput {
 public:
  AfterInput() = default;
  template <typename F>
  requires std::is_invocable_v<F&, DialogRun&, bool> AfterInput(F f)
      : fn_(std::move(f)) {}  // NOLINT: a handler is an AfterInput
  template <typename F>
  requires(std::is_invocable_v<F&, DialogRun&> && !std::is_invocable_v<F&, DialogRun&, bool>) AfterInput(F f)
      : fn_([f = std::move(f)](DialogRun& run, bool) mutable { f(run); }) {}  // NOLINT
  explicit operator bool() const { return static_cast<bool>(fn_); }
  void operator()(DialogRun& run, bool without_feedback = false) const { fn_(run, without_feedback); }

 private:
  std::function<void(DialogRun&, bool)> fn_;
};

// How a field's input ended: a value accepted, an input function or
// sub-dialog that ended without a usable value (not ok), or one that gave no
// result at all (it failed, or a programmatic run refused its OK).
enum class Ending { accepted, not_ok, no_result };
// The variable entered next after an ending ("" for the top prompt).
using NextFn = std::function<std::string(DialogRun&, Ending)>;

// The question a confirmation status asks, and what the answers do. Dialogs
// differ here on purpose (keep it per variable).
struct Confirmation {
  enum class Kind {
    yes_no,         // frame2-ui::warning-decoder: :yes / :no
    triple_choice,  // frame2-ui::triple-choice-decoder: :yes / :no / :other
    save_mode,      // frame2-ui::save-mode-decoder: :overwrite / :abort, no exit inputs
  };
  Kind kind = Kind::yes_no;
  std::string message;  // fixed text ("Deleting the selected point(s), ...")
  TextFn message_fn;    // or computed from the run (a run variable)
  std::string question = "Do you want to continue";
  // What each answer does, told when an input that is no answer is refused
  // ("Answer :yes (Keep) to ..."); empty: the answers are named.
  std::string answers;
  // A negative answer asks again (the default) or goes back to the top prompt.
  bool ask_again_on_no = true;
  // An option keyword typed instead of an answer: the top level enters that
  // option (the default), the dialog goes on with its next variable without
  // acting on it, or it counts as a negative answer.
  enum class OnKeyword { enter_option, next_variable, answer_no } on_keyword = OnKeyword::enter_option;
  // The :other answer of a triple choice (after it, the top prompt).
  Step on_other;
  // Steps of each answer. Yes (Keep) and other (Clear) both accept the value
  // and run their step before the after-input handler; no runs its step, which
  // may name the next variable (DialogRun::set_next_variable).
  Step on_yes, on_no;
};

// Typed text a prompt of a dialog does not take, as the engine hands it to
// the dialog's own words: what was typed, what kind of text it is, the field
// that waits for it ("" at the dialog's options) and the runtime's own words
// for the refusal ("Unknown option: 300,300,300").
struct TypedRefusal {
  enum class Kind {
    point,   // x,y,z
    number,  // 5
    name,    // a text in quotes: "/zz"
    option,  // a keyword: :nosuch
    word,    // any other word
  };
  Kind kind = Kind::word;
  std::string typed;
  std::string variable;
  std::string runtime_words;
  // A name typed where names are taken that names no item.
  bool names_nothing = false;
  // An option of the dialog (typed, or a value typed for its field) that it
  // does not offer now: switched off until something else is given first.
  bool not_offered = false;
};
using TypedRefusalWords = std::function<std::string(DialogRun&, const TypedRefusal&)>;

struct InputFunction {
  InputKind kind = InputKind::none;
  std::string subdialog;               // InputKind::subdialog: the dialog's name
  ValueFn start_data;                  // sub-dialog :default start data, e.g. (:merge-rows rows)
  std::vector<std::string> selection;  // selection types (select)
  bool single = true;                  // one item (select)
  bool accept_string = false;          // a typed string (new part name) is a value too (select)
  bool accept_number = false;          // a typed whole number (a row's number) is a value too (select)
  // select, select_position: the words that refuse a point typed where an
  // item is picked, given the point as typed; empty: the host's words.
  std::function<std::string(DialogRun&, const std::string& typed)> typed_point;
  std::string ref_variable;
  // drag: called with each position (internal mm) while dragging; point:
  // the measure feedback, called with each cursor position while it waits.
  std::function<void(DialogRun&, LAOBJ* position)> feedback;
};

// One entry of the dependent-variable updater: when the owner changes,
// `variable` is refreshed in these aspects.
struct Dependant {
  std::string variable;
  bool valuep = true, sensitivityp = false, optionalp = false, visibilityp = false, titlep = false, managep = false;
};

struct RangeChoice {
  std::string keyword;  // "fast"
  std::string label;    // shown text; empty: the keyword
};

struct VarDecl {
  std::string name;  // lower case with underscores: "start_row"
  UiType ui = UiType::toggle_data;
  ValueType type = ValueType::string;
  std::string title;      // empty: the name with capitalised words ("Start_Row")
  std::string long_name;  // for the must-variable texts; empty: the title
  std::string prompt;     // prompt line while entered
  TextFn prompt_fn;       // a computed prompt instead

  InputFunction input;
  Check check;
  std::optional<Confirmation> confirm;
  AfterInput after_input;                                      // after a value was accepted
  ValueFn initial;                                             // the value at start (else NIL)
  std::function<lisp::Ref(DialogRun&, LAOBJ* value)> display;  // the field's text/value (else by type)
  std::vector<RangeChoice> range;
  // The range's choices are set while the dialog runs (host-set-range): the
  // UI data then names the dialog's range symbol, which the panel reads.
  bool range_set_at_run_time = false;
  std::string next;  // the variable entered next after a value was accepted
  // ---- Steps around a field's input (before it is entered, and per ending).
  NextFn next_fn;     // the next variable computed on every ending (instead of `next`)
  Step before_entry;  // before the field is entered from the top level
  Step on_cancel;     // the input left for another option, or cancelled by an exit input
  Step on_not_ok;     // an input function or sub-dialog ended without a value
  Step on_no_result;  // an input function or sub-dialog gave no result
  // An option whose line may report a change already made elsewhere (the
  // points table's cell edit) rather than ask for one: given the word after
  // the option on its line, the words that name the change ("the points
  // table was changed"), or empty for a command. A report that ends a
  // question is carried out whatever the question does with an option typed
  // there.
  std::function<std::string(const std::string& next)> reports_change;
  // A :keyword variable whose prompt takes every keyword as its option, even
  // one naming another variable (no cancel case).
  bool keyword_takes_any = false;

  bool must = false;      // OK needs a value (unless optional then)
  bool optional = false;  // optional at start
  bool enabled = true;    // enabled at start
  bool visible = true;    // visible at start
  // Aspects the dialog changes at run time (they get their UI symbols).
  bool dynamic_optional = false, dynamic_enable = false, dynamic_visible = false, dynamic_title = false;
  bool indicator = false;  // :indicator-toggle-data
  bool indicator_on = false;
  bool pds = false;          // the value is kept from run to run
  bool unconverted = false;  // hooks read the unconverted value back

  // Input tool: an auxiliary window (a table, a file browser) shown while
  // the variable is entered and hidden around checks. The pair shares one
  // flag for the life of the declaration, not of a run.
  std::function<void()> show_tool, hide_tool;
  bool has_input_tool() const { return static_cast<bool>(show_tool) || static_cast<bool>(hide_tool); }

  // Push actions: the work done when the button's token arrives in top-opt.
  // A push action with a check runs it first (value NIL); a confirmation
  // status asks the confirmation question and pushes on a positive answer.
  Step push;
  enum class Role { plain, accept, abort } role = Role::plain;
  // Expand/shrink: the variables shown or hidden by the button.
  std::vector<std::string> group;

  std::vector<Dependant> dependants;  // updater rows (see rows_as_declared)
  std::string toggle_type;            // panel drawing; empty: by UI type
  std::string field_type;             // the field's :toggle-value-type ("info"); empty: by value type
  std::string push_token;             // the token its button puts; empty: ":name"

  // A scale's slider (UiType::scale): its bounds, step and labels, and the
  // work done at each change of its value while it is dragged (the engine
  // registers it as pers::D-v-value-change-callback-function and names that
  // call in the panel entry).
  struct Slider {
    double minimum = 0, maximum = 100, increment = 1;
    int decimal_points = 0;
    bool show_value = true;
    std::string label_placement = "top";
    std::string minimum_label, maximum_label;
    std::function<void()> value_changed;
  };
  std::optional<Slider> slider;

  // ---- proposals and panel entry keys
  // Values offered in the field's list, set at start (a Lisp list, in the
  // field's user units); the field still takes any value.
  ValueFn proposals;
  std::string size;             // the panel entry's :size ("half"); empty: full width
  bool last_row_entry = false;  // :lastrowentry: the entry ends its panel row
  // ---- end of proposals and panel entry keys

  // ---- GUI-update hook overrides and the updater's rows
  // The hooks a variable's transitions raise come from its kind; a dialog
  // may name another kind for some of them. The named kinds refresh the
  // option menu and the dialog title as well: choose `push` = option menu,
  // enter, title, dependants (`push_no_enter` without the enter);
  // `enter_after_dependants` = dependants, then enter; cancel `as_refusal`
  // runs the variable's refuse hook; accept = option menu, reset, dependants,
  // title (`accept_no_reset` without the reset); refuse = option menu, reset,
  // dependants (`refuse_no_reset` without the reset; `reset` without the
  // option menu, as a field's own refuse hook).
  struct HookKinds {
    enum class Choose { by_kind, enter, enter_after_dependants, push, push_no_enter, empty } choose = Choose::by_kind;
    enum class Cancel { by_kind, cancel, as_refusal } cancel = Cancel::by_kind;
    enum class Accept { by_kind, accept, accept_no_reset } accept = Accept::by_kind;
    enum class Refuse { by_kind, refuse, refuse_no_reset, reset } refuse = Refuse::by_kind;
  } hooks;
  // The updater's rows are `dependants` exactly as listed (the variable
  // itself where it is listed, or not at all); also so when the list names
  // the variable itself. Otherwise the variable comes first.
  bool rows_as_declared = false;
  // ---- end of GUI-update hook overrides and the updater's rows
};

// Whether a variable holds a value of its own (fields, toggles, ranges ...),
// as opposed to subtitles, separators, labels and embedded areas.
bool has_state(const VarDecl& v);

struct DialogDecl {
  std::string name;     // "rigid_cable_offset_point": command, action, prefix of generated names
  std::string package;  // the plug-in's package of the dialog symbol
  DialogKind kind = DialogKind::terminating;
  std::string title;       // empty: the name with capitalised words
  std::string top_prompt;  // empty: the runtime's default
  // The words that refuse a point typed at the top prompt, given the point
  // as typed; none or empty: the runtime's "Unknown option".
  std::function<std::string(DialogRun&, const std::string& typed)> typed_point;
  // The words that refuse any other typed text a prompt of the dialog does
  // not take (a point, a number, a name, an option or a word, at its options,
  // at a field or at a field's input function), given what was typed and
  // where: what was not taken and how to go on, in the dialog's own terms.
  // None or empty: the runtime's words.
  TypedRefusalWords refuse_typed;
  std::string help_page;       // "user-manual.html#merge_curve"
  std::string storage_module;  // persistent-data storage ("LUMO_CABLES") of :pds values
  std::vector<VarDecl> vars;
  std::vector<std::string> exclusion;  // one mutual-exclusion group

  // Terminating actions: run before the dialog starts (status, message).
  std::function<CheckResult(DialogRun&)> precondition;
  // OK precondition: :ok, :error with message, or :default.
  std::function<CheckResult(DialogRun&)> ok_precondition;
  Step start;  // own start code, after the initial values
  // Before each input the dialog takes (a token typed, complete and cancel
  // included), with the token: answering words (why) drops the input and the
  // rest of its line, both named in one message, and the dialog waits where
  // it was for the next one; answering nothing takes the input. An input a
  // sub-dialog has carried out already (DialogRun::input_carried_out) cannot
  // be dropped: the step tells what it found and answers nothing.
  std::function<std::string(DialogRun&, const std::string& token)> before_input;
  std::string first_variable;  // entered at once after the start, without the top prompt
  // Its name read while it runs (typed, or put by a button or a toolbar
  // entry): the open run is brought back, its panel shown and its prompt
  // shown again, and what follows on the line is its input; a dialog
  // declared to start anew ends the open run (cancelled) and starts again.
  // Either way no second run starts over the first.
  bool starts_anew_when_named = false;
  // OK work; its value is the result. Answering :defer-dialog-termination
  // keeps the dialog open at its top level.
  ValueFn ok_action;
  ValueFn cancel_action;  // cancel work; a sub-dialog's value for (exit value)
  Step cleanup;           // on OK, cancel and exception
  // A new command read while the run waits ends it, as it ends whatever runs
  // (the dialog's own name too, where it starts anew); the run is cancelled.
  // Asked first, given the command as read ("KRO_SETTINGS"): what the person
  // is told the run held that is not kept, in the dialog's own words ("The
  // cable dialog was ended by KRO_SETTINGS, and ..."); empty, or no function,
  // where the run loses nothing.
  std::function<std::string(DialogRun&, const std::string& command)> ended_by_command;
  // After a refused OK the next silent OK check is skipped (per dialog).
  bool block_callbacks_after_refused_ok = false;
  // The variable entered after a refused OK instead of the top prompt
  // (empty: the top prompt).
  std::string refused_ok_variable;
  // ---- The dialog's exception step.
  // Runs when a step fails, before the clean-up (no OK or cancel work then).
  // (OK or cancel while a confirmation question is open answers it no and is
  // used up, in every dialog: the dialog goes on as after no.)
  Step on_exception;
  // The values other modules' dialog callbacks receive: these variables in
  // this order, each with its value (empty: every variable as declared).
  std::vector<std::string> callback_values;

  VarDecl& add(std::string name, UiType ui, ValueType type);
  const VarDecl* find(const std::string& name) const;
  int index_of(const std::string& name) const;  // -1 when none
};

// The default title of a dialog or variable: words capitalised, underscores kept.
std::string default_title(const std::string& name);

// Registers the dialog: every generated piece, under the generated names, in
// the registration order. Declaring the same name again replaces the pieces.
// Answers the dialog symbol. Throws lisp::Error for a broken declaration.
LAOBJ* declare_dialog(DialogDecl decl);
// The declaration in force for a dialog name (any case), or null.
std::shared_ptr<const DialogDecl> find_dialog(const std::string& name);

}  // namespace host::dialogs
