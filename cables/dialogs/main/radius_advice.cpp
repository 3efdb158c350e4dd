#include "cables/dialogs/main/radius_advice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cables/build/build_cable.h"
#include "cables/build/profile.h"
#include "cables/build/solid_measure.h"
#include "cables/build/sweep_trial.h"
#include "cables/dialogs/main/connector_fields.h"
#include "cables/dialogs/main/field_calls.h"
#include "cables/dialogs/main/held_items.h"
#include "cables/dialogs/main/rigid_cable_build.h"
#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/model/bend_radius_rule.h"
#include "cables/model/built_stamp.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/points_table.h"
#include "cables/model/size_limits.h"
#include "cables/model/solid_members.h"
#include "cables/model/stored_record.h"
#include "cables/model/stored_rows.h"
#include "cables/preview/bend_words.h"
#include "cables/preview/laid_path.h"
#include "cables/preview/path_bends.h"
#include "cables/preview/path_refusals.h"
#include "cables/preview/preview_messages.h"
#include "host/plugin/error_text.h"
#include "host/plugin/model_trial.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {

// The farthest the section reaches toward the centre of a bend of the path
// (reaches: toward each point's, as bend_reaches tells them), at the
// corners it turns at: the reach a radius every bend takes must pass.
double farthest_bend_reach(const LaidPath& laid, const std::vector<double>& reaches) {
  const double tolerance = lisp::to_double(path_tangency_tolerance());
  double farthest = 0;
  for (long long point = 2, n = static_cast<long long>(laid.size()); point < n; ++point) {
    std::optional<double> turn = corner_turn(laid, point);
    if (turn && *turn > tolerance) farthest = std::max(farthest, reaches[static_cast<std::size_t>(point - 1)]);
  }
  return farthest;
}

// Whether the cable builds its bends at radius along the points table as it
// is: a radius the field takes (the shape's bend table, the design rules
// while they are on) wider than the section reaches toward the centre of
// every bend (reach, the farthest).
bool radius_builds(LAOBJ* radius, double reach) {
  if (!lisp::is_real(radius) || bend_radius_fault(radius) != RadiusFault::none) return false;
  if (reach > 0 && !(lisp::to_double(radius) > reach)) return false;
  LAOBJ* table = kcall("GENERATE-BEND-LTABNAME", {get_cable_var(kw("SHAPE-UID"))});
  if (!is_status(kvalues("KRO-VALID-TABLE-VALUE", {table, kw("BEND_RAD"), radius}).value(), "OK")) return false;
  return is_status(kcall("KRO-CHECK-FOR-VIOLATION", {lisp::nil(), kw("BEND-RAD"), radius, kw("FDBK-PTS"), lisp::nil()}),
                   "OK");
}

// The radii to try for a cable whose bend radius nothing told: those of the
// shape's bend table, smallest first, then whole millimetres beyond the
// section's reach toward the bends they are tried at (reach), as far beyond
// its whole reach as ever.
std::vector<double> radii_to_try(double reach) {
  std::vector<double> out;
  LAOBJ* table = kcall("GENERATE-BEND-LTABNAME", {get_cable_var(kw("SHAPE-UID"))});
  if (frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {table}))) {
    LAOBJ* n = host_call("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {table});
    for (long long i = 0, count = lisp::is_integer(n) ? lisp::to_integer(n) : 0; i < count; ++i) {
      lisp::Result row = lisp::call(oli("HOST-READ-LOGICAL-TABLE-ROW"),
                                    {table, kw("ROW"), lisp::integer(i), kw("UNITS"), kw("INTERNAL")});
      LAOBJ* r = row.ok ? lisp::plist_get(row.value(), kw("BEND_RAD")) : lisp::nil();
      if (finite_real(r)) out.push_back(lisp::to_double(r));
    }
    std::sort(out.begin(), out.end());
  }
  reach = std::max(reach, 0.0);
  const double farthest = 20 * std::max(reach, section_reach()) + 200;
  out.push_back(std::floor(reach) + 1);
  for (double r = 5 * std::ceil((reach + 1) / 5); r <= farthest; r += 5) out.push_back(r);
  return out;
}

// Whether a bend at the point (1-based) of a cable with rows of their own
// radii builds at radius: a radius a row takes, wider than the section
// reaches toward the bend (reach), that the shape's bend table takes and the
// bend's segments have room for.
bool row_radius_builds(const LaidPath& laid, long long point, double radius, double reach) {
  lisp::Ref r(lisp::real(radius));
  if (bend_radius_fault(r) != RadiusFault::none) return false;
  if (reach > 0 && !(radius > reach)) return false;
  LAOBJ* table = kcall("GENERATE-BEND-LTABNAME", {get_cable_var(kw("SHAPE-UID"))});
  if (!is_status(kvalues("KRO-VALID-TABLE-VALUE", {table, kw("BEND_RAD"), r}).value(), "OK")) return false;
  return bend_fits(laid, point, radius, false);
}

namespace {

// The section OK's build sweeps: the cable's shape, turned as it is.
LAOBJ* swept_shape_params() {
  return lisp::list({kw("UID"), get_cable_var(kw("SHAPE-UID")), kw("ANGLE"), get_cable_var(kw("SHAPE_ROT")),
                     kw("PARAMS"), get_cable_var(kw("CURRENT-SHAPE-PARAMS"))});
}

// The cable's bend radius set for a while, then given back as it was.
class RadiusForAWhile {
 public:
  explicit RadiusForAWhile(LAOBJ* radius) : kept_(get_cable_var(kw("BEND_RAD"))) {
    set_cable_var(kw("BEND_RAD"), radius);
  }
  ~RadiusForAWhile() { set_cable_var(kw("BEND_RAD"), kept_); }
  RadiusForAWhile(const RadiusForAWhile&) = delete;
  RadiusForAWhile& operator=(const RadiusForAWhile&) = delete;

 private:
  lisp::Ref kept_;
};

std::string refusal_along(const std::vector<std::pair<long long, double>>& radii);

// Why OK refuses to build the cable with every bend at radius, in OK's
// words after "The cable cannot be built: " (no stop): the path it would
// lay at that radius drawn and the section swept along it on a scratch
// copy of the model, as OK's build lays and sweeps it. Empty where the
// sweep makes the solid.
std::string refusal_at(LAOBJ* radius) {
  RadiusForAWhile given(radius);
  return refusal_along({});
}

// The points table's rows with the points given their own radii as radii
// has them (1-based point, radius), the other rows as they are.
lisp::Ref rows_with_radii(const std::vector<std::pair<long long, double>>& radii) {
  lisp::Ref rows(kcall("CREATE-POINTS-RAD-LIST"));
  if (radii.empty()) return rows;
  std::vector<lisp::Ref> given = lisp::to_vector(rows);
  for (const auto& [point, r] : radii) {
    if (point < 1 || point > static_cast<long long>(given.size())) continue;
    lisp::Ref& row = given[static_cast<std::size_t>(point - 1)];
    row = lisp::Ref(lisp::cons(lisp::car(row), lisp::cons(lisp::real(r), lisp::cdr(lisp::cdr(row)))));
  }
  return lisp::Ref(lisp::list(given));
}

// Whether OK refuses the cable (its sweep, on a scratch copy of the model)
// with the points given their own radii as radii has them (1-based point,
// radius), the other rows as they are: "" where the sweep makes the solid.
std::string refusal_along(const std::vector<std::pair<long long, double>>& radii) {
  std::string words;
  host::on_scratch_model([&] {
    lisp::Ref rows(rows_with_radii(radii));
    lisp::Ref wire(lisp::is_nil(rows) ? lisp::nil() : kcall("TURN-CABLE-WIRE-FEEDBACK-ON", {kw("CHECK-POINTS"), rows}));
    if (lisp::is_nil(wire)) {
      words = "its path cannot be drawn at that radius";
      return;
    }
    lisp::Ref shape_params(swept_shape_params());
    std::string refused = sweep_refusal(wire, shape_params);
    const std::string head = "The cable cannot be built: ";
    if (refused.rfind(head, 0) != 0) return;
    while (!refused.empty() && refused.back() == '.') refused.pop_back();
    words = refused.substr(head.size());
  });
  return words;
}

}  // namespace

bool path_builds_along(const std::vector<std::pair<long long, double>>& radii, bool swept) {
  lisp::Ref rows(rows_with_radii(radii));
  return path_builds_with(rows, swept);
}

bool path_builds_with(LAOBJ* points_rad_list, bool swept) {
  bool builds = false;
  lisp::Ref rows(points_rad_list);
  host::on_scratch_model([&] {
    const long long count = static_cast<long long>(lisp::length(rows));
    if (count < 2) return;
    // The trial tells nothing of the bends it refuses, and the fill under
    // way (if any) keeps its own.
    QuietBends quiet;
    FillApart apart;
    lisp::Ref wire(kcall("TURN-CABLE-WIRE-FEEDBACK-ON", {kw("CHECK-POINTS"), rows}));
    if (lisp::is_nil(wire)) return;
    for (long long k = 2; k < count; ++k)
      if (refused_bend(wire, k)) return;
    if (!swept) {
      builds = true;
      return;
    }
    lisp::Ref shape_params(swept_shape_params());
    builds = sweep_refusal(wire, shape_params).empty();
  });
  return builds;
}

bool radius_builds_whole(double radius, double reach, bool swept) {
  lisp::Ref r(lisp::real(radius));
  if (bend_radius_fault(r) != RadiusFault::none) return false;
  if (reach > 0 && !(radius > reach)) return false;
  LAOBJ* table = kcall("GENERATE-BEND-LTABNAME", {get_cable_var(kw("SHAPE-UID"))});
  if (!is_status(kvalues("KRO-VALID-TABLE-VALUE", {table, kw("BEND_RAD"), r}).value(), "OK")) return false;
  // The rules' check, its check wire kept: the path laid at the radius,
  // read for its bends (and swept) before it goes.
  QuietBends quiet;
  FillApart apart;
  lisp::Result checked =
      lisp::call_checked(ksym("KRO-CHECK-FOR-VIOLATION"),
                         {lisp::nil(), kw("BEND-RAD"), r, kw("FDBK-PTS"), lisp::nil(), kw("DELETE-WIRE"), lisp::nil()});
  if (!checked.ok || checked.values.empty()) return false;
  lisp::Ref wire(checked.values.size() > 1 ? checked.values[1].get() : lisp::nil());
  const bool kept = is_status(checked.values.front(), "OK");
  if (!is_sel_item(wire)) return kept && path_builds_at(radius, swept);
  bool builds = kept;
  const long long count = table_rows();
  for (long long k = 2; builds && k < count; ++k)
    if (refused_bend(wire, k)) builds = false;
  if (builds && swept) {
    lisp::Ref shape_params(swept_shape_params());
    builds = sweep_refusal(wire, shape_params).empty();
  }
  kcall("DELETE-WIRE-OBJ", {wire});
  return builds;
}

bool path_builds_at(double radius, bool swept) {
  RadiusForAWhile given(lisp::real(radius));
  return path_builds_along({}, swept);
}

// What OK does with the cable the dialog holds, as the message that names
// what the reading found tells it: ". Build or OK builds it <how>". A corner
// its radius cannot bend (0, which leaves it sharp, one no wider than the
// section, one its segments cannot take) makes OK refuse the cable as it
// is: the message says so instead, and names a radius its points build at
// (the cable's, or each such corner's own where its rows have radii of
// their own), which Build or OK then builds. A refusal the preview told
// already in its words, way out and all, is not told again: the message
// says OK refuses the cable for it.
std::string what_ok_does(const std::string& how) {
  const auto refuses = [](const std::string& words) -> std::string {
    if (preview_told(words)) return ". OK refuses it as it is stored, for the fault named above";
    return ". OK refuses it as it is stored: " + words;
  };
  // What OK's build does along the path as drawn: it builds it, or its
  // sweep refuses it (the path turns back on itself, a curve too tight for
  // the section, a path that would pass through itself), in its words.
  const auto swept = [&how, &refuses]() -> std::string {
    lisp::Ref shape_params(swept_shape_params());
    std::string refused = sweep_refusal(kcall("GET-KRO-VAR-WIRE-FEEDBACK"), shape_params);
    const std::string head = "The cable cannot be built: ";
    if (refused.rfind(head, 0) != 0) return ". Build or OK builds it " + how;
    while (!refused.empty() && refused.back() == '.') refused.pop_back();
    return refuses(refused.substr(head.size()));
  };
  // Points OK refuses before it builds (one point, two consecutive ones at
  // one place): the message says so, with the way out OK names.
  if (std::string refused = points_refusal(kcall("GET-KRO-CABLE-VAR-PART")); !refused.empty()) {
    // A path that ends where it starts the preview named: its way out alone.
    if (refused.ends_with(kOpenThePath) && refused.find("ends where it starts") != std::string::npos &&
        preview_told(kClosedPathText))
      return std::string(". OK refuses it as it is stored, for the fault named above: ") + kOpenThePath;
    refused[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(refused[0])));
    while (!refused.empty() && refused.back() == '.') refused.pop_back();
    return refuses(refused);
  }
  // A path that cannot be drawn (the preview named its row) builds nothing
  // until its points are mended.
  if (table_rows() >= 2 && lisp::is_nil(kcall("GET-KRO-VAR-WIRE-FEEDBACK")))
    return ". Build or OK builds it once its path can be drawn: mend the points named";
  const bool one_radius = one_bend_radius();
  lisp::Ref radius(get_cable_var(kw("BEND_RAD")));
  // A shape without bend radii: the preview tells about each corner.
  if ((one_radius && lisp::is_nil(radius)) || table_rows() < 3) return swept();
  const LaidPath laid = laid_table_path();
  const double tolerance = lisp::to_double(path_tangency_tolerance());
  LAOBJ* wire = kcall("GET-KRO-VAR-WIRE-FEEDBACK");
  std::string cause;
  long long cause_named = 0;       // the corner of the cause, where the preview named it
  std::vector<long long> refused;  // the corners that do not build
  // How far the section reaches toward each bend's centre, as the sweep
  // carries it there (a flat cable's thin side may face it).
  const std::vector<double> reaches = bend_reaches(&laid);
  for (long long point = 2, n = table_rows(); point < n; ++point) {
    const double r = one_radius ? (lisp::is_real(radius) ? lisp::to_double(radius) : 0.0)
                                : laid[static_cast<std::size_t>(point - 1)].radius;
    const std::string at = "its bend at point " + std::to_string(point);
    const std::string radius_text = real_length_with_unit(lisp::Ref(lisp::real(r)));
    std::string why;
    std::optional<double> turn = corner_turn(laid, point);
    if (turn && *turn > tolerance) {
      const double reach = reaches[static_cast<std::size_t>(point - 1)];
      if (!(r > 0))
        why = one_radius ? "at bend radius 0 its corners are left sharp"
                         : "point " + std::to_string(point) + " has no bend radius, which leaves its corner sharp";
      else if (reach > 0 && !(r > reach))
        why = at + " is too tight for its size at radius " + radius_text;
    }
    bool named = false;  // the preview named this bend and why, in its words
    if (why.empty()) {
      if (std::optional<host::FilletRefusal> bend = refused_bend(wire, point)) {
        why = at + " does not fit its segments at radius " + radius_text;
        named = preview_told(bend_refusal_text(point, *bend, bend_setting(&laid, point)));
      }
    }
    if (why.empty()) continue;
    if (cause.empty()) {
      cause = why;
      cause_named = named ? point : 0;
    }
    refused.push_back(point);
    if (one_radius) break;
  }
  if (cause.empty()) return swept();
  std::string advice = "Change its bend radius or its points, then build it";
  if (one_radius) {
    const double farthest = farthest_bend_reach(laid, reaches);
    // OK's sweep at each radius, tried as OK's build would try it: a build
    // is promised only at the first radius where it makes the solid; where
    // none does, OK's refusal at the first radius the rows take is named
    // with its way out.
    std::string first_refused;
    for (double t : radii_to_try(farthest)) {
      lisp::Ref candidate(lisp::real(t));
      if (!radius_builds(candidate, farthest)) continue;
      const std::string named = real_length_with_unit(candidate);
      const std::string refused = refusal_at(candidate);
      if (refused.empty()) {
        first_refused.clear();
        advice = "Give the cable a bend radius its points build at, such as " + named + ", then Build or OK builds it";
        break;
      }
      if (first_refused.empty())
        first_refused = "With a bend radius such as " + named + ", OK refuses it too: " + refused;
    }
    if (!first_refused.empty()) advice = first_refused;
  } else {
    // Each corner refused, a radius of its own it builds at, given in the
    // point editor.
    std::string radii;
    std::vector<std::pair<long long, double>> given;
    for (std::size_t k = 0; k < refused.size(); ++k) {
      const double reach = reaches[static_cast<std::size_t>(refused[k] - 1)];
      const std::vector<double> tried = radii_to_try(reach);
      auto fits = std::find_if(tried.begin(), tried.end(),
                               [&](double t) { return row_radius_builds(laid, refused[k], t, reach); });
      if (fits == tried.end()) {
        radii.clear();
        break;
      }
      given.emplace_back(refused[k], *fits);
      radii += std::string(k == 0                    ? ""
                           : k + 1 == refused.size() ? " and "
                                                     : ", ") +
               "point " + std::to_string(refused[k]) + " a radius such as " +
               real_length_with_unit(lisp::Ref(lisp::real(*fits)));
    }
    // A build is promised only where OK's sweep makes the solid with those
    // radii; where it refuses, the advice names no radius.
    if (!radii.empty() && refusal_along(given).empty())
      advice = "Give " + radii + " (in the point editor), then Build or OK builds it";
  }
  if (cause_named)
    return ". OK refuses it as it is stored, for its bend at point " + std::to_string(cause_named) + " named above. " +
           advice;
  return refuses(cause + ". " + advice);
}

}  // namespace cables::main_dialog
