// The rows of the variable kinds (see variable_kinds.h), in the order of
// their enumerations.
#include "host/dialogs/variable_kinds.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "host/dialogs/input_functions.h"
#include "host/geometry/points.h"
#include "host/plugin/data_reader.h"
#include "host/plugin/text.h"
#include "host/tables/units.h"

namespace host::dialogs {

namespace {

// ------------------------------------------------------------------ reading typed tokens

// Whether a double holds a whole number a long long can take (checked before any cast).
bool fits_integer(double d) { return d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d); }

// Sets out only when the text reads as data. On a failed read it returns false and leaves out as
// it was, so callers can join a type test to it with &&.
bool read_datum(const std::string& text, lisp::Ref& out) {
  plain_data::ReadResult r = plain_data::read(text);
  if (!r.ok) return false;
  out = r.value();
  return true;
}

// A double-quoted string, or a word taken as the string's text.
bool read_text(const VarDecl&, const std::string& token, lisp::Ref& out) {
  // The quoted form is tested before the keyword test below, so text that looks like a keyword can
  // still be entered in quotes: ":OK" with its quotes is taken as a string, without them it is
  // refused.
  if (!token.empty() && token[0] == '"') return read_datum(token, out) && lisp::is_string(out);
  if (is_keyword_token(token)) return false;
  out = lisp::string(token);
  return true;
}

// The typed number is in the user's length unit and is stored in the internal one. length_to_user
// is the way back for display, so the two must stay a pair.
bool read_length(const VarDecl&, const std::string& token, lisp::Ref& out) {
  double d = 0;
  if (!parse_double(token, d)) return false;
  out = lisp::real(units().length_to_internal(d));
  return true;
}

// Angles follow the same rule as lengths, with the angle unit: converted on the way in here and
// back by angle_to_user.
bool read_angle(const VarDecl&, const std::string& token, lisp::Ref& out) {
  double d = 0;
  if (!parse_double(token, d)) return false;
  out = lisp::real(units().angle_to_internal(d));
  return true;
}

// An integer when written as one, else a real. An integer field refuses a
// whole number too large for its integers.
bool read_number(const VarDecl& var, const std::string& token, lisp::Ref& out) {
  double d = 0;
  if (!parse_double(token, d)) return false;
  // The spelling decides the type, not the value: "3" gives the integer 3, while "3.0" and "1e3"
  // give reals although both are whole.
  bool written_whole = token.find_first_of(".eE") == std::string::npos;
  // "100000000000000000000" parses to 1e20, beyond the 9.2e18 limit. An integer field refuses it,
  // while a number or scale field goes on and keeps it as a real. This is the only use of
  // whole_number here: "2.5" in an integer field still comes out as a real.
  if (written_whole && !fits_integer(d) && value_kind(var.type).whole_number) return false;
  // The range test must come before the cast, because casting a double that does not fit a long
  // long is undefined behaviour.
  if (written_whole && fits_integer(d))
    out = lisp::integer(static_cast<long long>(d));
  else
    out = lisp::real(d);
  return true;
}

// A keyword; a range takes only its own choices.
bool read_keyword(const VarDecl& var, const std::string& token, lisp::Ref& out) {
  // The test also ensures there is a first character for substr(1) to drop. Name and choices are
  // both put in upper case, so ":left" matches a choice declared as "Left".
  if (!is_keyword_token(token)) return false;
  std::string name = text::upper(token.substr(1));
  out = lisp::keyword(name);
  if (var.ui != UiType::range) return true;
  for (const RangeChoice& c : var.range)
    if (text::upper(c.keyword) == name) return true;
  // Reached when no choice of the range matches, and so for a range without choices too. out
  // already holds the refused keyword by now, so a caller may use it only after true.
  return false;
}

// A quoted list ('(...)) or a non-empty list written without the quote.
bool read_list(const VarDecl&, const std::string& token, lisp::Ref& out) {
  // The quote is cut off and the rest read as plain data, so '(1 2) gives the list (1 2). An empty
  // list passes in this form, which makes '() the way to enter one.
  if (token.size() > 1 && token[0] == '\'') return read_datum(token.substr(1), out) && lisp::is_list(out);
  // Without the quote, a token that reads as NIL is refused, so an empty list has to be written
  // with the quote.
  return read_datum(token, out) && lisp::is_list(out) && !lisp::is_nil(out);
}

bool read_point(const VarDecl&, const std::string& token, lisp::Ref& out) {
  std::optional<Point3> p = parse_user_point(token);
  if (!p) return false;
  out = make_point(*p);
  return true;
}

bool read_rgb(const VarDecl&, const std::string& token, lisp::Ref& out) {
  std::optional<long long> rgb = parse_rgb(token);
  if (!rgb) return false;
  out = lisp::integer(*rgb);
  return true;
}

// ------------------------------------------------------------------ values in user units

LAOBJ* length_to_user(LAOBJ* value) {
  // A value that is no real number, such as a keyword, goes back unchanged instead of raising an
  // error. A converted value is a new real, even when the stored one was an integer.
  return lisp::is_real(value) ? lisp::real(units().length_to_user(lisp::to_double(value))) : value;
}

LAOBJ* angle_to_user(LAOBJ* value) {
  return lisp::is_real(value) ? lisp::real(units().angle_to_user(lisp::to_double(value))) : value;
}

LAOBJ* point_to_user(LAOBJ* value) {
  if (!is_point(value)) return value;
  Point3 p = point_of(value, "value-to-gui");
  // The conversion works on a local copy and returns a new point, so the stored value keeps its
  // internal units.
  for (double& c : p) c = units().length_to_user(c);
  return make_point(p);
}

// ------------------------------------------------------------------ the rows

// clang-format off
constexpr ValueKind kValueKinds[] = {
  // type                        name               field type  converter  read          to_user         on_off whole  holds
  {ValueType::none,              nullptr,           nullptr,    nullptr,   nullptr,      nullptr,        false, false, true},
  {ValueType::string,            "STRING",          "STRING",   nullptr,   read_text,    nullptr,        false, false, true},
  {ValueType::length,            "LENGTH",          "LENGTH",   "LENGTH",  read_length,  length_to_user, false, false, true},
  {ValueType::angle,             "ANGLE",           "ANGLE",    "ANGLE",   read_angle,   angle_to_user,  false, false, true},
  {ValueType::number,            "NUMBER",          "NUMBER",   nullptr,   read_number,  nullptr,        false, false, true},
  {ValueType::integer,           "INTEGER",         "NUMBER",   nullptr,   read_number,  nullptr,        false, true,  true},
  {ValueType::boolean,           "BOOLEAN",         "BOOLEAN",  nullptr,   nullptr,      nullptr,        true,  false, true},
  {ValueType::grouped_boolean,   "GROUPED-BOOLEAN", "BOOLEAN",  nullptr,   nullptr,      nullptr,        true,  false, true},
  {ValueType::list,              "LIST",            "LIST",     nullptr,   read_list,    nullptr,        false, false, true},
  {ValueType::keyword,           "KEYWORD",         "STRING",   nullptr,   read_keyword, nullptr,        false, false, true},
  {ValueType::point_3d,          "POINT-3D",        "POINT",    "3D-CRD",  read_point,   point_to_user,  false, false, true},
  {ValueType::measure_point,     "MEASURE-POINT",   "POINT",    "3D-CRD",  read_point,   point_to_user,  false, false, true},
  {ValueType::measure_vector,    "MEASURE-VECTOR",  "POINT",    nullptr,   read_point,   point_to_user,  false, false, true},
  {ValueType::edge,              "EDGE",            "DEFUNDEF", nullptr,   read_text,    nullptr,        false, false, true},
  {ValueType::part_assembly,     "PART-ASSEMBLY",   "PART",     nullptr,   read_text,    nullptr,        false, false, true},
  {ValueType::part_incl_new,     "PART-INCL-NEW",   "PART",     nullptr,   read_text,    nullptr,        false, false, true},
  {ValueType::filename,          "FILENAME",        "FILENAME", nullptr,   read_text,    nullptr,        false, false, true},
  {ValueType::rgb_color,         "RGB-COLOR",       "RGB",      nullptr,   read_rgb,     nullptr,        false, false, true},
  {ValueType::display_only,      "DISPLAY-ONLY",    "INFO",     nullptr,   nullptr,      nullptr,        false, false, false},
  {ValueType::scale,             "SCALE",           nullptr,    nullptr,   read_number,  nullptr,        false, false, true},
};

// holds and panel are independent: an invisible variable has a value but no panel row, while a
// subtitle or separator has a row but no value.
constexpr UiKind kUiKinds[] = {
  // ui                            name                        toggle type                 holds  panel  button on_off
  {UiType::none,                   nullptr,                    "TOGGLE-DATA",              false, false, false, false},
  {UiType::toggle_data,            "TOGGLE-DATA",              "TOGGLE-DATA",              true,  true,  false, false},
  {UiType::indicator_toggle_data,  "INDICATOR-TOGGLE-DATA",    "INDICATOR-TOGGLE-DATA",    true,  true,  false, false},
  {UiType::boolean,                "BOOLEAN",                  "LEFT-TOGGLE",              true,  true,  false, true},
  {UiType::push_action,            "PUSH-ACTION",              "WIDE-TOGGLE",              true,  true,  true,  false},
  {UiType::range,                  "RANGE",                    "TOGGLE-DATA",              true,  true,  false, false},
  {UiType::scale,                  "SCALE",                    "SCALE",                    true,  true,  false, false},
  {UiType::expand_shrink,          "EXPAND-SHRINK",            "WIDE-TOGGLE",              true,  true,  true,  false},
  {UiType::invisible,              "INVISIBLE",                "TOGGLE-DATA",              true,  false, false, false},
  {UiType::subtitle,               "SUBTITLE",                 "SUBTITLE",                 false, true,  false, false},
  {UiType::separator,              "SEPARATOR",                "SEPARATOR",                false, true,  false, false},
  {UiType::label_text,             "LABEL-TEXT",               "LABEL-TEXT",               false, true,  false, false},
  {UiType::embedded_area,          "EMBEDDED-AREA-DEFINITION", "EMBEDDED-AREA-DEFINITION", false, true,  false, false},
};

constexpr InputFunctionKind kInputFunctionKinds[] = {
  // kind                 symbol               package
  {InputKind::none,      nullptr,             nullptr},
  {InputKind::select,    "SELECT",            "QUALIFIERS"},
  {InputKind::point,     "POINT_DECODER_SA",  "ELAN"},
  {InputKind::vector,    "MEASURE_VEC_3D_SA", "ELAN"},
  {InputKind::rgb_color, "GET_RGB_COLOR",     "FRAME2-UI"},
  {InputKind::drag,      "DRAG",              "NX"},
  {InputKind::subdialog, nullptr,             nullptr},  // the sub-dialog's own symbol
  {InputKind::select_position, "SELECT_AND_POSITION", "ELAN-UI"},
};
// clang-format on

// Each table lists every kind of its enumeration in order.
template <typename Row, std::size_t N, typename Kind, typename Field>
constexpr bool in_order(const Row (&rows)[N], Kind last, Field field) {
  // Row i must carry the enumerator whose number is i, since the lookups below use that number as
  // the index.
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(rows[i].*field) != i) return false;
  // Ties the row count to the last kind: with scale numbered 19, the value table must have exactly
  // 20 rows.
  return static_cast<std::size_t>(last) == N - 1;
}
// A kind added at the end of an enumeration needs a new row and its name as the last kind here.
// With the old name left in place the assertion would still hold, and a lookup of the new kind
// would read past the table.
static_assert(in_order(kValueKinds, ValueType::scale, &ValueKind::type));
static_assert(in_order(kUiKinds, UiType::embedded_area, &UiKind::ui));
static_assert(in_order(kInputFunctionKinds, InputKind::select_position, &InputFunctionKind::kind));

}  // namespace

// The index is not checked at run time. The reference points into a constant table and stays valid
// for the whole run.
const ValueKind& value_kind(ValueType type) { return kValueKinds[static_cast<std::size_t>(type)]; }
const UiKind& ui_kind(UiType ui) { return kUiKinds[static_cast<std::size_t>(ui)]; }
const InputFunctionKind& input_function_kind(InputKind kind) {
  return kInputFunctionKinds[static_cast<std::size_t>(kind)];
}

// Both sides must agree: a display-only type has no state even under toggle-data, and a subtitle
// has none whatever its type.
bool has_state(const VarDecl& v) { return ui_kind(v.ui).holds_value && value_kind(v.type).holds_value; }

// Kinds without a reader, such as boolean and display-only, answer false for each token. out is
// meaningful only after true.
bool convert_token(const VarDecl& var, const std::string& token, lisp::Ref& out) {
  const ValueKind& k = value_kind(var.type);
  return k.read && k.read(var, token, out);
}

// NIL stays NIL, and a kind without a converter gets back the very object passed in, not a copy.
LAOBJ* in_user_units(const VarDecl& var, LAOBJ* value) {
  const ValueKind& k = value_kind(var.type);
  return lisp::is_nil(value) || !k.to_user ? value : k.to_user(value);
}

LAOBJ* input_function_symbol(const DialogDecl& d, const VarDecl& v) {
  // Handled before the table lookup because the sub-dialog's row has no symbol and would give NIL.
  // The name is looked up in upper case in the declaring dialog's own package.
  if (v.input.kind == InputKind::subdialog) return lisp::symbol(text::upper(v.input.subdialog), d.package);
  const InputFunctionKind& k = input_function_kind(v.input.kind);
  return k.symbol ? lisp::symbol(k.symbol, k.package) : lisp::nil();
}

}  // namespace host::dialogs
