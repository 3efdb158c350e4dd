/*
 * Walks a host size table's columns to check, complete and word a size held as a property list.
 * The host's column lists set the order throughout, so refusals, completed sizes and typed text
 * follow the table and not the order of params. size_refusal stops at the first column that fails
 * and words it with column_words. size_in_columns and keys_outside_columns split the same list
 * between them: one keeps what the table has a column for, the other names the rest, and both
 * first pass size_table and size_plist.
 */
#include "cables/model/size_limits.h"

#include <cctype>
#include <cmath>
#include <string>

#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "host/plugin/geometry_limits.h"

namespace cables {
namespace {

// Compares by identity and works for any column list: keys_outside_columns hands it all the
// table's columns. An empty list holds nothing.
bool is_key(LAOBJ* keys, LAOBJ* column) {
  for (LAOBJ* l = keys; lisp::is_cons(l); l = lisp::cdr(l))
    if (lisp::eq(lisp::car(l), column)) return true;
  return false;
}

LAOBJ* refusal(const char* key, std::initializer_list<LAOBJ*> args) {
  return display_error(kw(key), lisp::list(args), false);
}

LAOBJ* text(const std::string& s) { return lisp::string(s); }

bool size_table(LAOBJ* uid) { return lisp::is_string(uid) && truthy(host_call("HOST-LOGICAL-TABLE-P", {uid})); }

// A proper property list of symbols and values, at most a size's worth long.
bool size_plist(LAOBJ* params) {
  std::size_t n = 0;
  // NIL passes as an empty size. Both conses of a pair are checked before the double step, so an
  // odd-length or dotted list is refused. The count accepts 1000 pairs and refuses at the next,
  // which also ends the walk on a circular list.
  for (LAOBJ* l = params; !lisp::is_nil(l); l = lisp::cdr(lisp::cdr(l))) {
    if (!lisp::is_cons(l) || !lisp::is_cons(lisp::cdr(l)) || !lisp::is_symbol(lisp::car(l)) || ++n > 1000) return false;
  }
  return true;
}

}  // namespace

LAOBJ* size_refusal(LAOBJ* uid, LAOBJ* params) {
  if (!lisp::is_string(uid) || !lisp::is_list(params) || !truthy(host_call("HOST-LOGICAL-TABLE-P", {uid})))
    return lisp::nil();
  LAOBJ* keys = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid});
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* column = lisp::car(l);
    LAOBJ* v = lisp::plist_get(params, column);
    if (!lisp::is_real(v) || !lisp::eq(host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, column}), kw("LENGTH")))
      continue;
    double mm = lisp::to_double(v);
    bool key = is_key(keys, column);
    LAOBJ* name = text(column_words(uid, column));
    // The order of the tests picks the message. A key of 0 or -5 stops here, while an infinite or
    // NaN value falls through to the extent test, as does a negative length that is no key.
    if (key && !(mm > 0.0) && std::isfinite(mm)) return refusal("NON-POSITIVE-SIZE", {name, text(length_as_typed(mm))});
    // The limit itself is refused, on either side of zero. The message words v, not mm, since mm
    // may no longer be finite.
    if (!std::isfinite(mm) || std::fabs(mm) >= host::kWorkingExtent)
      return refusal("SIZE-BEYOND-EXTENT", {text(working_extent_text()), name, text(real_length_with_unit(v))});
    if (mm < 0.0) return refusal("NEGATIVE-SIZE-LENGTH", {name, text(length_with_unit(mm))});
    // A key exactly at the narrowest section passes.
    if (key && mm < host::kNarrowestSection)
      return refusal("SIZE-TOO-NARROW",
                     {text(length_at_least_with_unit(host::kNarrowestSection)), name, text(length_with_unit(mm))});
  }
  return lisp::nil();
}

std::string column_words(LAOBJ* uid, LAOBJ* column) {
  std::string name = lisp::is_symbol(column) ? lisp::symbol_name(column) : lisp::princ(column);
  LAOBJ* title = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TITLE", {uid, column});
  // A title equal to the column's name counts as no title.
  if (lisp::is_string(title) && lisp::to_utf8(title) != name && !lisp::to_utf8(title).empty())
    return "\"" + lisp::to_utf8(title) + "\"";
  // MIN_STR_DIST becomes "min str dist". The unsigned cast matters because tolower is undefined
  // for negative char values.
  for (char& c : name) c = c == '_' || c == '-' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

LAOBJ* size_in_columns(LAOBJ* uid, LAOBJ* params) {
  if (!size_table(uid) || !lisp::is_cons(params) || !size_plist(params)) return params;
  LAOBJ* keys = lisp::nil();
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l); l = lisp::cdr(l))
    keys = lisp::plist_put(keys, lisp::car(l), lisp::plist_get(params, lisp::car(l)));
  // The row is looked up by the key values alone, in internal units to match params.
  lisp::Ref row(host_call("HOST-READ-LOGICAL-TABLE-ROW", {uid, kw("PLIST"), keys, kw("UNITS"), kw("INTERNAL")}));
  std::vector<lisp::Ref> out;
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* v = lisp::plist_get(params, lisp::car(l));
    // A value given as NIL counts as left out. With (A 5) given and a row holding A 4 and B 7, the
    // result is (A 5 B 7).
    if (lisp::is_nil(v) && lisp::is_cons(row.get())) v = lisp::plist_get(row, lisp::car(l));
    if (lisp::is_nil(v)) continue;
    out.emplace_back(lisp::car(l));
    out.emplace_back(v);
  }
  return lisp::list(out);
}

std::vector<std::string> keys_outside_columns(LAOBJ* uid, LAOBJ* params) {
  std::vector<std::string> outside;
  // The loop below relies on size_plist for its symbol keys and complete pairs.
  if (!size_table(uid) || !size_plist(params)) return outside;
  LAOBJ* columns = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-IDENTIFIERS", {uid});
  for (LAOBJ* l = params; lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l))) {
    if (is_key(columns, lisp::car(l))) continue;
    // No column: no title to name it by, only its name in words.
    std::string name = lisp::symbol_name(lisp::car(l));
    for (char& c : name)
      c = c == '_' || c == '-' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    LAOBJ* v = lisp::car(lisp::cdr(l));
    outside.push_back(lisp::is_real(v) ? name + " " + real_as_typed(v) : name);
  }
  return outside;
}

std::string size_as_typed(LAOBJ* uid, LAOBJ* params) {
  std::string typed;
  for (LAOBJ* l = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {uid}); lisp::is_cons(l);
       l = lisp::cdr(l)) {
    LAOBJ* v = lisp::plist_get(params, lisp::car(l));
    LAOBJ* type = host_call("HOST-GET-LOGICAL-TABLE-COLUMN-TYPE", {uid, lisp::car(l)});
    std::string piece;
    // Tested first, so the branches below convert only finite reals to double.
    if (!finite_real(v) && lisp::is_real(v))
      piece = real_as_typed(v);  // beyond a double: its exponent, in any unit
    else if (lisp::is_real(v) && lisp::eq(type, kw("LENGTH")))
      piece = length_as_typed(lisp::to_double(v));
    else if (lisp::is_real(v) && lisp::eq(type, kw("ANGLE")))
      piece = number_as_typed(lisp::to_double(host_call("HOST-SYS-TO-USER-UNITS", {type, v})));
    else
      piece = lisp::is_real(v) ? real_as_typed(v) : lisp::princ(v);
    typed += (typed.empty() ? "" : " ") + piece;
  }
  return typed;
}

}  // namespace cables
