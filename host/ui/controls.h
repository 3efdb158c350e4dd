// The host's recorded panels: dialog shells with their application areas,
// grid areas, and the controls in them (labels, toggle and push buttons,
// editable texts, range controls, display tables), plus the images labels
// show. Nothing is drawn: each control is a record with the state a person
// would see, found by name (letter case aside), and "pressing" one runs its
// action the way a click would.
//
// An action is NIL, a string (typed into the input buffer), a symbol or
// function (called) or a form (evaluated). A failing action shows its error
// in the message log, as the host's error box would.
//
// Other areas that own widgets of their own (the dialog engine's panels and
// option menus) enter them here with add_shell()/add_area()/add_widget() so
// that positions, visibility tests and controls created inside them work.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lisp/bridge.h"
#include "host/runtime/input_buffer.h"

namespace host {

struct DisplayTableState;  // host/ui/display_tables.h

enum class ControlKind {
  shell,      // a dialog shell ("NAME"; its widget is "NAME-DS")
  area,       // an application area or a custom top form: holds grid areas
  grid_area,  // holds controls, line by line
  label,
  toggle_button,
  push_button,
  text,
  range,
  table_window,   // a display table in a window of its own
  table_control,  // a display table inside a grid area
  widget,         // a widget another area owns (an option menu ...)
  scale,          // a slider over a range of numbers
};

const char* kind_name(ControlKind kind);

struct RangeItem {
  lisp::Ref value;
  std::string title;  // empty: the value is shown
};

struct Control {
  ControlKind kind = ControlKind::widget;
  std::string name;    // as created
  std::string parent;  // key of the containing shell or area; empty for shells and windows
  int line = 0;        // the parent's line this child sits on
  std::string title;
  bool enabled = true;
  bool hidden = false;                       // hidden by host-hide-control
  lisp::Ref options;                         // the creation keywords as given (a plist), for inspection
  std::map<std::string, lisp::Ref> actions;  // by keyword name: "PUSHACTION", "OKACTION" ...
  std::vector<std::string> children;         // keys, in creation order
  int current_line = 0;                      // areas: the line the next child goes on

  // Shells and table windows.
  bool shown = false;
  bool pinned = false;
  lisp::Ref position;

  bool set = false;  // toggle buttons
  std::string text;  // texts
  bool editable = false;
  std::vector<RangeItem> items;  // ranges
  int selected = -1;
  std::string image;  // labels: the image name

  // Scales: where the slider stands, its ends and the decimals it keeps.
  double scale_value = 0, scale_minimum = 0, scale_maximum = 100;
  int decimal_points = 0;

  std::shared_ptr<DisplayTableState> table;  // display tables
};

struct Image {
  std::string name, filename, foreground;
};

class Controls {
 public:
  Controls() = default;
  // A copy owns copies of every control (display tables included), so a kept
  // state can be put back after the live one changed.
  Controls(const Controls& other);
  Controls& operator=(const Controls& other);

  // Finds a control by name or by a shell's widget name ("NAME-DS"); null
  // when there is none.
  Control* find(const std::string& name);
  const Control* find(const std::string& name) const;
  // The same, raising "CALL: no control named ~S" when there is none.
  Control& get(const std::string& call, const std::string& name);

  // Creates (or re-creates in place) a dialog shell with its application area
  // "NAME-AA". Re-creating keeps whether it is shown and where, and drops its
  // old contents.
  Control& add_shell(const std::string& name, const std::string& title);
  // Adds an area (grid area, application area, custom top form) to parent,
  // on the parent's current line. A control of the same name is replaced in
  // place.
  Control& add_area(ControlKind kind, const std::string& parent, const std::string& name);
  // Adds a control to a grid area (or any area), on its current line.
  Control& add_control(ControlKind kind, const std::string& parent, const std::string& name);
  // A window or a widget of another area: no parent.
  Control& add_widget(ControlKind kind, const std::string& name);
  // Starts a new line in an area.
  void new_line(const std::string& area);
  // Removes a control with everything inside it; false when there is none.
  bool remove(const std::string& name);
  // Every control, by key, for listings.
  std::vector<const Control*> all() const;

  // Shown and not hidden, with every container up to its shell or window
  // shown and not hidden.
  bool visible(const std::string& name) const;
  // Shows (hides) a shell or window; hiding a pinned one needs ignore_pin.
  void show(Control& c, LAOBJ* position);
  bool hide(Control& c, bool ignore_pin);

  // The keyboard focus: a person can give it to a control that is visible
  // and enabled (answers false otherwise, and the focus stays where it was).
  // focus() names the control that has it while it is still there to see.
  bool set_focus(const std::string& name);
  std::optional<std::string> focus() const;

  void add_image(Image image) { images_[key(image.name)] = std::move(image); }
  const Image* find_image(const std::string& name) const;

  // The panel as a person would see it, one line per shell, area and control
  // (indented by nesting); display tables list their shown rows.
  std::vector<std::string> describe(const std::string& name) const;

  void clear();  // for tests

  static std::string key(const std::string& name);

 private:
  Control& place(ControlKind kind, const std::string& parent, const std::string& name);
  void describe_into(const Control& c, int depth, std::vector<std::string>& out) const;

  std::map<std::string, std::unique_ptr<Control>> controls_;
  std::map<std::string, Image> images_;
  std::string focus_;  // key of the control with the focus; empty: none
};

Controls& controls();

// Runs an action with the given arguments (used when it is a function). A
// string goes to the input buffer; NIL does nothing. A failure is shown in
// the message log and answered as a failed Result.
lisp::Result run_action(LAOBJ* action, std::initializer_list<LAOBJ*> args = {});
// The same for a person's act on a control: what the action puts in the
// input buffer is known to come from that act, so a dialog that does not
// carry it out names the act in its words ("Edit was pressed"), not the
// option the control puts.
lisp::Result run_action_as(InputBuffer::Act act, LAOBJ* action, std::initializer_list<LAOBJ*> args = {});
// The act of pressing a button with this title; of choosing a range's item.
InputBuffer::Act pressed(const std::string& title);
InputBuffer::Act chosen(const std::string& item);

// Person-side operations (what a click does), for tests and the modeler.
// Each raises lisp::Error for an unknown control or a control of another kind.
lisp::Result press(const std::string& name);                                          // push button, toggle button
lisp::Result press_shell_button(const std::string& shell, const std::string& which);  // "OK" "CANCEL" "HELP"
lisp::Result pick_range_item(const std::string& name, LAOBJ* item);
lisp::Result enter_text(const std::string& name, const std::string& text);
// A person drags a scale's slider to a value: it stops at the scale's ends,
// keeps the scale's decimals, and runs the scale's value-change action.
lisp::Result drag_scale(const std::string& name, double value);

}  // namespace host
