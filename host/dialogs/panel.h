// The recorded dialog panels: what a person would see of each running
// dialog — its title, its fields with their values in user units,
// sensitivity, visibility and indicators, and the prompt line. The pers::
// panel calls (create-dialog-ui, update-variable-ui, ...) land here; nothing
// is drawn. Tests read the records, the modeler prints them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/lisp/bridge.h"

namespace host::dialogs {

struct FieldState {
  std::string keyword;      // the variable's name, upper case ("START_ROW")
  std::string title;        // "Start_Row"
  std::string toggle_type;  // "toggle-data", "grouped-toggle", "subtitle", ...
  std::string value_type;   // the data field's type ("length", "boolean", ...)
  std::string value;        // the text shown in the data field
  bool sensitive = true;
  bool visible = true;
  bool optional = false;
  std::optional<bool> indicator;       // indicator fields only
  bool entered = false;                // the field being entered now
  std::string declared_title;          // the title at creation (reset-variable-titles)
  bool embedded_area = false;          // an embedded area: a host area controls go into
  std::string size;                    // "half"; empty: full width
  bool last_row_entry = false;         // ends its panel row
  std::vector<std::string> proposals;  // values offered in the field's list
  // A scale: its slider's ends and decimals, and the call its value changes make.
  struct Slider {
    double minimum = 0, maximum = 100;
    int decimal_points = 0;
    lisp::Ref value_changed;
  };
  std::optional<Slider> slider;
};

struct PanelState {
  std::string dialog;  // the dialog symbol's name ("RIGID_CABLE")
  std::string panel_name;
  std::string shell;  // dialog shell name (interrupt dialogs), else empty
  std::string title;
  bool shown = false;
  bool active = true;  // false while an interrupt action runs over it
  std::vector<FieldState> fields;

  // The host shell the panel is ("RIGID_CABLE", widget "RIGID_CABLE-DS"),
  // with its application area "NAME-AA" holding one widget per field
  // ("NAME-VAR-TB"), the option menu's anchor ("NAME-OM") and each embedded
  // area under its variable's name ("OFFSET_CUST").
  std::string shell_name() const { return shell.empty() ? panel_name : shell; }
  FieldState* field(const std::string& keyword);
  const FieldState* field(const std::string& keyword) const;
};

class Panels {
 public:
  PanelState& create(PanelState panel);  // replaces a panel of that dialog
  PanelState* find(const std::string& dialog);
  void remove(const std::string& dialog);
  const std::vector<PanelState>& all() const { return panels_; }
  void clear();

  const std::string& prompt() const { return prompt_; }
  // Shows text in the prompt line (and the message log).
  void show_prompt(const std::string& text);

  // The panel as the modeler prints it: a header line, then one line per
  // visible field ("  Start_Row: 3 [disabled]").
  std::vector<std::string> describe(const std::string& dialog) const;

 private:
  std::vector<PanelState> panels_;
  std::string prompt_;
};

Panels& panels();

// A running dialog's panel that its start showed is shown again (a person
// may have hidden its shell); a panel its start left hidden stays so.
void show_panel_again(const std::string& dialog);

// The text a field shows for a Lisp value (numbers as typed, without trailing zeros,
// 3D points "x,y,z", keywords ":name", strings as they are, NIL empty).
std::string display_text(LAOBJ* value, const std::string& value_type);
// A number as the panel and the prompts show it: the host's one writer, as
// typed ("12.5", "1e300", "1e-300"), never rounded to 0.
std::string format_number(double value);

// The pers:: panel calls, as the hooks and install functions make them.
// dialog is the dialog symbol, keyword the variable keyword.
struct UpdateFlags {
  bool valuep = true;
  bool sensitivityp = false;
  bool optionalp = false;
  bool visibilityp = false;
  bool titlep = false;
  bool managep = false;
  bool deferred_termination = false;
};
void create_dialog_ui(LAOBJ* dialog_plist, LAOBJ* entries);
void update_variable_ui(LAOBJ* dialog, LAOBJ* keyword, const UpdateFlags& flags);
void set_field_entered(LAOBJ* dialog, LAOBJ* keyword, bool entered);
void update_variable_indicator_ui(LAOBJ* dialog, LAOBJ* keyword);

// The symbols behind a variable's panel state: pers::ext-D-v and its
// "-enable", "-optional", "-visibility", "-on/off", "-title-data" companions.
LAOBJ* ext_symbol(LAOBJ* dialog, LAOBJ* keyword, const std::string& suffix = {});
LAOBJ* unconverted_symbol(LAOBJ* dialog, LAOBJ* keyword);

// The host widget of a variable's field, in the panel's options area
// ("RIGID_CABLE-OPTIONS-POINTS-TB"; kind "SC" for a scale's slider) and the option menu's anchor ("RIGID_CABLE-OM").
std::string field_widget_name(const std::string& panel_name, const std::string& keyword, const std::string& kind);

// Registers the pers:: and ui:: panel functions (a start-up step calls it).
void register_panel_functions();

}  // namespace host::dialogs
