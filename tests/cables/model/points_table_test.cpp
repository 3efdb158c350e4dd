// The points table "Rigid-Cable-Points" as the cable dialogs use it: rows in
// millimetres whatever the user's units, point numbers, sub-points, the path
// as a list of points, bend-data file names, and stored rows converted
// between a cable part's own coordinates and the model's.
#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"
#include "host/runtime/modules.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

class PointsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    lisp::set_current_package(lisp::find_package("LUMO-CABLES"));
    host::message_log().clear();
    test::step("(host-set-user-units :length :inch)");
  }
  // Four rows: a line, a line, a spline segment ending at (30 0 0), a line.
  static void four_rows() {
    test::step(
        "(progn (kro-insert-points-table-row :position :bottom)"
        " (kro-insert-points-table-row :position :bottom :x 10)"
        " (kro-insert-points-table-row :position :bottom :x 30 :seg-type :spline-arc"
        "   :sub-points (list (make-gpnt3d :x 20 :y 5) (make-gpnt3d :x 30)))"
        " (kro-insert-points-table-row :position :bottom :x 40 :y 10))");
  }
};

TEST_F(PointsTable, RowsHoldMillimetresWhateverTheUserUnits) {
  EXPECT_EQ(
      test::printed("(progn (kro-insert-points-table-row :position :bottom) "
                    "(host-read-logical-table-row *kro-points-table* :row 0 :units :internal))"),
      "(:NUM 0 :X_COOR 0 :Y_COOR 0 :Z_COOR 0 :RAD 7 :FEEDBACK NIL :STR_SEG 0 :BND_SEG 0 :BND_ANG 0 :BND_PLANE NIL "
      ":SUB_POINTS NIL :SEG_TYPE :LINE)");
  // Whole rows are written in millimetres: 25.4 is one inch.
  test::step("(kro-insert-points-table-row :position :bottom :x 25.4d0 :y nil :rad 12.7d0)");
  EXPECT_EQ(
      test::printed("(list (kro-read-from-ltab 1 :x_coor) (kro-read-from-ltab 1 :y_coor) (kro-read-from-ltab 1 :rad) "
                    "(kro-read-coord-from-ltab 1))"),
      "(25.4 NIL 12.7 NIL)");
  // A coordinate typed in inches goes into the table converted to millimetres.
  test::step("(kro-write-coord-to-ltab 1 (host-user-to-sys-units :length 2) 0 (host-user-to-sys-units :length 0.5d0))");
  EXPECT_EQ(test::printed("(list (kro-read-coord-from-ltab 1) (kro-read-coord-from-ltab 1 :units :external) "
                          "(host-read-logical-table-cell *kro-points-table* :row 1 :column :x_coor :units :external))"),
            "(#S(GPNT3D :X 50.8 :Y 0 :Z 12.7) #S(GPNT3D :X 2.0 :Y 0.0 :Z 0.5) 2.0)");
  EXPECT_EQ(test::printed("(progn (kro-write-to-ltab 1 :bnd_ang 1.5d0) (kro-read-from-ltab 1 :bnd_ang))"), "1.5");
  EXPECT_EQ(test::printed("(progn (kro-change-points-table-contents :contents '((0 1 2 3 4 nil 0 0 0 nil nil :line))) "
                          "(list (kro-num-table-rows) (kro-read-coord-from-ltab 0)))"),
            "(1 #S(GPNT3D :X 1 :Y 2 :Z 3))");
  EXPECT_EQ(test::printed("(progn (kro-remove-ltab-row :all) (kro-num-table-rows))"), "0");
}

TEST_F(PointsTable, PointNumbersCountFromOneAndFromTheEnd) {
  four_rows();
  for (const char* last : {"(get-cable-point :last)", "(get-cable-point 0 :0=last t)", "(get-cable-point 4)"})
    EXPECT_EQ(test::printed(last), "#S(GPNT3D :X 40 :Y 10 :Z 0)") << last;
  EXPECT_EQ(test::printed("(list (get-cable-point 1) (get-cable-point -1) (get-cable-point 0) (get-cable-point 9))"),
            "(#S(GPNT3D :X 0 :Y 0 :Z 0) #S(GPNT3D :X 30 :Y 0 :Z 0) NIL NIL)");
  EXPECT_EQ(test::printed("(list (get-cable-point -1 :d-type :seg-type) (get-cable-point 3 :d-type :sub-points))"),
            "(:SPLINE-ARC (#S(GPNT3D :X 20 :Y 5 :Z 0.0) #S(GPNT3D :X 30 :Y 0.0 :Z 0.0)))");
  EXPECT_TRUE(host::message_log().entries().empty());
  EXPECT_EQ(test::printed("(get-cable-point 1 :d-type :foo)"), "NIL");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error),
            std::vector<std::string>{"FOO is unkown data type for get-cable-point"});
  // Point n's radius is its row's only in multi-bend mode.
  EXPECT_EQ(
      test::printed("(progn (set-cable-var :bend_rad 15) (list (kro-get-cable-rad 2) (set-cable-var :multi-bend t) "
                    "(kro-get-cable-rad 2)))"),
      "(15 T 7)");
}

TEST_F(PointsTable, SubPointsFollowTheirRowsPoint) {
  four_rows();
  EXPECT_EQ(test::printed("(kro-write-coord-to-ltab 2 31 1 0)"), "#S(GPNT3D :X 31 :Y 1 :Z 0)");
  EXPECT_EQ(test::printed("(kro-read-subpoints-from-ltab 2)"),
            "(#S(GPNT3D :X 20 :Y 5 :Z 0.0) #S(GPNT3D :X 31 :Y 1 :Z 0))");
  EXPECT_EQ(test::printed("(kro-write-coord-to-ltab 1 11 0 0)"), "NIL");
  test::step(
      "(kro-write-subpoints-to-ltab 1 (list (make-gpnt3d :x 5 :y 5) (make-gpnt3d :x 11)) :s-type :circular-arc)");
  EXPECT_EQ(
      test::printed("(host-read-logical-table-row *kro-points-table* :row 1)"),
      "(:NUM 0 :X_COOR 11 :Y_COOR 0.0 :Z_COOR 0.0 :RAD 7 :FEEDBACK NIL :STR_SEG 0 :BND_SEG 0 :BND_ANG 0 :BND_PLANE NIL "
      ":SUB_POINTS (#S(GPNT3D :X 5 :Y 5 :Z 0.0) #S(GPNT3D :X 11 :Y 0.0 :Z 0.0)) :SEG_TYPE :CIRCULAR-ARC)");
  // A curve's row and the last of its points between are one point,
  // whichever the write names: a coordinate cell, the points between, or
  // points between that end elsewhere than the row's point.
  EXPECT_EQ(test::printed("(progn (kro-write-to-ltab 2 :y_coor 4) (kro-read-subpoints-from-ltab 2))"),
            "(#S(GPNT3D :X 20 :Y 5 :Z 0.0) #S(GPNT3D :X 31 :Y 4 :Z 0))");
  EXPECT_EQ(
      test::printed("(progn (kro-write-to-ltab 2 :sub_points '((20 5 0) (32 2 1))) (kro-read-coord-from-ltab 2))"),
      "#S(GPNT3D :X 32 :Y 2 :Z 1)");
  test::step("(kro-write-subpoints-to-ltab 2 (list (make-gpnt3d :x 20 :y 5) (make-gpnt3d :x 33 :y 3)))");
  EXPECT_EQ(test::printed("(kro-read-coord-from-ltab 2)"), "#S(GPNT3D :X 33 :Y 3 :Z 0.0)");
  EXPECT_EQ(test::printed("(kro-write-subpoints-to-ltab 9 nil)"),
            "ERROR: kro-write-subpoints-to-ltab: there is no row 9");
  EXPECT_EQ(
      test::printed("(list (kro-write-plane-to-ltab nil 2 nil) (kro-write-plane-to-ltab nil 2 (make-gpnt3d :z 4)) "
                    "(kro-read-from-ltab 2 :bnd_plane))"),
      "(NIL T #S(GPNT3D :X 0.0 :Y 0.0 :Z 1.0))");
}

// A refused coordinate write changes no cell: a text, an infinite float or a
// number too large for a float, in any of the three places. Malformed
// sub-points are refused when written and, already in the table, before a
// coordinate write would read them.
TEST_F(PointsTable, RefusedWritesChangeNothing) {
  four_rows();
  const std::string row2 = test::printed("(host-read-logical-table-row *kro-points-table* :row 2)");
  for (const char* write :
       {"(kro-write-coord-to-ltab 2 5 6 \"z\")", "(kro-write-coord-to-ltab 2 5 nil 0)",
        "(kro-write-coord-to-ltab 2 ext:double-float-positive-infinity 0 0)",
        "(kro-write-coord-to-ltab 2 0 (expt 10 400) 0)", "(kro-write-subpoints-to-ltab 2 (make-gpnt3d :x 1))",
        "(kro-write-subpoints-to-ltab 2 '(1 2 3))", "(kro-write-subpoints-to-ltab 2 (list (make-gpnt3d :x 1) :a))",
        "(kro-write-subpoints-to-ltab 2 (let ((l (list (make-gpnt3d)))) (setf (cdr l) l)))",
        "(kro-write-subpoints-to-ltab 2 (list (make-gpnt3d :y ext:double-float-negative-infinity)))"}) {
    EXPECT_EQ(test::printed(write).rfind("ERROR: kro-write-", 0), 0u) << write;
    EXPECT_EQ(test::printed("(host-read-logical-table-row *kro-points-table* :row 2)"), row2) << write;
  }
  // Sub-points given as lists of three numbers are points, as the host's vector calls take them.
  test::step("(kro-write-subpoints-to-ltab 1 '((5 5 0) (10 0 0)))");
  EXPECT_EQ(test::printed("(kro-write-coord-to-ltab 1 12 0 0)"), "#S(GPNT3D :X 12 :Y 0 :Z 0)");
  // Rows with a coordinate that is not finite or sub-points that are not a
  // list of points are not inserted.
  for (const char* insert :
       {"(kro-insert-points-table-row :position :bottom :x ext:double-float-positive-infinity)",
        "(kro-insert-points-table-row :position :bottom :sub-points 7)",
        "(kro-insert-points-table-row :position :bottom :contents '(0 1 \"y\" 3 4 nil 0 0 0 nil nil :line))"}) {
    EXPECT_EQ(test::printed(insert).rfind("ERROR: kro-insert-points-table-row: ", 0), 0u) << insert;
    EXPECT_EQ(test::printed("(kro-num-table-rows)"), "4") << insert;
  }
  // Sub-points that are not a list, put into the table by other means, stop
  // the coordinate write before any cell changes.
  test::step("(host-write-logical-table-cell *kro-points-table* :row 3 :column :sub_points :value 7)");
  EXPECT_EQ(test::printed("(kro-write-coord-to-ltab 3 1 2 3)"),
            "ERROR: kro-write-coord-to-ltab: the sub-points of row 3 are malformed");
  EXPECT_EQ(test::printed("(kro-read-coord-from-ltab 3)"), "#S(GPNT3D :X 40 :Y 10 :Z 0)");
}

// A measure a writer refuses is worded as the stored table's reader words
// it: a value that is no number is not called a number that is not finite.
TEST_F(PointsTable, WritersWordAMeasureAsItsReaderDoes) {
  four_rows();
  const std::pair<const char*, const char*> writes[] = {
      {"(kro-write-to-ltab 1 :num :first)", "ERROR: kro-write-to-ltab: :FIRST is not a number"},
      {"(kro-write-to-ltab 1 :bnd_ang (expt 10 400))", "ERROR: kro-write-to-ltab: 1e400 is not a finite number"},
      {"(kro-write-to-ltab 1 :bnd_plane '(1 2))",
       "ERROR: kro-write-to-ltab: the plane (1 2) is not a direction with finite coordinates"},
      {"(kro-write-plane-to-ltab nil 1 '(1 2))",
       "ERROR: kro-write-plane-to-ltab: the plane (1 2) is not a direction with finite coordinates"},
  };
  for (const auto& [write, said] : writes) EXPECT_EQ(test::printed(write), said) << write;
}

// The generic cell write and the whole-table replace refuse what the
// coordinate and row writes refuse: numbers that are not finite, sub-points
// that are not a list of finite points, a plane that is not a finite vector.
// A coordinate is refused as a typed point is: in words, answering NIL.
TEST_F(PointsTable, GenericWritesRefuseWhatTheRowWritesRefuse) {
  four_rows();
  auto table = [] {
    return test::printed(
        "(loop for r below (kro-num-table-rows) collect (host-read-logical-table-row "
        "*kro-points-table* :row r))");
  };
  const std::string before = table();
  EXPECT_EQ(test::printed("(kro-write-to-ltab 2 :x_coor ext:double-float-positive-infinity)"), "NIL");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error),
            std::vector<std::string>{"The point infinity,0,0 is not a point with finite coordinates"});
  EXPECT_EQ(table(), before);
  for (const char* write : {
           "(kro-write-to-ltab 2 :bnd_ang (- ext:double-float-positive-infinity ext:double-float-positive-infinity))",
           "(kro-write-to-ltab 2 :rad (expt 10 400))",
           "(kro-write-to-ltab 2 :sub_points 7)",
           "(kro-write-to-ltab 2 :sub_points (list (make-gpnt3d :z ext:double-float-negative-infinity)))",
           "(kro-write-to-ltab 2 :sub_points (let ((l (list (make-gpnt3d)))) (setf (cdr l) l)))",
           "(kro-write-to-ltab 2 :bnd_plane (make-gpnt3d :x ext:double-float-positive-infinity))",
           "(kro-write-to-ltab 2 :bnd_plane \"up\")",
           "(kro-write-plane-to-ltab nil 2 (make-gpnt3d :x (- ext:double-float-positive-infinity "
           "ext:double-float-positive-infinity) :z 1))",
       }) {
    EXPECT_EQ(test::printed(write).rfind("ERROR: kro-write-", 0), 0u) << write << " -> " << test::printed(write);
    EXPECT_EQ(table(), before) << write;
  }
  for (const char* replace : {
           "(kro-change-points-table-contents :contents "
           "  (list '(0 1 2 3 4 nil 0 0 0 nil nil :line) (list 1 ext:double-float-positive-infinity 0 0 4)))",
           "(kro-change-points-table-contents :contents '((0 1 2 3 4 nil 0 0 0 nil 5 :spline-arc)))",
           "(kro-change-points-table-contents :contents '((0 1 2 3 4 nil 0 0 0 (0 0) nil :line)))",
           "(kro-change-points-table-contents :contents '((0 1 2 3 4 nil 0 0 0 nil nil :line) . 7))",
           "(kro-change-points-table-contents :contents 7)",
           // A circular value where a row has no column for it, or as the row itself.
           "(kro-change-points-table-contents :contents (list (list 0 1 2 3 4 nil 0 0 0 nil nil :line "
           "  (let ((l (list 1))) (setf (cdr l) l)))))",
           "(kro-change-points-table-contents :contents (list (let ((l (list 0 1 2))) (setf (cdddr l) l))))",
           "(kro-change-points-table-contents :contents (list (list 0 (let ((l (list 1))) (setf (cdr l) l)) 2 3)))",
       }) {
    EXPECT_EQ(test::printed(replace).rfind("ERROR: kro-change-points-table-contents: ", 0), 0u)
        << replace << " -> " << test::printed(replace);
    EXPECT_EQ(table(), before) << replace;
  }
  // A circular value in a column of any value is refused by the table, at once.
  EXPECT_NE(test::printed("(kro-write-to-ltab 2 :feedback (let ((l (list 1 2))) (setf (cddr l) l)))")
                .find("a circular list cannot be kept in a table"),
            std::string::npos);
  EXPECT_EQ(table(), before);
  // So is a circular value where a keyword belongs.
  EXPECT_EQ(test::printed("(let ((l (list 1))) (setf (cdr l) l) (kro-write-subpoints-to-ltab 2 nil l l))"),
            "ERROR: Unknown keyword (not a symbol) passed to function LUMO-CABLES::KRO-WRITE-SUBPOINTS-TO-LTAB.");
  EXPECT_EQ(table(), before);
  // What the table held before still goes in.
  EXPECT_EQ(test::printed("(kro-write-to-ltab 2 :sub_points '((20 5 0) (30 0 0)))"), "T");
  EXPECT_EQ(test::printed("(kro-change-points-table-contents :contents '((0 0 0 0 4 nil 0 0 0 nil nil :line) "
                          "(0 1 2 3 4 nil 0 0 0 (0 0 1) ((1 2 3)) :spline-arc)))"),
            "T");
  // A first row that ends a spline is refused, as its stored record would be.
  EXPECT_EQ(test::printed("(kro-change-points-table-contents :contents '((0 1 2 3 4 nil 0 0 0 (0 0 1) ((1 2 3)) "
                          ":spline-arc)))"),
            "ERROR: kro-change-points-table-contents: the first point starts the path and ends no segment");
}

TEST_F(PointsTable, ThePathAsPointsStopsAtAZeroLengthSegmentWhenAsked) {
  four_rows();
  EXPECT_EQ(test::printed("(length (kro-get-points-list nil))"), "4");
  EXPECT_EQ(test::printed("(kro-get-points-list nil :rows '(3 0))"),
            "(#S(GPNT3D :X 40 :Y 10 :Z 0) #S(GPNT3D :X 0 :Y 0 :Z 0))");
  EXPECT_EQ(test::printed("(list (kro-get-points-list nil :rows 2 :with-sub-points t) "
                          "(kro-get-points-list nil :rows 1 :with-sub-points t))"),
            "((#S(GPNT3D :X 20 :Y 5 :Z 0.0) #S(GPNT3D :X 30 :Y 0.0 :Z 0.0)) (#S(GPNT3D :X 10 :Y 0 :Z 0)))");
  test::step("(kro-insert-points-table-row :position :bottom :x 40 :y 10)");  // the last point again
  EXPECT_EQ(test::printed("(list (length (kro-get-points-list nil)) (kro-get-points-list nil :allow-null-vecs nil))"),
            "(5 NIL)");
}

TEST_F(PointsTable, BendDataFileNames) {
  EXPECT_EQ(test::printed("(mapcar #'default-bnd-file '(\"1234-5678\" \"12\" \"AB-C\" nil \"A-B-C-D\"))"),
            "((\"05678.BND\" :OVERWRITE) (\"00012.BND\" :OVERWRITE) (\"0AB-C.BND\" :OVERWRITE) NIL "
            "(\"B0C0D.BND\" :OVERWRITE))");
}

TEST_F(PointsTable, TheCablePartBeingEdited) {
  EXPECT_EQ(test::printed("(list (get-kro-cable-var-part) (get-kro-cable-var-part :return-name t))"), "(NIL \"\")");
  EXPECT_EQ(test::printed("(progn (set-kro-cable-var-part \"/cable1\") (list (get-kro-cable-var-part) "
                          "(get-kro-cable-var-part :return-name t)))"),
            "(NIL \"/cable1\")");
  // While opened cables are always read from their data, no part is "the same".
  test::step("(set-cable-var :need_build t)");
  EXPECT_EQ(test::printed("(same-kro-cable-part \"/cable1\")"), "NIL");
  test::step("(setq *kro-always-use-cabledata* nil)");
  EXPECT_EQ(test::printed("(list (same-kro-cable-part \"/cable1\") (same-kro-cable-part \"/cable2\"))"), "(T NIL)");
}

// Stored rows, in the cable part's own coordinates: a part moved to
// (100 0 0) and turned so that its x axis runs along the model's y.
class StoredRows : public PointsTable {
 protected:
  void SetUp() override {
    PointsTable::SetUp();
    test::step(
        "(create_part :owner \"/\" :name \"moved\")"
        "(defparameter *moved* (position_pa (host-pathname-to-obj \"/moved\") :match_three_pts"
        "  (make-gpnt3d) (make-gpnt3d :x 100) (make-gpnt3d :x 1) (make-gpnt3d :x 100 :y 1)"
        "  (make-gpnt3d :y 1) (make-gpnt3d :x 99)))");
    test::step(
        "(defparameter *stored* (list (list 0 10 0 0 7 nil 0 0 0 nil)"
        " (list 0 20 0 0 7 nil 0 0 0 (make-gpnt3d :z 1) (list (make-gpnt3d :x 15 :y 2) (make-gpnt3d :x 20)))"
        " nil (list 0 30 0 0 7 nil 0 0 0 nil nil :circular-arc)))");
  }
};

TEST_F(StoredRows, AreCompletedAndConvertedAsCopies) {
  test::step("(defparameter *before* (copy-tree *stored*))");
  EXPECT_EQ(test::printed("(kro-convert-cable-points-from-attr *moved* *stored*)"),
            "((0 100.0 10.0 0.0 7 NIL 0 0 0 NIL NIL :LINE) "
            "(0 100.0 20.0 0.0 7 NIL 0 0 0 #S(GPNT3D :X 0.0 :Y 0.0 :Z 1.0) "
            "(#S(GPNT3D :X 98.0 :Y 15.0 :Z 0.0) #S(GPNT3D :X 100.0 :Y 20.0 :Z 0.0)) :SPLINE-ARC) "
            "(0 100.0 30.0 0.0 7 NIL 0 0 0 NIL NIL :CIRCULAR-ARC))");
  EXPECT_EQ(test::printed("(equalp *stored* *before*)"), "T");
  EXPECT_EQ(test::printed("(kro-convert-cable-points-from-attr nil *stored*)"), "NIL");
  EXPECT_EQ(test::printed("(kro-convert-cable-points-from-attr *moved* '((1 2 3)))"),
            "ERROR: A stored points row must have 10 to 12 values: (1 2 3)");
}

TEST_F(StoredRows, ReadBackIntoThePartsCoordinatesAgain) {
  // The rows the table takes: the last one, an arc without its middle
  // point, is one it refuses.
  test::step(
      "(kro-change-points-table-contents :contents (butlast (kro-convert-cable-points-from-attr *moved* *stored*)))");
  EXPECT_EQ(test::printed("(let ((row (kro-get-points-table-row *moved* 1 :local))) "
                          "(list (host-num-equal-p (getf row :x_coor) 20) (host-num-equal-p (getf row :y_coor) 0) "
                          "(host-vec-equal-p (getf row :bnd_plane) (make-gpnt3d :z 1)) "
                          "(host-vec-equal-p (first (getf row :sub_points)) (make-gpnt3d :x 15 :y 2))))"),
            "(T T T T)");
  // A row without a complete point passes unchanged, its plane included.
  EXPECT_EQ(test::printed("(kro-convert-cable-points-from-table *moved* "
                          "(list :x_coor 1 :y_coor 2 :z_coor nil :bnd_plane (make-gpnt3d :z 1)) :global)"),
            "(:X_COOR 1 :Y_COOR 2 :Z_COOR NIL :BND_PLANE #S(GPNT3D :X 0.0 :Y 0.0 :Z 1))");
  EXPECT_EQ(test::printed("(kro-convert-cable-points-from-table nil (list :x_coor 1 :y_coor 2 :z_coor 3) :local)"),
            "(:X_COOR 1.0 :Y_COOR 2.0 :Z_COOR 3.0 :SEG_TYPE :LINE)");
}

// A row's measures (its number, marker, lengths, angle and plane) have one
// rule: every writer of the table refuses what it refuses, and a stored row
// is placed in the model whatever its measures, a refused one as stored,
// for its reader to name and drop (the stored record's tests).
TEST_F(StoredRows, AMeasureHasOneRuleForEveryWriter) {
  static const char* const kColumns[] = {":num",     ":x_coor",  ":y_coor",  ":z_coor",    ":rad",        ":feedback",
                                         ":str_seg", ":bnd_seg", ":bnd_ang", ":bnd_plane", ":sub_points", ":seg_type"};
  struct Case {
    int column;
    const char* value;
    bool taken;
  };
  const Case cases[] = {
      {0, "nil", true},
      {0, "3", true},
      {0, "\"x\"", false},
      {0, ":first", false},
      {0, "(si:nan)", false},
      {5, "nil", true},
      {5, "\"mark\"", true},
      {5, "(si:nan)", false},
      {6, "170.5d0", true},
      {6, "\"abc\"", false},
      {6, "'(1 2)", false},
      {6, "ext:double-float-positive-infinity", false},
      {7, "0", true},
      {7, "(si:nan)", false},
      {8, "1.5d0", true},
      {8, ":right-angle", false},
      {8, "ext:double-float-negative-infinity", false},
      {9, "nil", true},
      {9, "(make-gpnt3d :z 1)", true},
      {9, "\"up\"", false},
      {9, "5", false},
      {9, "(make-gpnt3d :z (si:nan))", false},
  };
  for (const Case& c : cases) {
    const std::string column = kColumns[c.column];
    SCOPED_TRACE(column + " " + c.value);
    const std::string first = "'(0 0 0 0 7 nil 0 0 0 nil nil :line)";
    const std::string row = "(let ((r (list 0 10 0 0 7 nil 0 0 0 nil nil :line))) (setf (nth " +
                            std::to_string(c.column) + " r) " + c.value + ") r)";
    test::step("(kro-change-points-table-contents :contents (list " + first + " " + first + "))");
    EXPECT_EQ(test::printed("(kro-write-to-ltab 1 " + column + " " + c.value + ")").rfind("ERROR", 0) == 0, !c.taken);
    EXPECT_EQ(test::printed("(kro-change-points-table-contents :contents (list " + first + " " + row + "))")
                      .rfind("ERROR", 0) == 0,
              !c.taken);
    EXPECT_EQ(
        test::printed("(kro-insert-points-table-row :position :bottom :contents " + row + ")").rfind("ERROR", 0) == 0,
        !c.taken);
    // Placed as stored (a plane the table takes is turned into the model).
    const std::string n = std::to_string(c.column);
    EXPECT_EQ(test::printed("(let* ((v " + std::string(c.value) + ") (r (list 0 10 0 0 7 nil 0 0 0 nil nil :line))) " +
                            "(setf (nth " + n + " r) v) (eq v (nth " + n +
                            " (second (kro-convert-cable-points-from-attr *moved* (list " + first + " r))))))"),
              c.column == 9 && c.taken && c.value != std::string("nil") ? "NIL" : "T");
  }
}

}  // namespace
