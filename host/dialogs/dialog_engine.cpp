// The dialog engine's registration: from a declaration, the generated pieces
// of a dialog under their generated names — action-list membership, input-
// tool pairs, the action-eval property and frame type, the dialog function,
// the install function, the GUI-update hooks, the dependent-variable
// updater, the UI data and the toolbox attachment — in registration order.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "host/dialogs/dialog_run.h"
#include "host/dialogs/engine_internal.h"
#include "host/dialogs/generated_names.h"
#include "host/dialogs/input_functions.h"
#include "host/dialogs/panel.h"
#include "host/geometry/points.h"
#include "host/plugin/data_reader.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/tables/units.h"

namespace host::dialogs {

// ------------------------------------------------------------------ small pieces

namespace detail {

// The lambda takes unsigned char because std::toupper is undefined for negative values, which
// bytes above 127 give where char is signed.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

LAOBJ* pers_symbol(const std::string& name) { return lisp::symbol(name, "PERS"); }

// The symbol lives in the declaration's own package, so two packages can each hold a symbol of
// this name, while the registry knows a dialog by its upper-case name alone.
LAOBJ* dialog_symbol(const DialogDecl& decl) { return lisp::symbol(upper(decl.name), decl.package); }

// Turns a failed call into a C++ exception, so an error inside the hook unwinds the caller instead
// of staying unread in the Result.
void exec_hook(LAOBJ* key) {
  lisp::Result r = lisp::call(lisp::symbol("EXEC-PERS-ENTRY", "FRAME2"), {key});
  if (!r.ok) throw lisp::Error(lisp::Error::Kind::formatted, r.error);
}

}  // namespace detail

using detail::lower;
using detail::upper;

CheckResult CheckResult::ok() { return with_status(lisp::keyword("OK")); }

CheckResult CheckResult::error(const std::string& message) {
  return with_status(lisp::keyword("ERROR"), lisp::string(message));
}

CheckResult CheckResult::confirm(const std::string& status) { return with_status(lisp::keyword(upper(status))); }

// A null message keeps the member's default, which lets ok and confirm pass a status alone.
CheckResult CheckResult::with_status(LAOBJ* status, LAOBJ* message) {
  CheckResult c;
  c.status = status;
  if (message) c.message = message;
  return c;
}

// The flag is what marks a value as given, so a check can hand back NIL as a real value. Returning
// the object lets the call be chained onto ok() or confirm().
CheckResult& CheckResult::checked_value(LAOBJ* v) {
  value = v;
  has_value = true;
  return *this;
}

bool CheckResult::is(const char* keyword_name) const {
  return lisp::is_keyword(status) && lisp::symbol_name(status) == keyword_name;
}

// The flag starts true and is set again after an underscore, space or hyphen, so for bend_rad the
// b and the r are raised and the result is Bend_Rad.
std::string default_title(const std::string& name) {
  std::string t = name;
  bool word_start = true;
  for (char& c : t) {
    if (word_start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    word_start = c == '_' || c == ' ' || c == '-';
  }
  return t;
}

// The new element is filled in place and returned by reference for the caller to complete. Finish
// with it before the next add, which may move the elements.
VarDecl& DialogDecl::add(std::string var_name, UiType ui, ValueType type) {
  vars.emplace_back();
  VarDecl& v = vars.back();
  v.name = std::move(var_name);
  v.ui = ui;
  v.type = type;
  return v;
}

const VarDecl* DialogDecl::find(const std::string& var_name) const {
  int i = index_of(var_name);
  return i < 0 ? nullptr : &vars[static_cast<std::size_t>(i)];
}

// Lowers the argument but not the stored names; it relies on declare_dialog having lowered those.
// Returns -1 when nothing matches, which find turns into a null pointer.
int DialogDecl::index_of(const std::string& var_name) const {
  std::string n = lower(var_name);
  for (std::size_t i = 0; i < vars.size(); ++i)
    if (vars[i].name == n) return static_cast<int>(i);
  return -1;
}

// ------------------------------------------------------------------ registry and stored values

namespace {

// Keyed by the dialog's name in upper case. The map is allocated on first use and not freed, so no
// declaration is destroyed during static destruction at exit.
std::map<std::string, std::shared_ptr<const DialogDecl>>& registry() {
  static auto* r = new std::map<std::string, std::shared_ptr<const DialogDecl>>();
  return *r;
}

// The outer key is the dialog's symbol name, the inner key the variable's name in lower case. Like
// the registry it is not freed, so no Ref destructor runs at exit.
std::map<std::string, std::map<std::string, lisp::Ref>>& pds_memory() {
  static auto* m = new std::map<std::string, std::map<std::string, lisp::Ref>>();
  return *m;
}

// A failed FBOUNDP call counts as not bound, so the persistent store is then left out and memory
// serves alone.
bool fbound(LAOBJ* symbol) {
  lisp::Result r = lisp::call(lisp::symbol("FBOUNDP", "COMMON-LISP"), {symbol});
  return r.ok && !lisp::is_nil(r.value());
}

void show_error(const std::string& text) { message_log().add(MessageKind::error, text); }

}  // namespace

// Upper-cases the name to match the registry's keys and answers null for an unknown dialog. The
// caller shares ownership, so a run keeps its declaration even when the same name is declared
// again and the registry entry is replaced.
std::shared_ptr<const DialogDecl> find_dialog(const std::string& name) {
  auto it = registry().find(upper(name));
  return it == registry().end() ? nullptr : it->second;
}

namespace detail {

// The host's persistent-data store keeps the values between sessions when
// that area is present (oli::host-set-persistent-data); the session's memory
// is always kept, so a second run finds the values either way.
constexpr const char* kPdsSubkey = "DIALOG-VALUES";

// Answers from the session's memory and turns to the host's store only while the dialog has no
// entry there. A list read from the store creates that entry, so the store is not read again for
// this dialog. On false, out is left unchanged.
bool pds_value(const std::string& dialog, const std::string& var, lisp::Ref& out) {
  auto& memory = pds_memory();
  auto it = memory.find(dialog);
  if (it == memory.end()) {
    std::shared_ptr<const DialogDecl> decl = find_dialog(dialog);
    LAOBJ* getter = lisp::symbol("HOST-GET-PERSISTENT-DATA", "OLI");
    if (decl && !decl->storage_module.empty() && fbound(getter)) {
      lisp::Result r = lisp::call(getter, {lisp::string(decl->storage_module), dialog_symbol(*decl),
                                           lisp::keyword("SUBKEY"), lisp::keyword(kPdsSubkey)});
      if (r.ok && lisp::is_list(r.value())) {
        // Indexing creates the dialog's entry before any pair is copied, so even a list without
        // usable pairs counts as read.
        auto& values = memory[dialog];
        std::vector<lisp::Ref> items = lisp::to_vector(r.value());
        // The bound i + 1 drops a last key that has no value: from (:A 1 :B) only a is kept. Names
        // are lowered to fit the inner key, so :BEND_RAD is found as bend_rad.
        for (std::size_t i = 0; i + 1 < items.size(); i += 2)
          if (lisp::is_symbol(items[i])) values[lower(lisp::symbol_name(items[i]))] = items[i + 1];
      }
    }
    it = memory.find(dialog);
    if (it == memory.end()) return false;
  }
  auto v = it->second.find(lower(var));
  if (v == it->second.end()) return false;
  out = v->second;
  return true;
}

// Merges the list into the dialog's memory: a variable it names is overwritten, one it doesn't
// name keeps its earlier value. The host's store is then given the merged set as one property
// list, under the subkey that pds_value reads.
void store_dialog_values(LAOBJ* dialog, LAOBJ* plist) {
  std::string d = lisp::symbol_name(dialog);
  auto& values = pds_memory()[d];
  std::vector<lisp::Ref> items = lisp::to_vector(plist);
  for (std::size_t i = 0; i + 1 < items.size(); i += 2)
    if (lisp::is_symbol(items[i])) values[lower(lisp::symbol_name(items[i]))] = items[i + 1];
  std::shared_ptr<const DialogDecl> decl = find_dialog(d);
  LAOBJ* setter = lisp::symbol("HOST-SET-PERSISTENT-DATA", "OLI");
  if (decl && !decl->storage_module.empty() && fbound(setter)) {
    std::vector<lisp::Ref> all;
    for (auto& [k, v] : values) {
      all.emplace_back(lisp::keyword(upper(k)));
      all.push_back(v);
    }
    lisp::Result r = lisp::call(setter, {lisp::string(decl->storage_module), dialog, lisp::list(all),
                                         lisp::keyword("SUBKEY"), lisp::keyword(kPdsSubkey)});
    // A failed write is shown but not thrown, because the values are already in memory and later
    // runs of this session can use them.
    if (!r.ok) show_error(r.error);
  }
}

// Turns one token into a Lisp value according to the variable's type; false means that the token
// doesn't fit. Use out only after true: a keyword outside the range, for instance, has already
// been written to it when false is returned.
bool convert_token(const VarDecl& var, const std::string& token, lisp::Ref& out) {
  auto number = [&](double& d) {
    char* end = nullptr;
    d = std::strtod(token.c_str(), &end);
    // The whole token has to be consumed: 12.5 passes, while 12mm stops at the m and is refused,
    // as is an empty token.
    return !token.empty() && end == token.c_str() + token.size();
  };
  auto read_datum = [&](const std::string& text) {
    plain_data::ReadResult r = plain_data::read(text);
    if (!r.ok) return false;
    out = r.value();
    return true;
  };
  double d = 0;
  switch (var.type) {
    case ValueType::string:
    case ValueType::filename:
    case ValueType::edge:
    case ValueType::part_assembly:
    case ValueType::part_incl_new:
      // A token in double quotes goes through the reader, which resolves its escapes; other text
      // is taken as it stands. Keyword tokens are refused, so a text that looks like a keyword has
      // to be quoted.
      if (!token.empty() && token[0] == '"') return read_datum(token) && lisp::is_string(out);
      if (is_keyword_token(token)) return false;
      out = lisp::string(token);
      return true;
    case ValueType::length:
      if (!number(d)) return false;
      // Typed lengths are in the user's current unit and are converted here, so what leaves this
      // function is in internal units; angles are treated alike below.
      out = lisp::real(units().length_to_internal(d));
      return true;
    case ValueType::angle:
      if (!number(d)) return false;
      out = lisp::real(units().angle_to_internal(d));
      return true;
    case ValueType::integer:
    case ValueType::number:
    case ValueType::scale:
      if (!number(d)) return false;
      // An integer results only when the token has no point or exponent and the number is whole:
      // 10 gives the integer 10, while 10.0 and 1e1 give reals.
      if (token.find_first_of(".eE") == std::string::npos && d == static_cast<double>(static_cast<long long>(d)))
        out = lisp::integer(static_cast<long long>(d));
      else
        out = lisp::real(d);
      return true;
    case ValueType::keyword:
      if (!is_keyword_token(token)) return false;
      out = lisp::keyword(upper(token.substr(1)));
      // For a range the keyword must also be one of the declared choices, compared in upper case
      // so that the spelling's case doesn't matter. Keyword variables with another UI type accept
      // whatever keyword is given.
      if (var.ui == UiType::range) {
        for (const RangeChoice& c : var.range)
          if (upper(c.keyword) == upper(token.substr(1))) return true;
        return false;
      }
      return true;
    case ValueType::list:
      // A quoted list ('(...)) or a list written without the quote.
      if (token.size() > 1 && token[0] == '\'') return read_datum(token.substr(1)) && lisp::is_list(out);
      // Without the quote, a result of NIL is refused, so an unquoted nil or () is not taken as an
      // empty list.
      return read_datum(token) && lisp::is_list(out) && !lisp::is_nil(out);
    case ValueType::point_3d:
    case ValueType::measure_point:
    case ValueType::measure_vector: {
      // A measured vector is parsed and built as a point too, so code that reads these three types
      // finds one representation.
      std::optional<Point3> p = parse_user_point(token);
      if (!p) return false;
      out = make_point(*p);
      return true;
    }
    case ValueType::rgb_color: {
      std::optional<long long> rgb = parse_rgb(token);
      if (!rgb) return false;
      out = lisp::integer(*rgb);
      return true;
    }
    // Booleans, display-only variables and variables without a type end here: this function has no
    // token form for them and answers false.
    default:
      return false;
  }
}

}  // namespace detail

// ------------------------------------------------------------------ keywords of the UI data

namespace {

// Null means there is no keyword, and both callers then leave VALUE-TYPE out of their lists. The
// switch has no default, which lets a compiler warn about an enumerator added without a name.
const char* value_type_name(ValueType t) {
  switch (t) {
    case ValueType::none:
      return nullptr;
    case ValueType::string:
      return "STRING";
    case ValueType::length:
      return "LENGTH";
    case ValueType::angle:
      return "ANGLE";
    case ValueType::number:
      return "NUMBER";
    case ValueType::integer:
      return "INTEGER";
    case ValueType::boolean:
      return "BOOLEAN";
    case ValueType::grouped_boolean:
      return "GROUPED-BOOLEAN";
    case ValueType::list:
      return "LIST";
    case ValueType::keyword:
      return "KEYWORD";
    case ValueType::point_3d:
      return "POINT-3D";
    case ValueType::measure_point:
      return "MEASURE-POINT";
    case ValueType::measure_vector:
      return "MEASURE-VECTOR";
    case ValueType::edge:
      return "EDGE";
    case ValueType::part_assembly:
      return "PART-ASSEMBLY";
    case ValueType::part_incl_new:
      return "PART-INCL-NEW";
    case ValueType::filename:
      return "FILENAME";
    case ValueType::rgb_color:
      return "RGB-COLOR";
    case ValueType::display_only:
      return "DISPLAY-ONLY";
    case ValueType::scale:
      return "SCALE";
  }
  return nullptr;
}

// Null makes variable_ui omit TYPE. The keywords can't be derived from the enumerators' names:
// embedded_area becomes EMBEDDED-AREA-DEFINITION.
const char* ui_type_name(UiType t) {
  switch (t) {
    case UiType::none:
      return nullptr;
    case UiType::toggle_data:
      return "TOGGLE-DATA";
    case UiType::indicator_toggle_data:
      return "INDICATOR-TOGGLE-DATA";
    case UiType::boolean:
      return "BOOLEAN";
    case UiType::push_action:
      return "PUSH-ACTION";
    case UiType::range:
      return "RANGE";
    case UiType::scale:
      return "SCALE";
    case UiType::expand_shrink:
      return "EXPAND-SHRINK";
    case UiType::invisible:
      return "INVISIBLE";
    case UiType::subtitle:
      return "SUBTITLE";
    case UiType::separator:
      return "SEPARATOR";
    case UiType::label_text:
      return "LABEL-TEXT";
    case UiType::embedded_area:
      return "EMBEDDED-AREA-DEFINITION";
  }
  return nullptr;
}

// The panel's data-field type for a value type.
const char* toggle_value_type(ValueType t) {
  // Several value types share one kind of field: a keyword is edited as STRING, and integers as
  // NUMBER. The types none and scale reach the default, and panel_entry writes the null as an
  // explicit NIL.
  switch (t) {
    case ValueType::integer:
    case ValueType::number:
      return "NUMBER";
    case ValueType::length:
      return "LENGTH";
    case ValueType::angle:
      return "ANGLE";
    case ValueType::string:
    case ValueType::keyword:
      return "STRING";
    case ValueType::point_3d:
    case ValueType::measure_point:
    case ValueType::measure_vector:
      return "POINT";
    case ValueType::part_assembly:
    case ValueType::part_incl_new:
      return "PART";
    case ValueType::edge:
      return "DEFUNDEF";
    case ValueType::filename:
      return "FILENAME";
    case ValueType::rgb_color:
      return "RGB";
    case ValueType::boolean:
    case ValueType::grouped_boolean:
      return "BOOLEAN";
    case ValueType::list:
      return "LIST";
    case ValueType::display_only:
      return "INFO";
    default:
      return nullptr;
  }
}

// A measured vector gets no converter, although it shares the POINT field with the two point
// types. Null makes variable_ui leave CONVERTER out.
const char* converter_name(ValueType t) {
  switch (t) {
    case ValueType::length:
      return "LENGTH";
    case ValueType::angle:
      return "ANGLE";
    case ValueType::point_3d:
    case ValueType::measure_point:
      return "3D-CRD";
    default:
      return nullptr;
  }
}

// Names the Lisp function that supplies the variable's input. A sub-dialog is looked up in the
// calling dialog's package, so it has to be declared in that same package to be the function found
// here.
LAOBJ* input_function_symbol(const DialogDecl& d, const VarDecl& v) {
  switch (v.input.kind) {
    case InputKind::select:
      return lisp::symbol("SELECT", "QUALIFIERS");
    case InputKind::point:
      return lisp::symbol("POINT_DECODER_SA", "ELAN");
    case InputKind::vector:
      return lisp::symbol("MEASURE_VEC_3D_SA", "ELAN");
    case InputKind::rgb_color:
      return lisp::symbol("GET_RGB_COLOR", "FRAME2-UI");
    case InputKind::drag:
      return lisp::symbol("DRAG", "NX");
    case InputKind::subdialog:
      return lisp::symbol(upper(v.input.subdialog), d.package);
    case InputKind::none:
      return lisp::nil();
  }
  return lisp::nil();
}

bool in_panel(const VarDecl& v) { return v.ui != UiType::none && v.ui != UiType::invisible; }

// Compares the names exactly, which works because declare_dialog lowers both the variables' names
// and the group's.
bool in_exclusion(const DialogDecl& d, const VarDecl& v) {
  return std::find(d.exclusion.begin(), d.exclusion.end(), v.name) != d.exclusion.end();
}

// Either the UI type or the value type is enough, so a boolean shown through some other UI type
// still gets on and off actions and their hooks.
bool is_toggle(const VarDecl& v) {
  return v.ui == UiType::boolean || v.type == ValueType::boolean || v.type == ValueType::grouped_boolean;
}

// Variables with a prompting state or an input function.
bool is_value_variable(const DialogDecl& d, const VarDecl& v) {
  // Buttons and expanders take no value. A grouped boolean is ruled out only inside the exclusion
  // group; outside it, it still counts as a value variable.
  if (!has_state(v) || v.ui == UiType::push_action || v.ui == UiType::expand_shrink) return false;
  return !(v.type == ValueType::grouped_boolean && in_exclusion(d, v));
}

// The order decides: an explicit toggle type wins, then membership of the exclusion group, then
// the UI type. A push action is wide only in the plain role; in another role it is drawn as a
// grouped toggle.
std::string toggle_type(const DialogDecl& d, const VarDecl& v) {
  if (!v.toggle_type.empty()) return v.toggle_type;
  if (v.type == ValueType::grouped_boolean && in_exclusion(d, v)) return "GROUPED-TOGGLE";
  switch (v.ui) {
    case UiType::indicator_toggle_data:
      return "INDICATOR-TOGGLE-DATA";
    case UiType::boolean:
      return "LEFT-TOGGLE";
    case UiType::push_action:
      return v.role == VarDecl::Role::plain ? "WIDE-TOGGLE" : "GROUPED-TOGGLE";
    case UiType::expand_shrink:
      return "WIDE-TOGGLE";
    case UiType::subtitle:
      return "SUBTITLE";
    case UiType::separator:
      return "SEPARATOR";
    case UiType::label_text:
      return "LABEL-TEXT";
    case UiType::embedded_area:
      return "EMBEDDED-AREA-DEFINITION";
    case UiType::scale:
      return "SCALE";
    default:
      return "TOGGLE-DATA";
  }
}

// Flags of update-variable-ui in the dialog-level hooks: only the aspects
// the dialog changes at run time.
UpdateFlags field_flags(const VarDecl& v) {
  UpdateFlags f;
  f.sensitivityp = v.dynamic_enable;
  // Toggles and buttons get no optional refresh, even when dynamic_optional is set on them.
  f.optionalp = v.dynamic_optional && !is_toggle(v) && v.ui != UiType::push_action;
  f.titlep = v.dynamic_title;
  f.visibilityp = v.dynamic_visible;
  return f;
}

// A failure becomes a lisp::Error, so a failing step of Generator::run also stops the steps after
// it.
LAOBJ* call_or_throw(LAOBJ* fn, std::initializer_list<LAOBJ*> args) {
  lisp::Result r = lisp::call(fn, args);
  if (!r.ok) throw lisp::Error(lisp::Error::Kind::formatted, r.error);
  return r.value();
}

LAOBJ* pers_fn(const char* name) { return lisp::symbol(name, "PERS"); }

// ------------------------------------------------------------------ the generated pieces of one dialog

class Generator {
 public:
  // Keeps the upper-case name and the symbol beside the declaration, since nearly all generated
  // names are built from them.
  explicit Generator(std::shared_ptr<const DialogDecl> decl)
      : d_(std::move(decl)), D_(upper(d_->name)), sym_(detail::dialog_symbol(*d_)) {}

  // Carries out the registration. The hooks find the install function and the updater by symbol
  // when they run, so those need only exist before the dialog's first use, not before hooks(). A
  // step that throws leaves the effects of the earlier ones in place, and the declaration is in
  // the registry by then.
  LAOBJ* run() {
    join_action_list();                                                                              // 1
    input_tool_pairs();                                                                              // 2
    action_eval();                                                                                   // 4, 5
    dialog_function();                                                                               // 6
    if (d_->kind == DialogKind::interrupt) call_or_throw(pers_fn("DESTROY-WIDGETS"), {sym_.get()});  // 7
    install_function();                                                                              // 8
    hooks();                                                                                         // 9
    updater();                                                                                       // 10
    call_or_throw(pers_fn("SET-DIALOG-UI-DATA"), {sym_.get(), ui_data()});                           // 12
    if (d_->kind != DialogKind::subaction) {                                                         // 13
      // Asked for only after SET-DIALOG-UI-DATA, because the UI data is what carries DIALOG-TITLE.
      // Sub-actions are left out and get no place in the toolbox.
      LAOBJ* title = call_or_throw(pers_fn("GET-DIALOG-TITLE"), {sym_.get()});
      call_or_throw(pers_fn("ATTACH-DIALOG-TO-TOOLBOX"), {sym_.get(), lisp::keyword("TOOLBOX-DIALOG-TITLE"), title,
                                                          lisp::keyword("TOOLBOX-BUTTON"), lisp::nil()});
    }
    register_action();
    return sym_;
  }

 private:
  std::string V(const VarDecl& v) const { return upper(v.name); }
  LAOBJ* kw(const VarDecl& v) const { return lisp::keyword(upper(v.name)); }
  std::string title() const { return d_->title.empty() ? default_title(d_->name) : d_->title; }

  // Declaring a dialog again must not list it twice, so the list is searched first. Comparing with
  // eq is enough because the name is interned and gives the same symbol each time.
  void join_action_list() {
    LAOBJ* list = pers_fn(d_->kind == DialogKind::subaction ? "*SUBACTIONS*" : "*ACTIONS*");
    LAOBJ* old = lisp::symbol_value(list);
    for (const lisp::Ref& s : lisp::to_vector(old))
      if (lisp::eq(s, sym_)) return;
    lisp::set_symbol_value(list, lisp::cons(sym_, old));
  }

  void input_tool_pairs() {
    for (const VarDecl& v : d_->vars) {
      if (!v.has_input_tool()) continue;
      auto up = std::make_shared<bool>(false);  // one flag per load, shared by all runs
      // The callbacks are copied into the closures, since the Lisp functions outlive both this
      // loop and the Generator.
      auto show = v.show_tool;
      auto hide = v.hide_tool;
      lisp::defun("PERS", names::show_input_tool(D_, V(v)), "()", [up, show](const lisp::Args&) -> lisp::Values {
        // A second show while the tool is up answers NIL and doesn't call the callback again.
        // Hiding makes no such test: it clears the flag and calls its callback even if the tool
        // was not up.
        if (*up) return lisp::nil();
        *up = true;
        if (show) show();
        return lisp::t();
      });
      lisp::defun("PERS", names::hide_input_tool(D_, V(v)), "()", [up, hide](const lisp::Args&) -> lisp::Values {
        *up = false;
        if (hide) hide();
        return lisp::t();
      });
    }
  }

  void action_eval() {
    const char* kind = d_->kind == DialogKind::interrupt   ? "INTERRUPT"
                       : d_->kind == DialogKind::subaction ? "SUBACTION"
                                                           : "TERMINATEAL";
    call_or_throw(lisp::symbol("PUT", "HOST-DIALOGS"), {sym_.get(), lisp::symbol("ACTION-EVAL", "FRAME2"),
                                                        lisp::list({lisp::symbol(kind, "FRAME2"), lisp::integer(0)})});
    // Only a terminating dialog gets a frame of its own; interrupt dialogs and sub-actions run
    // with NO-FRAME.
    call_or_throw(lisp::symbol("SET-ACTION-FRAME-TYPE-FROM-ACTION-DEFINITION", "FRAME2"),
                  {sym_.get(), lisp::keyword(d_->kind == DialogKind::terminating ? "USER-FRAME" : "NO-FRAME")});
  }

  // The functions capture just the name and look the declaration up at each call, so a redeclared
  // dialog takes effect without stale data. A sub-action hands its arguments to the run as Lisp
  // objects, whereas the other kinds turn them into tokens that the run receives as input.
  void dialog_function() {
    std::string name = d_->name;
    if (d_->kind == DialogKind::subaction) {
      lisp::defun(d_->package, D_, "(input &rest args)", [name](const lisp::Args& a) -> lisp::Values {
        std::shared_ptr<const DialogDecl> decl = find_dialog(name);
        if (!decl) lisp::error("There is no dialog named ~A", {lisp::string(name)});
        Outcome o = runtime().run_programmatic(std::make_unique<DialogRun>(decl, a["args"]), {});
        // A run that delivered nothing answers NIL, which the Lisp caller can't tell from a
        // delivered NIL.
        return o.delivered ? o.result.get() : lisp::nil();
      });
      return;
    }
    lisp::defun(d_->package, D_, "(&rest args)", [name](const lisp::Args& a) -> lisp::Values {
      std::shared_ptr<const DialogDecl> decl = find_dialog(name);
      if (!decl) lisp::error("There is no dialog named ~A", {lisp::string(name)});
      std::vector<std::string> tokens;
      for (const lisp::Ref& arg : lisp::to_vector(a["args"])) tokens.push_back(token_of(arg));
      Outcome o = runtime().run_programmatic(std::make_unique<DialogRun>(decl, nullptr), std::move(tokens));
      return o.delivered ? o.result.get() : lisp::nil();
    });
  }

  // A dialog function's argument as the token a person would type.
  static std::string token_of(LAOBJ* arg) {
    // Keywords are symbols too, so they must be tested before the general symbol case, which would
    // drop the colon: :BEND_RAD has to become :bend_rad.
    if (lisp::is_keyword(arg)) return ":" + lower(lisp::symbol_name(arg));
    // Printing with prin1 keeps the quotes and escapes, so convert_token reads the argument back
    // as text even when it begins with a colon.
    if (lisp::is_string(arg)) return lisp::prin1(arg);
    if (lisp::is_integer(arg)) return lisp::princ(arg);
    if (lisp::is_real(arg)) return format_number(lisp::to_double(arg));
    if (is_point(arg)) return display_text(arg, "");
    if (lisp::is_symbol(arg)) return lower(lisp::symbol_name(arg));
    // Anything else gets a leading quote, the form convert_token accepts for lists: (1 2) becomes
    // '(1 2).
    return "'" + lisp::prin1(arg);
  }

  LAOBJ* panel_entry(const VarDecl& v) const {
    std::vector<lisp::Ref> e;
    auto put = [&e](const char* key, LAOBJ* value) {
      e.emplace_back(lisp::keyword(key));
      e.emplace_back(value);
    };
    // This is the token the field sends when pressed, by default a colon and the variable's name.
    // Toggles append their state to it, so bend_rad would send :bend_rad :on or :bend_rad :off.
    std::string token = v.push_token.empty() ? ":" + v.name : v.push_token;
    put("KEYWORD", kw(v));
    put("NAME", lisp::string(V(v)));
    put("TITLE", lisp::string(v.title.empty() ? default_title(v.name) : v.title));
    if (const char* vt = value_type_name(v.type)) put("VALUE-TYPE", lisp::keyword(vt));
    put("TOGGLE-TYPE", lisp::keyword(toggle_type(*d_, v)));
    if (has_state(v)) {
      put("TOGGLE-PUSH-ACTION", lisp::string(token));
      put("TOGGLE-RELEASE-ACTION", lisp::nil());
    }
    if (is_toggle(v) || v.indicator) {
      put("ON-ACTION", lisp::string(token + " :on"));
      put("OFF-ACTION", lisp::string(token + " :off"));
    }
    // The group is tested first because its members are usually toggles as well and would
    // otherwise get the square.
    const char* indicator = in_exclusion(*d_, v) ? "DIAMOND" : (is_toggle(v) || v.indicator) ? "SQUARE" : "NONE";
    put("INDICATOR-TYPE", lisp::keyword(indicator));
    const char* tvt = toggle_value_type(v.type);
    // Unlike VALUE-TYPE, this key is written even without a type, with NIL as its value.
    put("TOGGLE-VALUE-TYPE", tvt ? lisp::keyword(tvt) : lisp::nil());
    if (v.ui == UiType::range) {
      // The choices are asked of Lisp when the panel is built, not read from the declaration, so
      // the dialog's UI data must have been set by then.
      LAOBJ* ranges = call_or_throw(pers_fn("GET-RANGE-PLIST"), {sym_.get()});
      put("RANGE", lisp::plist_get(ranges, kw(v)));
    }
    if (v.ui == UiType::expand_shrink) put("EXPAND-SHRINK-BEHAVIOR", lisp::t());
    return lisp::list(e);
  }

  void install_function() {
    auto d = d_;
    lisp::Ref sym = sym_;
    // The lambda takes a copy because it outlives this object: declare_dialog calls run() on a
    // temporary, so capturing this would leave a dangling pointer.
    Generator self = *this;
    lisp::defun("PERS", names::install_function(D_), "(&optional panel-prefix)",
                [self, d, sym](const lisp::Args& a) -> lisp::Values {
                  std::vector<lisp::Ref> plist;
                  auto put = [&plist](const char* key, LAOBJ* value) {
                    plist.emplace_back(lisp::keyword(key));
                    plist.emplace_back(value);
                  };
                  std::string panel = upper(d->name);
                  std::vector<lisp::Ref> sequence, entries;
                  // Sequence and entries are filled in the same pass, which keeps them in the same
                  // order and of equal length. Invisible variables and those without a UI type are
                  // in neither.
                  for (const VarDecl& v : d->vars) {
                    if (!in_panel(v)) continue;
                    sequence.emplace_back(lisp::keyword(upper(v.name)));
                    entries.emplace_back(self.panel_entry(v));
                  }
                  put("DIALOG", sym);
                  // The kind decides the extra keys: an interrupt dialog has a prefix and a shell
                  // of its own, a sub-action has no taskbar page and can't be cancelled by
                  // closing. A terminating dialog gets just the common ones.
                  if (d->kind == DialogKind::interrupt) put("PANEL-PREFIX", a["panel-prefix"]);
                  put("PANEL-NAME", lisp::string(panel));
                  put("PANEL-VARIABLE-SEQUENCE", lisp::list(sequence));
                  if (d->kind == DialogKind::subaction) put("TASKBARPAGE", lisp::nil());
                  put("MAIN-DIALOG", sym);
                  put("DIALOG-TITLE", call_or_throw(pers_fn("GET-DIALOG-TITLE"), {sym.get()}));
                  if (d->kind == DialogKind::interrupt) put("DIALOG-SHELL", lisp::string(panel));
                  if (d->kind == DialogKind::subaction) put("CLOSE-BEHAVIOR", lisp::keyword("NO-CANCEL"));
                  call_or_throw(pers_fn("CREATE-DIALOG-UI"), {lisp::list(plist), lisp::list(entries)});
                  return lisp::t();
                });
  }

  // ---- hooks

  void store(LAOBJ* key, const std::string& label, std::function<void()> body) {
    lisp::Ref fn = lisp::function("gui-update hook " + label, "()", [body](const lisp::Args&) -> lisp::Values {
      body();
      return lisp::nil();
    });
    call_or_throw(lisp::symbol("STORE-HOOK", "HOST-DIALOGS"), {key, fn.get()});
  }
  // For the hooks whose key is a plain generated name, interned in PERS.
  void store(const std::string& key_name, std::function<void()> body) {
    store(detail::pers_symbol(key_name), key_name, std::move(body));
  }

  // Calls the updater through its symbol, so hooks() may store callers of it before updater() has
  // defined it.
  void run_updater(const VarDecl& v) const { call_or_throw(pers_fn(names::updater(D_).c_str()), {kw(v)}); }

  // Refreshes just the aspects declared as dynamic. The deferred flag is passed on with each
  // field: true from the end hook, false from the init hook.
  void update_all(bool deferred) const {
    for (const VarDecl& v : d_->vars) {
      if (!in_panel(v)) continue;
      UpdateFlags f = field_flags(v);
      f.deferred_termination = deferred;
      update_variable_ui(sym_, kw(v), f);
    }
  }

  void hooks() {
    auto d = d_;
    lisp::Ref sym = sym_;
    const Generator self = *this;
    store(names::entry(D_), [d, sym, D = D_] {
      // Fetches the install function's current definition each time the dialog is entered, so a
      // redeclaration is picked up here.
      LAOBJ* install = call_or_throw(lisp::symbol("SYMBOL-FUNCTION", "COMMON-LISP"),
                                     {detail::pers_symbol(names::install_function(D))});
      LAOBJ* parameters =
          d->kind == DialogKind::interrupt ? call_or_throw(pers_fn("GET-PARAMETER-LIST"), {sym.get()}) : lisp::nil();
      // A terminating dialog is entered without being shown. The init hook below shows it later,
      // and only if SHOW-UI-ON-REQUEST-P answers non-NIL.
      LAOBJ* without_show = d->kind == DialogKind::terminating ? lisp::t() : lisp::nil();
      call_or_throw(pers_fn("ENTER-DIALOG-UI"), {sym.get(), install, lisp::keyword("PARAMETER-LIST"), parameters,
                                                 lisp::keyword("WITHOUT-SHOW"), without_show});
    });
    // Clears the entered marks and refreshes sensitivity before EXIT-DIALOG-UI, the last step. If
    // a variable has a dynamic title, the dialog's title is first set back to the declared one.
    store(names::exit(D_), [d, sym, self] {
      for (const VarDecl& v : d->vars) {
        if (!in_panel(v)) continue;
        set_field_entered(sym, self.kw(v), false);
        UpdateFlags f;
        f.sensitivityp = v.dynamic_enable;
        update_variable_ui(sym, self.kw(v), f);
      }
      bool titles = std::any_of(d->vars.begin(), d->vars.end(), [](const VarDecl& v) { return v.dynamic_title; });
      if (titles) call_or_throw(pers_fn("CHANGE-DIALOG-TITLE"), {sym.get(), lisp::string(self.title())});
      call_or_throw(pers_fn("EXIT-DIALOG-UI"), {sym.get()});
    });
    store(names::end_to_top_prompt(D_), [self] { self.update_all(true); });
    // Interrupt dialogs are disabled with DISABLE T and enabled again with ENABLE T; the other
    // kinds pass neither. Change the two hooks together, or a dialog could stay disabled after it
    // continues.
    bool interrupt = d_->kind == DialogKind::interrupt;
    store(lisp::list({sym_.get(), lisp::symbol(names::kInterruptKey, "FRAME2")}), "interrupt", [sym, interrupt] {
      if (interrupt)
        call_or_throw(pers_fn("DEACTIVATE-DIALOG-UI"), {sym.get(), lisp::keyword("DISABLE"), lisp::t()});
      else
        call_or_throw(pers_fn("DEACTIVATE-DIALOG-UI"), {sym.get()});
    });
    store(lisp::list({sym_.get(), lisp::symbol(names::kContinueKey, "FRAME2")}), "continue", [sym, interrupt] {
      if (interrupt)
        call_or_throw(pers_fn("REACTIVATE-DIALOG-UI"), {sym.get(), lisp::keyword("ENABLE"), lisp::t()});
      else
        call_or_throw(pers_fn("REACTIVATE-DIALOG-UI"), {sym.get()});
    });
    store(names::init_to_top_prompt(D_), [self, d] {
      self.update_all(false);
      if (d->kind == DialogKind::terminating &&
          !lisp::is_nil(call_or_throw(lisp::symbol("SHOW-UI-ON-REQUEST-P", "UI"), {})))
        call_or_throw(lisp::symbol("SHOW-SHELL-MENU-BOX", "UI"), {lisp::string(upper(d->name))});
    });
    store(names::complete_button_focus(D_),
          [sym] { call_or_throw(pers_fn("UPDATE-COMPLETE-BUTTON-FOCUS"), {sym.get()}); });
    // The panel has nothing to do at these two transitions, yet a hook is stored so that each key
    // has a function.
    store(names::top_prompt_to_top_opt(D_), [] {});
    store(names::top_opt_error(D_), [] {});
    for (const VarDecl& v : d_->vars) {
      if (has_state(v)) variable_hooks(v);
    }
  }

  // The lambdas below capture by value, so they hold the shared declaration and their own copies
  // of the flags and don't depend on the Generator or on v afterwards.
  void variable_hooks(const VarDecl& v) {
    const Generator self = *this;
    lisp::Ref sym = sym_;
    lisp::Ref k = kw(v);
    auto d = d_;
    std::string name = v.name;
    bool field = in_panel(v);
    // Splits grouped booleans in two: a member of the exclusion group is excl, one outside it is
    // silent_group, whose entry hook does nothing.
    bool excl = v.type == ValueType::grouped_boolean && in_exclusion(*d_, v);
    bool silent_group = v.type == ValueType::grouped_boolean && !excl;
    bool updater_on_entry =
        v.ui == UiType::push_action || v.ui == UiType::expand_shrink || v.input.kind == InputKind::drag;
    // Looks the variable up again in the declaration that the closure keeps alive. The name came
    // from that same declaration, already lowered, so find can't return null here.
    auto var_of = [d, name]() -> const VarDecl& { return *d->find(name); };

    store(names::top_opt_to(D_, V(v)), [=] {
      if (silent_group) return;
      // With no more input waiting, choosing a member refreshes it and resets the others in the
      // group. If a token such as :on follows, this is skipped and the on/off hook refreshes the
      // group.
      if (excl && !lisp::is_nil(call_or_throw(lisp::symbol("INPUT-BUFFER-IS-EMPTY-P", "FRAME2"), {}))) {
        update_variable_ui(sym, k, UpdateFlags{});
        for (const std::string& other : d->exclusion)
          if (other != name) call_or_throw(pers_fn("RESET-VARIABLE-UI"), {sym.get(), lisp::keyword(upper(other))});
      }
      // Buttons have no state of their own: nothing stays entered.
      if (field && !updater_on_entry) set_field_entered(sym, k, true);
      // A plain button gets no hook for returning to the top prompt, so its dependants have to be
      // refreshed on entry. Drag input is refreshed here as well.
      if (updater_on_entry) self.run_updater(var_of());
    });
    if (v.indicator) {
      // Runs the updater before redrawing the indicator, so the variable's own field and its
      // dependants are refreshed first.
      store(names::indicator_input(D_, V(v)), [=] {
        self.run_updater(var_of());
        update_variable_indicator_ui(sym, k);
      });
    }
    // Serves both an accepted and a refused input: the field stops being entered, is refreshed,
    // and the dependants follow. A variable outside the panel skips the field steps but still runs
    // the updater, since its dependants may be visible.
    auto back_to_top = [=] {
      if (field) {
        set_field_entered(sym, k, false);
        update_variable_ui(sym, k, UpdateFlags{});
      }
      self.run_updater(var_of());
    };
    if (is_toggle(v)) {
      // On and off share this body. Switching one member of the exclusion group can change the
      // others, so the whole group is refreshed and not just this field.
      auto on_off = [=] {
        if (excl) {
          for (const std::string& m : d->exclusion) update_variable_ui(sym, lisp::keyword(upper(m)), UpdateFlags{});
        } else {
          update_variable_ui(sym, k, UpdateFlags{});
        }
        set_field_entered(sym, k, false);
        self.run_updater(var_of());
      };
      store(names::on_to_top_prompt(D_, V(v)), on_off);
      store(names::off_to_top_prompt(D_, V(v)), on_off);
    } else if (is_value_variable(*d_, v)) {
      store(names::to_top_prompt(D_, V(v)), back_to_top);
    }
    // A toggle outside the exclusion group can pass this test too, so it gets these hooks besides
    // its on and off ones. Cancelling only clears the entered mark and refreshes nothing.
    if (is_value_variable(*d_, v)) {
      store(names::not_ok(D_, V(v)), back_to_top);
      store(names::cancelled(D_, V(v)), [=] { set_field_entered(sym, k, false); });
    }
    if (v.has_input_tool()) {
      // The dummy check takes the input tool down; the check-repeat hook below brings it up again.
      store(names::dummy_check(D_, V(v)), [=] {
        call_or_throw(pers_fn("UPDATE-INPUT-TOOL-UI"), {sym.get(), k.get(), lisp::keyword("HIDE")});
      });
    }
    // Needed when there is a tool to show, or a check whose outcome may affect dependants. With a
    // tool, the dependants are refreshed here even if the variable has no check.
    if (v.has_input_tool() || (v.check && !v.dependants.empty())) {
      bool tool = v.has_input_tool();
      bool dependants = !v.dependants.empty();
      store(names::check_repeat(D_, V(v)), [=] {
        if (tool) call_or_throw(pers_fn("UPDATE-INPUT-TOOL-UI"), {sym.get(), k.get(), lisp::keyword("SHOW")});
        if (dependants) self.run_updater(var_of());
      });
    }
  }

  // Defines the function that refreshes a variable's own dynamic aspects and then its dependants,
  // each with the flags its declaration names. It goes one level deep: if a lists b and b lists c,
  // a change of a doesn't reach c unless a lists c too. In return, two variables that list each
  // other cause no loop here.
  void updater() {
    auto d = d_;
    lisp::Ref sym = sym_;
    lisp::defun("PERS", names::updater(D_), "(variable-keyword)", [d, sym](const lisp::Args& a) -> lisp::Values {
      LAOBJ* k = a["variable-keyword"];
      // find lowers the name, so the keyword :BEND_RAD matches bend_rad. A non-keyword or an
      // unknown name signals an error, and the code below relies on that call not returning.
      const VarDecl* v = lisp::is_keyword(k) ? d->find(lisp::symbol_name(k)) : nullptr;
      if (!v) lisp::error("The ECASE key value ~s is illegal.", {k});
      update_variable_ui(sym, k, field_flags(*v));
      for (const Dependant& dep : v->dependants) {
        UpdateFlags f;
        f.valuep = dep.valuep;
        f.sensitivityp = dep.sensitivityp;
        f.optionalp = dep.optionalp;
        f.visibilityp = dep.visibilityp;
        f.titlep = dep.titlep;
        f.managep = dep.managep;
        update_variable_ui(sym, lisp::keyword(upper(dep.variable)), f);
      }
      return lisp::t();
    });
  }

  // Collects what Lisp needs to know about the dialog. Ranges, preselection, the exclusion group,
  // help and storage are left out when the declaration has none, so a reader has to treat a
  // missing key as not declared.
  LAOBJ* ui_data() const {
    std::vector<lisp::Ref> p;
    auto put = [&p](const char* key, LAOBJ* value) {
      p.emplace_back(lisp::keyword(key));
      p.emplace_back(value);
    };
    bool titles = std::any_of(d_->vars.begin(), d_->vars.end(), [](const VarDecl& v) { return v.dynamic_title; });
    put("DIALOG-TITLE", lisp::string(title()));
    // The upper-case name is written under one of two keys: as a shell for an interrupt dialog, as
    // a panel for the other kinds.
    put(d_->kind == DialogKind::interrupt ? "DIALOG-SHELL" : "PANEL-NAME", lisp::string(D_));
    put("MUST-VARIABLE-CHECK-SYMBOL", detail::pers_symbol(names::must_variable_check(D_)));
    if (!d_->storage_module.empty()) put("PERSISTENT-DATA-STORAGE-MODULE", lisp::string(d_->storage_module));
    if (titles) put("VARIABLE-TITLES-SYMBOL", detail::pers_symbol("EXT-" + D_ + "-WIDGET--TITLE-DATA"));
    std::vector<lisp::Ref> ranges;
    for (const VarDecl& v : d_->vars) {
      if (v.ui != UiType::range) continue;
      std::vector<lisp::Ref> choices;
      for (const RangeChoice& c : v.range) {
        LAOBJ* k = lisp::keyword(upper(c.keyword));
        // A choice without a label is the bare keyword; one with a label is a list such as (:LEFT
        // :LABEL "To the left"). One range may mix both forms.
        choices.emplace_back(c.label.empty() ? k : lisp::list({k, lisp::keyword("LABEL"), lisp::string(c.label)}));
      }
      ranges.emplace_back(kw(v));
      ranges.emplace_back(lisp::list(choices));
    }
    if (!ranges.empty()) put("RANGE-PLIST", lisp::list(ranges));
    std::vector<lisp::Ref> preselection;
    for (const VarDecl& v : d_->vars) {
      if (v.input.kind != InputKind::select) continue;
      std::vector<lisp::Ref> types;
      for (const std::string& s : v.input.selection) types.emplace_back(lisp::keyword(upper(s)));
      preselection.emplace_back(kw(v));
      // A single selection type is written bare, other counts as a list. variable_ui writes
      // SELECTION by the same rule, so change both together.
      preselection.emplace_back(types.size() == 1 ? types.front().get() : lisp::list(types));
    }
    if (!preselection.empty()) put("PRESELECTION-PLIST", lisp::list(preselection));
    if (!d_->exclusion.empty()) {
      std::vector<lisp::Ref> group;
      for (const std::string& m : d_->exclusion) group.emplace_back(lisp::keyword(upper(m)));
      put("MUTUAL-EXCLUSION", lisp::list(group));
    }
    if (!d_->help_page.empty())
      put("HELP-ACTION", lisp::list({lisp::symbol("DISPLAY-MODULE-HELP", d_->package), lisp::string(d_->help_page)}));
    std::vector<lisp::Ref> vars;
    for (const VarDecl& v : d_->vars) {
      vars.emplace_back(kw(v));
      vars.emplace_back(variable_ui(v));
    }
    put("VARIABLES-UI", lisp::list(vars));
    return lisp::list(p);
  }

  // Mostly records the names of symbols, not values: the list tells where a variable's value,
  // title or state is to be found.
  LAOBJ* variable_ui(const VarDecl& v) const {
    std::vector<lisp::Ref> p;
    auto put = [&p](const char* key, LAOBJ* value) {
      p.emplace_back(lisp::keyword(key));
      p.emplace_back(value);
    };
    if (const char* vt = value_type_name(v.type)) put("VALUE-TYPE", lisp::keyword(vt));
    put("VALUE-SYMBOL", detail::pers_symbol(names::value_symbol(D_, V(v))));
    if (const char* ut = ui_type_name(v.ui)) put("TYPE", lisp::keyword(ut));
    if (const char* c = converter_name(v.type)) put("CONVERTER", lisp::keyword(c));
    if (v.input.kind != InputKind::none) put("SUBACTION-FUNCTION", input_function_symbol(*d_, v));
    if (v.input.kind == InputKind::select) {
      std::vector<lisp::Ref> types;
      for (const std::string& s : v.input.selection) types.emplace_back(lisp::keyword(upper(s)));
      put("SELECTION", types.size() == 1 ? types.front().get() : lisp::list(types));
    }
    if (!v.input.ref_variable.empty()) put("REF-VARIABLE", lisp::keyword(upper(v.input.ref_variable)));
    // These four flags are also the ones field_flags turns into refreshes, so a new dynamic aspect
    // needs an entry in both places.
    if (v.dynamic_title) put("TITLE-SYMBOL", detail::pers_symbol(names::value_symbol(D_, V(v)) + "-TITLE-DATA"));
    if (v.dynamic_optional) put("OPTIONAL-SYMBOL", detail::pers_symbol(names::value_symbol(D_, V(v)) + "-OPTIONAL"));
    if (v.dynamic_enable) put("ENABLE-SYMBOL", detail::pers_symbol(names::value_symbol(D_, V(v)) + "-ENABLE"));
    if (v.dynamic_visible) put("VISIBLE-SYMBOL", detail::pers_symbol(names::value_symbol(D_, V(v)) + "-VISIBILITY"));
    if (v.indicator) put("STATUS-VAR-SYMBOL", detail::pers_symbol(names::value_symbol(D_, V(v)) + "-ON/OFF"));
    if (v.unconverted) put("UNCONVERTED-VALUE-SYMBOL", detail::pers_symbol(names::unconverted_symbol(D_, V(v))));
    // Uses the same condition and name helpers as input_tool_pairs, so the functions named here
    // are ones that step has defined.
    if (v.has_input_tool()) {
      put("SHOW-INPUT-TOOL-FUNCTION-NAME", detail::pers_symbol(names::show_input_tool(D_, V(v))));
      put("HIDE-INPUT-TOOL-FUNCTION-NAME", detail::pers_symbol(names::hide_input_tool(D_, V(v))));
      put("DELAY-INPUT-TOOL", lisp::t());
    }
    if (v.pds) put("PDS", lisp::t());
    return lisp::list(p);
  }

  // The factory holds the name and looks the declaration up when an action is created, so a dialog
  // declared again runs with its new declaration. The run created here gets no argument list.
  void register_action() {
    std::string name = d_->name;
    ActionKind kind = d_->kind == DialogKind::interrupt   ? ActionKind::interrupt
                      : d_->kind == DialogKind::subaction ? ActionKind::subaction
                                                          : ActionKind::terminating;
    runtime().register_action(ActionEntry{name, kind, [name]() -> std::unique_ptr<Action> {
                                            std::shared_ptr<const DialogDecl> decl = find_dialog(name);
                                            if (!decl) throw std::runtime_error("no dialog named " + name);
                                            return std::make_unique<DialogRun>(decl, nullptr);
                                          }});
  }

  // Members are initialised in this order, not in the order of the constructor's list. d_ has to
  // stay first, because the other two are built from it.
  std::shared_ptr<const DialogDecl> d_;
  std::string D_;
  lisp::Ref sym_;
};

// Runs before the registry is touched, so a rejected declaration leaves an earlier one of the same
// name in place.
void validate(const DialogDecl& d) {
  if (d.name.empty()) lisp::error("A dialog declaration needs a name");
  if (lisp::is_nil(lisp::find_package(d.package)))
    lisp::error("Dialog ~A: there is no package ~A", {lisp::string(d.name), lisp::string(d.package)});
  for (std::size_t i = 0; i < d.vars.size(); ++i) {
    const VarDecl& v = d.vars[i];
    if (v.name.empty()) lisp::error("Dialog ~A: a variable without a name", {lisp::string(d.name)});
    for (std::size_t j = 0; j < i; ++j)
      if (d.vars[j].name == v.name)
        lisp::error("Dialog ~A declares ~A twice", {lisp::string(d.name), lisp::string(v.name)});
    // Tests just that a name is given, not that such a dialog exists, so a dialog may be declared
    // before the sub-dialog it calls.
    if (v.input.kind == InputKind::subdialog && v.input.subdialog.empty())
      lisp::error("Dialog ~A: ~A calls no sub-dialog", {lisp::string(d.name), lisp::string(v.name)});
  }
  for (const std::string& m : d.exclusion)
    if (!d.find(m))
      lisp::error("Dialog ~A: the exclusion group names no variable ~A", {lisp::string(d.name), lisp::string(m)});
  if (!d.first_variable.empty() && !d.find(d.first_variable))
    lisp::error("Dialog ~A: no first variable ~A", {lisp::string(d.name), lisp::string(d.first_variable)});
}

}  // namespace

// Takes the declaration by value, lowers its names, validates it and then freezes it as shared and
// const. Lowering must come first, since validate, find and the group tests compare lower-case
// names. Publishing it before the Generator runs makes it available to the generated functions,
// which look it up by name. Returns the dialog's symbol.
LAOBJ* declare_dialog(DialogDecl decl) {
  decl.name = lower(decl.name);
  for (VarDecl& v : decl.vars) v.name = lower(v.name);
  for (std::string& m : decl.exclusion) m = lower(m);
  validate(decl);
  auto shared = std::make_shared<const DialogDecl>(std::move(decl));
  registry()[upper(shared->name)] = shared;
  return Generator(shared).run();
}

}  // namespace host::dialogs
