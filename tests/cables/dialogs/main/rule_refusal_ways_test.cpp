// A bend radius limit named is the limit of everything a build checks: at
// each door (the bend radius field the design rules refuse, Build, and a
// caller's build) the radius named builds typed
// as printed, one last printed place above it is refused, and no radius
// tried above it builds; the rules' switch is named only where the radius
// typed builds with the rules off. A refused radius leaves Build naming the
// cause and limit it named before.
#include <gtest/gtest.h>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/dialogs/main/main_dialog_fixture.h"
#include "tests/support/curve_parts.h"

namespace {

using host::dialogs::runtime;

// (built-volume name): the volume of the part of that name, 0 where none.
constexpr const char* kHelpers = R"LISP(
(defun built-volume (name)
  (let ((part (host-pathname-to-obj name)))
    (if part (host-inq-part-volume part) 0)))
)LISP";

class RuleRefusalWays : public test::MainDialog {
 protected:
  void SetUp() override {
    load_helpers(test::kBuildAlong);
    load_helpers(kHelpers);
    step("(kro-set-check-design-rules t)");
    step("(kro-set-check-design-rules t :user t)");
  }
  void TearDown() override {
    runtime().reset();
    step("(host-set-user-units :length :mm)");
    MainDialog::TearDown();
  }
  // Every error and warning the last input gave, one a line.
  static std::string told() {
    std::string all;
    for (const host::Message& m : host::message_log().entries())
      if (m.kind == host::MessageKind::error || m.kind == host::MessageKind::warning) all += m.text + "\n";
    return all;
  }
  // A line typed as a person types it: what it was told.
  static std::string typed(const std::string& line) {
    host::message_log().clear();
    runtime().feed(line);
    return told();
  }
  // The ways on the last input's messages hold, as the inputs each types.
  static std::vector<std::vector<std::string>> held_ways() {
    std::vector<std::vector<std::string>> ways;
    for (const host::Message& m : host::message_log().entries())
      for (const host::WayOn& w : m.ways) ways.push_back(w.inputs());
    return ways;
  }
  // A way's inputs typed one by one: what they were told.
  static std::string followed(const std::vector<std::string>& inputs) {
    host::message_log().clear();
    for (const std::string& input : inputs) runtime().feed(input);
    return told();
  }
  // Whether the dialog takes the radius and Build builds the cable at it.
  static bool dialog_builds(const std::string& radius) {
    return typed(":bend_rad " + radius).empty() && typed(":build_cbl").empty();
  }
};

// The radius named "at most" in a refusal, as printed; "" where none is.
std::string named_limit(const std::string& refusal) {
  static const std::regex at_most("radius (?:of )?at most ([0-9.]+)");
  std::smatch m;
  return std::regex_search(refusal, m, at_most) ? m[1].str() : std::string();
}

// One last printed place above a limit as printed.
std::string place_above(const std::string& limit) {
  const std::size_t dot = limit.find('.');
  const int places = dot == std::string::npos ? 0 : static_cast<int>(limit.size() - dot - 1);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, std::stod(limit) + std::pow(10.0, -places));
  return text;
}

std::string radius_text(double r) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", r);
  return text;
}

// The limit builds as printed, one place above it does not, nor do a few
// radii between it and the radius refused.
void expect_the_limit(const std::string& limit, double refused, const std::function<bool(const std::string&)>& builds,
                      const std::string& door) {
  SCOPED_TRACE(door + ", at most " + limit);
  EXPECT_TRUE(builds(limit)) << "the limit named does not build";
  EXPECT_FALSE(builds(place_above(limit))) << "one place above the limit builds";
  const double above = std::stod(place_above(limit));
  for (int k = 1; k <= 3; ++k) {
    const double r = above + (refused - above) * k / 4;
    EXPECT_FALSE(builds(radius_text(r))) << "a radius above the limit builds: " << r;
  }
}

gp_XYZ along(double heading, double climb) {
  return gp_XYZ(std::cos(heading) * std::cos(climb), std::sin(heading) * std::cos(climb), std::sin(climb));
}

std::string xyz(const gp_XYZ& p) {
  char text[128];
  std::snprintf(text, sizeof text, "(%.6f %.6f %.6f)", p.X(), p.Y(), p.Z());
  return text;
}

struct RandomPath {
  std::string what, rows;
  const char* uid;
  int size_row;
  double angle;
};

// Random paths: straight segments 60 to 200 long turning 30 to 150 degrees,
// planar or climbing into space, half with an arc or a spline between two
// of their straights; round, and flat at a random profile angle.
std::vector<RandomPath> random_paths(int count) {
  std::mt19937 rng(105);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
  std::vector<RandomPath> paths;
  for (int k = 0; k < count; ++k) {
    const bool spatial = k % 2 == 1, flat = k % 3 == 2, curve = k % 4 >= 2, spline = k % 4 == 3;
    std::vector<std::string> rows{xyz(gp_XYZ(0, 0, 0))};
    gp_XYZ at(0, 0, 0);
    double heading = 0, climb = 0;
    const int straights = 3 + k % 2;
    for (int s = 0; s < straights; ++s) {
      at += along(heading, climb) * between(60, 200);
      rows.push_back(xyz(at));
      const double turn = (unit(rng) < 0.5 ? -1 : 1) * between(30, 150) * M_PI / 180;
      if (curve && s == 1) {
        // A curve turning on from here: its middle and end on a circle of
        // radius 40 to 80 (a spline a hair off it).
        const double r = between(40, 80), sweep = between(40, 100) * M_PI / 180, side = turn < 0 ? -1 : 1;
        const gp_XYZ centre = at + along(heading + side * M_PI / 2, 0) * r;
        const auto on = [&](double a, double bulge) {
          return centre + along(heading - side * M_PI / 2 + side * a, 0) * (r * (1 + bulge));
        };
        const gp_XYZ end = on(sweep, 0);
        rows.push_back(spline ? "(:spline (" + xyz(on(sweep / 3, 0.02)) + " " + xyz(on(2 * sweep / 3, -0.02)) + ") " +
                                    xyz(end) + ")"
                              : "(:arc " + xyz(on(sweep / 2, 0)) + " " + xyz(end) + ")");
        at = end;
        heading += side * sweep;
      }
      heading += turn;
      if (spatial) climb = between(-0.6, 0.6);
    }
    std::string all = "(";
    for (const std::string& r : rows) all += r + " ";
    all.back() = ')';
    char what[128];
    std::snprintf(what, sizeof what, "%s %s %s", spatial ? "spatial" : "planar",
                  spline ? "spline" : (curve ? "arc" : "straight"), flat ? "flat" : "round");
    paths.push_back({what, all, flat ? "Flat" : "Round", flat ? 0 : 1, flat ? between(0, M_PI) : 0});
  }
  return paths;
}

// At each door, every limit named is proven: the bend radius field the
// design rules refuse (and its switch named only where the radius typed
// builds with the rules off), Build with the rules off, and a caller's
// build; the issue's paths first, then random ones.
TEST_F(RuleRefusalWays, EveryLimitNamedAtEachDoorBuildsAndNoWiderRadiusDoes) {
  std::vector<RandomPath> paths = {
      {"a Z whose middle segment takes two bends", "((0 0 0) (100 0 0) (100 100 0) (200 100 0))", "Round", 1, 0},
      {"a line, a spline and a line", "((0 0 0) (100 0 0) (:spline ((150 30 0)) (200 0 0)) (200 150 0))", "Round", 1,
       0},
      {"a flat Z", "((0 0 0) (100 0 0) (100 100 0) (200 100 0))", "Flat", 0, M_PI / 2},
  };
  for (RandomPath& p : random_paths(8)) paths.push_back(p);
  int n = 0, limits = 0;
  for (const RandomPath& path : paths) {
    SCOPED_TRACE(path.what + ": " + path.rows);
    char angle[32];
    std::snprintf(angle, sizeof angle, "%.17g", path.angle);
    const auto caller_builds = [&](const std::string& radius) {
      const std::string name = "\"/p" + std::to_string(n++) + "\"";
      host::message_log().clear();
      const bool built = run("(build-along " + name + " '" + path.rows + " " + radius + " \"" + path.uid + "\" " +
                             std::to_string(path.size_row) + " " + angle + ")") != "NIL";
      return built && told().empty();
    };
    const std::string name = "/p" + std::to_string(n);
    // A random path that passes through itself builds at no radius.
    if (!caller_builds("8")) {
      EXPECT_GE(&path - paths.data(), 3) << told();
      continue;
    }
    const auto open = [&] {
      runtime().reset();
      root_current();
      runtime().feed("rigid_cable :cable_part \"" + name + "\"");
      host::message_log().clear();
    };
    const double refused = 300;
    // Beside a curve the limits Build and the preview name are the bend
    // advice's, not tried here: only the field's own, where the rules
    // refuse the radius.
    const bool straight = path.rows.find(':') == std::string::npos;
    // The bend radius field with the rules on.
    open();
    const std::string refusal = typed(":bend_rad 300");
    ASSERT_NE(refusal, "") << "300 was taken";
    const bool by_rules = refusal.find("was not taken") != std::string::npos;
    if (const std::string limit = named_limit(refusal); !limit.empty() && (straight || by_rules)) {
      ++limits;
      expect_the_limit(limit, refused, dialog_builds, "the bend radius field: " + refusal);
    }
    if (refusal.find(":check_rules :off") != std::string::npos) {
      open();
      typed(":bend_rad 300");
      EXPECT_EQ(typed(":check_rules :off"), "");
      EXPECT_TRUE(dialog_builds("300")) << "the switch named does not build 300: " << refusal;
    }
    runtime().reset();
    if (!straight) continue;
    // Build with the rules off.
    open();
    typed(":check_rules :off");
    typed(":bend_rad 300");
    if (const std::string build = typed(":build_cbl"); !build.empty()) {
      if (const std::string limit = named_limit(build); !limit.empty()) {
        ++limits;
        expect_the_limit(limit, refused, dialog_builds, "Build: " + build);
      }
    }
    runtime().reset();
    // A caller's build, with the rules on: it checks none.
    if (!caller_builds("300")) {
      const std::string build = told();
      if (const std::string limit = named_limit(build); !limit.empty()) {
        ++limits;
        expect_the_limit(limit, refused, caller_builds, "a caller's build: " + build);
      }
    }
  }
  EXPECT_GE(limits, 10);
}

// One place of the writer's last above a radius as printed: the tenth after
// the point (the fifteenth significant digit where that comes first).
std::string writers_place_above(const std::string& limit) {
  const double value = std::stod(limit);
  const int whole = value >= 1 ? static_cast<int>(std::floor(std::log10(value))) + 1 : 1;
  const int places = std::min(10, 15 - whole);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, value + std::pow(10.0, -places));
  return text;
}

// Random paths of three or four points, every segment straight: at a right
// angle or turning obliquely, planar or climbing into space, round or flat,
// in mm or in inches, the design rules on or off. The limit the bend's words
// name, typed as printed, builds at each door that names it (the points and
// radius typed, Build, a caller's build; with the rules off, the radius typed
// once the points are in, and OK), and one place of the writer's last above
// it is refused there.
TEST_F(RuleRefusalWays, ABendsLimitBetweenStraightSegmentsIsTheLastPlaceThatBuilds) {
  std::mt19937 rng(1051);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
  // The bend's words' limit, not the rules' field's (told to their own places).
  static const std::regex bends("the bend radius at most ([0-9.]+)");
  int n = 0, limits = 0;
  // Then a corner whose legs, typed, are as long within a hair (105 and
  // 105.00000005): the fillet takes the longer whole. Then two corners
  // refused at one radius, each at a limit of its own, the rules off and on:
  // the limit named is the whole path's. Then a path whose first segment
  // crosses its third (near 1.586,0,-2): every bend fits at the radius the
  // segments allow, and the cable passes through itself there, so no radius
  // is named at any door, and the words name the stretches that meet. Then
  // a U whose legs lie a hair wider apart than the cable: laid at the limit
  // they come near, and the limit named builds. Then random paths that curl
  // back across themselves, a little above or below their first legs: a
  // limit named builds, whether or not the path comes near itself there.
  // Last, a Z whose first bend takes the middle segment whole (the exact
  // fit), leaving the second none to round, in mm and in inches: the limit
  // named is the whole path's too.
  for (int k = 0; k < 21; ++k) {
    const bool last = k >= 8, two_corners = k == 9 || k == 10, crossing = k == 11, near_u = k == 12,
               tangled = k >= 13 && k < 19, whole_segment = k >= 19;
    const bool spatial = k % 2 == 1 && !last, flat = k % 4 == 2 && !last, inches = (k % 3 == 1 && !last) || k == 20,
               rules = k == 10 || (k % 4 == 3 && !last), square = k < 4;
    const double per = inches ? 25.4 : 1.0;
    std::vector<gp_XYZ> points{gp_XYZ(0, 0, 0)};
    double heading = 0, climb = 0;
    for (int s = 0; s < 2 + k % 2 && !last; ++s) {
      points.push_back(points.back() + along(heading, climb) * between(rules ? 60 : 20, 150));
      heading += (unit(rng) < 0.5 ? -1 : 1) * (square ? M_PI / 2 : between(30, 150) * M_PI / 180);
      if (spatial) climb = between(-0.6, 0.6);
    }
    if (last) points = {gp_XYZ(0, 0, 0), gp_XYZ(105, 0, 0), gp_XYZ(130.817144, 101.776594, 0)};
    if (two_corners)
      points = {gp_XYZ(0, 0, 0),     gp_XYZ(200, 0, 0),   gp_XYZ(200, 150, 0),
                gp_XYZ(400, 150, 0), gp_XYZ(400, 190, 0), gp_XYZ(600, 190, 0)};
    if (crossing)
      points = {gp_XYZ(0, 0, 0), gp_XYZ(69, 0, -87), gp_XYZ(69, 0, -2), gp_XYZ(-18, 0, -2), gp_XYZ(-18, -184, -2)};
    if (near_u) points = {gp_XYZ(0, 0, 0), gp_XYZ(100, 0, 0), gp_XYZ(100, 7, 0), gp_XYZ(0, 7, 0)};
    if (tangled) {
      points = {gp_XYZ(0, 0, 0)};
      for (int s = 0; s < 4; ++s, heading += between(100, 170) * M_PI / 180)
        points.push_back(points.back() + gp_XYZ(std::cos(heading), std::sin(heading), 0) * between(25, 80) +
                         gp_XYZ(0, 0, s == 1 ? between(-20, 20) : 0));
    }
    if (whole_segment) {
      const double side = inches ? 101.6 : 100;  // 4 inches, or 100 mm
      points = {gp_XYZ(0, 0, 0), gp_XYZ(side, 0, 0), gp_XYZ(side, side, 0), gp_XYZ(2 * side, side, 0)};
    }
    std::string typed_points, rows = "(";
    for (const gp_XYZ& p : points) {
      char text[160];
      std::snprintf(text, sizeof text, " %.6f,%.6f,%.6f", p.X() / per, p.Y() / per, p.Z() / per);
      typed_points += text;
      // The caller's rows, in mm: the points typed, read back.
      char row[160];
      std::snprintf(row, sizeof row, "(%.17g %.17g %.17g) ", std::stod(text + 1) * per,
                    std::stod(std::strchr(text, ',') + 1) * per, std::stod(std::strrchr(text, ',') + 1) * per);
      rows += row;
    }
    rows.back() = ')';
    const std::string what = std::string(spatial ? "spatial" : "planar") + (square ? " square" : " oblique") +
                             (flat ? " flat" : " round") + (inches ? " inches" : " mm") +
                             (rules ? " rules on" : " rules off") + ":" + typed_points;
    SCOPED_TRACE(what);
    step(inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    step(std::string("(kro-set-check-design-rules ") + (rules ? "t" : "nil") + " :user t)");
    step(flat ? "(kro-set-default-shape \"Flat\" 0)" : "(kro-set-default-shape \"Round\" 1)");
    // The dialog: the radius typed first, then the points, then Build.
    const auto dialog = [&](const std::string& radius, std::string* words) {
      runtime().reset();
      root_current();
      host::message_log().clear();
      const std::string name = "/s" + std::to_string(n++);
      std::string all = typed("rigid_cable :cable_part \"" + name + "\"" + (rules ? "" : " :check_rules :off") +
                              " :bend_rad " + radius);
      all += typed(typed_points);
      const std::string build = typed(":build_cbl");
      // A tangled path's first points name limits of their own: its words
      // are Build's.
      if (tangled) all.clear();
      all += build;
      // Where Build is refused for a path that passes through itself, OK too.
      if (crossing) all += typed("complete");
      if (words) *words = all;
      return all.empty() && number("(built-volume \"" + name + "\")") > 0;
    };
    const auto caller = [&](const std::string& radius, std::string* words) {
      runtime().reset();
      root_current();
      const std::string name = "\"/s" + std::to_string(n++) + "\"";
      host::message_log().clear();
      char mm[64];
      std::snprintf(mm, sizeof mm, "%.17g", std::stod(radius) * per);
      const bool built = run("(build-along " + name + " '" + rows + " " + mm + " \"" + (flat ? "Flat" : "Round") +
                             "\" " + (flat ? "0" : "1") + " 0)") != "NIL";
      if (words) *words = told();
      return built && told().empty();
    };
    // The points first, then the radius typed: what the radius field told.
    const auto radius_typed = [&](const std::string& radius, std::string* words) {
      runtime().reset();
      root_current();
      host::message_log().clear();
      const std::string name = "/s" + std::to_string(n++);
      typed("rigid_cable :cable_part \"" + name + "\" :check_rules :off" + typed_points);
      const std::string told = typed(":bend_rad " + radius);
      if (words) *words = told;
      return told.empty() && typed(":build_cbl").empty() && number("(built-volume \"" + name + "\")") > 0;
    };
    // The radius and the points typed, then OK.
    const auto ok = [&](const std::string& radius, std::string* words) {
      runtime().reset();
      root_current();
      host::message_log().clear();
      const std::string name = "/s" + std::to_string(n++);
      std::string all = typed("rigid_cable :cable_part \"" + name + "\" :check_rules :off :bend_rad " + radius);
      all += typed(typed_points);
      const std::string ended = typed("complete");
      // A tangled path's first points name limits of their own: its words
      // are OK's.
      if (tangled) all.clear();
      all += ended;
      if (words) *words = all;
      return all.empty() && number("(built-volume \"" + name + "\")") > 0;
    };
    using Door = std::function<bool(const std::string&, std::string*)>;
    std::vector<std::pair<const char*, Door>> doors{{"the dialog", dialog}, {"a caller's build", caller}};
    if (!rules) doors.insert(doors.end(), {{"the radius typed", radius_typed}, {"OK", ok}});
    for (const auto& [door, builds] : doors) {
      SCOPED_TRACE(door);
      std::string words;
      if (builds(whole_segment ? (inches ? "4" : "100") : two_corners ? "100" : inches ? "12" : "300", &words))
        continue;
      // The last named: the whole path's.
      std::string limit;
      for (std::sregex_iterator m(words.begin(), words.end(), bends), end; m != end; ++m) limit = (*m)[1].str();
      EXPECT_TRUE(!(two_corners || whole_segment) || !limit.empty()) << "no limit named: " << words;
      if (crossing) {
        // The path's words, not those of its first three points (which
        // build at the limit they name).
        std::istringstream lines(words);
        for (std::string line; std::getline(lines, line);)
          if (line.find("point 4") != std::string::npos) {
            EXPECT_EQ(named_limit(line), "") << line;
          }
        EXPECT_NE(words.find("would pass through itself where the stretch from point 1 to point 2 meets the stretch "
                             "from point 3 to point 4"),
                  std::string::npos)
            << words;
        // The radius the segments allow, as an earlier release named it.
        EXPECT_FALSE(builds("21.9629837876", nullptr));
        continue;
      }
      EXPECT_TRUE(!near_u || !limit.empty()) << "no limit named: " << words;
      if (whole_segment) {
        EXPECT_EQ(limit, inches ? "2.0000019685" : "50.00005") << words;
      }
      if (limit.empty()) continue;
      ++limits;
      EXPECT_TRUE(builds(limit, nullptr)) << "the limit named does not build: " << words;
      std::string above;
      EXPECT_FALSE(builds(writers_place_above(limit), &above))
          << "one place above the limit builds: " << writers_place_above(limit) << " after " << words;
    }
  }
  EXPECT_GE(limits, 8);
  step("(kro-set-check-design-rules t :user t)");
}

// A stretch that runs inside a wide bend only: at the largest radius the
// segments allow the cable passes through itself, but a smaller one keeps
// clear. The refusal names a radius that builds ("smaller, such as R"), the
// same at every door, and R builds typed as printed.
TEST_F(RuleRefusalWays, WhereTheSegmentsLimitPassesThroughItselfASmallerRadiusThatBuildsIsNamed) {
  const std::string points = " 0,0,0 100,0,0 100,100,0 200,100,0 200,100,200 83,17,200 83,17,-100";
  runtime().feed("rigid_cable \"/qd\" :check_rules :off" + points);
  const std::string refused = typed(":bend_rad 500");
  static const std::regex such_as("the bend radius smaller, such as ([0-9.]+)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(refused, m, such_as)) << refused;
  const std::string example = m[1];
  EXPECT_EQ(refused.find("at most"), std::string::npos) << refused;
  EXPECT_NE(typed(":build_cbl").find("such as " + example), std::string::npos);
  EXPECT_TRUE(dialog_builds(example));
  EXPECT_GT(number("(built-volume \"/qd\")"), 0);
  runtime().reset();
}

// A radius refused a little above the limit, or well above it, names the
// limit all the same: to four places where they part it from the radius
// typed, else to the writer's last place; it builds typed as printed, and
// one last printed place above it is refused.
TEST_F(RuleRefusalWays, ARadiusTypedJustAboveTheLimitNamesIt) {
  struct Case {
    bool flat;
    const char *radius, *limit, *above;
  };
  const Case cases[] = {
      {false, "36", "35", "35.0001"},
      {false, "35.0000006", "35.0000005", "35.0000005001"},
      {false, "37", "35", "35.0001"},
      {false, "55", "35.0000005", "35.0000005001"},
      {true, "13", "12.5", "12.5001"},
      {true, "12.51", "12.5", "12.5001"},
      {true, "12.5000006", "12.5000005", "12.5000005001"},
      {true, "20", "12.5", "12.5001"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flat ? "flat" : "round") + " at " + c.radius);
    step(c.flat ? "(kro-set-default-shape \"Flat\" 0)" : "(kro-set-default-shape \"Round\" 1)");
    runtime().reset();
    root_current();
    runtime().feed("rigid_cable \"/j" + std::to_string(n++) + "\"" +
                   (c.flat ? " :shape_rot 90 0,0,0 100,0,0 100,40,0 200,40,0" : " 0,0,0 100,0,0 100,100,0 200,100,0"));
    const std::string refusal = typed(std::string(":bend_rad ") + c.radius);
    const std::string limit = named_limit(refusal);
    EXPECT_EQ(limit, c.limit) << refusal;
    if (limit.empty()) continue;
    EXPECT_FALSE(dialog_builds(c.above));
    EXPECT_TRUE(dialog_builds(limit)) << refusal;
  }
  runtime().reset();
  step("(kro-set-default-shape \"Round\" 1)");
}

// A radius the design rules refuse leaves the cable as it was: Build names
// the cause and the limit it named before, and the limit builds (in mm and
// in inches).
TEST_F(RuleRefusalWays, ARefusedRadiusLeavesBuildNamingTheLimitThatBuilds) {
  for (const bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inches" : "mm");
    step(inches ? "(host-set-user-units :length :inch)" : "(host-set-user-units :length :mm)");
    const char* path =
        inches ? ":bend_rad 7.874 0,0,0 9.8425,0,0 9.8425,2.3622,0" : ":bend_rad 200 0,0,0 250,0,0 250,60,0";
    runtime().reset();
    root_current();
    host::message_log().clear();
    runtime().feed(std::string("rigid_cable \"/m1\" ") + path);
    const std::string before = typed(":build_cbl");
    ASSERT_NE(named_limit(before), "") << before;
    EXPECT_NE(typed(inches ? ":bend_rad 2.3622" : ":bend_rad 60"), "");
    const std::string after = typed(":build_cbl");
    EXPECT_EQ(after, before);
    const std::string limit = named_limit(after);
    EXPECT_TRUE(dialog_builds(limit)) << after;
    if (!inches) {
      EXPECT_EQ(limit, "30.000001");
      EXPECT_NEAR(number("(built-volume \"/m1\")"), 8400.98, 0.01);
    }
    runtime().reset();
    step("(let ((o (host-pathname-to-obj \"/m1\"))) (when o (delete_3d o)))");
  }
}

// The refusal of a radius the rules refuse, as a person reads it: the
// limit that builds, and the rules' switch only where the radius typed
// builds with the rules off.
TEST_F(RuleRefusalWays, TheWaysOnNamedAreThoseThatBuild) {
  const std::string rule = "The minimum straight distance between bends (30) has been violated at segment 1. ";
  runtime().feed("rigid_cable \"/d1\" 0,0,0 100,0,0 100,100,0 200,100,0");
  EXPECT_EQ(typed(":bend_rad 100"), rule +
                                        "The bend radius 100 was not taken: type a radius of at most 35 (the largest "
                                        "that keeps the design rules and builds here)\n");
  // Each way is held as the inputs its words name, and those are typed.
  using Ways = std::vector<std::vector<std::string>>;
  ASSERT_EQ(held_ways(), (Ways{{":bend_rad 35"}}));
  EXPECT_EQ(followed(held_ways()[0]), "");
  EXPECT_EQ(typed(":build_cbl"), "");
  EXPECT_NEAR(number("(built-volume \"/d1\")"), 7632.8188, 0.001);
  runtime().reset();
  // A row's own radius in the point editor: the bend at point 2 beside
  // point 3's of 30 on the middle segment 100 long keeps the straight of 30
  // up to 40 (a bend its segment has no room for leaves it whole, which the
  // rules pass).
  root_current();
  runtime().feed("rigid_cable \"/d2\" 0,0,0 100,0,0 100,100,0 200,100,0 :cable_points :enable-multi-rad");
  step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))");
  runtime().feed(":call_edit_point");
  const std::string row = typed(":bend_edit_rad 100");
  EXPECT_NE(row.find("The radius 100 of point 2 was not taken: type a radius of at most 40 (the largest that keeps "
                     "the design rules and builds here)\n"),
            std::string::npos)
      << row;
  ASSERT_EQ(held_ways(), (Ways{{":bend_edit_rad 40"}}));
  EXPECT_NE(typed(":bend_edit_rad 40.0001"), "");
  EXPECT_EQ(followed({":bend_edit_rad 40", ":accept_it"}), "");
  EXPECT_EQ(typed(":build_cbl"), "");
  runtime().reset();
  // Where the radius typed builds with the rules off, the switch is named.
  root_current();
  runtime().feed("rigid_cable \"/l1\" 0,0,0 200,0,0 200,200,0");
  EXPECT_EQ(typed(":bend_rad 180"),
            rule +
                "The bend radius 180 was not taken: type a radius of at most 170 (the largest that keeps the "
                "design rules and builds here), or :check_rules :off to stop checking the design rules, then "
                ":bend_rad 180\n");
  ASSERT_EQ(held_ways(), (Ways{{":bend_rad 170"}, {":check_rules :off", ":bend_rad 180"}}));
  EXPECT_EQ(followed(held_ways()[1]), "");
  EXPECT_EQ(typed(":build_cbl"), "");
  runtime().reset();
  // A caller's build checks no design rule, whether they are on or off: on
  // 0,0,0 100,0,0 100,100,0 at 120 it takes segments 120 long, or a radius
  // of at most 100.0001 (as the dialog names with the rules off: the fillet
  // takes a segment within the path's fit tolerance of what it needs), which
  // builds typed as printed, where one last place above it does not.
  int callers = 0;
  for (const bool rules : {true, false}) {
    SCOPED_TRACE(rules ? "rules on" : "rules off");
    step(std::string("(kro-set-check-design-rules ") + (rules ? "t" : "nil") + " :user t)");
    const auto call = [&](const char* radius) {
      step("(init-cable-vars)");
      step(
          "(update-table-with-points-rad-list (list (list (pt 0 0 0) 120 :line) (list (pt 100 0 0) 120 :line) "
          "(list (pt 100 100 0) 120 :line)))");
      step("(kro-update-cable-feedback)");
      host::message_log().clear();
      const std::string name = "/c" + std::to_string(++callers);
      run("(kro-build-rigid-cable \"" + name +
          "\" :wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid \"Round\" :params "
          "(get-cable-var :current-shape-params) :bend-rad " +
          radius + "))");
      return told();
    };
    const std::string refused = call("120");
    EXPECT_NE(refused.find("make the segment from point 1 to point 2 at least 120 long and the segment from point 2 "
                           "to point 3 at least 120 long, or the bend radius at most 100.0001\n"),
              std::string::npos)
        << refused;
    EXPECT_EQ(call("100.0001"), "");
    EXPECT_NE(call("100.0001000001"), "");
  }
  step("(kro-set-check-design-rules t :user t)");
}

}  // namespace
