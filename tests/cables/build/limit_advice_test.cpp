// A limit a refusal names is never shown on its wrong side: a least value
// rounded up, a most value rounded down, in mm and in inches. Each advice
// is followed as a person would, typing the value shown (a last place of
// the writer's beyond it where the limit is strict; sizes whose half is no
// short decimal among them), and the cable then builds: the build's
// advice, the bend radius field's, the path preview's own while the points
// are typed, and the preview's after a curve dialog (a merge, an import of
// an arc drawn in the model, one tighter than the bend or too short for it)
// put a curve in the path, at every radius typed beside the arc.
// The working extent is named once, in the session's unit.
#include <gtest/gtest.h>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/curve_parts.h"
#include "tests/support/modules.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun built-volume (name)
  (let ((part (host-pathname-to-obj name)))
    (if part (host-inq-part-volume part) 0)))
;; A quarter circle of radius 20 in a wire part of the root, from 100,0,0
;; turning on the way a path along x turns there to go along y: a bend of
;; radius r at that corner fits beside it only up to 20 cos^2(45 deg) = 10.
(defun advice-arc ()
  (elan::current_part (host-pathname-to-obj "/"))
  (unless (host-pathname-to-obj "/advice-arc")
    (create_part :name "advice-arc")
    (elan-ui::3dcv-update-part
     (sel_item-item (host-pathname-to-obj "/advice-arc"))
     (list (k2::edge-from-cv3-and-param
            (geo::circle :center (make-gpnt3d :x 80 :y 0 :z 0) :axis (make-gpnt3d :x 0 :y 0 :z 1) :radius 20
                         :start-axis (make-gpnt3d :x 1 :y 0 :z 0))
            0 (/ pi 2)))))
  :made)
;; An arc of radius 200 from 100,100,0 turning by 0.05 (10 long), on the way a
;; path along x turns there to go along y: a bend there needs more of it
;; than it has from a radius of about 9.5 on.
(defun short-arc ()
  (elan::current_part (host-pathname-to-obj "/"))
  (unless (host-pathname-to-obj "/short-arc")
    (create_part :name "short-arc")
    (elan-ui::3dcv-update-part
     (sel_item-item (host-pathname-to-obj "/short-arc"))
     (list (k2::edge-from-cv3-and-param
            (geo::circle :center (make-gpnt3d :x -100 :y 100 :z 0) :axis (make-gpnt3d :x 0 :y 0 :z 1) :radius 200
                         :start-axis (make-gpnt3d :x 1 :y 0 :z 0))
            0 0.05))))
  :made)
;; A part holding the kernel's spline through the points ((x y z) ...), to import.
(defun spline-to-import (name points)
  (elan::current_part (host-pathname-to-obj "/"))
  (unless (host-pathname-to-obj (concatenate 'string "/" name))
    (create_part :name name)
    (elan::add_body_to_part (sel_item-item (host-pathname-to-obj (concatenate 'string "/" name)))
                            (k2::make-body-from-cvs
                             (list (geo::bspline-cv-by-interpolation
                                    :order 4 :pos (mapcar (lambda (p) (apply #'pt p)) points))))))
  :made)
;; A caller's cable of catalog row `row` of shape uid, turned by angle, along
;; a points-rad list as the dialog holds it, every bend at rad.
(defvar *whole-rows* nil)
(defun build-rows (name rows rad uid row angle)
  (init-cable-vars)
  (set-cable-var :bend_rad rad)
  (update-table-with-points-rad-list (mapcar (lambda (r) (list* (car r) rad (cddr r))) rows))
  (kro-update-cable-feedback)
  (kro-build-rigid-cable name :shape-params (list :uid uid :angle angle :bend-rad rad
                                                  :params (host-read-logical-table-row uid :row row :units :internal))))
)LISP";

struct Boundary;
struct CurvedPath;

class LimitAdvice : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    // The import of the curve dialog takes edges through the tools plug-in.
    if (!host::loaded_module("mirt_tools")) test::load_module("mirt_tools");
    load(test::kBuildAlong);
    load(kHelpers);
  }
  void TearDown() override {
    runtime().reset();
    step("(host-set-user-units :length :mm)");
  }
  static std::string told() {
    std::string all;
    for (const host::Message& m : host::message_log().entries())
      if (m.kind == host::MessageKind::error || m.kind == host::MessageKind::warning) all += m.text + "\n";
    return all;
  }
  static std::string replaced(std::string text, const std::string& key, const std::string& by) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + by.size()))
      text.replace(at, key.size(), by);
    return text;
  }
  void expect_boundaries_named(const char* unit, const std::vector<Boundary>& cases);
  // Whether the caller's build along PATH at RADIUS under NAME builds with
  // nothing told.
  static bool built_along(const std::string& name, const CurvedPath& path, const std::string& radius);
};

struct Advice {
  const char* what;
  const char* unit;          // the session's length unit
  const char* typed;         // refused (NAME: the cable's name)
  const char* from;          // words of the refusal that tell whose it is
  const char* limit;         // the advice, its limit captured
  int beyond;                // the limit itself is refused: a last place above it (1) or below it (-1) is typed
  const char* follow;        // the advice followed (LIMIT: the value typed); from ":" in the same run
  const char* setup = "";    // typed first, its messages passed over (NAME: the cable's name)
  const char* model = "";    // Lisp run before anything is typed: what the case picks in the model
  const char* unnamed = "";  // words the refusal does not hold: a way out that would not build
};

// Points 2.8 apart bent at 2.9: the segments are too short for the bend, and
// the bend is too tight for the round cable of 6 (its section reaches 3).
// A spline turning down to a radius of about 25 beside the bend at its end
// once the points between are merged into it: a bend of 400 (mm or inches)
// touches it and the line after it nowhere near the point.
constexpr const char* kUnmerged =
    "rigid_cable NAME :check_rules :off :bend_rad 400 0,0,0 100,0,0 200,0,0 250,50,0 300,0,0 350,-40,0 360,-30,0 "
    "400,0,0 500,0,0";

const Advice kAdvice[] = {
    {"a bend too tight for the size, in mm", "mm", "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad 3 :build_cbl",
     "The cable cannot be built", "make the bend radius larger than ([0-9.e-]+)", 1,
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad LIMIT :build_cbl"},
    {"a bend too tight for the size, in inches", "inch",
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :cable_dia_vals \"0.3149606299\" :bend_rad 0.1 :build_cbl",
     "The cable cannot be built", "make the bend radius larger than ([0-9.e-]+)", 1,
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :cable_dia_vals \"0.3149606299\" :bend_rad LIMIT :build_cbl"},
    {"a bend too tight for a size whose half is no short decimal, in mm", "mm",
     "rigid_cable NAME :check_rules :off :cable_dia_vals \"7.999984\" 0,0,0 100,0,0 100,100,0 :bend_rad 3 :build_cbl",
     "The cable cannot be built", "make the bend radius larger than ([0-9.e-]+)", 1,
     "rigid_cable NAME :check_rules :off :cable_dia_vals \"7.999984\" 0,0,0 100,0,0 100,100,0 :bend_rad LIMIT "
     ":build_cbl"},
    {"a bend too tight for a size whose half is no short decimal, in inches", "inch",
     "rigid_cable NAME :check_rules :off :cable_dia_vals \"0.3149599\" 0,0,0 4,0,0 4,4,0 :bend_rad 0.1 :build_cbl",
     "The cable cannot be built", "make the bend radius larger than ([0-9.e-]+)", 1,
     "rigid_cable NAME :check_rules :off :cable_dia_vals \"0.3149599\" 0,0,0 4,0,0 4,4,0 :bend_rad LIMIT :build_cbl"},
    {"a bend radius below the narrowest section, in mm", "mm", "rigid_cable NAME 0,0,0 100,0,0 :bend_rad 0.0005",
     "The bend radius must be", "or at least ([0-9.e-]+) mm", 0,
     "rigid_cable NAME 0,0,0 100,0,0 :bend_rad LIMIT :build_cbl"},
    {"a bend radius below the narrowest section, in inches", "inch", "rigid_cable NAME 0,0,0 4,0,0 :bend_rad 0.00001",
     "The bend radius must be", "or at least ([0-9.e-]+) in", 0,
     "rigid_cable NAME 0,0,0 4,0,0 :bend_rad LIMIT :build_cbl"},
    {"the preview's bend too tight for the size, in mm", "mm",
     "rigid_cable NAME :check_rules :off :bend_rad 2.9 0,0,0 2.8,0,0 2.8,2.8,0",
     "Segment too small or radius is too large at point 2",
     "make the segment from point 1 to point 2 at least ([0-9.e-]+) long and the segment from point 2 to point 3 at "
     "least \\1 long, then set the bend radius to \\1,",
     0, "rigid_cable NAME :check_rules :off :bend_rad LIMIT 0,0,0 LIMIT,0,0 LIMIT,LIMIT,0 :build_cbl"},
    {"the preview's bend too tight for the size, in inches", "inch",
     "rigid_cable NAME :check_rules :off :bend_rad 0.114 0,0,0 0.11,0,0 0.11,0.11,0",
     "Segment too small or radius is too large at point 2",
     "make the segment from point 1 to point 2 at least ([0-9.e-]+) long and the segment from point 2 to point 3 at "
     "least \\1 long, then set the bend radius to \\1,",
     0, "rigid_cable NAME :check_rules :off :bend_rad LIMIT 0,0,0 LIMIT,0,0 LIMIT,LIMIT,0 :build_cbl"},
    {"a merged curve tighter than the bend beside it, in mm", "mm",
     ":call_merge_points :start_row 2 :end_row 8 :accept",
     "The merged curve was taken into the points table, but the cable cannot be built until this is mended: "
     "the bend at point 2 cannot be made: no circular bend of radius",
     "make the bend radius (?:at most|smaller, such as) ([0-9.e-]+)", 0, ":bend_rad LIMIT :build_cbl", kUnmerged},
    {"a merged curve tighter than the bend beside it, in inches", "inch",
     ":call_merge_points :start_row 2 :end_row 8 :accept",
     "The merged curve was taken into the points table, but the cable cannot be built until this is mended: "
     "the bend at point 2 cannot be made: no circular bend of radius",
     "make the bend radius (?:at most|smaller, such as) ([0-9.e-]+)", 0, ":bend_rad LIMIT :build_cbl", kUnmerged},
    {"an imported arc turning on tighter than the bend beside it, in mm", "mm",
     ":call_import_points :import_curves pick 94.142136,14.142136,0 :accept",
     "The imported curve was taken into the points table, but the cable cannot be built until this is mended: "
     "the bend at point 2 cannot be made: the curve next to it turns tighter",
     "make the bend radius at most ([0-9.e-]+)", 0, ":bend_rad LIMIT :build_cbl",
     "rigid_cable NAME :check_rules :off :bend_rad 30 0,0,0 100,0,0", "(advice-arc)"},
    {"an imported arc turning on tighter than the bend beside it, in inches", "inch",
     ":call_import_points :import_curves pick 3.706383,0.556777,0 :accept",
     "The imported curve was taken into the points table, but the cable cannot be built until this is mended: "
     "the bend at point 2 cannot be made: the curve next to it turns tighter",
     "make the bend radius at most ([0-9.e-]+)", 0, ":bend_rad LIMIT :build_cbl",
     "rigid_cable NAME :check_rules :off :bend_rad 1.2 0,0,0 3.937007874015748,0,0", "(advice-arc)"},
    {"an imported arc too short for the bend beside it, in mm", "mm",
     ":call_import_points :import_curves pick 99.9375,104.9995,0 :accept",
     "The imported curve was taken into the points table, but the cable cannot be built until this is mended: "
     "segment too small or radius is too large at point 2",
     "; make the bend radius at most ([0-9.e-]+)\n", 0, ":bend_rad LIMIT :build_cbl",
     "rigid_cable NAME :check_rules :off :bend_rad 30 0,100,0 100,100,0", "(short-arc)"},
    {"an imported arc too short for the bend beside it, in inches", "inch",
     ":call_import_points :import_curves pick 3.934547,4.133839,0 :accept",
     "The imported curve was taken into the points table, but the cable cannot be built until this is mended: "
     "segment too small or radius is too large at point 2",
     "; make the bend radius at most ([0-9.e-]+)\n", 0, ":bend_rad LIMIT :build_cbl",
     "rigid_cable NAME :check_rules :off :bend_rad 1.2 0,3.937007874015748,0 3.937007874015748,3.937007874015748,0",
     "(short-arc)"},
    // A bend too tight for the size: a wider bend is offered only where the
    // legs hold it, the narrower size of the catalog where one is narrow
    // enough, and where neither would do, a wider bend with the lengths it
    // needs (followed as named: each segment that long, the radius named).
    {"legs too short for a wider bend: the size alone, in mm", "mm",
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad 30 :cable_dia_vals \"99999\" :build_cbl",
     "The cable cannot be built: the bend at point 2 is too tight",
     "too tight for the cable's size; choose the smaller size ([0-9.e-]+)\n", 0,
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad 30 :cable_dia_vals \"LIMIT\" :build_cbl", "", "",
     "larger than"},
    {"legs too short for a wider bend: the size alone, in inches", "inch",
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :bend_rad 1.2 :cable_dia_vals \"3937\" :build_cbl",
     "The cable cannot be built: the bend at point 2 is too tight",
     "too tight for the cable's size; choose the smaller size ([0-9.e-]+)\n", 0,
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :bend_rad 1.2 :cable_dia_vals \"LIMIT\" :build_cbl", "", "", "larger than"},
    {"legs long enough for a wider bend: the radius, in mm", "mm",
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad 30 :cable_dia_vals \"99\" :build_cbl",
     "The cable cannot be built: the bend at point 2 is too tight",
     "make the bend radius larger than ([0-9.e-]+) or choose the smaller size", 1,
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :cable_dia_vals \"99\" :bend_rad LIMIT :build_cbl"},
    {"legs long enough for a wider bend: the size, in mm", "mm",
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad 30 :cable_dia_vals \"99\" :build_cbl",
     "The cable cannot be built: the bend at point 2 is too tight",
     "larger than [0-9.e-]+ or choose the smaller size ([0-9.e-]+)\n", 0,
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad 30 :cable_dia_vals \"LIMIT\" :build_cbl"},
    {"legs long enough for a wider bend: the radius, in inches", "inch",
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :bend_rad 1.2 :cable_dia_vals \"3.9\" :build_cbl",
     "The cable cannot be built: the bend at point 2 is too tight",
     "make the bend radius larger than ([0-9.e-]+) or choose the smaller size", 1,
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :cable_dia_vals \"3.9\" :bend_rad LIMIT :build_cbl"},
    {"legs long enough for a wider bend: the size, in inches", "inch",
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :bend_rad 1.2 :cable_dia_vals \"3.9\" :build_cbl",
     "The cable cannot be built: the bend at point 2 is too tight",
     "larger than [0-9.e-]+ or choose the smaller size ([0-9.e-]+)\n", 0,
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :bend_rad 1.2 :cable_dia_vals \"LIMIT\" :build_cbl"},
    {"no size narrow enough, legs too short: the lengths a wider bend needs, in mm", "mm",
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad 1.5 :cable_dia_vals \"99999\" :build_cbl",
     "The cable cannot be built: the bend at point 2 is too tight",
     "make the segment from point 1 to point 2 at least ([0-9.e-]+) long and the segment from point 2 to point 3 at "
     "least \\1 long, then set the bend radius to \\1\n",
     0, "rigid_cable NAME :cable_dia_vals \"99999\" :bend_rad LIMIT 0,0,0 LIMIT,0,0 LIMIT,LIMIT,0 :build_cbl", "", "",
     "choose"},
    // A wider bend the last leg holds but whose straight beside it the
    // design rules refuse: the radius field would refuse any radius above
    // the section's reach, so the leg's length comes first.
    {"a wider bend the minimum straight distance refuses: the leg first, in mm", "mm",
     "rigid_cable NAME :bend_rad 1 0,0,0 100,0,0 100,31,0 :build_cbl",
     "The cable cannot be built: the bend at point 2 is too tight",
     "make the segment from point 2 to point 3 at least ([0-9.e-]+) long, then set the bend radius to 3.1\n", 0,
     "rigid_cable NAME :bend_rad 3.1 0,0,0 100,0,0 100,LIMIT,0 :build_cbl", "", "", "larger than"},
    {"a wider bend the minimum straight distance refuses: the leg first, in inches", "inch",
     "rigid_cable NAME :bend_rad 0.04 0,0,0 4,0,0 4,1.24,0 :build_cbl",
     "The cable cannot be built: the bend at point 2 is too tight",
     "make the segment from point 2 to point 3 at least ([0-9.e-]+) long, then set the bend radius to 0.12\n", 0,
     "rigid_cable NAME :bend_rad 0.12 0,0,0 4,0,0 4,LIMIT,0 :build_cbl", "", "", "larger than"},
    {"a sharp corner on legs too short for a bend wider than the section, in mm", "mm",
     "rigid_cable NAME :check_rules :off :bend_rad 0 0,0,0 2,0,0 2,2,0 :build_cbl",
     "The cable cannot be built: the path has a sharp corner at point 2",
     "make the segment from point 1 to point 2 at least ([0-9.e-]+) long and the segment from point 2 to point 3 at "
     "least \\1 long, then give the cable a bend radius of \\1\n",
     0, "rigid_cable NAME :check_rules :off :bend_rad LIMIT 0,0,0 LIMIT,0,0 LIMIT,LIMIT,0 :build_cbl"},
    {"a sharp corner on legs long enough for a bend wider than the section, in inches", "inch",
     "rigid_cable NAME :check_rules :off :bend_rad 0 0,0,0 0.4,0,0 0.4,0.4,0 :build_cbl",
     "The cable cannot be built: the path has a sharp corner at point 2",
     "give the cable a bend radius larger than ([0-9.e-]+)\n", 1,
     "rigid_cable NAME :check_rules :off :bend_rad LIMIT 0,0,0 0.4,0,0 0.4,0.4,0 :build_cbl", "", "", "move"},
};

TEST_F(LimitAdvice, EveryLimitAnAdviceNamesBuildsWhenTyped) {
  int n = 0;
  for (const Advice& c : kAdvice) {
    SCOPED_TRACE(c.what);
    step(std::string("(host-set-user-units :length :") + c.unit + ")");
    if (*c.model) step(c.model);
    host::message_log().clear();
    const std::string name = "\"/limit" + std::to_string(n++) + "\"";
    runtime().feed(replaced(c.setup, "NAME", name));
    host::message_log().clear();
    runtime().feed(replaced(c.typed, "NAME", name));
    const std::string refusal = told();
    EXPECT_NE(refusal.find(c.from), std::string::npos) << refusal;
    if (*c.unnamed) {
      EXPECT_EQ(refusal.find(c.unnamed), std::string::npos) << refusal;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(refusal, m, std::regex(c.limit))) << refusal;
    double value = std::stod(m[1]);
    char typed[64];
    // A hair beyond it: one unit of the writer's last place (the tenth after
    // the point, or the fifteenth significant digit where that comes first).
    const int whole = value >= 1 ? static_cast<int>(std::floor(std::log10(value))) + 1 : 1;
    std::snprintf(typed, sizeof typed, "%.15g", value + c.beyond * std::pow(10.0, -std::min(10, 15 - whole)));
    host::message_log().clear();
    const bool same_run = c.follow[0] == ':';
    const std::string built = same_run ? name : "\"/limit" + std::to_string(n++) + "\"";
    if (!same_run) runtime().reset();
    runtime().feed(replaced(replaced(c.follow, "NAME", built), "LIMIT", typed));
    EXPECT_EQ(told(), "") << "typed " << typed << " after: " << refusal;
    EXPECT_GT(number("(built-volume " + built + ")"), 0) << "typed " << typed << " after: " << refusal;
    runtime().reset();
  }
}

// The centreline of the cable along 0,0,0 100,0,0 and the imported arc
// (centre 80,0,0, radius 20, a quarter turn), its corner bent at rho: the
// bend sits inside the arc's circle, touching the line at x = 80 +
// sqrt(400 - 40 rho) and the circle at phi from its start; a bend above 10
// touches none.
double arc_path_length(double rho) {
  const double cx = 80 + std::sqrt(std::max(0.0, 400 - 40 * rho));
  const double phi = std::atan2(rho, cx - 80);
  return cx + rho * (phi + M_PI / 2) + 20 * (M_PI / 2 - phi);
}

// The imported arc beside a bend of every radius a person may type: up to
// the largest that fits (10) the cable builds; above it, up to the arc's own
// radius (20) and beyond, the import, the preview and the build name that
// largest radius (rounded down at the digits shown), and the radius named,
// typed, builds the round cable of 6 (its section times its centreline).
TEST_F(LimitAdvice, AnImportedArcsBendAdviceNamesTheLargestRadiusThatBuilds) {
  const struct {
    const char* unit;
    const char* radius;   // typed before the import
    const char* advised;  // the largest radius named; "" where the radius typed builds
  } cases[] = {
      {"mm", "8", ""},
      {"mm", "10", ""},
      {"mm", "15", "10"},
      {"mm", "20", "10"},
      {"mm", "30", "10"},
      {"inch", "0.3", ""},
      {"inch", "0.3937007874015748", ""},
      {"inch", "0.6", "0.3937007874"},
      {"inch", "0.7874015748031496", "0.3937007874"},
      {"inch", "1.2", "0.3937007874"},
  };
  const std::regex named("make the bend radius at most ([0-9.e-]+),");
  int n = 0;
  for (const auto& c : cases) {
    const bool inch = std::string(c.unit) == "inch";
    SCOPED_TRACE(std::string(c.radius) + " " + c.unit);
    step(std::string("(host-set-user-units :length :") + c.unit + ")");
    step("(advice-arc)");
    const std::string name = "\"/arc-advice" + std::to_string(n++) + "\"";
    runtime().feed("rigid_cable " + name + " :check_rules :off :bend_rad " + c.radius + " 0,0,0 " +
                   (inch ? "3.937007874015748,0,0" : "100,0,0"));
    host::message_log().clear();
    runtime().feed(std::string(":call_import_points :import_curves pick ") +
                   (inch ? "3.706383,0.556777,0" : "94.142136,14.142136,0") + " :accept");
    const double mm = inch ? 25.4 : 1;
    double built_radius = std::stod(c.radius) * mm;
    if (*c.advised) {
      std::smatch m;
      for (const char* step_typed : {"", ":build_cbl"}) {
        if (*step_typed) {
          host::message_log().clear();
          runtime().feed(step_typed);
        }
        const std::string refusal = told();
        EXPECT_NE(refusal.find(*step_typed ? "The cable cannot be built: the bend at point 2"
                                           : "The imported curve was taken into the points table, but the cable "
                                             "cannot be built until this is mended: the bend at point 2 cannot be "
                                             "made"),
                  std::string::npos)
            << refusal;
        ASSERT_TRUE(std::regex_search(refusal, m, named)) << refusal;
        EXPECT_EQ(m[1], c.advised) << refusal;
      }
      host::message_log().clear();
      runtime().feed(std::string(":bend_rad ") + c.advised + " :build_cbl");
      built_radius = std::stod(c.advised) * mm;
    } else {
      EXPECT_EQ(told(), "");
      runtime().feed(":build_cbl");
    }
    EXPECT_EQ(told(), "");
    const double volume = 9 * M_PI * arc_path_length(built_radius);
    EXPECT_NEAR(number("(built-volume " + name + ")"), volume, 1e-6 * volume);
    runtime().reset();
  }
}

// A limit named as it lies on its boundary: where it keeps the rule, what
// the advice names (the limit captured), and how it is followed.
struct Boundary {
  const char* what;
  const char* typed;   // refused (NAME: the cable's name)
  const char* limit;   // the limit captured
  double exact;        // the boundary (in the session's unit)
  int side;            // the side the limit keeps: 1 at least, -1 at most
  bool strict;         // the limit itself is refused: typed a hair inside it
  double beyond;       // how far past the boundary the refused value lies
  double added;        // added to the limit before it is typed
  const char* follow;  // the advice followed (LIMIT: the value typed)
};

// Each limit is the boundary as the number writer writes a length (ten
// places, or fifteen digits with an exponent), on its safe side: within the
// writer's last place of the boundary worked out by hand, typed as named the
// cable builds, and typed a little beyond the boundary it is refused, so the
// boundary is the build's own. The design rules compare the straight left
// beside a bend with their minimum within the host's tolerance (1e-6 mm): a
// radius that leaves that much less keeps them.
void LimitAdvice::expect_boundaries_named(const char* unit, const std::vector<Boundary>& cases) {
  int n = 0;
  for (const Boundary& c : cases) {
    SCOPED_TRACE(c.what);
    step(std::string("(host-set-user-units :length :") + unit + ")");
    host::message_log().clear();
    runtime().feed(replaced(c.typed, "NAME", "\"/bound" + std::to_string(n++) + "\""));
    // The rules ask their question at the point typed: the prompt names it.
    std::string refusal = told();
    for (const std::string& prompt : host::message_log().texts(host::MessageKind::prompt)) refusal += prompt + "\n";
    runtime().reset();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(refusal, m, std::regex(c.limit))) << refusal;
    const double named = std::stod(m[1]);
    EXPECT_GE(c.side * (named - c.exact), -1e-15 * std::max(1.0, std::fabs(c.exact))) << refusal;
    EXPECT_LE(std::fabs(named - c.exact), 1e-10) << refusal;
    auto follow = [&](double value) {
      char typed[64];
      std::snprintf(typed, sizeof typed, "%.15g", value + c.added);
      const std::string name = "\"/bound" + std::to_string(n++) + "\"";
      host::message_log().clear();
      runtime().feed(replaced(replaced(c.follow, "NAME", name), "LIMIT", typed));
      const bool built = told().empty() && number("(built-volume " + name + ")") > 0;
      runtime().reset();
      return built;
    };
    EXPECT_TRUE(follow(c.strict ? named * (1 + c.side * 1e-9) : named)) << "typed as named after: " << refusal;
    EXPECT_FALSE(follow(c.exact - c.side * c.beyond)) << "typed past the boundary";
  }
}

// In inches a thousandth is 25.4 um: never a thousandth beyond the boundary
// (30 mm named "1.182").
TEST_F(LimitAdvice, InInchesALimitIsTheBoundaryAsTheWriterWritesIt) {
  expect_boundaries_named(
      "inch", {
                  {"the bend radius leaving the minimum straight (30 mm) beside it",
                   "rigid_cable NAME :bend_rad 8 0,0,0 10,0,0 10,2.4,0", "the bend radius at most ([0-9.e-]+)",
                   2.4 - (30 - 1e-6) / 25.4, -1, false, 1e-4, 0,
                   "rigid_cable NAME :bend_rad LIMIT 0,0,0 10,0,0 10,2.4,0 :build_cbl"},
                  {"the segment the bend and the minimum straight need",
                   "rigid_cable NAME :bend_rad 3 0,0,0 10,0,0 10,2,0", "point 2 to point 3 at least ([0-9.e-]+) long",
                   3 + 30 / 25.4, 1, false, 1e-4, 0, "rigid_cable NAME :bend_rad 3 0,0,0 10,0,0 10,LIMIT,0 :build_cbl"},
                  {"a bend wider than the section (3 mm)", "rigid_cable NAME :bend_rad 0 0,0,0 4,0,0 4,4,0 :build_cbl",
                   "bend radius larger than ([0-9.e-]+)", 3 / 25.4, 1, true, 1e-4, 0,
                   "rigid_cable NAME :bend_rad LIMIT 0,0,0 4,0,0 4,4,0 :build_cbl"},
                  {"the design rules' minimum straight", "rigid_cable NAME :bend_rad 1 0,0,0 3,0,0 3,2,0",
                   "The minimum straight distance between bends \\(([0-9.e-]+)\\)", 30 / 25.4, 1, false, 1e-4, 1,
                   "rigid_cable NAME :bend_rad 1 0,0,0 3,0,0 3,LIMIT,0 :build_cbl"},
                  {"the narrowest section's bend radius", "rigid_cable NAME 0,0,0 4,0,0 :bend_rad 0.00001",
                   "or at least ([0-9.e-]+) in", 0.001 / 25.4, 1, false, 1e-8, 0,
                   "rigid_cable NAME 0,0,0 4,0,0 :bend_rad LIMIT :build_cbl"},
              });
}

// In mm as in inches: never a micrometre's rounding beyond the boundary
// (87.1234567891 named "87.124").
TEST_F(LimitAdvice, InMmALimitIsTheBoundaryAsTheWriterWritesIt) {
  expect_boundaries_named("mm",
                          {
                              {"the bend radius leaving the minimum straight (30) beside it",
                               "rigid_cable NAME :bend_rad 200 0,0,0 254,0,0 254,60.9876543211,0",
                               "the bend radius at most ([0-9.e-]+)", 60.9876543211 - (30 - 1e-6), -1, false, 1e-3, 0,
                               "rigid_cable NAME :bend_rad LIMIT 0,0,0 254,0,0 254,60.9876543211,0 :build_cbl"},
                              {"the segment the bend and the minimum straight need",
                               "rigid_cable NAME :bend_rad 57.1234567891 0,0,0 254,0,0 254,50,0",
                               "point 2 to point 3 at least ([0-9.e-]+) long", 87.1234567891, 1, false, 1e-3, 0,
                               "rigid_cable NAME :bend_rad 57.1234567891 0,0,0 254,0,0 254,LIMIT,0 :build_cbl"},
                          });
}

// A length the cause of a refusal measures is written as the number writer
// writes a length in the session's unit: in inches to its last place (a
// thousandth of an inch is 25.4 um), in mm to the micrometre. A bend of
// radius r turning by 45 degrees needs r tan(22.5 deg) of each segment.
TEST_F(LimitAdvice, AMeasureInACauseIsWrittenAsTheWriterWritesALength) {
  const struct {
    const char* unit;
    const char* typed;
    const char* cause;
  } cases[] = {
      {"inch", "rigid_cable \"/cause-in\" :check_rules :off :bend_rad 1 0,0,0 0.3,0,0 0.6,0.3,0",
       "the bend of radius 1 needs 0.4142135624 of each segment at the point"},
      {"mm", "rigid_cable \"/cause-mm\" :check_rules :off :bend_rad 30 0,0,0 10,0,0 20,10,0",
       "the bend of radius 30 needs 12.426 of each segment at the point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    step(std::string("(host-set-user-units :length :") + c.unit + ")");
    host::message_log().clear();
    runtime().feed(c.typed);
    EXPECT_NE(told().find(c.cause), std::string::npos) << told();
    runtime().reset();
  }
}

// A size a refusal names in inches is written as the number writer writes a
// length in inches, and typed back as named it is the catalog's own size:
// the cable takes the catalog row's values, builds, stores the size, and
// opens again in mm as that size ("20 2") in silence; OK changes nothing.
TEST_F(LimitAdvice, ASizeNamedInInchesTypedBackIsTheCatalogsSize) {
  step("(kro-set-default-shape \"Flat\" 2)");
  step("(host-set-user-units :length :inch)");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/sized\" :bend_rad 0.05 0,0,0 8,0,0 8,8,0 :build_cbl");
  std::smatch m;
  const std::string refusal = told();
  ASSERT_TRUE(std::regex_search(refusal, m, std::regex("choose the smaller size ([0-9.e -]+)\n"))) << refusal;
  EXPECT_EQ(m[1], "0.7874015748 0.0787401575") << refusal;
  host::message_log().clear();
  runtime().feed(":cable_dia_vals \"" + m[1].str() + "\" :build_cbl");
  EXPECT_EQ(told(), "");
  const std::string row = run("(host-read-logical-table-row \"Flat\" :row 1 :units :internal)");
  EXPECT_EQ(run("(get-cable-var :current-shape-params)"), row);
  runtime().feed("complete");
  EXPECT_GT(number("(built-volume \"/sized\")"), 0);
  runtime().reset();
  step("(host-set-user-units :length :mm)");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/sized\"");
  EXPECT_EQ(told(), "");
  EXPECT_EQ(run("(get-cable-var :cable_dia)"), "\"20 2\"");
  EXPECT_EQ(run("(get-cable-var :current-shape-params)"), row);
  runtime().feed("complete");
  for (const std::string& status : host::message_log().texts(host::MessageKind::status))
    EXPECT_EQ(status.find("Modified"), std::string::npos) << status;
  runtime().reset();
}

// A size named for a turned section is weighed as the dialog holds it once
// chosen: a size change turns the section back to 0, and the size named,
// typed, builds so.
TEST_F(LimitAdvice, ASizeNamedForATurnedSectionBuildsAsTheDialogHoldsIt) {
  step("(kro-set-default-shape \"Flat\" 2)");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/turned\" :shape_rot 60 :bend_rad 8 0,0,0 0,110,0 0,110,110 :build_cbl");
  std::smatch m;
  const std::string refusal = told();
  ASSERT_TRUE(std::regex_search(refusal, m, std::regex("choose the smaller size ([0-9.e -]+)\n"))) << refusal;
  host::message_log().clear();
  runtime().feed(":cable_dia_vals \"" + m[1].str() + "\" :build_cbl");
  EXPECT_EQ(told(), "") << "after: " << refusal;
  EXPECT_EQ(number("(get-cable-var :shape_rot)"), 0);
  EXPECT_GT(number("(built-volume \"/turned\")"), 0) << "after: " << refusal;
  runtime().reset();
}

// The working extent in a refusal: named once, in the session's unit, in
// whole units within it.
TEST_F(LimitAdvice, TheWorkingExtentIsNamedOnceInTheSessionsUnit) {
  const struct {
    const char* unit;
    const char* said;
  } cases[] = {
      {"mm",
       "The offset 1e30,0,0 reaches beyond the range the points take: the modeler works within 1000000 mm of "
       "the origin; enter a smaller offset"},
      {"inch",
       "The offset 1e30,0,0 reaches beyond the range the points take: the modeler works within 39370 in of "
       "the origin; enter a smaller offset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    step(std::string("(host-set-user-units :length :") + c.unit + ")");
    host::message_log().clear();
    runtime().feed("rigid_cable_offset_point :offset_pnt 1e30,0,0 complete");
    EXPECT_NE(told().find(c.said), std::string::npos) << told();
    runtime().reset();
  }
}

// A path of a line, a curve beside it and a line leaving it: its rows as
// build-along takes them.
struct CurvedPath {
  std::string what;
  std::string rows;
  const char* uid = "Round";
  int size_row = 1;
  double angle = 0;
};

bool LimitAdvice::built_along(const std::string& name, const CurvedPath& path, const std::string& radius) {
  char angle[32];
  std::snprintf(angle, sizeof angle, "%.17g", path.angle);
  host::message_log().clear();
  const bool built = run("(build-along " + name + " '" + path.rows + " " + radius + " \"" + path.uid + "\" " +
                         std::to_string(path.size_row) + " " + angle + ")") != "NIL";
  return built && told().empty();
}

// One last printed place above LIMIT, at the places it is printed to.
std::string place_beyond(const std::string& limit) {
  const std::size_t dot = limit.find('.');
  const int places = dot == std::string::npos ? 0 : static_cast<int>(limit.size() - dot - 1);
  char beyond[64];
  std::snprintf(beyond, sizeof beyond, "%.*f", places, std::stod(limit) + std::pow(10.0, -places));
  return beyond;
}

std::string xyz(const gp_XYZ& p) {
  char text[128];
  std::snprintf(text, sizeof text, "(%.17g %.17g %.17g)", p.X(), p.Y(), p.Z());
  return text;
}

// Random corners beside curves: a line along x into an arc (tangent to it)
// or a spline, and a line leaving the curve's end turned off its tangent
// either way, in the plane or turned as a whole into space, some with a
// line out of that plane after; round and flat sections at profile angles.
std::vector<CurvedPath> random_curved_paths(int count) {
  std::mt19937 rng(9711);
  std::uniform_real_distribution<double> unit(0, 1);
  auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
  std::vector<CurvedPath> paths;
  for (int k = 0; k < count; ++k) {
    const bool spline = k % 3 == 2, spatial = k % 2 == 1, flat = k % 4 >= 2;
    const double lead = between(60, 120), radius = between(30, 80), sweep = between(40, 110) * M_PI / 180;
    const double off = (k % 2 == 0 ? 1 : -1) * between(2, 30) * M_PI / 180;
    auto on_arc = [&](double turned, double bulge) {
      const double r = radius * (1 + bulge);
      return gp_XYZ(lead + r * std::sin(turned), radius - r * std::cos(turned), 0);
    };
    const gp_XYZ end = on_arc(sweep, 0);
    const double heading = sweep + off;
    const gp_XYZ after = end + gp_XYZ(std::cos(heading), std::sin(heading), 0) * 150;
    std::vector<gp_XYZ> points = {gp_XYZ(0, 0, 0), gp_XYZ(lead, 0, 0), on_arc(sweep / 2, 0), end, after};
    if (spline) {
      points[2] = on_arc(sweep / 3, 0.02);
      points.insert(points.begin() + 3, on_arc(2 * sweep / 3, -0.02));
    }
    if (spatial) {
      gp_Trsf turn;
      turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(between(-1, 1), between(-1, 1), 1)), between(0.3, 2.5));
      for (gp_XYZ& p : points) turn.Transforms(p);
      if (k % 4 == 1) {
        const gp_XYZ& last = points.back();
        const gp_XYZ up = gp_XYZ(0, 0, 1);
        gp_XYZ normal = up;
        turn.Transforms(normal);
        points.push_back(last + normal * 200);
      }
    }
    std::string rows = "(" + xyz(points[0]) + " " + xyz(points[1]);
    std::size_t next = 2;
    if (spline) {
      rows += " (:spline (" + xyz(points[2]) + " " + xyz(points[3]) + ") " + xyz(points[4]) + ")";
      next = 5;
    } else {
      rows += " (:arc " + xyz(points[2]) + " " + xyz(points[3]) + ")";
      next = 4;
    }
    for (; next < points.size(); ++next) rows += " " + xyz(points[next]);
    rows += ")";
    char what[160];
    std::snprintf(what, sizeof what, "%s %s %s, curve radius %.3f turning %.1f, leaving %.1f deg off",
                  spatial ? "spatial" : "planar", spline ? "spline" : "arc", flat ? "flat" : "round", radius,
                  sweep * 180 / M_PI, off * 180 / M_PI);
    paths.push_back({what, rows, flat ? "Flat" : "Round", flat ? 0 : 1, flat ? between(0, M_PI) : 0});
  }
  return paths;
}

// The centreline along 0,0,0 100,0,0, the quarter arc of 50 about 100,50,0
// to 150,50,0 and a line from there to x,y,0, its corner bent at rho: the
// bend sits inside the arc's circle, touching it at phi from its start and
// the line leaving it.
double quarter_arc_path_length(double rho, double x, double y) {
  const double h = std::atan2(y - 50, x - 150);
  const double ux = std::cos(h), uy = std::sin(h), nx = -uy, ny = ux;
  const double phi = h - std::acos((-50 * nx - rho) / (50 - rho));
  const double cx = 100 + (50 - rho) * std::sin(phi), cy = 50 - (50 - rho) * std::cos(phi);
  const double tx = cx - rho * nx, ty = cy - rho * ny;
  return 100 + 50 * phi + rho * (h - phi) + (x - tx) * ux + (y - ty) * uy;
}

// The largest radius a refusal names beside a curve, typed as printed,
// builds through the dialog and through a caller's build call, and one last
// printed place above it is refused by both: the radii that build end there.
// The fixed cases are a quarter arc of 50 with a line leaving it 2 and 20
// degrees off its end tangent; the rest random.
TEST_F(LimitAdvice, ARadiusLimitBesideACurveBuildsAsPrintedThroughBothDoors) {
  step("(kro-set-check-design-rules nil :user t)");
  // Just below the limit named (with the leaving line's end as a person
  // types it) the bend leaves of the arc less than the path's joints are
  // told apart by, or runs a hair past its end: the arc is used up whole,
  // and the cable builds through both doors, its section times its
  // centreline.
  const struct {
    double x, y;         // the leaving line's end
    const char* radius;  // the bend typed
  } band[] = {
      {144.7650, 199.9086, "49.9705676472"}, {144.7650, 199.9086, "49.97056765"},
      {144.7650, 199.9086, "49.9705676516"}, {144.7650, 199.9086, "49.9705676531"},
      {98.6963, 190.9539, "47.7530644"},     {98.6963, 190.9539, "47.7530646"},
      {98.6963, 190.9539, "47.753064665"},   {98.6963, 190.9539, "47.7530647266"},
  };
  int b = 0;
  for (const auto& c : band) {
    char rows[160];
    std::snprintf(rows, sizeof rows,
                  "((0 0 0) (100 0 0) (:arc (135.35533905932738 14.644660940672624 0) (150 50 0)) (%.4f %.4f 0))", c.x,
                  c.y);
    SCOPED_TRACE(std::string(rows) + " bent at " + c.radius);
    const double volume = 9 * M_PI * quarter_arc_path_length(std::stod(c.radius), c.x, c.y);
    const std::string name = "\"/band" + std::to_string(b++) + "\"";
    host::message_log().clear();
    EXPECT_NE(run("(build-along " + name + " '" + rows + " " + c.radius + " \"Round\" 1 0)"), "NIL") << told();
    EXPECT_EQ(told(), "");
    EXPECT_NEAR(number("(built-volume " + name + ")"), volume, 1e-6 * volume);
    runtime().feed("rigid_cable :cable_part " + name);
    host::message_log().clear();
    runtime().feed(std::string(":bend_rad ") + c.radius + " complete");
    EXPECT_EQ(told(), "") << "the dialog refused " << c.radius;
    EXPECT_NEAR(number("(built-volume " + name + ")"), volume, 1e-6 * volume);
    runtime().reset();
  }
  std::vector<CurvedPath> paths;
  for (const double off : {2.0, 20.0}) {
    const double a = off * M_PI / 180;
    char rows[256];
    std::snprintf(rows, sizeof rows,
                  "((0 0 0) (100 0 0) (:arc (135.35533905932738 14.644660940672624 0) (150 50 0)) (%.17g %.17g 0))",
                  150 - 150 * std::sin(a), 50 + 150 * std::cos(a));
    paths.push_back({"quarter arc, leaving " + std::to_string(off) + " deg off", rows});
  }
  for (CurvedPath& p : random_curved_paths(8)) paths.push_back(p);
  const std::regex named("bend radius (at most|smaller, such as) ([0-9.]+)");
  int n = 0, limits = 0;
  for (const CurvedPath& path : paths) {
    SCOPED_TRACE(path.what + ": " + path.rows);
    auto build = [&](const std::string& radius) {
      const std::string name = "\"/curved" + std::to_string(n++) + "\"";
      return std::pair{name, built_along(name, path, radius)};
    };
    const auto [name, built] = build("8");
    ASSERT_TRUE(built) << told();
    runtime().feed("rigid_cable :cable_part " + name);
    host::message_log().clear();
    runtime().feed(":bend_rad 300");
    const std::string refusal = told();
    std::smatch m;
    if (!std::regex_search(refusal, m, named)) {
      EXPECT_GE(&path - paths.data(), 2) << "a fixed case names no limit: " << refusal;
      // A smaller radius offered unnamed is one that builds: one of the
      // halvings of the radius typed down to the 8 the path was built at.
      if (std::regex_search(refusal, std::regex("smaller bend radius|radius smaller"))) {
        runtime().reset();
        bool smaller_builds = false;
        for (double r = 150; !smaller_builds && r * 2 > 8; r /= 2)
          smaller_builds = build(std::to_string(std::max(r, 8.0))).second;
        EXPECT_TRUE(smaller_builds) << "no smaller radius builds after: " << refusal;
      }
      runtime().reset();
      continue;
    }
    ++limits;
    const bool at_most = m[1] == "at most";
    const std::string limit = m[2];
    // The same limit whatever larger radius was typed.
    for (const char* larger : {"500", "1000"}) {
      host::message_log().clear();
      runtime().feed(std::string(":bend_rad ") + larger);
      std::smatch again;
      const std::string other = told();
      EXPECT_TRUE(std::regex_search(other, again, named) && again[0] == m[0])
          << "typed " << larger << ": " << other << " after 300: " << refusal;
    }
    const std::string beyond = place_beyond(limit);
    host::message_log().clear();
    runtime().feed(":bend_rad " + limit + " :build_cbl");
    EXPECT_EQ(told(), "") << "the dialog refused " << limit << " after: " << refusal;
    // "Such as" names a radius that builds, not the limit.
    if (at_most) {
      host::message_log().clear();
      runtime().feed(":bend_rad " + std::string(beyond));
      EXPECT_NE(told(), "") << "the dialog took " << beyond << " past " << limit;
    }
    runtime().reset();
    EXPECT_TRUE(build(limit).second) << "the caller's build refused " << limit << ": " << told();
    if (at_most) {
      EXPECT_FALSE(build(beyond).second) << "the caller's build took " << beyond << " past " << limit;
    }
  }
  EXPECT_GE(limits, 6);
}

// Random 5-point splines on an arc between two lines, the line along x
// into it along its tangent and the leaving line turned off its end
// tangent: in one plane (the spline's points off the arc by up to a
// percent, the line leaving it almost along it), with the leaving line
// turned out of the plane, or the arc's plane tilted about the first line;
// round, and flat turned a right angle.
std::vector<CurvedPath> random_spline_paths(int count) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> unit(0, 1);
  auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
  std::vector<CurvedPath> paths;
  for (int k = 0; k < count; ++k) {
    const int variant = k % 3;  // 0 planar, 1 the leaving line out of the plane, 2 the arc's plane tilted
    const bool flat = k % 2 == 1;
    const double lead = between(60, 120), radius = between(30, 80), sweep = between(40, 110) * M_PI / 180;
    const double off = (variant == 0 ? between(0.01, 2) : between(0.5, 20)) * (unit(rng) < 0.5 ? 1 : -1) * M_PI / 180;
    const double tilt = (variant == 0 ? 0 : variant == 1 ? between(0.1, 0.5) : between(0.2, 2)) * M_PI / 180;
    const double leave = between(40, 200);
    gp_Trsf tilted;
    tilted.SetRotation(gp_Ax1(gp_Pnt(lead, 0, 0), gp_Dir(1, 0, 0)), variant == 2 ? tilt : 0);
    auto on_arc = [&](double turned, double bulge) {
      const double r = radius * (1 + bulge);
      gp_XYZ p(lead + r * std::sin(turned), radius - r * std::cos(turned), 0);
      tilted.Transforms(p);
      return p;
    };
    std::vector<gp_XYZ> points = {gp_XYZ(0, 0, 0), gp_XYZ(lead, 0, 0)};
    for (int i = 1; i <= 4; ++i) points.push_back(on_arc(sweep * i / 4, i < 4 ? between(-0.01, 0.01) : 0));
    const double heading = sweep + off, lift = variant == 1 ? tilt : 0;
    points.push_back(points.back() +
                     gp_XYZ(std::cos(heading) * std::cos(lift), std::sin(heading) * std::cos(lift), std::sin(lift)) *
                         leave);
    const std::string rows = "(" + xyz(points[0]) + " " + xyz(points[1]) + " (:spline (" + xyz(points[2]) + " " +
                             xyz(points[3]) + " " + xyz(points[4]) + ") " + xyz(points[5]) + ") " + xyz(points[6]) +
                             ")";
    char what[160];
    std::snprintf(what, sizeof what, "%s %s, curve radius %.3f turning %.1f, leaving %.2f deg off, tilted %.2f",
                  variant == 0   ? "planar"
                  : variant == 1 ? "line out of plane"
                                 : "arc tilted",
                  flat ? "flat" : "round", radius, sweep * 180 / M_PI, off * 180 / M_PI, tilt * 180 / M_PI);
    paths.push_back({what, rows, flat ? "Flat" : "Round", flat ? 0 : 1, flat ? M_PI / 2 : 0});
  }
  return paths;
}

// With the design rules off in the dialog, the limit beside a curve is the
// same whatever larger radius is typed, wider than the curve's own tightest
// radius where the bend fits there, and it builds typed as printed while one
// last place above it is refused: beside a 3-point spline turning 58.5
// degrees between two lines (its tightest radius 35.8), beside a curve
// merged from an arc and a spline (the bend beside it at its start made
// too), beside an arc of radius 70.897 turning 99.3 degrees with a line
// leaving it 10.7 degrees further, where the bend touches the arc up to its
// start (at 69.9785, past the arc's right angle at 69.8573), and beside an
// arc of 50 turning 80 degrees with a line leaving it 0.1 degrees further
// (the bend touches it up to 49.9999); then beside random splines, where a
// refused radius names one that builds.
TEST_F(LimitAdvice, ALimitBesideACurveHoldsWithTheWholePathAtIt) {
  step("(kro-set-check-design-rules nil :user t)");
  // Each refusal names a true cause: not the path doubling back where a
  // smaller radius builds, nor beside a curve a room the bend takes of each
  // segment (the corner's tangent lines' room, no figure of the bend's).
  const struct {
    const char* rows;
    const char* merge;
    std::vector<const char*> typed = {"500", "1000", "360"};
    double least = 50;                    // every limit named is above it
    const char* shape = "\"Round\" 1 0";  // uid, row and angle
  } cases[] = {
      {"((0 0 0) (100 0 0) (:spline ((113.61932 1.540227 0) (124.669359 9.535878 0)) (134.105607 19.100057 0)) "
       "(189.080791 158.662693 0))",
       ""},
      {"((0 0 0) (100 0 0) (200 0 0) (:arc (250 50 0) (300 0 0)) (:spline ((350 -40 0) (360 -30 0)) (400 0 0)) "
       "(500 0 0))",
       ":call_merge_points :start_row 3 :end_row 5 :accept"},
      {"((0 0 0) (100 0 0) (200 0 0) (250 50 0) (300 0 0) (350 -40 0) (360 -30 0) (400 0 0) (500 0 0))",
       ":call_merge_points :start_row 4 :end_row 8 :accept",
       {"201", "250", "280", "200.5949419508", "220", "300", "1000"}},
      {"((0 0 0) (100 0 0) (200 50 0) (300 0 0) (400 0 0))",
       ":call_merge_points :start_row 2 :end_row 4 :accept",
       {"256.2672296803", "300", "1000"}},
      {"((0 0 0) (100 0 0) (:arc (154.03086 24.994377 0) (169.96511 82.354226 0)) (118.662088 223.308119 0))",
       "",
       {"300", "69.98", "69.9785"},
       69.9784},
      {"((0 0 0) (100 0 0) (:arc (132.139380484 11.697777844 0) (149.240387651 41.317591117 0)) "
       "(175.029752693 189.08399004 0))",
       "",
       {"300", "50"},
       49.9998},
      // A 5-point spline on an arc of 51.01 turning 74 degrees, in a plane
      // tilted 30 degrees out of the XY plane, and a line leaving it 1.9
      // degrees further on: no bend wider than the arc fits inside it.
      // Flat, turned a right angle.
      {"((0 0 0) (100 0 0) (:spline ((116.185711 2.282852 1.318005) (130.698584 8.895469 5.135801) "
       "(142.038677 19.154419 11.058809)) (149.033959 31.999412 18.474869)) (185.576211 157.989483 91.215270))",
       "",
       {"500", "1000", "60"},
       50,
       "\"Flat\" 0 (/ pi 2)"},
  };
  const std::regex named("bend radius at most ([0-9.]+)");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    // A cable built along the rows at 8, opened in the dialog (merged).
    const auto open = [&] {
      const std::string name = "\"/whole" + std::to_string(n++) + "\"";
      if (run("(build-along " + name + " '" + c.rows + " 8 " + c.shape + ")") == "NIL") return false;
      runtime().feed("rigid_cable :cable_part " + name + " :check_rules :off " + c.merge);
      return true;
    };
    ASSERT_TRUE(open());
    // The rows as the dialog holds them (merged): the caller builds along
    // them too.
    step("(setq *whole-rows* (create-points-rad-list))");
    // Every limit named (each refused bend names one): the same whatever
    // larger radius is typed.
    std::vector<std::string> limits;
    for (const char* typed : c.typed) {
      host::message_log().clear();
      runtime().feed(std::string(":bend_rad ") + typed);
      const std::string refusal = told();
      EXPECT_EQ(refusal.find("doubles back"), std::string::npos) << typed << ": " << refusal;
      EXPECT_EQ(refusal.find("of each segment"), std::string::npos) << typed << ": " << refusal;
      // The radius refused is written as typed, never rounded beside its limit.
      EXPECT_NE(refusal.find(std::string("of radius ") + typed + " "), std::string::npos) << typed << ": " << refusal;
      std::vector<std::string> each;
      for (std::sregex_iterator m(refusal.begin(), refusal.end(), named), end; m != end; ++m)
        if (std::find(each.begin(), each.end(), (*m)[1]) == each.end()) each.push_back((*m)[1]);
      std::sort(each.begin(), each.end());
      ASSERT_FALSE(each.empty()) << typed << ": " << refusal;
      if (limits.empty()) limits = each;
      EXPECT_EQ(each, limits) << typed << ": " << refusal;
    }
    runtime().reset();
    // Each builds the whole path typed as printed, through the dialog and
    // the caller's build, and one last place above it is refused.
    for (const std::string& limit : limits) {
      SCOPED_TRACE("at most " + limit);
      EXPECT_GT(std::stod(limit), c.least);
      const std::string beyond = place_beyond(limit);
      ASSERT_TRUE(open());
      host::message_log().clear();
      runtime().feed(std::string(":bend_rad ") + beyond);
      EXPECT_NE(told(), "") << beyond << " past " << limit;
      host::message_log().clear();
      runtime().feed(":bend_rad " + limit + " :build_cbl");
      EXPECT_EQ(told(), "") << limit;
      runtime().reset();
      for (const std::string& r : {limit, std::string(beyond)}) {
        const std::string called = "\"/whole" + std::to_string(n++) + "\"";
        host::message_log().clear();
        const bool built =
            run("(build-rows " + called + " *whole-rows* " + r + " " + c.shape + ")") != "NIL" && told().empty();
        EXPECT_EQ(built, r == limit) << "the caller's build at " << r << ": " << told();
      }
    }
  }
  // Beside random splines, planar and not, each path built at 8: a radius
  // refused names one that builds typed as printed (a limit named "at most"
  // is refused one last place above).
  const std::regex any("radius (of )?(at most|smaller, such as) ([0-9.]+)");
  for (const CurvedPath& path : random_spline_paths(9)) {
    SCOPED_TRACE(path.what + ": " + path.rows);
    auto build = [&](const std::string& radius) {
      const std::string name = "\"/spline" + std::to_string(n++) + "\"";
      return std::pair{name, built_along(name, path, radius)};
    };
    const auto [name, built] = build("8");
    if (!built) continue;
    runtime().feed("rigid_cable :cable_part " + name);
    host::message_log().clear();
    runtime().feed(":bend_rad 500");
    const std::string refusal = told();
    std::smatch m;
    if (refusal.empty()) {
      runtime().reset();
      continue;
    }
    // The path was built at 8: a smaller radius builds.
    if (!std::regex_search(refusal, m, any)) {
      ADD_FAILURE() << "no radius named: " << refusal;
      runtime().reset();
      continue;
    }
    const std::string limit = m[3];
    host::message_log().clear();
    runtime().feed(":bend_rad " + limit + " :build_cbl");
    EXPECT_EQ(told(), "") << limit << " after: " << refusal;
    if (m[2] == "at most") {
      const std::string beyond = place_beyond(limit);
      host::message_log().clear();
      runtime().feed(std::string(":bend_rad ") + beyond);
      EXPECT_NE(told(), "") << beyond << " past " << limit;
    }
    runtime().reset();
  }
}

// The import's Accept (rows 2 to 3 replaced by a spline out to 292,14,0,
// from where the path comes back to 0,0,0), the radius typed after it and
// Build name one limit: the largest radius at which the whole path builds,
// its bends made and its section swept. Where the spline runs out almost
// along the way back, the cable passes through itself at every radius its
// bend fits: no radius is named, and the radii below the bend's own limit
// are refused.
TEST_F(LimitAdvice, TheImportsAcceptNamesALimitOnlyWhereTheWholePathBuildsAtIt) {
  step("(kro-set-check-design-rules nil :user t)");
  const struct {
    const char* middle;  // the spline's middle point, picked
    bool named;          // a limit is named
  } cases[] = {{"100,60,0", true}, {"100,-5,0", false}};
  const std::regex named("bend radius (at most|smaller, such as) ([0-9.]+)");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.middle);
    std::string middle = c.middle;
    std::replace(middle.begin(), middle.end(), ',', ' ');
    const std::string part = "import-spline" + std::to_string(n);
    step("(spline-to-import \"" + part + "\" '((-100 0 0) (" + middle + ") (292 14 0)))");
    const std::string name = "\"/imported" + std::to_string(n++) + "\"";
    runtime().feed("rigid_cable " + name + " :bend_rad 30 -200,0,0 -100,0,0 -50,0,0 0,0,0");
    // The same limit at each door, or none at all.
    std::vector<std::string> limits;
    for (const std::string& typed :
         {std::string(":call_import_points :start_row 2 :end_row 3 :import_curves pick ") + c.middle + " :accept",
          std::string(":bend_rad 40"), std::string(":build_cbl")}) {
      host::message_log().clear();
      runtime().feed(typed);
      const std::string refusal = told();
      std::smatch m;
      EXPECT_NE(refusal, "") << typed;
      EXPECT_EQ(std::regex_search(refusal, m, named), c.named) << typed << ": " << refusal;
      limits.push_back(m.empty() ? "" : m[0].str());
      EXPECT_EQ(limits.back(), limits.front()) << typed << ": " << refusal;
    }
    std::smatch m;
    if (!c.named) {
      // No radius below the bend's own limit builds.
      for (const char* radius : {"4.9", "4", "3.5"}) {
        host::message_log().clear();
        runtime().feed(std::string(":bend_rad ") + radius + " :build_cbl");
        EXPECT_NE(told().find("The cable cannot be built"), std::string::npos) << radius << ": " << told();
      }
      runtime().reset();
      continue;
    }
    ASSERT_TRUE(std::regex_search(limits.front(), m, named));
    const std::string limit = m[2];
    host::message_log().clear();
    runtime().feed(":bend_rad " + limit + " :build_cbl");
    EXPECT_EQ(told(), "") << limit;
    EXPECT_GT(number("(built-volume " + name + ")"), 0);
    if (m[1] == "at most") {
      const std::string beyond = place_beyond(limit);
      host::message_log().clear();
      runtime().feed(std::string(":bend_rad ") + beyond);
      EXPECT_NE(told(), "") << beyond << " past " << limit;
    }
    runtime().reset();
  }
}

// A spline merged from the points and its interpolation point dragged far
// out along the copilot's X: the spline comes back across the last segment
// beside the bend at its end. A bend of every radius wider than the section
// is made there (the spline's points lie far out, and its touch points are
// found as closely as its poles allow), so the build names the true cause:
// the path passes through itself; no smaller radius is offered.
TEST_F(LimitAdvice, NoSmallerRadiusIsOfferedWhereThePathPassesThroughItself) {
  runtime().feed(
      "rigid_cable \"/cable1\" 0,0,0 100,0,0 200,50,0 300,0,0 400,0,0 :call_merge_points :start_row 2 :end_row 4 "
      ":accept pick 200,50,0");
  step("(progn (modeler:click-polestar 0) t)");
  runtime().feed("200,50,0 2000000,50,0 release :next :accept");
  for (const char* radius : {"30", "3.5"}) {
    host::message_log().clear();
    runtime().feed(std::string(":bend_rad ") + radius + " :build_cbl");
    const std::string refusal = told();
    EXPECT_NE(refusal.find("The cable cannot be built: it would pass through itself where the stretch from point 1 "
                           "to point 2 meets the stretch from point 2 to point 3"),
              std::string::npos)
        << radius << ": " << refusal;
    EXPECT_EQ(refusal.find("smaller"), std::string::npos) << radius << ": " << refusal;
  }
  host::message_log().clear();
  runtime().feed(":bend_rad 1 :build_cbl");
  EXPECT_NE(told().find("make the bend radius larger than 3"), std::string::npos) << told();
}

}  // namespace
