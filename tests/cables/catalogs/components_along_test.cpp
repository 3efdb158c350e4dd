// Components along the cable, on the sample round cable: a row's distance or
// percentage from either end put on the path (checked against the arithmetic
// on a straight path of two 100 mm edges), the placement checks of the
// catalog, the distance of a picked point, the labels on the path preview and
// the components list that mirrors the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun at (&rest args)
  (multiple-value-bind (p dir violation) (apply #'calc-component-pos args)
    (list (xyz p) (xyz dir) violation)))
(defun comp-row (name dist &key (type :distance) perc (from :start))
  (list 0 name 0 nil dist perc type from))
(defun set-comps (&rest rows)
  (host-change-logical-table-contents *kro-comps-table* :contents rows
                                      :units '(nil nil :rad nil :mm nil nil nil)))
(defun label-texts ()
  (mapcar (lambda (l) (let ((a (1+ (position #\" l)))) (subseq l a (position #\" l :start a))))
          (modeler:viewport :labels)))
(defun comp-dists () (mapcar (lambda (e) (getf e :dist_len)) (get-cable-var :comp-list)))
)LISP";

class ComponentsAlong : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers, "(init-cable-vars) (setq *kro-create-lbl-comp-feedback* t)"); }
};

// Distances and percentages from either end, on a straight path of two edges
// of 100 mm: a distance on the joint lies at the start of the later edge, the
// whole length and anything before an end lie on no edge (never
// extrapolated), and an incomplete position answers a single NIL. None of
// this touches the model.
TEST_F(ComponentsAlong, PositionsByDistanceOrPercentFromEitherEnd) {
  step("(lay-out '((0 0 0) (100 0 0) (200 0 0)))");
  step("(set-cable-var :tot_length 400)");
  std::string digest = run("(host-model-digest)");
  struct Case {
    const char* args;
    const char* answer;
  };
  const Case cases[] = {
      {"0 nil :distance :start", "((0.0 0.0 0.0) (1.0 0.0 0.0) NIL)"},
      {"100 nil :distance :start", "((100.0 0.0 0.0) (1.0 0.0 0.0) NIL)"},
      {"150 nil :distance :end", "((50.0 0.0 0.0) (1.0 0.0 0.0) NIL)"},
      {"30 nil :distance :end", "((170.0 0.0 0.0) (1.0 0.0 0.0) NIL)"},
      {"nil 25 :percentage :start", "((100.0 0.0 0.0) (1.0 0.0 0.0) NIL)"},
      {"999 10 :percentage :end", "((160.0 0.0 0.0) (1.0 0.0 0.0) NIL)"},
      {"200 nil :distance :start", "(NIL NIL :COMP-NOT-ON-CABLE)"},
      {"-5 nil :distance :start", "(NIL NIL :COMP-NOT-ON-CABLE)"},
      {"-0.001 nil :distance :end", "(NIL NIL :COMP-NOT-ON-CABLE)"},
      {"nil -10 :percentage :start", "(NIL NIL :COMP-NOT-ON-CABLE)"},
      {"nil nil :distance :start", "(NIL NIL NIL)"},
      {"50 nil nil :start", "(NIL NIL NIL)"},
      {"50 nil :distance nil", "(NIL NIL NIL)"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(std::string("(at ") + c.args + ")"), c.answer) << c.args;
  EXPECT_EQ(run("(host-model-digest)"), digest);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// The clip needs 10 mm of straight on each side of it and may not sit on a
// bend; only its own edge counts, and a check only when a component is named.
TEST_F(ComponentsAlong, PlacementChecksOfTheCatalog) {
  step("(lay-out '((0 0 0) (100 0 0) (200 0 0)))");
  struct Case {
    const char* dist;
    const char* violation;
  };
  const Case cases[] = {{"10", "NIL"},
                        {"9.9", ":COMP-MIN-STR-DIST"},
                        {"90", "NIL"},
                        {"90.1", ":COMP-MIN-STR-DIST"},
                        {"100", ":COMP-MIN-STR-DIST"},
                        {"150", "NIL"}};
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string("(third (at ") + c.dist + " nil :distance :start :check-for-violation \"clip\"))"),
              c.violation)
        << c.dist;
    EXPECT_EQ(run(std::string("(third (at ") + c.dist + " nil :distance :start))"), "NIL") << c.dist;
  }
  EXPECT_EQ(run("(multiple-value-list (comp-edit-check-pos 5 nil :distance :end \"clip\" 1))"),
            "(:ERROR \"The component Comp2(Type=clip) is too close (< 10) to the end of a straight segment\")");
  EXPECT_EQ(run("(multiple-value-list (comp-edit-check-pos 50 nil :distance :end \"clip\" 1))"), "(:OK NIL)");
  EXPECT_EQ(run("(multiple-value-list (comp-edit-check-pos -5 nil :distance :start \"clip\" 0))"),
            "(:ERROR \"The component Comp1(Type=clip) will not lie on cable... Removing\")");
  // No type chosen yet, and no path yet: said as such, never an empty type.
  EXPECT_EQ(run("(multiple-value-list (comp-edit-check-pos -5 nil :distance :start nil 0))"),
            "(:ERROR \"The component Comp1 will not lie on cable... Removing\")");
  step("(kro-remove-ltab-row :all) (turn-cable-line-feedback-off)");
  EXPECT_EQ(run("(multiple-value-list (comp-edit-check-pos 50 nil :distance :start \"clip\" 0))"),
            "(:ERROR \"The component Comp1 cannot be placed yet: the cable has no path; add its points first\")");

  // A rounded corner: 170 mm of straight, then the bend of radius 30.
  step("(lay-out '((0 0 0) (200 0 0) (200 150 0)))");
  EXPECT_EQ(run("(third (at 190 nil :distance :start :check-for-violation \"clip\"))"), ":COMP-ON-BEND");
  step("(host-write-logical-table-cell \"Round-components\" :row 0 :column :allow_on_bend :value t)");
  EXPECT_EQ(run("(third (at 190 nil :distance :start :check-for-violation \"clip\"))"), "NIL");
}

// A picked point is a distance from the start, whatever end the designer had
// chosen: its mark is where it was picked, and the row it makes measures from
// the start.
TEST_F(ComponentsAlong, APickedPositionIsMeasuredFromTheStart) {
  step("(lay-out '((0 0 0) (100 0 0) (200 0 0)))");
  EXPECT_EQ(run("(list (calc-component-dist (pt 150 0 0)) (calc-component-dist (pt 0 0 0)) "
                "(calc-component-dist (pt 50 5 0)))"),
            "(150.0 0.0 NIL)");
  EXPECT_EQ(run("(kro-comp-picked-position (pt 150 0 0))"), "(:DIST_LEN 150.0 :DIST_TYPE :DISTANCE :FROM_END :START)");
  EXPECT_EQ(run("(kro-comp-picked-position (pt 150 5 0))"), "NIL");
  EXPECT_EQ(run("(length (kro-show-pt-feedback-comp nil :position (pt 150 0 0) :from-end :end :color #xFF0000))"), "1");
  EXPECT_EQ(run("(modeler:viewport :markers)"), "(\"Point 1 #FF0000: (150,0,0)\")");
}

// Point marks of rows, each at its own place unless a keyword says otherwise;
// a row index alone is a list of one; rows NIL without a position only ends
// the marks.
TEST_F(ComponentsAlong, PointMarksOfRows) {
  step("(lay-out '((0 0 0) (100 0 0) (200 0 0)))");
  step("(set-comps (comp-row \"clip\" 20) (comp-row \"clip\" 40 :from :end) (comp-row \"clip\" 60))");
  EXPECT_EQ(run("(length (kro-show-pt-feedback-comp '(0 2)))"), "2");
  EXPECT_EQ(run("(length (kro-show-pt-feedback-comp 1 :dist 70))"), "1");
  std::string marks = run("(modeler:viewport :markers)");
  EXPECT_NE(marks.find("(130,0,0)"), std::string::npos) << marks;
  EXPECT_EQ(marks.find("(20,0,0)"), std::string::npos) << marks;
  EXPECT_EQ(run("(list (kro-show-pt-feedback-comp nil) (modeler:viewport :markers))"), "(NIL NIL)");
}

// A rebuild of the labels over five rows, two of them off the path: both are
// told and removed, the rest are labelled Comp1 to Comp3 on anchors that name
// their rows, and the components list loses the removed rows too.
TEST_F(ComponentsAlong, LabelsDropRowsOffThePathFromTableAndList) {
  step("(lay-out '((0 0 0) (100 0 0) (200 0 0)))");
  step(
      "(set-comps (comp-row \"clip\" 20) (comp-row \"clip\" 250) (comp-row \"clip\" 40 :from :end) "
      "(comp-row \"clip\" -3) (comp-row \"clip\" 60))");
  step("(update-comps-table-data)");
  EXPECT_EQ(errors(), (std::vector<std::string>{"The component Comp2(Type=clip) will not lie on cable... Removing",
                                                "The component Comp4(Type=clip) will not lie on cable... Removing"}));
  EXPECT_EQ(run("(label-texts)"), "(\"Comp1\" \"Comp2\" \"Comp3\")");
  EXPECT_EQ(run("(kro-num-table-rows :table *kro-comps-table*)"), "3");
  EXPECT_EQ(run("(comp-dists)"), "(20 40 60)");
  EXPECT_EQ(run("(mapcar (lambda (r) (inq-feedback-attr (getf r :vtx) :key :comp)) (get-kro-var :lbl-feedback))"),
            "(0 1 2)");

  // The path shortens: the wire's rebuild relabels, and the row now beyond
  // the end leaves the table and the list at once.
  host::message_log().clear();
  step("(lay-out '((0 0 0) (50 0 0)))");
  EXPECT_EQ(errors(), (std::vector<std::string>{"The component Comp3(Type=clip) will not lie on cable... Removing"}));
  EXPECT_EQ(run("(comp-dists)"), "(20 40)");
  EXPECT_EQ(run("(label-texts)"), "(\"Comp1\" \"Comp2\")");

  // Labels off: nothing is checked, the list still follows the table.
  step("(setq *kro-create-lbl-comp-feedback* nil)");
  step("(set-comps (comp-row \"clip\" 20) (comp-row \"clip\" 500))");
  EXPECT_EQ(run("(list (create-lbl-cmp-fdbk) (update-comps-table-data) (comp-dists))"), "(NIL T (20 500))");
}

// A label's size is the cable's length times the settings' share; a share
// or a length that gives no positive size (a share of 0, the settings' lowest,
// or a stored length of 0, below 0 or none) leaves each label its own default
// size: the labels are made and the components stay.
TEST_F(ComponentsAlong, LabelsOfNoPositiveSizeTakeTheDefaultSize) {
  step("(lay-out '((0 0 0) (100 0 0) (200 0 0)))");
  const char* cases[][2] = {{"0", "400"},     {"0.0", "400"}, {"0.015", "0"},  {"0.015", "-5"},
                            {"0.015", "nil"}, {"1", "1d300"}, {"0.015", "400"}};
  for (const auto& [share, length] : cases) {
    SCOPED_TRACE(std::string("share ") + share + ", length " + length);
    host::message_log().clear();
    step(std::string("(setq *kro-lbl-rel-size* ") + share + ")");
    step(std::string("(set-cable-var :tot_length ") + length + ")");
    step("(set-comps (comp-row \"clip\" 20) (comp-row \"clip\" 60))");
    EXPECT_EQ(run("(update-comps-table-data)"), "T");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(list (label-texts) (comp-dists))"), "((\"Comp1\" \"Comp2\") (20 60))");
  }
}

// A row whose point is on the path but whose wire edge cannot be picked
// there keeps its place: it is told and stays in the table and the list,
// without a label.
TEST_F(ComponentsAlong, ARowWhoseEdgePickFailsIsKept) {
  step("(lay-out '((0 0 0) (100 0 0) (200 0 0)))");
  step("(set-comps (comp-row \"clip\" 20) (comp-row \"clip\" 60))");
  step("(update-comps-table-data)");
  host::message_log().clear();
  // The host finds no edge under a single pick: the wrapper tells why.
  EXPECT_EQ(run("(let ((pick (symbol-function 'oli::get_selection))) "
                "  (unwind-protect "
                "    (progn (setf (symbol-function 'oli::get_selection) "
                "                 (lambda (&rest args) (if (member :single_selection args) "
                "                                          (error \"Nothing to pick there\") (apply pick args)))) "
                "           (update-comps-table-data)) "
                "    (setf (symbol-function 'oli::get_selection) pick)))"),
            "T");
  EXPECT_EQ(run("(list (kro-num-table-rows :table *kro-comps-table*) (comp-dists) (label-texts))"), "(2 (20 60) NIL)");
  std::vector<std::string> told = errors();
  ASSERT_EQ(told.size(), 4u) << ::testing::PrintToString(told);
  EXPECT_NE(told[0].find("Nothing to pick there"), std::string::npos) << told[0];
  EXPECT_NE(told[3].find("Comp2(Type=clip) keeps its place"), std::string::npos) << told[3];
  step("(update-comps-table-data)");
  EXPECT_EQ(run("(label-texts)"), "(\"Comp1\" \"Comp2\")");
}

}  // namespace
