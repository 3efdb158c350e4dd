#include "cables/catalogs/shape_sizes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

bool numeric_type(LAOBJ* type) {
  for (const char* numeric : {"ANGLE", "LENGTH", "MASS", "NUMBER"})
    if (lisp::eq(type, kw(numeric))) return true;
  return false;
}

LAOBJ* trim(LAOBJ* text) { return frame::call(frame::sym("CL", "STRING-TRIM"), {lisp::string(" "), text}); }

// ---------------------------------------------------------------- sizes

LAOBJ* default_shape_params(LAOBJ* units) {
  LAOBJ* params = kvalue("*KRO-DEFAULT-SHAPE-PARAMS*");
  LAOBJ* uid = lisp::car(params);
  LAOBJ* row = lisp::nth(params, 1);
  if (!frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {uid})) || lisp::is_nil(row)) return lisp::nil();
  LAOBJ* found = host_call("HOST-READ-LOGICAL-TABLE-ROW", {uid, kw("ROW"), row, kw("UNITS"), units});
  if (lisp::is_nil(found)) return display_error(kw("NO-DEFAULT-SHAPE"), uid, true);
  return found;
}

LAOBJ* shape_params_display(LAOBJ* params) {
  LAOBJ* uid = get_cable_var(kw("SHAPE-UID"));
  LAOBJ* text = lisp::string("");
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l);
       l = lisp::cdr(l)) {
    LAOBJ* column = lisp::car(l);
    LAOBJ* v = lisp::plist_get(params, column);
    if (numeric_type(host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, column})))
      v = host_call("HOST-NUM-TO-STRING", {v});
    text = format("~A ~A", {text, v});
  }
  return trim(text);
}

Values set_default_shape(LAOBJ* uid, LAOBJ* row) {
  LAOBJ* table_rows = lisp::nil();
  // The shape selection panel (the main dialog's) makes the shape current;
  // the catalogs sit below the dialogs and call it by name.
  if (frame::truthy(kcall("KRO-SET-SHAPE", {uid})))
    table_rows = host_call("HOST-READ-LOGICAL-TABLE-ROW", {uid, kw("ROW"), row});
  if (lisp::is_nil(table_rows)) return display_error(kw("NO-DEFAULT-SHAPE"), uid, true);
  lisp::set_symbol_value(ksym("*KRO-DEFAULT-SHAPE-PARAMS*"), lisp::list({uid, row}));
  host_call("HOST-SET-RANGE-CONTROL-SELECTED-ITEM",
            {lisp::string("KRO-SHAPE-RA"), kw("ITEM"), uid, kw("CALLACTION"), lisp::nil()});
  set_cable_var(kw("CURRENT-SHAPE-PARAMS"), default_shape_params(kw("INTERNAL")));
  return set_cable_var(kw("CABLE_DIA"), shape_params_display(default_shape_params(kw("EXTERNAL"))));
}

// One value of a size text. Numbers are read as numbers; a word in double
// quotes or a bare word is a text (a size of a text column is written bare).
// Nothing of the Lisp reader's syntax beyond a number is taken: "#.", "#S",
// parentheses, quotes and the like make the piece malformed, so typed text
// never runs code, never builds objects and never interns symbols.
enum class Piece { number, text, malformed };

bool is_lisp_number(const std::string& s) {
  // Integers ("7", "+7", "7."), ratios ("1/2") and decimals with an optional
  // exponent ("5.5", ".5", "1e3", "2.5d0").
  static const std::regex number(
      R"([+-]?(([0-9]+\.?)|([0-9]+/[0-9]+)|(([0-9]*\.[0-9]+|[0-9]+)([esfdlESFDL][+-]?[0-9]+)?)|([0-9]+\.[0-9]*[esfdlESFDL][+-]?[0-9]+)))");
  return std::regex_match(s, number);
}

Piece read_piece(const std::string& s, lisp::Ref& value) {
  if (is_lisp_number(s)) {
    bool decimal = s.find_first_of(".eEsSfFdDlL") != std::string::npos && s.back() != '.';
    if (decimal) {
      // Decimals are taken as double floats, whatever the reader's default format.
      std::string c = s;
      for (char& ch : c)
        if (std::strchr("sSfFdDlL", ch)) ch = 'e';
      value = lisp::real(std::strtod(c.c_str(), nullptr));
      return Piece::number;
    }
    lisp::Result r = lisp::read_whole(s);  // an integer or a ratio: nothing else can read from it
    if (!r.ok) return Piece::malformed;
    value = r.values.front();
    return Piece::number;
  }
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"' && s.find_first_of("\"\\", 1) == s.size() - 1) {
    value = lisp::string(s.substr(1, s.size() - 2));
    return Piece::text;
  }
  if (s.find_first_of("()'`,;\"#|\\") != std::string::npos) return Piece::malformed;
  value = lisp::string(s);
  return Piece::text;
}

// The values of a size text, split at blanks; false when a piece is malformed.
bool read_size_values(LAOBJ* text, std::vector<lisp::Ref>& values) {
  std::string s = lisp::to_utf8(text);
  std::size_t start = 0;
  while (true) {
    start = s.find_first_not_of(" \t\n\r", start);
    if (start == std::string::npos) return true;
    std::size_t end = std::min(s.find_first_of(" \t\n\r", start), s.size());
    lisp::Ref value;
    if (read_piece(s.substr(start, end - start), value) == Piece::malformed) return false;
    values.push_back(value);
    start = end;
  }
}

Values size_error(LAOBJ* key, LAOBJ* param) { return Values{kw("ERROR"), display_error(key, param, false)}; }

Values is_cable_data_valid(LAOBJ* ltab, LAOBJ* text) {
  if (!frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {ltab}))) return size_error(kw("NO-TABLE"), ltab);
  if (!lisp::is_string(text)) return size_error(kw("INVALID-SIZE-TEXT"), text);
  long long key_count =
      static_cast<long long>(lisp::length(host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {ltab})));
  long long pieces = static_cast<long long>(lisp::length(host_call("HOST-STRING-SPLIT", {text, lisp::string(" ")})));
  if (pieces < key_count)
    return size_error(kw("NOT-ENOUGH-DATA"), lisp::list({lisp::integer(key_count), lisp::integer(pieces)}));
  std::vector<lisp::Ref> values;
  if (!read_size_values(text, values)) return size_error(kw("INVALID-SIZE-TEXT"), text);
  LAOBJ* match = lisp::nil();
  std::size_t i = 0;
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {ltab}); lisp::is_cons(l) && i < values.size();
       l = lisp::cdr(l), ++i) {
    LAOBJ* column = lisp::car(l);
    LAOBJ* v = values[i];
    LAOBJ* type = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {ltab, column});
    if (numeric_type(type) && !lisp::is_real(v)) return size_error(kw("INVALID-SIZE-TEXT"), text);
    if (numeric_type(type) && !lisp::eq(type, kw("NUMBER"))) v = host_call("HOST-USER-TO-SYS-UNITS", {type, v});
    match = lisp::plist_put(match, column, v);
  }
  LAOBJ* row = host_call("HOST-READ-LOGICAL-TABLE-ROW", {ltab, kw("PLIST"), match, kw("UNITS"), kw("INTERNAL")});
  if (lisp::is_nil(row) && frame::truthy(kvalue("*KRO-ONLY-USE-TABLE-VALUES*")))
    return size_error(kw("VALUE-OUTSIDE-RANGE"), lisp::nil());
  set_cable_var(kw("CURRENT-SHAPE-PARAMS"), lisp::is_nil(row) ? match : row);
  return kw("OK");
}

}  // namespace

void register_shape_size_functions() {
  def("KRO-SET-DEFAULT-SHAPE", "(uid &optional (row 0))",
      [](const Args& a) { return set_default_shape(a["uid"], a.supplied("row") ? a["row"] : lisp::integer(0)); });
  def("KRO-GET-DEFAULT-SHAPE-PARAMS", "(&key (units :external))",
      [](const Args& a) { return default_shape_params(a.supplied("units") ? a["units"] : kw("EXTERNAL")); });
  def("SHAPE-PARAMS-DISPLAY", "(params)", [](const Args& a) { return shape_params_display(a["params"]); });
  def("EXTRACT-CABLE-DIA", "(cable_dia)", [](const Args& a) -> Values {
    LAOBJ* text = a["cable_dia"];
    if (!frame::truthy(host_call("HOST-STRING-P", {text}))) return lisp::nil();
    LAOBJ* pieces = host_call("HOST-STRING-SPLIT", {text, lisp::string("#")});
    if (lisp::length(pieces) == 2) return lisp::list({lisp::car(pieces), lisp::nth(pieces, 1)});
    return lisp::list({default_shape_uid(), lisp::car(pieces)});
  });
  def("FORMAT-CABLE-DIA", "(shape-uid cable-vals)", [](const Args& a) {
    LAOBJ* uid = lisp::is_nil(a["shape-uid"]) ? default_shape_uid() : a["shape-uid"];
    return format("~A#~A", {trim(uid), trim(a["cable-vals"])});
  });
  def("IS-CABLE-DATA-VALID", "(ltab cable-param-str)",
      [](const Args& a) { return is_cable_data_valid(a["ltab"], a["cable-param-str"]); });
}

}  // namespace cables
