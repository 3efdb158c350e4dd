// Catalog lookups for the current shape, the size text, the stored length,
// and a built cable read back from its stored cable data (also legacy data,
// and stored text that tries to run code while it is read).
#include <gtest/gtest.h>

#include <string>

#include "host/runtime/message_log.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/lisp_eval.h"

namespace {

// On top of the shared cable model: a second size of "Round", connectors at
// both ends with their tip distances and reference-plane offsets, the default
// shape's size table, and a part carrying stored cable data.
constexpr const char* kStoredCables = R"LISP(
(in-package "CL-USER")
(host-insert-logical-table-row "Round" :contents '(9 25) :position :bottom)
(host-insert-logical-table-row "Round-connectors" :contents '("C-12" 10 5 12) :position :bottom)
(host-insert-logical-table-row "Round-connectors" :contents '("C-8" 10 5 8) :position :bottom)
(host-create-logical-table "Rigid-Cable-Diameters" :columns '(:cable_dia :min_str_dist) :keycolumns '(:cable_dia)
  :types '(:length :length) :contents '((6.5d0 30)))
(defun stored-cable (name prop-list &key (attachment :contents))
  (create_part :owner "/" :name name)
  (let ((part (host-pathname-to-obj (format nil "/~A" name))))
    (host-attach-item-attribute part "rigid_cable-data" :attachment attachment
      :values (list :prop_list prop-list :points nil))
    part))
)LISP";

class CableData : public test::CableModel {
 protected:
  void SetUp() override {
    CableModel::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(test::printed(kStoredCables), "STORED-CABLE");
    host::message_log().clear();
  }
};

// Components and size parameters (connectors and the length modes have their
// own tests).
TEST_F(CableData, CatalogLookupsOfTheCurrentShape) {
  const std::string inch_clip = test::printed("(/ 12.5 25.4d0)"), inch_30 = test::printed("(/ 30 25.4d0)");
  struct Case {
    const char* form;
    std::string answer;
  } cases[] = {
      {"(kro::kro-get-comp-data \"Clip\" :col :allow_on_bend)", "T"},
      {"(kro::kro-get-comp-data \"Clip\" :col :min_str :units :internal)", "12.5"},
      {"(kro::kro-get-comp-data \"Brace\" :col :min_str)", "NIL"},
      // Size parameters: the cable's own first, then the default shape's table.
      {"(progn (kro::set-cable-var :current-shape-params '(:diameter 7 :min_str_dist 20))"
       "       (kro::kro-get-cable-data \"7\" :col :min_str_dist))",
       "20"},
      {"(progn (kro::set-cable-var :current-shape-params nil) (kro::kro-get-cable-data \"6.5\" :col :min_str_dist))",
       "30"},
      {"(kro::kro-get-cable-data \"4\" :col :min_str_dist)", "0"},
      {"(kro::kro-get-cable-data \"4\" :col :diameter)", "NIL"},
      // User units in inches.
      {"(progn (host-set-user-units :length :inch) (kro::kro-get-comp-data \"Clip\" :col :min_str))", inch_clip},
      {"(kro::kro-get-cable-data \"6.5\" :col :min_str_dist :units :external)", inch_30},
      {"(kro::kro-get-cable-data \"4\" :col :min_str_dist :units :external)", "0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::printed(c.form), c.answer) << c.form;
}

// A stored cable read back: length in another mode, the whole cable state,
// size text, part keys, points and components.
TEST_F(CableData, BuiltCableIsReadBackFromItsStoredData) {
  test::step(
      "(defvar *cab* (stored-cable \"cab\" '(:shape-uid \"Round\" :current-shape-params (:diameter 9 :min_str_dist 25)"
      "  :cable_dia \"old\" :length_mode :physical-length :tot_length 990 :conn1 \"C-12\" :conn2 \"C-8\""
      "  :comp-list ((:component \"Clip\" :rot_angle 0.5d0 :color 255 :dist_len 100 :dist_perc nil"
      "               :dist_type :distance :from_end :start)))))");
  EXPECT_EQ(test::printed(
                "(list (kro::kro-read-cable-length *cab* nil) (kro::kro-read-cable-length *cab* t)"
                "      (kro::kro-read-cable-length \"/cab\" t) (kro::kro-read-cable-length (host-inq-curr-part) t))"),
            "(1020 990 NIL 990)");

  test::step(
      "(create_part :owner \"/\" :name \"plain\") (kro::set-cable-var :keep 1) (kro::set-kro-var :part_number \"x\")"
      "(kro::kro-insert-points-table-row :x 1)");
  std::string state = test::printed("(list kro::*cable-vars* kro::*kro-vars* (kro::kro-num-table-rows))");
  EXPECT_EQ(test::printed("(kro::kro-read-cable-data (host-pathname-to-obj \"/plain\"))"), "NIL");
  EXPECT_EQ(test::printed("(list kro::*cable-vars* kro::*kro-vars* (kro::kro-num-table-rows))"), state);

  EXPECT_EQ(test::printed("(kro::kro-read-cable-data *cab*)"), "T");
  EXPECT_EQ(
      test::printed("(list (kro::get-cable-var :keep) (kro::get-cable-var :cable_dia) (kro::get-cable-var :tot_length)"
                    "      (kro::get-kro-var :part_number) (kro::get-kro-cable-var-part :return-name t))"),
      "(NIL \"9\" 990 \"cab\" \"/cab\")");
  EXPECT_EQ(
      test::printed("(list (kro::kro-num-table-rows) (host-read-logical-table-row kro::*kro-comps-table* :row 0))"),
      "(0 (:NUM 0 :COMPONENT \"Clip\" :ROT_ANGLE 0.5 :COLOR 255 :DIST_LEN 100 :DIST_PERC NIL "
      ":DIST_TYPE :DISTANCE :FROM_END :START))");
  EXPECT_EQ(host::message_log().entries().size(), 0u);
}

// A built cable that was moved in the model: its stored rows are in the
// part's own coordinates. Reading the cable fills the points table in model
// coordinates; each row converted back into the part gives the stored values
// again, and the stored data themselves are left as they were.
TEST_F(CableData, AMovedCableIsReadInModelCoordinates) {
  // Rows: a 10-value start row, a bend in the part's xy plane, a spline row.
  test::step(
      "(defvar *cab* (stored-cable \"moved\" '(:shape-uid \"Round\" :current-shape-params (:diameter 7))))"
      "(host-attach-item-attribute *cab* \"rigid_cable-data\" :attachment :contents :values"
      "  (list :prop_list '(:shape-uid \"Round\" :current-shape-params (:diameter 7))"
      "        :points (list (list 0 0 0 0 7 nil 0 0 0 nil)"
      "                      (list 0 100 0 0 10 nil 90 15.708d0 1.5708d0 (make-gpnt3d :z 1) nil :line)"
      "                      (list 0 100 50 0 7 nil 0 0 0 (make-gpnt3d) (list (make-gpnt3d :x 120 :y 25)"
      "                            (make-gpnt3d :x 100 :y 50)) :spline-arc))))"
      "(defvar *stored* (kro::get-kro-cable-attr *cab* :xform nil))"
      "(defvar *stored-text* (prin1-to-string *stored*))"
      // Moved to (50 20 10), turned so that its x runs along the model's y and
      // its y along the model's z (its z along the model's x).
      "(position_pa *cab* :match_three_pts (make-gpnt3d) (make-gpnt3d :x 50 :y 20 :z 10)"
      "  (make-gpnt3d :x 1) (make-gpnt3d :x 50 :y 21 :z 10) (make-gpnt3d :y 1) (make-gpnt3d :x 50 :y 20 :z 11))"
      "(defun r3 (x) (/ (round (* x 1000)) 1000.0))"
      "(defun xyz (p) (and p (list (r3 (gpnt3d-x p)) (r3 (gpnt3d-y p)) (r3 (gpnt3d-z p)))))"
      "(defun row-points (row) (list (r3 (getf row :x_coor)) (r3 (getf row :y_coor)) (r3 (getf row :z_coor))"
      "  (xyz (getf row :bnd_plane)) (mapcar #'xyz (getf row :sub_points)) (getf row :seg_type)))");
  const char* in_model =
      "((50.0 20.0 10.0 NIL NIL :LINE) (50.0 120.0 10.0 (1.0 0.0 0.0) NIL :LINE) "
      "(50.0 120.0 60.0 (0.0 0.0 0.0) ((50.0 140.0 35.0) (50.0 120.0 60.0)) :SPLINE-ARC))";
  EXPECT_EQ(
      test::printed("(mapcar (lambda (v) (row-points (list :x_coor (second v) :y_coor (third v) :z_coor (fourth v)"
                    "  :bnd_plane (nth 9 v) :sub_points (nth 10 v) :seg_type (nth 11 v))))"
                    "  (getf (kro::get-kro-cable-attr *cab* :xform t) :points))"),
      in_model);

  EXPECT_EQ(test::printed("(kro::kro-read-cable-data *cab*)"), "T");
  EXPECT_EQ(test::printed(
                "(loop for r below (kro::kro-num-table-rows) collect (row-points (kro::kro-get-points-table-row nil r"
                " :global)))"),
            in_model);
  // Back into the part: the stored coordinates, within the host's tolerance.
  EXPECT_EQ(
      test::printed("(loop for r below 3 for stored in (getf *stored* :points) for row = (kro::kro-get-points-table-row"
                    " *cab* r :local)"
                    "  collect (and (host-num-equal-p (getf row :x_coor) (second stored))"
                    "               (host-num-equal-p (getf row :y_coor) (third stored))"
                    "               (host-num-equal-p (getf row :z_coor) (fourth stored))"
                    "               (or (null (nth 9 stored)) (host-vec-equal-p (getf row :bnd_plane) (nth 9 stored)))"
                    "               (every #'host-vec-equal-p (getf row :sub_points) (nth 10 stored))))"),
      "(T T T)");
  EXPECT_EQ(test::printed("(list (string= (prin1-to-string (kro::get-kro-cable-attr *cab* :xform nil)) *stored-text*) "
                          "(kro::get-cable-var :cable_dia)"
                          "      (kro::get-kro-cable-var-part :return-name t))"),
            "(T \"7\" \"/moved\")");
  EXPECT_EQ(host::message_log().entries().size(), 0u);
}

// A stored cable whose rows (a point that is no point) the table cannot
// take is refused whole: the cable state, the part being edited and both
// tables stay those of the cable read before. Components that are no list
// are read as none, named; an entry that names no component damages only
// itself: it is left out, named, and the entry after it is read.
TEST_F(CableData, AStoredCableThatCannotBeReadChangesNothing) {
  test::step(
      "(defun cable-with (name points comps)"
      "  (create_part :owner \"/\" :name name)"
      "  (let ((part (host-pathname-to-obj (format nil \"/~A\" name))))"
      "    (host-attach-item-attribute part \"rigid_cable-data\" :attachment :contents :values"
      "      (list :prop_list (list :shape-uid \"Round\" :current-shape-params '(:diameter 9 :min_str_dist 25)"
      "                             :comp-list comps) :points points))"
      "    part))"
      "(defvar *row* '(0 0 0 0 7 nil 0 0 0 nil nil :line))"
      "(defvar *comp* '(:component \"Clip\" :rot_angle 0 :color 255 :dist_len 10 :dist_perc nil"
      "                 :dist_type :distance :from_end :start))"
      "(defun state () (list kro::*cable-vars* kro::*kro-vars*"
      "  (loop for i below (kro::kro-num-table-rows) collect (kro::kro-read-coord-from-ltab i))"
      "  (host-read-logical-table-row kro::*kro-comps-table* :row 0)))");
  EXPECT_EQ(test::printed("(kro::kro-read-cable-data (cable-with \"good\" (list *row* '(0 50 0 0 7 nil 0 0 0 nil nil"
                          " :line)) (list *comp*)))"),
            "T");
  const std::string before = test::printed("(state)");
  for (const char* bad : {"(cable-with \"bad-row\" (list *row* '(0 \"x\" 0 0 7 nil 0 0 0 nil nil :line)) nil)"}) {
    EXPECT_EQ(test::printed(std::string("(kro::kro-read-cable-data ") + bad + ")").rfind("ERROR", 0), 0u) << bad;
    EXPECT_EQ(test::printed("(state)"), before) << bad;
  }
  EXPECT_NE(test::printed("(nth-value 1 (kro::kro-read-cable-data (cable-with \"bad-comp\" (list *row*) 5)))")
                .find("The cable's stored components are refused and not applied: they cannot be read as "
                      "components. The cable takes no components until you choose others"),
            std::string::npos);
  EXPECT_EQ(test::printed("(kro::get-cable-var :comp-list)"), "NIL");
  const std::string said = test::printed(
      "(nth-value 1 (kro::kro-read-cable-data (cable-with \"bad-entry\" (list *row*) (list (list* :component 7 "
      "*comp*) *comp*))))");
  EXPECT_NE(said.find("The cable's stored component 1 is left out: its name cannot be taken: 7 is not the name "
                      "of a component. The cable is built without it until you add it again."),
            std::string::npos)
      << said;
  EXPECT_EQ(test::printed("(list (kro::get-cable-var :comp-list) (kro::kro-num-table-rows :table "
                          "kro::*kro-comps-table*))"),
            "(((:COMPONENT \"Clip\" :ROT_ANGLE 0 :COLOR 255 :DIST_LEN 10 :DIST_PERC NIL :DIST_TYPE :DISTANCE "
            ":FROM_END :START)) 1)");
}

TEST_F(CableData, TheSizeText) {
  // Lengths of the key columns in user units; no size table leaves it as it is.
  // A value beyond the key that the key alone would not give back is written
  // too, so the text reads back to the same size.
  EXPECT_EQ(
      test::printed("(kro::kro-convert-cable_dia-to-user-units :shape-params '(:diameter 25.4d0 :min_str_dist 3))"),
      "\"25.4 3\"");
  test::step("(host-set-user-units :length :inch)");
  EXPECT_EQ(test::printed(
                "(list (kro::kro-convert-cable_dia-to-user-units :shape-params '(:diameter 25.4d0)) "
                "(kro::kro-convert-cable_dia-to-user-units :shape-uid \"Square\") (kro::get-cable-var :cable_dia))"),
            "(\"1\" NIL \"1\")");
}

// Which objects are cables, and the cable that a pick of an object finds.
TEST_F(CableData, CableObjectsAreToldFromOtherObjects) {
  // Parts here have no solids, and an empty part is where a new cable goes:
  // the object below the cable that a pick finds is an assembly.
  test::step(
      "(create_assembly :owner \"/\" :name \"asy\") (create_assembly :owner \"/asy\" :name \"sub\")"
      "(create_part :owner \"/asy\" :name \"m\")"
      "(create_part :owner \"/\" :name \"empty\")"
      "(host-attach-item-attribute (host-pathname-to-obj \"/asy\") \"rigid_cable-data\""
      "  :values '(:prop_list (:shape-uid \"Round\") :points nil))"
      "(defun found (path &rest keys) (host-inq-obj-pathname (apply #'kro::find-kro-cable-obj"
      "  (host-pathname-to-obj path) keys)))");
  EXPECT_EQ(test::printed(
                "(list (found \"/asy\") (found \"/asy/sub\") (found \"/asy/m\") (found \"/empty\" :must-exist t)"
                "      (kro::find-kro-cable-obj \"/new\") (kro::find-kro-cable-obj \"/new\" :must-exist t)"
                "      (not (kro::kro-cable-obj-p (host-pathname-to-obj \"/asy\"))) (kro::kro-cable-obj-p \"/asy\"))"),
            "(\"/asy\" \"/asy\" \"/asy/m\" NIL \"/new\" NIL NIL NIL)");
  EXPECT_EQ(test::printed("(multiple-value-list (kro::check-kro-cable-obj (host-pathname-to-obj \"/empty\")))"),
            "(:ERROR \"The part is not a cable.\")");
  EXPECT_EQ(test::printed("(kro::check-kro-cable-obj (host-pathname-to-obj \"/asy/sub\"))"), ":OK");
  EXPECT_EQ(host::message_log().entries().size(), 0u);
  // The attribute on the assembly instance itself reads like one on its contents.
  EXPECT_EQ(test::printed(
                "(list (kro::kro-read-cable-data (host-pathname-to-obj \"/asy\")) (kro::get-kro-var :part_number))"),
            "(T \"asy\")");
}

// Data stored before cables named their shape: completed to the default shape.
TEST_F(CableData, LegacyCableDataAreCompleted) {
  for (const char* diameter : {"6.5d0", "\"6.5\""}) {
    SCOPED_TRACE(diameter);
    test::step(std::string("(kro::kro-read-cable-data (stored-cable (string (gensym)) '(:cable_dia ") + diameter +
               ")))");
    EXPECT_EQ(test::printed("(list (kro::get-cable-var :shape-uid) (kro::get-cable-var :lumocablerev)"
                            "      (kro::get-cable-var :current-shape-params) (kro::get-cable-var :cable_dia))"),
              "(\"Rigid-Cable-Diameters\" \"15.1\" (:DIAMETER 6.5 :MIN_STR_DIST 0.0) \"6.5\")");
  }
}

// Text in a stored cable is data: "#." in it is refused by the reader, never run.
TEST_F(CableData, StoredTextNeverRunsCode) {
  const char* evil = "\"#.(progn (setq cl-user::*ran* t) 6.5)\"";
  // The size of a shape that has no table any more is named and not
  // applied: the cable keeps a size it can build, and the text stays data.
  std::string gone = test::printed(
      std::string("(multiple-value-list (kro::kro-read-cable-data (stored-cable \"c1\" '(:shape-uid \"Gone\" "
                  ":cable_dia ") +
      evil + " :lumocablerev " + evil + "))))");
  EXPECT_NE(gone.find("The shape Gone is not registered here, so no size of it can be drawn."), std::string::npos)
      << gone;
  EXPECT_NE(test::printed("(kro::get-cable-var :cable_dia)"), evil);
  // A legacy diameter that is no number is refused, not applied: the cable
  // opens without it, and the second answer names it as it was stored.
  auto refused_size = [](const std::string& name, const std::string& text) {
    std::string message = test::printed("(multiple-value-list (kro::kro-read-cable-data (stored-cable " + name +
                                        " '(:cable_dia " + text + "))))");
    std::string shown;  // the text as a printed string shows it
    for (char c : text) shown += c == '"' ? std::string("\\\"") : std::string(1, c);
    EXPECT_EQ(message.rfind("(T \"", 0), 0u) << message;
    EXPECT_NE(message.find("A cable's size must be a number: its stored size is " + shown + "."), std::string::npos)
        << message;
    EXPECT_NE(test::printed("(kro::get-cable-var :cable_dia)"), text);
  };
  refused_size("\"c2\"", evil);
  EXPECT_EQ(test::printed("(boundp 'cl-user::*ran*)"), "NIL");
  // Nor is a size read by the Lisp reader: a huge exponent (which the reader
  // never finishes), circular or # syntax, a name (never interned) are no
  // number; a number with a word after it is the number, as always.
  for (const char* text :
       {"\"1l999999999\"", "\"#1=(1 . #1#)\"", "\"#x10\"", "\"zz-never-interned\"", "\"1e999\"", "\"\"", "\"(6.5)\""}) {
    SCOPED_TRACE(text);
    refused_size("(string (gensym))", text);
  }
  EXPECT_EQ(test::printed("(find-symbol \"ZZ-NEVER-INTERNED\" :keyword)"), "NIL");
  test::step("(kro::kro-read-cable-data (stored-cable \"c4\" '(:cable_dia \" 6.5 mm\")))");
  EXPECT_EQ(test::printed("(kro::get-cable-var :cable_dia)"), "\"6.5\"");
}

}  // namespace
