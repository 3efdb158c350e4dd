/*
 * Keeps a text model of each open dialog's panel beside the shell and controls that stand for it
 * on screen. The values come from Lisp symbols in PERS named after dialog and keyword: a caller
 * sets a symbol, then an update function copies it into the matching FieldState, and describe
 * prints the fields as lines. create_dialog_ui builds both sides at once, and remove_panel takes
 * both away. register_panel_functions has to run before a panel is created, since it defines the
 * Lisp functions that creation calls.
 */
#include "host/dialogs/panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/geometry/points.h"
#include "host/plugin/number_text.h"
#include "host/plugin/text.h"
#include "host/runtime/message_log.h"
#include "host/tables/units.h"
#include "host/ui/controls.h"
#include "host/ui/copilot.h"
#include "host/ui/viewport.h"

namespace host::dialogs {

namespace {

LAOBJ* kw(const char* name) { return lisp::keyword(name); }
LAOBJ* pers(const std::string& name) { return lisp::symbol(name, "PERS"); }

// The name comes without its package, so :WIDTH gives WIDTH, and dialog symbols of the same name
// in two packages would share one panel. Anything but a symbol gives its printed text.
std::string name_of(LAOBJ* sym) { return lisp::is_symbol(sym) ? lisp::symbol_name(sym) : lisp::princ(sym); }

// Nil becomes empty text here, where name_of would go by the symbol's name; optional panel keys
// such as the shell or a title depend on that.
std::string string_of(LAOBJ* x) {
  if (lisp::is_nil(x)) return {};
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  return lisp::princ(x);
}

// Lower case, because the toggle and value types are compared with lower-case words: :TOGGLE-DATA
// is matched as "toggle-data". A value other than nil has to be a symbol.
std::string keyword_text(LAOBJ* x) {
  if (lisp::is_nil(x)) return {};
  return text::lower(lisp::symbol_name(x));
}

}  // namespace

// The match is exact and case-sensitive, on the symbol name as name_of gives it. The pointer leads
// into the panel's own fields, so it must not be kept past a change to them or the panel's
// removal.
FieldState* PanelState::field(const std::string& keyword) {
  for (FieldState& f : fields)
    if (f.keyword == keyword) return &f;
  return nullptr;
}

const FieldState* PanelState::field(const std::string& keyword) const {
  for (const FieldState& f : fields)
    if (f.keyword == keyword) return &f;
  return nullptr;
}

// Made on the first call and not destroyed at exit, so code that runs during shutdown can still
// reach it.
Panels& panels() {
  static Panels* p = new Panels();
  return *p;
}

// A dialog has at most one panel: a second create for the same dialog overwrites the first in
// place, run-time titles and entered marks included. Lookups by dialog name rely on this.
PanelState& Panels::create(PanelState panel) {
  for (PanelState& p : panels_) {
    if (p.dialog == panel.dialog) {
      p = std::move(panel);
      return p;
    }
  }
  panels_.push_back(std::move(panel));
  return panels_.back();
}

PanelState* Panels::find(const std::string& dialog) {
  for (PanelState& p : panels_)
    if (p.dialog == dialog) return &p;
  return nullptr;
}

// Erasing moves the later panels down, so a PanelState or FieldState pointer taken before this
// call must not be used after it.
void Panels::remove(const std::string& dialog) {
  panels_.erase(std::remove_if(panels_.begin(), panels_.end(), [&](const PanelState& p) { return p.dialog == dialog; }),
                panels_.end());
}

// The standing prompt goes with the panels; the controls are left alone, unlike in remove_panel.
void Panels::clear() {
  panels_.clear();
  prompt_.clear();
}

// Only the latest prompt is kept, while the message log gets every one.
void Panels::show_prompt(const std::string& text) {
  prompt_ = text;
  message_log().add(MessageKind::prompt, text);
}

// Gives a header line, then one line per visible field, such as "  [x] Width: 5 [optional
// entered]". A dialog without a panel gives the single line "Panel NAME: none" instead of an empty
// list.
std::vector<std::string> Panels::describe(const std::string& dialog) const {
  std::vector<std::string> lines;
  const PanelState* p = nullptr;
  for (const PanelState& q : panels_)
    if (q.dialog == dialog) p = &q;
  if (!p) {
    lines.push_back("Panel " + dialog + ": none");
    return lines;
  }
  std::string head = "Panel " + (p->shell.empty() ? p->panel_name : p->shell) + " \"" + p->title + "\"";
  // Hidden only when both sides say so: a shell made visible through the controls counts as shown
  // even if the panel's own flag was not set.
  if (!p->shown && !controls().visible(p->shell_name())) head += " (hidden)";
  if (!p->active) head += " (inactive)";
  lines.push_back(head);
  for (const FieldState& f : p->fields) {
    if (!f.visible || f.toggle_type == "separator") continue;
    // An embedded area's control bears the plain keyword, any other field's the "TB" widget name,
    // just as create_dialog_ui names them. A field whose control was hidden by dialog code is left
    // out; one without a control is still listed.
    const Control* widget =
        controls().find(f.embedded_area ? f.keyword : field_widget_name(p->panel_name, f.keyword, "TB"));
    if (widget && widget->hidden) continue;
    if (f.embedded_area) {
      // The controls a dialog made inside the area, as the host lists them.
      std::vector<std::string> inside = controls().describe(f.keyword);
      // Starts at 1 to leave out the first line of the area's description, and indents the rest by
      // two more spaces to set them under the panel.
      for (std::size_t i = 1; i < inside.size(); ++i) lines.push_back("  " + inside[i]);
      continue;
    }
    std::string line = "  ";
    // An indicator shows on, off-normal (off, and optional) or off.
    if (f.indicator) line += *f.indicator ? "[x] " : f.optional ? "[-] " : "[ ] ";
    line += f.title;
    // A data field (a range too, which has no field type) shows its value.
    bool has_data = f.toggle_type != "subtitle" && f.toggle_type != "embedded-area-definition" &&
                    (f.toggle_type == "toggle-data" || !(f.value_type.empty() && f.value.empty()));
    // A data field without a value keeps its colon, so "Width:" reads as empty, while a subtitle
    // stands without one.
    if (has_data) line += f.value.empty() ? ":" : ": " + f.value;
    std::string notes;
    if (!f.sensitive) notes += " disabled";
    if (f.optional) notes += " optional";
    if (f.entered) notes += " entered";
    if (!f.size.empty()) notes += " " + f.size;
    if (f.last_row_entry) notes += " row end";
    if (!f.proposals.empty()) {
      std::string list;
      for (const std::string& p : f.proposals) list += (list.empty() ? "" : " ") + p;
      notes += " proposals " + list;
    }
    // Each note was added with a space before it, so the first character is dropped: " optional
    // entered" becomes "[optional entered]".
    if (!notes.empty()) line += " [" + notes.substr(1) + "]";
    lines.push_back(line);
  }
  return lines;
}

std::string format_number(double value) { return number_as_typed(value); }

// The order of the tests matters. Boolean comes before nil, because a nil boolean is "off" and not
// empty; keyword comes before symbol, because a keyword is a symbol too and would lose its colon.
// What no test takes is printed as Lisp would print it.
std::string display_text(LAOBJ* value, const std::string& value_type) {
  if (value_type == "boolean") return lisp::is_nil(value) ? "off" : "on";
  if (lisp::is_nil(value)) return {};
  if (lisp::is_string(value)) return lisp::to_utf8(value);
  if (lisp::is_real(value)) return real_as_typed(value);
  if (lisp::is_keyword(value)) return ":" + text::lower(lisp::symbol_name(value));
  if (is_point(value)) {
    Point3 p = point_of(value, "display");
    // Written as x,y,z without spaces, the form in which a point is typed as one token.
    return format_number(p[0]) + "," + format_number(p[1]) + "," + format_number(p[2]);
  }
  if (lisp::is_symbol(value)) return text::lower(lisp::symbol_name(value));
  return lisp::prin1(value);
}

// The one place that builds these names. For dialog BOX and keyword :WIDTH, the suffix "-ENABLE"
// gives EXT-BOX-WIDTH-ENABLE in PERS, and no suffix gives EXT-BOX-WIDTH, which holds the value.
LAOBJ* ext_symbol(LAOBJ* dialog, LAOBJ* keyword, const std::string& suffix) {
  return pers("EXT-" + name_of(dialog) + "-" + name_of(keyword) + suffix);
}

// For panel BOX-PANEL and keyword WIDTH, the kind "TB" gives BOX-PANEL-OPTIONS-WIDTH-TB, the field
// itself, and "SC" the slider beside it. Creation, describe and the lookups from Lisp must all use
// this form to find the same control.
std::string field_widget_name(const std::string& panel_name, const std::string& keyword, const std::string& kind) {
  return panel_name + "-OPTIONS-" + keyword + "-" + kind;
}

// receive-unconverted-variable-value in the Lisp text below builds the same name with format;
// change both together.
LAOBJ* unconverted_symbol(LAOBJ* dialog, LAOBJ* keyword) {
  return pers("UNCONVERTED-EXT-" + name_of(dialog) + "-" + name_of(keyword));
}

namespace {

PanelState* panel_of(LAOBJ* dialog) { return panels().find(name_of(dialog)); }

FieldState* field_of(LAOBJ* dialog, LAOBJ* keyword) {
  PanelState* p = panel_of(dialog);
  return p ? p->field(name_of(keyword)) : nullptr;
}

// Reading an unbound symbol is an error in Lisp, so boundp is asked first. The fallback is what a
// field has when nobody has set that symbol.
LAOBJ* value_or(LAOBJ* symbol, LAOBJ* fallback) { return lisp::boundp(symbol) ? lisp::symbol_value(symbol) : fallback; }

// The text depends on value_type, so that must be set beforehand. An unbound symbol counts as nil:
// "off" for a boolean, empty for other types.
void refresh_value(LAOBJ* dialog, LAOBJ* keyword, FieldState& f) {
  f.value = display_text(value_or(ext_symbol(dialog, keyword), lisp::nil()), f.value_type);
}

// A scale's slider stands at its field's value, where the scale can show it.
void place_slider(const std::string& panel_name, LAOBJ* dialog, const FieldState& f) {
  if (!f.slider) return;
  Control* c = controls().find(field_widget_name(panel_name, f.keyword, "SC"));
  LAOBJ* v = value_or(ext_symbol(dialog, lisp::keyword(f.keyword)), lisp::nil());
  // A value outside the limits stands at the nearer end, so 150 on a 0 to 100 scale puts the
  // slider at 100 while the field still shows 150. A value that is no finite number leaves the
  // slider where it was.
  if (c && c->kind == ControlKind::scale && lisp::is_real(v) && std::isfinite(lisp::to_double(v)))
    c->scale_value = std::clamp(lisp::to_double(v), c->scale_minimum, c->scale_maximum);
}

// The slider keys of a scale's panel entry.
FieldState::Slider slider_of(LAOBJ* entry) {
  FieldState::Slider s;
  // A key that is missing, not a number or not finite takes the fallback, so the limits below are
  // computed from finite numbers.
  auto number = [entry](const char* key, double fallback) {
    LAOBJ* v = lisp::plist_get(entry, kw(key));
    return lisp::is_real(v) && std::isfinite(lisp::to_double(v)) ? lisp::to_double(v) : fallback;
  };
  s.minimum = number("MINIMUM", 0);
  // Keeps the maximum from falling below the minimum, which std::clamp in place_slider requires: a
  // minimum of 200 with no maximum given makes the range 200 to 200.
  s.maximum = std::max(s.minimum, number("MAXIMUM", 100));
  // Clamped while still a double, so that a huge number cannot overflow the int: 20 becomes 12, -1
  // becomes 0, and 2.7 is cut to 2.
  s.decimal_points = static_cast<int>(std::clamp(number("DECIMAL-POINTS", 0), 0.0, 12.0));
  s.value_changed = lisp::plist_get(entry, kw("VALUE-CHANGE-CALLBACK-FUNCTION-CALL"));
  return s;
}

}  // namespace

// Works in two passes: the entries are read into a PanelState first, then the shell and a control
// per field are made from it. Entries keep their order on the panel.
void create_dialog_ui(LAOBJ* dialog_plist, LAOBJ* entries) {
  LAOBJ* dialog = lisp::plist_get(dialog_plist, kw("DIALOG"));
  // Nil is a symbol too, so it is refused separately; otherwise a missing :DIALOG would make a
  // panel under nil's name.
  if (!lisp::is_symbol(dialog) || lisp::is_nil(dialog)) lisp::type_error(dialog, "SYMBOL");
  PanelState panel;
  panel.dialog = name_of(dialog);
  panel.panel_name = string_of(lisp::plist_get(dialog_plist, kw("PANEL-NAME")));
  panel.shell = string_of(lisp::plist_get(dialog_plist, kw("DIALOG-SHELL")));
  panel.title = string_of(lisp::plist_get(dialog_plist, kw("DIALOG-TITLE")));
  if (!lisp::is_list(entries)) lisp::type_error(entries, "LIST");
  for (const lisp::Ref& e : lisp::to_vector(entries)) {
    FieldState f;
    LAOBJ* k = lisp::plist_get(e, kw("KEYWORD"));
    f.keyword = name_of(k);
    f.title = string_of(lisp::plist_get(e, kw("TITLE")));
    f.toggle_type = keyword_text(lisp::plist_get(e, kw("TOGGLE-TYPE")));
    f.value_type = keyword_text(lisp::plist_get(e, kw("TOGGLE-VALUE-TYPE")));
    std::string indicator = keyword_text(lisp::plist_get(e, kw("INDICATOR-TYPE")));
    // The indicator holds a value only for this toggle type. Whether it is set decides later if a
    // field draws a mark and if updates touch it, so other fields must leave it empty.
    if (f.toggle_type == "indicator-toggle-data")
      f.indicator = !lisp::is_nil(value_or(ext_symbol(dialog, k, "-ON/OFF"), lisp::nil()));
    f.embedded_area = f.toggle_type == "embedded-area-definition";
    f.size = keyword_text(lisp::plist_get(e, kw("SIZE")));
    f.last_row_entry = !lisp::is_nil(lisp::plist_get(e, kw("LASTROWENTRY")));
    if (f.toggle_type == "scale") f.slider = slider_of(e);
    // Kept apart from the title shown, which may change at run time, so that RESET-VARIABLE-TITLES
    // can bring it back.
    f.declared_title = f.title;
    // Comes after the value type is read, as the text is formed by it.
    refresh_value(dialog, k, f);
    panel.fields.push_back(std::move(f));
  }
  // The panel is a host shell: its widgets are controls a dialog's code may
  // find, hide, show and bind actions to, and its embedded areas hold the
  // controls the dialog creates.
  std::string shell = panel.shell_name();
  std::string area = shell + "-AA";
  Control& frame = controls().add_shell(shell, panel.title);
  // The shell's buttons do what typing does; Help runs the dialog's help action.
  frame.actions["OKACTION"] = lisp::list({lisp::symbol("PUT-BUFFER", "FRAME2"), lisp::string("complete")});
  frame.actions["CANCELACTION"] = lisp::list({lisp::symbol("PUT-BUFFER", "FRAME2"), lisp::string("cancel")});
  // The help action is read from the data stored on the dialog symbol by set-dialog-ui-data, not
  // from the plist passed in. Without one, the shell gets no HELPACTION.
  LAOBJ* ui_data = lisp::call_checked(lisp::symbol("GET-DIALOG-UI-DATA", "PERS"), {dialog}).value();
  LAOBJ* help = lisp::is_list(ui_data) ? lisp::plist_get(ui_data, kw("HELP-ACTION")) : lisp::nil();
  if (!lisp::is_nil(help)) frame.actions["HELPACTION"] = help;
  controls().add_control(ControlKind::widget, area, panel.panel_name + "-OM");
  for (const FieldState& f : panel.fields) {
    controls().new_line(area);
    // An area is named by its keyword alone, with no panel name in front. Describe and
    // HOST-GET-EMBEDDED-AREA-NAME use that name, and the area gets neither a "TB" widget nor a
    // slider.
    if (f.embedded_area) {
      controls().add_area(ControlKind::area, area, f.keyword).title = f.title;
      continue;
    }
    Control& c =
        controls().add_control(ControlKind::widget, area, field_widget_name(panel.panel_name, f.keyword, "TB"));
    c.title = f.title;
    if (f.slider) {
      // The slider beside the field: dragging it runs the entry's call.
      Control& s =
          controls().add_control(ControlKind::scale, area, field_widget_name(panel.panel_name, f.keyword, "SC"));
      s.title = f.title;
      s.scale_minimum = f.slider->minimum;
      s.scale_maximum = f.slider->maximum;
      s.decimal_points = f.slider->decimal_points;
      if (!lisp::is_nil(f.slider->value_changed)) s.actions["VALUECHANGEACTION"] = f.slider->value_changed;
      // Follows the limits, because the value is clamped to them. The panel name is passed in,
      // since the panel is not yet registered and could not be looked up by dialog.
      place_slider(panel.panel_name, dialog, f);
    }
  }
  // Stands last because it moves the panel away: the loop above still reads its fields and name.
  panels().create(std::move(panel));
}

namespace {

void remove_panel(LAOBJ* dialog) {
  // The controls go first, as the shell's name is known only from the panel. With no panel for the
  // dialog, both steps do nothing, so removing twice does no harm.
  if (PanelState* p = panel_of(dialog)) controls().remove(p->shell_name());
  panels().remove(name_of(dialog));
}

}  // namespace

// Copies from the symbols into the field only what the flags ask for, so the caller must set the
// symbols before calling. A symbol never set means enabled, visible and not optional. Without a
// panel or such a field the call does nothing, and the symbols keep their values.
void update_variable_ui(LAOBJ* dialog, LAOBJ* keyword, const UpdateFlags& flags) {
  FieldState* f = field_of(dialog, keyword);
  if (!f) return;
  if (flags.valuep) {
    refresh_value(dialog, keyword, *f);
    // panel_of cannot answer null here: the field was just found through the same panel.
    place_slider(panel_of(dialog)->panel_name, dialog, *f);
  }
  if (flags.sensitivityp) f->sensitive = !lisp::is_nil(value_or(ext_symbol(dialog, keyword, "-ENABLE"), lisp::t()));
  if (flags.optionalp) f->optional = !lisp::is_nil(value_or(ext_symbol(dialog, keyword, "-OPTIONAL"), lisp::nil()));
  if (flags.visibilityp) f->visible = !lisp::is_nil(value_or(ext_symbol(dialog, keyword, "-VISIBILITY"), lisp::t()));
  if (flags.titlep) {
    LAOBJ* title = value_or(ext_symbol(dialog, keyword, "-TITLE-DATA"), lisp::nil());
    // Only a string replaces the title; an unset or nil symbol leaves the present one standing.
    if (lisp::is_string(title)) f->title = lisp::to_utf8(title);
  }
  // Read again on every update, whatever the flags say, so the mark cannot lag behind a changed
  // value.
  if (f->indicator) f->indicator = !lisp::is_nil(value_or(ext_symbol(dialog, keyword, "-ON/OFF"), lisp::nil()));
}

// Entering clears the mark on all the panel's fields, this one included, before setting it again.
// Leaving clears only the named field, so a late leave does not unmark a field entered since.
void set_field_entered(LAOBJ* dialog, LAOBJ* keyword, bool entered) {
  PanelState* p = panel_of(dialog);
  FieldState* f = p ? p->field(name_of(keyword)) : nullptr;
  if (!f) return;
  // One field of a panel is entered at a time.
  if (entered)
    for (FieldState& other : p->fields) other.entered = false;
  f->entered = entered;
}

void update_variable_indicator_ui(LAOBJ* dialog, LAOBJ* keyword) {
  FieldState* f = field_of(dialog, keyword);
  if (f && f->indicator) f->indicator = !lisp::is_nil(value_or(ext_symbol(dialog, keyword, "-ON/OFF"), lisp::nil()));
}

namespace {

// Lisp definitions evaluated once by register_panel_functions. What a dialog declares is kept on
// the property list of its symbol. A range plist named by a bound symbol wins over the one
// declared directly. send-to-gui stores a keyword's value as a property, because a keyword is a
// constant and cannot be assigned. The AGENT functions take any arguments and answer nil, so calls
// to them go through without effect. The text ends in CL-USER so that later reading does not
// continue in AGENT.
constexpr const char* kPanelLisp = R"LISP(
(in-package "PERS")
(defvar *actions* nil)
(defvar *subactions* nil)
(defvar *auto-complete-focus* nil)
(defun set-dialog-ui-data (dialog plist) (setf (get dialog 'dialog-ui-data) plist) dialog)
(defun get-dialog-ui-data (dialog) (get dialog 'dialog-ui-data))
(defun get-dialog-title (dialog) (getf (get dialog 'dialog-ui-data) :dialog-title))
(defun get-range-plist (dialog)
  (let* ((ui (get dialog 'dialog-ui-data)) (s (getf ui :range-plist-symbol)))
    (if (and s (boundp s)) (symbol-value s) (getf ui :range-plist))))
(defun get-parameter-list (dialog) (get dialog 'parameter-list))
(defun attach-dialog-to-toolbox (dialog &key toolbox-dialog-title toolbox-button)
  (setf (get dialog 'toolbox-attachment) (list :toolbox-dialog-title toolbox-dialog-title
                                               :toolbox-button toolbox-button))
  dialog)
(defun make-keyword (symbol) (intern (symbol-name symbol) "KEYWORD"))
(defun create-general-focus (&rest seltypes) (cons :general-focus (copy-list seltypes)))
(defun receive-unconverted-variable-value (dialog keyword)
  (let ((s (intern (format nil "UNCONVERTED-EXT-~A-~A" (symbol-name dialog) (symbol-name keyword)) "PERS")))
    (if (boundp s) (symbol-value s) nil)))
(defun bad-value-to-gui-call (variable)
  (error "value-to-gui: ~S is no variable of the dialog" variable))
(in-package "UI")
(defun send-to-gui (&key var-symbol var-value)
  (when (and var-symbol (symbolp var-symbol) (not (keywordp var-symbol)))
    (setf (symbol-value var-symbol) var-value))
  (when (keywordp var-symbol) (setf (get var-symbol 'gui-value) var-value))
  var-value)
(defun receive-from-dialog (symbol &optional dialog)
  (declare (ignore dialog))
  (cond ((keywordp symbol) (get symbol 'gui-value))
        ((and (symbolp symbol) (boundp symbol)) (symbol-value symbol))
        (t nil)))
(defun show-ui-on-request-p () t)
(in-package "AGENT")
(defvar *run-agent* nil)
(defun initialize-dialog-tracking (&rest args) (declare (ignore args)) nil)
(defun store-last-state-input (&rest args) (declare (ignore args)) nil)
(defun store-current-prompt-variable (&rest args) (declare (ignore args)) nil)
(defun top-prompt-entered (&rest args) (declare (ignore args)) nil)
(defun force-reset-current-prompt-variable (&rest args) (declare (ignore args)) nil)
(in-package "CL-USER")
)LISP";

// The value is refreshed unless :valuep nil is given; every other part is refreshed only when its
// key is given and not nil.
UpdateFlags flags_of(const lisp::Args& a) {
  UpdateFlags f;
  f.valuep = !a.supplied("valuep") || !lisp::is_nil(a["valuep"]);
  f.sensitivityp = !lisp::is_nil(a["sensitivityp"]);
  f.optionalp = !lisp::is_nil(a["optionalp"]);
  f.visibilityp = !lisp::is_nil(a["visibilityp"]);
  f.titlep = !lisp::is_nil(a["titlep"]);
  f.managep = !lisp::is_nil(a["managep"]);
  f.deferred_termination = !lisp::is_nil(a["deferred-termination-p"]);
  return f;
}

// Nil passes the symbol test, so it is refused by itself, before its name is used to look up a
// panel.
LAOBJ* dialog_arg(const lisp::Args& a) {
  LAOBJ* d = a.at(0);
  if (!lisp::is_symbol(d) || lisp::is_nil(d)) lisp::type_error(d, "SYMBOL");
  return d;
}

}  // namespace

// A panel that was entered with :without-show, or not entered yet, stays as it is.
void show_panel_again(const std::string& dialog) {
  PanelState* p = panels().find(dialog);
  if (!p || !p->shown) return;
  if (Control* c = controls().find(p->shell_name())) controls().show(*c, lisp::nil());
}

void register_panel_functions() {
  // The Lisp text goes first: create_dialog_ui and HOST-GET-VARIABLE-UI-PROPERTIES call
  // GET-DIALOG-UI-DATA from it.
  lisp::checked(lisp::eval_definitions(kPanelLisp), "panel functions");

  lisp::defun("PERS", "CREATE-DIALOG-UI", "(dialog-plist entries)", [](const lisp::Args& a) -> lisp::Values {
    create_dialog_ui(a["dialog-plist"], a["entries"]);
    return lisp::t();
  });
  lisp::defun("PERS", "ENTER-DIALOG-UI", "(dialog install-fn &key parameter-list without-show)",
              [](const lisp::Args& a) -> lisp::Values {
                LAOBJ* d = dialog_arg(a);
                // Runs before the lookup, so that a panel created by the install function is found
                // and shown below. If it creates none, the call still answers t.
                lisp::checked(lisp::apply(a["install-fn"], a["parameter-list"]));
                if (PanelState* p = panels().find(name_of(d))) {
                  p->shown = lisp::is_nil(a["without-show"]);
                  // A shown panel is a shell a person can work in.
                  if (Control* c = controls().find(p->shell_name()); c && p->shown) controls().show(*c, lisp::nil());
                }
                return lisp::t();
              });
  // Does the same removal as DESTROY-WIDGETS; the two differ only in their answer, t here and nil
  // there.
  lisp::defun("PERS", "EXIT-DIALOG-UI", "(dialog)", [](const lisp::Args& a) -> lisp::Values {
    remove_panel(dialog_arg(a));
    return lisp::t();
  });
  lisp::defun("PERS", "DESTROY-WIDGETS", "(dialog)", [](const lisp::Args& a) -> lisp::Values {
    remove_panel(dialog_arg(a));
    return lisp::nil();
  });
  // Sets a mark that describe shows as "(inactive)"; the panel, its values and its controls stay
  // for REACTIVATE-DIALOG-UI.
  lisp::defun("PERS", "DEACTIVATE-DIALOG-UI", "(dialog &key disable)", [](const lisp::Args& a) -> lisp::Values {
    if (PanelState* p = panel_of(dialog_arg(a))) p->active = false;
    return lisp::t();
  });
  lisp::defun("PERS", "REACTIVATE-DIALOG-UI", "(dialog &key enable)", [](const lisp::Args& a) -> lisp::Values {
    if (PanelState* p = panel_of(dialog_arg(a))) p->active = true;
    return lisp::t();
  });
  lisp::defun("UI", "SHOW-SHELL-MENU-BOX", "(panel-name)", [](const lisp::Args& a) -> lisp::Values {
    std::string name = string_of(a["panel-name"]);
    for (const PanelState& p : panels().all()) {
      if (p.panel_name != name) continue;
      // Several dialogs may share a panel name, so every match is shown. The panel to change is
      // fetched by its dialog, which is unique.
      panels().find(p.dialog)->shown = true;
      if (Control* c = controls().find(p.shell_name())) controls().show(*c, lisp::nil());
    }
    return lisp::t();
  });
  // ---- the panel as a host shell
  lisp::defun("PERS", "HOST-GET-EMBEDDED-AREA-NAME", "(dialog keyword)", [](const lisp::Args& a) -> lisp::Values {
    PanelState* p = panel_of(dialog_arg(a));
    FieldState* f = p ? p->field(name_of(a["keyword"])) : nullptr;
    // Raises a Lisp error instead of answering nil, since a caller would go on to create controls
    // inside the area named.
    if (!f || !f->embedded_area) lisp::error("~S has no embedded area ~S", {a.at(0), a["keyword"]});
    return lisp::string(f->keyword);
  });
  lisp::defun("PERS", "HOST-GET-VARIABLE-UI-PROPERTIES", "(dialog keyword kind)",
              [](const lisp::Args& a) -> lisp::Values {
                LAOBJ* d = dialog_arg(a);
                PanelState* p = panel_of(d);
                // A kind that is no keyword means the field itself; :SC asks for its slider.
                std::string kind = lisp::is_keyword(a["kind"]) ? lisp::symbol_name(a["kind"]) : "TB";
                if (!p) {
                  // No panel yet: the widget the declared field will have.
                  LAOBJ* ui = lisp::call_checked(lisp::symbol("GET-DIALOG-UI-DATA", "PERS"), {d}).value();
                  if (!lisp::is_list(ui) || !lisp::is_keyword(a["keyword"])) return lisp::nil();
                  LAOBJ* vars = lisp::plist_get(ui, kw("VARIABLES-UI"));
                  bool declared = false;
                  // The variables are a plist, so the walk goes two cells at a time and looks at
                  // the keys only, never at a value that happens to be the same keyword. A last
                  // key without a value is not counted.
                  for (LAOBJ* v = vars; lisp::is_cons(v) && lisp::is_cons(lisp::cdr(v)); v = lisp::cdr(lisp::cdr(v)))
                    declared = declared || lisp::eq(lisp::car(v), a["keyword"]);
                  std::string panel = string_of(lisp::plist_get(ui, kw("PANEL-NAME")));
                  if (!declared || panel.empty()) return lisp::nil();
                  return lisp::string(field_widget_name(panel, name_of(a["keyword"]), kind));
                }
                FieldState* f = p->field(name_of(a["keyword"]));
                if (!f) return lisp::nil();
                std::string widget = field_widget_name(p->panel_name, f->keyword, kind);
                // With a panel present the control must really exist: asking for :SC on a field
                // without a slider gives nil. Before the panel exists, the name is answered from
                // the declaration alone.
                return controls().find(widget) ? lisp::string(widget) : lisp::nil();
              });
  // The option menu is drawn from the dialog's variables: nothing to fetch.
  lisp::defun("PERS", "RECEIVE-OPTION-MENU-ITEMS", "(dialog)",
              [](const lisp::Args& a) -> lisp::Values { return panel_of(dialog_arg(a)) ? lisp::t() : lisp::nil(); });
  // Every field shows its declared title again (run-time titles end with the run).
  lisp::defun("PERS", "RESET-VARIABLE-TITLES", "(dialog)", [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* d = dialog_arg(a);
    PanelState* p = panel_of(d);
    if (!p) return lisp::nil();
    for (FieldState& f : p->fields) {
      LAOBJ* s = ext_symbol(d, lisp::keyword(f.keyword), "-TITLE-DATA");
      // The symbol is reset along with the field, or the next SEND-ALL-VARIABLE-TITLES would bring
      // the run-time title back. An unbound symbol is left unbound.
      if (lisp::boundp(s)) lisp::set_symbol_value(s, lisp::string(f.declared_title));
      f.title = f.declared_title;
    }
    return lisp::t();
  });
  // Every field shows its current title (a run-time one where set).
  lisp::defun("PERS", "SEND-ALL-VARIABLE-TITLES", "(dialog &optional long-names)",
              [](const lisp::Args& a) -> lisp::Values {
                LAOBJ* d = dialog_arg(a);
                PanelState* p = panel_of(d);
                if (!p) return lisp::nil();
                for (FieldState& f : p->fields) {
                  LAOBJ* title = value_or(ext_symbol(d, lisp::keyword(f.keyword), "-TITLE-DATA"), lisp::nil());
                  if (lisp::is_string(title)) f.title = lisp::to_utf8(title);
                }
                return lisp::t();
              });
  // The dialog's 3D copilots and highlights go.
  lisp::defun("PERS", "CLEAR-DIALOG-POLESTARS", "(&optional dialog)", [](const lisp::Args&) -> lisp::Values {
    copilots().clear();
    return lisp::t();
  });
  lisp::defun("PERS", "HILITE-CLEAR-ALL", "(&rest args)", [](const lisp::Args&) -> lisp::Values {
    viewports().clear_highlights();
    return lisp::t();
  });
  // Each field shows the values its proposals symbol holds.
  auto receive_proposals = [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* d = dialog_arg(a);
    PanelState* p = panel_of(d);
    if (!p) return lisp::nil();
    for (FieldState& f : p->fields) {
      LAOBJ* list = value_or(ext_symbol(d, lisp::keyword(f.keyword), "-PROPOSALS"), lisp::nil());
      // Emptied first, so a field whose symbol is unset or nil loses its old proposals instead of
      // adding to them. Each one is formatted by the field's value type, so it reads like the
      // value would.
      f.proposals.clear();
      for (const lisp::Ref& x : lisp::to_vector(list)) f.proposals.push_back(display_text(x, f.value_type));
    }
    return lisp::t();
  };
  lisp::defun("PERS", "SEND-ALL-PROPOSALS", "(dialog)", receive_proposals);
  lisp::defun("PERS", "RECEIVE-PROPOSALS", "(dialog)", receive_proposals);
  // ---- end of the panel as a host shell
  lisp::defun("PERS", "UPDATE-VARIABLE-UI",
              "(dialog keyword &key (valuep t) sensitivityp optionalp visibilityp titlep managep "
              "deferred-termination-p)",
              [](const lisp::Args& a) -> lisp::Values {
                update_variable_ui(dialog_arg(a), a["keyword"], flags_of(a));
                return lisp::t();
              });
  lisp::defun("PERS", "ENTER-VARIABLE-UI", "(dialog keyword)", [](const lisp::Args& a) -> lisp::Values {
    set_field_entered(dialog_arg(a), a["keyword"], true);
    return lisp::t();
  });
  // Takes away the entered mark, then updates the field from its symbols; whether the field is
  // enabled is read again only if :sensitivityp asks for it.
  lisp::defun("PERS", "RESET-VARIABLE-UI", "(dialog keyword &key sensitivityp)",
              [](const lisp::Args& a) -> lisp::Values {
                LAOBJ* d = dialog_arg(a);
                set_field_entered(d, a["keyword"], false);
                UpdateFlags f;
                f.sensitivityp = !lisp::is_nil(a["sensitivityp"]);
                update_variable_ui(d, a["keyword"], f);
                return lisp::t();
              });
  lisp::defun("PERS", "CANCEL-VARIABLE-UI", "(dialog keyword)", [](const lisp::Args& a) -> lisp::Values {
    set_field_entered(dialog_arg(a), a["keyword"], false);
    return lisp::t();
  });
  lisp::defun("PERS", "UPDATE-VARIABLE-INDICATOR-UI", "(dialog keyword)", [](const lisp::Args& a) -> lisp::Values {
    update_variable_indicator_ui(dialog_arg(a), a["keyword"]);
    return lisp::t();
  });
  lisp::defun("PERS", "UPDATE-COMPLETE-BUTTON-FOCUS", "(dialog)", [](const lisp::Args&) -> lisp::Values {
    return lisp::nil();  // a drawn panel moves its focus; there is nothing to record
  });
  lisp::defun(
      "PERS", "SEND-TO-VARIABLE-UI",
      "(dialog keyword value &key (updatep t) (enable nil enable-p) (optional nil optional-p) "
      "(visible nil visible-p) receive-tools-p state-value unconverted)",
      [](const lisp::Args& a) -> lisp::Values {
        LAOBJ* d = dialog_arg(a);
        LAOBJ* k = a["keyword"];
        // The symbols are written before update_variable_ui runs, because that reads everything
        // from them. With :updatep nil only the symbols change and the field on the panel stays as
        // it was.
        lisp::set_symbol_value(ext_symbol(d, k), a["value"]);
        UpdateFlags f;
        f.valuep = !a.supplied("updatep") || !lisp::is_nil(a["updatep"]);
        // Asks whether the key was given, not what it holds: :enable nil disables the field, while
        // leaving :enable out keeps its state. The same goes for :optional and :visible. The
        // symbol gets a plain t or nil, whatever true value was passed.
        if (a.supplied("enable")) {
          lisp::set_symbol_value(ext_symbol(d, k, "-ENABLE"), lisp::is_nil(a["enable"]) ? lisp::nil() : lisp::t());
          f.sensitivityp = true;
        }
        if (a.supplied("optional")) {
          lisp::set_symbol_value(ext_symbol(d, k, "-OPTIONAL"), lisp::is_nil(a["optional"]) ? lisp::nil() : lisp::t());
          f.optionalp = true;
        }
        if (a.supplied("visible")) {
          lisp::set_symbol_value(ext_symbol(d, k, "-VISIBILITY"), lisp::is_nil(a["visible"]) ? lisp::nil() : lisp::t());
          f.visibilityp = true;
        }
        if (a.supplied("unconverted")) lisp::set_symbol_value(unconverted_symbol(d, k), a["unconverted"]);
        if (f.valuep) update_variable_ui(d, k, f);
        return a["value"];
      });
  lisp::defun("PERS", "CHANGE-DIALOG-TITLE", "(dialog title)", [](const lisp::Args& a) -> lisp::Values {
    if (PanelState* p = panel_of(dialog_arg(a))) p->title = string_of(a["title"]);
    return a["title"];
  });
  lisp::defun("PERS", "RECEIVE-DIALOG-TITLE", "(dialog &optional symbol)", [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* d = dialog_arg(a);
    // Without a symbol argument the title is read from the dialog's own one, EXT-BOX-DIALOG-TITLE
    // for dialog BOX. Only a string changes the panel; the answer is the symbol's value in either
    // case, nil if unbound.
    LAOBJ* s = lisp::is_nil(a["symbol"]) ? pers("EXT-" + name_of(d) + "-DIALOG-TITLE") : a["symbol"];
    LAOBJ* title = value_or(s, lisp::nil());
    if (PanelState* p = panel_of(d); p && lisp::is_string(title)) p->title = lisp::to_utf8(title);
    return title;
  });
  lisp::defun("PERS", "DESCRIBE-DIALOG-UI", "(dialog)", [](const lisp::Args& a) -> lisp::Values {
    for (const std::string& line : panels().describe(name_of(dialog_arg(a))))
      message_log().add(MessageKind::output, line);
    return lisp::Values::none();
  });
}

}  // namespace host::dialogs
