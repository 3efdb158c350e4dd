// Random paths of straight segments, each refusal's advice followed as a
// person would: the segment lengths it names, the bend radius it names, the
// smaller size it names, the point it says to delete or where to move it.
// Followed, an advice either builds the cable (with the section's area times
// its centreline) or leads to the next refusal with advice of its own, never
// to the same refusal again; a refusal whose advice names nothing to follow
// fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/build/advice_session.h"
#include "tests/support/cable_sites.h"
#include "tests/support/clash_moves.h"
#include "tests/support/curve_parts.h"
#include "tests/support/laid_rows.h"
#include "tests/support/point_lists.h"

namespace {

constexpr const char* kHelpers = R"LISP(
;; A size: the catalog row of that number, or a size as a caller gives it
;; (a property list, of its key columns alone perhaps).
(defun size-of (uid row) (if (listp row) row (host-read-logical-table-row uid :row row :units :internal)))
;; The rows laid out and previewed as a cable of the size, as a person types
;; them, its profile turned by angle (radians).
(defun lay-cable (rows rad uid row &optional (angle 0))
  (init-cable-vars)
  (set-cable-var :shape-uid uid)
  (set-cable-var :current-shape-params (size-of uid row))
  (set-cable-var :shape_rot angle)
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list (mapcar (lambda (r) (lay-row r rad)) (subseq rows 0 2)))
  (kro-update-cable-feedback)
  (update-table-with-points-rad-list (mapcar (lambda (r) (lay-row r rad)) rows))
  (kro-update-cable-feedback))
(defun build-cable (name rad uid row &optional (angle 0))
  (kro-build-rigid-cable name :shape-params (list :uid uid :angle angle :bend-rad rad :params (size-of uid row))))
;; A caller's wire of rows bent each at a radius of its own (0: a sharp
;; corner), built at no radius of the cable's.
(defun lay-bends (rows rads uid row &optional (angle 0))
  (init-cable-vars)
  (set-cable-var :shape-uid uid)
  (set-cable-var :current-shape-params (size-of uid row))
  (set-cable-var :shape_rot angle)
  (set-cable-var :multi-bend t)
  (update-table-with-points-rad-list (mapcar (lambda (r rad) (list (apply #'pt r) rad :line)) rows rads))
  (kro-update-cable-feedback))
(defun build-from-wire (name uid row &optional (angle 0))
  (kro-build-rigid-cable name :wire-feedback (get-kro-var-wire-feedback)
                         :shape-params (list :uid uid :angle angle :params (size-of uid row))))
;; A round shape whose sizes' halves are no short decimals.
(kro-register-cable "Odd"
                    :display-name "Odd cable"
                    :function 'draw-round-cable
                    :columns '(:diameter :min_str_dist)
                    :columnnames '("Diameter" "Min. straight")
                    :displaycolumns '(:diameter)
                    :types '(:length :length)
                    :units '(:mm :mm)
                    :contents '((7.999984 20) (6.6666666 30)))
)LISP";

using Xyz = std::array<double, 3>;
using test::advice_of;

struct Size {
  const char* uid;
  int row;
  const char* text;  // as a refusal names it
  double reach, area;
  double straight;  // the minimum straight distance between bends
};
const Size kSizes[] = {
    {"Round", 0, "4", 2, M_PI * 4, 20},
    {"Round", 1, "6", 3, M_PI * 9, 30},
    {"Round", 2, "8", 4, M_PI * 16, 40},
    {"Flat", 0, "10 2", 5, 8 * 2 + M_PI, 15},
    {"Flat", 1, "20 2", 10, 18 * 2 + M_PI, 20},
    {"Flat", 2, "30 3", 15, 27 * 3 + M_PI * 2.25, 25},
    // The bare site's shape, registered without bend radii.
    {"Bare", 0, "5", 2.5, M_PI * 25 / 4, 20},
    {"Bare", 1, "10", 5, M_PI * 25, 40},
    // Sizes whose half is no short decimal: a limit a refusal names from
    // the section's reach lies a last place above it.
    {"Odd", 0, "7.999984", 3.999992, M_PI * 7.999984 * 7.999984 / 4, 20},
    {"Odd", 1, "6.6666666", 3.3333333, M_PI * 6.6666666 * 6.6666666 / 4, 30},
};
// The sample catalogs' sizes: the first of kSizes.
constexpr std::size_t kSampleSizes = 6;

struct Cable {
  std::vector<Xyz> points;
  double radius;
  const Size* size;
  // Which point of the path as first laid out each point is (0-based):
  // points deleted take theirs with them, points moved keep theirs.
  std::vector<std::size_t> origin;
  // The profile angle (degrees) the section is turned by.
  double angle = 0;
};

// Erases points [first, last) (0-based) of the cable with their origins.
void erase_points(Cable& cable, std::size_t first, std::size_t last) {
  cable.points.erase(cable.points.begin() + static_cast<long>(first), cable.points.begin() + static_cast<long>(last));
  if (cable.origin.size() >= last)
    cable.origin.erase(cable.origin.begin() + static_cast<long>(first), cable.origin.begin() + static_cast<long>(last));
}

// A fault of a path of straight segments, as a refusal names it: where it
// turns back on itself, a bend its segments cannot take (a caller's build
// checks no design rule: no straight is left beside the bends), a bend too
// tight for the section.
enum class FaultKind { turns_back, bend_fit, too_tight, other };
struct Fault {
  FaultKind kind;
  std::size_t at;  // the point (0-based)
};

// The faults of the cable, measured as a person would: a bend of radius r
// turning by a takes r tan(a/2) of each segment beside it, and is too tight
// where r is no wider than the section reaches (its whole reach: a flat
// section bent the easy way reaches less, so this finds more faults, never
// fewer).
std::vector<Fault> faults_of(const Cable& c) {
  const std::size_t n = c.points.size();
  const auto turn = [&](std::size_t k) {
    Xyz in, out;
    for (int i = 0; i < 3; ++i)
      in[i] = c.points[k][i] - c.points[k - 1][i], out[i] = c.points[k + 1][i] - c.points[k][i];
    const Xyz cross{in[1] * out[2] - in[2] * out[1], in[2] * out[0] - in[0] * out[2], in[0] * out[1] - in[1] * out[0]};
    return std::atan2(std::hypot(cross[0], cross[1], cross[2]), in[0] * out[0] + in[1] * out[1] + in[2] * out[2]);
  };
  const auto back = [&](std::size_t k) { return k > 0 && k + 1 < n && turn(k) > M_PI - 1e-3; };
  const auto takes = [&](std::size_t k) {
    return k == 0 || k + 1 == n || back(k) ? 0.0 : c.radius * std::tan(turn(k) / 2);
  };
  const auto length = [&](std::size_t k) {
    return std::hypot(c.points[k + 1][0] - c.points[k][0], c.points[k + 1][1] - c.points[k][1],
                      c.points[k + 1][2] - c.points[k][2]);
  };
  std::vector<Fault> faults;
  for (std::size_t k = 1; k + 1 < n; ++k) {
    if (back(k)) {
      faults.push_back({FaultKind::turns_back, k});
      continue;
    }
    if (!(c.radius > c.size->reach)) faults.push_back({FaultKind::too_tight, k});
    if (length(k - 1) < takes(k - 1) + takes(k) - 1e-6 || length(k) < takes(k) + takes(k + 1) - 1e-6)
      faults.push_back({FaultKind::bend_fit, k});
  }
  return faults;
}

// The fault a refusal names: its kind and point (0-based).
Fault fault_named(const std::string& refusal) {
  std::smatch m;
  static const std::regex back("turns back on itself at point (\\d+)");
  static const std::regex tight("the bend at point (\\d+) is too tight|sharp corner at point (\\d+); (?:give|make)");
  static const std::regex fit("the bend at point (\\d+) (does not fit|cannot be made|could not be made)");
  const auto point = [&] { return std::stoul(m[1].matched ? m[1].str() : m[2].str()) - 1; };
  if (std::regex_search(refusal, m, back)) return {FaultKind::turns_back, point()};
  if (std::regex_search(refusal, m, tight)) return {FaultKind::too_tight, point()};
  if (std::regex_search(refusal, m, fit)) return {FaultKind::bend_fit, point()};
  return {FaultKind::other, 0};
}

// Whether the path as first laid out had the fault the cable's refusal
// names: of the same kind at the same point, or at a point laid at the same
// place (where an out-and-back was taken out, the corner left is both); a
// section too tight for the bend radius is the whole path's.
bool had(const Cable& first, const std::vector<Fault>& first_faults, const Cable& now, const Fault& f) {
  if (f.kind == FaultKind::other || f.at >= now.origin.size()) return false;
  const Xyz& place = first.points[now.origin[f.at]];
  for (const Fault& g : first_faults)
    if (g.kind == f.kind && (f.kind == FaultKind::too_tight || first.points[g.at] == place)) return true;
  return false;
}

// The ways out an advice offers, each a text of what to do.
std::vector<std::string> ways_out(const std::string& advice) {
  static const std::regex either(", or | or (?=choose)");
  return {std::sregex_token_iterator(advice.begin(), advice.end(), either, -1), std::sregex_token_iterator()};
}

// The least distance between the segments p0-p1 and q0-q1, and the unit
// direction from the nearest point of the first to that of the second
// (where they cross, square to both). The nearest pair is found by
// alternating projections, each point kept on its segment.
std::pair<double, Xyz> segments_gap(const Xyz& p0, const Xyz& p1, const Xyz& q0, const Xyz& q1) {
  const auto on = [](const Xyz& a, const Xyz& b, const Xyz& x) {
    Xyz d, r;
    for (int i = 0; i < 3; ++i) d[i] = b[i] - a[i], r[i] = x[i] - a[i];
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t = dd > 0 ? std::clamp((d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) / dd, 0.0, 1.0) : 0.0;
    return Xyz{a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
  };
  Xyz p = p0, q = on(q0, q1, p);
  for (int step = 0; step < 200; ++step) p = on(p0, p1, q), q = on(q0, q1, p);
  Xyz away{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  double gap = std::hypot(away[0], away[1], away[2]);
  if (gap < 1e-9) {
    const Xyz d{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]}, e{q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
    away = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2], d[0] * e[1] - d[1] * e[0]};
    // Along one line: square to it, across its least axis.
    if (std::hypot(away[0], away[1], away[2]) < 1e-9) away = {d[1] - d[2], d[2] - d[0], d[0] - d[1]};
  }
  const double length = std::hypot(away[0], away[1], away[2]);
  for (double& c : away) c /= length;
  return {gap, away};
}

// Whether a size named in the user's unit (mm_per_unit mm each) is the
// size of that text in mm: its numbers, each within a micrometre.
bool same_size(const std::string& named, const char* mm_text, double mm_per_unit) {
  std::istringstream a(named), b(mm_text);
  double x = 0, y = 0;
  while (b >> y)
    if (!(a >> x) || std::abs(x * mm_per_unit - y) > 1e-3) return false;
  return !(a >> x);
}

// One unit of the writer's last place in a length v (in the user's unit):
// the tenth after the point, or the fifteenth significant digit where that
// comes first.
double last_place(double v) {
  const int whole = v >= 1 ? static_cast<int>(std::floor(std::log10(v))) + 1 : 1;
  return std::pow(10.0, -std::min(10, 15 - whole));
}

// The least value the writer of lengths writes above v.
double just_above(double v) { return v + last_place(v); }

// Carries out a way out on the cable: false when it names nothing to do.
// The cable's lengths are in the user's unit, of mm_per_unit mm each.
bool follow(const std::string& refusal, const std::string& way, Cable& cable, double mm_per_unit = 1) {
  bool done = false;
  std::smatch m;
  static const std::regex one("^delete point (\\d+)$");
  if (std::regex_search(way, m, one)) {
    const std::size_t k = std::stoul(m[1]) - 1;
    erase_points(cable, k, k + 1);
    return true;
  }
  static const std::regex moved("^move point (\\d+) to ([0-9.e+-]+),([0-9.e+-]+),([0-9.e+-]+)(:|$)");
  if (std::regex_search(way, m, moved)) {
    cable.points.at(std::stoul(m[1]) - 1) = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    return true;
  }
  static const std::regex both("^delete points (\\d+) and (\\d+)$");
  if (std::regex_search(way, m, both)) {
    EXPECT_EQ(std::stol(m[2]), std::stol(m[1]) + 1) << way;
    erase_points(cable, std::stoul(m[1]) - 1, std::stoul(m[2]));
    return true;
  }
  if (way == "delete the point that repeats the first one, then build again") {
    for (std::size_t i = 1; i < cable.points.size(); ++i)
      if (cable.points[i] == cable.points[0]) {
        erase_points(cable, i, i + 1);
        return true;
      }
    return false;
  }
  // Both points of a stretch that meets another moved where it names.
  if (test::follow_clash_move(way, cable.points)) return true;
  static const std::regex clash(
      "the stretch from point (\\d+) to point (\\d+) meets the stretch from point (\\d+) to point (\\d+);");
  static const std::regex apart("^lay these two stretches at least ([0-9.e+-]+) apart$");
  if (std::regex_search(way, m, apart)) {
    const double wanted = std::stod(m[1]);
    if (!std::regex_search(refusal, m, clash)) return false;
    // The later stretch and the path after it moved away from the earlier
    // one, square to both where they cross, until they lie that far apart.
    const Xyz p0 = cable.points.at(std::stoul(m[1]) - 1), p1 = cable.points.at(std::stoul(m[2]) - 1);
    const std::size_t later = std::stoul(m[3]) - 1;
    const Xyz q0 = cable.points.at(later), q1 = cable.points.at(std::stoul(m[4]) - 1);
    const auto [gap, away] = segments_gap(p0, p1, q0, q1);
    EXPECT_LT(gap, wanted) << way;
    for (std::size_t i = later; i < cable.points.size(); ++i)
      for (int k = 0; k < 3; ++k) cable.points[i][k] += (wanted - gap) * away[k];
    return true;
  }
  static const std::regex size("choose the smaller size ([0-9. ]+?)(?= and|,|$)");
  if (std::regex_search(way, m, size)) {
    const Size* chosen = nullptr;
    for (const Size& s : kSizes)
      if (s.uid == std::string(cable.size->uid) && same_size(m[1], s.text, mm_per_unit)) chosen = &s;
    EXPECT_NE(chosen, nullptr) << way;
    if (!chosen) return false;
    EXPECT_LT(chosen->reach, cable.size->reach) << way;
    cable.size = chosen;
    done = true;
  }
  static const std::regex segment("segment from point (\\d+) to point (\\d+) at least ([0-9.e+-]+) long");
  for (auto it = std::sregex_iterator(way.begin(), way.end(), segment); it != std::sregex_iterator(); ++it) {
    // The segment lengthened along itself, the points after it moved along.
    std::size_t from = std::stoul((*it)[1]) - 1, to = std::stoul((*it)[2]) - 1;
    const Xyz a = cable.points[from], b = cable.points[to];
    const double length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    const double longer = std::stod((*it)[3]) - length;
    EXPECT_GT(longer, 0) << way;
    for (std::size_t i = to; i < cable.points.size(); ++i)
      for (int k = 0; k < 3; ++k) cable.points[i][k] += longer * (b[k] - a[k]) / length;
    done = true;
  }
  static const std::regex at_most("bend radius at most ([0-9.e+-]+)");
  if (std::regex_search(way, m, at_most)) {
    EXPECT_LT(std::stod(m[1]), cable.radius) << way;
    cable.radius = std::stod(m[1]);
    done = true;
  }
  // A radius named with the lengths it needs: set as named.
  static const std::regex set_to("(?:bend radius to|bend radius of) ([0-9.e+-]+)$");
  if (std::regex_search(way, m, set_to)) {
    cable.radius = std::stod(m[1]);
    done = true;
  }
  static const std::regex larger("bend radius larger than ([0-9.e+-]+)");
  if (std::regex_search(way, m, larger)) {
    // The least a person types above it: one unit of the writer's last
    // place more.
    cable.radius = just_above(std::stod(m[1]));
    done = true;
  }
  return done;
}

class AdviceFollowed : public test::AdviceSession {
 protected:
  const char* more_lisp() const override { return kHelpers; }

  // Lays the cable out and builds it: "" when built, with the section's area
  // times the centreline, else the build's refusal. The preview's refusals
  // go to preview.
  std::string build(const Cable& c, std::vector<std::string>& preview) {
    char args[160];
    std::snprintf(args, sizeof args, " %.17g \"%s\" %d %.17g)", c.radius * mm_per_unit_, c.size->uid, c.size->row,
                  c.angle * M_PI / 180);
    host::message_log().clear();
    std::vector<Xyz> mm = c.points;
    for (Xyz& p : mm)
      for (double& x : p) x *= mm_per_unit_;
    step("(lay-cable " + test::points_text(mm) + args);
    preview = errors();
    host::message_log().clear();
    const std::string name = "\"/a" + std::to_string(++built_) + "\"";
    if (run("(build-cable " + name + args) == "NIL") {
      EXPECT_FALSE(errors().empty()) << "refused without a word";
      return errors().empty() ? "refused without a word" : errors().front();
    }
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_NEAR(number("(host-inq-part-volume " + name + ")") / (c.size->area * number("(centreline)")), 1.0, 1e-6);
    return "";
  }
  int built_ = 0;
  // The design rules switched off while it stands, then on again.
  struct RulesOff {
    RulesOff() { test::step("(kro-set-check-design-rules nil :user t)"); }
    ~RulesOff() { test::step("(kro-set-check-design-rules t :user t)"); }
    RulesOff(const RulesOff&) = delete;
    RulesOff& operator=(const RulesOff&) = delete;
  };
  // The mm of the user's length unit: the cables' lengths are in it.
  double mm_per_unit_ = 1;

  // What a family of random paths came to: how many built, how many
  // refusals were followed, turned back, or named where to move a point.
  struct Family {
    int built = 0, advised = 0, turned_back = 0, moved_to = 0;
  };
  // Cable n is of size first + n % sizes of kSizes, turned by angles[n %
  // angles.size()] (degrees).
  void follow_family(std::uint64_t seed, int cables, std::size_t sizes, Family& family, std::size_t first = 0,
                     const std::vector<double>& angles = {0});
};

// Runs of corners in each axis plane and in space (one axis turned back
// along, the others only forward, so that no stretch comes back beside
// another), some turning back along a whole segment or part of one, bent at
// radii from below the narrowest section to beyond the segments, in each
// size of the round and the flat cable.
//
// Each cable is laid in mm, then written in the user's unit; every refusal
// is measured against the faults the path had at first.
void AdviceFollowed::follow_family(std::uint64_t seed, int cables, std::size_t sizes, Family& family, std::size_t first,
                                   const std::vector<double>& angles) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  // A caller's build checks no design rule: the preview names what it names
  // while they are off.
  const RulesOff off;
  int &built = family.built, &turned_back = family.turned_back, &advised = family.advised, &moved_to = family.moved_to;
  for (int n = 0; n < cables; ++n) {
    const std::size_t k = static_cast<std::size_t>(n);
    Cable cable{{}, 0, &kSizes[first + k % sizes], {}, angles[k % angles.size()]};
    cable.radius = std::exp(std::log(1.2) + u(rng) * std::log(40 / 1.2));
    const int plane = static_cast<int>(u(rng) * 4);  // xy, yz, zx, space
    const int back = plane == 3 ? 0 : plane, forward1 = (back + 1) % 3, forward2 = (back + 2) % 3;
    const double shortest = 2 * cable.size->reach + 1;
    cable.points.push_back({0, 0, 0});
    int last_axis = -1;
    double last_sign = 1, last_length = 0;
    bool turned = false;
    const int corners = 2 + static_cast<int>(u(rng) * 4);
    for (int k = 0; k <= corners; ++k) {
      Xyz p = cable.points.back();
      int axis;
      double sign = 1, length = shortest + u(rng) * (60 - shortest);
      // Not back to the path's start, nor back twice in a row.
      if (last_axis == back && k >= 2 && !turned && u(rng) < 0.3) {
        // Back along the segment before: the whole of it, or a part.
        axis = back, sign = -last_sign;
        length = u(rng) < 0.5 ? last_length : last_length * (0.3 + 0.5 * u(rng));
        turned = true;
      } else {
        turned = false;
        do {
          const double pick = u(rng);
          axis = pick < 0.5 ? back : (plane == 3 && pick < 0.75) ? forward2 : forward1;
        } while (axis == last_axis);
        if (axis == back) sign = u(rng) < 0.5 ? -1 : 1;
      }
      p[axis] += sign * length;
      cable.points.push_back(p);
      last_axis = axis, last_sign = sign, last_length = length;
    }
    for (std::size_t i = 0; i < cable.points.size(); ++i) cable.origin.push_back(i);
    // The faults measured in mm, on the path as laid; then it is written in
    // the user's unit.
    std::vector<Fault> first_faults = faults_of(cable);
    for (Xyz& p : cable.points)
      for (double& x : p) x /= mm_per_unit_;
    cable.radius /= mm_per_unit_;
    const Cable first = cable;
    for (int attempt = 0;; ++attempt) {
      SCOPED_TRACE(test::points_text(cable.points) + " bent at " + std::to_string(cable.radius) + " in " +
                   cable.size->uid + " " + cable.size->text + " turned by " + std::to_string(cable.angle));
      // Each advice followed mends a fault the path had, and makes none.
      ASSERT_LE(static_cast<std::size_t>(attempt), first_faults.size()) << "still refused after following each advice";
      std::vector<std::string> preview;
      const std::string refusal = build(cable, preview);
      if (refusal.empty()) {
        ++built;
        break;
      }
      // What is refused is a fault the path had from the start: an advice
      // followed makes no new one.
      ASSERT_TRUE(had(first, first_faults, cable, fault_named(refusal))) << refusal;
      const std::string advice = advice_of(refusal);
      // The preview gives the same advice for what the kernel refused.
      if (refusal.find("cannot be made") != std::string::npos ||
          refusal.find("does not fit its segments") != std::string::npos ||
          refusal.find("turns back on itself") != std::string::npos) {
        bool previewed = false;
        for (const std::string& p : preview) previewed = previewed || advice_of(p) == advice;
        EXPECT_TRUE(previewed) << refusal << "\npreview: " << (preview.empty() ? "" : preview.front());
      }
      turned_back += refusal.find("turns back on itself") != std::string::npos;
      ++advised;
      std::vector<std::string> ways = ways_out(advice);
      // A turn back where no deletion or move tried builds names no step:
      // the person then deletes the point that turns back (both points where
      // the path comes back along the whole segment), as the test does.
      if (fault_named(refusal).kind == FaultKind::turns_back && advice.empty()) {
        const std::string n = std::to_string(fault_named(refusal).at + 1);
        ways = {refusal.find("and comes back to point") != std::string::npos
                    ? "delete points " + n + " and " + std::to_string(fault_named(refusal).at + 2)
                    : "delete point " + n};
      }
      ASSERT_FALSE(ways.empty());
      moved_to += advice.find(", or move point ") != std::string::npos;
      const std::string& way = ways[static_cast<std::size_t>(u(rng) * ways.size())];
      const Cable before = cable;
      ASSERT_TRUE(follow(refusal, way, cable, mm_per_unit_)) << "nothing to follow in: " << refusal;
      // A turn back where neither deleting the point nor moving the next
      // one leaves bends that fit names no step, and the point is deleted
      // all the same (above): the bend the deletion leaves too wide for its
      // segment is then refused on its own, a fault the path gets from that
      // way, at the turn back's place.
      if (fault_named(refusal).kind == FaultKind::turns_back && ways.size() == 1 &&
          std::regex_match(way, std::regex("delete points? \\d+( and \\d+)?"))) {
        const auto in_mm = [&](Cable c) {
          for (Xyz& p : c.points)
            for (double& x : p) x *= mm_per_unit_;
          c.radius *= mm_per_unit_;
          return faults_of(c);
        };
        const std::vector<Fault> had_before = in_mm(before);
        for (const Fault& f : in_mm(cable)) {
          if (f.at >= cable.origin.size()) continue;
          bool old = false;
          for (const Fault& g : had_before)
            old = old || (g.kind == f.kind && g.at < before.origin.size() && before.origin[g.at] == cable.origin[f.at]);
          if (!old) first_faults.push_back({f.kind, cable.origin[f.at]});
        }
      }
    }
  }
}

TEST_F(AdviceFollowed, EveryAdviceFollowedBuilds) {
  Family family;
  follow_family(72, 36, kSampleSizes, family);
  // The family reaches what it is about.
  EXPECT_EQ(family.built, 36);
  EXPECT_GT(family.advised, 12);
  EXPECT_GT(family.turned_back, 2);
  EXPECT_GT(family.moved_to, 0);
}

// The same at the round, flat and bare shapes' sizes and at sizes whose half
// is no short decimal, in millimetres and in inches (the lengths, radii,
// sizes and places an advice names read in inches; a radius "larger than"
// one named is typed one last place of the writer's above it): every advice
// followed mends a fault the path had, and makes none.
TEST_F(AdviceFollowed, EveryAdviceFollowedBuildsInMillimetresAndInches) {
  step(test::kSiteShapes);
  for (const bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inches" : "mm");
    step(inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    mm_per_unit_ = inches ? 25.4 : 1;
    Family family;
    follow_family(inches ? 7202 : 7201, 30, std::size(kSizes), family);
    EXPECT_EQ(family.built, 30);
    EXPECT_GT(family.advised, 8);
  }
  step("(host-set-user-units :length :mm)");
}

// The cause and advice of a bend's or a turn back's refusal, without the
// head that says whose it is (the preview's, the build's).
std::string cause_and_advice(const std::string& refusal) {
  if (const std::size_t back = refusal.find("turns back on itself"); back != std::string::npos)
    return refusal.substr(back);
  const std::size_t point = refusal.find("at point ");
  if (point == std::string::npos) return refusal;
  const std::string sharp = "sharp corner there: ";
  const std::size_t there = refusal.find(sharp, point);
  if (there != std::string::npos) return refusal.substr(there + sharp.size());
  const std::size_t colon = refusal.find(": ", point);
  return colon == std::string::npos ? refusal : refusal.substr(colon + 2);
}

// The same for each size of the flat cable turned by the profile angles a
// designer types most (0, 30, 45 and 90 degrees): the section reaches toward
// a bend's centre as far as its width or its thin side faces it there, and
// every advice followed still mends a fault the path had.
TEST_F(AdviceFollowed, EveryAdviceFollowedBuildsAtEveryProfileAngle) {
  Family family;
  follow_family(7203, 24, 3, family, 3, {0, 30, 45, 90});
  EXPECT_EQ(family.built, 24);
  EXPECT_GT(family.advised, 6);
}

// How far a flat section w x h (straight sides, half-round ends) reaches
// toward a direction at phi from its width: to its end's centre, (w - h) / 2
// along the width, and on by the end's radius h / 2.
double flat_reach(double w, double h, double phi) { return (w - h) / 2 * std::abs(std::cos(phi)) + h / 2; }

// A flat section turned by each profile angle a designer types most, bent
// toward y and toward z at the corner of 0,0,0 200,0,0 and a leg of 200 (a
// caller's wire then bent back along x at 40): at angle 0 its width stands
// along z, so bent toward y its thin side faces the bend's centre (the easy
// way) and toward z its width does; turned by a it reaches toward y as at
// 90 - a degrees from its width, toward z as at a.
// Each refusal names the limit "larger than" that reach, rounded up at the
// writer's last place and no further: typed in the dialog's bend radius
// field, at a sharp corner (radius 0), built by a caller who gives the size
// by its key columns alone, and at the sharp corner of a caller's wire of
// bends of its own. Typed one last place above the limit, the cable builds
// (its section's area times its centreline); one last place below, the
// bend is refused as too tight.
TEST_F(AdviceFollowed, AFlatSectionsLimitIsItsReachTowardTheBend) {
  struct Case {
    int row;
    double width, height, angle;  // the size (mm) and the profile angle (degrees)
    bool toward_z;                // the bend's centre toward z, else y
  };
  const Case cases[] = {
      {2, 30, 3, 0, false},  {2, 30, 3, 0, true},  {2, 30, 3, 30, false}, {2, 30, 3, 45, false},
      {2, 30, 3, 90, false}, {2, 30, 3, 90, true}, {0, 10, 2, 30, true},  {1, 20, 2, 45, true},
  };
  enum class Way { typed, sharp, caller, callers_wire };
  step(test::kSiteShapes);
  struct Tried {
    std::string refusal, name;  // the refusal ("" when built) and the cable's name
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string corner = c.toward_z ? "200,0,200" : "200,200,0";
    const std::string rows = c.toward_z ? "'((0 0 0) (200 0 0) (200 0 200))" : "'((0 0 0) (200 0 0) (200 200 0))";
    // A caller's wire goes on from there along x, bent at 40 (a wire whose
    // corners are all sharp is bent at the cable's radius).
    const std::string wire =
        c.toward_z ? "'((0 0 0) (200 0 0) (200 0 200) (400 0 200))" : "'((0 0 0) (200 0 0) (200 200 0) (400 200 0))";
    const double a = c.angle * M_PI / 180;
    const double exact = flat_reach(c.width, c.height, c.toward_z ? a : M_PI / 2 - a);
    char size[64], angle[32];
    std::snprintf(size, sizeof size, "'(:width %g :height %g)", c.width, c.height);
    std::snprintf(angle, sizeof angle, "%.17g", a);
    const double area = number(std::string("(cable-section-area ") + size + ")");
    step("(kro-set-default-shape \"Flat\" " + std::to_string(c.row) + ")");
    // The cable bent at radius (as typed) the way given: its refusal, or ""
    // where it was built with its section's area times its centreline.
    auto bent = [&](Way way, const std::string& radius) {
      Tried t{"", "\"/flat" + std::to_string(++n) + "\""};
      host::message_log().clear();
      const bool dialog = way == Way::typed || way == Way::sharp;
      if (dialog) {
        // A cable a caller built last is the current part: the dialog starts
        // on a new one.
        root_current();
        char head[96];
        std::snprintf(head, sizeof head, " :check_rules :off :shape_rot %g :bend_rad ", c.angle);
        host::dialogs::runtime().feed("rigid_cable " + t.name + head + radius + " 0,0,0 200,0,0 " + corner +
                                      " :build_cbl");
      } else if (way == Way::caller) {
        step("(lay-cable " + rows + " " + radius + " \"Flat\" " + size + " " + angle + ")");
        host::message_log().clear();
        run("(build-cable " + t.name + " " + radius + " \"Flat\" " + size + " " + angle + ")");
      } else {
        step("(lay-bends " + wire + " '(0 " + radius + " 40 0) \"Flat\" " + size + " " + angle + ")");
        host::message_log().clear();
        run("(build-from-wire " + t.name + " \"Flat\" " + size + " " + angle + ")");
      }
      if (!errors().empty()) {
        t.refusal = errors().back();
        if (dialog) {
          host::dialogs::runtime().feed("cancel");
          host::dialogs::runtime().reset();
        }
        return t;
      }
      EXPECT_NEAR(number("(host-inq-part-volume " + t.name + ")") / (area * number("(centreline)")), 1.0, 1e-6);
      if (dialog) {
        host::dialogs::runtime().feed("complete");
        host::dialogs::runtime().reset();
      }
      return t;
    };
    const struct {
      Way way;
      const char* what;
      const char* named;  // the refusal's limit, captured
    } ways[] = {
        {Way::typed, "typed", "too tight for the cable's size; make the bend radius larger than ([0-9.]+)"},
        {Way::sharp, "typed sharp", "sharp corner at point 2; give the cable a bend radius larger than ([0-9.]+)"},
        {Way::caller, "a caller's", "too tight for the cable's size; make the bend radius larger than ([0-9.]+)"},
        {Way::callers_wire, "a caller's wire",
         "sharp corner at point 2; bend the wire's corner at point 2 at a radius larger than ([0-9.]+)"},
    };
    for (const auto& [way, what, named] : ways) {
      SCOPED_TRACE(std::string(what) + ": Flat " + size + " turned by " + std::to_string(c.angle) + " bent toward " +
                   (c.toward_z ? "z" : "y"));
      const std::string first = way == Way::sharp || way == Way::callers_wire ? "0" : "0.5";
      const Tried refused = bent(way, first);
      std::smatch m;
      ASSERT_TRUE(std::regex_search(refused.refusal, m, std::regex(named))) << "\"" << refused.refusal << "\"";
      const double limit = std::stod(m[1]);
      EXPECT_GE(limit, exact - 1e-12) << refused.refusal;
      EXPECT_LT(limit - last_place(limit), exact + 1e-12) << refused.refusal;
      char typed[64];
      std::snprintf(typed, sizeof typed, "%.15g", limit + last_place(limit));
      EXPECT_EQ(bent(way, typed).refusal, "") << "typed " << typed << " after: " << refused.refusal;
      std::snprintf(typed, sizeof typed, "%.15g", limit - last_place(limit));
      const Tried below = bent(way, typed);
      EXPECT_NE(below.refusal.find("the bend at point 2 is too tight for the cable's size"), std::string::npos)
          << "typed " << typed << " after: " << refused.refusal << "\n"
          << below.refusal;
    }
  }
}

// Random paths of two or three corners in space, each leg running on along
// x, a flat section of each size turned by a random profile angle, built by
// a caller at 0.5: the sweep carries the section round each corner and holds
// each bend against the section's reach toward its centre there, which the
// refusal's limit names. Each refusal names a later bend than the one before
// and its limit, one last place below which that bend is refused naming the
// same limit, and one last place above which it is made (the cable builds,
// or a later bend is refused).
TEST_F(AdviceFollowed, EveryBendsLimitIsTheSweepsAtRandomProfileAngles) {
  std::mt19937_64 rng(7204);
  std::uniform_real_distribution<double> u(0, 1);
  int limits = 0;
  for (int n = 0; n < 12; ++n) {
    const Size& size = kSizes[3 + static_cast<std::size_t>(n) % 3];
    Cable cable{{{0, 0, 0}}, 0.5, &size, {}, u(rng) * 180};
    // Legs 150 to 250 long, each turning 25 to 150 degrees off the last and
    // running on along x, so that no leg comes near one not beside it.
    Xyz last{1, 0, 0};
    const int legs = 3 + static_cast<int>(u(rng) * 2);
    for (int k = 0; k < legs; ++k) {
      Xyz d;
      for (;;) {
        d = {0.2 + u(rng), 2 * u(rng) - 1, 2 * u(rng) - 1};
        const double length = std::hypot(d[0], d[1], d[2]);
        for (double& x : d) x /= length;
        const double turn = std::acos(std::clamp(d[0] * last[0] + d[1] * last[1] + d[2] * last[2], -1.0, 1.0));
        if (d[0] >= 0.2 && (k == 0 || (turn > 25 * M_PI / 180 && turn < 150 * M_PI / 180))) break;
      }
      const double length = 150 + 100 * u(rng);
      const Xyz& p = cable.points.back();
      cable.points.push_back({p[0] + length * d[0], p[1] + length * d[1], p[2] + length * d[2]});
      last = d;
    }
    SCOPED_TRACE(test::points_text(cable.points) + " in Flat " + size.text + " turned by " +
                 std::to_string(cable.angle));
    static const std::regex tight(
        "the bend at point (\\d+) is too tight for the cable's size; make the bend radius larger than ([0-9.]+)");
    std::vector<std::string> preview;
    long long before = 1;
    for (std::string refusal = build(cable, preview); !refusal.empty(); refusal = build(cable, preview)) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(refusal, m, tight)) << refusal;
      const long long point = std::stoll(m[1]);
      const double limit = std::stod(m[2]);
      EXPECT_GT(point, before) << refusal;
      before = point;
      ++limits;
      cable.radius = limit - last_place(limit);
      const std::string below = build(cable, preview);
      std::smatch again;
      ASSERT_TRUE(std::regex_search(below, again, tight)) << "at " << cable.radius << ": " << below;
      EXPECT_EQ(again[1], m[1]) << below;
      EXPECT_EQ(again[2], m[2]) << below;
      cable.radius = limit + last_place(limit);
    }
  }
  EXPECT_GT(limits, 12);
}

// Paths a caller lays and builds, the size given by its key columns alone
// (as a caller may give it), a flat one turned by 45 degrees: the preview
// shown while the rows are laid and the build's refusal name the same cause
// with the same numbers while the design rules are off (both ask the
// section's reach toward the bend as the build draws it), the build the same
// with the rules on (it checks none), and each way out, followed, builds.
TEST_F(AdviceFollowed, ThePreviewAndTheBuildNameOneLimitForOnePath) {
  struct Case {
    const Size* size;   // as followed
    const char* given;  // the size as the caller gives it
    double angle;       // degrees
    double radius;
    std::vector<Xyz> points;
    const char* named;  // the advice both give
  };
  const Case cases[] = {
      {&kSizes[5],
       "'(:width 30 :height 3)",
       45,
       8,
       {{0, 0, 0}, {100, 0, 0}, {100, 10, 0}, {200, 10, 0}},
       "make the segment from point 2 to point 3 at least 24 long, then set the bend radius to 12, or choose the "
       "smaller size 20 2 and make the segment from point 2 to point 3 at least 16 long"},
      {&kSizes[2],
       "'(:diameter 8)",
       0,
       14,
       {{0, 0, 0}, {100, 0, 0}, {100, 10, 0}},
       "make the segment from point 2 to point 3 at least 14 long, or the bend radius at most 10.0001"},
      {&kSizes[0],
       "'(:diameter 4)",
       0,
       14,
       {{0, 0, 0}, {100, 0, 0}, {100, 10, 0}},
       "make the segment from point 2 to point 3 at least 14 long, or the bend radius at most 10.0001"},
      {&kSizes[0],
       "'(:diameter 4)",
       0,
       5,
       {{0, 0, 0}, {60, 0, 0}, {60, 50, 0}, {60, -20, 0}},
       "delete point 3, or move point 4 to 65,50,0: select it and type :call_edit_point :offset_vec 5,70,0 :accept_it"},
  };
  const RulesOff off;
  int n = 0;
  // Lays the rows and builds them as the caller: the preview's last refusal
  // and the build's ("" where it built, with the section's area times its
  // centreline).
  auto laid_and_built = [&](const Cable& c, const std::string& given) {
    char args[160];
    std::snprintf(args, sizeof args, " %.17g \"%s\" %s %.17g)", c.radius, c.size->uid, given.c_str(),
                  c.angle * M_PI / 180);
    host::message_log().clear();
    step("(lay-cable " + test::points_text(c.points) + args);
    std::pair<std::string, std::string> said{errors().empty() ? "" : errors().back(), ""};
    host::message_log().clear();
    const std::string name = "\"/one" + std::to_string(++n) + "\"";
    if (run("(build-cable " + name + args) == "NIL") {
      said.second = errors().empty() ? "refused without a word" : errors().back();
      return said;
    }
    EXPECT_NEAR(number("(host-inq-part-volume " + name + ")") / (c.size->area * number("(centreline)")), 1.0, 1e-6);
    return said;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::points_text(c.points) + " bent at " + std::to_string(c.radius) + " in " + c.size->uid + " " +
                 c.given);
    const Cable cable{c.points, c.radius, c.size, {}, c.angle};
    const auto [previewed, refusal] = laid_and_built(cable, c.given);
    EXPECT_EQ(advice_of(refusal), c.named) << refusal;
    step("(kro-set-check-design-rules t :user t)");
    EXPECT_EQ(laid_and_built(cable, c.given).second, refusal) << "with the rules on";
    step("(kro-set-check-design-rules nil :user t)");
    EXPECT_EQ(cause_and_advice(previewed), cause_and_advice(refusal)) << previewed << "\n" << refusal;
    for (const std::string& way : ways_out(advice_of(refusal))) {
      SCOPED_TRACE(way);
      Cable followed = cable;
      ASSERT_TRUE(follow(refusal, way, followed)) << refusal;
      const std::string given = followed.size == c.size ? std::string(c.given) : std::to_string(followed.size->row);
      EXPECT_EQ(laid_and_built(followed, given).second, "");
    }
  }
}

// Paths that come back along their last segment but one, laid out and
// built: the preview and the build name the same place to move the last
// point to (the build reads the wire's points, a few ulps off the typed
// rows), and followed, that place builds.
TEST_F(AdviceFollowed, TheMoveAdviceIsOneWhereverItIsShown) {
  const Cable cases[] = {
      {{{0, 0, 0}, {-36.25, 0, 0}, {-36.25, 45.77, 0}, {14.25, 45.77, 0}, {-36.25, 45.77, 0}}, 1.99, &kSizes[5], {}},
      {{{0, 0, 0},
        {-50.476362175705816, 0, 0},
        {-50.476362175705816, 56.853552713828385, 0},
        {-10.107418719198641, 56.853552713828385, 0},
        {-10.107418719198641, 97.98901691874849, 0},
        {-58.385690486443345, 97.98901691874849, 0},
        {-10.107418719198641, 97.98901691874849, 0}},
       3.8070440775662671,
       &kSizes[4],
       {}},
  };
  // A caller's build checks no design rule: the preview names what it names
  // while they are off.
  const RulesOff off;
  for (Cable cable : cases) {
    SCOPED_TRACE(test::points_text(cable.points));
    std::vector<std::string> preview;
    const std::string refusal = build(cable, preview);
    const std::string advice = advice_of(refusal);
    ASSERT_NE(advice.find(", or move point "), std::string::npos) << refusal;
    ASSERT_FALSE(preview.empty());
    EXPECT_EQ(advice_of(preview.front()), advice);
    ASSERT_TRUE(follow(refusal, ways_out(advice).back(), cable));
    EXPECT_EQ(build(cable, preview), "");
  }
}

// A bend too tight for the section where a bend just wider than the section
// does not fit its segments either, and no size of the catalog is narrow
// enough: the refusal names the lengths the segments need for a wider bend
// and its radius (the cable's, or with a radius of each row's own the
// point's, in the point editor). Followed as typed, the segments made as long
// as named (the points after each moved along) and the radius typed as
// named, the cable builds with the section's area times the centreline, at
// round, flat and bare sites, in millimetres and inches.
TEST_F(AdviceFollowed, TheLengthsAndRadiusAWiderBendNeedsTypedBuild) {
  struct Case {
    const char* site;
    bool inches;
    const char* head;  // typed before the points (:bend_rad R: the radius it sets)
    std::vector<Xyz> points;
    const char* given;  // the radius of point 3 typed in the point editor ("": one radius)
    const char* named;  // the advice
  };
  const Case cases[] = {
      {"round",
       false,
       ":bend_rad 2",
       {{0, 0, 0}, {100, 0, 0}, {100, 2.5, 0}},
       "",
       "make the segment from point 2 to point 3 at least 3.1 long, then set the bend radius to 3.1"},
      {"round",
       true,
       ":bend_rad 0.07",
       {{0, 0, 0}, {4, 0, 0}, {4, 0.1, 0}},
       "",
       "make the segment from point 2 to point 3 at least 0.12 long, then set the bend radius to 0.12"},
      {"flat",
       false,
       ":shape_rot 90 :bend_rad 5",
       {{0, 0, 0}, {100, 0, 0}, {100, 8, 0}},
       "",
       "make the segment from point 2 to point 3 at least 11 long, then set the bend radius to 11"},
      {"bare",
       false,
       ":bend_rad 2",
       {{0, 0, 0}, {100, 0, 0}, {100, 2, 0}},
       "",
       "make the segment from point 2 to point 3 at least 2.6 long, then set the bend radius to 2.6"},
      {"round",
       false,
       "",
       {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {102.5, 100, 0}},
       "2",
       "make the segment from point 3 to point 4 at least 3.1 long, then set the radius of point 3 (in the point "
       "editor) to 3.1"},
      {"bare",
       true,
       ":bend_rad 0.8",
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {4.08, 4, 0}},
       "0.08",
       "make the segment from point 3 to point 4 at least 0.099 long, then set the radius of point 3 (in the point "
       "editor) to 0.099"},
  };
  auto edit_point = [&](const std::string& radius) {
    step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))");
    host::dialogs::runtime().feed(":call_edit_point");
    host::dialogs::runtime().feed(":bend_edit_rad " + radius);
    host::dialogs::runtime().feed(":accept_it");
    EXPECT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
  };
  int n = 0;
  // Types the cable and builds it: the last refusal, or "".
  auto session = [&](const Case& c, const std::string& head, const std::vector<Xyz>& points, const std::string& given) {
    std::string typed = "rigid_cable \"/w" + std::to_string(++n) + "\" :check_rules :off " + head;
    char text[96];
    for (const Xyz& x : points) {
      std::snprintf(text, sizeof text, " %.10g,%.10g,%.10g", x[0], x[1], x[2]);
      typed += text;
    }
    SCOPED_TRACE(typed);
    host::message_log().clear();
    host::dialogs::runtime().feed(typed);
    if (*c.given) {
      host::dialogs::runtime().feed(":cable_points :enable-multi-rad");
      edit_point(given);
    }
    // What the preview told of the rows as typed is passed over.
    host::message_log().clear();
    host::dialogs::runtime().feed(":build_cbl");
    return errors().empty() ? std::string() : errors().back();
  };
  step(test::kSiteShapes);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + (c.inches ? " (inches): " : ": ") + c.head + " " + test::points_text(c.points));
    const test::CableSite& site = test::cable_site(c.site);
    step(site.use);
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    const std::string refusal = session(c, c.head, c.points, c.given);
    const std::string advice = advice_of(refusal);
    EXPECT_EQ(advice, c.named) << refusal;
    host::dialogs::runtime().feed("cancel");
    host::dialogs::runtime().reset();
    // Followed: each segment named made that long along itself, the radius
    // typed where the advice says.
    Cable cable{c.points, 0, &kSizes[0], {}};
    std::smatch m;
    ASSERT_TRUE(std::regex_search(advice, m, std::regex(", then set (.*) to ([0-9.]+)$"))) << advice;
    const std::string radius = m[2];
    ASSERT_TRUE(follow(refusal, advice.substr(0, advice.find(", then")), cable)) << advice;
    std::string head = c.head;
    if (!*c.given) head = std::regex_replace(head, std::regex(":bend_rad [0-9.]+"), ":bend_rad " + radius);
    EXPECT_EQ(session(c, head, cable.points, *c.given ? radius : ""), "");
    EXPECT_NEAR(number("(host-inq-part-volume \"/w" + std::to_string(n) + "\")") /
                    (number("(cable-section-area (get-cable-var :current-shape-params))") * number("(centreline)")),
                1.0, 1e-6);
    host::dialogs::runtime().feed("complete");
    host::dialogs::runtime().reset();
  }
  step("(host-set-user-units :length :mm)");
}

// The lengths a refusal names for a bend too wide for the path's end
// segments, with a connector at each end whose room (its minimum straight and
// tip distance, 43 here) is more than the size's minimum straight distance
// (30), and the smaller radius it names: followed as typed (the cable typed
// again with its segments lengthened as named, or the radius named), the
// cable builds with both connectors, in millimetres and inches.
TEST_F(AdviceFollowed, LengthAdviceKeepsTheConnectorsRoom) {
  struct Case {
    bool inches;
    double radius;
    std::vector<Xyz> points;
    const char* named;  // the advice
    std::size_t way;    // the way out followed
  };
  const char* mm =
      "make the segment from point 1 to point 2 at least 103 long and the segment from point 2 to point 3 "
      "at least 103 long, or the bend radius at most 7.000001";
  const char* inch =
      "make the segment from point 1 to point 2 at least 4.1929133859 long and the segment from point 2 to "
      "point 3 at least 4.1929133859 long, or the bend radius at most 0.3070866535";
  const Case cases[] = {
      {false, 60, {{0, 0, 0}, {50, 0, 0}, {50, 100, 0}}, mm, 0},
      {false, 60, {{0, 0, 0}, {50, 0, 0}, {50, 100, 0}}, mm, 1},
      {true, 2.5, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}}, inch, 0},
      {true, 2.5, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}}, inch, 1},
  };
  step("(host-write-logical-table-cell \"Round-connectors\" :row 0 :column :min_str :value 40)");
  int n = 0;
  auto session = [&](const Cable& cable) {
    char text[96];
    std::snprintf(text, sizeof text, "rigid_cable \"/k%d\" :conn1 \"plug\" :conn2 \"plug\" :bend_rad %.17g", ++n,
                  cable.radius);
    std::string typed = text;
    for (const Xyz& x : cable.points) {
      std::snprintf(text, sizeof text, " %.17g,%.17g,%.17g", x[0], x[1], x[2]);
      typed += text;
    }
    host::message_log().clear();
    host::dialogs::runtime().feed(typed);
    return typed;
  };
  for (const Case& c : cases) {
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    Cable cable{c.points, c.radius, &kSizes[1], {}};
    SCOPED_TRACE(session(cable));
    ASSERT_FALSE(errors().empty()) << "no refusal";
    const std::string refusal = errors().back(), advice = advice_of(refusal);
    EXPECT_NE(advice.find(c.named), std::string::npos) << refusal;
    host::dialogs::runtime().feed("cancel");
    host::dialogs::runtime().reset();
    const std::vector<std::string> ways = ways_out(advice);
    ASSERT_GT(ways.size(), c.way) << advice;
    ASSERT_TRUE(follow(refusal, ways[c.way], cable)) << advice;
    SCOPED_TRACE(session(cable) + " :build_cbl");
    host::dialogs::runtime().feed(":build_cbl");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(list (get-cable-var :conn1) (get-cable-var :conn2))"), "(\"plug\" \"plug\")");
    EXPECT_GT(number("(host-inq-part-volume \"/k" + std::to_string(n) + "\")"), 0);
    host::dialogs::runtime().feed("complete");
    host::dialogs::runtime().reset();
  }
  step("(host-set-user-units :length :mm)");
}

// A path the preview refused a bend of, or that turns back, and then a
// change in the main dialog of what the advice asks of the path: the size
// (picked in the shape panel), the shape angle of a flat cable, the design
// rules switched on, a connector at its end. The preview words its advice
// again for the cable as changed, and Build Cable words the same cause
// with the same numbers; each way out it offers, followed as typed (the
// change made, the points as the advice says, the radius it names), builds
// with the section's area times the centreline, at round, flat and bare
// sites, in millimetres and inches.
TEST_F(AdviceFollowed, ThePreviewAndTheBuildGiveOneAdviceAfterAChange) {
  const auto picked = [](const char* display, int row) {
    return std::vector<std::string>{
        ":cable_dia_vals", std::string("(modeler:pick \"KRO-SHAPE-RA\" \"") + display + "\")",
        "(modeler:click-rows \"KRO-SHAPE-DT\" " + std::to_string(row) + ")", "(modeler:apply-table \"KRO-SHAPE-DT\")"};
  };
  const std::string plug_room =
      "(host-write-logical-table-cell \"Round-connectors\" :row 0 :column :min_str :value 40)";
  struct Case {
    const char* site;
    bool inches;
    const char* head;  // typed before the radius and the points
    double radius;
    std::vector<Xyz> points;
    const char* answer;  // typed after the points ("": nothing is asked)
    std::vector<std::string> change;
  };
  const Case cases[] = {
      // The minimum straight distance of Round 6 (30) in the first words, of
      // Flat 10 x 2 (15) once it is picked.
      {"round", false, "", 12, {{0, 0, 0}, {60, 0, 0}, {60, 10, 0}}, ":yes", picked("Flat cable", 0)},
      {"round", true, "", 0.5, {{0, 0, 0}, {2.4, 0, 0}, {2.4, 0.4, 0}}, ":yes", picked("Flat cable", 0)},
      {"bare", false, "", 12, {{0, 0, 0}, {60, 0, 0}, {60, 10, 0}}, ":yes", picked("Bare cable", 1)},
      {"bare", true, "", 0.5, {{0, 0, 0}, {2.4, 0, 0}, {2.4, 0.4, 0}}, ":yes", picked("Round cable", 2)},
      // A flat section turned across the bend: too tight for it.
      {"flat", false, ":check_rules :off", 3, {{0, 0, 0}, {60, 0, 0}, {60, 2, 0}}, "", {":shape_rot 90"}},
      {"flat", true, ":check_rules :off", 0.12, {{0, 0, 0}, {2.4, 0, 0}, {2.4, 0.08, 0}}, "", {":shape_rot 90"}},
      // The design rules switched on: the straight beside the bend.
      {"round", false, ":check_rules :off", 12, {{0, 0, 0}, {60, 0, 0}, {60, 10, 0}}, "", {":check_rules :on"}},
      {"flat", true, ":check_rules :off", 0.5, {{0, 0, 0}, {2.4, 0, 0}, {2.4, 0.4, 0}}, "", {":check_rules :on"}},
      // A plug at the end: its room beside the bend.
      {"round", false, "", 60, {{0, 0, 0}, {50, 0, 0}, {50, 100, 0}}, "", {plug_room, ":conn2 \"plug\""}},
      {"round", true, "", 2.4, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}}, "", {plug_room, ":conn2 \"plug\""}},
      // A path that turns back along its last segment: where to move the
      // point after the turn is where the bends there keep the straight the
      // rules switched on ask for.
      {"round",
       false,
       ":check_rules :off",
       5,
       {{0, 0, 0}, {60, 0, 0}, {60, 50, 0}, {60, -20, 0}},
       "",
       {":check_rules :on"}},
      {"flat",
       true,
       ":check_rules :off",
       0.2,
       {{0, 0, 0}, {2.4, 0, 0}, {2.4, 2, 0}, {2.4, -0.8, 0}},
       "",
       {":check_rules :on"}},
  };
  int n = 0;
  // A change: a Lisp form a panel's click runs, or typed.
  auto make = [&](const std::vector<std::string>& change) {
    for (const std::string& s : change)
      if (s[0] == '(')
        step(s);
      else
        host::dialogs::runtime().feed(s);
  };
  // Starts the dialog on a new cable and types the case's head, the change
  // made first where asked.
  auto start = [&](const Case& c, bool changed_first) {
    host::message_log().clear();
    host::dialogs::runtime().feed("rigid_cable \"/one" + std::to_string(++n) + "\" " + c.head);
    if (changed_first) make(c.change);
  };
  auto typed_points = [](double radius, const std::vector<Xyz>& points) {
    char text[96];
    std::snprintf(text, sizeof text, ":bend_rad %.12g", radius);
    std::string typed = text;
    for (const Xyz& x : points) {
      std::snprintf(text, sizeof text, " %.12g,%.12g,%.12g", x[0], x[1], x[2]);
      typed += text;
    }
    return typed;
  };
  step(test::kSiteShapes);
  for (const Case& c : cases) {
    const std::string typed = typed_points(c.radius, c.points);
    const bool connector =
        std::any_of(c.change.begin(), c.change.end(), [](const std::string& s) { return s.rfind(":conn", 0) == 0; });
    SCOPED_TRACE(std::string(c.site) + (c.inches ? " (inches): " : ": ") + c.head + " " + typed);
    step(test::cable_site(c.site).use);
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    start(c, false);
    host::dialogs::runtime().feed(typed);
    if (*c.answer) host::dialogs::runtime().feed(c.answer);
    ASSERT_FALSE(errors().empty()) << "the preview refused nothing";
    const std::string first = errors().back();
    // The change: the preview words its advice again, for the cable changed.
    host::message_log().clear();
    make(c.change);
    ASSERT_FALSE(errors().empty()) << "the preview stands by " << first;
    const std::string previewed = errors().back();
    EXPECT_NE(cause_and_advice(previewed), cause_and_advice(first)) << previewed;
    host::message_log().clear();
    host::dialogs::runtime().feed(":build_cbl");
    ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "built" : errors().back());
    const std::string refusal = errors().front();
    EXPECT_EQ(cause_and_advice(refusal), cause_and_advice(previewed)) << refusal << "\npreview: " << previewed;
    host::dialogs::runtime().feed("cancel");
    host::dialogs::runtime().reset();
    // Each way out, followed as typed, builds.
    const std::string advice = advice_of(refusal);
    for (const std::string& way : ways_out(advice)) {
      SCOPED_TRACE(way);
      Cable cable{c.points, c.radius, &kSizes[0], {}};
      std::smatch m;
      // A radius named with the lengths it needs: the lengths, then the radius.
      std::string lengths = way;
      if (std::regex_search(way, m, std::regex(", then set the bend radius to ([0-9.]+)$")))
        lengths = way.substr(0, static_cast<std::size_t>(m.position(0)));
      ASSERT_TRUE(follow(refusal, lengths, cable)) << advice;
      if (m.size() > 1 && m[1].matched) cable.radius = std::stod(m[1]);
      start(c, true);
      host::dialogs::runtime().feed(typed_points(cable.radius, cable.points) + " :build_cbl");
      EXPECT_TRUE(errors().empty()) << errors().front();
      const std::string name = "\"/one" + std::to_string(n) + "\"";
      if (connector) {
        // The plug is united into the cable's part.
        EXPECT_EQ(run("(get-cable-var :conn2)"), "\"plug\"");
        EXPECT_GT(number("(host-inq-part-volume " + name + ")"),
                  number("(cable-section-area (get-cable-var :current-shape-params))") * number("(centreline)"));
        host::dialogs::runtime().feed("complete");
        host::dialogs::runtime().reset();
        continue;
      }
      expect_built(name, number("(cable-section-area (get-cable-var :current-shape-params))"));
    }
  }
  step("(host-set-user-units :length :mm)");
}

// A bend too tight for a size whose half is no short decimal (7.999984,
// 6.6666666; in inches too), and a corner left sharp: the least radius the
// refusal names lies on the safe side of the section's reach at the
// writer's last place and no further, and the least value a person types
// above it builds, with the section's area times the centreline.
TEST_F(AdviceFollowed, ALimitNearTheWritersPrecisionBuildsWhenTyped) {
  struct Case {
    bool inches;
    const char* size;  // typed, in the session's unit
    double reach;      // the section's, in mm
    const char* radius;
    const char* limit;  // the advice, before the limit
  };
  const Case cases[] = {
      {false, "7.999984", 3.999992, "3", "make the bend radius larger than "},
      {false, "6.6666666", 3.3333333, "3", "make the bend radius larger than "},
      {true, "0.3149599", 0.3149599 * 25.4 / 2, "0.1", "make the bend radius larger than "},
      {true, "0.2624671", 0.2624671 * 25.4 / 2, "0.1", "make the bend radius larger than "},
      {false, "7.999984", 3.999992, "0", "give the cable a bend radius larger than "},
      {true, "0.3149599", 0.3149599 * 25.4 / 2, "0", "give the cable a bend radius larger than "},
  };
  step(test::kSiteShapes);
  int n = 0;
  auto build = [&](const Case& c, const std::string& radius) {
    const std::string name = "\"/near" + std::to_string(++n) + "\"";
    const std::string corner = c.inches ? "4,0,0 4,4,0" : "100,0,0 100,100,0";
    host::message_log().clear();
    host::dialogs::runtime().feed("rigid_cable " + name + " :check_rules :off :cable_dia_vals \"" + c.size +
                                  "\" :bend_rad " + radius + " 0,0,0 " + corner + " :build_cbl");
    return name;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + (c.inches ? " in" : " mm") + " at " + c.radius);
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    build(c, c.radius);
    ASSERT_EQ(errors().size(), 1u);
    const std::string refusal = errors().front();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(refusal, m, std::regex(std::string(c.limit) + "([0-9.]+)"))) << refusal;
    host::dialogs::runtime().feed("cancel");
    host::dialogs::runtime().reset();
    const double limit = std::stod(m[1]), reach = c.inches ? c.reach / 25.4 : c.reach;
    EXPECT_GE(limit, reach) << refusal;
    EXPECT_LT(just_above(limit), just_above(just_above(reach))) << refusal;
    char typed[64];
    std::snprintf(typed, sizeof typed, "%.15g", just_above(limit));
    const std::string name = build(c, typed);
    EXPECT_TRUE(errors().empty()) << "typed " << typed << " after: " << refusal << "\n" << errors().front();
    expect_built(name, number("(cable-section-area (get-cable-var :current-shape-params))"));
  }
  step("(host-set-user-units :length :mm)");
}

// A curve merged from rows imported beside a straight leg: the bend between
// the leg and the curve ends on the vertex it shares with the curve within
// the fillet's tolerance, 4.8e-6 off the curve's own end (the curve leaves
// the bend's plane there). The path is one connected line, and it builds
// at the cable's radius as at a smaller one, with the section's area times
// the centreline (the sweep took the joint for one point; its spine once
// did not, and the cable was refused as a path "not one connected line").
TEST_F(AdviceFollowed, ACurveMergedBesideABendBuildsAtEveryRadius) {
  const char* rows =
      "0,0,0 200,0,0 400,0,0 403.280368,26.642988,0 407.110168,47.937901,0 411.459732,64.305887,0 "
      "416.299397,76.168094,0 423.485725,85.721713,0.159077 431.424508,88.977896,2.794108 "
      "449.275657,80.626599,9.710961 472.284753,57.213243,17.882699 496.644989,40.434369,20.458371 "
      "507.917170,41.345157,17.995124 519.200901,47.608189,13.495259 542.302791,65.504474,2.784192 "
      "558.591997,72.891546,-2.123879 575.768259,71.063375,-2.814608 587.655836,63.498390,-0.307308 600,50,5";
  step(test::kSiteShapes);
  int n = 0;
  for (const char* radius : {"", ":bend_rad 15"}) {
    SCOPED_TRACE(*radius ? radius : "the cable's radius");
    const std::string name = "\"/n" + std::to_string(++n) + "\"";
    host::dialogs::runtime().feed("rigid_cable " + name + " :check_rules :off " + rows);
    host::dialogs::runtime().feed(":call_merge_points :start_row 4 :end_row 19 :accept");
    ASSERT_EQ(run("(kro-num-table-rows)"), "4");
    host::message_log().clear();
    host::dialogs::runtime().feed(std::string(radius) + " :build_cbl");
    EXPECT_TRUE(errors().empty()) << errors().front();
    // Along a spline the sweep's solid is held to 1e-4; it comes within 2e-6.
    EXPECT_NEAR(number("(host-inq-part-volume " + name + ")") /
                    (number("(cable-section-area (get-cable-var :current-shape-params))") * number("(centreline)")),
                1.0, 1e-5);
    host::dialogs::runtime().feed("complete");
    host::dialogs::runtime().reset();
  }
}

}  // namespace
