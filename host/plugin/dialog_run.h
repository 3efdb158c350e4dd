// What a dialog's own code uses of its run: the callables of a declaration
// (checks, handlers, OK/cancel work, displays) receive the run and read and
// set its variables through it. The engine's run (host/dialogs/) implements
// it; a plug-in's dialog sees only this face.
//
//   width.after_input = [](DialogRun& run) {
//     double w = lisp::to_double(run.get("width"));
//     run.set("area", lisp::real(w * w));
//     run.value_to_gui("area", {.enable = true});
//   };
//
// Variables are named as declared ("start_row", any case); Lisp values pass
// as LAOBJ* and are kept by the run (bridge rule: nothing raw kept).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin/lisp.h"

namespace host::dialogs {

struct DialogDecl;

// Options of value-to-gui and host-set-variable-status: the aspects to set
// (unset: unchanged) and whether the panel is updated at once.
struct GuiOptions {
  std::optional<bool> enable = std::nullopt, optional = std::nullopt, visible = std::nullopt;
  bool update = true;
  // With a value: the variable's checks run on it, it is stored when they
  // answer :ok (even into a disabled variable) and the after-input handler is
  // told it came without feedback; an :error is shown, other statuses are
  // dropped. Also a new title and the indicator switched on or off.
  std::optional<lisp::Ref> value = std::nullopt;
  std::optional<std::string> title = std::nullopt;
  std::optional<bool> indicator = std::nullopt;
};

class DialogRun {
 public:
  virtual ~DialogRun() = default;
  DialogRun(const DialogRun&) = delete;
  DialogRun& operator=(const DialogRun&) = delete;

  // The declaration that runs, and the dialog symbol.
  virtual const DialogDecl& decl() const = 0;
  virtual LAOBJ* symbol() const = 0;

  // A variable's value; an unknown name raises a Lisp error.
  virtual LAOBJ* get(const std::string& var) const = 0;
  // Sets the cell only (the panel is not told; call value_to_gui).
  virtual void set(const std::string& var, LAOBJ* value) = 0;
  // Shows the variable's value in the panel and applies the given aspects;
  // a grouped boolean that is on switches the rest of its group off first.
  virtual void value_to_gui(const std::string& var, const GuiOptions& options) = 0;
  void value_to_gui(const std::string& var) { value_to_gui(var, GuiOptions{}); }
  void set_variable_status(const std::string& var, const GuiOptions& options) { value_to_gui(var, options); }
  // Sets a value as a step of the dialog would: value_to_gui with the value.
  void set_value(const std::string& var, LAOBJ* value) {
    GuiOptions o;
    o.value = lisp::Ref(value);
    value_to_gui(var, o);
  }
  virtual bool enabled(const std::string& var) const = 0;
  virtual bool optional(const std::string& var) const = 0;
  virtual bool visible(const std::string& var) const = 0;
  virtual bool indicator_on(const std::string& var) const = 0;
  virtual void set_indicator(const std::string& var, bool on) = 0;
  // The value switching the indicator on brings back (NIL: none).
  virtual void set_previous_indicator_value(const std::string& var, LAOBJ* value) = 0;
  // The variable entered next instead of the top prompt (prompt-variable-keyword).
  virtual void set_next_variable(const std::string& var) = 0;
  // Dialog-specific run locals, by name (Lisp values; NIL when unset).
  virtual LAOBJ* local(const std::string& name) const = 0;
  virtual void set_local(const std::string& name, LAOBJ* value) = 0;
  // A run local used as a flag (unset: off).
  bool flag(const std::string& name) const { return !lisp::is_nil(local(name)); }
  void set_flag(const std::string& name, bool on) { set_local(name, on ? lisp::t() : lisp::nil()); }
  // A sub-action's :default start data; its caller's exit inputs.
  virtual LAOBJ* start_data() const = 0;
  virtual LAOBJ* exit_state_inputs() const = 0;
  virtual void set_dialog_title(const std::string& title) = 0;
  virtual void set_variable_title(const std::string& var, const std::string& title) = 0;
  // pers::host-disable-dialog-pds for this run: no stored start values
  // (initialize) and/or no storing at the end (store).
  virtual void disable_pds(bool initialize, bool store) = 0;
  // Switches the OK check of must variables on or off (enable-must-variable-check).
  virtual void enable_must_variable_check(bool on) = 0;
  // The run was started by calling the dialog function, not by typed input.
  virtual bool programmatic() const = 0;
  // Asked before an input is taken: the input was carried out already, by a
  // sub-dialog that made its changes and returned its result, so refusing it
  // would not undo them.
  virtual bool input_carried_out() const { return false; }
  // The field whose prompt waits now (its value or input is being asked
  // for), as declared; empty while the dialog waits at its options.
  virtual std::string waiting_field() const { return {}; }
  // Shows why the input just read was refused. What was typed after it on
  // its line goes too, named in the same message, so the person reads the
  // refusal before anything else happens.
  virtual void refuse(const std::string& why) = 0;
  // The property list of every variable keyword with its value.
  virtual LAOBJ* values_plist() const = 0;
  // The values the rest of the line just read gives to these variables, in
  // its order, each read as the variable reads a typed value: after the
  // value of x_coor in ":x_coor 200 :y_coor 75 :z_coor 0", (y_coor 75)
  // (z_coor 0). It stops at the first token that is no option among them
  // followed by a value it takes. Empty outside a typed line.
  virtual std::vector<std::pair<std::string, lisp::Ref>> values_later_on_line(
      const std::vector<std::string>& vars) const {
    return {};
  }
  // What the input of variable var, running now, has taken and not yet
  // handed over (the items picked in a selection still open); NIL when it
  // runs not or holds nothing. Known while the run is being ended.
  virtual LAOBJ* held_by_input(const std::string& var) const { return lisp::nil(); }
  // Whether the field var, entered now and given the text typed, takes it
  // at once: enabled, read as the field reads a typed value and passed by
  // its checks as they stand now. Nothing is stored and no handler runs;
  // a value its check would first ask about is not taken at once. A switch
  // is asked :on and :off. A field read by an input function (a pick, a
  // sub-dialog) or a list of choices answers false.
  virtual bool takes_typed(const std::string& var, const std::string& typed) { return false; }

  // ---- ranges set at run time (host-set-range)
  // The items a range variable takes in this run, in place of its declared
  // choices: strings, keywords or numbers, each alone or as (item :label
  // text). A typed item not among them is refused and the top prompt shown.
  virtual void set_range(const std::string& var, LAOBJ* items) = 0;
  // The run's items of a range variable; NIL when it has its declared ones.
  virtual LAOBJ* range_items(const std::string& var) const = 0;
  // ---- end of ranges set at run time

 protected:
  DialogRun() = default;
};

// The rule of DialogRun::refuse for code that refuses an input with no run
// at hand (a table's writer or a panel's field called by a dialog's step):
// the refusal shown, and what was typed after the input on its line dropped
// and named in the same message. Outside a typed line, the refusal alone.
void refuse_input(const std::string& why);

}  // namespace host::dialogs
