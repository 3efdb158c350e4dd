// What the build writes, the dialog reads back in silence: at every kind of
// site (tests/support/cable_sites.h: a shape without bend radii, a flat and
// a round shape as the default, and a shape that is not the default), a
// cable built every way a cable is built (typed points in the main dialog,
// with the shape's radius or another, straight through a middle point or
// along a straight curve and on, with no radius where the shape has none; kro-build-rigid-cable with the
// preview's radius, none, another, or over sharp corners; a bend-data file,
// a curve imported, points merged into a spline), after another cable was
// built, and ended by OK opens again with no message, and OK with no
// change then says nothing and leaves the model as it was. The record and
// the solid agree: the record's size and length are the solid's (its volume
// is the section's area times the record's length), and its rows are the
// points the cable was built through.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/model/model.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/said.h"

namespace {

namespace fs = std::filesystem;
using host::dialogs::runtime;

// (record name), its (record-rows name) rounded, (record-area name) of its
// size, (record-length name) and (record-bend name) with NIL for none;
// (solid-volume name) of the cable's own solid; a wire part of straight
// edges to import: (wire "w" '((x y z) ...)).
constexpr const char* kHelpers = R"LISP(
;; The first bend radius the catalog offers for the shape's size row.
(defun first-rad (uid row)
  (let ((kept (get-cable-var :current-shape-params)))
    (set-cable-var :current-shape-params (host-read-logical-table-row uid :row row :units :internal))
    (prog1 (get-first-bend-rad uid) (set-cable-var :current-shape-params kept))))
(defun record (name) (get-kro-cable-attr (host-pathname-to-obj name) :xform nil))
(defun record-props (name) (getf (record name) :prop_list))
(defun r3 (v) (if (realp v) (/ (round (* v 1000)) 1000.0) v))
(defun record-rows (name)
  (mapcar (lambda (r) (list (r3 (nth 1 r)) (r3 (nth 2 r)) (r3 (nth 3 r)) (nth 11 r))) (getf (record name) :points)))
(defun record-area (name) (cable-section-area (getf (record-props name) :current-shape-params)))
(defun record-length (name) (getf (record-props name) :tot_length))
(defun record-bend (name) (getf (record-props name) :bend_rad))
(defun solid-volume (name)
  (let ((c (kro-find-cable-obj (host-pathname-to-obj name) :comp :cable))) (and c (host-inq-part-volume c))))
)LISP";

// The ways a cable is built. kro-build-rigid-cable is called over a preview
// laid at the shape's radius: with that radius, with none (the wire's is
// the cable's), with another radius (the cable is bent at the one given),
// and over a preview of sharp corners with a radius (its corners bent at
// it). The dialog takes a radius other than the shape's typed too.
enum class Way {
  dialog,
  dialog_other_radius,
  straight,
  straight_through,
  straight_curve,
  build_call,
  build_call_no_radius,
  build_call_other_radius,
  build_call_sharp_corners,
  bnd_file,
  import,
  merge
};

const char* way_name(Way w) {
  switch (w) {
    case Way::dialog:
      return "dialog";
    case Way::dialog_other_radius:
      return "dialog_other_radius";
    case Way::straight:
      return "straight";
    case Way::straight_through:
      return "straight_through";
    case Way::straight_curve:
      return "straight_curve";
    case Way::build_call:
      return "build_call";
    case Way::build_call_no_radius:
      return "build_call_no_radius";
    case Way::build_call_other_radius:
      return "build_call_other_radius";
    case Way::build_call_sharp_corners:
      return "build_call_sharp_corners";
    case Way::bnd_file:
      return "bnd_file";
    case Way::import:
      return "import";
    default:
      return "merge";
  }
}

struct Case {
  const test::CableSite* site;
  bool other;  // the shape that is not the site's default, picked
  Way way;
  const test::SiteShape& shape() const { return other ? site->other : site->shape; }
  friend void PrintTo(const Case& c, std::ostream* os) {
    *os << c.site->name << (c.other ? " other shape " : " default shape ") << way_name(c.way);
  }
};

std::string q(const std::string& s) { return "\"" + s + "\""; }

using test::said;

// The L most ways build through (its corner bent at the cable's radius), a
// straight cable of two points entered without a radius, one through a
// middle point (a shape without bend radii leaves it none: it needs none),
// and the points merged into a spline.
constexpr const char* kCorners = "0,0,0 200,0,0 200,200,0";
constexpr const char* kCornerRows = "((0.0 0.0 0.0 :LINE) (200.0 0.0 0.0 :LINE) (200.0 200.0 0.0 :LINE))";
constexpr const char* kStraight = "0,0,0 200,0,0";
constexpr const char* kStraightRows = "((0.0 0.0 0.0 :LINE) (200.0 0.0 0.0 :LINE))";
constexpr const char* kThrough = "0,0,0 80,0,0 200,0,0";
constexpr const char* kThroughRows = "((0.0 0.0 0.0 :LINE) (80.0 0.0 0.0 :LINE) (200.0 0.0 0.0 :LINE))";
constexpr const char* kCurveOn = "0,0,0 50,0,0 100,0,0 :call_merge_points :start_row 1 :end_row 3 :accept 200,0,0";
constexpr const char* kCurveOnRows = "((0.0 0.0 0.0 :LINE) (100.0 0.0 0.0 :SPLINE-ARC) (200.0 0.0 0.0 :LINE))";
constexpr const char* kMerged = "0,0,0 100,0,0 200,100,0 300,0,0";
constexpr const char* kMergedRows = "((0.0 0.0 0.0 :LINE) (300.0 0.0 0.0 :SPLINE-ARC))";

class RoundTrip : public test::SampleCatalogs, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    test::load_module("mirt_tools");
    load((std::string(test::kSiteShapes) + kHelpers).c_str(), std::string("(progn ") + GetParam().site->use + ")");
  }
  void TearDown() override {
    runtime().reset();
    std::error_code ec;
    fs::remove_all(dir(), ec);
  }
  static fs::path dir() { return fs::temp_directory_path() / ("round_trip_test_" + std::to_string(::getpid())); }
  static void type(const std::string& text) { runtime().feed(text); }
  // The bend radius a person types for a path with corners at the shape,
  // where its catalog has none.
  static std::string bend() {
    const test::SiteShape& shape = GetParam().shape();
    return shape.bend > 0 ? " :bend_rad " + std::to_string(static_cast<int>(shape.bend)) : "";
  }
  // The shape's radius as a form: the typed one, or the catalog's first for
  // its size.
  static std::string radius_form() {
    const test::SiteShape& shape = GetParam().shape();
    return shape.bend > 0 ? std::to_string(static_cast<int>(shape.bend))
                          : "(first-rad " + q(shape.uid) + " " + std::to_string(shape.row) + ")";
  }
  // A radius other than the shape's: 5 for the bare 5 mm shape (the
  // smallest a person tries there), 10 more for the others.
  static std::string other_radius_form() {
    const test::SiteShape& shape = GetParam().shape();
    return std::string(shape.uid) == "Bare" && shape.row == 0 ? "5" : "(+ 10 " + radius_form() + ")";
  }
  // The radius the case's cable is bent at, as a form.
  static std::string built_radius_form() {
    switch (GetParam().way) {
      case Way::dialog_other_radius:
      case Way::build_call_other_radius:
      case Way::build_call_sharp_corners:
        return other_radius_form();
      default:
        return radius_form();
    }
  }
  // The main dialog started on a new cable, the other shape and its size
  // picked in the shape panel when the case asks for it.
  static void start(const std::string& name) {
    const Case& c = GetParam();
    type("rigid_cable " + q(name));
    if (!c.other) return;
    type(":cable_dia_vals");
    step(std::string("(modeler:pick \"KRO-SHAPE-RA\" ") + q(c.shape().display) + ")");
    step("(modeler:click-rows \"KRO-SHAPE-DT\" " + std::to_string(c.shape().row) + ")");
    step("(modeler:apply-table \"KRO-SHAPE-DT\")");
  }
  static void build(const std::string& name);
  // No part current: the dialog opens on the part typed.
};

void RoundTrip::build(const std::string& name) {
  const Case& c = GetParam();
  // A cable of another size, radius and length built before, by a caller:
  // nothing of it reaches the case's cable.
  step(
      "(progn (init-cable-vars) (set-cable-var :shape-uid \"Round\")"
      " (set-cable-var :current-shape-params (host-read-logical-table-row \"Round\" :row 2 :units :internal))"
      " (lay-out '((0 0 0) (0 500 0) (300 500 0)) :rad 45)"
      " (kro-build-rigid-cable \"/earlier\" :wire-feedback (get-kro-var-wire-feedback) :shape-params"
      " (list :uid \"Round\" :params (get-cable-var :current-shape-params) :bend-rad 45))"
      " (kro-delete-preview-shape) (turn-cable-line-feedback-off) t)");
  ASSERT_NE(run("(solid-volume \"/earlier\")"), "NIL") << testing::PrintToString(said());
  root_current();
  host::message_log().clear();
  switch (c.way) {
    case Way::dialog:
      start(name);
      type(bend() + " " + kCorners + " complete");
      break;
    case Way::dialog_other_radius: {
      double other = number(other_radius_form());
      start(name);
      type(" :bend_rad " + std::to_string(static_cast<int>(other)) + " " + kCorners + " complete");
      break;
    }
    case Way::straight:
      start(name);
      type(std::string(kStraight) + " complete");
      break;
    case Way::straight_through:
      start(name);
      type(std::string(kThrough) + " complete");
      break;
    case Way::straight_curve:
      start(name);
      type(std::string(kCurveOn) + " complete");
      break;
    case Way::build_call:
    case Way::build_call_no_radius:
    case Way::build_call_other_radius:
    case Way::build_call_sharp_corners: {
      // The path laid out and previewed as a caller does (at the shape's
      // radius, or with sharp corners), then built with the shape's size.
      const test::SiteShape& shape = c.shape();
      std::string uid = q(shape.uid);
      std::string laid = c.way == Way::build_call_sharp_corners ? "0" : radius_form();
      std::string given = c.way == Way::build_call_no_radius ? ""
                          : c.way == Way::build_call         ? " :bend-rad " + radius_form()
                                                             : " :bend-rad " + other_radius_form();
      step("(progn (init-cable-vars) (set-cable-var :shape-uid " + uid +
           ")"
           " (set-cable-var :current-shape-params (host-read-logical-table-row " +
           uid + " :row " + std::to_string(shape.row) +
           " :units :internal))"
           " (lay-out '((0 0 0) (200 0 0) (200 200 0)) :rad " +
           laid +
           ")"
           " (kro-build-rigid-cable " +
           q(name) +
           " :wire-feedback (get-kro-var-wire-feedback) :shape-params"
           " (list :uid " +
           uid + " :params (get-cable-var :current-shape-params)" + given +
           "))"
           // The caller's preview goes, as the dialog's does when it ends.
           " (kro-delete-preview-shape) (turn-cable-line-feedback-off) t)");
      break;
    }
    case Way::bnd_file: {
      fs::create_directories(dir());
      std::string file = (dir() / "cable.bnd").string();
      start("/written");
      type(bend() + " " + kCorners + " :write_bnd " + q(file) + " cancel");
      ASSERT_TRUE(fs::exists(file)) << "the bend-data file was not written";
      host::message_log().clear();
      type("rigid_cable " + q(name) + " :bnd_file " + q(file) + " complete");
      break;
    }
    case Way::import:
      step("(wire \"w\" '((0 0 0) (200 0 0) (200 200 0)))");
      start(name);
      type(bend() + " :call_import_points :import_curves pick 100,0,0 pick 200,100,0 :accept complete");
      break;
    case Way::merge:
      start(name);
      type(bend() + " " + kMerged + " :call_merge_points :start_row 1 :end_row 4 :accept complete");
      break;
  }
}

TEST_P(RoundTrip, BuiltThenOkThenOpenedThenOkSaysNothingAndChangesNothing) {
  const Case& c = GetParam();
  build("/s");
  if (HasFatalFailure()) return;
  root_current();
  ASSERT_FALSE(running()) << "the build did not end the dialog: " << testing::PrintToString(said());
  EXPECT_EQ(said(), std::vector<std::string>{}) << "the build";
  ASSERT_NE(run("(solid-volume \"/s\")"), "NIL");

  // The record is the solid's: its size and length give the solid's volume,
  // its rows are the points built through.
  const double area = c.shape().area;
  EXPECT_NEAR(number("(record-area \"/s\")"), area, 1e-9 * area);
  const double length = number("(record-length \"/s\")");
  EXPECT_NEAR(number("(solid-volume \"/s\")"), area * length, 1e-6 * area * length);
  const bool straight = c.way == Way::straight || c.way == Way::straight_through || c.way == Way::straight_curve;
  EXPECT_EQ(run("(record-rows \"/s\")"), c.way == Way::merge              ? kMergedRows
                                         : c.way == Way::straight         ? kStraightRows
                                         : c.way == Way::straight_through ? kThroughRows
                                         : c.way == Way::straight_curve   ? kCurveOnRows
                                                                          : kCornerRows);
  if (straight) {
    EXPECT_NEAR(length, 200, 1e-9);
    // A new cable of a shape without bend radii has none, and keeps none:
    // the path needs none.
    if (!c.other && std::string(c.shape().uid) == "Bare") {
      EXPECT_EQ(run("(record-bend \"/s\")"), "NIL");
    }
  } else if (c.way != Way::merge) {  // two legs of 200 bent at the cable's radius
    double r = number("(record-bend \"/s\")");
    EXPECT_NEAR(r, number(built_radius_form()), 1e-9);
    EXPECT_NEAR(length, 2 * (200 - r) + test::kPi * r / 2, 1e-6);
  }

  // Opened again, OK with no change: nothing said, nothing changed.
  const std::string record = run("(record \"/s\")");
  const std::string digest = host::model().digest();
  host::message_log().clear();
  type("rigid_cable \"/s\"");
  EXPECT_TRUE(running());
  EXPECT_EQ(said(), std::vector<std::string>{}) << "opening the cable right after its OK";
  host::message_log().clear();
  type("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(said(), std::vector<std::string>{}) << "OK with no change";
  EXPECT_EQ(run("(record \"/s\")"), record);
  EXPECT_EQ(host::model().digest(), digest);
}

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const test::CableSite& site : test::kCableSites)
    for (bool other : {false, true})
      for (Way way : {Way::dialog, Way::dialog_other_radius, Way::straight, Way::straight_through, Way::straight_curve,
                      Way::build_call, Way::build_call_no_radius, Way::build_call_other_radius,
                      Way::build_call_sharp_corners, Way::bnd_file, Way::import, Way::merge}) {
        // A flat cable takes no spline: its points are not merged into one.
        const test::SiteShape& shape = other ? site.other : site.shape;
        if ((way == Way::merge || way == Way::straight_curve) && std::string(shape.uid) == "Flat") continue;
        all.push_back({&site, other, way});
      }
  return all;
}

INSTANTIATE_TEST_SUITE_P(EverySiteEveryWay, RoundTrip, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.site->name) + (info.param.other ? "_other_" : "_default_") +
                                  way_name(info.param.way);
                         });

// Layouts a caller lays and builds by a call, each corner at a radius of
// its own: rows laid in multi-bend mode with the cable's radius given and
// without one, the caller's own wire of mixed radii (its cable state not in
// multi-bend mode), and a component list holding an entry beyond the path's
// end, built as an assembly (also as a record of an earlier release holds
// it, without the build's stamp). The build sweeps the rows the caller laid;
// the record keeps the mode, each row's radius, the cable's radius (the one
// the caller set in the cable state where the call gives none) and every
// component entry at its number; build, OK, open, OK, model save and open,
// OK say nothing and change nothing, at every site and in inches.
enum class Layout { multi_bend, multi_bend_no_radius, own_wire, components_beyond_end, earlier_release_beyond_end };

const char* layout_name(Layout l) {
  switch (l) {
    case Layout::multi_bend:
      return "multi_bend";
    case Layout::multi_bend_no_radius:
      return "multi_bend_no_radius";
    case Layout::own_wire:
      return "own_wire";
    case Layout::components_beyond_end:
      return "components_beyond_end";
    default:
      return "earlier_release_beyond_end";
  }
}

struct LayoutCase {
  const test::CableSite* site;
  bool inch;  // the cable opened and OKed in inches
  Layout layout;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.site->name << (c.inch ? " inch " : " ") << layout_name(c.layout);
  }
};

// A path in three dimensions, corners of 53.13° and two of 90°, at the
// rows' radii 20, 35 and 25; the cable's radius given is 20 (the ends'
// rows carry it).
struct Corner3 {
  double x, y, z, r;
};
constexpr Corner3 kLaid[] = {{0, 0, 0, 20}, {120, 0, 0, 20}, {180, 80, 0, 35}, {180, 80, 120, 25}, {300, 80, 120, 20}};

// The length of a path of straight legs whose inner corners are bent at
// their rows' radii: each corner takes R·tan(θ/2) off both legs and adds
// the arc R·θ.
double bent_length(const Corner3* p, int n) {
  double length = 0;
  for (int i = 0; i + 1 < n; ++i) length += std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y, p[i + 1].z - p[i].z);
  for (int i = 1; i + 1 < n; ++i) {
    double ax = p[i].x - p[i - 1].x, ay = p[i].y - p[i - 1].y, az = p[i].z - p[i - 1].z;
    double bx = p[i + 1].x - p[i].x, by = p[i + 1].y - p[i].y, bz = p[i + 1].z - p[i].z;
    double turn = std::acos((ax * bx + ay * by + az * bz) / (std::hypot(ax, ay, az) * std::hypot(bx, by, bz)));
    length += p[i].r * turn - 2 * p[i].r * std::tan(turn / 2);
  }
  return length;
}

// Clips beside the round shape's at the flat and bare shapes too, so that a
// component list is laid at every site; (members name) the kinds of the
// cable assembly's members.
constexpr const char* kLayoutHelpers = R"LISP(
(dolist (uid '("Flat" "Bare"))
  (kro-register-components uid :dir "parts" :title "Clips" :columns '(:part_num :part_desc :min_str :allow_on_bend)
                           :columnnames '("Part #" "Description" "Min. straight" "On bends")
                           :displaycolumns '(:part_num :part_desc) :applycolumns '(:part_num)
                           :types '(:string :string :length nil) :units '(nil nil :mm nil)
                           :contents '(("clip" "Cable clip" 10 nil))))
(defun members (name)
  (cons :cable (mapcar #'kro-inq-comp-type-attr (kro-find-cable-addl-comps (host-pathname-to-obj name)))))
(defun clip (d end) (list :component "clip" :rot_angle 0 :color 255 :dist_len d :dist_perc 0 :dist_type :distance :from_end end))
)LISP";

// A caller's cable at a site (P names the site), opened, OKed and saved.
template <class P>
class SiteRoundTrip : public test::SampleCatalogs, public ::testing::WithParamInterface<P> {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    test::load_module("mirt_tools");
    load((std::string(test::kSiteShapes) + kHelpers + kLayoutHelpers).c_str(),
         std::string("(progn ") + this->GetParam().site->use + ")");
  }
  void TearDown() override {
    runtime().reset();
    std::error_code ec;
    fs::remove_all(dir(), ec);
  }
  static fs::path dir() { return fs::temp_directory_path() / ("call_layout_test_" + std::to_string(::getpid())); }
  // Opened and ended by OK with no change: nothing said, the record and the
  // model as they were.
  void opens_and_oks_in_silence(const std::string& when) {
    const std::string record = run("(record \"/s\")");
    const std::string digest = host::model().digest();
    host::message_log().clear();
    runtime().feed("rigid_cable \"/s\"");
    EXPECT_TRUE(running()) << when;
    EXPECT_EQ(said(), std::vector<std::string>{}) << "opening " << when;
    host::message_log().clear();
    runtime().feed("complete");
    EXPECT_FALSE(running()) << when;
    EXPECT_EQ(said(), std::vector<std::string>{}) << "OK " << when;
    EXPECT_EQ(run("(record \"/s\")"), record) << when;
    EXPECT_EQ(host::model().digest(), digest) << when;
    root_current();
  }
};

class CallLayoutRoundTrip : public SiteRoundTrip<LayoutCase> {};

TEST_P(CallLayoutRoundTrip, SweptAlongTheRowsLaidAndKeptThroughOkOpenAndSave) {
  const LayoutCase& c = GetParam();
  const test::SiteShape& shape = c.site->shape;
  const std::string uid = q(shape.uid);
  std::string rows;
  for (const Corner3& p : kLaid)
    rows += "(list (pt " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + ") " +
            std::to_string(p.r) + " :line) ";
  const bool given = c.layout != Layout::multi_bend_no_radius;
  const double length = bent_length(kLaid, 5);
  const bool beyond = c.layout == Layout::components_beyond_end || c.layout == Layout::earlier_release_beyond_end;
  const std::string comps = beyond ? " :build-method :assy :comp-list (list (clip 50 :start) (clip " +
                                         std::to_string(length + 63) + " :start) (clip 40 :end))"
                                   : "";
  step("(progn (init-cable-vars) (set-cable-var :shape-uid " + uid +
       ") (set-cable-var :current-shape-params (host-read-logical-table-row " + uid + " :row " +
       std::to_string(shape.row) +
       " :units :internal)) (set-cable-var :multi-bend t) (set-cable-var :bend_rad 20)"
       " (update-table-with-points-rad-list (list " +
       rows + ")) (kro-update-cable-feedback)" +
       (c.layout == Layout::own_wire ? " (set-cable-var :multi-bend nil)" : "") +
       " (kro-build-rigid-cable \"/s\" :wire-feedback (get-kro-var-wire-feedback)" + comps +
       " :shape-params (list :uid " + uid + " :params (get-cable-var :current-shape-params)" +
       (given ? " :bend-rad 20" : "") + ")) (kro-delete-preview-shape) (turn-cable-line-feedback-off) t)");
  root_current();
  ASSERT_NE(run("(solid-volume \"/s\")"), "NIL") << testing::PrintToString(said());
  if (beyond) {
    // The entry beyond the end is skipped and named; the others keep their
    // numbers, and the record keeps all three.
    ASSERT_EQ(said().size(), 1u) << testing::PrintToString(said());
    EXPECT_NE(said()[0].find("component 2 (clip)"), std::string::npos) << said()[0];
    EXPECT_EQ(run("(members \"/s\")"), "(:CABLE :COMP1 :COMP3)");
    EXPECT_EQ(run("(mapcar (lambda (e) (round (getf e :dist_len))) (getf (record-props \"/s\") :comp-list))"),
              "(50 " + std::to_string(static_cast<long>(std::lround(length + 63))) + " 40)");
  } else {
    EXPECT_EQ(said(), std::vector<std::string>{}) << "the build";
  }

  // The solid is the path laid: every corner at its row's radius.
  EXPECT_NEAR(number("(solid-volume \"/s\")"), shape.area * length, 1e-6 * shape.area * length);
  EXPECT_NEAR(number("(record-length \"/s\")"), length, 1e-6 * length);
  EXPECT_EQ(run("(getf (record-props \"/s\") :multi-bend)"), "T");
  EXPECT_EQ(run("(mapcar (lambda (r) (r3 (nth 4 r))) (subseq (getf (record \"/s\") :points) 1 4))"),
            "(20.0 35.0 25.0)");
  // The cable's radius: the one given, else the one the caller's cable
  // state holds.
  EXPECT_EQ(run("(r3 (record-bend \"/s\"))"), "20.0");
  if (c.layout == Layout::earlier_release_beyond_end)
    step(
        "(let* ((o (host-pathname-to-obj \"/s\")) (d (copy-list (record \"/s\")))) (remf d :built) "
        "(host-attach-item-attribute o \"rigid_cable-data\" :attachment :contents :values d))");

  if (c.inch) step("(oli::host-set-user-units :length :inch)");
  const std::string members = run("(members \"/s\")");
  opens_and_oks_in_silence("after the build");
  opens_and_oks_in_silence("after its OK");
  fs::create_directories(dir());
  const std::string saved = (dir() / "laid.mdl").string();
  ASSERT_EQ(run("(oli::host-save-model " + q(saved) + ")"), "T");
  ASSERT_EQ(run("(oli::host-open-model " + q(saved) + ")"), "T");
  opens_and_oks_in_silence("after the model was saved and opened");
  EXPECT_EQ(run("(members \"/s\")"), members) << "OK renumbered the members";
  EXPECT_NEAR(number("(solid-volume \"/s\")"), shape.area * length, 1e-6 * shape.area * length);
}

std::vector<LayoutCase> layout_cases() {
  std::vector<LayoutCase> all;
  for (Layout layout : {Layout::multi_bend, Layout::multi_bend_no_radius, Layout::own_wire,
                        Layout::components_beyond_end, Layout::earlier_release_beyond_end}) {
    for (const test::CableSite& site : test::kCableSites) all.push_back({&site, false, layout});
    all.push_back({&test::cable_site("round"), true, layout});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(EverySite, CallLayoutRoundTrip, ::testing::ValuesIn(layout_cases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.site->name) + (info.param.inch ? "_inch_" : "_") +
                                  layout_name(info.param.layout);
                         });

// A caller's assembly cable with two clips, at 80 and 300 mm along its
// first leg, whose stored component list was changed after its build: its
// first entry's distance too near the start for a clip (the build's
// question answered no, which keeps the clips of the earlier build), or no
// number, with the second entry removed, with a third entry appended, with
// a new entry put before it, or with both entries there. The stamp of every build names the places its
// clips stand at, a damaged entry takes the place its clip was built at
// whatever the list's length, and no entry is dropped; build, OK, open, OK,
// model save and open say nothing more and change nothing, at every site
// and in inches.
enum class EntryChange { declined_place, removed_and_damaged, appended_and_damaged, put_first_and_damaged, damaged };

const char* entry_change_name(EntryChange e) {
  switch (e) {
    case EntryChange::declined_place:
      return "declined_place";
    case EntryChange::removed_and_damaged:
      return "removed_and_damaged";
    case EntryChange::appended_and_damaged:
      return "appended_and_damaged";
    case EntryChange::put_first_and_damaged:
      return "put_first_and_damaged";
    default:
      return "damaged";
  }
}

struct PlacesCase {
  const test::CableSite* site;
  bool inch;  // opened, ended and opened again in inches
  EntryChange change;
  friend void PrintTo(const PlacesCase& c, std::ostream* os) {
    *os << c.site->name << (c.inch ? " inch " : " ") << entry_change_name(c.change);
  }
};

// (change-comps name fn): the record's component list given to fn and
// stored as it answers; (stamp-places name), (stored-places name) the
// distances the stamp and the record name; (comp-places name) where each
// component member of the assembly stands, by kind.
constexpr const char* kPlacesHelpers = R"LISP(
(defun change-comps (name fn)
  (let ((pl (copy-list (record-props name))))
    (setf (getf pl :comp-list) (funcall fn (mapcar #'copy-list (getf pl :comp-list))))
    (host-add-item-attribute-values name "rigid_cable-data" (list :prop_list pl) :attachment :contents)))
(defun stamp-places (name) (mapcar #'third (getf (getf (record name) :built) :components)))
(defun stored-places (name) (mapcar (lambda (e) (getf e :dist_len)) (getf (record-props name) :comp-list)))
(defun comp-places (name)
  (sort (mapcar (lambda (c) (list (kro-inq-comp-type-attr c)
                                  (xyz (host-vec-xform (pt 0 0 0) :source-space c :dest-space :global))))
                (kro-find-cable-addl-comps (host-pathname-to-obj name)))
        #'string< :key (lambda (m) (symbol-name (car m)))))
)LISP";

class StampedPlacesRoundTrip : public SiteRoundTrip<PlacesCase> {};

// "(:COMP1 (80.0 0.0 0.0) ...)": where the clips at those distances stand
// along the first leg.
std::string places_along(const std::vector<int>& at) {
  std::string text;
  for (std::size_t i = 0; i < at.size(); ++i)
    text +=
        std::string(i ? " " : "") + "(:COMP" + std::to_string(i + 1) + " (" + std::to_string(at[i]) + ".0 0.0 0.0))";
  return "(" + text + ")";
}

std::string numbers(const std::vector<int>& at) {
  std::string text;
  for (std::size_t i = 0; i < at.size(); ++i) text += std::string(i ? " " : "") + std::to_string(at[i]);
  return "(" + text + ")";
}

TEST_P(StampedPlacesRoundTrip, TheStampNamesWhereTheClipsStandAndNoEntryIsDropped) {
  const PlacesCase& c = GetParam();
  step(kPlacesHelpers);
  const test::SiteShape& shape = c.site->shape;
  const std::string uid = q(shape.uid);
  step("(progn (init-cable-vars) (set-cable-var :shape-uid " + uid +
       ") (set-cable-var :current-shape-params (host-read-logical-table-row " + uid + " :row " +
       std::to_string(shape.row) +
       " :units :internal)) (kro-build-rigid-cable \"/s\" :build-method :assy :wire-feedback (lay-out '((0 0 0) "
       "(500 0 0) (500 300 0)) :rad 40) :comp-list (list (clip 80 :start) (clip 300 :start)) :shape-params (list "
       ":uid " +
       uid +
       " :params (get-cable-var :current-shape-params) :bend-rad 40)) (kro-delete-preview-shape) "
       "(turn-cable-line-feedback-off) t)");
  root_current();
  ASSERT_EQ(said(), std::vector<std::string>{});
  ASSERT_EQ(run("(comp-places \"/s\")"), places_along({80, 300}));
  ASSERT_EQ(run("(mapcar #'round (stamp-places \"/s\"))"), "(80 300)");

  std::vector<int> built;
  std::string words;
  switch (c.change) {
    case EntryChange::declined_place:
      step("(change-comps \"/s\" (lambda (l) (setf (getf (first l) :dist_len) 1d-300) l))");
      words = "its stored components are not the components its solid was built with";
      built = {80, 300};
      break;
    case EntryChange::removed_and_damaged:
      step("(change-comps \"/s\" (lambda (l) (setf (getf (first l) :dist_len) \"x\") (list (first l))))");
      built = {80};
      break;
    case EntryChange::appended_and_damaged:
      step(
          "(change-comps \"/s\" (lambda (l) (setf (getf (first l) :dist_len) \"x\") (append l (list (clip 150 "
          ":start)))))");
      built = {80, 300, 150};
      break;
    case EntryChange::put_first_and_damaged:
      step("(change-comps \"/s\" (lambda (l) (setf (getf (first l) :dist_len) \"x\") (cons (clip 150 :start) l)))");
      built = {150, 80, 300};
      break;
    default:
      step("(change-comps \"/s\" (lambda (l) (setf (getf (first l) :dist_len) \"x\") l))");
      built = {80, 300};
      break;
  }
  if (c.change != EntryChange::declined_place)
    words = std::string("distance of component ") + (c.change == EntryChange::put_first_and_damaged ? "2" : "1") +
            " (clip) is refused and not applied: \"x\" is not a number. The cable takes " +
            (c.inch ? "3.1496062992 in" : "80 mm") + " its solid was built with";
  if (c.inch) step("(oli::host-set-user-units :length :inch)");

  host::message_log().clear();
  runtime().feed("rigid_cable \"/s\"");
  ASSERT_TRUE(running());
  // An entry removed or added since the build is named besides the mended
  // one: the solid holds other components than the cable then does.
  const bool other_entries = c.change == EntryChange::removed_and_damaged ||
                             c.change == EntryChange::appended_and_damaged ||
                             c.change == EntryChange::put_first_and_damaged;
  ASSERT_EQ(said().size(), other_entries ? 2u : 1u) << testing::PrintToString(said());
  EXPECT_NE(said()[0].find(words), std::string::npos) << said()[0];
  EXPECT_EQ(said()[0].find("left out"), std::string::npos) << said()[0];
  // A removed one is named as its solid holds it.
  if (other_entries) {
    EXPECT_NE(said()[1].find(c.change == EntryChange::removed_and_damaged
                                 ? "The cable is stored without a component its solid was built with: component 2 "
                                   "(clip)"
                                 : "its stored components are not the components its solid was built with"),
              std::string::npos)
        << said()[1];
  }
  host::message_log().clear();
  const bool declined = c.change == EntryChange::declined_place;
  if (declined) {
    // The clip too near the start is asked about; no keeps the clips the
    // earlier build placed, and its stamp names where they stand; the record
    // keeps the clip as stored, and the cable opens naming it again.
    runtime().feed("complete :no");
    EXPECT_NE(testing::PrintToString(said()).find("the components of its earlier build stand as they were"),
              std::string::npos)
        << testing::PrintToString(said());
  } else {
    runtime().feed("complete");
    EXPECT_EQ(errors(), std::vector<std::string>{});
  }
  ASSERT_FALSE(running());
  root_current();
  EXPECT_EQ(run("(mapcar #'round (stamp-places \"/s\"))"), numbers(built));
  EXPECT_EQ(run("(mapcar #'round (stored-places \"/s\"))"), declined ? "(0 300)" : numbers(built));
  EXPECT_EQ(run("(comp-places \"/s\")"), places_along(built));

  // A clip declined is named at every opening, and cancel keeps all as it was.
  auto reopened = [&](const std::string& when) {
    if (!declined) return opens_and_oks_in_silence(when);
    host::message_log().clear();
    runtime().feed("rigid_cable \"/s\"");
    EXPECT_EQ(said().size(), 1u) << when << testing::PrintToString(said());
    EXPECT_NE(testing::PrintToString(said()).find(words), std::string::npos) << when;
    runtime().feed("cancel");
    EXPECT_FALSE(running()) << when;
    EXPECT_EQ(run("(mapcar #'round (stored-places \"/s\"))"), "(0 300)") << when;
    root_current();
  };
  reopened("after its OK");
  fs::create_directories(dir());
  const std::string saved = (dir() / "placed.mdl").string();
  ASSERT_EQ(run("(oli::host-save-model " + q(saved) + ")"), "T");
  ASSERT_EQ(run("(oli::host-open-model " + q(saved) + ")"), "T");
  reopened("after the model was saved and opened");
  EXPECT_EQ(run("(mapcar #'round (stamp-places \"/s\"))"), numbers(built));
  EXPECT_EQ(run("(comp-places \"/s\")"), places_along(built));
}

std::vector<PlacesCase> places_cases() {
  std::vector<PlacesCase> all;
  for (EntryChange change :
       {EntryChange::declined_place, EntryChange::removed_and_damaged, EntryChange::appended_and_damaged,
        EntryChange::put_first_and_damaged, EntryChange::damaged}) {
    for (const test::CableSite& site : test::kCableSites) all.push_back({&site, false, change});
    all.push_back({&test::cable_site("round"), true, change});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(EverySite, StampedPlacesRoundTrip, ::testing::ValuesIn(places_cases()),
                         [](const ::testing::TestParamInfo<PlacesCase>& info) {
                           return std::string(info.param.site->name) + (info.param.inch ? "_inch_" : "_") +
                                  entry_change_name(info.param.change);
                         });

}  // namespace
