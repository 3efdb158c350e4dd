// The stored rows of a cable's record read as a build writes them (see
// stored_rows.h).
#include "cables/model/stored_rows.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/size_limits.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/text.h"

namespace cables::stored_record {

namespace {

// The last point between of a stored curve row whose own point is
// elsewhere (beyond 1e-9 of the larger coordinate); NIL for any other row.
LAOBJ* curve_end(const std::vector<lisp::Ref>& v, std::size_t count) {
  if (count < 11 || !lisp::is_cons(v[10].get()) || !proper_list(v[10].get())) return lisp::nil();
  LAOBJ* end = lisp::car(frame::call(frame::cl("LAST"), {v[10].get()}));
  if (!finite_point(end)) return lisp::nil();
  const char* axes[] = {"GPNT3D-X", "GPNT3D-Y", "GPNT3D-Z"};
  for (int i = 0; i < 3; ++i) {
    LAOBJ* c = v[static_cast<std::size_t>(i + 1)].get();
    if (!finite_real(c)) return lisp::nil();  // the record check refuses it
    double a = lisp::to_double(c), b = lisp::to_double(coord(end, axes[i]));
    if (!(std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)}))) return end;
  }
  return lisp::nil();
}

// A measure cell of a row (an index of kMeasureColumns) as a person names it.
std::string measure_words(int column) {
  switch (column) {
    case 0:
      return "number";
    case 5:
      return "marker";
    case 6:
      return "straight length";
    case 7:
      return "bend length";
    case 8:
      return "bend angle";
    default:
      return "bend plane";
  }
}

}  // namespace

Mended mended_rows(LAOBJ* rows, LAOBJ* bend_radius) {
  Mended m;
  m.prop_list = lisp::Ref(rows);
  if (!proper_list(rows)) return m;  // the record check refuses it
  std::vector<lisp::Ref> out;
  long long n = 0;
  // The measures dropped, and where the last was named: what the cable does
  // with them is said once, after it.
  std::size_t dropped = 0, after_dropped = 0;
  for (LAOBJ* l = rows; lisp::is_cons(l); l = lisp::cdr(l)) {
    lisp::Ref row(lisp::car(l));
    std::string point = "point " + std::to_string(++n);
    std::size_t count = 0;
    if (!proper_list(row, &count) || count < 10) {
      out.push_back(row);
      continue;
    }
    std::vector<lisp::Ref> v = lisp::to_vector(row);
    bool changed = false;
    // The points table's rules: a row without a radius takes the cable's
    // (none for a cable without one), as it did when it was built: a point
    // entered before the cable had a radius is stored without one. A row
    // changed after the build is told by the build's stamp.
    LAOBJ* radius = radius_for_empty_row(bend_radius);
    if (lisp::is_nil(v[4]) && !lisp::is_nil(radius)) {
      v[4] = lisp::Ref(radius);
      changed = true;
    } else if (!lisp::is_nil(v[4]) && bend_radius_fault(v[4]) != RadiusFault::none) {
      // A radius the bend radius field would refuse is named and replaced
      // alone, as a refused cable radius is: the row takes the cable's.
      const Key& key = *find_key("BEND_RAD");
      std::string why = value_problem(key, v[4], lisp::nil());
      tell(m, replaced_text("bend radius of " + point, why, taken_text(key, "bend radius", radius)), 1);
      v[4] = lisp::Ref(radius);
      changed = true;
    }
    // A measure the path makes anew (the point's number, its lengths, bend
    // angle and plane) that the points table would refuse is named and
    // dropped alone: the row holds a new row's until the preview measures it.
    for (int column : kMeasureColumns) {
      auto i = static_cast<std::size_t>(column);
      std::string clause = measure_cell_clause(column, v[i]);
      if (clause.empty()) continue;
      std::string shown = value_text(v[i]);
      tell(m,
           lisp::to_utf8(display_error(kw("STORED-MEASURE-DROPPED"),
                                       lisp::list({lisp::string(measure_words(column) + " of " + point),
                                                   lisp::string((shown.empty() ? "it" : shown) + " " + clause)}),
                                       false)),
           1);
      ++dropped;
      after_dropped = m.messages.size();
      v[i] = lisp::Ref(new_row_measure(column));
      changed = true;
    }
    if (std::string why = n == 1 && count > 11 ? first_segment_problem(v[11]) : std::string(); !why.empty()) {
      // Named in words: the first point starts the path, its type is read as no segment's.
      tell(m, replaced_text("kind of segment of " + point, why, "a straight start"), 1);
      v[11] = lisp::Ref(kw("LINE"));
      changed = true;
    }
    // A curve's row ends where its last point between ends the segment (the
    // points table keeps the two equal): a row stored with another point is
    // named and takes the point its segment is drawn to.
    if (LAOBJ* end = curve_end(v, count); !lisp::is_nil(end)) {
      lisp::Ref at(end);
      tell(m, replaced_text(point, "it is not where its segment ends", point_as_typed(at.get())), 1);
      for (int i = 0; i < 3; ++i)
        v[static_cast<std::size_t>(i + 1)] = lisp::Ref(coord(at.get(), i == 0   ? "GPNT3D-X"
                                                                       : i == 1 ? "GPNT3D-Y"
                                                                                : "GPNT3D-Z"));
      changed = true;
    }
    out.push_back(changed ? lisp::Ref(lisp::list(v)) : row);
    m.changed = m.changed || changed;
  }
  if (dropped > 0) {
    m.messages.insert(
        m.messages.begin() + static_cast<std::ptrdiff_t>(after_dropped),
        lisp::to_utf8(display_error(kw("STORED-MEASURES-ANEW"), lisp::list({frame::boolean(dropped > 1)}), false)));
    // The advice follows what the cable does with them, not their last.
    if (m.advice_after >= after_dropped) ++m.advice_after;
  }
  if (m.changed) m.prop_list = lisp::Ref(lisp::list(out));
  return m;
}

}  // namespace cables::stored_record
