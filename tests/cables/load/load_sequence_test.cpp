// What the cable application's load leaves for the dialogs and for other
// modules: the points button the points and components panels open at, and
// the main command reached bare from the host's packages.
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

// Loads the cable application and then questions the running Lisp system about what that load left
// behind. Both tests work from tables that pair a Lisp form with the exact text its result must
// print as, so a change in case, order or quoting counts as a mismatch. Control runs from SetUp,
// which does the load, to run, which evaluates each form. The second test first uses step to
// define Lisp helpers that its table calls, so that step has to stay ahead of the loop.
class LoadSequence : public test::SampleCatalogs {
 protected:
  // GoogleTest calls this before each test body, so the load is done by the time a form is
  // evaluated. It replaces any inherited SetUp without calling it.
  void SetUp() override { load(""); }
};

// No form here opens the main dialog, so the answers come from the load alone. The eq rows prove
// that the name found in another package is the very same symbol, not a namesake; the second value
// of find-symbol shows whether it is exported there.
TEST_F(LoadSequence, WhatTheLoadLeavesForTheDialogsAndOtherModules) {
  // Answers are printed Lisp text: a string result keeps its own quotes, hence the escaped ones in
  // the first row. Names passed to find-symbol are upper case because the reader upcases
  // rigid_cable, while a string is taken as written.
  struct Row {
    const char* form;
    const char* answer;
  } rows[] = {
      // Known before the main dialog ever ran: the panels open beside it.
      {"*kro-widget-points-tb*", "\"RIGID_CABLE-OPTIONS-POINTS-TB\""},
      {"(nth-value 1 (find-symbol \"RIGID_CABLE\" \"LUMO-CABLES\"))", ":EXTERNAL"},
      {"(eq (find-symbol \"RIGID_CABLE\" \"OLI\") 'rigid_cable)", "T"},
      {"(nth-value 1 (find-symbol \"RIGID_CABLE\" \"OLI\"))", ":EXTERNAL"},
      {"(eq (find-symbol \"RIGID_CABLE\" \"MEI\") 'rigid_cable)", "T"},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed form tells which row
  // failed.
  for (const Row& r : rows) EXPECT_EQ(run(r.form), r.answer) << r.form;
}

// What the load hands the host with each function and dialog, as a person
// inspecting them (or another module reading them) finds it: a function's
// parameters; the main dialog's ranges, focus values and panel entries (its
// four switches grouped toggles switched by on and off texts alone); the
// editors' and the import dialog's focus over several selection types.
TEST_F(LoadSequence, DeclarationsAsTheHostIsHandedThem) {
  // panel-entry swaps create-dialog-ui for a stub that only captures the entry list, then calls
  // the dialog's install function: rigid_cable gives RIGID_CABLE-INSTALL-FUNCTION, looked up in
  // PERS. unwind-protect puts the real function back even if the install signals an error;
  // otherwise later dialogs would reach the stub. An unknown keyword yields NIL.
  step(R"LISP(
(defun ui (dialog key) (getf (pers::get-dialog-ui-data dialog) key))
(defun panel-entry (dialog keyword)
  (let ((create (symbol-function 'pers::create-dialog-ui)) (entries nil))
    (unwind-protect
         (progn (setf (symbol-function 'pers::create-dialog-ui)
                      (lambda (header list) (declare (ignore header)) (setq entries list) t))
                (funcall (find-symbol (format nil "~A-INSTALL-FUNCTION" (symbol-name dialog)) "PERS")))
      (setf (symbol-function 'pers::create-dialog-ui) create))
    (find keyword entries :key (lambda (e) (getf e :keyword)))))
)LISP");
  // Property lists are compared as text, so the order of their keys matters too. The :none default
  // separates a missing key from one stored as NIL: in (:LIST :INFO :NONE NIL), :length_mode has
  // no :toggle-value-type, while :col_rot_exp has one that is NIL.
  struct Row {
    const char* form;
    const char* answer;
  } rows[] = {
      {"(get 'kro-does-point-on-fdbk-exist 'lisp::debug)", "(COORD &KEY (TEST 'IS-PATH-ELEM))"},
      {"(get 'kro-insert-points-table-row 'lisp::debug)",
       "(&KEY OVERWRITEIFEXISTS ROW (X 0) (Y 0) (Z 0) (RAD 7) SUB-POINTS (SEG-TYPE :LINE) CONTENTS POSITION)"},
      {"(get 'pers::rigid_cable-update-dependent-variables 'lisp::debug)", "(PERS::VARIABLE-KEYWORD)"},
      {"(loop for k in (pers::get-dialog-ui-data 'rigid_cable) by #'cddr collect k)",
       "(:DIALOG-TITLE :PANEL-NAME :MUST-VARIABLE-CHECK-SYMBOL :VARIABLE-TITLES-SYMBOL :RANGE-PLIST "
       ":RANGE-PLIST-SYMBOL :PRESELECTION-PLIST :HELP-ACTION :VARIABLES-UI)"},
      {"(ui 'rigid_cable :range-plist)",
       "(:CABLE_MATERIAL (\"\") :BUILD_METHOD ((:PART :LABEL \"AsPart\") (:ASSY :LABEL \"AsAssy\")))"},
      {"(symbol-value (ui 'rigid_cable :range-plist-symbol))",
       "(:CABLE_MATERIAL (\"\") :BUILD_METHOD ((:PART :LABEL \"AsPart\") (:ASSY :LABEL \"AsAssy\")))"},
      {"(ui 'rigid_cable :preselection-plist)", "(:CABLE_PART :PART_ASSEMBLY :REF_CABLE :PART_ASSEMBLY)"},
      {"(getf (getf (ui 'rigid_cable :variables-ui) :ref_cable) :selection)", ":PART_ASSEMBLY"},
      {"(ui 'rigid_cable_edit_point :preselection-plist)",
       "(:POINT_SEL :VERTEX_3D :POLESTAR_SELECT (:GENERAL-FOCUS :FACE_3D :EDGE_3D :VERTEX_3D :EDGE_2D :C_EDGE_2D "
       ":VERTEX_2D :PART :WORKPLANE))"},
      {"(equal (getf (ui 'rigid_cable_edit_i_point :preselection-plist) :polestar_select)"
       " (getf (ui 'rigid_cable_edit_point :preselection-plist) :polestar_select))",
       "T"},
      {"(ui 'rigid_cable_import_curve :preselection-plist)",
       "(:IMPORT_CURVES (:GENERAL-FOCUS :EDGE_3D :EDGE_2D) :HIGHLIGHT_EDGES :EDGE_3D)"},
      {"(ui 'rigid_cable_import_curve :proposals-plist-symbol)", "PERS::EXT-RIGID_CABLE_IMPORT_CURVE-PROPOSALS-PLIST"},
      {"(ui 'rigid_cable_export_curve :preselection-plist)", "(:EXPORT_PART :PART :HIGHLIGHT_EDGES :EDGE_3D)"},
      {"(panel-entry 'rigid_cable :mtbar_mode)",
       "(:KEYWORD :MTBAR_MODE :NAME \"MTBAR_MODE\" :TITLE \"Mini-tlbar\" :VALUE-TYPE :GROUPED-BOOLEAN :TOGGLE-TYPE "
       ":GROUPED-TOGGLE :ON-ACTION \":mtbar_mode :on\" :OFF-ACTION \":mtbar_mode :off\" :INDICATOR-TYPE :SQUARE "
       ":TOGGLE-VALUE-TYPE :BOOLEAN :SIZE :HALF)"},
      {"(panel-entry 'rigid_cable :check_rules)",
       "(:KEYWORD :CHECK_RULES :NAME \"CHECK_RULES\" :TITLE \"Mfg Rules\" :VALUE-TYPE :GROUPED-BOOLEAN :TOGGLE-TYPE "
       ":GROUPED-TOGGLE :LASTROWENTRY T :ON-ACTION \":check_rules :on\" :OFF-ACTION \":check_rules :off\" "
       ":INDICATOR-TYPE :SQUARE :TOGGLE-VALUE-TYPE :BOOLEAN :SIZE :HALF)"},
      {"(mapcar (lambda (k) (getf (panel-entry 'rigid_cable k) :toggle-type)) '(:copilot_autodir :cable_feedback))",
       "(:GROUPED-TOGGLE :GROUPED-TOGGLE)"},
      {"(panel-entry 'rigid_cable :conn1)",
       "(:KEYWORD :CONN1 :NAME \"CONN1\" :TITLE \"Conn. 1\" :VALUE-TYPE :STRING :TOGGLE-TYPE :INDICATOR-TOGGLE-DATA "
       ":TOGGLE-RELEASE-ACTION NIL :TOGGLE-PUSH-ACTION \":conn1\" :ON-ACTION \":conn1 :on\" :OFF-ACTION "
       "\":conn1 :off\" :INDICATOR-TYPE :SQUARE :TOGGLE-VALUE-TYPE :STRING :SIZE :HALF)"},
      {"(panel-entry 'rigid_cable :cable_material)",
       "(:KEYWORD :CABLE_MATERIAL :NAME \"CABLE_MATERIAL\" :TITLE \"Cable Mat'l\" :RANGE (\"\") :TOGGLE-TYPE "
       ":TOGGLE-DATA :TOGGLE-RELEASE-ACTION NIL :TOGGLE-PUSH-ACTION \":cable_material\" :SIZE :HALF)"},
      {"(mapcar (lambda (k) (getf (panel-entry 'rigid_cable k) :toggle-value-type :none))"
       " '(:points :components :length_mode :col_rot_exp))",
       "(:LIST :INFO :NONE NIL)"},
      {"(panel-entry 'rigid_cable :title-3)",
       "(:KEYWORD :TITLE-3 :NAME \"TITLE-3\" :TITLE \"Title-3\" :TOGGLE-TYPE :SEPARATOR)"},
      {"(panel-entry 'rigid_cable_edit_comp :comp_dist_end)",
       "(:KEYWORD :COMP_DIST_END :NAME \"COMP_DIST_END\" :TITLE \"From End\" :VALUE-TYPE :GROUPED-BOOLEAN "
       ":TOGGLE-TYPE :GROUPED-TOGGLE :LASTROWENTRY T :ON-ACTION \":comp_dist_end\" :OFF-ACTION \":comp_dist_end\" "
       ":INDICATOR-TYPE :DIAMOND :TOGGLE-VALUE-TYPE :BOOLEAN :SIZE :HALF)"},
  };
  // Each panel-entry call installs its dialog again under the stub, so no row relies on entries
  // captured by an earlier one.
  for (const Row& r : rows) EXPECT_EQ(run(r.form), r.answer) << r.form;
}

}  // namespace
