// What a stored cable's rows measure and which stored values the cable
// took as stored: the opening weighs a record's path and length by them.
#include "cables/dialogs/main/stored_measures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cables/dialogs/main/field_calls.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"

namespace cables::main_dialog {

namespace {

// The measures path_measures() holds for each row, and how many of them
// come first that the bend radius changes (the straight and bend lengths).
constexpr std::size_t kRowMeasures = 6;
constexpr std::size_t kRadiusMeasures = 2;

// Whether the cable state took the stored value of key as it is stored:
// the same value, a number by its value.
bool taken_as_stored(LAOBJ* props, const char* key) {
  LAOBJ* stored = lisp::plist_get(props, kw(key));
  LAOBJ* taken = get_cable_var(kw(key));
  if (lisp::is_real(stored) && lisp::is_real(taken)) return lisp::to_double(stored) == lisp::to_double(taken);
  return lisp::equal(stored, taken);
}

}  // namespace

// The straight and bend lengths, bend angles and bend planes the points
// table's rows hold: as the build stored them with its points when the
// cable is read, as the preview finds them anew once its path is drawn.
LAOBJ* path_measures() {
  std::vector<lisp::Ref> out;
  for (long long i = 0, n = table_rows(); i < n; ++i) {
    LAOBJ* row = host_call("HOST-READ-LOGICAL-TABLE-ROW",
                           {kvalue("*KRO-POINTS-TABLE*"), kw("ROW"), lisp::integer(i), kw("UNITS"), kw("INTERNAL")});
    for (const char* column : {"STR_SEG", "BND_SEG", "BND_ANG"}) out.emplace_back(lisp::plist_get(row, kw(column)));
    LAOBJ* plane = lisp::plist_get(row, kw("BND_PLANE"));
    for (const char* axis : {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"})
      out.emplace_back(frame::truthy(host_call("GPNT3D-P", {plane})) ? frame::call(oli(axis), {plane}) : lisp::nil());
  }
  return lisp::list(out);
}

// Whether two rows' measures are the same path's: numbers within 1e-9 of
// each other (relative above 1), a measure the build did not store (an
// early release's rows) taken as it is found. With radius_free, only the
// measures a bend radius does not change are weighed (the bend angles and
// planes): the path's corners, whatever radius they are bent at.
bool same_measures(LAOBJ* stored, LAOBJ* found, bool radius_free) {
  for (std::size_t i = 0; lisp::is_cons(stored) && lisp::is_cons(found);
       stored = lisp::cdr(stored), found = lisp::cdr(found), ++i) {
    LAOBJ* a = lisp::car(stored);
    LAOBJ* b = lisp::car(found);
    if (radius_free && i % kRowMeasures < kRadiusMeasures) continue;
    if (!lisp::is_real(a)) continue;
    if (!lisp::is_real(b)) return false;
    double x = lisp::to_double(a), y = lisp::to_double(b);
    if (!(std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}))) return false;
  }
  return lisp::is_nil(stored) && lisp::is_nil(found);
}

// Which of the stored values the length is measured with the cable did
// not take as stored (props, the record's): :BENDS for the bend radius,
// which bends the path at another radius (its corners stand), :ENDS for
// a connector or the length mode, which count another length along the
// same path; NIL when it took them all.
LAOBJ* length_values_replaced(LAOBJ* props) {
  if (!taken_as_stored(props, "BEND_RAD")) return kw("BENDS");
  for (const char* key : {"CONN1", "CONN2", "LENGTH_MODE"})
    if (!taken_as_stored(props, key)) return kw("ENDS");
  return lisp::nil();
}

}  // namespace cables::main_dialog
