/*
 * Compares values of a cable's record by meaning and puts back the form they were stored in.
 * Property lists are compared key by key through same_value_of, which adds the material rule to
 * same_meaning; that one walks nested lists and hands pairs of numbers to same_number.
 * in_stored_forms applies the same test to choose which stored values return. Nothing is kept
 * between calls.
 */
#include "cables/model/stored_values.h"

#include <algorithm>
#include <cmath>

#include "cables/model/package.h"
#include "cables/model/stored_record.h"

namespace cables::stored_values {

bool same_number(LAOBJ* a, LAOBJ* b) {
  double x = lisp::is_real(a) ? lisp::to_double(a) : 0.0;
  double y = lisp::is_real(b) ? lisp::to_double(b) : 0.0;
  // A number past the double range (10^400) is only itself.
  if (!std::isfinite(x) || !std::isfinite(y)) return lisp::equal(a, b);
  // Relative above 1, absolute below: 1000 and 1000.0000005 are one value (limit 1e-6), 0 and 1e-8
  // are two (limit 1e-9).
  return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
}

bool same_meaning(LAOBJ* x, LAOBJ* y) {
  for (;;) {
    if (lisp::is_real(x) && lisp::is_real(y)) return same_number(x, y);
    if (!lisp::is_cons(x) || !lisp::is_cons(y)) break;
    if (!same_meaning(lisp::car(x), lisp::car(y))) return false;
    x = lisp::cdr(x);
    y = lisp::cdr(y);
  }
  if (lisp::equal(x, y)) return true;
  // EQUALP ignores letter case, also inside lists, so texts and lists that EQUAL told apart must
  // stop here.
  if (lisp::is_string(x) || lisp::is_string(y) || lisp::is_list(x) || lisp::is_list(y)) return false;
  return truthy(frame::call(frame::cl("EQUALP"), {x, y}));
}

namespace {

// No material: none, or the empty text a new cable starts with.
bool no_material(LAOBJ* v) { return lisp::is_nil(v) || (lisp::is_string(v) && lisp::to_utf8(v).empty()); }

}  // namespace

bool same_value_of(LAOBJ* key, LAOBJ* x, LAOBJ* y) {
  if (same_meaning(x, y)) return true;
  const stored_record::Key* k = lisp::is_keyword(key) ? stored_record::find_key(lisp::symbol_name(key)) : nullptr;
  return k != nullptr && k->kind == stored_record::Kind::material && no_material(x) && no_material(y);
}

bool same_plist(LAOBJ* a, LAOBJ* b) {
  // As many conses in each, both proper lists.
  LAOBJ *u = a, *v = b;
  for (; lisp::is_cons(u) && lisp::is_cons(v); u = lisp::cdr(u), v = lisp::cdr(v)) {
  }
  if (!lisp::is_nil(u) || !lisp::is_nil(v)) return false;
  for (LAOBJ* l = a; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l)))
    if (!lisp::plist_has(b, lisp::car(l)) ||
        !same_value_of(lisp::car(l), lisp::car(lisp::cdr(l)), lisp::plist_get(b, lisp::car(l))))
      return false;
  return true;
}

LAOBJ* in_stored_forms(LAOBJ* now, LAOBJ* was, bool taken_only) {
  lisp::Ref kept(now);
  if (!lisp::is_list(was)) return kept.get();
  for (LAOBJ* l = now; lisp::is_cons(l) && lisp::is_cons(lisp::cdr(l)); l = lisp::cdr(lisp::cdr(l))) {
    LAOBJ* key = lisp::car(l);
    LAOBJ* stored = lisp::plist_get(was, key);
    LAOBJ* value = lisp::car(lisp::cdr(l));
    // plist_get gives NIL for an absent key too: without plist_has, a material's empty text could
    // be replaced by a NIL that was never stored.
    if (lisp::eq(stored, value) || !lisp::plist_has(was, key) || !same_value_of(key, stored, value)) continue;
    // A value the reader refuses is never stored again, however near.
    if (taken_only) {
      // A key the record does not describe cannot be checked, so its new form stays.
      const stored_record::Key* k = lisp::is_keyword(key) ? stored_record::find_key(lisp::symbol_name(key)) : nullptr;
      if (k == nullptr || !stored_record::value_problem(*k, stored, was).empty()) continue;
    }
    kept = lisp::Ref(lisp::plist_put(kept, key, stored));
  }
  return kept.get();
}

}  // namespace cables::stored_values
