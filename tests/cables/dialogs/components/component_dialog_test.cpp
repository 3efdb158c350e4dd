// The component dialog typed as a person uses it, from a caller dialog that
// starts it the way the main dialog does (its comp_edit variable calls the
// sub-dialog, whose first input is the start list), on a straight previewed
// cable of 400 mm with the sample catalogs: add, edit and delete rows by
// distance, percentage or a picked position, from either end, the labels on
// the preview following the table, and the built cable carrying the
// components where the table puts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/dialogs/components/component_caller.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/lisp_eval.h"

namespace {

using namespace host::dialogs;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun rows ()
  (loop for i below (kro-num-table-rows :table *kro-comps-table*)
        collect (let ((r (host-read-logical-table-row *kro-comps-table* :row i :units :internal)))
                  (list (getf r :component)
                        (let ((d (getf r :dist_len))) (and d (/ (round (* d 1000)) 1000.0)))
                        (let ((p (getf r :dist_perc))) (and p (/ (round (* p 1000)) 1000.0)))
                        (getf r :dist_type) (getf r :from_end)))))
(defun label-texts ()
  (mapcar (lambda (l) (let ((a (1+ (position #\" l)))) (subseq l a (position #\" l :start a))))
          (modeler:viewport :labels)))
(defun label-places ()
  (mapcar (lambda (l) (let ((a (+ 4 (search " at (" l)))) (subseq l a (1+ (position #\) l :start a)))))
          (modeler:viewport :labels)))
(defun comp-dists () (mapcar (lambda (e) (getf e :dist_len)) (get-cable-var :comp-list)))
)LISP";

class ComponentDialog : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load(kHelpers, "(init-cable-vars) (setq *kro-create-lbl-comp-feedback* t) (lay-out '((0 0 0) (400 0 0)))");
    component_tests::declare_component_caller();
    type("comp_caller");
    host::message_log().clear();
  }
  static void type(const std::string& text) { runtime().feed(text); }
  static std::vector<std::string> messages() { return host::message_log().texts(host::MessageKind::message); }
  static std::vector<std::string> prompts() { return host::message_log().texts(host::MessageKind::prompt); }
  static std::string rows() { return run("(rows)"); }
};

// The issue's session: "clip" added at 50 from the start with its label on
// the preview; shown as a percentage, the same place; measured from the end,
// mirrored; two rows chosen in the panel deleted, exactly those; the build
// puts the components where the table says.
TEST_F(ComponentDialog, AddSwitchToPercentMirrorDeleteAndBuild) {
  ASSERT_EQ(run("(get-cable-var :tot_length)"), "400.0");
  type(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept");
  EXPECT_EQ(rows(), "((\"clip\" 50.0 NIL :DISTANCE :START))");
  EXPECT_EQ(run("(label-places)"), "(\"(50,0,0)\")");
  EXPECT_EQ(messages(), (std::vector<std::string>{"Components edited: T"}));
  EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());

  type(":comp_edit '(:action :edit :row (0)) :comp_dist_type :percentage :accept");
  EXPECT_EQ(rows(), "((\"clip\" 50.0 12.5 :PERCENTAGE :START))");
  EXPECT_EQ(run("(label-places)"), "(\"(50,0,0)\")");

  type(":comp_edit '(:action :edit :row (0)) :comp_dist_end :accept");
  EXPECT_EQ(rows(), "((\"clip\" 50.0 12.5 :PERCENTAGE :END))");
  EXPECT_EQ(run("(label-places)"), "(\"(350,0,0)\")");

  // Three more by distance, from the panel's Add button.
  for (const char* d : {"100", "200", "300"}) {
    step("(show-cable-comps-table)");
    step("(modeler:press \"KRO-COMPS-11-PB\")");
    type(std::string(":comp_name \"clip\" :comp_dist_type :distance :comp_distance ") + d + " :accept");
  }
  EXPECT_EQ(run("(label-places)"), "(\"(350,0,0)\" \"(100,0,0)\" \"(200,0,0)\" \"(300,0,0)\")");

  // Rows 2 and 4 chosen in the panel: Delete removes exactly those.
  step("(show-cable-comps-table)");
  step("(modeler:click-rows \"KRO-COMPS-21-DT\" '(1 3))");
  step("(modeler:press \"KRO-COMPS-13-PB\")");
  EXPECT_EQ(rows(), "((\"clip\" 50.0 12.5 :PERCENTAGE :END) (\"clip\" 200.0 NIL :DISTANCE :START))");
  EXPECT_EQ(run("(label-texts)"), "(\"Comp1\" \"Comp2\")");
  EXPECT_EQ(run("(label-places)"), "(\"(350,0,0)\" \"(200,0,0)\")");
  EXPECT_EQ(run("(length (get-cable-var :comp-list))"), "2");
  EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
  type("complete");

  // The build places each component where its row puts it on the solid.
  std::string built =
      run("(kro-build-rigid-cable \"/cable1\" :build-method :assy :wire-feedback (get-kro-var-wire-feedback)"
          " :shape-params (list :uid \"Round\" :params (host-read-logical-table-row \"Round\" :row 1 :units :internal)"
          "                     :bend-rad 30)"
          " :comp-list (get-cable-var :comp-list))");
  ASSERT_NE(built, "NIL") << ::testing::PrintToString(errors());
  EXPECT_EQ(run("(mapcar (lambda (c) (list (host-inq-obj-basename c) "
                "(xyz (host-vec-xform (pt 0 0 0) :source-space c :dest-space :global)))) "
                "(cdr (host-inq-obj-children (host-pathname-to-obj \"/cable1\"))))"),
            "((\"clip\" (350.0 0.0 0.0)) (\"clip.1\" (200.0 0.0 0.0)))");
}

// A picked position is a distance from the start: the From End left on
// before the type became Position (its toggles then off) is not stored with
// it, so the component stays where it was picked.
TEST_F(ComponentDialog, APickedPositionIsStoredFromTheStart) {
  type(
      ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_dist_end"
      " :comp_dist_type :position :comp_position 120,0,0 :accept");
  EXPECT_EQ(rows(), "((\"clip\" 120.0 NIL :DISTANCE :START))");
  EXPECT_EQ(run("(label-places)"), "(\"(120,0,0)\")");
  // A point off the cable is refused and asked again.
  type(":comp_edit '(:action :add :row nil) :comp_position 120,5,0");
  EXPECT_EQ(errors(), (std::vector<std::string>{"Selected point does not lie on the cable"}));
  type(":abort");
  EXPECT_EQ(run("(kro-num-table-rows :table *kro-comps-table*)"), "1");
  // In inches: the point and the distance are typed in the user's unit and
  // stored in mm.
  step("(host-set-user-units :length :inch)");
  type(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_position 4,0,0 :accept");
  type(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 10 :accept");
  EXPECT_EQ(rows(),
            "((\"clip\" 120.0 NIL :DISTANCE :START) (\"clip\" 101.6 NIL :DISTANCE :START) "
            "(\"clip\" 254.0 NIL :DISTANCE :START))");
}

// A distance is refused with a message while the cable has no length, when it
// is negative, and beyond the cable's end (in the user's unit); each leaves
// the field and the table as they were.
TEST_F(ComponentDialog, DistancesNeedALengthAndLieOnTheCable) {
  struct Case {
    const char* setup;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"(set-cable-var :tot_length nil)", "50",
       "The cable has no length yet: lay out its path before placing a component"},
      {"(set-cable-var :tot_length 0)", "0",
       "The cable has no length yet: lay out its path before placing a component"},
      {"t", "-5", "A distance along the cable cannot be negative"},
      {"t", "400.5", "At the distance of 400.5 component would not lie on cable"},
      {"(host-set-user-units :length :inch)", "16", "At the distance of 16 component would not lie on cable"},
      // Written as typed: never hundreds of digits.
      {"t", "1e300", "At the distance of 1e300 component would not lie on cable"},
      {"t", "2000000", "At the distance of 2000000 component would not lie on cable"},
      {"(host-set-user-units :length :inch)", "1e300", "At the distance of 1e300 component would not lie on cable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    step("(progn (lay-out '((0 0 0) (400 0 0))) (host-set-user-units :length :mm))");
    step(c.setup);
    host::message_log().clear();
    type(std::string(":comp_edit '(:action :add :row nil) :comp_dist_type :distance :comp_distance ") + c.typed);
    EXPECT_EQ(errors(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(prompts().back(), "Specify location of component as distance from start/end of cable");
    type(":abort");
    EXPECT_EQ(rows(), "NIL");
  }
}

// Distance and percentage carry the place over through the cable length;
// with no length the switch is refused and the type stays.
TEST_F(ComponentDialog, DistanceAndPercentConvertOnlyOverALength) {
  type(
      ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :percentage :comp_percent 50"
      " :comp_dist_type :distance :accept");
  EXPECT_EQ(rows(), "((\"clip\" 200.0 50.0 :DISTANCE :START))");
  type(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :percentage :comp_percent 25");
  step("(set-cable-var :tot_length 0)");
  host::message_log().clear();
  type(":comp_dist_type :distance");
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "The cable has no length yet: the location cannot be converted between distance and "
                          "percentage"}));
  step("(set-cable-var :tot_length 400.0)");
  type(":accept");
  EXPECT_EQ(rows(), "((\"clip\" 200.0 50.0 :DISTANCE :START) (\"clip\" NIL 25.0 :PERCENTAGE :START))");
  // A percentage outside 0 to 100 is refused.
  host::message_log().clear();
  type(":comp_edit '(:action :add :row nil) :comp_dist_type :percentage :comp_percent 100.5");
  EXPECT_EQ(errors(), (std::vector<std::string>{"input must be between 0 and 100"}));
  type(":abort");
}

// Editing or deleting names rows the table has: none given, a row beyond the
// table or all rows to edit are refused with a message, and nothing is
// written; a delete of the same row twice removes it once.
TEST_F(ComponentDialog, EditAndDeleteNeedRowsThatExist) {
  type(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 100 :accept");
  type(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 300 :accept");
  std::string before = rows();
  struct Case {
    const char* start;
    const char* message;
  };
  const Case cases[] = {
      {"'(:action :edit :row nil)", "Select the component to edit in the components table first"},
      {"'(:action :delete :row nil)", "Select the component to delete in the components table first"},
      {"'(:action :delete :row (1 4))", "There is no Comp5 to delete"},
      {"'(:action :edit :row (2))", "There is no Comp3 to edit"},
      {"'(:action :edit :row 99999999999999999999999)", "There is no Comp100000000000000000000000 to edit"},
      {"'(:action :delete :row (0 -1))", "-1 is no row of the components table"},
      {"'(:action :delete :row (0 :x))", ":X is no row of the components table"},
      {"'(:action :delete :row \"0\")", "\"0\" names no rows of the components table"},
      {"'(:action :edit :row :all)", "Choose one component to edit, not all"},
      // A start list that names no action is told as refused, as typed.
      {"'(:action :bogus)", "Invalid input for Action: '(:action :bogus)"},
      {"'(:action :bogus) :bend_rad 45",
       "Invalid input for Action: '(:action :bogus); the rest of the line was not carried out: :bend_rad 45"},
      {"'(:action)", "Invalid input for Action: '(:action)"},
      {"'(:row (0))", "Invalid input for Action: '(:row (0))"},
      {"'()", "Invalid input for Action: '()"},
      // Typed text that is no list is named in the cable's words.
      {"5",
       "The number 5 was not taken: the Component Specfication dialog is open and asks here for what to do with the "
       "components, such as '(:action :add :row nil); type a list, or :abort to end it without its changes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    host::message_log().clear();
    type(std::string(":comp_edit ") + c.start);
    EXPECT_EQ(errors(), (std::vector<std::string>{c.message}));
    type(":abort");
    EXPECT_EQ(rows(), before) << ::testing::PrintToString(errors());
  }
  // Rows listed low to high: each removal still takes the row chosen.
  for (const char* d : {"200", "350"})
    type(std::string(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance "
                     ":comp_distance ") +
         d + " :accept");
  type(":comp_edit '(:action :delete :row (0 2))");
  EXPECT_EQ(rows(), "((\"clip\" 300.0 NIL :DISTANCE :START) (\"clip\" 350.0 NIL :DISTANCE :START))");
  EXPECT_EQ(run("(label-places)"), "(\"(300,0,0)\" \"(350,0,0)\")");
  type(":comp_edit '(:action :delete :row (0 0))");
  EXPECT_EQ(rows(), "((\"clip\" 350.0 NIL :DISTANCE :START))");
  type(":comp_edit '(:action :delete :row :all)");
  EXPECT_EQ(run("(list (rows) (get-cable-var :comp-list) (label-texts))"), "(NIL NIL NIL)");
}

// The component catalog window opens while the name is asked for; however
// the run ends (a caller's input, Abort, cancel, a failure), it is closed and
// opens again in the next run.
TEST_F(ComponentDialog, TheCatalogWindowClosesWithEveryRun) {
  auto shown = [] { return run("(and (search \"(shown)\" (first (modeler:panel \"Round-components\"))) t)"); };
  const char* endings[] = {":comp_edit", ":abort", "cancel"};
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    type(":comp_edit '(:action :add :row nil) :comp_name");
    EXPECT_EQ(shown(), "T");
    type(ending);
    EXPECT_EQ(shown(), "NIL");
  }
  // A run broken off by a failing check closes it too.
  step("(defun kro-get-comp-data (&rest args) (declare (ignore args)) (error \"catalog unreadable\"))");
  host::message_log().clear();
  type(":comp_edit '(:action :add :row nil) :comp_name");
  EXPECT_EQ(shown(), "T");
  type("\"clip\"");
  EXPECT_EQ(shown(), "NIL");
  ASSERT_FALSE(errors().empty());
  EXPECT_NE(errors().back().find("catalog unreadable"), std::string::npos) << errors().back();
  type(":comp_edit '(:action :add :row nil) :comp_name");
  EXPECT_EQ(shown(), "T");
}

// A new row takes the dialog's start values for what was not entered (the
// settings' component colour, angle 0). Entries mark their place while the
// dialog is open; Abort leaves the table, the labels and :comp-list as they
// were, and the marks and the panel go.
TEST_F(ComponentDialog, AbortLeavesEverythingAsItWas) {
  type(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 100 :accept");
  EXPECT_EQ(run("(host-read-logical-table-row *kro-comps-table* :row 0 :units :internal)"),
            "(:NUM 0 :COMPONENT \"clip\" :ROT_ANGLE 0 :COLOR 65280 :DIST_LEN 100.0 :DIST_PERC NIL :DIST_TYPE :DISTANCE "
            ":FROM_END :START)");
  step("(show-cable-comps-table)");
  type(":comp_edit '(:action :edit :row (0)) :comp_distance 300 :comp_dist_end");
  // 300 from the end of 400 mm: one mark, 100 mm from the start.
  std::string marks = run("(modeler:viewport :markers)");
  EXPECT_EQ(run("(length (modeler:viewport :markers))"), "1");
  EXPECT_NE(marks.find("#00FF00: (100,0,0)"), std::string::npos) << marks;
  type(":abort");
  EXPECT_EQ(run("(list (rows) (comp-dists) (label-places) (modeler:viewport :markers))"),
            "(((\"clip\" 100.0 NIL :DISTANCE :START)) (100.0) (\"(100,0,0)\") NIL)");
  EXPECT_EQ(run("(first (modeler:panel \"KRO-COMPS\"))"), "\"Shell KRO-COMPS: Cable Comps (not shown)\"");
  EXPECT_EQ(messages(), (std::vector<std::string>{"Components edited: T"}));
}

// An edited row whose stored place breaks a rule of its catalog row now is
// told when it is loaded, and the edit goes on.
TEST_F(ComponentDialog, AnEditedRowThatBreaksARuleIsTold) {
  type(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 100 :accept");
  step("(host-write-logical-table-cell \"Round-components\" :row 0 :column :min_str :value 150)");
  host::message_log().clear();
  type(":comp_edit '(:action :edit :row (0)) :comp_distance 200 :accept");
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "The component Comp1(Type=clip) is too close (< 150) to the end of a straight segment",
                            "Components edited: T"}));
  EXPECT_EQ(rows(), "((\"clip\" 200.0 NIL :DISTANCE :START))");
}

}  // namespace

// OK while a placement is asked about, whichever way OK is said, answers
// the question no and is used up: the value under question is named as not
// taken and the dialog goes on with the rows as they were. The value entered
// again and answered yes is then taken (a From End so taken switches From
// Start off, so the row is measured from the end).
TEST_F(ComponentDialog, OkDuringAPlacementQuestionAnswersItNo) {
  struct Case {
    const char* start;  // the run up to the question
    const char* ok;     // said while the question is open
    std::string told;
    const char* before;    // the rows then
    const char* again;     // the next step
    const char* expected;  // the rows afterwards
  } cases[] = {
      {":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 395",
       ":accept", "395 was not taken: :accept answered its open question :no, and :accept was not carried out", "NIL",
       ":comp_distance 395 :yes :accept", "((\"clip\" 395.0 NIL :DISTANCE :START))"},
      {":comp_edit '(:action :edit :row (0)) :comp_distance 394", "complete",
       "394 was not taken: complete answered its open question :no, and complete was not carried out",
       "((\"clip\" 395.0 NIL :DISTANCE :START))", ":comp_distance 394 :yes :accept",
       "((\"clip\" 394.0 NIL :DISTANCE :START))"},
      {":comp_edit '(:action :edit :row (0)) :comp_distance 5 :yes :comp_dist_end", ":accept",
       ":accept was not carried out: it answered its open question :no", "((\"clip\" 394.0 NIL :DISTANCE :START))",
       ":comp_dist_end :yes :accept", "((\"clip\" 5.0 NIL :DISTANCE :END))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    type(c.start);
    ASSERT_NE(prompts().back().find("Do you want to continue"), std::string::npos);
    host::message_log().clear();
    type(c.ok);
    EXPECT_EQ(errors(), std::vector<std::string>{c.told});
    EXPECT_EQ(run("(car (host-inq-curr-cmds))"), "\"RIGID_CABLE_EDIT_COMP\"");
    EXPECT_EQ(rows(), c.before);
    host::message_log().clear();
    type(c.again);
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(rows(), c.expected);
  }
}
