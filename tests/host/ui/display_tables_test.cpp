// Display tables over logical tables: catalog windows with filters, sorting
// and apply actions, table controls in panels, selections read back in both
// units, and what a person's clicks do.
#include "host/ui/display_tables.h"

#include <gtest/gtest.h>

#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/ui/controls.h"
#include "tests/host/ui/kept_input.h"
#include "tests/support/lisp_eval.h"

namespace {

// A connector catalog as a customization file registers one, with its window.
const char* kConnectorCatalog = R"LISP(
(oli::host-create-logical-table "Flat-connectors"
  :columns '(:part_num :part_desc :cable_dia :pref :tip_dist)
  :columnnames '("Part #" "Description" "Dia" "Pref" "Tip")
  :keycolumns '(:part_num :part_desc :cable_dia :pref)
  :types '(:string :string :number nil :length)
  :contents '(("C-1" "Plug small" 5.5 1 2.0)
              ("C-2" "Plug small, gold" 5.5 3 2.5)
              ("C-3" "Plug large" 7 2 3.0)
              ("C-4" "Socket small" 5.5 2 1.0)))
(oli::host-create-display-table "Flat-connectors" :tabletitle "Connectors" :logicaltable "Flat-connectors"
  :columns '(:part_num :part_desc :cable_dia :pref) :applycolumns '(:part_num) :filterstatusline nil
  :selectionmode :single-row :applyaction :default :afterapplybehavior :force-close :columnsortui t)
)LISP";

class DisplayTables : public ::testing::Test {
 protected:
  test::KeptInput kept_input_;  // the text a control types is read by the test
  void SetUp() override {
    host::controls().clear();
    host::input_buffer().clear();
    host::message_log().clear();
    std::string r = test::printed(kConnectorCatalog);
    ASSERT_EQ(r, "\"Flat-connectors\"");
  }
  static std::vector<std::vector<std::string>> rows(const char* table) { return host::row_texts(table); }
  using Rows = std::vector<std::vector<std::string>>;
};

TEST_F(DisplayTables, CatalogWindowFilteredSortedAndApplied) {
  // Shown as the connector input tool shows it: highest preference first,
  // only the rows of the current size.
  EXPECT_EQ(test::printed("(oli::host-sort-display-table \"Flat-connectors\" :column :pref :reverse t)"), "T");
  test::step("(oli::host-reset-display-table-filter \"Flat-connectors\" :column t)");
  test::step("(oli::host-filter-display-table \"Flat-connectors\" :column :cable_dia :test1 :equal :value1 5.5)");
  EXPECT_EQ(test::printed("(oli::host-show-display-table \"Flat-connectors\" :position '(\"RIGID_CABLE-OPT-MENU-DS\" "
                          ":leftcenter))"),
            "T");
  EXPECT_EQ(rows("Flat-connectors"), (Rows{{"C-2", "Plug small, gold", "5.5", "3"},
                                           {"C-4", "Socket small", "5.5", "2"},
                                           {"C-1", "Plug small", "5.5", "1"}}));
  // Nothing selected: applying does nothing and the window stays.
  EXPECT_EQ(test::printed("(oli::host-get-display-table-selection \"Flat-connectors\")"), "NIL");
  EXPECT_TRUE(host::apply_selection("Flat-connectors").ok);
  EXPECT_TRUE(host::input_buffer().empty());
  EXPECT_TRUE(host::controls().visible("Flat-connectors"));
  // A person picks the second shown row and applies it: the part number goes
  // to the running dialog as a string, and the window closes.
  test::step("(modeler:click-rows \"Flat-connectors\" 3)");
  EXPECT_EQ(test::printed("(oli::host-get-display-table-selection \"Flat-connectors\")"),
            "(3 (:PART_NUM \"C-4\" :PART_DESC \"Socket small\" :CABLE_DIA 5.5 :PREF 2 :TIP_DIST 1.0))");
  test::step("(modeler:apply-table \"Flat-connectors\")");
  EXPECT_EQ(test::input_tokens(), std::vector<std::string>{"\"C-4\""});
  EXPECT_FALSE(host::controls().visible("Flat-connectors"));
  // After a size change the filter on the column is set anew: it replaces the
  // earlier one instead of hiding every row.
  test::step("(oli::host-filter-display-table \"Flat-connectors\" :column :cable_dia :test1 :equal :value1 7)");
  EXPECT_EQ(rows("Flat-connectors"), (Rows{{"C-3", "Plug large", "7", "2"}}));
  // The selected row is filtered away now: it is not reported.
  EXPECT_EQ(test::printed("(oli::host-get-display-table-selection \"Flat-connectors\")"), "NIL");
  // Clearing the filters shows every row again, still sorted.
  test::step("(oli::host-reset-display-table-filter \"Flat-connectors\" :column t)");
  EXPECT_EQ(rows("Flat-connectors").size(), 4u);
  EXPECT_EQ(rows("Flat-connectors")[0][0], "C-2");
  EXPECT_EQ(test::printed("(oli::host-get-display-table-logical-table \"Flat-connectors\")"), "\"Flat-connectors\"");
}

TEST_F(DisplayTables, FilterTests) {
  struct Case {
    const char* column;
    const char* test;
    const char* value;
    std::vector<std::string> parts;  // the part numbers shown, in table order
  };
  for (const Case& c : {
           Case{":cable_dia", ":not-equal", "5.5", {"C-3"}},
           Case{":cable_dia", ":less", "7", {"C-1", "C-2", "C-4"}},
           Case{":pref", ":greater-equal", "2", {"C-2", "C-3", "C-4"}},
           Case{":pref", ":less-equal", "1", {"C-1"}},
           Case{":pref", ":greater", "2", {"C-2"}},
           Case{":part_desc", ":contains", "\"SMALL\"", {"C-1", "C-2", "C-4"}},
           Case{":part_desc", ":match", "\"Plug*\"", {"C-1", "C-2", "C-3"}},
           Case{":part_num", ":equal", "\"c-3\"", {"C-3"}},
           Case{":cable_dia", ":equal", "\"7\"", {"C-3"}},
           Case{":cable_dia", ":equal", "5.5000000001", {"C-1", "C-2", "C-4"}},
       }) {
    test::step("(oli::host-reset-display-table-filter \"Flat-connectors\")");
    std::string form = std::string("(oli::host-filter-display-table \"Flat-connectors\" :column ") + c.column +
                       " :test1 " + c.test + " :value1 " + c.value + ")";
    ASSERT_EQ(test::printed(form), "T") << form;
    std::vector<std::string> parts;
    for (const auto& row : rows("Flat-connectors")) parts.push_back(row[0]);
    EXPECT_EQ(parts, c.parts) << form;
  }
}

TEST_F(DisplayTables, BendWindowHandsOnTokensAndCarriesItsCustomTopForm) {
  ASSERT_EQ(test::printed(R"LISP(
    (progn
      (oli::host-create-logical-table "Flat-bend-ltab" :columns '(:bend_rad :cable_dia)
        :keycolumns '(:bend_rad :cable_dia) :types '(:length :number)
        :contents '((12.5 5.5) (20 5.5) (30 7)))
      (oli::host-create-display-table "Flat-bend-dtab" :tabletitle "Bend Radii" :logicaltable "Flat-bend-ltab"
        :columns '(:bend_rad :cable_dia) :applycolumns '(:bend_rad) :filterstatusline nil
        :selectionmode :single-row :applyaction :default-tokens :afterapplybehavior :force-close
        :customtopform t)
      (oli::host-append-grid-area "Flat-bend-dtab-CUSTOM-TOP-FO" "Flat-bend-dtab-1GA" :frame nil :spacing 1
        :margin 0 :width 180 :height 20)
      (oli::host-create-togglebutton-control "Flat-bend-dtab-MULTI-BEND-TB" "Flat-bend-dtab-1GA"
        :x 0 :y 0 :width 18 :height 2 :title "Allow Multiple Bends"
        :pushaction ":cable_points :enable-multi-rad" :releaseaction ":cable_points :disable-multi-rad")
      (oli::host-show-display-table "Flat-bend-dtab"))
  )LISP"),
            "T");
  using V = std::vector<std::string>;
  EXPECT_EQ(host::controls().describe("Flat-bend-dtab"),
            (V{"Table window Flat-bend-dtab: Bend Radii (shown)", "    BEND_RAD | CABLE_DIA", "    12.5 | 5.5",
               "    20 | 5.5", "    30 | 7", "  Area Flat-bend-dtab-CUSTOM-TOP-FO", "    Grid area Flat-bend-dtab-1GA",
               "      Toggle Flat-bend-dtab-MULTI-BEND-TB: Allow Multiple Bends [off]"}));
  // The toggle in the top form works like any other, set by its name.
  test::step("(oli::host-set-togglebutton \"Flat-bend-dtab-MULTI-BEND-TB\" :callaction nil)");
  EXPECT_EQ(test::printed("(oli::host-togglebutton-set-p \"Flat-bend-dtab-MULTI-BEND-TB\")"), "T");
  test::step("(modeler:press \"Flat-bend-dtab-MULTI-BEND-TB\")");
  EXPECT_EQ(test::input_tokens(), (V{":cable_points", ":disable-multi-rad"}));
  // A double click on a row of a window without its own action applies it:
  // the radius goes as a bare token (in the user's units), the window closes.
  test::step("(oli:host-set-user-units :length :inch)");
  test::step("(modeler:double-click-row \"Flat-bend-dtab\" 1)");
  test::step("(oli:host-set-user-units :length :mm)");
  EXPECT_EQ(test::input_tokens(), V{"0.7874015748031497"});
  EXPECT_FALSE(host::controls().visible("Flat-bend-dtab"));
  // Destroyed, the window takes its top form with it.
  EXPECT_EQ(test::printed("(oli::host-destroy-display-table \"Flat-bend-dtab\")"), "T");
  EXPECT_EQ(test::printed("(list (oli::host-display-table-p \"Flat-bend-dtab\") "
                          "(oli::host-control-visible-p \"Flat-bend-dtab-MULTI-BEND-TB\"))"),
            "(NIL NIL)");
  EXPECT_EQ(host::controls().find("Flat-bend-dtab-1GA"), nullptr);
}

TEST_F(DisplayTables, SelectionReadBackWithUnitsModesAndOrder) {
  ASSERT_EQ(test::printed(R"LISP(
    (progn
      (oli::host-create-logical-table "Rigid-Cable-Points" :columns '(:num :x_coor :rad)
        :types '(:number :length :length) :contents '((0 25.4d0 nil) (0 50.8d0 10) (0 76.2d0 nil) (0 101.6d0 nil)))
      (oli::host-create-dialog-shell "KRO-POINTS" :title "Cable Points")
      (oli::host-append-grid-area "KRO-POINTS-AA" "KRO-POINTS-2-GA" :frame t :title "Points" :width 250 :height 170)
      (oli::host-create-display-table-control "KRO-POINTS-21-DT" "KRO-POINTS-2-GA" 0 0 24 15
        :logicaltable "Rigid-Cable-Points" :columns '(:num :x_coor) :selectionmode :multiple-rows
        :formatfunctions '(cl-user::row-number oli::host-display-table-format-3-digits)
        :entryalignment '(:right :right))
      (defun cl-user::row-number (table column row value)
        (declare (ignore table column value))
        (format nil "~D" (1+ row)))
      t)
  )LISP"),
            "T");
  test::step("(oli:host-set-user-units :length :inch)");
  // Rows are reported in the order they were selected; :mode :add adds to
  // the selection.
  test::step("(oli::host-set-display-table-selection \"KRO-POINTS-21-DT\" :row 1 :callaction nil)");
  test::step("(oli::host-set-display-table-selection \"KRO-POINTS-21-DT\" :row 3 :callaction nil :mode :add)");
  test::step("(oli::host-set-display-table-selection \"KRO-POINTS-21-DT\" :row 2 :callaction nil :mode :add)");
  EXPECT_EQ(test::printed("(oli::host-get-display-table-selection \"KRO-POINTS-21-DT\" :units :internal)"),
            "((1 3 2) (:NUM 0 :X_COOR 50.8 :RAD 10))");
  EXPECT_EQ(test::printed("(oli::host-get-display-table-selection \"KRO-POINTS-21-DT\" :units :external)"),
            "((1 3 2) (:NUM 0 :X_COOR 2.0 :RAD 0.3937007874015748))");
  // The table shows row numbers and three digits; ">" marks the selection.
  EXPECT_EQ(host::describe_table_rows(*host::controls().find("KRO-POINTS-21-DT")),
            (std::vector<std::string>{"  NUM | X_COOR", "  1 | 1.000", "> 2 | 2.000", "> 3 | 3.000", "> 4 | 4.000"}));
  // The selection stays on the rows chosen: a removed row leaves it, rows
  // after a removed or inserted one keep their place in it.
  test::step("(oli::host-remove-logical-table-row \"Rigid-Cable-Points\" :row 3)");
  EXPECT_EQ(test::printed("(car (oli::host-get-display-table-selection \"KRO-POINTS-21-DT\"))"), "(1 2)");
  test::step("(oli::host-remove-logical-table-row \"Rigid-Cable-Points\" :row 0)");
  EXPECT_EQ(test::printed("(car (oli::host-get-display-table-selection \"KRO-POINTS-21-DT\"))"), "(0 1)");
  test::step("(oli::host-insert-logical-table-row \"Rigid-Cable-Points\" :row 0 :contents '(0 25.4d0 nil))");
  EXPECT_EQ(test::printed("(car (oli::host-get-display-table-selection \"KRO-POINTS-21-DT\"))"), "(1 2)");
  // Reset: nothing selected.
  test::step("(oli::host-reset-display-table-selection \"KRO-POINTS-21-DT\" :row t)");
  EXPECT_EQ(test::printed("(oli::host-get-display-table-selection \"KRO-POINTS-21-DT\")"), "NIL");
  // A row found by its values, in user or in internal units.
  EXPECT_EQ(test::printed("(oli::host-set-display-table-selection \"KRO-POINTS-21-DT\" :plist '(:x_coor 2.0))"), "T");
  EXPECT_EQ(test::printed("(caar (oli::host-get-display-table-selection \"KRO-POINTS-21-DT\"))"), "1");
  EXPECT_EQ(test::printed("(oli::host-set-display-table-selection \"KRO-POINTS-21-DT\" :plist '(:x_coor 76.2))"), "T");
  EXPECT_EQ(test::printed("(caar (oli::host-get-display-table-selection \"KRO-POINTS-21-DT\"))"), "2");
  EXPECT_EQ(test::printed("(oli::host-set-display-table-selection \"KRO-POINTS-21-DT\" :plist '(:x_coor 9.0))"), "NIL");
  test::step("(oli:host-set-user-units :length :mm)");
}

TEST_F(DisplayTables, CellEditingChecksWritesAndReports) {
  ASSERT_EQ(test::printed(R"LISP(
    (progn
      (defvar cl-user::*edits* nil)
      (oli::host-create-logical-table "Pts" :columns '(:num :x_coor) :contents '((0 1.0) (0 2.0)))
      (oli::host-create-display-table "Pts-DT" :logicaltable "Pts" :selectionmode :single-cell
        :doubleclickaction :edit-cell
        :editcellcheckfunction (lambda (row value column) (declare (ignore row value))
                                 (if (eq column :num) :error :ok))
        :aftereditcellaction (lambda (row value) (push (list row value) cl-user::*edits*)))
      (oli::host-show-display-table "Pts-DT"))
  )LISP"),
            "T");
  test::step("(modeler:edit-cell \"Pts-DT\" 1 :x_coor 7.5)");
  EXPECT_EQ(test::printed("(oli::host-read-logical-table-row \"Pts\" :row 1)"), "(:NUM 0 :X_COOR 7.5)");
  EXPECT_EQ(test::printed("cl-user::*edits*"), "((1 7.5))");
  EXPECT_EQ(test::printed("(oli::host-get-display-table-selection \"Pts-DT\")"), "(1 :X_COOR)");
  // The check refuses the "#" column: the cell stays, nothing is reported.
  test::step("(modeler:edit-cell \"Pts-DT\" 0 :num 9)");
  EXPECT_EQ(test::printed("(oli::host-read-logical-table-row \"Pts\" :row 0)"), "(:NUM 0 :X_COOR 1.0)");
  EXPECT_EQ(test::printed("(length cl-user::*edits*)"), "1");
  // A length is typed in the user's units, as the table shows it, and kept
  // in millimetres; the after-edit action gets the value as typed.
  test::step(
      "(oli::host-create-logical-table \"Lens\" :columns '(:num :len) :types '(:number :length) :contents '((0 1.0)))"
      "(oli::host-create-display-table \"Lens-DT\" :logicaltable \"Lens\" :selectionmode :single-cell"
      "  :doubleclickaction :edit-cell"
      "  :aftereditcellaction (lambda (row value) (push (list row value) cl-user::*edits*)))"
      "(oli::host-show-display-table \"Lens-DT\")"
      "(oli:host-set-user-units :length :inch)"
      "(modeler:edit-cell \"Lens-DT\" 0 :len 2)"
      "(oli:host-set-user-units :length :mm)");
  EXPECT_EQ(test::printed("(list (oli::host-read-logical-table-row \"Lens\" :row 0) (first cl-user::*edits*))"),
            "((:NUM 0 :LEN 50.8) (0 2))");
}

// The shape selection panel as the load sequence and the shape choice build
// it: a range of shapes, the shape's picture and its size table.
TEST_F(DisplayTables, ShapePanelWithRangeLabelAndSizeTable) {
  ASSERT_EQ(test::printed(R"LISP(
    (progn
      (defvar cl-user::*shape* nil)
      (defun cl-user::set-shape (uid)
        (setq cl-user::*shape* uid)
        (oli::host-create-display-table-control "KRO-SHAPE-DT" "KRO-SHAPE-DTT-GA" :width 401 :height 100
          :logicaltable uid :columns (oli::host-get-logical-table-key-column-identifiers uid)
          :applycolumns (oli::host-get-logical-table-key-column-identifiers uid) :selectionmode :single-row
          :doubleclickaction 'cl-user::take-size :applyaction 'cl-user::take-size)
        (oli::host-create-label-control "KRO-SHAPE-LA" "KRO-SHAPE-TOPBUTTON-GA" :x 160 :y 0 :width 200 :height 64
          :image uid :alignment :centre)
        t)
      (defun cl-user::take-size ()
        (let ((sel (oli::host-get-display-table-selection "KRO-SHAPE-DT")))
          (when sel
            (setf (symbol-value 'cl-user::*size*) (second sel))
            (oli::host-hide-dialog-shell "KRO-SHAPE"))))
      (oli::host-create-dialog-shell "KRO-SHAPE" :title "Cable shapes and sizes" :bottomline :help
        :okaction '(cl-user::take-size) :cancelaction '(oli::host-hide-dialog-shell "KRO-SHAPE"))
      (oli::host-append-grid-area "KRO-SHAPE-AA" "KRO-SHAPE-TOPBUTTON-GA" :frame t :title "Cable type:"
        :width 400 :height 90 :cellsize '(1.0 1.0) :titleforeground "#ffffff" :background :command)
      (oli::host-create-range-control "KRO-SHAPE-RA" "KRO-SHAPE-TOPBUTTON-GA" :x 4 :y 10 :width 150 :height 23
        :alignment :left :selectionaction 'cl-user::set-shape)
      (oli::host-append-newline "KRO-SHAPE-AA")
      (oli::host-append-grid-area "KRO-SHAPE-AA" "KRO-SHAPE-DTT-GA" :frame nil :width 400 :height 100 :margin 0)
      (dolist (s '(("Round" "Round cable" ((4 2.5) (6 3))) ("Flat" "Flat cable" ((5.5 7 1) (8 10 2)))))
        (oli::host-create-image (first s) :filename nil :foreground "black")
        (oli::host-create-logical-table (first s)
          :columns (if (equal (first s) "Flat") '(:width :height :min_str_dist) '(:cable_dia :min_str_dist))
          :keycolumns (if (equal (first s) "Flat") '(:width :height) '(:cable_dia))
          :contents (third s)))
      (oli::host-set-range-control-items "KRO-SHAPE-RA"
        :range '(("Round" :title "Round cable") ("Flat" :title "Flat cable")))
      (oli::host-show-dialog-shell "KRO-SHAPE-DS"))
  )LISP"),
            "T");
  test::step("(defvar cl-user::*size* nil)");
  // A person picks the flat shape, then a size, and presses OK.
  test::step("(modeler:pick \"KRO-SHAPE-RA\" \"Flat cable\")");
  EXPECT_EQ(test::printed("cl-user::*shape*"), "\"Flat\"");
  test::step("(modeler:click-rows \"KRO-SHAPE-DT\" 0)");
  using V = std::vector<std::string>;
  EXPECT_EQ(
      host::controls().describe("KRO-SHAPE"),
      (V{"Shell KRO-SHAPE: Cable shapes and sizes (shown)", "  Area KRO-SHAPE-AA",
         "    Grid area KRO-SHAPE-TOPBUTTON-GA: Cable type:", "      Range KRO-SHAPE-RA [Round cable | *Flat cable]",
         "      Label KRO-SHAPE-LA [image Flat]", "    --", "    Grid area KRO-SHAPE-DTT-GA",
         "      Table KRO-SHAPE-DT", "          WIDTH | HEIGHT", "        > 5.5 | 7", "          8 | 10"}));
  test::step("(modeler:press-shell-button \"KRO-SHAPE\" :ok)");
  EXPECT_EQ(test::printed("cl-user::*size*"), "(:WIDTH 5.5 :HEIGHT 7 :MIN_STR_DIST 1)");
  EXPECT_FALSE(host::controls().visible("KRO-SHAPE-DS"));
  // Picking the other shape re-creates the table and label in their places.
  test::step("(oli::host-show-dialog-shell \"KRO-SHAPE-DS\")");
  test::step("(modeler:pick \"KRO-SHAPE-RA\" \"Round\")");
  EXPECT_EQ(host::controls().describe("KRO-SHAPE-DTT-GA"),
            (V{"Grid area KRO-SHAPE-DTT-GA", "  Table KRO-SHAPE-DT", "      CABLE_DIA", "      4", "      6"}));
  // A double click runs the table's own action with the row selected.
  test::step("(modeler:double-click-row \"KRO-SHAPE-DT\" 1)");
  EXPECT_EQ(test::printed("cl-user::*size*"), "(:CABLE_DIA 6 :MIN_STR_DIST 3)");
  // Apply with the size given to the dialog as input, when asked for :default.
  test::step("(oli::host-set-control-action \"KRO-SHAPE-DT\" :applyaction :default)");
  test::step("(oli::host-show-dialog-shell \"KRO-SHAPE-DS\")");
  test::step("(modeler:apply-table \"KRO-SHAPE-DT\")");
  EXPECT_EQ(test::input_tokens(), V{"6"});
}

TEST_F(DisplayTables, SelectionActionsRunUnlessAskedNotTo) {
  test::step("(defvar cl-user::*selections* 0)");
  // A person clicks only in a table on the screen.
  EXPECT_NE(test::printed("(modeler:click-rows \"Flat-connectors\" '(0))").find("not shown"), std::string::npos);
  test::step("(oli::host-show-display-table \"Flat-connectors\")");
  test::step("(oli::host-set-control-action \"Flat-connectors\" :selectionaction '(incf cl-user::*selections*))");
  test::step("(oli::host-set-display-table-selection \"Flat-connectors\" :row 1)");
  test::step("(oli::host-set-display-table-selection \"Flat-connectors\" :row 2 :callaction nil)");
  test::step("(modeler:click-rows \"Flat-connectors\" '(0))");
  EXPECT_EQ(test::printed("cl-user::*selections*"), "2");
  // One row at a time in a single-row table.
  EXPECT_NE(test::printed("(modeler:click-rows \"Flat-connectors\" '(0 1))").find("one row at a time"),
            std::string::npos);
}

TEST_F(DisplayTables, BadInputNamesTheCall) {
  struct Case {
    const char* form;
    const char* expected;
  };
  for (const Case& c : {
           Case{"(oli::host-create-display-table \"T\" :logicaltable \"No-such\")",
                "HOST-CREATE-DISPLAY-TABLE: no logical table"},
           Case{"(oli::host-create-display-table \"T\" :logicaltable \"Flat-connectors\" :columns '(:colour))",
                "HOST-CREATE-DISPLAY-TABLE: the columns: the logical table has no such column"},
           Case{"(oli::host-create-display-table \"T\" :logicaltable \"Flat-connectors\" :selectionmode :many)",
                "the selection mode must be one of"},
           Case{"(oli::host-create-display-table \"T\" :logicaltable \"Flat-connectors\" :applyaction :apply)",
                "the apply action must be one of :DEFAULT, :DEFAULT-TOKENS"},
           Case{"(oli::host-create-display-table \"T\" :logicaltable \"Flat-connectors\" :sortcolumn :pref)",
                "Unknown keyword :SORTCOLUMN"},
           Case{"(oli::host-create-display-table-control \"T\" \"No-such-GA\" 0 0 4 4 :logicaltable "
                "\"Flat-connectors\")",
                "HOST-CREATE-DISPLAY-TABLE-CONTROL: no grid area"},
           Case{"(oli::host-filter-display-table \"Flat-connectors\" :column :pref :test1 :about :value1 1)",
                "HOST-FILTER-DISPLAY-TABLE: the filter test must be one of"},
           Case{"(oli::host-filter-display-table \"No-such\" :column :pref :test1 :equal :value1 1)",
                "HOST-FILTER-DISPLAY-TABLE: no display table"},
           Case{"(oli::host-get-display-table-selection \"Flat-connectors\" :units :metric)",
                "HOST-GET-DISPLAY-TABLE-SELECTION: the units must be one of"},
           Case{"(oli::host-set-display-table-selection \"Flat-connectors\" :row 9)",
                "HOST-SET-DISPLAY-TABLE-SELECTION: the logical table has no such row"},
           Case{"(oli::host-show-display-table \"No-such\")", "HOST-SHOW-DISPLAY-TABLE: no display table"},
           Case{"(oli::host-set-control-action \"Flat-connectors\" :applyaction :apply)",
                "HOST-SET-CONTROL-ACTION: applyaction must be one of"},
       }) {
    std::string got = test::printed(c.form);
    EXPECT_EQ(got.rfind("ERROR", 0), 0u) << c.form << " -> " << got;
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.form << " -> " << got;
  }
  EXPECT_EQ(host::controls().find("T"), nullptr);
  // Where callers test for a table, an unknown name answers NIL.
  EXPECT_EQ(test::printed("(list (oli::host-display-table-p \"No-such\") (oli::host-hide-display-table \"No-such\" "
                          ":ignorepin t) (oli::host-destroy-display-table \"No-such\"))"),
            "(NIL NIL NIL)");
}

}  // namespace
