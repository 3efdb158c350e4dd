// The words for a refused bend. What a person may change is told so that,
// changed as told, the bend is made: a bend of radius r turning by a takes
// r tan(a/2) of each straight segment at its corner, so a segment between
// two bends needs what both take of it, and a smaller bend is named by the
// largest radius that fits beside the bends as they are (a bend no wider than
// the cable's section is too tight for it whatever else changes, so it is
// never offered). A size is offered only by name, where the catalog of the
// cable's shape holds one narrow enough.
#include "cables/preview/bend_words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cables/build/profile.h"
#include "cables/model/cable_state.h"
#include "cables/model/design_rules.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/size_limits.h"
#include "cables/preview/laid_fault.h"
#include "cables/preview/laid_trials.h"
#include "cables/preview/path_bends.h"
#include "cables/preview/radius_text.h"
#include "host/plugin/geometry_limits.h"
#include "host/plugin/lisp.h"
#include "host/plugin/numbers.h"

namespace cables {
namespace {

using Why = host::FilletRefusal::Why;

// What the bend at point k takes of each straight segment at it
// (bend_room); none where the path turns back there: that corner is
// refused on its own.
std::optional<double> room_taken(const LaidPath& path, long long k) {
  return turns_back(path, k) ? 0.0 : bend_room(path, k);
}

// The straight the design rules leave the segment from point `from` to
// from + 1 of the path beside its bends: the minimum straight distance, and
// on the path's first and last segments at least the room of the connector
// at that end. None for a caller's build (callers_wire), which checks no
// design rule: its bends need only fit their segments.
double least_straight_beside(const LaidPath& path, long long from, bool callers_wire) {
  if (callers_wire) return 0;
  double least = least_straight();
  if (from == 1) least = std::max(least, connector_room(kw("CONN1")));
  if (from + 1 == static_cast<long long>(path.size())) least = std::max(least, connector_room(kw("CONN2")));
  return least;
}

// How much of a straight segment `length` long the bends at its two ends
// may take together and the build still make them: the fillet takes a
// segment within the path's fit tolerance of what a bend needs as the exact
// fit, and where the design rules leave `straight` beside the bends, they
// compare what is left with it within the host's tolerance.
double room_for_bends(double length, double straight) {
  const double fillet = length + host::kPathFitTolerance;
  return straight > 0 ? std::min(fillet, length - straight + host::kNumbersTolerance) : fillet;
}

// Whether bends taking `takes` of a straight segment `length` long leave it
// as the build takes it: the fillet makes them, and the straight left keeps
// the design rules' `straight`, compared as the rules compare it.
bool leaves_enough(double length, double takes, double straight) {
  if (takes - length > host::kPathFitTolerance) return false;
  const double left = length - takes;
  return !(straight > 0) || !(left < straight) || host::numbers_equal(left, straight);
}

// What sets the bend at the point: the cable's one bend radius, or with a
// radius of each row's own the point's, set in the point editor (or, for a
// path a caller's wire gave, the wire's own bend there).
std::string radius_words(long long point, const BendSetting& setting) {
  if (setting.one_radius || point < 1) return "the bend radius";
  if (setting.callers_wire) return "the radius of the wire's bend at point " + std::to_string(point);
  return "the radius of point " + std::to_string(point) + " (in the point editor)";
}

// A straight segment too short for the bends at both its ends: the segment
// from point `from` to from + 1, the length it needs, and the bends at its
// ends other than the refused one with what each takes of it (0: none).
struct ShortSegment {
  long long from = 0;
  double needs = 0;
  std::vector<std::pair<long long, double>> others;
};

struct SegmentsNeed {
  // In the path's order: the segments at the corner, and beyond them each
  // segment a bend they name needs longer too, so that made as long as
  // named they all fit.
  std::vector<ShortSegment> short_segments;
  // The largest radius the bend at the corner fits with at the bends
  // beside it as they are (not above 0: none).
  double radius_fits = HUGE_VAL;
};

// The segments beyond the corner's own that the bends named need longer:
// from the bend at `bend`, away from the corner by step (-1 or +1), each
// segment too short for the bends at both its ends and the straight the
// rules leave, while its far bend takes some of the next. With one radius
// for every bend, the radius that fits them all is kept in need.
void chain_beyond(const LaidPath& path, long long bend, long long step, double radius, bool one_radius,
                  bool callers_wire, SegmentsNeed& need) {
  for (;;) {
    std::optional<double> near_takes = bend_room(path, bend);
    if (!near_takes || !(*near_takes > 0)) return;
    const long long from = step < 0 ? bend - 1 : bend, far = bend + step;
    std::optional<double> length = straight_length(path, from);
    std::optional<double> far_takes = bend_room(path, far);
    if (!length || !far_takes) return;
    const double straight = least_straight_beside(path, from, callers_wire);
    const double room = room_for_bends(*length, straight);
    if (!(*near_takes + *far_takes > room)) return;
    ShortSegment s{from, *near_takes + *far_takes + straight, {{std::min(bend, far), 0}, {std::max(bend, far), 0}}};
    s.others[0].second = step < 0 ? *far_takes : *near_takes;
    s.others[1].second = step < 0 ? *near_takes : *far_takes;
    need.short_segments.push_back(s);
    // Every bend changes with the one radius; the corner's own alone does
    // not reach these segments.
    need.radius_fits = one_radius ? std::min(need.radius_fits, room * radius / (*near_takes + *far_takes)) : 0;
    bend = far;
  }
}

// With every bend at radius (mm), the largest radius at which each straight
// segment of the path but the two at point n keeps room for the bends at
// both its ends and the straight the rules leave (HUGE_VAL where none is
// short of it); segments not known to be straight, or beside a corner whose
// turn is not known, are left to the lay of the whole path.
double every_segments_radius(const LaidPath& path, long long n, double radius, const BendSetting& setting) {
  double most = HUGE_VAL;
  const auto takes = [&](long long k) { return room_taken(path, k); };
  for (long long from = 1; from + 1 <= static_cast<long long>(path.size()); ++from) {
    if (from == n - 1 || from == n) continue;
    const std::optional<double> length = straight_length(path, from), a = takes(from), b = takes(from + 1);
    if (!length || !a || !b || !(*a + *b > 0)) continue;
    const double room = room_for_bends(*length, least_straight_beside(path, from, setting.callers_wire));
    most = std::min(most, room * radius / (*a + *b));
  }
  return most;
}

// What the straight segments at point n need for the bend of radius there
// and the bends at their other ends; nothing where that is not known (a
// curve beside it, the rows not known) or no segment is short by it.
std::optional<SegmentsNeed> segments_need(long long n, const host::FilletRefusal& why, const BendSetting& setting) {
  const LaidPath* path = setting.path;
  if (!path || n < 2 || n >= static_cast<long long>(path->size())) return std::nullopt;
  std::optional<double> turn = corner_turn(*path, n);
  if (!turn || turns_back(*path, n)) return std::nullopt;
  const double per_radius = std::tan(*turn / 2);
  const double radius = why.radius > 0 ? why.radius : (*path)[static_cast<std::size_t>(n - 1)].radius;
  if (!(radius > 0) || !(per_radius > 0) || !std::isfinite(per_radius)) return std::nullopt;
  const double takes = radius * per_radius;
  SegmentsNeed need;
  bool too_short = false;
  // The lengths of the corner's two legs, where no other bend takes of them
  // and no straight is left beside it (0: not so).
  double alone[2] = {0, 0};
  for (auto [from, other] : {std::pair{n - 1, n - 1}, std::pair{n, n + 1}}) {
    std::optional<double> length = straight_length(*path, from);
    // A corner where the path turns back along itself is refused on its
    // own: it takes nothing of the segment here.
    std::optional<double> other_takes = room_taken(*path, other);
    if (!length || !other_takes) return std::nullopt;
    // What the design rules leave straight beside the bends (and a
    // connector at a path's end): a segment the bend fits but leaves too
    // little of is named with one it does not fit, so that the lengths
    // named are all the rules ask.
    const double straight = least_straight_beside(*path, from, setting.callers_wire);
    const double room = room_for_bends(*length, straight);
    too_short = too_short || takes + *other_takes > room_for_bends(*length, 0);
    if (takes + *other_takes > room)
      need.short_segments.push_back({from, takes + *other_takes + straight, {{other, *other_takes}}});
    // With one radius for every bend, the bend at the other end changes with
    // this one (it takes other_takes at this radius).
    need.radius_fits = std::min(need.radius_fits, setting.one_radius ? room * radius / (takes + *other_takes)
                                                                     : (room - *other_takes) / per_radius);
    if (*other_takes == 0 && !(straight > 0)) alone[from == n ? 1 : 0] = *length;
  }
  if (!too_short || need.short_segments.empty()) return std::nullopt;
  // A corner alone on legs as long within a hair: the fillet takes the
  // longer leg whole as the exact fit within the fit tolerance, and the
  // shorter one used up with it, where the kernel's resolution does not tell
  // them apart. The kernel's fillet says where.
  if (alone[0] > 0 && alone[1] > 0) {
    const double longer = std::max(alone[0], alone[1]);
    const double wider = room_for_bends(longer, 0) / per_radius;
    if (longer - std::min(alone[0], alone[1]) < 1e-5 && wider > need.radius_fits &&
        bend_fits(*path, n, wider * (1 - 1e-14), setting.one_radius))
      need.radius_fits = wider;
  }
  // A segment named makes the bend at its other end one to fit too: the
  // segments past it that bend needs longer are named with them, so that
  // the lengths named, made, build.
  for (const ShortSegment& s : std::vector<ShortSegment>(need.short_segments))
    if (s.from != n)
      chain_beyond(*path, n - 1, -1, radius, setting.one_radius, setting.callers_wire, need);
    else
      chain_beyond(*path, n + 1, +1, radius, setting.one_radius, setting.callers_wire, need);
  std::sort(need.short_segments.begin(), need.short_segments.end(),
            [](const ShortSegment& a, const ShortSegment& b) { return a.from < b.from; });
  // With one radius for every bend, the radius named is one every bend of
  // the path fits at: each straight segment's own limit, measured as the
  // corner's own is, keeps it (the corner refused stays the one named).
  if (setting.one_radius)
    need.radius_fits = std::min(need.radius_fits, every_segments_radius(*path, n, radius, setting));
  return need;
}

// The largest radius the bend at point n may take and leave the straight
// segments beside it the straight the design rules ask for, with the bends
// at their other ends as they are (with one radius, as they change with
// it); HUGE_VAL where a segment beside it is no straight one or the rules
// are off.
double straight_rule_radius(long long n, const BendSetting& setting) {
  const LaidPath* path = setting.path;
  if (!path || n < 2 || n >= static_cast<long long>(path->size())) return HUGE_VAL;
  std::optional<double> turn = corner_turn(*path, n);
  if (!turn || turns_back(*path, n)) return HUGE_VAL;
  const double per_radius = std::tan(*turn / 2);
  if (!(per_radius > 0) || !std::isfinite(per_radius)) return HUGE_VAL;
  double most = HUGE_VAL;
  for (auto [from, other] : {std::pair{n - 1, n - 1}, std::pair{n, n + 1}}) {
    std::optional<double> length = straight_length(*path, from);
    std::optional<double> other_takes = bend_room(*path, other);
    if (!length || !other_takes) return HUGE_VAL;
    const double straight = least_straight_beside(*path, from, setting.callers_wire);
    if (!(straight > 0)) continue;
    const double other_rate = (*path)[static_cast<std::size_t>(other - 1)].radius > 0 && setting.one_radius
                                  ? *other_takes / (*path)[static_cast<std::size_t>(other - 1)].radius
                                  : 0;
    most = std::min(
        most, (room_for_bends(*length, straight) - (other_rate > 0 ? 0 : *other_takes)) / (per_radius + other_rate));
  }
  return most;
}

std::string segment_words(long long from) {
  return "the segment from point " + std::to_string(from) + " to point " + std::to_string(from + 1);
}

// "the segment from point 1 to point 2 at least 30 long and the segment ...".
std::string lengths_needed(const SegmentsNeed& need) {
  std::string text;
  for (const ShortSegment& s : need.short_segments)
    text += (text.empty() ? "" : " and ") + segment_words(s.from) + " at least " + length_at_least(s.needs) + " long";
  return text;
}

// Whether a bend is made at the point (1-based) with a radius: the path
// turns there, and not straight back (that is refused on its own), or the
// turn is not known (a curve beside it).
bool bends_there(const LaidPath& path, long long point) {
  const std::optional<double> turn = corner_turn(path, point);
  return !turn || (*turn > 0 && !turns_back(path, point));
}

// How far the section reaches toward the centre of the bends a smaller radius
// for the bend at the point makes smaller: with one radius every bend, each
// reached toward as the sweep turns the section there (a flat section bent
// the easy way at one corner may be bent across its width at another); else
// the point's own.
double reach_of_bends_changed(const BendSetting& setting) {
  double reach = setting.reach;
  if (!(reach > 0) || !setting.one_radius || !setting.path) return reach;
  const long long n = static_cast<long long>(setting.path->size());
  const std::vector<double> reaches = bend_reaches(setting.path);
  for (long long k = 2; k < n; ++k)
    if ((*setting.path)[static_cast<std::size_t>(k - 1)].radius > 0 && bends_there(*setting.path, k))
      reach = std::max(reach, reaches[static_cast<std::size_t>(k - 1)]);
  return reach;
}

// Whether the bend at the point given radius (mm; with one radius, every
// bend) leaves each segment the limit was measured on as the build takes it
// (the corner's own two, and those beyond that the bends named need), and
// the kernel's fillet makes it.
bool segments_hold(long long point, double radius, const SegmentsNeed& need, const BendSetting& setting) {
  const LaidPath& path = *setting.path;
  const long long n = static_cast<long long>(path.size());
  LaidPath tried = path;
  for (long long k = 2; k < n; ++k)
    if (setting.one_radius || k == point) tried[static_cast<std::size_t>(k - 1)].radius = radius;
  const auto takes = [&](long long k) { return room_taken(tried, k); };
  std::vector<long long> froms{point - 1, point};
  for (const ShortSegment& s : need.short_segments) froms.push_back(s.from);
  // A corner alone on its legs, no straight left beside it: its fillet
  // alone decides (it may take a leg a hair longer than the other whole).
  const auto alone = [&](long long from, long long far) {
    return takes(far) == 0.0 && !(least_straight_beside(tried, from, setting.callers_wire) > 0);
  };
  const bool lone = alone(point - 1, point - 1) && alone(point, point + 1);
  for (const long long from : froms) {
    if (lone && (from == point - 1 || from == point)) continue;
    const std::optional<double> length = straight_length(tried, from), a = takes(from), b = takes(from + 1);
    if (!length || !a || !b) return false;
    if (!leaves_enough(*length, *a + *b, least_straight_beside(tried, from, setting.callers_wire))) return false;
  }
  if (!bend_fits(path, point, radius, setting.one_radius)) return false;
  if (!setting.one_radius) return true;
  // With one radius every other bend changes too: each known to be between
  // straight segments keeps room on them and its fillet makes it.
  for (long long from = 1; from < n; ++from) {
    if (std::find(froms.begin(), froms.end(), from) != froms.end()) continue;
    const std::optional<double> length = straight_length(tried, from), a = takes(from), b = takes(from + 1);
    if (!length || !a || !b || !(*a + *b > 0)) continue;
    if (!leaves_enough(*length, *a + *b, least_straight_beside(tried, from, setting.callers_wire))) return false;
  }
  for (long long k = 2; k < n; ++k)
    if (k != point && takes(k).value_or(0) > 0 && !bend_fits(tried, k, radius, false)) return false;
  return true;
}

// The radius the bend may be given to fit its segments, where one wider than
// the section (reach, when known) fits: "the bend radius at most R", R the
// largest value written that the build takes (it holds, one last place above
// it does not), and the path laid with it builds whole. Where every bend fits
// at R but the path so laid turns back or passes through itself, no limit
// is named: a smaller radius whose path builds is named as an example
// ("smaller, such as R"), else none, and *fault says why, in the build's
// words.
std::string smaller_radius_option(long long point, const SegmentsNeed& need, double radius, const BendSetting& setting,
                                  std::string* fault) {
  if (!(need.radius_fits > 0) || !std::isfinite(need.radius_fits) || !setting.path) return {};
  double shown = 0;
  std::string text = length_at_most(need.radius_fits, &shown);
  // The writer's rounding may have put the value just beyond the limit, and
  // the lengths' noise the limit just beyond the value: a place or two.
  const auto holds = [&](double r) { return r > 0 && segments_hold(point, r, need, setting); };
  for (int k = 0; k < 2 && shown > 0 && !holds(shown); ++k) text = place_off(text, &shown, -1);
  for (int k = 0; k < 2 && shown > 0; ++k) {
    double above = shown;
    const std::string higher = place_off(text, &above, +1);
    if (!(above > shown) || !holds(above)) break;
    text = higher, shown = above;
  }
  const double reach = reach_of_bends_changed(setting);
  if (!(shown > 0) || !(shown < radius) || (reach > 0 && !(shown > reach))) return {};
  // The radius shown, typed, is the one the fillet is asked for.
  if (!holds(shown)) return {};
  if (!radius_taken(point, shown, setting.one_radius, setting.callers_wire)) return {};
  if (std::string why = laid_fault(point, shown, setting); !why.empty()) {
    // A smaller bend may lay a path that keeps clear (a stretch that runs
    // inside a wide bend only): scanned down from the limit, the widest
    // found whose written value lays a path that builds is named as an
    // example. A turn back is the path's own at every radius.
    if (!first_turn_back(*setting.path))
      for (int i = 1; i < 8; ++i) {
        double written = 0;
        const std::string example = length_at_most(shown * (8 - i) / 8, &written);
        if (!(written > 0) || (reach > 0 && !(written > reach))) break;
        if (holds(written) && radius_taken(point, written, setting.one_radius, setting.callers_wire) &&
            laid_fault(point, written, setting).empty())
          return radius_words(point, setting) + " smaller, such as " + example;
      }
    *fault = std::move(why);
    return {};
  }
  return radius_words(point, setting) + " at most " + text;
}

// "the bend radius at most R" for the largest radius found to fit beside a
// curve (a smaller one fits too), kept to what the design rules leave
// straight beside it, where R is wider than the section and the radius field
// takes it; else "". With one radius for every bend, R is the largest at
// which the whole path builds: the path is laid again at the corner's limit,
// and where another corner refuses it there, at that corner's, until every
// bend is made (once a corner at most); the radius so found is tried by
// everything a build checks (the radius field's checks, every bend, the
// sweep), and it is named "at most" only where one last written place above
// it is refused by the bend's own fillet. Where it does not build, the
// radii below are searched for the highest that builds, named "such as";
// where none does, nothing.
std::string radius_at_most(long long point, double fits, const BendSetting& setting, bool above = false) {
  const double found = fits;
  fits = std::min(fits, straight_rule_radius(point, setting));
  double shown = 0;
  std::string text = radius_written(fits, found, &shown);
  bool limit = !(above && fits == found);
  const double reach = reach_of_bends_changed(setting);
  bool taken = false;  // shown passed the radius field's checks
  if (setting.one_radius && setting.path && !laying_whole() && shown > 0) {
    const long long count = static_cast<long long>(setting.path->size());
    const double top = shown;
    bool made = false, swept = false;
    for (long long tries = 0; tries < count && !made; ++tries) {
      const auto [at, why] = first_refused_along(shown, count, &swept);
      if (at < 0) break;
      if (at == 0) {
        made = true;
        break;
      }
      // Refused elsewhere at a smaller radius than its own limit: that
      // corner's limit, where one was found below the radius laid.
      if (!(why.fits > 0) || !(why.fits < shown)) break;
      text = radius_written(why.fits, why.fits, &shown);
      limit = limit && !why.fits_above;
      if (!(shown > 0)) break;
    }
    // The radius found is named only where the whole path builds at it.
    if (made && !(swept && radius_taken(point, shown, true, setting.callers_wire))) made = false;
    // Either way the radius named has passed the radius field's checks.
    taken = true;
    if (made) {
      // The limit is the limit only where one last place above it is
      // refused by a bend's own fillet.
      if (limit && first_refused_along(place_above(text, shown), count, nullptr, false).first == 0) limit = false;
    } else {
      double low = 0;
      if (reach > 0)
        length_just_above(reach, &low);
      else
        low = top / 100;
      const double highest = highest_building(point, low, top, count, setting.callers_wire);
      if (!(highest > 0)) return {};
      text = length_at_most(highest, &shown);
      if (!(shown > 0) || !builds_whole(point, shown, count, setting.callers_wire)) return {};
      limit = false;
    }
  }
  if (!(shown > 0) || (reach > 0 && !(shown > reach))) return {};
  if (!taken && !radius_taken(point, shown, setting.one_radius, setting.callers_wire)) return {};
  // Where a wider radius fits too, the one found is a radius that builds,
  // not the limit.
  if (!limit) return radius_words(point, setting) + " smaller, such as " + text;
  return radius_words(point, setting) + " at most " + text;
}

// Whether the segments can be as long as they need: no longer than the
// modeler's working extent reaches.
bool lengths_possible(const SegmentsNeed& need) {
  for (const ShortSegment& s : need.short_segments)
    if (!(s.needs < host::kWorkingExtent)) return false;
  return true;
}

// The path with each short segment made as long as it needs, along itself,
// the points after it moved along (as a person lengthens a segment).
LaidPath lengthened(const LaidPath& path, const SegmentsNeed& need) {
  LaidPath longer = path;
  for (const ShortSegment& s : need.short_segments) {
    const host::wire::Point a = longer[static_cast<std::size_t>(s.from - 1)].point;
    const host::wire::Point b = longer[static_cast<std::size_t>(s.from)].point;
    const double length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    if (!(length > 0)) continue;
    const double more = s.needs - length;
    for (std::size_t k = static_cast<std::size_t>(s.from); k < longer.size(); ++k)
      for (std::size_t i = 0; i < 3; ++i) longer[k].point[i] += more * (b[i] - a[i]) / length;
  }
  return longer;
}

// The segments too short for the bend at the point given radius (with one
// radius, every corner's) and the length each needs, the straight the rules
// leave included, so that made as long as named the bends all fit: checked
// on the path so lengthened. Nothing where a segment is not known to be
// straight or a length is beyond the modeler's extent.
std::optional<SegmentsNeed> lengths_for(long long point, double radius, const BendSetting& setting) {
  const LaidPath* path = setting.path;
  const long long n = path ? static_cast<long long>(path->size()) : 0;
  if (point < 2 || point >= n || !(radius > 0) || turns_back(*path, point)) return std::nullopt;
  const auto changed = [&](long long k) { return k > 1 && k < n && (setting.one_radius || k == point); };
  SegmentsNeed need;
  LaidPath tried = *path;
  for (long long k = 2; k < n; ++k)
    if (changed(k)) tried[static_cast<std::size_t>(k - 1)].radius = radius;
  // What the bend at k takes of each segment beside it: none at a path's
  // end or where the path turns back (refused on its own).
  const auto takes = [&](long long k) -> std::optional<double> {
    if (k < 2 || k >= n || turns_back(tried, k)) return 0.0;
    return bend_room(tried, k);
  };
  for (long long from = 1; from < n; ++from) {
    if (!setting.one_radius && from != point - 1 && from != point) continue;
    std::optional<double> length = straight_length(tried, from), a = takes(from), b = takes(from + 1);
    if (!length || !a || !b) return std::nullopt;
    if (!(*a + *b > 0)) continue;
    const double needs = *a + *b + least_straight_beside(tried, from, setting.callers_wire);
    if (!leaves_enough(*length, *a + *b, least_straight_beside(tried, from, setting.callers_wire)))
      need.short_segments.push_back({from, needs, {}});
  }
  if (!lengths_possible(need)) return std::nullopt;
  // Made as named, every bend changed fits its segments as the kernel's
  // fillet makes it.
  const LaidPath longer = lengthened(tried, need);
  for (long long k = 2; k < n; ++k)
    if (changed(k) && !turns_back(longer, k) && longer[static_cast<std::size_t>(k - 1)].radius > 0 &&
        bend_room(longer, k).value_or(0) > 0 && !bend_fits(longer, k, radius, false))
      return std::nullopt;
  return need;
}

// A bend at the point wider than the section reaches toward the centre of
// every bend it changes (with one radius, every corner's): the radius, of
// two digits just above that reach, and the segments too short for it with
// the length each needs. Nothing where those lengths are not known or the
// radius field would not take the radius.
struct WiderBend {
  std::string radius;
  SegmentsNeed need;
};
std::optional<WiderBend> wider_bend(long long point, const BendSetting& setting) {
  const LaidPath* path = setting.path;
  const long long n = path ? static_cast<long long>(path->size()) : 0;
  if (point < 2 || point >= n || !(setting.reach > 0)) return std::nullopt;
  double reach = setting.reach;
  const std::vector<double> reaches = bend_reaches(path);
  for (long long k = 2; k < n; ++k)
    if ((setting.one_radius || k == point) && bends_there(*path, k))
      reach = std::max(reach, reaches[static_cast<std::size_t>(k - 1)]);
  WiderBend wider;
  double radius = 0;
  wider.radius = length_just_above(reach, &radius);
  if (!(radius > reach) || !radius_value_taken(radius)) return std::nullopt;
  std::optional<SegmentsNeed> need = lengths_for(point, radius, setting);
  if (!need) return std::nullopt;
  wider.need = std::move(*need);
  return wider;
}

}  // namespace

// The segments come first: the radius field weighs the path as it is.
std::string wider_bend_advice(long long point, const BendSetting& setting, const std::string& give) {
  const std::optional<WiderBend> wider = wider_bend(point, setting);
  if (!wider) return {};
  const std::string set = (give.empty() ? "set " + radius_words(point, setting) + " to " : give) + wider->radius;
  if (wider->need.short_segments.empty()) return set;
  return "make " + lengths_needed(wider->need) + ", then " + set;
}

namespace {

// The ways out for segments too short for a bend wider than the section:
// the lengths they need, the radius that fits; "" where neither can be kept.
// Where the radius that fits lays a path that does not build, no radius is
// named, and the words say why.
std::string segments_or_radius(long long point, const SegmentsNeed& need, double radius, const BendSetting& setting) {
  const std::string lengths = lengths_possible(need) ? "make " + lengths_needed(need) : std::string();
  std::string fault;
  const std::string smaller = smaller_radius_option(point, need, radius, setting, &fault);
  if (!fault.empty()) {
    const std::string why = "a smaller bend that fits the segments lays a path that does not build: " + fault;
    return lengths.empty() ? why : lengths + "; " + why;
  }
  if (lengths.empty()) return smaller.empty() ? std::string() : "make " + smaller;
  return smaller.empty() ? lengths : lengths + ", or " + smaller;
}

// The point as the host takes it.
// Whether a bend smaller than radius at the point builds between its
// straight segments: the least radius the field takes above the section's
// reach (half the radius where the reach is not known), tried as the
// kernel's fillet makes it; with one radius for every bend, the whole path
// laid at it, every bend made.
bool smaller_bend_fits(long long point, double radius, const BendSetting& setting) {
  if (!setting.path || !(radius > 0)) return false;
  double smaller = radius / 2;
  if (setting.reach > 0) length_just_above(reach_of_bends_changed(setting), &smaller);
  if (!(smaller > 0 && smaller < radius && bend_fits(*setting.path, point, smaller, setting.one_radius))) return false;
  if (!setting.one_radius || laying_whole()) return true;
  return first_refused_along(smaller, static_cast<long long>(setting.path->size()), nullptr, false).first == 0;
}

// What a person may change for a bend refused for why at point n: one advice
// for the preview and the build, every way out of which builds.
std::string what_to_try(long long point, const host::FilletRefusal& why, const BendSetting& setting,
                        const std::optional<SegmentsNeed>& need) {
  const std::string n = std::to_string(point);
  const double reach = setting.reach;
  const bool known = reach > 0;
  const bool too_tight = known && why.radius > 0 && !(why.radius > reach);
  const std::string wider = "make " + radius_words(point, setting) + " larger than " + length_at_least(reach);
  const std::string smaller_size = too_tight ? smaller_size_at_bend(point, why.radius, setting) : std::string();
  switch (why.why) {
    case Why::legs_too_short:
      // A bend wider than the section takes more of the segments than this
      // one: the lengths are named for a narrower size, which keeps the bend.
      if (too_tight) {
        // The wider bend with the lengths it needs; the narrower size with
        // the lengths this bend needs.
        std::string exact = wider_bend_advice(point, setting);
        if (need && !smaller_size.empty() && lengths_possible(*need))
          exact += (exact.empty() ? smaller_size.substr(std::string(" or ").size()) : "," + smaller_size) +
                   " and make " + lengths_needed(*need);
        if (!exact.empty()) return exact;
        return wider + smaller_size + ", and make the segments longer";
      }
      if (need) return segments_or_radius(point, *need, why.radius, setting);
      if (why.fits > 0) {
        // Beside a curve the lengths are not known: the radius that fits is
        // the one exact way out, where there is one.
        const std::string smaller = radius_at_most(point, why.fits, setting, why.fits_above);
        return smaller.empty() ? "make the segments longer" : "make " + smaller;
      }
      // Lengths the corner's own measure did not find (the kernel's fillet
      // asks a hair more): those of the path so lengthened that it fits.
      if (const std::optional<SegmentsNeed> longer = lengths_for(point, why.radius, setting);
          longer && !longer->short_segments.empty())
        return "make " + lengths_needed(*longer);
      if (known && why.need > 0 && !(why.radius * why.leg / why.need > reach)) return "make the segments longer";
      return "make the segments longer or " + radius_words(point, setting) + " smaller";
    case Why::out_of_plane: {
      const std::string flat = "put the curve's points near point " + n +
                               " in the plane of its two segments, or make the curve next to point " + n +
                               " a straight segment";
      if (too_tight) return wider + ", and " + flat;
      // Near the corner the curve leaves the plane by less: a smaller bend
      // found to fit there is offered, by the largest that did.
      const std::string smaller =
          why.fits > 0 ? radius_at_most(point, why.fits, setting, why.fits_above) : std::string();
      return smaller.empty() ? flat : "make " + smaller + ", or " + flat;
    }
    case Why::doubles_back:
      return "move the points near point " + n + " so that the path does not turn back along itself";
    case Why::tighter_curve: {
      const std::string gentler = "move the curve's points near point " + n + " so that it turns less tightly";
      if (too_tight) return wider + ", and " + gentler;
      // A smaller bend is offered where one wider than the section was found
      // to fit, by the largest that did.
      const std::string smaller =
          why.fits > 0 ? radius_at_most(point, why.fits, setting, why.fits_above) : std::string();
      return smaller.empty() ? gentler : "make " + smaller + ", or " + gentler;
    }
    case Why::other:
      break;
  }
  const std::string elsewhere = "move the points near point " + n;
  // Beside a curve the largest radius found to fit is known (a smaller one
  // fits too, a larger one does not): it is named where it is wider than the
  // section, and no other radius is offered.
  if (why.fits > 0) {
    if (too_tight) return wider + ", and " + elsewhere;
    const std::string smaller = radius_at_most(point, why.fits, setting, why.fits_above);
    return smaller.empty() ? elsewhere : "make " + smaller + ", or " + elsewhere;
  }
  // The fillet refused the bend at its radius: a narrower size alone keeps
  // that bend, so only a wider one is offered, with the lengths it needs
  // where it does not fit as the segments are.
  if (too_tight) {
    if (wider_bend_fits(point, setting)) return wider;
    const std::string exact = wider_bend_advice(point, setting);
    return exact.empty() ? wider + " and " + elsewhere + " so that it fits" : exact;
  }
  // A smaller radius is offered only where one builds: beside a curve the
  // radii that fit were looked for and none was found; between straight
  // segments the least the field takes above the section's reach (half the
  // radius where that is not known) is tried as the kernel makes the bend.
  if (why.looked || !smaller_bend_fits(point, why.radius, setting)) return elsewhere + " so that the bend fits there";
  if (!setting.one_radius) return "make " + radius_words(point, setting) + " smaller, or " + elsewhere;
  return "try a smaller bend radius, or " + elsewhere;
}

// The words the preview and the build share for a bend refused at point n:
// the head that names the bend (the preview's, or the build's that says the
// path has a sharp corner there), the cause its fillet found, and what to try.
std::string refused_bend_words(long long point, const host::FilletRefusal& why, const BendSetting& setting,
                               bool sharp) {
  const std::string n = std::to_string(point);
  const double reach = setting.reach;
  const bool fold = why.why == Why::doubles_back;
  const std::string corner = ", so the path has a sharp corner there";
  std::string head =
      sharp ? "the bend at point " + n + " cannot be made" + corner : "The bend at point " + n + " cannot be made";
  if (why.why == Why::legs_too_short && !fold)
    head = sharp ? "the bend at point " + n + " does not fit its segments" + corner
                 : "Segment too small or radius is too large at point " + n;
  // The radius asked for is one a person typed (or a row holds): written as
  // typed, never rounded to a measure's places beside a limit it is refused
  // against.
  const std::string radius = why.radius > 0 ? " of radius " + length_as_typed(why.radius) : std::string();
  const bool too_tight = reach > 0 && why.radius > 0 && !(why.radius > reach);
  const std::optional<SegmentsNeed> need =
      why.why == Why::legs_too_short ? segments_need(point, why, setting) : std::nullopt;
  if (why.why == Why::other) {
    if (sharp) head = "the bend at point " + n + " could not be made" + corner;
    std::string cause = too_tight ? ": the bend" + radius + " is too tight for the cable's size" : "";
    if (why.fits > 0)
      cause += (cause.empty() ? ": no circular bend" + radius : ", and no circular bend of that radius") +
               " touches both segments near the point";
    else if (why.looked && !too_tight)
      cause = ": no circular bend of any radius touches both segments near the point";
    return head + cause + "; " + what_to_try(point, why, setting, need);
  }
  std::string cause;
  if (fold) {
    cause = "the path doubles back over itself there";
  } else if (why.why == Why::legs_too_short) {
    // A bend of radius r turning by an angle a takes r tan(a/2) of each
    // segment at the corner, and a bend at a segment's other end its own.
    // Beside a curve what the bend takes of each segment is not that of the
    // corner's tangent lines, nor one figure for both: none is named.
    cause = why.looked ? "the bend" + radius + " does not fit the segments at the point"
                       : "the bend" + radius + " needs " + length_as_read(why.need) + " of each segment at the point";
    if (need)
      for (const ShortSegment& s : need->short_segments)
        for (const auto& [other, takes] : s.others)
          if (other != point && takes > 0)
            cause += ", and the bend at point " + std::to_string(other) + " needs " + length_as_read(takes) + " of " +
                     segment_words(s.from);
  } else if (why.why == Why::out_of_plane) {
    cause =
        "the curve next to it leaves the plane of the bend, so no circular bend" + radius + " touches both segments";
  } else {
    cause = "the curve next to it turns tighter than the bend" + radius + " near the point (down to a radius of " +
            length_as_read(why.curve_radius) + "), so no circular bend touches both segments";
  }
  if (too_tight && !fold) cause += ", and the bend is too tight for the cable's size";
  // A refusal offers no advice it cannot keep.
  const std::string advice = what_to_try(point, why, setting, need);
  return head + ": " + cause + (advice.empty() ? std::string() : "; " + advice);
}

}  // namespace

bool wider_bend_fits(long long point, const BendSetting& setting) {
  if (!setting.path || !(setting.reach > 0)) return false;
  double shown = 0;
  length_at_least(setting.reach, &shown);
  // The least a person types after "larger than" the value shown: a hair
  // above it, fitting its segments. The field that sets it takes a
  // thousandth of the user's unit above it too: the straight the design
  // rules leave beside the bend stays.
  if (!bend_fits(*setting.path, point, shown * (1 + 1e-9), setting.one_radius)) return false;
  if (setting.callers_wire) return true;
  LAOBJ* unit = host_call("HOST-SYS-TO-USER-UNITS", {kw("LENGTH"), lisp::real(1.0)});
  const double per_mm = lisp::is_real(unit) && lisp::to_double(unit) > 0 ? lisp::to_double(unit) : 1.0;
  return radius_taken(point, shown + 0.001 / per_mm, setting.one_radius, setting.callers_wire);
}

std::string too_tight_bend_advice(long long point, double radius, const BendSetting& setting) {
  const std::string size = radius > 0 ? smaller_size_at_bend(point, radius, setting) : std::string();
  const std::string wider = "make " + radius_words(point, setting) + " larger" +
                            (setting.reach > 0 ? " than " + length_at_least(setting.reach) : std::string());
  if (wider_bend_fits(point, setting)) return wider + size;
  if (!size.empty()) return size.substr(std::string(" or ").size());
  const std::string exact = wider_bend_advice(point, setting);
  if (!exact.empty()) return exact;
  const std::string near = point ? "point " + std::to_string(point) : std::string("the bend");
  return wider + " and move the points near " + near + " so that it fits";
}

namespace {

// A curve tighter than the bend is its cause only where no bend as wide as
// the curve's tightest radius fits: where one does, no circular bend of the
// radius asked touches both segments, for no cause the curve's radius tells.
// A curve seeming to turn back along the path beside the corner is no cause
// where a bend wider than the section was found to round the corner: no
// circular bend of the radius asked touches both segments there.
// A corner refused for no cause its fillet named, between straight segments
// too short for its bend and the bends at their other ends, is refused for
// them: the bend before it took the segment between them whole (the exact
// fit), so no edge of that segment was left to round. It is told as where
// the fillet found the segment short: the room each bend needs, the lengths,
// and the one radius every bend fits at.
host::FilletRefusal as_told(long long point, host::FilletRefusal why, const BendSetting& setting) {
  if (why.why == Why::tighter_curve && why.looked && !(why.fits < why.curve_radius)) why.why = Why::other;
  if (why.why == Why::doubles_back && why.looked && why.fits > 0 && why.fits > setting.reach) why.why = Why::other;
  if (why.why != Why::other || why.looked || why.fits > 0 || !setting.path) return why;
  const LaidPath& path = *setting.path;
  if (point < 2 || point >= static_cast<long long>(path.size()) || turns_back(path, point)) return why;
  const std::optional<double> takes = bend_room(path, point);
  if (!takes || !(*takes > 0)) return why;
  host::FilletRefusal short_legs = why;
  short_legs.why = Why::legs_too_short;
  if (!(short_legs.radius > 0)) short_legs.radius = path[static_cast<std::size_t>(point - 1)].radius;
  short_legs.need = *takes;
  short_legs.leg = HUGE_VAL;
  for (auto [from, other] : {std::pair{point - 1, point - 1}, std::pair{point, point + 1}}) {
    const std::optional<double> length = straight_length(path, from), other_takes = room_taken(path, other);
    if (!length || !other_takes) return why;
    short_legs.leg = std::min(short_legs.leg, std::max(0.0, *length - *other_takes));
  }
  return segments_need(point, short_legs, setting) ? short_legs : why;
}

}  // namespace

std::string bend_refusal_text(long long point, const host::FilletRefusal& why, const BendSetting& setting) {
  return refused_bend_words(point, as_told(point, why, setting), setting, false);
}

std::string sharp_corner_text(long long point, const host::FilletRefusal& why, const BendSetting& setting) {
  return refused_bend_words(point, as_told(point, why, setting), setting, true);
}

}  // namespace cables
