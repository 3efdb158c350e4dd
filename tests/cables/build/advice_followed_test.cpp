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
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/clash_moves.h"
#include "tests/support/curve_parts.h"
#include "tests/support/laid_rows.h"
#include "tests/support/point_lists.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(defun size-of (uid row) (host-read-logical-table-row uid :row row :units :internal))
;; The rows laid out and previewed as a cable of the size, as a person types them.
(defun lay-cable (rows rad uid row)
  (init-cable-vars)
  (set-cable-var :shape-uid uid)
  (set-cable-var :current-shape-params (size-of uid row))
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list (mapcar (lambda (r) (lay-row r rad)) (subseq rows 0 2)))
  (kro-update-cable-feedback)
  (update-table-with-points-rad-list (mapcar (lambda (r) (lay-row r rad)) rows))
  (kro-update-cable-feedback))
(defun build-cable (name rad uid row)
  (kro-build-rigid-cable name :shape-params (list :uid uid :bend-rad rad :params (size-of uid row))))
)LISP";

using Xyz = std::array<double, 3>;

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
};

// Erases points [first, last) (0-based) of the cable with their origins.
void erase_points(Cable& cable, std::size_t first, std::size_t last) {
  cable.points.erase(cable.points.begin() + static_cast<long>(first), cable.points.begin() + static_cast<long>(last));
  if (cable.origin.size() >= last)
    cable.origin.erase(cable.origin.begin() + static_cast<long>(first), cable.origin.begin() + static_cast<long>(last));
}

// A fault of a path of straight segments, as a refusal names it: where it
// turns back on itself, a bend its segments (with the straight the rules
// leave beside each bend) cannot take, a bend too tight for the section.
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
    if (length(k - 1) < takes(k - 1) + takes(k) + c.size->straight - 1e-6 ||
        length(k) < takes(k) + takes(k + 1) + c.size->straight - 1e-6)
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

// The advice of a refusal: the text after its last "; ".
std::string advice_of(const std::string& refusal) {
  std::size_t at = refusal.rfind("; ");
  return at == std::string::npos ? std::string() : refusal.substr(at + 2);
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
  static const std::regex moved("^move point (\\d+) to ([0-9.e+-]+),([0-9.e+-]+),([0-9.e+-]+)$");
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
    // A hair above, as a person types it.
    cable.radius = std::stod(m[1]) + 0.001;
    done = true;
  }
  return done;
}

class AdviceFollowed : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    // The curve import reads edges through the tools module: both load
    // before the test changes anything.
    test::load_module("lumo_cables");
    test::load_module("mirt_tools");
    load((std::string(test::kLaidRowHelpers) + kHelpers + test::kCurveParts).c_str());
  }

  // Lays the cable out and builds it: "" when built, with the section's area
  // times the centreline, else the build's refusal. The preview's refusals
  // go to preview.
  std::string build(const Cable& c, std::vector<std::string>& preview) {
    char args[160];
    std::snprintf(args, sizeof args, " %.17g \"%s\" %d)", c.radius * mm_per_unit_, c.size->uid, c.size->row);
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
  // The mm of the user's length unit: the cables' lengths are in it.
  double mm_per_unit_ = 1;

  // What a family of random paths came to: how many built, how many
  // refusals were followed, turned back, or named where to move a point.
  struct Family {
    int built = 0, advised = 0, turned_back = 0, moved_to = 0;
  };
  void follow_family(std::uint64_t seed, int cables, std::size_t sizes, Family& family);

  // Checks that the dialog built the cable of that name with the section's
  // area times its centreline, and ends the session.
  void expect_built(const std::string& name, double area) {
    EXPECT_NEAR(number("(host-inq-part-volume " + name + ")") / (area * number("(centreline)")), 1.0, 1e-6);
    host::dialogs::runtime().feed("complete");
    host::dialogs::runtime().reset();
  }
};

// A radius an advice bounds, as a person types it: the bound itself after
// "at most", a hair above it after "larger than".
std::string typed_radius(const std::string& bound, double value) {
  char typed[64];
  std::snprintf(typed, sizeof typed, "%.17g", bound == "at most" ? value : value + 0.001);
  return typed;
}

// Runs of corners in each axis plane and in space (one axis turned back
// along, the others only forward, so that no stretch comes back beside
// another), some turning back along a whole segment or part of one, bent at
// radii from below the narrowest section to beyond the segments, in each
// size of the round and the flat cable.
//
// Each cable is laid in mm, then written in the user's unit; every refusal
// is measured against the faults the path had at first.
void AdviceFollowed::follow_family(std::uint64_t seed, int cables, std::size_t sizes, Family& family) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  int &built = family.built, &turned_back = family.turned_back, &advised = family.advised, &moved_to = family.moved_to;
  for (int n = 0; n < cables; ++n) {
    Cable cable{{}, 0, &kSizes[static_cast<std::size_t>(n) % sizes], {}};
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
    const std::vector<Fault> first_faults = faults_of(cable);
    for (Xyz& p : cable.points)
      for (double& x : p) x /= mm_per_unit_;
    cable.radius /= mm_per_unit_;
    const Cable first = cable;
    for (int attempt = 0;; ++attempt) {
      SCOPED_TRACE(test::points_text(cable.points) + " bent at " + std::to_string(cable.radius) + " in " +
                   cable.size->uid + " " + cable.size->text);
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
      ASSERT_FALSE(ways.empty());
      moved_to += advice.find(", or move point ") != std::string::npos;
      const std::string& way = ways[static_cast<std::size_t>(u(rng) * ways.size())];
      ASSERT_TRUE(follow(refusal, way, cable, mm_per_unit_)) << "nothing to follow in: " << refusal;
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

// The same at the round, flat and bare shapes' sizes, in millimetres and in
// inches (the lengths, radii, sizes and places an advice names read in
// inches): every advice followed mends a fault the path had, and makes none.
TEST_F(AdviceFollowed, EveryAdviceFollowedBuildsInMillimetresAndInches) {
  step(test::kSiteShapes);
  for (const bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inches" : "mm");
    step(inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    mm_per_unit_ = inches ? 25.4 : 1;
    Family family;
    follow_family(inches ? 7202 : 7201, 24, std::size(kSizes), family);
    EXPECT_EQ(family.built, 24);
    EXPECT_GT(family.advised, 8);
  }
  step("(host-set-user-units :length :mm)");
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

// The radius a refusal of the main dialog names, typed into the bend radius
// field exactly as named (a hair above where it names a least radius): the
// field takes it, Build Cable builds the section's area times the
// centreline. At round, flat and bare sites, in millimetres and inches: the
// field's own rules (the minimum straight distance, the narrowest section)
// and the section's reach toward the bend's centre (a flat cable bent the
// hard way) all kept.
TEST_F(AdviceFollowed, RadiusAdviceTypedInTheFieldBuilds) {
  struct Case {
    const char* site;
    bool inches;
    const char* typed;  // the session up to the refusal
    const char* named;  // the radius the advice names
  };
  const Case cases[] = {
      {"round", false, "rigid_cable \"/n1\" :bend_rad 200 0,0,0 250,0,0 250,60,0", "at most 30"},
      {"round", true, "rigid_cable \"/n2\" :bend_rad 8 0,0,0 10,0,0 10,2.4,0", "at most 1.2188976377"},
      {"flat", false, "rigid_cable \"/n3\" :bend_rad 200 0,0,0 250,0,0 250,60,0", "at most 40"},
      {"bare", false, "rigid_cable \"/n4\" :bend_rad 200 0,0,0 250,0,0 250,60,0", "at most 40"},
      {"flat", false, "rigid_cable \"/n5\" :bend_rad 10 :shape_rot 90 0,0,0 200,0,0 200,200,0 :build_cbl",
       "larger than 10"},
      {"round", false, "rigid_cable \"/n6\" :bend_rad 0 0,0,0 100,0,0 100,100,0 :build_cbl", "larger than 3"},
      {"round", true, "rigid_cable \"/n7\" :bend_rad 0 0,0,0 4,0,0 4,4,0 :build_cbl", "larger than 0.1181102363"},
  };
  step(test::kSiteShapes);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + (c.inches ? " (inches): " : ": ") + c.typed);
    const test::CableSite& site = test::cable_site(c.site);
    step(site.use);
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    host::message_log().clear();
    host::dialogs::runtime().feed(c.typed);
    ASSERT_FALSE(errors().empty()) << "no refusal";
    const std::string advice = advice_of(errors().back());
    ASSERT_NE(advice.find(c.named), std::string::npos) << errors().back();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(advice, m, std::regex("(at most|larger than) ([0-9.]+)")));
    host::message_log().clear();
    host::dialogs::runtime().feed(":bend_rad " + typed_radius(m[1], std::stod(m[2])) + " :build_cbl");
    EXPECT_TRUE(errors().empty()) << errors().front();
    expect_built(std::string("\"/n") + c.typed[15] + "\"", site.shape.area);
  }
}

// A radius a refusal names for one point, where each row has its own, typed
// into the point editor as named (a hair above where it names a least
// radius): the point's row is clicked, the editor opened and its radius
// field typed, and Build Cable builds the section's area times the
// centreline. At round, flat and bare sites, in millimetres and inches: a
// point's radius too tight for the section (the flat one bent the hard
// way), none at all, and one too wide for its segments.
TEST_F(AdviceFollowed, PointRadiusAdviceTypedInThePointEditorBuilds) {
  struct Case {
    const char* site;
    bool inches;
    const char* path;   // the session's start, up to its points
    const char* given;  // the radius typed for point 3 in the point editor
    const char* named;  // what the advice names
  };
  const Case cases[] = {
      {"round", false, "rigid_cable \"/e1\" 0,0,0 100,0,0 100,100,0 200,100,0", "2",
       "make the radius of point 3 (in the point editor) larger than 3"},
      {"round", false, "rigid_cable \"/e2\" 0,0,0 100,0,0 100,100,0 200,100,0", "0",
       "give point 3 a radius (in the point editor) larger than 3"},
      {"round", false, "rigid_cable \"/e3\" 0,0,0 100,0,0 100,100,0 200,100,0", "200",
       "the radius of point 3 (in the point editor) at most 40"},
      {"round", true, "rigid_cable \"/e4\" 0,0,0 4,0,0 4,4,0 8,4,0", "0.1",
       "make the radius of point 3 (in the point editor) larger than 0.1181102363"},
      {"round", true, "rigid_cable \"/e5\" 0,0,0 4,0,0 4,4,0 8,4,0", "0",
       "give point 3 a radius (in the point editor) larger than 0.1181102363"},
      {"flat", false, "rigid_cable \"/e6\" :bend_rad 20 :shape_rot 90 0,0,0 100,0,0 100,100,0 200,100,0", "5",
       "make the radius of point 3 (in the point editor) larger than 10"},
      {"flat", true, "rigid_cable \"/e0\" :bend_rad 0.8 :shape_rot 90 0,0,0 4,0,0 4,4,0 8,4,0", "0.2",
       "make the radius of point 3 (in the point editor) larger than 0.3937007875"},
      {"flat", false, "rigid_cable \"/e7\" 0,0,0 100,0,0 100,100,0 200,100,0", "0",
       "give point 3 a radius (in the point editor) larger than 1"},
      {"bare", false, "rigid_cable \"/e8\" :bend_rad 20 0,0,0 100,0,0 100,100,0 200,100,0", "2",
       "make the radius of point 3 (in the point editor) larger than 2.5"},
      {"bare", true, "rigid_cable \"/e9\" :bend_rad 0.8 0,0,0 4,0,0 4,4,0 8,4,0", "8",
       "the radius of point 3 (in the point editor) at most"},
  };
  step(test::kSiteShapes);
  auto edit_point = [&](long long point, const std::string& radius) {
    step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + std::to_string(point - 1) + "))");
    host::dialogs::runtime().feed(":call_edit_point");
    EXPECT_EQ(run("(car (host-inq-curr-cmds))"), "\"RIGID_CABLE_EDIT_POINT\"");
    host::dialogs::runtime().feed(":bend_edit_rad " + radius);
    host::dialogs::runtime().feed(":accept_it");
    EXPECT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + (c.inches ? " (inches): " : ": ") + c.path + ", point 3 at " + c.given);
    const test::CableSite& site = test::cable_site(c.site);
    step(site.use);
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    host::dialogs::runtime().feed(c.path);
    host::dialogs::runtime().feed(":cable_points :enable-multi-rad");
    host::message_log().clear();
    edit_point(3, c.given);
    host::dialogs::runtime().feed(":build_cbl");
    ASSERT_FALSE(errors().empty()) << "no refusal";
    const std::string advice = advice_of(errors().back());
    EXPECT_NE(advice.find(c.named), std::string::npos) << errors().back();
    std::smatch m;
    static const std::regex way("(?:radius of point|give point) (\\d+) .*?(at most|larger than) ([0-9.]+)");
    ASSERT_TRUE(std::regex_search(advice, m, way)) << advice;
    host::message_log().clear();
    edit_point(std::stoll(m[1]), typed_radius(m[2], std::stod(m[3])));
    host::dialogs::runtime().feed(":build_cbl");
    EXPECT_TRUE(errors().empty()) << errors().front();
    expect_built(std::string("\"/e") + c.path[15] + "\"", site.shape.area);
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
      "at least 103 long, or the bend radius at most 7";
  const char* inch =
      "make the segment from point 1 to point 2 at least 4.1929133859 long and the segment from point 2 to "
      "point 3 at least 4.1929133859 long, or the bend radius at most 0.3070866141";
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

// The smaller size a refusal names for a bend too tight for the cable's,
// typed into the size field as named: it is weighed by its reach toward the
// bend's centre, so a flat size bent about its thin side is named though its
// width is more than the bend (and before, no size was), and the cable
// builds its section's area times the centreline, in millimetres and inches.
TEST_F(AdviceFollowed, SmallerSizeAdviceTypedInTheSizeFieldBuilds) {
  struct Case {
    const char* shape;
    int row;
    bool inches;
    const char* typed;  // the session up to the refusal
    const char* size;   // the size the advice names
  };
  const Case cases[] = {
      {"Flat", 2, false, "rigid_cable \"/z1\" :bend_rad 1.2 0,0,0 200,0,0 200,200,0 :build_cbl", "20 2"},
      {"Flat", 2, true, "rigid_cable \"/z2\" :bend_rad 0.05 0,0,0 8,0,0 8,8,0 :build_cbl", "0.7874015748 0.0787401575"},
      {"Flat", 2, false, "rigid_cable \"/z3\" :bend_rad 12 :shape_rot 90 0,0,0 200,0,0 200,200,0 :build_cbl", "20 2"},
      {"Round", 2, false, "rigid_cable \"/z4\" :bend_rad 3.5 0,0,0 200,0,0 200,200,0 :build_cbl", "6"},
  };
  step(test::kSiteShapes);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inches ? "inches: " : "mm: ") + c.typed);
    step("(kro-set-default-shape \"" + std::string(c.shape) + "\" " + std::to_string(c.row) + ")");
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    host::message_log().clear();
    host::dialogs::runtime().feed(c.typed);
    ASSERT_FALSE(errors().empty()) << "no refusal";
    const std::string advice = advice_of(errors().back());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(advice, m, std::regex("choose the smaller size ([0-9. ]+)$"))) << advice;
    EXPECT_EQ(m[1], c.size) << advice;
    host::message_log().clear();
    host::dialogs::runtime().feed(":cable_dia_vals \"" + m[1].str() + "\" :build_cbl");
    EXPECT_TRUE(errors().empty()) << errors().front();
    expect_built(std::string("\"/z") + c.typed[15] + "\"",
                 number("(cable-section-area (get-cable-var :current-shape-params))"));
  }
  step("(host-set-user-units :length :mm)");
}

// The curve dialogs' advice, followed by typing exactly what it names: a
// refused import's (pick other edges), a declined one's (pick them again),
// the merge's (delete the point that folds it, or the point after it where
// the bend beside it would not fit without it, then merge again), and that
// of rows taken that the build cannot take (the bend radius at most the one
// named, the curve made a straight segment through the import). Each at
// round, flat and bare sites where the shape takes the curve, in
// millimetres and inches: the cable builds, with the section's area times
// its centreline.
TEST_F(AdviceFollowed, CurveDialogAdviceTypedBuilds) {
  struct Typed {
    bool inches;
    // A length (mm), and a point (mm), as the person types them.
    std::string n(double mm) const {
      char t[64];
      std::snprintf(t, sizeof t, "%.10g", inches ? mm / 25.4 : mm);
      return t;
    }
    std::string p(double x, double y, double z) const { return n(x) + "," + n(y) + "," + n(z); }
    // A cable bent at 30 through the points, then the import of the edges
    // at the picks, ended by then.
    std::string imports(const std::vector<Xyz>& points, const std::vector<Xyz>& picks, const char* then) const {
      std::string typed = ":bend_rad " + n(30);
      for (const Xyz& q : points) typed += " " + p(q[0], q[1], q[2]);
      typed += " :call_import_points :import_curves";
      for (const Xyz& q : picks) typed += " pick " + p(q[0], q[1], q[2]);
      return typed + " " + then;
    }
  };
  struct Case {
    const char* what;
    bool splines;       // needs a shape that takes splines
    const char* parts;  // what is picked, in mm
    std::string (*session)(const Typed&);
    const char* advice;  // the last message's advice
    std::string (*follow)(const Typed&, const std::string& advice);
  };
  const Case cases[] = {
      {"an import whose path closes the cable's", false,
       "(list (wire \"back\" (list (line '(300 0 0) '(300 100 0)) (line '(300 100 0) '(0 0 0)))) "
       "(wire \"up\" (list (line '(300 0 0) '(300 0 300)))))",
       [](const Typed& t) {
         return t.imports({{0, 0, 0}, {300, 0, 0}}, {{300, 50, 0}, {150, 50, 0}}, ":accept");
       },
       "pick other edges or rows, or abort",
       [](const Typed& t, const std::string&) { return ":import_curves pick " + t.p(300, 0, 150) + " :accept"; }},
      {"an import answered no", false,
       "(list (wire \"near\" (list (line '(300 0 0) '(300 70 0)) (line '(300 70 0) '(400 70 0)))))",
       [](const Typed& t) {
         return t.imports({{0, 0, 0}, {300, 0, 0}}, {{300, 35, 0}, {350, 70, 0}}, ":accept :no");
       },
       "Pick the edges or rows again to be asked again, or abort",
       [](const Typed& t, const std::string&) {
         return ":import_curves pick " + t.p(300, 35, 0) + " pick " + t.p(350, 70, 0) + " :accept :yes";
       }},
      {"an import taken whose bends do not fit its short segment", false,
       "(list (wire \"short\" (list (line '(300 0 0) '(300 40 0)) (line '(300 40 0) '(400 40 0)))))",
       [](const Typed& t) {
         return t.imports({{0, 0, 0}, {300, 0, 0}}, {{300, 20, 0}, {350, 40, 0}}, ":accept :yes");
       },
       "make the segment from point 2 to point 3 at least",
       [](const Typed&, const std::string& advice) {
         std::smatch m;
         EXPECT_TRUE(std::regex_search(advice, m, std::regex("the bend radius at most ([0-9.]+)$"))) << advice;
         return ":bend_rad " + m[1].str();
       }},
      {"an import taken whose spline leaves the plane of its bend", true,
       "(list (spline-part \"sp\" '((300 300 0) (450 400 50) (600 300 0))) "
       "(wire \"on\" (list (line '(300 300 0) '(600 300 0)))))",
       [](const Typed& t) {
         return t.imports({{0, 0, 0}, {300, 0, 0}, {300, 300, 0}}, {{450, 400, 50}}, ":accept");
       },
       "put the curve's points near point 3 in the plane of its two segments, or make the curve next to point 3 a "
       "straight segment",
       [](const Typed& t, const std::string&) {
         return ":call_import_points :start_row 4 :end_row 4 :replace_mode :import_curves pick " + t.p(450, 300, 0) +
                " :accept";
       }},
      {"a merge that folds back at a point", true, "nil",
       [](const Typed& t) {
         return ":check_rules :off :bend_rad " + t.n(30) + " " + t.p(0, 0, 0) + " " + t.p(100, 0, 0) + " " +
                t.p(-10, 0, 0) + " :call_merge_points :start_row 1 :end_row 3 :accept";
       },
       "move or delete that point, then merge again",
       [](const Typed& t, const std::string&) {
         // Point 2 chosen in the points table, picked and deleted in the
         // point editor.
         return ":abort\n(set-point-selection-rows '(1))\n:call_edit_point :delete_mode :point_sel pick " +
                t.p(100, 0, 0) + " :accept_it\n:call_merge_points :start_row 1 :end_row 2 :accept";
       }},
      {"a merge that folds back at a corner whose bend would not fit without it", true, "nil",
       [](const Typed& t) {
         return ":check_rules :off :bend_rad " + t.n(30) + " " + t.p(0, 0, 0) + " " + t.p(100, 0, 0) + " " +
                t.p(100, 50, 0) + " " + t.p(100, -20, 0) + " :call_merge_points :start_row 1 :end_row 4 :accept";
       },
       "delete point 4 (",
       [](const Typed&, const std::string& advice) {
         // The point named chosen in the points table, picked where the
         // advice says it is and deleted in the point editor.
         std::smatch m;
         EXPECT_TRUE(std::regex_search(advice, m, std::regex("delete point ([0-9]+) \\(([^)]*)\\)"))) << advice;
         return ":abort\n(set-point-selection-rows '(" + std::to_string(std::stoi(m[1].str()) - 1) +
                "))\n:call_edit_point :delete_mode :point_sel pick " + m[2].str() +
                " :accept_it\n:call_merge_points :start_row 1 :end_row 3 :accept";
       }},
  };
  step(test::kSiteShapes);
  int n = 0;
  for (const test::CableSite& site : test::kCableSites)
    for (const bool inches : {false, true})
      for (const Case& c : cases) {
        if (c.splines && std::string(site.name) == "flat") continue;  // a flat cable takes no splines
        SCOPED_TRACE(std::string(c.what) + " at the " + site.name + " site" + (inches ? " in inches" : ""));
        const Typed t{inches};
        step(site.use);
        step(inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
        const std::string parts = run("(mapcar #'host-inq-obj-pathname " + std::string(c.parts) + ")");
        const std::string name = "\"/v" + std::to_string(++n) + "\"";
        host::message_log().clear();
        host::dialogs::runtime().feed("rigid_cable " + name + " " + c.session(t));
        ASSERT_FALSE(errors().empty()) << "no advice";
        const std::string advice = advice_of(errors().back());
        EXPECT_NE(errors().back().find(c.advice), std::string::npos) << errors().back();
        host::message_log().clear();
        // Typed line by line; a form stands for a click in the points table.
        std::string follow = c.follow(t, advice) + "\n:build_cbl\n";
        for (std::size_t at; (at = follow.find('\n')) != std::string::npos; follow.erase(0, at + 1)) {
          const std::string line = follow.substr(0, at);
          if (line.starts_with("("))
            step(line);
          else
            host::dialogs::runtime().feed(line);
        }
        EXPECT_TRUE(errors().empty()) << errors().front();
        EXPECT_EQ(host::dialogs::runtime().running_names(), std::vector<std::string>{"RIGID_CABLE"});
        EXPECT_NEAR(number("(host-inq-part-volume " + name + ")") / (site.shape.area * number("(centreline)")), 1.0,
                    1e-6);
        host::dialogs::runtime().feed("complete");
        host::dialogs::runtime().reset();
        step("(progn (mapc (lambda (p) (delete_3d (host-pathname-to-obj p))) '" + parts + ") t)");
      }
}

// Two corners too near each other for the radius, the second corner's
// outgoing segment short too: OK's refusal names the segment lengths to
// make. Followed exactly as typed (the middle segment made as long as
// named, the points after it moved along), the cable must build, in
// millimetres and inches: the advice must name every segment the two bends
// need, as the preview's message for the second corner does.
TEST_F(AdviceFollowed, SegmentLengthAdviceAtOkForTwoNearCornersBuilds) {
  struct Case {
    bool inches;
    const char* typed;  // the session up to OK
    double x2, y3, x4;  // the path 0,0,0  x2,0,0  x2,y3,0  x4,y3,0 (typed units)
    double area;
  };
  const Case cases[] = {
      {false, "rigid_cable \"/k1\" :bend_rad 200 0,0,0 250,0,0 250,100,0 400,100,0", 250, 100, 400, M_PI * 9},
      {true, "rigid_cable \"/k2\" :bend_rad 8 0,0,0 10,0,0 10,4,0 16,4,0", 10, 4, 16, M_PI * 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    step(c.inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    host::dialogs::runtime().feed(c.typed);
    host::message_log().clear();
    host::dialogs::runtime().feed("complete");
    ASSERT_FALSE(errors().empty()) << "OK built a path whose bends do not fit";
    const std::string refusal = errors().back();
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(refusal, m, std::regex("make the segment from point 2 to point 3 at least ([0-9.]+) long")))
        << refusal;
    const double y3 = std::stod(m[1]);
    // The advice's lengths typed: segment 2-3 as long as named, segment 3-4
    // as long as named where the advice names it, else as it was.
    double x4 = c.x4;
    if (std::regex_search(refusal, m, std::regex("the segment from point 3 to point 4 at least ([0-9.]+) long")))
      x4 = c.x2 + std::stod(m[1]);
    host::dialogs::runtime().feed("cancel");
    host::dialogs::runtime().reset();
    char typed[256];
    std::snprintf(typed, sizeof typed, "%s 0,0,0 %.17g,0,0 %.17g,%.17g,0 %.17g,%.17g,0",
                  std::string(c.typed).substr(0, std::string(c.typed).find(" 0,0,0")).c_str(), c.x2, c.x2, y3, x4, y3);
    host::message_log().clear();
    host::dialogs::runtime().feed(typed);
    host::dialogs::runtime().feed(":build_cbl");
    EXPECT_TRUE(errors().empty()) << "the advice followed is refused: " << errors().front() << "\n(advice: " << refusal
                                  << ")";
    if (errors().empty()) expect_built(std::string(c.typed).substr(12, 5), c.area);
    host::dialogs::runtime().feed("cancel");
    host::dialogs::runtime().reset();
  }
}

}  // namespace
