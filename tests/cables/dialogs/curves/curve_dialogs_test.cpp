// The curve dialogs driven as a person drives them: typed input-buffer text
// in a caller dialog that runs merge, export and import as its sub-dialogs
// and keeps what they hand back in cl-user::*curve-result*.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/panel.h"
#include "host/plugin/dialog_decl.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/curve_parts.h"
#include "tests/support/typed_lines.h"

namespace {

using namespace host::dialogs;

// The settings store of this test process only (the import keeps its
// accuracy there), removed at exit.
const bool kIsolated = [] {
  static const std::string* home = new std::string("/tmp/curve_dialogs_test_" + std::to_string(getpid()));
  setenv("MODELER_HOME", home->c_str(), 1);
  for (const char* v : {"MODELER_CORP_DIR", "MODELER_SITE_DIR", "MODELER_USER_DIR"}) unsetenv(v);
  std::atexit([] { std::filesystem::remove_all(*home); });
  return true;
}();

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defvar cl-user::*curve-start* nil)
(defvar cl-user::*curve-result* :none)
(defun markers () (modeler:viewport :markers))
(defun rows () (mapcar (lambda (r) (list (if (consp (first r)) (mapcar #'xyz (first r)) (xyz (first r))) (second r) (third r)))
                       (create-points-rad-list)))
(defun shown (list) (mapcar (lambda (r) (list (if (consp (first r)) (mapcar #'xyz (first r)) (xyz (first r))) (second r) (third r))) list))
(defun edges-of (name)
  (mapcar (lambda (e) (let ((g (host-inq-edge-geo e :dest-space :global)))
                        (list (xyz (k2::host-edge-start-pnt g)) (xyz (k2::host-edge-end-pnt g)) (inq-feedback-attr e :key :operation))))
          (get_selection :select :selected_part name :edge_3d :all_3d)))
)LISP";

// A caller with one hidden variable per curve dialog; each starts its
// sub-dialog with the start data in cl-user::*curve-start*.
void declare_caller() {
  DialogDecl d;
  d.name = "tst_curve_caller";
  d.package = "LUMO-CABLES";
  d.kind = DialogKind::terminating;
  for (const char* v : {"merge", "export", "import"}) {
    VarDecl& var = d.add(v, UiType::invisible, ValueType::list);
    var.input.kind = InputKind::subdialog;
    var.input.subdialog = std::string("rigid_cable_") + v + "_curve";
    var.input.start_data = [](DialogRun&) {
      return lisp::Ref(lisp::symbol_value(lisp::symbol("*CURVE-START*", "COMMON-LISP-USER")));
    };
    var.after_input = [v = std::string(v)](DialogRun& run) {
      lisp::set_symbol_value(lisp::symbol("*CURVE-RESULT*", "COMMON-LISP-USER"), run.get(v));
    };
  }
  d.ok_action = [](DialogRun&) { return lisp::Ref(lisp::t()); };
  declare_dialog(std::move(d));
}

class CurveDialogs : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    // Both modules load before the test changes anything: the session kept
    // after a load is the one each later test starts from.
    test::load_module("lumo_cables");
    test::load_module("mirt_tools");
    load((std::string(kHelpers) + test::kCurveParts).c_str(),
         "(progn (init-cable-vars) (set-cable-var :shape-uid \"Round\"))");
    declare_caller();
  }
  void TearDown() override { runtime().reset(); }
  static void type(const std::string& text) { runtime().feed(text); }
  static std::string result() {
    return run("(if (consp cl-user::*curve-result*) (shown cl-user::*curve-result*) cl-user::*curve-result*)");
  }
  static std::string highlights() { return run("(modeler:viewport :highlights)"); }
  static bool error_shown(const std::string& text) {
    for (const std::string& e : errors())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};

// ---- merge

TEST_F(CurveDialogs, MergeFoldsTheRowsIntoOneSplineAndLeavesTheTable) {
  step("(lay-out '((0 0 0) (100 0 0) (150 50 0) (200 0 0) (300 0 0)) :rad 0)");
  std::string before = run("(rows)");
  // No row selected: rows 1 to 5, every segment highlighted and every
  // point marked until the dialog ends.
  type("tst_curve_caller :merge");
  std::string lit = highlights();
  EXPECT_EQ(std::count(lit.begin(), lit.end(), '"') / 2, 4) << lit;
  EXPECT_EQ(run("(length (markers))"), "5");
  type(":abort");
  EXPECT_EQ(run("(list (modeler:viewport :highlights) (markers))"), "(NIL NIL)");
  // Start 3, end 4: the segments ending at rows 3 and 4 become one spline
  // from row 2 through row 3 to row 4; line, spline, line.
  type(":merge :start_row 3 :end_row 4 :accept");
  EXPECT_EQ(result(),
            "(((0.0 0.0 0.0) 0 :LINE) ((100.0 0.0 0.0) 0 :LINE) (((150.0 50.0 0.0) (200.0 0.0 0.0)) 0 :SPLINE-ARC) "
            "((300.0 0.0 0.0) 0 :LINE))");
  EXPECT_EQ(run("(rows)"), before);
  // Start rows 1 and 2 give the same result; a start not below the end is refused.
  type(":merge :start_row 1 :end_row 3 :accept");
  std::string from1 = result();
  type(":merge :start_row 2 :end_row 3 :accept");
  EXPECT_EQ(result(), from1);
  type(":merge :end_row 3 :start_row 3");
  EXPECT_TRUE(error_shown("Start row must be less end row"));
  type(":start_row 9");
  EXPECT_TRUE(error_shown("Start row must be less end row"));
  type(":abort");
  EXPECT_EQ(run("(modeler:viewport :highlights)"), "NIL");
}

TEST_F(CurveDialogs, MergeRefusesASplineWhereTheShapeAllowsNone) {
  step("(lay-out '((0 0 0) (100 0 0) (150 50 0) (200 0 0)) :rad 0)");
  step("(set-cable-var :shape-uid \"Flat\")");
  step("(setf cl-user::*curve-result* :none)");
  type("tst_curve_caller :merge :accept");
  EXPECT_TRUE(error_shown("The current shape does not allow splines curves to be merged"));
  EXPECT_EQ(result(), ":NONE");  // the dialog stays open, nothing handed back
  type(":abort");
  EXPECT_EQ(result(), ":NONE");
}

// A merge keeps the points in the table's order. Points that run out along
// one line and back along it (in each axis, and on a slant) would make a
// spline that turns back on itself: the merge refuses them in words, names
// the turning point, and the dialog stays open with the table as it was.
// Other points become one spline through every merged point in order, as
// long as the kernel's spline through them; the cable builds along it.
TEST_F(CurveDialogs, AMergeKeepsThePointsInOrderOrRefusesAFoldInWords) {
  const char* fold = ": the path runs out to it and back along the same line; ";
  const char* move_or_delete = "move or delete that point, then merge again";
  // Deleting point 3 would leave a corner at point 2 whose bend does not
  // fit the 20 left to point 4: the point after it is named instead.
  const char* delete_next =
      "deleting it would leave the bend beside it too tight; delete point 4 (100,-20,0) instead, then merge again";
  const struct {
    const char* points;
    int rows;
    std::string told;
    const char* advice;
  } folds[] = {
      {"0,0,0 100,0,0 -10,0,0", 3, "point 2 (100,0,0)", move_or_delete},
      {"0,0,0 0,100,0 0,-10,0", 3, "point 2 (0,100,0)", move_or_delete},
      {"0,0,0 0,0,100 0,0,-10", 3, "point 2 (0,0,100)", move_or_delete},
      {"0,0,0 30,40,0 -3,-4,0", 3, "point 2 (30,40,0)", move_or_delete},
      {"0,0,0 100,0,0 100,50,0 100,-20,0", 4, "point 3 (100,50,0)", delete_next},
      // Deleting point 4 instead leaves a corner at point 3 that turns
      // almost back, whose bend fits neither segment: no deletion is named.
      {"0,0,0 100,0,0 100,50,0 100,-20,0 110,-20,0", 5, "point 3 (100,50,0)",
       "move the points near it, then merge again"},
  };
  for (const auto& c : folds) {
    SCOPED_TRACE(c.points);
    type(std::string("rigid_cable \"/m1\" :check_rules :off ") + c.points);
    const std::string before = run("(rows)");
    host::message_log().clear();
    type(":call_merge_points :start_row 1 :end_row " + std::to_string(c.rows) + " :accept");
    EXPECT_EQ(errors(),
              std::vector<std::string>{"The merged spline would turn back on itself at " + c.told + fold + c.advice});
    EXPECT_EQ(run("(list (rows) (host-inq-curr-cmds))"),
              "(" + before + " (\"RIGID_CABLE_MERGE_CURVE\" \"RIGID_CABLE\"))");
    type(":abort cancel");
    ASSERT_TRUE(runtime().running().empty());
  }
  // A spline row written by a caller that turns back at one of its
  // interpolation points is named by that point.
  type("rigid_cable \"/m1\" :check_rules :off 0,0,0 200,0,0");
  step(
      "(kro-write-subpoints-to-ltab 1 (list (pt 100 50 0) (pt 150 100 0) (pt 50 0 0) (pt 200 0 0)) :s-type "
      ":spline-arc)");
  host::message_log().clear();
  type(":call_merge_points :start_row 1 :end_row 2 :accept");
  EXPECT_EQ(errors(), std::vector<std::string>{"The merged spline would turn back on itself at an interpolation "
                                               "point of point 2 (150,100,0)" +
                                               std::string(fold) + move_or_delete});
  type(":abort cancel");
  const struct {
    const char* points;
    const char* merge;
    const char* rows;
  } merges[] = {
      {"0,0,0 100,0,0 150,50,0 200,0,0", ":start_row 1 :end_row 4",
       "(((0.0 0.0 0.0) 30 :LINE) (((100.0 0.0 0.0) (150.0 50.0 0.0) (200.0 0.0 0.0)) 30 :SPLINE-ARC))"},
      {"0,0,0 0,100,0 50,150,0 0,200,0", ":start_row 1 :end_row 4",
       "(((0.0 0.0 0.0) 30 :LINE) (((0.0 100.0 0.0) (50.0 150.0 0.0) (0.0 200.0 0.0)) 30 :SPLINE-ARC))"},
      {"0,0,0 0,0,100 0,50,150 0,0,200", ":start_row 1 :end_row 4",
       "(((0.0 0.0 0.0) 30 :LINE) (((0.0 0.0 100.0) (0.0 50.0 150.0) (0.0 0.0 200.0)) 30 :SPLINE-ARC))"},
      // A point typed on a straight segment goes into that segment (the
      // point editor opens on it): the table runs 0, 10, 100 before the
      // merge, which keeps that order.
      {"0,0,0 0,100,0 0,10,0", ":start_row 1 :end_row 3",
       "(((0.0 0.0 0.0) 30 :LINE) (((0.0 10.0 0.0) (0.0 100.0 0.0)) 30 :SPLINE-ARC))"},
  };
  for (const auto& c : merges) {
    SCOPED_TRACE(c.points);
    host::message_log().clear();
    type(std::string("rigid_cable \"/m2\" :check_rules :off ") + c.points + " :call_merge_points " + c.merge +
         " :accept :build_cbl");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(rows)"), c.rows);
    // The kernel's spline through the same points, in the same order.
    const double kernel = number(
        "(elan::prim-edge-length (first (k2::get-entities (k2::make-body-from-cvs (list "
        "(geo::bspline-cv-by-interpolation :order 4 :pos (cons (first (first (create-points-rad-list))) "
        "(first (second (create-points-rad-list))))))) :edges)))");
    EXPECT_NEAR(number("(get-cable-length)"), kernel, 1e-9 * kernel);
    EXPECT_NEAR(number("(host-inq-part-volume (host-pathname-to-obj \"/m2\"))"), M_PI * 9 * kernel,
                1e-3 * M_PI * 9 * kernel);
    type("complete");
    ASSERT_TRUE(runtime().running().empty());
    EXPECT_EQ(run("(length (getf (get-kro-cable-attr (host-pathname-to-obj \"/m2\") :xform nil) :points))"), "2");
    step("(delete_3d (host-pathname-to-obj \"/m2\"))");
  }
}

// ---- export

TEST_F(CurveDialogs, ExportWritesTheRowsAsWireAndChangesNothingElse) {
  step("(lay-out '((0 0 0) (100 0 0) (100 100 0)) :rad 20)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  std::string rows = run("(rows)");
  std::string current = run("(host-inq-obj-pathname (host-inq-curr-part))");
  type("tst_curve_caller :export :export_part \"exp1\" :accept");
  // Keep Bends: two straights and a fillet of the row's radius.
  EXPECT_EQ(run("(edges-of \"/exp1\")"),
            "(((0.0 0.0 0.0) (80.0 0.0 0.0) NIL) ((100.0 20.0 0.0) (100.0 100.0 0.0) NIL) "
            "((80.0 0.0 0.0) (100.0 20.0 0.0) :BEND))");
  EXPECT_EQ(run("(rows)"), rows);
  EXPECT_EQ(run("(host-inq-obj-pathname (host-inq-curr-part))"), current);
  // Without bends the two edges meet at the corner.
  type(":export :export_part \"exp2\" :keep_bends :off :accept");
  EXPECT_EQ(run("(edges-of \"/exp2\")"),
            "(((0.0 0.0 0.0) (100.0 0.0 0.0) NIL) ((100.0 0.0 0.0) (100.0 100.0 0.0) NIL))");
  // A part that holds geometry is refused.
  type(":export :export_part \"/exp1\"");
  EXPECT_TRUE(error_shown("Selected part must be an empty part"));
  type(":abort");
}

// While the dialog is open, the preview edges the export covers are
// highlighted: with Keep Bends the segments and fillets, without it the
// segments and the straight extensions the preview adds at each fillet.
TEST_F(CurveDialogs, ExportHighlightsWhatItWillBuild) {
  step("(lay-out '((0 0 0) (100 0 0) (100 100 0) (200 100 0)) :rad 20)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  auto highlighted = [] { return run("(modeler:viewport :highlights)"); };
  auto count = [](const std::string& lines) { return std::count(lines.begin(), lines.end(), '"') / 2; };
  // Rows 2 to 4: the segments ending at rows 3 and 4 (0-based 2 and 3), the
  // fillet at row 3; without bends the three extensions of those segments.
  type("tst_curve_caller :export :start_row 2");
  std::string with_bends = highlighted();
  EXPECT_EQ(count(with_bends), 3) << with_bends;
  type(":keep_bends :off");
  EXPECT_EQ(count(highlighted()), 5) << highlighted();
  type(":keep_bends :on");
  EXPECT_EQ(highlighted(), with_bends);
  type(":abort");
  EXPECT_EQ(run("(modeler:viewport :highlights)"), "NIL");
}

TEST_F(CurveDialogs, ExportTakesANewNameUnlessItNamesTheCablePart) {
  step("(lay-out '((0 0 0) (100 0 0) (100 100 0)) :rad 0)");
  step("(create_part :name \"cbl\")");
  step("(setf cl-user::*curve-start* (list :export-rows nil :cable-part (host-pathname-to-obj \"/cbl\")))");
  type("tst_curve_caller :export :export_part \"cbl\"");
  EXPECT_TRUE(error_shown("Selected part can not be same as cable part"));
  type("\"exp3\" :accept");
  EXPECT_EQ(run("(length (edges-of \"/exp3\"))"), "2");
}

// A typed name no new part can have is refused when it is typed: the
// model's top, a name of blanks, a path with an empty or blank name in it.
// Accept then finds no part named, and nothing is made.
TEST_F(CurveDialogs, ExportRefusesNamesNoNewPartCanHave) {
  step("(lay-out '((0 0 0) (100 0 0) (100 100 0)) :rad 0)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  std::string children = run("(host-inq-obj-children (host-pathname-to-obj \"/\"))");
  struct Case {
    const char* typed;
    const char* message;
  };
  type("tst_curve_caller");
  for (const Case& c :
       {Case{"\"/\"", "Selected part must be an empty part"}, Case{"\"   \"", "Enter a part or a new part name"},
        Case{"\"/exp4/\"", "\"/exp4/\" is not a name for a new part: enter a part or a new part name"},
        Case{"\"exp4/  \"", "\"exp4/  \" is not a name for a new part: enter a part or a new part name"},
        Case{"\"//exp4\"", "\"//exp4\" is not a name for a new part: enter a part or a new part name"}}) {
    host::message_log().clear();
    step("(setf cl-user::*curve-result* :none)");
    type(std::string(":export :export_part ") + c.typed);
    EXPECT_EQ(errors(), std::vector<std::string>{c.message}) << c.typed;
    type(":accept");
    EXPECT_EQ(result(), ":NONE") << c.typed;
    EXPECT_EQ(run("(host-inq-obj-children (host-pathname-to-obj \"/\"))"), children) << c.typed;
    type(":abort");
  }
  // A good name after a refused one is taken.
  type(":export :export_part \"   \"");
  type("\"exp4\" :accept");
  EXPECT_EQ(run("(length (edges-of \"/exp4\"))"), "2");
}

TEST_F(CurveDialogs, AFailedExportReturnsTheModelAndSaysSo) {
  step("(lay-out '((0 0 0) (100 0 0) (100 100 0)) :rad 0)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  step("(setf (symbol-function 'built-wire) (symbol-function 'calc-wire-feedback))");
  std::string digest = run("(list (host-inq-obj-children (host-pathname-to-obj \"/\")) (rows))");
  // Wire builders that fail after the target part was made: one stops with
  // an error, one builds the first segment only and answers as if all was well.
  const char* builders[] = {
      "(defun calc-wire-feedback (part &rest args) (declare (ignore part args)) (error \"the kernel refused\"))",
      "(defun calc-wire-feedback (part &key points-list with-bends fdbk-pts) "
      "(built-wire part :points-list (subseq points-list 0 2) :with-bends with-bends :fdbk-pts fdbk-pts))",
  };
  type("tst_curve_caller");
  for (const char* builder : builders) {
    step(builder);
    step("(setf cl-user::*curve-result* :none)");
    host::message_log().clear();
    type(":export :export_part \"exp9\" :accept");
    EXPECT_TRUE(error_shown("The curve could not be exported into exp9")) << builder;
    EXPECT_EQ(run("(list (host-inq-obj-children (host-pathname-to-obj \"/\")) (rows))"), digest) << builder;
    EXPECT_EQ(result(), ":NONE") << builder;  // not reported as done: the dialog stays open
    type(":abort");
  }
}

// ---- import

TEST_F(CurveDialogs, ImportAppendsALineRowAndAnArcRow) {
  step("(lay-out '((0 0 0) (300 0 0)) :rad 0)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  step(
      "(wire \"w\" (list (line '(300 0 0) '(400 0 0)) (k2::edge-from-cv3-and-param (geo::circle :center (pt 400 100 0) "
      ":axis (pt 0 0 1) :radius 100 :start-axis (pt 0 -1 0)) 0 (/ pi 2))))");
  // The arc picked first: the chain is ordered from the table's end.
  type("tst_curve_caller :import :import_curves pick 470.710678,29.289322,0 pick 350,0,0 :accept");
  EXPECT_EQ(result(),
            "(((0.0 0.0 0.0) 0 :LINE) ((300.0 0.0 0.0) 0 :LINE) ((400.0 0.0 0.0) 0 :LINE) "
            "(((470.711 29.289 0.0) (500.0 100.0 0.0)) 0 :CIRCULAR-ARC))");
  EXPECT_EQ(run("(length (rows))"), "2");
}

// An import that breaks a design rule asks before it is taken, in one
// sentence per rule with one period: declined, nothing is handed back.
TEST_F(CurveDialogs, ImportAsksAboutABrokenRuleInOneSentence) {
  step(
      "(progn (set-cable-var :current-shape-params '(:diameter 6 :min_str_dist 30)) (lay-out '((0 0 0) (300 0 0)) :rad "
      "10))");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  // A 20 mm straight after a bend: shorter than the size's 30.
  step("(wire \"short\" (list (line '(300 0 0) '(300 20 0)) (line '(300 20 0) '(400 20 0))))");
  type("tst_curve_caller :import :import_curves pick 300,10,0 pick 350,20,0 :accept :no");
  std::vector<std::string> asked = host::message_log().texts(host::MessageKind::warning);
  ASSERT_FALSE(asked.empty());
  for (const std::string& a : asked) {
    EXPECT_NE(a.find("has been violated at segment 2.  Continue?"), std::string::npos) << a;
    EXPECT_EQ(a.find(".."), std::string::npos) << a;
  }
  runtime().reset();
}

// The import's design-rule question, from the main dialog: an input that is
// no answer is refused in words and the question asked again, as every
// question does; answered yes on the next line, the import is taken and the
// cable builds.
TEST_F(CurveDialogs, TheImportsQuestionRefusesAnInputThatIsNoAnswer) {
  step("(wire \"short\" (list (line '(300 0 0) '(300 20 0)) (line '(300 20 0) '(400 20 0))))");
  test::typed_lines(
      {"rigid_cable \"/i1\" :bend_rad 10 0,0,0 300,0,0 :call_import_points :import_curves pick 300,10,0 pick 350,20,0 "
       ":accept :keep",
       ":yes"});
  EXPECT_EQ(errors(),
            std::vector<std::string>{":keep was not taken: it is no answer to the question. Answer :yes or :no"});
  EXPECT_EQ(host::message_log().texts(host::MessageKind::warning),
            std::vector<std::string>{
                "The minimum straight distance between bends (30) has been violated at segment 2.  Continue?"});
  EXPECT_EQ(run("(rows)"),
            "(((0.0 0.0 0.0) 10.0 :LINE) ((300.0 0.0 0.0) 10.0 :LINE) ((300.0 20.0 0.0) 10.0 :LINE) "
            "((400.0 20.0 0.0) 10.0 :LINE))");
  type("complete");
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_EQ(run("(length (getf (get-kro-cable-attr (host-pathname-to-obj \"/i1\") :xform nil) :points))"), "4");
}

// OK or cancel typed at the import's question answers it no and is taken
// with it, told as not carried out, never read again: the import stays open
// with nothing taken, and the edges picked again are taken and built.
TEST_F(CurveDialogs, OkOrCancelAtTheImportsQuestionIsTakenByIt) {
  step("(wire \"short\" (list (line '(300 0 0) '(300 20 0)) (line '(300 20 0) '(400 20 0))))");
  for (const char* ending : {"complete", "cancel"}) {
    const std::string typed = ending;
    SCOPED_TRACE(typed);
    host::message_log().clear();
    type("rigid_cable \"/i_" + typed +
         "\" :bend_rad 10 0,0,0 300,0,0 :call_import_points :import_curves pick 300,10,0 pick 350,20,0 :accept " +
         typed);
    EXPECT_EQ(errors(), (std::vector<std::string>{typed + " was not carried out: it answered its open question :no",
                                                  "The curve was not accepted: its path was answered :no. Pick the "
                                                  "edges or rows again to be asked again, or abort"}));
    EXPECT_FALSE(host::message_log().texts(host::MessageKind::warning).empty());
    EXPECT_TRUE(test::input_tokens().empty());
    EXPECT_EQ(run("(length (rows))"), "2");
    type(":import_curves pick 300,10,0 pick 350,20,0 :accept :yes");
    EXPECT_EQ(run("(length (rows))"), "4");
    type("complete");
    EXPECT_TRUE(runtime().running().empty());
    EXPECT_EQ(
        run("(length (getf (get-kro-cable-attr (host-pathname-to-obj \"/i_" + typed + "\") :xform nil) :points))"),
        "4");
  }
}

// The import's question is asked once per answer: answered no as the pick
// ends on Accept (or OK), Accept does not ask it again but says why the
// curve was not taken; the edges picked again ask again, and yes imports.
TEST_F(CurveDialogs, TheImportsQuestionIsAskedOncePerAnswer) {
  step("(wire \"short\" (list (line '(300 0 0) '(300 20 0)) (line '(300 20 0) '(400 20 0))))");
  const std::string asked =
      "The minimum straight distance between bends (30) has been violated at segment 2.  Continue?";
  const char* picks = " :import_curves pick 300,10,0 pick 350,20,0 ";
  int n = 0;
  for (const char* ends : {":accept", "complete"}) {
    SCOPED_TRACE(ends);
    std::string name = "/i" + std::to_string(++n);
    host::message_log().clear();
    type("rigid_cable \"" + name + "\" :bend_rad 10 0,0,0 300,0,0 :call_import_points" + picks + ends + " :no");
    EXPECT_EQ(host::message_log().texts(host::MessageKind::warning), std::vector<std::string>{asked});
    EXPECT_EQ(errors(), std::vector<std::string>{"The curve was not accepted: its path was answered :no. Pick the "
                                                 "edges or rows again to be asked again, or abort"});
    EXPECT_EQ(runtime().running_names(), (std::vector<std::string>{"RIGID_CABLE_IMPORT_CURVE", "RIGID_CABLE"}));
    EXPECT_EQ(run("(rows)"), "(((0.0 0.0 0.0) 10.0 :LINE) ((300.0 0.0 0.0) 10.0 :LINE))");
    // The person's next step: the edges picked again, answered yes.
    host::message_log().clear();
    type(std::string(picks) + ":accept :yes");
    EXPECT_EQ(host::message_log().texts(host::MessageKind::warning), std::vector<std::string>{asked});
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(runtime().running_names(), std::vector<std::string>{"RIGID_CABLE"});
    EXPECT_EQ(run("(length (rows))"), "4");
    type("complete");
    ASSERT_TRUE(runtime().running().empty());
    EXPECT_EQ(run("(length (getf (get-kro-cable-attr (host-pathname-to-obj \"" + name + "\") :xform nil) :points))"),
              "4");
  }
}

// An import the path cannot take, from the main dialog: an edge beyond the
// working extent is refused at its pick, and a chain that closes the path is
// refused by the preview, each once and in its own words, with no word of a
// cable build; Accept then says it has nothing to take. The dialog goes on:
// a good edge is imported and the cable builds with it.
TEST_F(CurveDialogs, AnImportThePathCannotTakeIsToldOnce) {
  step("(wire \"far\" (list (line '(300 0 0) '(2000000 0 0))))");
  step("(wire \"back\" (list (line '(300 0 0) '(300 100 0)) (line '(300 100 0) '(0 0 0))))");
  step("(wire \"good\" (list (line '(300 0 0) '(300 0 100))))");
  const struct {
    const char* picks;
    std::vector<std::string> told;
  } cases[] = {
      {"pick 350,0,0",
       {"The edge reaches outside the modeler's working extent: the modeler works within 1000000 mm of the "
        "origin; it can not be imported",
        "Enter a value for Edges"}},
      {"pick 300,50,0 pick 150,50,0",
       {"The path's last point is its first: a cable path must be one open chain of edges",
        "The curve cannot be accepted: the path it makes was refused; pick other edges or rows, or abort"}},
  };
  type("rigid_cable \"/i2\" 0,0,0 300,0,0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picks);
    host::message_log().clear();
    type(std::string(":call_import_points :import_curves ") + c.picks);
    type(":accept");
    EXPECT_EQ(errors(), c.told);
    EXPECT_EQ(run("(list (kro-num-table-rows) (host-inq-curr-cmds))"),
              "(2 (\"RIGID_CABLE_IMPORT_CURVE\" \"RIGID_CABLE\"))");
    type(":abort");
  }
  host::message_log().clear();
  type(":call_import_points :import_curves pick 300,0,50 :accept complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_EQ(run("(length (getf (get-kro-cable-attr (host-pathname-to-obj \"/i2\") :xform nil) :points))"), "3");
}

// A path the import's preview refuses is told once, however many steps show
// the preview again on the same rows (an accuracy, a start row, Flip Start
// that give the same path) and Accept on it says it was refused, once; new
// rows are a new path, told anew, and refused at Accept like the first
// though the rules found nothing on it. Then a good edge is imported.
TEST_F(CurveDialogs, ARefusedPathIsToldOncePerPath) {
  step("(wire \"back\" (list (line '(300 0 0) '(300 100 0)) (line '(300 100 0) '(0 0 0))))");
  step("(wire \"good\" (list (line '(300 0 0) '(300 0 100))))");
  const std::string closed = "The path's last point is its first: a cable path must be one open chain of edges";
  const std::string refused =
      "The curve cannot be accepted: the path it makes was refused; pick other edges or rows, or abort";
  type("rigid_cable \"/i3\" 0,0,0 300,0,0");
  host::message_log().clear();
  type(":call_import_points :import_curves pick 300,50,0 pick 150,50,0 :accuracy 0.5 :start_row 2 :accuracy 1 :accept");
  EXPECT_EQ(errors(), (std::vector<std::string>{closed, refused}));
  host::message_log().clear();
  type(":accept");
  EXPECT_EQ(errors(), std::vector<std::string>{refused});
  // The other start end makes other rows, which run back along the table's
  // segment: told once as such, in the words the build uses, though the
  // check walks the path several times.
  host::message_log().clear();
  type(":flip_start :on");
  EXPECT_EQ(errors(), std::vector<std::string>{"The path turns back on itself at point 2 and comes back to point 1 at "
                                               "point 3; delete points 2 and 3"});
  // Its Accept is refused once, the table as it was.
  host::message_log().clear();
  type(":accept");
  EXPECT_EQ(errors(), std::vector<std::string>{refused});
  EXPECT_EQ(run("(list (kro-num-table-rows) (host-inq-curr-cmds))"),
            "(2 (\"RIGID_CABLE_IMPORT_CURVE\" \"RIGID_CABLE\"))");
  type(":abort");
  host::message_log().clear();
  type(":call_import_points :import_curves pick 300,0,50 :accept complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_TRUE(runtime().running().empty());
  EXPECT_EQ(run("(length (getf (get-kro-cable-attr (host-pathname-to-obj \"/i3\") :xform nil) :points))"), "3");
}

// Rows a curve dialog hands back are taken; where the cable cannot be built
// along them the one message says they were taken and what the build will
// need, as the build then says it. The dialog goes on: the spline that
// leaves the plane of its bend is replaced by a straight segment through the
// import (its advice followed) and the cable builds.
TEST_F(CurveDialogs, RowsTakenThatTheBuildCannotTakeSaySoOnce) {
  step("(spline-part \"sp\" '((300 300 0) (450 400 50) (600 300 0)))");
  step("(wire \"flat\" (list (line '(300 300 0) '(600 300 0))))");
  const std::string advice =
      "the bend at point 3 cannot be made: the curve next to it leaves the plane of the bend, so no circular bend "
      "of radius 30 touches both segments; make the bend radius smaller, such as 4.4835538548, or put the curve's "
      "points near point 3 in the plane of its two segments, or make the curve next to point 3 a straight segment";
  type("rigid_cable \"/o1\" :bend_rad 30 0,0,0 300,0,0 300,300,0");
  host::message_log().clear();
  type(":call_import_points :import_curves pick 450,400,50 :accept");
  EXPECT_EQ(errors(), std::vector<std::string>{"The imported curve was taken into the points table, but the cable "
                                               "cannot be built until this is mended: " +
                                               advice});
  EXPECT_EQ(runtime().running_names(), std::vector<std::string>{"RIGID_CABLE"});
  EXPECT_EQ(run("(mapcar #'third (create-points-rad-list))"), "(:LINE :LINE :LINE :SPLINE-ARC)");
  host::message_log().clear();
  type(":build_cbl");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors().front().substr(errors().front().rfind("; ")), advice.substr(advice.rfind("; ")));
  // The curve next to point 3 made a straight segment: row 4 replaced.
  host::message_log().clear();
  type(":call_import_points :start_row 4 :end_row 4 :replace_mode :import_curves pick 450,300,0 :accept");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(rows)"),
            "(((0.0 0.0 0.0) 30.0 :LINE) ((300.0 0.0 0.0) 30.0 :LINE) ((300.0 300.0 0.0) 30.0 :LINE) "
            "((600.0 300.0 0.0) 30.0 :LINE))");
  type(":build_cbl");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_NEAR(
      number("(host-inq-part-volume (host-pathname-to-obj \"/o1\"))") / (M_PI * 9 * number("(get-cable-length)")), 1.0,
      1e-6);
  type("complete");
  EXPECT_TRUE(runtime().running().empty());
}

// A merge whose spline the build cannot sweep is taken and told once, in
// the same words: the preview, the shape and the lengths each walk its wire.
TEST_F(CurveDialogs, AMergedCurveTheBuildCannotTakeIsToldOnce) {
  type("rigid_cable \"/m3\" :check_rules :off :bend_rad 30 0,0,0 100,0,0 100,50,0 100,-20,0");
  host::message_log().clear();
  type(":call_merge_points :start_row 1 :end_row 3 :accept");
  ASSERT_EQ(errors().size(), 1u) << ::testing::PrintToString(errors());
  EXPECT_EQ(errors().front().rfind("The merged curve was taken into the points table, but the cable cannot be built "
                                   "until this is mended: the bend at point 2 cannot be made",
                                   0),
            0u)
      << errors().front();
  EXPECT_EQ(run("(mapcar #'third (create-points-rad-list))"), "(:LINE :SPLINE-ARC :LINE)");
  const std::string advice = errors().front().substr(errors().front().rfind("; "));
  host::message_log().clear();
  type(":build_cbl");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors().front().substr(errors().front().rfind("; ")), advice);
  type("cancel");
}

// The chain starts at the end nearer the table's last point; Flip Start
// takes the other end, and the start edge and vertex show which.
TEST_F(CurveDialogs, ImportFlipStartTakesTheOtherEnd) {
  step("(lay-out '((0 0 0) (300 0 0)) :rad 0)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  step("(wire \"f\" (list (line '(300 100 0) '(400 100 0)) (line '(400 100 0) '(400 200 0))))");
  type("tst_curve_caller :import :import_curves pick 350,100,0 pick 400,150,0 :accept");
  EXPECT_EQ(
      result(),
      "(((0.0 0.0 0.0) 0 :LINE) ((300.0 0.0 0.0) 0 :LINE) ((300.0 100.0 0.0) 0 :LINE) ((400.0 100.0 0.0) 0 :LINE) "
      "((400.0 200.0 0.0) 0 :LINE))");
  type(":import :import_curves pick 350,100,0 pick 400,150,0 :flip_start :on :accept");
  EXPECT_EQ(
      result(),
      "(((0.0 0.0 0.0) 0 :LINE) ((300.0 0.0 0.0) 0 :LINE) ((400.0 200.0 0.0) 0 :LINE) ((400.0 100.0 0.0) 0 :LINE) "
      "((300.0 100.0 0.0) 0 :LINE))");
}

// A spline edge becomes one spline row of its interpolation points without
// the joint; Num_Pts shows their count while the dialog runs.
TEST_F(CurveDialogs, ImportTakesASplineAndCountsItsPoints) {
  step("(lay-out '((0 0 0) (300 0 0)) :rad 0)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  step(
      "(progn (create_part :name \"sp\") (elan::add_body_to_part (sel_item-item (host-pathname-to-obj \"/sp\")) "
      "(k2::make-body-from-cvs (list (geo::bspline-cv-by-interpolation :order 4 :pos (list (pt 300 0 0) (pt 340 20 0) "
      "(pt 380 -10 0) (pt 420 10 0)))))))");
  // The pick ends with the next option (Flip Start, left at once for Accept).
  type("tst_curve_caller :import :import_curves pick 340,20,0 :flip_start");
  const PanelState* p = panels().find("RIGID_CABLE_IMPORT_CURVE");
  ASSERT_TRUE(p);
  std::string count = p->field("NUM_PTS")->value;
  EXPECT_TRUE(p->field("NUM_PTS")->visible);
  type(":accept");
  std::string rows = result();
  EXPECT_NE(rows.find(":SPLINE-ARC"), std::string::npos) << rows;
  EXPECT_NE(rows.find("(420.0 10.0 0.0)) 0 :SPLINE-ARC"), std::string::npos) << rows;
  EXPECT_EQ(count, run("(length (first (car (last cl-user::*curve-result*))))"));
}

TEST_F(CurveDialogs, ImportTakesAWorkplaneLineInModelCoordinates) {
  step("(lay-out '((0 0 0) (300 0 0)) :rad 0)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  // The sketch runs from (200,0) to (300,0) on a workplane whose origin lies
  // at x = 100: in the model from (300,0,0) to (400,0,0).
  step(
      "(progn (create_workplane :new :name \"wp\" :pt_dir :origin (pt 100 0 0) :normal (pt 0 0 1)) "
      "(host-2d-line (make-gpnt2d :x 200 :y 0) (make-gpnt2d :x 300 :y 0)))");
  type("tst_curve_caller :import :import_curves pick 350,0,0 :accept");
  EXPECT_EQ(result(), "(((0.0 0.0 0.0) 0 :LINE) ((300.0 0.0 0.0) 0 :LINE) ((400.0 0.0 0.0) 0 :LINE))");
}

// The start rows from the caller's selection (0-based, a range whatever
// order they were chosen in), and the mode and titles they give.
TEST_F(CurveDialogs, ImportStartsFromTheSelectedRows) {
  step("(lay-out '((0 0 0) (100 0 0) (200 0 0) (300 0 0) (400 0 0)) :rad 0)");
  struct Case {
    const char* rows;
    const char* start;
    const char* end;
    bool replace, radios_enabled;
    const char* title;
    const char* insert_title;
  } cases[] = {
      {"nil", "5", "", false, true, "Append Curve", "Append"},
      {"(4 3 2)", "3", "5", true, false, "Import Curve", "Insert"},
      {"(3 2 4)", "3", "5", true, false, "Import Curve", "Insert"},
      {"(0 1 2)", "1", "3", true, false, "Import Curve", "Insert"},
      {"(1)", "2", "2", false, true, "Import Curve", "Insert"},
  };
  type("tst_curve_caller");
  for (const Case& c : cases) {
    step(std::string("(setf cl-user::*curve-start* '(:export-rows ") + c.rows + " :cable-part \"cable1\"))");
    type(":import");
    const PanelState* p = panels().find("RIGID_CABLE_IMPORT_CURVE");
    ASSERT_TRUE(p) << c.rows;
    EXPECT_EQ(p->field("START_ROW")->value, c.start) << c.rows;
    EXPECT_EQ(p->field("END_ROW")->value, c.end) << c.rows;
    EXPECT_EQ(p->field("REPLACE_MODE")->value == "on", c.replace) << c.rows << " " << p->field("REPLACE_MODE")->value;
    EXPECT_EQ(p->field("INSERT_MODE")->sensitive, c.radios_enabled) << c.rows;
    EXPECT_EQ(p->title, c.title) << c.rows;
    EXPECT_EQ(p->field("INSERT_MODE")->title, c.insert_title) << c.rows;
    type(":abort");
  }
}

// Replace splices the chain between the rows it keeps; a joint equal to the
// neighbouring row is taken once.
TEST_F(CurveDialogs, ImportReplacesARangeAndInsertsBeforeTheFirstRow) {
  step("(lay-out '((0 0 0) (100 0 0) (200 0 0) (300 0 0) (400 0 0)) :rad 0)");
  step("(wire \"v\" (list (line '(300 0 0) '(150 100 0)) (line '(150 100 0) '(0 0 0))))");
  step("(setf cl-user::*curve-start* '(:export-rows (2 1) :cable-part \"cable1\"))");
  type("tst_curve_caller :import :import_curves pick 225,50,0 pick 75,50,0 :accept");
  EXPECT_EQ(result(),
            "(((0.0 0.0 0.0) 0 :LINE) ((150.0 100.0 0.0) 0 :LINE) ((300.0 0.0 0.0) 0 :LINE) ((400.0 0.0 0.0) 0 "
            ":LINE))");
  // Start row 1 with the end row switched off while Replace is on: the
  // import inserts before row 1, the chain ending at row 1's point.
  step("(wire \"h\" (list (line '(0 0 0) '(-100 50 0))))");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  type(":import :start_row 1 :end_row 2 :end_row :off :import_curves pick -50,25,0 :accept");
  EXPECT_EQ(result(),
            "(((-100.0 50.0 0.0) 0 :LINE) ((0.0 0.0 0.0) 0 :LINE) ((100.0 0.0 0.0) 0 :LINE) ((200.0 0.0 0.0) 0 :LINE) "
            "((300.0 0.0 0.0) 0 :LINE) ((400.0 0.0 0.0) 0 :LINE))");
}

// An import of the cable's own path (refused as closing it) whose start and
// end rows then cut a merged spline, before it, at it and inside it, never
// ends the main dialog: a spline row left without its points
// becomes the straight segment between its ends, what the table cannot
// take is refused in words with the table as it was, and the cable builds.
TEST_F(CurveDialogs, AnImportThatCutsASplineRowLeavesADrawableTable) {
  const char* cuts[] = {
      ":import_curves pick 0,0,0 :start_row 2 complete",
      ":import_curves pick 0,0,0 :start_row 3 complete",
      ":import_curves pick 0,0,0 :start_row 1 complete",
      ":import_curves pick 0,0,0 :start_row 2 :end_row 3 complete",
  };
  int n = 0;
  for (const char* cut : cuts) {
    SCOPED_TRACE(cut);
    const std::string name = "/cut" + std::to_string(++n);
    type("rigid_cable \"" + name +
         "\" :check_rules :off 0,0,0 60,0,0 70,0,0 70,100,0 70,130,0 :call_merge_points :start_row 1 :end_row 3 "
         ":accept");
    ASSERT_NE(run("(rows)").find(":SPLINE-ARC"), std::string::npos);
    host::message_log().clear();
    type(std::string(":call_import_points ") + cut);
    for (const std::string& e : errors()) EXPECT_EQ(e.find("Exception"), std::string::npos) << e;
    if (runtime().running_names() != std::vector<std::string>{"RIGID_CABLE"}) type(":abort");
    if (runtime().running_names() != std::vector<std::string>{"RIGID_CABLE"}) {
      ADD_FAILURE() << "the main dialog ended";
      runtime().reset();
      continue;
    }
    EXPECT_EQ(run("(every (lambda (r) (or (consp (first r)) (not (eq (third r) :spline-arc)))) "
                  "(create-points-rad-list))"),
              "T")
        << run("(rows)");
    // OK builds the cable, or refuses a path whose bends do not fit in words
    // and the dialog goes on.
    host::message_log().clear();
    type("complete");
    if (!runtime().running().empty()) {
      ASSERT_FALSE(errors().empty());
      EXPECT_EQ(errors().front().rfind("The cable cannot be built: ", 0), 0u) << errors().front();
      type("cancel");
      continue;
    }
    EXPECT_NE(run("(getf (get-kro-cable-attr (host-pathname-to-obj \"" + name + "\") :xform nil) :points)"), "NIL");
  }
}

TEST_F(CurveDialogs, ImportRefusesWhatIsNotOneOpenChain) {
  step("(lay-out '((0 0 0) (300 0 0)) :rad 0)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  step("(wire \"t\" (list (line '(300 0 0) '(400 0 0)) (line '(400 0 0) '(500 0 0)) (line '(400 0 0) '(400 100 0))))");
  // A loop with a tail: the triangle meets the tail at (600,0,0).
  step(
      "(wire \"q\" (list (line '(600 0 0) '(700 0 0)) (line '(700 0 0) '(650 50 0)) (line '(650 50 0) '(600 0 0)) "
      "(line '(500 200 0) '(600 0 0))))");
  // A chain and a separate closed loop beside it.
  step(
      "(wire \"s\" (list (line '(0 300 0) '(100 300 0)) (line '(0 400 0) '(100 400 0)) (line '(100 400 0) '(50 450 0)) "
      "(line '(50 450 0) '(0 400 0))))");
  const char* cases[] = {
      ":import_curves pick 350,0,0 pick 450,0,0 pick 400,50,0",
      ":import_curves pick 650,0,0 pick 675,25,0 pick 625,25,0 pick 550,100,0",
      ":import_curves pick 50,300,0 pick 50,400,0 pick 75,425,0 pick 25,425,0",
  };
  // A multiple pick ends with the next option: Abort here.
  type("tst_curve_caller");
  for (const char* c : cases) {
    host::message_log().clear();
    type(std::string(":import ") + c + " :abort");
    EXPECT_TRUE(error_shown("Multiple branches or loops are not allowed to be imported")) << c;
  }
}

TEST_F(CurveDialogs, ImportRefusesAnAccuracyOutsideItsRangeAndAnEdgeWithoutPoints) {
  step("(lay-out '((0 0 0) (300 0 0)) :rad 0)");
  step("(setf cl-user::*curve-start* '(:export-rows nil :cable-part \"cable1\"))");
  step("(wire \"w\" (list (line '(300 0 0) '(400 0 0))))");
  type("tst_curve_caller :import :accuracy 0");
  EXPECT_TRUE(error_shown("The accuracy must be a number from 0.0001 to 1000000"));
  for (const char* typed : {"-1", "1e-300", "1e300"}) {
    host::message_log().clear();
    type(typed);
    EXPECT_TRUE(error_shown("The accuracy must be a number from 0.0001 to 1000000")) << typed;
  }
  // A good one is kept for the next run, also when the run is aborted.
  type("0.5 :abort :import");
  const PanelState* again = panels().find("RIGID_CABLE_IMPORT_CURVE");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->field("ACCURACY")->value, "0.5");
  type(":abort");
  step(
      "(defun mirt-tools:inq-edge-interpolation-points (edge &key dest-space accuracy) "
      "(declare (ignore edge dest-space accuracy)) (list :type :unknown :points nil))");
  type(":import :import_curves pick 350,0,0");
  EXPECT_TRUE(error_shown("The edge has no interpolation points: it can not be imported"));
  type(":abort");
}

}  // namespace
