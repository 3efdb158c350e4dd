// The shape selection panel and the catalog windows as a person uses them
// from the main dialog, in inches: a picked size goes to the dialog as typed
// text in the person's units while the cable keeps millimetres, and every
// catalog window is filtered to the size the cable has.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::runtime;

// A shape whose size has a text key column (a code) besides its width; its
// section is round, as wide as the size.
constexpr const char* kCodedShape = R"LISP(
(defun draw-coded-cable (params) (host-2d-circle '(0 0) (/ (getf params :width) 2)) :ok)
(kro-register-cable "Coded" :function 'draw-coded-cable :display-name "Coded cable"
  :columns '(:code :width) :columnnames '("Code" "Width") :displaycolumns '(:code :width)
  :types '(:string :length) :units '(nil :mm) :contents '(("A7" 5.08) ("B9" 7.62)))
(defun window (name) (and (oli:host-control-visible-p name) (modeler:table-rows name)))
)LISP";

class ShapeSelectionPanel : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kCodedShape, "(host-set-user-units :length :inch)"); }
  void TearDown() override { runtime().reset(); }
  // Picks a row of the size table and takes it with the panel's Apply.
  static void pick_size(int row) {
    step("(modeler:click-rows \"KRO-SHAPE-DT\" " + std::to_string(row) + ")");
    step("(modeler:apply-table \"KRO-SHAPE-DT\")");
  }
};

// The panel opens on the cable's size; a picked size reaches the dialog as
// inches, the cable keeps its millimetres, and the size's connector and bend
// windows show the rows of that size.
TEST_F(ShapeSelectionPanel, APickedSizeIsTypedInInchesAndKeptInMillimetres) {
  runtime().feed("rigid_cable \"/s1\" :cable_dia_vals");
  EXPECT_EQ(run("(list (oli:host-control-visible-p \"KRO-SHAPE\") (remove-if-not (lambda (l) (search \"> \" l))"
                "                                              (modeler:panel \"KRO-SHAPE\")))"),
            "(T (\"        > 0.2362204724\"))");
  pick_size(2);
  EXPECT_EQ(run("(list (oli:host-control-visible-p \"KRO-SHAPE\") (get-cable-var :current-shape-params))"),
            "(NIL (:DIAMETER 8 :MIN_STR_DIST 40))");
  EXPECT_EQ(test::printed("(kro::get-cable-var :cable_dia)"), "\"0.3149606299\"");
  // No connector of 8 mm; the radii of 8 mm, shown in inches.
  runtime().feed(":conn1");
  EXPECT_EQ(run("(window (generate-table-name \"Round\"))"), "NIL");
  runtime().feed(":bend_rad");
  EXPECT_EQ(run("(window (generate-bend-dtabname \"Round\"))"),
            "((\"1.5748031496\" \"0.3149606299\") (\"2.3622047244\" \"0.3149606299\"))");
  // Back to 6 mm: the connector of that size is offered.
  runtime().feed(":cable_dia_vals");
  pick_size(1);
  runtime().feed(":conn1");
  EXPECT_EQ(run("(window (generate-table-name \"Round\"))"), "((\"plug\" \"Plug, straight\" \"0.2362204724\" \"A\"))");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A size with a text key column is written with its text as it stands, and
// the dialog takes it; with no dialog to take it, the pick is the cable's
// size at once, in millimetres.
TEST_F(ShapeSelectionPanel, ATextKeyColumnIsWrittenAsItStands) {
  runtime().feed("rigid_cable \"/s3\" :cable_dia_vals");
  step("(modeler:pick \"KRO-SHAPE-RA\" \"Coded cable\")");
  pick_size(1);
  EXPECT_EQ(run("(list (get-cable-var :current-shape-params) (get-cable-var :cable_dia))"),
            "((:CODE \"B9\" :WIDTH 7.62) \"B9 0.3\")");
  runtime().feed("cancel");
  step("(show-shape-table)");
  pick_size(0);
  EXPECT_EQ(run("(list (get-cable-var :current-shape-params) (oli:host-control-visible-p \"KRO-SHAPE\"))"),
            "((:CODE \"A7\" :WIDTH 5.08) NIL)");
  EXPECT_TRUE(test::input_tokens().empty());
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A size the path cannot carry is asked about: answered no, the cable keeps
// the shape and shape parameters it had, whatever the panel showed; so does
// a size input left without a size.
TEST_F(ShapeSelectionPanel, ASizeAnsweredNoLeavesTheShapeAsItWas) {
  runtime().feed("rigid_cable \"/s2\" 0,0,0 4,0,0 :cable_points :spline-mode 6,2,0 8,0,0 :cable_dia_vals");
  std::string before = run("(list (get-cable-var :shape-uid) (get-cable-var :current-shape-params))");
  step("(modeler:pick \"KRO-SHAPE-RA\" \"Flat cable\")");
  pick_size(0);
  runtime().feed(":no");
  EXPECT_EQ(warnings().size(), 1u);
  EXPECT_EQ(run("(list (get-cable-var :shape-uid) (get-cable-var :current-shape-params))"), before);
  step("(modeler:pick \"KRO-SHAPE-RA\" \"Flat cable\")");
  runtime().feed(":bend_rad");
  EXPECT_EQ(run("(list (get-cable-var :shape-uid) (get-cable-var :current-shape-params))"), before);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A shape picked without its size, then OK: the build says the shape needs
// a size (its two values, none given), in the size check's words alone, and
// leaves the model and the dialog as they were; with the size picked, OK
// builds the cable.
TEST_F(ShapeSelectionPanel, OkWithAShapeButNoSizeAsksForTheSize) {
  runtime().feed("rigid_cable \"/s4\" 0,0,0 4,0,0 4,8,0 :cable_dia_vals");
  step("(modeler:pick \"KRO-SHAPE-RA\" \"Flat cable\")");
  const std::string before = run("(host-model-digest)");
  host::message_log().clear();
  runtime().feed("complete");
  EXPECT_EQ(errors(), std::vector<std::string>{"Supplied :shape-params returned error '2 values are needed, 0 were "
                                               "given.'"});
  EXPECT_EQ(run("(host-model-digest)"), before);
  ASSERT_FALSE(runtime().running().empty());
  host::message_log().clear();
  runtime().feed(":cable_dia_vals");
  pick_size(0);
  runtime().feed("complete");
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_EQ(run("(list (get-cable-var :shape-uid) (and (kro-cable-obj-p (host-pathname-to-obj \"/s4\")) t))"),
            "(\"Flat\" T)");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// Windows of catalogs a shape does not have: the placeholder connector
// window stands in for a missing component catalog, a missing bend catalog
// is told; both answer the message.
TEST_F(ShapeSelectionPanel, MissingCatalogWindowsAreToldOrStoodInFor) {
  EXPECT_EQ(run("(multiple-value-list (show-comp-table \"Flat\"))"),
            "(:ERROR \"The display table Flat-components does not exist.\")");
  EXPECT_EQ(run("(list (oli:host-control-visible-p (generate-table-name \"Rigid-Cable-No\")) (window "
                "(generate-table-name \"Rigid-Cable-No\")))"),
            "(T ((\"0000-0000\" \"NONE\")))");
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(run("(multiple-value-list (show-bend-table \"Coded\"))"),
            "(:ERROR \"The display table Coded-bend-dtab does not exist.\")");
  EXPECT_EQ(errors(), std::vector<std::string>{"The display table Coded-bend-dtab does not exist."});
}

// A catalog with a preference column opens with the highest preference
// first, showing only the rows of the cable's size (a width in inches).
TEST_F(ShapeSelectionPanel, ACatalogWindowIsSortedByPreferenceAndFiltered) {
  step(
      "(kro-register-obj \"Coded\" :columns '(:part_num :pref :width) :displaycolumns '(:part_num :pref :width)"
      "  :applycolumns '(:part_num) :types '(:string :number :length) :units '(nil nil :mm)"
      "  :contents '((\"low\" 1 5.08) (\"other\" 9 7.62) (\"high\" 3 5.08) (\"mid\" 2 5.08))"
      "  :filter '((:equal :width :width)))"
      "(kro-set-shape \"Coded\") (set-cable-var :current-shape-params '(:code \"A7\" :width 5.08))");
  step("(show-connector-table \"Coded\")");
  EXPECT_EQ(run("(mapcar #'first (window (generate-table-name \"Coded\")))"), "(\"high\" \"mid\" \"low\")");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
