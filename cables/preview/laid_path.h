// A path's rows as a refusal measures them: what a bend at a corner takes of
// the straight segments beside it, the length a segment needs for the bends
// at both its ends, and where the path turns back along the segment it came
// by. The preview and the build read the same rows through these, so both
// name the same lengths and points.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cables/preview/standing_path.h"
#include "host/plugin/way_on.h"
#include "host/plugin/wire_build.h"

namespace cables {

// A row: where its segment ends, whether that segment is one straight line
// from the row before, the bend radius at its point (0: none), whether the
// path runs on through its point without a corner where a circular arc
// meets it (the joint the preview takes as tangent): no bend is made there;
// and for a circular arc turning by less than a half turn, where the
// tangents at its ends meet: the sweep carries the section round the arc
// as round a corner there.
struct LaidRow {
  host::wire::Point point{};
  bool straight = false;
  double radius = 0;
  bool smooth = false;
  std::optional<host::wire::Point> arc_corner{};
};
using LaidPath = std::vector<LaidRow>;

// The rows as the native builder takes them (every segment straight), as a
// points-rad list gives them, and as the points table holds them now.
LaidPath laid_path(const std::vector<host::wire::PathRow>& rows);
LaidPath laid_path(const path::Rows& rows);
LaidPath laid_table_path();

// The straight segment from point `from` to point from + 1 (1-based): its
// length, or nothing where it is no straight segment of some length.
std::optional<double> straight_length(const LaidPath& path, long long from);
// The angle (radians) the path turns by at the point (1-based) between its
// two straight segments; nothing where either is none.
std::optional<double> corner_turn(const LaidPath& path, long long point);
// What the bend at the point takes of each straight segment beside it:
// radius x tan(turn / 2); 0 where no bend is made there (no radius, a path
// end, a corner built straight, an arc's tangent joint). Nothing where it
// cannot be told (another curve beside it, a turn back along the path).
std::optional<double> bend_room(const LaidPath& path, long long point);
// Whether the bend at the point (1-based) fits its straight segments with
// radius, as the kernel's fillet makes it beside the bends at their other
// ends: with one_radius every bend takes radius (a larger one then has each
// bend asked), else the bend at the point alone. False where it cannot be
// told: a curve beside a bend asked, a turn back along the path.
bool bend_fits(const LaidPath& path, long long point, double radius, bool one_radius);

// Whether the path is one straight line: every segment straight and no
// corner turning by more than tolerance (radians). Such a path takes no bend
// radius: the cable builds along it without one.
bool straight_line(const LaidPath& path, double tolerance);

// Whether the path turns back along the segment it came by at the point:
// a turn the sweep takes for a reversal.
bool turns_back(const LaidPath& path, long long point);
// The first point at which the path turns back so (1-based), or 0.
long long first_turn_back(const LaidPath& path);

// The words for a path that turns back on itself at the point, after "the
// path": what is wrong and what to do, as the preview and the build say it.
// Where it comes back along the whole segment, both points are to go.
std::string turn_back_text(const LaidPath& path, long long point);

// Whether the bends at points first to last (1-based) of a path, changed
// there, and the bends beside them build: the straights between them keep
// `straight` (the rules' least straight, or 0), and each bend fits its
// segments.
bool bends_build_around(const LaidPath& path, long long first, long long last, double straight);
// Whether deleting the point (1-based), and the count - 1 after it, leaves a
// path that builds where the deletion changes it: the bends at both ends of
// the segment it leaves, and that segment clear of the rest of the path.
bool deletion_builds(const LaidPath& path, long long point, long long count = 1);
// The least distance between the segment from point a to a + 1 and the one
// from point b to b + 1 (1-based).
double stretches_apart(const LaidPath& path, long long a, long long b);
// The two stretches of the path laid with its bends (each corner rounded at
// its row's radius) that may come within the section's size of each other
// (reach: how far the section reaches from the path), as the 1-based points
// they start from, the nearest first: {0, 0} where every stretch keeps
// further from every one not beside it than the section's size, so that
// the cable cannot pass through itself there; nothing where that is not
// known (a segment that is no straight one). A bend's arc lies within
// radius x (1 - cos(turn / 2)) of the segments at its corner, so segments
// at least two apart keep clear where their centrelines lie further apart
// than twice the reach and what their bends stray; the bends beside each
// other are the fillet's and the sweep's own checks.
std::optional<std::pair<long long, long long>> stretches_near(const LaidPath& path, double reach);

// An offset (mm) as it reads back once typed as a way writes it, in the
// person's length unit.
host::wire::Point offset_as_typed(const host::wire::Point& by);
// The way that moves points first .. first + count - 1 (1-based) of the
// path by the offset `by` (mm, as offset_as_typed() gives it) in one step
// the point editor takes, its offset moving every edited point at once:
// "move point 4 to x,y,z and point 5 to x,y,z: select both and type
// :call_edit_point :offset_vec dx,dy,dz :accept_it" ("select it" for one).
// Each point named is where the editor puts it: its row plus the offset.
// With cell editing on (the table then selects one row at a time) two
// points are typed into their rows' cells instead.
// The step alone, and the way said (its words, the rows it changes).
host::WayStep points_moved(const LaidPath& path, long long first, long long count, const host::wire::Point& by);
std::string points_moved_text(const LaidPath& path, long long first, long long count, const host::wire::Point& by);

// The laid path of the preview fill under way (the innermost), while its
// holder lives: the bends refused during the fill are measured on it.
class FillRows {
 public:
  explicit FillRows(LaidPath path);
  ~FillRows();
  FillRows(const FillRows&) = delete;
  FillRows& operator=(const FillRows&) = delete;
  const LaidPath& path() const { return path_; }

 private:
  LaidPath path_;
};
// The laid path of the fill under way; nullptr when none is.
const LaidPath* fill_rows();

}  // namespace cables
