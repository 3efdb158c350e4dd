// Advice a refusal of the dialogs names, typed exactly as named into the
// field it names (the bend radius, a point's radius in the point editor, the
// size, the curve dialogs' rows, the segment lengths at OK): the field takes
// it, and the cable builds its section's area times the centreline.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/build/advice_session.h"
#include "tests/support/cable_sites.h"
#include "tests/support/point_lists.h"
#include "tests/support/typed_numbers.h"

namespace {

using test::advice_of;
using test::typed_radius;
using Xyz = std::array<double, 3>;

class AdviceTyped : public test::AdviceSession {};

// The radius a refusal of the main dialog names, typed into the bend radius
// field exactly as named (a hair above where it names a least radius): the
// field takes it, Build Cable builds the section's area times the
// centreline. At round, flat and bare sites, in millimetres and inches: the
// field's own rules (the minimum straight distance, the narrowest section)
// and the section's reach toward the bend's centre (a flat cable bent the
// hard way) all kept.
TEST_F(AdviceTyped, RadiusAdviceTypedInTheFieldBuilds) {
  struct Case {
    const char* site;
    bool inches;
    const char* typed;  // the session up to the refusal
    const char* named;  // the radius the advice names
  };
  const Case cases[] = {
      {"round", false, "rigid_cable \"/n1\" :bend_rad 200 0,0,0 250,0,0 250,60,0", "at most 30"},
      {"round", true, "rigid_cable \"/n2\" :bend_rad 8 0,0,0 10,0,0 10,2.4,0", "at most 1.2188976771"},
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
TEST_F(AdviceTyped, PointRadiusAdviceTypedInThePointEditorBuilds) {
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
      // Among bends of the cable's radius, the point's own limit is its own.
      {"round", false,
       "rigid_cable \"/ea\" :check_rules :off :bend_rad 10 0,0,0 200,0,0 200,150,0 400,150,0 400,190,0 600,190,0",
       "200", "the radius of point 3 (in the point editor) at most 140.0001"},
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

// The smaller size a refusal names for a bend too tight for the cable's,
// typed into the size field as named: it is weighed by its reach toward the
// bend's centre, so a flat size bent about its thin side is named though its
// width is more than the bend (and before, no size was), and the cable
// builds its section's area times the centreline, in millimetres and inches.
TEST_F(AdviceTyped, SmallerSizeAdviceTypedInTheSizeFieldBuilds) {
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
TEST_F(AdviceTyped, CurveDialogAdviceTypedBuilds) {
  struct Typed : test::TypedLengths {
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
TEST_F(AdviceTyped, SegmentLengthAdviceAtOkForTwoNearCornersBuilds) {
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
