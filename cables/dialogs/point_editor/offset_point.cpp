// The offset-point dialog (see offset_point.h). The offset is kept in mm in
// the transient state; the points panel's offset field shows it as a person
// types it, in the user's length unit, so the field can be entered again.
#include "cables/dialogs/point_editor/offset_point.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "cables/dialogs/main/typed_point_refusal.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "host/plugin/dialog_decl.h"
#include "host/plugin/geometry_limits.h"

namespace cables {
namespace {

using host::dialogs::CheckResult;
using host::dialogs::DialogDecl;
using host::dialogs::DialogKind;
using host::dialogs::DialogRun;
using host::dialogs::InputKind;
using host::dialogs::UiType;
using host::dialogs::ValueType;
using host::dialogs::VarDecl;
using lisp::Args;
using lisp::Values;

constexpr const char* kPointsOffsetField = "KRO-POINTS-32-TX";
constexpr const char* kOwnField = "POINT_OFFSET_VEC-TX";

bool is_vector(LAOBJ* v) { return !lisp::is_nil(v) && !lisp::is_cons(v) && !lisp::is_real(v) && !lisp::is_string(v); }

// The vector's coordinates (mm), when it is a host point.
bool vector_coordinates(LAOBJ* v, double (&c)[3]) {
  if (!frame::truthy(host_call("GPNT3D-P", {v}))) return false;
  const char* accessors[] = {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"};
  for (int i = 0; i < 3; ++i) {
    LAOBJ* x = host_call(accessors[i], {v});
    if (!lisp::is_real(x)) return false;
    c[i] = lisp::to_double(x);
  }
  return true;
}

// A vector (mm) as typed input in the user's length unit: "x,y,z".
LAOBJ* typed_text(LAOBJ* v) { return lisp::string(vector_as_typed(v)); }

// Why x, y, z (mm) is no offset, for a person: an offset moves points no
// further than the working extent they lie in. Empty when it is one.
std::string offset_range_problem(double x, double y, double z) {
  if (host::within_working_extent(std::array<double, 3>{x, y, z})) return {};
  return "The offset " + vector_as_typed(x, y, z) +
         " reaches beyond the range the points take: " + working_extent_text() + "; enter a smaller offset";
}

// The offset field's rule for a vector the dialog is given.
CheckResult check_offset(DialogRun&, LAOBJ* value) {
  double c[3];
  if (!vector_coordinates(value, c)) return CheckResult::ok();
  std::string why = offset_range_problem(c[0], c[1], c[2]);
  return why.empty() ? CheckResult::ok() : CheckResult::error(why);
}

std::string trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// offset_range_problem() for a vector read by offset_field_vector(), whose
// numbers are in the user's length unit.
std::string offset_text_range_problem(const std::string& vector) {
  double c[3];
  std::size_t start = 0;
  for (double& x : c) {
    std::size_t comma = vector.find(',', start);
    x = std::strtod(vector.substr(start, comma - start).c_str(), nullptr);
    start = comma + 1;
  }
  for (double& x : c) {
    if (!std::isfinite(x)) break;
    LAOBJ* mm = host_call("HOST-USER-TO-SYS-UNITS", {kw("LENGTH"), lisp::real(x)});
    if (lisp::is_real(mm)) x = lisp::to_double(mm);
  }
  return offset_range_problem(c[0], c[1], c[2]);
}

// The command for a field's text, or NIL after telling the person why the
// text is no offset. An emptied field clears the offset it held where the
// field has a clearing command (empty_command); elsewhere it is refused.
LAOBJ* field_command(LAOBJ* text, LAOBJ* control, LAOBJ* empty_command) {
  bool blank = lisp::is_string(text) && trimmed(lisp::to_utf8(text)).empty();
  if (blank && lisp::is_string(empty_command)) return empty_command;
  std::optional<std::string> v = lisp::is_string(text) ? offset_field_vector(lisp::to_utf8(text)) : std::nullopt;
  if (!v) {
    refuse_input(blank ? lisp::string("The offset field is empty: enter one vector x,y,z")
                       : format("The offset ~S is not one vector x,y,z", {text}));
    return lisp::nil();
  }
  if (std::string why = offset_text_range_problem(*v); !why.empty()) {
    refuse_input(lisp::string(why));
    return lisp::nil();
  }
  return format_list(control, lisp::list({lisp::string(*v)}));
}

// A field whose text was refused shows again the offset in force: the value
// of the dialog variable (a symbol) it enters, or, while that holds none,
// the text the function `otherwise` gives (nothing when there is none).
void show_offset_in_force(LAOBJ* field, LAOBJ* variable, LAOBJ* otherwise) {
  LAOBJ* value = lisp::is_symbol(variable) && !lisp::is_nil(variable) &&
                         frame::truthy(frame::call(frame::cl("BOUNDP"), {variable}))
                     ? lisp::symbol_value(variable)
                     : lisp::nil();
  LAOBJ* shown = offset_display_text(value);
  if (!lisp::is_string(shown) && lisp::is_symbol(otherwise) && !lisp::is_nil(otherwise))
    shown = frame::call(otherwise, {});
  lisp::call(oli("HOST-SET-TEXT-CONTROL-VALUE"),
             {field, kw("TEXT"), lisp::is_string(shown) ? shown : lisp::string("")});
}

// The dialog's own field's text for the variable's value: the offset it
// holds, or while it holds none the offset in force, which OK leaves as it is.
LAOBJ* own_field_text(LAOBJ* value) {
  if (is_vector(value)) return typed_text(value);
  LAOBJ* in_force = kcall("FORMAT-POINT-OFFSET");
  return lisp::is_string(in_force) ? in_force : lisp::string("0,0,0");
}

void declare() {
  DialogDecl d;
  d.name = "rigid_cable_offset_point";
  d.package = std::string(kPackage);
  d.kind = DialogKind::interrupt;
  d.title = "Rigid_Cable_Offset_Point";
  d.help_page = "user-manual.html#offset_points";
  // Run on top of whatever prompt waits, it leaves the cable dialog there:
  // point input is entered again.
  d.refuse_typed = typed_refused_in_subdialog(true, ":points");
  d.add("offset_cust", UiType::embedded_area, ValueType::none).size = "half";
  VarDecl& v = d.add("offset_pnt", UiType::toggle_data, ValueType::measure_vector);
  v.title = "Offset";
  v.long_name = "Offset";
  v.prompt = "Use Copilot to select offset or enter an offset vector";
  v.input.kind = InputKind::vector;
  v.input.ref_variable = "offset_pnt";
  v.optional = true;
  v.dynamic_optional = true;
  // Each value the variable takes, by whichever input, shows in the
  // dialog's own field too (once the start has made it).
  v.display = [](DialogRun&, LAOBJ* value) {
    lisp::Ref shown(offset_display_text(value));
    lisp::call(oli("HOST-SET-TEXT-CONTROL-VALUE"), {lisp::string(kOwnField), kw("TEXT"), own_field_text(value)});
    return shown;
  };
  v.check = check_offset;
  // The Offset button and the field in the panel's embedded area; the
  // field's text is entered only as one vector.
  d.start = [](DialogRun& run) {
    lisp::Result area = lisp::call(frame::sym("PERS", "HOST-GET-EMBEDDED-AREA-NAME"),
                                   {ksym("RIGID_CABLE_OFFSET_POINT"), kw("OFFSET_CUST")});
    if (!area.ok) return;
    lisp::call(oli("HOST-CREATE-PUSHBUTTON-CONTROL"),
               {lisp::string("POINT_OFFSET_VEC-TB"), area.value(), kw("TITLE"), lisp::string("Offset"),
                kw("PUSHACTION"), lisp::string(":offset_pnt"), kw("RELEASEACTION"), lisp::string(":offset_pnt")});
    lisp::call(
        oli("HOST-CREATE-TEXT-CONTROL"),
        {lisp::string(kOwnField), area.value(), kw("EDITABLE"), lisp::t(), kw("TEXT"),
         own_field_text(run.get("offset_pnt")), kw("ENTERACTION"),
         lisp::list({ksym("PUT-OFFSET-FIELD-COMMAND"), lisp::string(kOwnField), lisp::string(":OFFSET_PNT ~A"),
                     kw("EMPTY"), lisp::string(":OFFSET_PNT 0,0,0"), kw("VARIABLE"),
                     lisp::list({frame::cl("QUOTE"), lisp::symbol("EXT-RIGID_CABLE_OFFSET_POINT-OFFSET_PNT", "PERS")}),
                     kw("OTHERWISE"), lisp::list({frame::cl("QUOTE"), ksym("FORMAT-POINT-OFFSET")})})});
  };
  d.ok_action = [](DialogRun& run) {
    LAOBJ* value = run.get("offset_pnt");
    if (!is_vector(value)) return lisp::Ref();
    set_kro_var(kw("PICK_OFFSET"), value);
    // The points panel's field, where it is shown, takes the offset as typed
    // input in the user's unit: entered again it gives the same offset.
    lisp::Result r = lisp::call(oli("HOST-SET-TEXT-CONTROL-VALUE"),
                                {lisp::string(kPointsOffsetField), kw("TEXT"), typed_text(value)});
    return lisp::Ref(r.ok ? r.value() : lisp::nil());
  };
  d.cancel_action = [](DialogRun&) { return lisp::Ref(); };
  // Ended by a new command, an offset entered and not yet set by OK is lost.
  d.ended_by_command = [](DialogRun& run, const std::string& command) -> std::string {
    LAOBJ* value = run.get("offset_pnt");
    LAOBJ* in_force = kcall("FORMAT-POINT-OFFSET");
    const std::string entered = is_vector(value) ? vector_as_typed(value) : std::string();
    const std::string kept = lisp::is_string(in_force) ? lisp::to_utf8(in_force) : std::string();
    if (entered.empty() || entered == kept) return {};
    return "The offset dialog was ended by " + command + ", and the offset " + entered + " was not set" +
           (kept.empty() ? std::string() : ": points are still offset by " + kept);
  };
  host::dialogs::declare_dialog(std::move(d));
}

}  // namespace

std::optional<std::string> offset_field_vector(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t comma = text.find(',', start);
    if ((i < 2) != (comma != std::string::npos)) return std::nullopt;
    std::string part = trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (part.empty() || part.size() > 40) return std::nullopt;
    char* end = nullptr;
    double x = std::strtod(part.c_str(), &end);
    if (end != part.c_str() + part.size() || !std::isfinite(x)) return std::nullopt;
    // Only plain decimal numbers: no hexadecimal, no infinity or NaN words.
    if (part.find_first_not_of("0123456789.eE+-") != std::string::npos) return std::nullopt;
    out += (i ? "," : "") + part;
    start = comma + 1;
  }
  return out;
}

LAOBJ* offset_display_text(LAOBJ* offset) { return is_vector(offset) ? typed_text(offset) : offset; }

void register_offset_point_dialog() {
  // The command a panel's offset field puts for its text, e.g. with the
  // control ":OFFSET_VEC ~A": one vector, the empty command for an emptied
  // field (where the field has one), or nothing.
  def("OFFSET-FIELD-COMMAND", "(text control &optional empty)",
      [](const Args& a) -> Values { return field_command(a["text"], a["control"], a["empty"]); });
  // A field's enter action: the command for its text into the input buffer;
  // a text refused leaves the field showing the offset in force (the value
  // of the dialog variable named, else the text the function `otherwise`
  // gives).
  def("PUT-OFFSET-FIELD-COMMAND", "(field control &key empty variable otherwise)", [](const Args& a) -> Values {
    LAOBJ* command = field_command(host_call("HOST-GET-TEXT-CONTROL-VALUE", {a["field"]}), a["control"], a["empty"]);
    if (lisp::is_nil(command)) {
      show_offset_in_force(a["field"], a["variable"], a["otherwise"]);
      return lisp::nil();
    }
    host_call("HOST-PUT-BUFFER", {command});
    return command;
  });
  declare();
}

}  // namespace cables
