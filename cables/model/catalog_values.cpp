/*
 * Judges whether a connector or a material may be used with a shape, by looking it up in the
 * shape's catalog tables. The checks answer with a text that says what is wrong, and an empty text
 * means the value is accepted. For a connector, the rows with its part number are tested against
 * the shape's filter and the size parameters; two further functions build on that check, one
 * dropping a connector that no longer suits the cable's state, the other wording a refusal with
 * advice. A shape uid that is no string is treated as the default shape when a catalog or a name
 * is needed.
 */
#include "cables/model/catalog_values.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/size_limits.h"
#include "host/plugin/text.h"

namespace cables {
namespace {

bool is_text(LAOBJ* x, const char* s) { return lisp::is_string(x) && lisp::to_utf8(x) == s; }

std::optional<double> as_number(LAOBJ* x) {
  if (finite_real(x)) return lisp::to_double(x);
  return std::nullopt;
}

// The star matches any run of characters, even none, and the question mark exactly one. At a star
// it first tries to go on without using a character, then takes one and tries again: "A*C" against
// "ABBC" lets the star take both B's before C matches.
bool wildcard(const char* p, const char* s) {
  if (*p == '\0') return *s == '\0';
  if (*p == '*') return wildcard(p + 1, s) || (*s && wildcard(p, s + 1));
  return *s && (*p == '?' || *p == *s) && wildcard(p + 1, s + 1);
}

// Values that are not strings are printed first, so a number can also be searched or matched as
// text.
std::string upper_text(LAOBJ* x) { return text::upper(lisp::is_string(x) ? lisp::to_utf8(x) : lisp::princ(x)); }

// Whether a catalog cell passes a filter test against the size's value, as
// the catalog window's filter passes it: numbers within a millionth of each
// other are equal, texts compare without regard to case.
bool passes(LAOBJ* test, LAOBJ* cell, LAOBJ* value) {
  std::string t = lisp::is_symbol(test) ? lisp::symbol_name(test) : std::string();
  if (t == "CONTAINS") return upper_text(cell).find(upper_text(value)) != std::string::npos;
  // The size's value is the pattern and the catalog cell the text, not the other way round.
  if (t == "MATCH") return wildcard(upper_text(value).c_str(), upper_text(cell).c_str());
  // Holds the order of cell against value as -1, 0 or 1, and stays empty when the two cannot be
  // ordered, such as a number and a text.
  std::optional<int> c;
  if (lisp::is_real(cell) || lisp::is_real(value)) {
    std::optional<double> a = as_number(cell), b = as_number(value);
    if (a && b) {
      // The tolerance grows with the larger number but never falls below a millionth. 1000 and
      // 1000.0005 count as equal, since about 0.001 is allowed; 0.5 and 0.500002 do not, since
      // only 0.000001 is.
      bool near = std::fabs(*a - *b) <= 1e-6 * std::max({1.0, std::fabs(*a), std::fabs(*b)});
      c = near ? 0 : (*a < *b ? -1 : 1);
    }
  } else if (lisp::is_string(cell) && lisp::is_string(value)) {
    std::string a = upper_text(cell), b = upper_text(value);
    c = a == b ? 0 : (a < b ? -1 : 1);
  }
  // Without an order, equality falls back on the Lisp comparison, while the ordering tests below
  // fail.
  if (t == "EQUAL") return c ? *c == 0 : lisp::equal(cell, value);
  if (t == "NOT-EQUAL") return c ? *c != 0 : !lisp::equal(cell, value);
  if (!c) return false;
  // The cell stands on the left of the comparison: a cell of 8 against a size value of 10 gives
  // -1, so LESS passes and GREATER fails.
  if (t == "LESS") return *c < 0;
  if (t == "LESS-EQUAL") return *c <= 0;
  if (t == "GREATER") return *c > 0;
  if (t == "GREATER-EQUAL") return *c >= 0;
  return false;
}

// Whether a catalog row passes every filter entry (test column key) whose
// key the size holds; a size without that key filters nothing on it.
bool fits(LAOBJ* row, LAOBJ* filter, LAOBJ* params) {
  // A filter or size that is no list cannot restrict anything, so the row is accepted.
  if (!lisp::is_list(filter) || !lisp::is_list(params)) return true;
  for (LAOBJ* l = filter; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* entry = lisp::car(l);
    if (!lisp::is_cons(entry)) continue;
    LAOBJ* key = lisp::nth(entry, 2);
    if (!lisp::plist_has(params, key)) continue;
    if (!passes(lisp::nth(entry, 0), lisp::plist_get(row, lisp::nth(entry, 1)), lisp::plist_get(params, key)))
      return false;
  }
  return true;
}

LAOBJ* master_cell(const char* master, LAOBJ* uid, const char* column) {
  return host_call("HOST-READ-LOGICAL-TABLE-CELL",
                   {kvalue(master), kw("PLIST"), lisp::list({kw("UID"), uid}), kw("COLUMN"), kw(column)});
}

// A table that does not exist counts as having no rows, so callers handle a missing and an empty
// catalog alike.
long long rows_of(LAOBJ* table) {
  LAOBJ* n = truthy(host_call("HOST-LOGICAL-TABLE-P", {table}))
                 ? host_call("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {table})
                 : lisp::nil();
  return lisp::is_integer(n) ? lisp::to_integer(n) : 0;
}

std::string shape_name(LAOBJ* uid) { return lisp::to_utf8(lisp::is_string(uid) ? uid : default_shape_uid()); }

}  // namespace

// The entry for no connector is accepted before any catalog is read, so it suits every shape and
// size.
std::string connector_problem(LAOBJ* uid, LAOBJ* params, LAOBJ* name) {
  if (!lisp::is_string(name)) return "it is not a part number";
  if (is_text(name, kNoConnector)) return {};
  lisp::Ref owner(lisp::is_string(uid) ? uid : default_shape_uid());
  lisp::Ref table(generate_table_name(owner, true));
  // A shape without connectors offers the placeholder catalog, unfiltered.
  if (rows_of(table) <= 0) {
    owner = lisp::Ref(lisp::string("Rigid-Cable-No"));
    table = lisp::Ref(generate_table_name(owner, true));
  }
  lisp::Ref filter(lisp::is_string(uid) && rows_of(generate_table_name(uid, true)) > 0
                       ? master_cell("+KRO-CONNECTOR-LTAB+", uid, "FILTER")
                       : lisp::nil());
  std::string shown = "\"" + lisp::to_utf8(name) + "\"";
  bool listed = false;
  for (long long i = 0, n = rows_of(table); i < n; ++i) {
    lisp::Ref row(
        host_call("HOST-READ-LOGICAL-TABLE-ROW", {table, kw("ROW"), lisp::integer(i), kw("UNITS"), kw("INTERNAL")}));
    LAOBJ* number = lisp::plist_get(row, kw("PART_NUM"));
    // Part numbers must agree exactly, letter case included, unlike the texts compared by the
    // filter.
    if (!lisp::is_string(number) || lisp::to_utf8(number) != lisp::to_utf8(name)) continue;
    // A row that fails the filter does not end the search: the same part number may stand in
    // several rows, and one that fits is enough. The flag only decides which of the two refusals
    // is given.
    listed = true;
    if (fits(row, filter, params)) return {};
  }
  if (!listed) return shown + " is not in the connector catalog of the shape " + shape_name(uid);
  std::string size = lisp::is_string(uid) && lisp::is_cons(params) ? size_as_typed(uid, params) : std::string();
  return shown + " is not in the connector catalog of the shape " + shape_name(uid) + " for the size" +
         (size.empty() ? std::string(" the cable has") : " " + size);
}

// Answers true when the connector in the cable state can stay. Otherwise the state is set to no
// connector, the user is told, and the answer is false. The key needs at least four characters,
// because the message shows what follows them: "CONN1" gives "1".
bool keep_connector_for_new_size(const std::string& key) {
  lisp::Ref name(get_cable_var(kw(key)));
  // No connector at that end: there is none to keep or to tell of.
  if (is_no_connector(name)) return true;
  lisp::Ref uid(get_cable_var(kw("SHAPE-UID")));
  lisp::Ref params(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  if (connector_problem(uid, params, name).empty()) return true;
  std::string size = lisp::is_string(uid) && lisp::is_cons(params) ? size_as_typed(uid, params) : std::string();
  std::string shown = lisp::is_string(name) ? "\"" + lisp::to_utf8(name) + "\"" : std::string("of the cable");
  set_cable_var(kw(key), lisp::string(kNoConnector));
  host_call(
      "HOST-DISPLAY-MESSAGE",
      {lisp::string("Connector " + key.substr(4) + " " + shown + " is not offered for the size " + size +
                    " of the shape " + shape_name(uid) + ": the cable takes no connector until you choose another")});
  return false;
}

std::string typed_connector_refusal(LAOBJ* uid, LAOBJ* params, LAOBJ* name) {
  std::string why = connector_problem(uid, params, name);
  // The text for a value that is no string does not begin with a quoted name, so it is returned as
  // it is, without the wording added below.
  if (why.empty() || !lisp::is_string(name)) return why;
  lisp::Ref owner(lisp::is_string(uid) ? uid : default_shape_uid());
  // The advice names only what can be chosen: a shape without a connector
  // catalog of its own takes none alone.
  if (rows_of(generate_table_name(owner, true)) <= 0)
    return "The connector \"" + lisp::to_utf8(name) + "\" cannot be taken: the shape " + shape_name(uid) +
           " has no connectors; enter none";
  return "The connector " + why + ": choose a connector of the catalog, or none";
}

std::string material_problem(LAOBJ* uid, LAOBJ* material) {
  if (lisp::is_nil(material) || is_text(material, "")) return {};
  if (!lisp::is_string(material)) return "it is not the name of a material";
  LAOBJ* owner = lisp::is_string(uid) ? uid : default_shape_uid();
  for (LAOBJ* l = master_cell("+KRO-SHAPE-LTAB+", owner, "MATERIALS"); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* entry = lisp::car(l);
    // A material may be listed as a plain string or as a list whose first element is the name.
    LAOBJ* listed = lisp::is_cons(entry) ? lisp::car(entry) : entry;
    if (lisp::is_string(listed) && lisp::to_utf8(listed) == lisp::to_utf8(material)) return {};
  }
  return "\"" + lisp::to_utf8(material) + "\" is not a material of the shape " + shape_name(uid);
}

// Wider than the test in connector_problem: a value that is no string counts as no connector here
// but is refused there. So keep_connector_for_new_size leaves an unset connector alone and shows
// no message.
bool is_no_connector(LAOBJ* name) {
  return !lisp::is_string(name) || lisp::to_utf8(name).empty() || lisp::to_utf8(name) == kNoConnector;
}

}  // namespace cables
