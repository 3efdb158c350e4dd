// The cable state as the cable plug-in leaves it after loading and as
// customization files and dialogs change it: the two registries, the reset
// registry with its refusals, the customization setters, what a reload of the
// configuration keeps, keyword messages, a new cable and its length modes.
#include <gtest/gtest.h>

#include <string>

#include "host/lisp/bridge.h"
#include "host/plugin/native.h"
#include "host/runtime/message_log.h"
#include "host/runtime/modules.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

// The texts come from the host's message log, which SetUp clears last, so a test sees the errors
// raised since its own start and none from loading the module.
std::vector<std::string> errors() { return host::message_log().texts(host::MessageKind::error); }

class CableState : public ::testing::Test {
 protected:
  // The order matters: the package can be found once the module is loaded, and making it current
  // lets the Lisp text in the tests name the plug-in's symbols without a prefix. NewCable extends
  // this method and must run it first.
  void SetUp() override {
    test::load_module("lumo_cables");
    lisp::set_current_package(lisp::find_package("LUMO-CABLES"));
    host::message_log().clear();
  }
  // Loads the configuration again over live state without starting from a fresh Lisp image. That
  // is what lets a test tell the variables that are set anew from those that keep a changed value.
  static void reload_config() { hcl_load_and_compile_lisp("lumo_cables/lsp/kro_config", "lumo_cables/l", false, true); }
};

TEST_F(CableState, LoadingLeavesTwoZeroOffsetsTheShapeResetAndEmptyTables) {
  EXPECT_EQ(test::printed("(list (get-kro-var :pick_offset) (get-kro-var :mod_offset))"),
            "(#S(GPNT3D :X 0 :Y 0 :Z 0) #S(GPNT3D :X 0 :Y 0 :Z 0))");
  // Both offsets print alike, so identity is checked apart. If they shared one point structure, a
  // destructive change of the pick offset would also move the other offset.
  EXPECT_EQ(test::printed("(eq (get-kro-var :pick_offset) (get-kro-var :mod_offset))"), "NIL");
  // The reset map is a property list: each key is a variable, and its value is the list of
  // variables registered to be reset with it.
  EXPECT_EQ(test::printed("*kro-reset-vars-map*"),
            "(:CABLE_DIA_VALS (:COMPS :CONN1 :CONN2 :CABLE_COL :CONN1_COL :CONN2_COL :CONN1_ROT :CONN2_ROT :SHAPE_ROT "
            ":CABLE_MATERIAL))");
  // For each table the pair is its row count and whether its key columns are the same list as all
  // its columns. Connectors have one row from the start, so code that counts rows must not take 1
  // there to mean a registered catalog.
  EXPECT_EQ(test::printed("(mapcar (lambda (table) (list (host-get-logical-table-number-of-rows table) "
                          "(equal (host-get-logical-table-column-identifiers table) "
                          "(host-get-logical-table-key-column-identifiers table)))) "
                          "(list +kro-shape-ltab+ +kro-connector-ltab+ +kro-bend-ltab+ +kro-component-ltab+))"),
            "((0 T) (1 T) (0 T) (0 T))");
  // The one connector row is the placeholder catalog, whose "NONE" entry stays.
  EXPECT_EQ(test::printed("(host-read-logical-table-row \"Rigid-Cable-No-connectors\" :row 0)"),
            "(:PART_NUM \"0000-0000\" :PART_DESC \"NONE\")");
  // The points table has no key columns, unlike the four registration tables. In the component
  // column types, NIL holds the place of a column without a declared type, so the list stays in
  // step with the eight columns.
  EXPECT_EQ(test::printed("(list (host-get-logical-table-number-of-rows *kro-points-table*) "
                          "(host-get-logical-table-key-column-identifiers *kro-points-table*) "
                          "(host-get-logical-table-types *kro-comps-table*))"),
            "(0 NIL (:NUMBER :STRING :ANGLE NIL :LENGTH NIL NIL NIL))");
}

TEST_F(CableState, RegistriesAnswerKeysAndTheWholeCableList) {
  // A setter answers the value it stored. Setting :conn1 a second time replaces the value in
  // place, so the list holds the key once, with "B-2".
  EXPECT_EQ(
      test::printed("(list (set-cable-var :conn1 \"A-1\") (set-cable-var :conn1 \"B-2\") (get-cable-var :prop_list))"),
      "(\"A-1\" \"B-2\" (:CONN1 \"B-2\"))");
  // The registry hands out its live list and not a copy, so a destructive change by a caller
  // changes the cable state itself.
  EXPECT_EQ(test::printed("(eq (get-cable-var :prop_list) *cable-vars*)"), "T");
  // Storing under :prop_list swaps the whole list, and single keys are then read from the new one.
  // An absent key and a key stored as NIL read the same, so a caller cannot tell them apart this
  // way.
  EXPECT_EQ(test::printed("(progn (set-cable-var :prop_list '(:need_build t :multi-bend t)) "
                          "(list (get-cable-var :need_build) (kro-get-multi-bend-mode) (get-cable-var :absent)))"),
            "(T T NIL)");
  EXPECT_EQ(test::printed("(progn (set-cable-var :prop_list nil) (list *cable-vars* (get-cable-var :need_build)))"),
            "(NIL NIL)");
  // :prop_list names the whole list only in the cable registry.
  EXPECT_EQ(
      test::printed("(progn (set-kro-var :prop_list 1) (list (get-kro-var :prop_list) (get-kro-var :part_number)))"),
      "(1 NIL)");
  // A Lisp error comes back from test::printed as text starting with "ERROR:", so a wrong argument
  // count can be compared like any other result.
  EXPECT_EQ(test::printed("(get-cable-var)"),
            "ERROR: Wrong number of arguments passed to function LUMO-CABLES::GET-CABLE-VAR.");
  EXPECT_EQ(test::printed("(set-kro-var :a)"),
            "ERROR: Wrong number of arguments passed to function LUMO-CABLES::SET-KRO-VAR.");
}

TEST_F(CableState, ResetRegistrationMergesReplacesAndRefusesWithItsThreeMessages) {
  // Loading has already registered the entry for the cable diameter; emptying the map first keeps
  // it out of the exact results below.
  test::step("(setq *kro-reset-vars-map* nil)");
  EXPECT_EQ(test::printed("(kro-register-reset-vals-for-vars :creator :create_date)"), "(:CREATOR (:CREATE_DATE))");
  // Without :reset the new names are merged into the entry: :create_date is already there and
  // stays once, and :part_rev goes to the end. A bare keyword, as in the call before, counts as a
  // list of one.
  EXPECT_EQ(test::printed("(kro-register-reset-vals-for-vars :creator '(:part_rev :create_date))"),
            "(:CREATOR (:CREATE_DATE :PART_REV))");
  // With :reset t the given names replace the entry, so :create_date drops out.
  EXPECT_EQ(test::printed("(kro-register-reset-vals-for-vars :creator :part_rev :reset t)"), "(:CREATOR (:PART_REV))");
  // Duplicates within a single call collapse too. The call answers the whole map, which now has
  // two keys, hence the getf.
  EXPECT_EQ(test::printed("(getf (kro-register-reset-vals-for-vars :bend_rad '(:conn1 :conn1 :conn2)) :bend_rad)"),
            "(:CONN1 :CONN2)");
  EXPECT_TRUE(errors().empty());

  const std::string before = test::printed("*kro-reset-vars-map*");
  // Each of the three calls fails a different check: an unknown variable, an unknown name among
  // the values, and a variable that would reset itself. Each answers NIL, and the comparison with
  // the earlier snapshot shows that a refusal leaves the map untouched.
  EXPECT_EQ(test::printed("(kro-register-reset-vals-for-vars :tot_length '(:creator))"), "NIL");
  EXPECT_EQ(test::printed("(kro-register-reset-vals-for-vars :creator '(:tot_length))"), "NIL");
  EXPECT_EQ(test::printed("(kro-register-reset-vals-for-vars :creator '(:creator))"), "NIL");
  EXPECT_EQ(test::printed("*kro-reset-vars-map*"), before);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{
                "Supplied variable TOT_LENGTH must be one of (CABLE_PART CREATOR CREATE_DATE PART_NUMBER PART_REV "
                "CABLE_DIA_VALS BEND_RAD CONN1 CONN2 CABLE_MATERIAL CABLE_COL CONN1_COL CONN1_ROT CONN2_COL CONN2_ROT "
                "SHAPE_ROT)",
                "Supplied cable-val TOT_LENGTH must be one of (POINTS COMPS CREATOR CREATE_DATE PART_NUMBER PART_REV "
                "BEND_RAD CONN1 CONN2 CABLE_COL CONN1_COL CONN2_COL CABLE_MATERIAL CONN1_ROT CONN2_ROT SHAPE_ROT "
                "BUILD_METHOD MULTI_BEND LENGTH_MODE)",
                "Can not include CREATOR in your reset vars (CREATOR)"}));
}

TEST_F(CableState, SettersStoreWhatTheyAcceptAndRefuseTheRestSilently) {
  EXPECT_EQ(test::printed("*kro-max-bend-angle*"), "6.283185307179586");
  // The setter reads its argument in the user's angle unit but stores radians, so the unit is
  // fixed first: 90 degrees becomes pi/2. The factory value checked above is 2 pi, a full turn.
  test::step("(host-set-user-units :angle :deg)");
  EXPECT_EQ(test::printed("(list (kro-set-max-bend-angle 90) (host-num-equal-p *kro-max-bend-angle* (/ pi 2)))"),
            "(1.5707963267948966 T)");
  EXPECT_EQ(test::printed("(list (kro-set-default-build-method :assy) (kro-set-default-build-method :wire) "
                          "*kro-default-build-method*)"),
            "(:ASSY NIL :ASSY)");
  EXPECT_EQ(test::printed("(list (kro-set-default-creator \"Ann\") (kro-set-default-creator 7) *kro-default-creator*)"),
            "(\"Ann\" NIL \"Ann\")");
  // A colour is a point with red, green and blue from 0 to 1, stored as one packed integer: (1, 0,
  // 0) gives 255 * 65536 = 16711680. A plain list is not accepted as a colour, nor :conn3 as a
  // target, and both answer NIL.
  EXPECT_EQ(test::printed("(list (kro-set-default-color :cable (make-gpnt3d :x 1 :y 0 :z 0)) "
                          "(kro-set-default-color :cable '(0 1 0)) (kro-set-default-color :conn3 (make-gpnt3d)) "
                          "*kro-cable-color* *kro-conn1-color*)"),
            "(16711680 NIL NIL 16711680 16764416)");
  // The flag is stored inverted: asking for the cable to become the active part sets
  // *kro-keep-current-part* to NIL. The setter answers the stored value, not its argument, so a
  // NIL here is no refusal.
  EXPECT_EQ(test::printed("(list (kro-set-cable-to-active-part t) *kro-keep-current-part* "
                          "(kro-set-cable-to-active-part nil) *kro-keep-current-part*)"),
            "(NIL NIL T T)");
  EXPECT_TRUE(errors().empty());
}

// Values a setter cannot take are refused with a message naming the call and
// the value, and the setting stays; a customization file calling them goes on.
TEST_F(CableState, SettersRefuseValuesTheyCannotTakeWithAMessage) {
  test::step("(kro-set-default-color :cable (make-gpnt3d :x 1 :y 0 :z 0)) (kro-set-max-bend-angle 1)");  // one degree
  // The cases cover a component above 1, one below 0, a string, infinity, and an integer too large
  // for a double (the limit is near 1.8e308). The last three values show that the settings made
  // just before are still in force.
  EXPECT_EQ(
      test::printed("(list (kro-set-default-color :cable (make-gpnt3d :x 2 :y 0 :z 0)) "
                    "(kro-set-default-color :conn1 (make-gpnt3d :x -0.5)) "
                    "(kro-set-max-bend-angle \"ninety\") (kro-set-max-bend-angle ext:double-float-positive-infinity) "
                    "(kro-set-max-bend-angle (expt 10 400)) *kro-cable-color* *kro-conn1-color* *kro-max-bend-angle*)"),
      "(NIL NIL NIL NIL NIL 16711680 16764416 0.017453292519943295)");
  std::vector<std::string> messages = errors();
  // The assertion ends the test if a message is missing; the indexing below would otherwise read
  // past the end of the vector.
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0],
            "kro-set-default-color: the colour #S(GPNT3D :X 2 :Y 0 :Z 0) has a component outside 0..1; the colour "
            "stays");
  EXPECT_EQ(messages[2], "kro-set-max-bend-angle: \"ninety\" is not an angle; the maximum bend angle stays");
}

TEST_F(CableState, AReloadRestoresFactoryValuesAndKeepsWhenUnboundOnes) {
  // Every value here differs from its factory value, so the check after the reload can tell a
  // restored variable from a kept one. The values that must survive are the offset flag, the
  // loaded-before mark, the widget and the registered reset entry.
  test::step(
      "(progn (set-cable-var :conn1 \"A-1\") (set-kro-var :part_number \"P\") (setq *kro-default-creator* \"Ann\" "
      "*kro-use-last-offset-while-editing* nil *lumo_cables-loaded-before* t *kro-widget-points-tb* :button "
      "*kro-max-bend-angle* 1 *kro-default-shape-params* (list \"Round\" 2)) "
      "(kro-register-reset-vals-for-vars :creator :part_rev))");
  reload_config();
  EXPECT_EQ(test::printed(
                "(list *cable-vars* *kro-vars* *kro-default-creator* *kro-max-bend-angle* *kro-default-shape-params* "
                "*kro-use-last-offset-while-editing* *lumo_cables-loaded-before* *kro-widget-points-tb* "
                "(getf *kro-reset-vars-map* :creator))"),
            "(NIL NIL NIL 6.283185307179586 (\"Rigid-Cable-Diameters\" 0) NIL T :BUTTON (:PART_REV))");
  // The 16 names match the list of allowed variables in the refusal message for reset
  // registration. A variable added to one has to show up in both expectations.
  EXPECT_EQ(test::printed("(list *lumocablerev* *kro-points-table* (length *valid-reset-vars*) *kro-ui-visible*)"),
            "(\"15.1\" \"Rigid-Cable-Points\" 16 (:CREATOR T :CREATE_DATE T :PART_NUMBER T :PART_REV T "
            ":WRITE_BND T :BND_FILE T :COPILOT_AUTODIR NIL :CABLE_FEEDBACK NIL :MTBAR_MODE T :CHECK_RULES NIL))");
}

// Today's date by the Lisp clock, year-month-day with two-digit month and day.
std::string today() {
  // The clock answers seconds first and the year sixth, so the time of day is bound merely to
  // reach the date. The padding turns month 3 and day 7 into 03-07.
  return test::printed(
      "(multiple-value-bind (s mi h d mo y) (get-decoded-time) (declare (ignore s mi h)) "
      "(format nil \"~D-~2,'0D-~2,'0D\" y mo d))");
}

// The clock is read before and after the call, so a call made as the date
// changes matches one of the two readings.
TEST_F(CableState, TheDateIsYearMonthDayWithTwoDigitMonthAndDay) {
  std::string before = today();
  std::string date = test::printed("(get-current-iso-date-string)");
  std::string after = today();
  EXPECT_TRUE(date == before || date == after) << date << " read between " << before << " and " << after;
}

TEST_F(CableState, KeywordMessagesAreFormattedAndShownUnlessAskedNotTo) {
  // A string in place of a keyword is taken as the message itself, and with no :param its ~A stays
  // as written. The same holds for a keyword message called without :param, as the shape message
  // below shows.
  EXPECT_EQ(test::printed("(kro-display-error \"Just this ~A\")"), "\"Just this ~A\"");
  EXPECT_EQ(test::printed("(kro-display-error :no-table :param \"Round\")"), "\"The table Round does not exist.\"");
  // A list given as :param is spread over the directives in order, so (2 1) fills "2 values" and
  // "1 were given".
  EXPECT_EQ(test::printed("(kro-display-error :not-enough-data :param '(2 1) :display nil)"),
            "\"2 values are needed, 1 were given.\"");
  EXPECT_EQ(test::printed("(kro-display-error :illegal-bend-angle :param 5 :display nil)"),
            "\"The bend angle at point 5 is negative.\"");
  EXPECT_EQ(test::printed("(kro-display-error :no-default-shape :display nil)"),
            "\"The shape ~A is not registered and cannot be the default.\"");
  // Two of the five calls leave out :display nil, and those two alone reach the log; the others
  // just answer their text.
  EXPECT_EQ(errors(), (std::vector<std::string>{"Just this ~A", "The table Round does not exist."}));
}

// A new cable: the tables are emptied with their feedback and the emptied
// path is measured.
class NewCable : public CableState {
 protected:
  // The base SetUp must run first, since the registrations need the loaded module and its package.
  // The bend filter ties a radius to the cable diameter: diameter 4 matches 20, diameter 6 matches
  // 25 and 30. The later tests rely on these rows and on the connector offsets 12 and 8 with tip
  // distance 5.
  void SetUp() override {
    CableState::SetUp();
    test::step(
        "(progn (defun draw-round (params) (declare (ignore params)) :ok)"
        " (kro-register-cable \"Round\" :function 'draw-round :columns '(:diameter :min_str_dist)"
        "   :displaycolumns '(:diameter) :types '(:length :length) :contents '((4 10) (6 12)))"
        " (kro-register-bends \"Round\" :columns '(:bend_rad :diameter) :displaycolumns '(:bend_rad :diameter)"
        "   :types '(:length :length) :contents '((20 4) (25 6) (30 6)) :filter '((:equal :diameter :diameter)))"
        " (kro-register-connectors \"Round\" :verify nil :columns '(:part_num :ref_plane_offset :tip_dist)"
        "   :displaycolumns '(:part_num) :types '(:string :length :length)"
        "   :contents '((\"C-12\" 12 5) (\"C-8\" 8 5))))");
  }
};

TEST_F(NewCable, StartsFromTheDefaultsAndKeepsKeysItDoesNotName) {
  // The second item is a row index counted from 0, so 1 picks the size (6 12): diameter 6 with a
  // minimum straight distance of 12.
  test::step(
      "(setq *kro-default-shape-params* (list \"Round\" 1) *kro-default-creator* \"Ann\" *kro-cable-color* 255)");
  test::step(
      "(progn (set-cable-var :builder \"Bob\") (set-cable-var :need_build nil) (set-kro-var :spline-mode 3)"
      " (set-kro-var :cable_part_string \"/p1\") (set-kro-var :part_number \"X\")"
      " (kro-insert-points-table-row :position :bottom))");
  test::step("(host-insert-logical-table-row *kro-comps-table* :contents '(0 \"Clip\") :position :bottom)");
  std::string before = today();
  EXPECT_EQ(test::printed("(init-cable-vars)"), "NIL");
  std::string after = today();
  EXPECT_EQ(test::printed("(list (kro-num-table-rows) (kro-num-table-rows :table *kro-comps-table*))"), "(0 0)");
  EXPECT_EQ(test::printed("(list (get-kro-var :spline-mode) (get-kro-var :cable_part) (get-kro-var :cable_part_string) "
                          "(get-kro-var :part_number))"),
            "(NIL NIL NIL NIL)");
  // The creation date is taken out because it changes daily; it is checked separately below. The
  // comparison is by printed order: keys set beforehand keep their place at the front, and new
  // ones follow. The bend radius 25 is the first row matching diameter 6, and the diameter is also
  // kept as the string "6".
  EXPECT_EQ(test::printed("(let ((p (copy-list *cable-vars*))) (remf p :create_date) p)"),
            "(:BUILDER \"Bob\" :NEED_BUILD T :COMP-LIST NIL :CREATOR \"Ann\" :PART_REV \"1\" :SHAPE-UID \"Round\" "
            ":CURRENT-SHAPE-PARAMS (:DIAMETER 6 :MIN_STR_DIST 12) :CABLE_DIA \"6\" :BEND_RAD 25 :CONN1 \"0000-0000\" "
            ":CONN2 \"0000-0000\" :CONN1_COL 16764416 :CONN2_COL 16764416 :CABLE_MATERIAL \"\" :CABLE_COL 255 "
            ":CONN1_ROT 0 :CONN2_ROT 0 :SHAPE_ROT 0 :LUMOCABLEREV \"15.1\" :BUILD_METHOD :PART :MULTI-BEND NIL "
            ":LENGTH_MODE :ELECTRICAL-LENGTH :TOT_LENGTH 0)");
  std::string created = test::printed("(get-cable-var :create_date)");
  EXPECT_TRUE(created == before || created == after) << created << " made between " << before << " and " << after;
  EXPECT_TRUE(errors().empty());
}

TEST_F(NewCable, ClearsThePathPreviewWithThePoints) {
  test::step(
      "(progn (setq *kro-default-shape-params* (list \"Round\" 0))"
      " (kro-insert-points-table-row :position :bottom) (kro-insert-points-table-row :position :bottom :x 100)"
      " (update-cable-path-feedback))");
  // The pathname is saved as text because the reset clears the registry entry, and the test must
  // still ask afterwards whether the object itself is gone. A NIL here would make that later
  // lookup meaningless, so the test stops.
  std::string wire = test::printed("(get-kro-var :wire-feedback)");
  ASSERT_NE(wire, "NIL");
  EXPECT_EQ(test::printed("(not (null (host-pathname-to-obj (get-kro-var :wire-feedback))))"), "T");
  test::step("(init-cable-vars)");
  EXPECT_EQ(test::printed("(host-pathname-to-obj " + wire + ")"), "NIL");
  EXPECT_EQ(test::printed("(list (kro-num-table-rows) (get-kro-var :lbl-feedback))"), "(0 NIL)");
  EXPECT_TRUE(errors().empty());
}

TEST_F(NewCable, AMissingDefaultShapeIsReportedAndTheCableGoesOn) {
  // The fixture registers two sizes, rows 0 and 1, so row 5 names none. The call still answers NIL
  // as it does on success; a caller learns of the problem from the log.
  test::step("(setq *kro-default-shape-params* (list \"Round\" 5))");
  EXPECT_EQ(test::printed("(init-cable-vars)"), "NIL");
  EXPECT_EQ(errors(), (std::vector<std::string>{"The shape Round is not registered and cannot be the default."}));
  // The shape became current; no size was applied, so no bend radius matches.
  EXPECT_EQ(test::printed("(list (get-cable-var :shape-uid) (get-cable-var :cable_dia) (get-cable-var :bend_rad) "
                          "(get-cable-var :need_build) *kro-default-shape-params*)"),
            "(\"Round\" NIL NIL T (\"Round\" 5))");
}

TEST_F(NewCable, TheLengthCountsTheConnectorsAsItsModeSays) {
  // The path is measured on its preview, which a point change rebuilds.
  test::step(
      "(progn (setq *kro-default-shape-params* (list \"Round\" 0)) (init-cable-vars)"
      " (kro-insert-points-table-row :position :bottom) (kro-insert-points-table-row :position :bottom :x 1000)"
      " (update-cable-path-feedback) (set-cable-var :conn1 \"C-12\") (set-cable-var :conn2 \"C-8\"))");
  // Electrical length adds both reference plane offsets to the path: 1000 + 12 + 8 = 1020. The
  // call also stores its result as :tot_length.
  EXPECT_EQ(test::printed("(list (kro-calc-length :check-illegal-cond nil) (get-cable-var :tot_length))"),
            "(1020.0 1020.0)");
  // Physical length takes off both tip distances instead: 1000 - 5 - 5 = 990. The mode stays set
  // for the next check, where the unknown connector counts as 0 and leaves 1000 - 5 = 995.
  EXPECT_EQ(test::printed(
                "(progn (set-cable-var :length_mode :physical-length) (list (kro-phy-len-mode) (kro-calc-length)))"),
            "(T 990.0)");
  // A connector the catalog does not hold adds nothing.
  EXPECT_EQ(test::printed("(kro-calc-length :conn1 \"C-99\")"), "995.0");
  // The two conversions must undo each other when given the same mode flag and connectors, which
  // brings 500 back in both modes. The flag is t for physical length, where the operator is minus.
  EXPECT_EQ(
      test::printed("(list (kro-mode-len-to-nom-len (kro-nom-len-to-mode-len 500 nil \"C-12\" \"C-8\") nil \"C-12\" "
                    "\"C-8\") (kro-mode-len-to-nom-len (kro-nom-len-to-mode-len 500 t \"C-12\" \"C-8\") t \"C-12\" "
                    "\"C-8\") (get-len-operator nil t) (get-len-operator t t))"),
      "(500 500 + -)");
  // With inches as the user's unit, :units :internal still answers the catalog's 5 unconverted.
  // For an unknown part the length column answers 0, which can go straight into a sum, while the
  // string column answers NIL.
  test::step("(host-set-user-units :length :inch)");
  EXPECT_EQ(test::printed("(list (kro-get-conn-data \"C-12\" :col :tip_dist :units :internal) "
                          "(kro-get-conn-data \"C-99\" :col :tip_dist) (kro-get-conn-data \"C-99\" :col :part_num))"),
            "(5 0 NIL)");
}

}  // namespace
