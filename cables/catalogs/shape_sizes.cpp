#include "cables/catalogs/shape_sizes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/size_limits.h"
#include "host/plugin/data_reader.h"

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
    // A column the parameters do not hold is left out of the text.
    if (!lisp::plist_has(params, column)) continue;
    if (lisp::is_real(v) && numeric_type(host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, column})))
      v = lisp::string(real_as_typed(v));
    text = format("~A ~A", {text, v});
  }
  return trim(text);
}

Values set_default_shape(LAOBJ* uid, LAOBJ* row) {
  // A catalog row the modeler cannot draw is no default: nothing changes.
  if (frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {uid}))) {
    lisp::Result params =
        lisp::call(oli("HOST-READ-LOGICAL-TABLE-ROW"), {uid, kw("ROW"), row, kw("UNITS"), kw("INTERNAL")});
    LAOBJ* refused = params.ok ? size_refusal(uid, params.value()) : lisp::nil();
    if (!lisp::is_nil(refused)) return display_error(kw("DEFAULT-SIZE-REFUSED"), lisp::list({uid, row, refused}), true);
  }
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

// Integers ("7", "+7", "7."), ratios ("1/2") and decimals with an optional
// exponent ("5.5", ".5", "1e3", "2.5d0"), told by one pass over the text
// whatever its length.
bool is_lisp_number(const std::string& s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto digits = [&] {
    std::size_t start = i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
    return i - start;
  };
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t whole = digits();
  if (i == n) return whole > 0;
  if (s[i] == '/') {
    ++i;
    return whole > 0 && digits() > 0 && i == n;
  }
  std::size_t fraction = 0;
  if (s[i] == '.') {
    ++i;
    fraction = digits();
  }
  if (whole == 0 && fraction == 0) return false;
  if (i == n) return true;
  if (!std::strchr("esfdlESFDL", s[i])) return false;
  ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  return digits() > 0 && i == n;
}

Piece read_piece(const std::string& s, lisp::Ref& value) {
  if (is_lisp_number(s)) {
    bool decimal = s.find_first_of(".eEsSfFdDlL") != std::string::npos && s.back() != '.';
    if (decimal) {
      // Decimals are taken as double floats, whatever the reader's default format.
      std::string c = s;
      for (char& ch : c)
        if (std::strchr("sSfFdDlL", ch)) ch = 'e';
      double d = std::strtod(c.c_str(), nullptr);
      if (!std::isfinite(d)) return Piece::malformed;  // beyond the largest float
      value = lisp::real(d);
      return Piece::number;
    }
    // An integer beyond the largest float is never a size.
    if (s.find('/') == std::string::npos && !std::isfinite(std::strtod(s.c_str(), nullptr))) return Piece::malformed;
    // An integer or a ratio: nothing else reads from it. As many digits as
    // the largest float has.
    plain_data::Limits limits;
    limits.max_digits = 320;
    plain_data::ReadResult r = plain_data::read(s, lisp::find_package("KEYWORD"), limits);
    if (!r.ok || !finite_real(r.value())) return Piece::malformed;
    value = r.value();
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

// The pieces of a size text, split at blanks (spaces, tabs, line ends).
std::vector<std::string> size_pieces(LAOBJ* text) {
  std::string s = lisp::to_utf8(text);
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    start = s.find_first_not_of(" \t\n\r", start);
    if (start == std::string::npos) return pieces;
    std::size_t end = std::min(s.find_first_of(" \t\n\r", start), s.size());
    pieces.push_back(s.substr(start, end - start));
    start = end;
  }
}

// The values of the pieces; false when a piece is malformed.
bool read_size_values(const std::vector<std::string>& pieces, std::vector<lisp::Ref>& values) {
  for (const std::string& piece : pieces) {
    lisp::Ref value;
    if (read_piece(piece, value) == Piece::malformed) return false;
    values.push_back(value);
  }
  return true;
}

// The message's arguments are always a list: a size text that is itself a
// list or NIL is one argument.
Values size_error(LAOBJ* key, LAOBJ* args) {
  return Values{kw("ERROR"), display_error(key, lisp::is_nil(args) ? lisp::list({lisp::nil()}) : args, false)};
}
Values invalid_size(LAOBJ* text) { return size_error(kw("INVALID-SIZE-TEXT"), lisp::list({text})); }

Values is_cable_data_valid(LAOBJ* ltab, LAOBJ* text) {
  if (!frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {ltab}))) return size_error(kw("NO-TABLE"), lisp::list({ltab}));
  if (!lisp::is_string(text)) return invalid_size(text);
  long long key_count =
      static_cast<long long>(lisp::length(host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {ltab})));
  std::vector<std::string> pieces = size_pieces(text);
  // A blank text names no size: it never stands for the first one.
  if (pieces.empty()) return invalid_size(text);
  if (static_cast<long long>(pieces.size()) < key_count)
    return size_error(kw("NOT-ENOUGH-DATA"),
                      lisp::list({lisp::integer(key_count), lisp::integer(static_cast<long long>(pieces.size()))}));
  std::vector<lisp::Ref> values;
  if (!read_size_values(pieces, values)) return invalid_size(text);
  LAOBJ* match = lisp::nil();
  std::size_t i = 0;
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {ltab}); lisp::is_cons(l) && i < values.size();
       l = lisp::cdr(l), ++i) {
    LAOBJ* column = lisp::car(l);
    LAOBJ* v = values[i];
    LAOBJ* type = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {ltab, column});
    if (numeric_type(type) && !lisp::is_real(v)) return invalid_size(text);
    if (numeric_type(type) && !lisp::eq(type, kw("NUMBER"))) {
      // The conversion refuses a number too large once converted.
      lisp::Result converted = lisp::call(oli("HOST-USER-TO-SYS-UNITS"), {type, v});
      if (!converted.ok) return invalid_size(text);
      v = converted.value();
    }
    if (numeric_type(type) && !finite_real(v)) return invalid_size(text);
    match = lisp::plist_put(match, column, v);
  }
  // A size the modeler cannot draw is refused, whether typed, read from a
  // file or given to the build: the values given, then the catalog's row
  // they select.
  LAOBJ* refused = size_refusal(ltab, match);
  if (!lisp::is_nil(refused)) return Values{kw("ERROR"), refused};
  LAOBJ* row = host_call("HOST-READ-LOGICAL-TABLE-ROW", {ltab, kw("PLIST"), match, kw("UNITS"), kw("INTERNAL")});
  if (lisp::is_nil(row) && frame::truthy(kvalue("*KRO-ONLY-USE-TABLE-VALUES*")))
    return Values{kw("ERROR"), display_error(kw("VALUE-OUTSIDE-RANGE"), lisp::nil(), false)};
  if (!lisp::is_nil(row) && !lisp::is_nil(refused = size_refusal(ltab, row))) return Values{kw("ERROR"), refused};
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
