// The main dialog's input panels: the shape selection panel, where picking a
// shape makes it current with its sizes, image and titles, and the
// components panel, whose Edit and Delete go off with the component markers.
#include "host/runtime/message_log.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/lisp_eval.h"

namespace {

// Two registered shapes, and the points panel's shell, which the main
// dialog builds before a shape is picked.
constexpr const char* kShapes = R"LISP(
(in-package "LUMO-CABLES")
(defun draw-section (params) (declare (ignore params)) :ok)
(kro-register-cable "Round" :function 'draw-section :display-name "Round cable" :columns '(:diameter :min_str_dist)
  :columnnames '("D" "M") :displaycolumns '(:diameter) :types '(:length :length) :units '(:mm :mm)
  :contents '((4 20) (6 30)))
(kro-register-cable "Flat" :function 'draw-section :display-name "Flat" :columns '(:width :height)
  :columnnames '("W" "H") :displaycolumns '(:width :height) :types '(:length :length) :units '(:mm :mm)
  :contents '((10 2) (20 3)))
(oli:host-create-dialog-shell "KRO-POINTS" :title "Cable Points")
(oli:host-show-dialog-shell "KRO-POINTS-DS")
(oli:host-show-dialog-shell "KRO-SHAPE-DS")
)LISP";

using MainDialogPanels = test::CableModel;

TEST_F(MainDialogPanels, PickingAShapeShowsItsSizesImageAndTitles) {
  ASSERT_EQ(test::printed(kShapes), "T");
  test::step("(modeler:pick \"KRO-SHAPE-RA\" \"Flat\")");
  EXPECT_EQ(test::printed("(list (get-cable-var :shape-uid) (modeler:table-rows \"KRO-SHAPE-DT\")"
                          "      (ui:receive-from-dialog 'pers::ext-rigid_cable-dialog-title)"
                          "      (first (modeler:panel \"KRO-POINTS\")))"),
            "(\"Flat\" ((\"10\" \"2\") (\"20\" \"3\")) \"Flat\" \"Shell KRO-POINTS: Flat Points (shown)\")");
  EXPECT_EQ(test::printed("(fifth (modeler:panel \"KRO-SHAPE\"))"), "\"      Label KRO-SHAPE-LA [image Flat]\"");
  // A shape without a size table changes nothing, and the size is left to pick.
  std::string panel = test::printed("(modeler:panel \"KRO-SHAPE\")");
  EXPECT_EQ(test::printed("(list (kro-set-shape \"Nope\") (get-cable-var :shape-uid) (get-cable-var :cable_dia))"),
            "(NIL \"Flat\" NIL)");
  EXPECT_EQ(test::printed("(modeler:panel \"KRO-SHAPE\")"), panel);
  EXPECT_TRUE(errors().empty());
}

TEST_F(MainDialogPanels, ComponentEditAndDeleteGoOffWithTheirMarkers) {
  test::step(
      "(oli:host-create-dialog-shell \"KRO-COMPS\" :title \"Cable Comps\")"
      "(oli:host-append-grid-area \"KRO-COMPS-AA\" \"KRO-COMPS-1-GA\" :width 250 :height 30)"
      "(oli:host-create-pushbutton-control \"KRO-COMPS-12-PB\" \"KRO-COMPS-1-GA\" 6 0 6 2 :title \"Edit\")"
      "(oli:host-create-pushbutton-control \"KRO-COMPS-13-PB\" \"KRO-COMPS-1-GA\" 12 0 7 2 :title \"Delete\")"
      "(kro::kro-show-feedback-point (list (pt 1 0 0) (pt 2 0 0)) :feedback-type :pt-feedback-comp)"
      "(kro::kro-show-feedback-point (pt 3 0 0) :feedback-type :i-pts)");
  EXPECT_EQ(test::printed("(kro::set-comp-selection-cmds-insensitive)"), "T");
  EXPECT_EQ(test::printed("(list (markers) (kro::get-kro-var :pt-feedback-comp) (cddr (modeler:panel \"KRO-COMPS\")))"),
            "((\"Point 3 #00FF00: (3,0,0)\") NIL (\"    Grid area KRO-COMPS-1-GA\" "
            "\"      Button KRO-COMPS-12-PB: Edit (disabled)\" \"      Button KRO-COMPS-13-PB: Delete (disabled)\"))");
}

}  // namespace
