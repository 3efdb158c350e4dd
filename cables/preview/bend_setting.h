// What a refused bend is told against: the section's reach toward the bend,
// the path's rows, the cable's radius rule, and the straight the design
// rules leave beside a bend (see the .cpp).
#pragma once

#include <vector>

#include "cables/preview/laid_path.h"

namespace cables {

// What a refused bend is told against: how far the cable's section reaches
// from the path (0 when not known), the path's rows as they were laid out
// (none when not known), whether every bend takes the cable's one bend
// radius (a smaller radius then makes every bend smaller), and whether the
// path is a caller's wire built outside the dialog (a row's own radius is
// then the wire's bend, not one the point editor sets).
struct BendSetting {
  double reach = 0;
  const LaidPath* path = nullptr;
  bool one_radius = false;
  bool callers_wire = false;
};
// How far the cable's section reaches toward the centre of the bend at the
// point (1-based): the section as a build draws it, carried along the
// path's straight legs to there as the sweep carries it, the figure the
// sweep holds the bend's radius against (round a circular arc of less than
// a half turn as round a corner where the tangents at its ends meet); its
// whole reach where a leg before is another curve, the path does not turn
// there or the rows are not known
// (0 when the section is not known).
double reach_at_bend(const LaidPath* path, long long point);
// The same for every point of the path at once (entry k - 1 for point k;
// the whole reach at its ends): what one drawing of the section tells.
std::vector<double> bend_reaches(const LaidPath* path);
// Whether the reach toward the bend at the point (1-based) is measured along
// the path's legs: every leg up to the bend and the one after it straight,
// or a circular arc of less than a half turn.
// Elsewhere the reach told is the whole section's, which may exceed the
// reach the sweep meets there.
bool reach_measured_at_bend(const LaidPath* path, long long point);
// Whether the cable's bends all take its one bend radius (not a radius of
// each row's own).
bool one_bend_radius();
// What a bend refused at the point (1-based) is told against, read alike by
// the preview and the build: the section's reach toward that bend, the
// path's rows, the cable's radius rule, and whether the path is a caller's
// wire.
BendSetting bend_setting(const LaidPath* path, long long point, bool callers_wire = false);

// The straight the design rules leave a segment beside its bends while they
// are checked: the size's minimum straight distance (0 while they are off,
// and while the words of a build that checks none are made).
double least_straight();

// While one stands, the words made are those of a build that checks no
// design rule (a caller's, outside the dialog): they ask no straight beside
// the bends, whether the rules are on or off.
class RulesNotApplied {
 public:
  RulesNotApplied();
  ~RulesNotApplied();
  RulesNotApplied(const RulesNotApplied&) = delete;
  RulesNotApplied& operator=(const RulesNotApplied&) = delete;
};

// Whether a radius (mm) keeps the one rule of a radius and the shape's bend
// table, whatever the path.
bool radius_value_taken(double radius);
// Whether the field that sets the bend at the point takes radius (mm): the
// bend radius field with one radius, else the point editor's radius of that
// point; each applies the one rule of a radius, the shape's bend table and
// the design rules on the path with that radius. A caller's build
// (callers_wire) takes any radius the one rule of a radius keeps.
bool radius_taken(long long point, double radius, bool one_radius, bool callers_wire);

}  // namespace cables
