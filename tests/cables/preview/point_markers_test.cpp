// Viewport point markers of the cable model: kept by feedback type, replaced
// as a whole when a type is shown again, and always ended on screen when a
// type is ended, whether or not a path preview exists.
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/lisp_eval.h"

namespace {

using PointMarkers = test::CableModel;

TEST_F(PointMarkers, ShowingATypeReplacesItsMarkersAndLeavesTheOthers) {
  test::step("(kro::kro-show-feedback-point (list (pt 1 2 3) (pt 4 5 6)))");
  test::step("(kro::kro-show-feedback-point (pt 7 8 9) :feedback-type :i-pts :color #x0000FF)");
  EXPECT_EQ(test::printed("(markers)"),
            R"M(("Point 1 #00FF00: (1,2,3)" "Point 2 #00FF00: (4,5,6)" "Point 3 #0000FF: (7,8,9)"))M");
  // The default type again: its two markers go, the :i-pts marker stays.
  test::step("(kro::kro-show-feedback-point (list (pt 0 0 1)) :color (pt 1 0 0))");
  EXPECT_EQ(test::printed("(markers)"), R"M(("Point 3 #0000FF: (7,8,9)" "Point 4 #FF0000: (0,0,1)"))M");
  // Nil shows nothing and leaves the type empty.
  test::step("(kro::kro-show-feedback-point nil)");
  EXPECT_EQ(test::printed("(list (markers) (kro::get-kro-var :feedback-point))"),
            R"M((("Point 3 #0000FF: (7,8,9)") NIL))M");
  // Every change only asks for a redraw.
  EXPECT_EQ(test::printed("(modeler:viewport :redraws)"),
            R"M(("Redraws: requested 6, immediate 0, screen updates 0"))M");
}

// No path preview exists here: the markers are ended all the same, so none
// is left on screen with its handle forgotten.
TEST_F(PointMarkers, EndingATypeEndsItsMarkersAlsoWithoutAPreviewWire) {
  test::step("(kro::kro-show-feedback-point (list (pt 1 0 0) (pt 2 0 0)) :feedback-type :i-pts)");
  test::step("(kro::kro-show-feedback-point (pt 3 0 0) :feedback-type :import-ipts)");
  ASSERT_EQ(test::printed("(kro::get-kro-var :wire-feedback)"), "NIL");
  EXPECT_EQ(
      test::printed("(list (kro::kro-delete-feedback :feedback-type :i-pts) (markers) (kro::get-kro-var :i-pts))"),
      R"M((T ("Point 3 #00FF00: (3,0,0)") NIL))M");
  EXPECT_EQ(test::printed("(list (kro::kro-delete-feedback :feedback-type :import-ipts) (markers))"), "(T NIL)");
  // A type without markers: nothing to end.
  EXPECT_EQ(test::printed("(list (kro::kro-delete-feedback :feedback-type :i-pts) (kro::kro-delete-feedback))"),
            "(NIL NIL)");
  // A handle the viewport refuses (a customization's stray value) among the
  // kept ones: ending never fails, the others end all the same, and the type
  // is left empty.
  test::step("(kro::kro-show-feedback-point (list (pt 4 0 0) (pt 5 0 0)) :feedback-type :i-pts)");
  test::step("(kro::set-kro-var :i-pts (cons 42 (kro::get-kro-var :i-pts)))");
  EXPECT_EQ(
      test::printed("(list (kro::kro-delete-feedback :feedback-type :i-pts) (markers) (kro::get-kro-var :i-pts))"),
      "(T NIL NIL)");
}

// Selected rows marked at their table points with an immediate redraw; kept
// highlights taken off.
TEST_F(PointMarkers, RowsMarkedAndHighlightsTakenOff) {
  test::step("(path '((0 0 0) (10 0 0) (10 20 0)))");
  test::step("(kro::kro-highlight-feedback-coords '(0 2))");
  EXPECT_EQ(test::printed("(list (markers) (modeler:viewport :redraws))"),
            R"M((("Point 1 #00FF00: (0,0,0)" "Point 2 #00FF00: (10,20,0)") )M"
            R"M(("Redraws: requested 1, immediate 1, screen updates 0")))M");

  test::step(
      "(create_part :owner \"/\" :name \"w\")"
      "(defvar *items* (list (host-pathname-to-obj \"/w\")))"
      "(elan::persistent-hilite-entity (elan::sel_item-path (car *items*)) (elan::sel_item-item (car *items*)))"
      "(kro::set-kro-var :hilite-vertices *items*)");
  ASSERT_EQ(test::printed("(length (modeler:viewport :highlights))"), "1");
  test::step("(kro::kro-unhilte-feedback)");
  EXPECT_EQ(test::printed("(list (modeler:viewport :highlights) (kro::get-kro-var :hilite-vertices))"), "(NIL NIL)");
}

}  // namespace
