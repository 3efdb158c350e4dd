// What a person typed after an input that was refused, on the same line, is
// dropped and named in the refusal's one message: the person reads the
// refusal before anything else happens. One row per dialog and kind of
// refusal (a field's check, an integer field, a choice, an option the
// dialog does not know, a question's answer, a refused OK, a sub-dialog
// that cannot start, and what a dialog's own steps refuse: a points-table
// command, Build, a bend-data file, an editor's offset or drag, an export,
// a store of the settings); each checks that nothing after the refusal ran
// (the dialogs still run, the value and the table are as they were) and that
// the dialog goes on: the next typed line is carried out.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cables/dialogs/main/main_dialog_fixture.h"
#include "tests/support/restore.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kRest = "; the rest of the line was not carried out: ";
constexpr const char* kNoSuchCount =
    "Components must be a whole number from 0 to 0, the number of components listed; add or remove components "
    "with the component dialog";

struct Row {
  const char* what;
  std::string setup;    // lines typed first, separated by '|'; a line "(...)" is a form run as a step
  std::string refused;  // the line with the refusal and what follows it
  std::string told;     // the one message shown
  const char* running;  // the dialogs running after it, innermost first
  const char* probe;    // a form whose value must not change by the line
  const char* next;     // the next line, carried out
  const char* after;    // the probe's value after it
};

class RefusedTypeAhead : public test::MainDialog {
 protected:
  void SetUp() override { load_helpers(""); }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('|', from)) != std::string::npos; from = at + 1)
      out.push_back(text.substr(from, at - from));
    if (from < text.size()) out.push_back(text.substr(from));
    return out;
  }
};

TEST_F(RefusedTypeAhead, TheRestOfARefusedLineIsDroppedNamedAndTheDialogGoesOn) {
  // A cable of four segments without bends, and an L.
  const char* cable = "rigid_cable \"/t\" :bend_rad 0 0,0,0 100,0,0 150,50,0 200,0,0 300,0,0";
  const char* ell = "rigid_cable \"/t\" 0,0,0 200,0,0 200,200,0";
  // An L bent tighter than the cable's size takes, a spline with an
  // interpolation point at 50,0,0 in its editor, and the point at 100,0,0 of
  // the four segments in the point editor, its copilot clicked to drag.
  const char* tight = "rigid_cable \"/t\" 0,0,0 100,0,0 100,100,0|:bend_rad 3";
  const char* spline =
      "rigid_cable \"/t\" :cable_points :spline-mode 0,0,0 50,0,0 100,0,0 50,0,0|"
      "(progn (modeler:click-polestar '(0 1)) t)";
  const std::string editor = std::string(cable) + "|(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))|:call_edit_point";
  const std::string dragged = editor + "|(progn (modeler:click-polestar '(0 1)) t)";
  const char* subdialogs = "(length (oli::host-inq-curr-cmds))";
  const std::string bad_file = testing::TempDir() + "refused_typeahead.BND";
  std::ofstream(bad_file) << "not a bend-data file\n";
  const std::string outside =
      "lies outside the modeler's working extent: the modeler works within 1000000 mm of the origin; enter a point "
      "nearer the origin";
  const std::string too_tight =
      "The cable cannot be built: the bend at point 2 is too tight for the cable's size; make the bend radius larger "
      "than 3 or choose the smaller size 4";
  // The export's wire and the settings' store refuse in the last two rows.
  test::Restore keep;
  keep.function("LUMO-CABLES", "CALC-WIRE-FEEDBACK")
      .function("OLI", "HOST-SET-PERSISTENT-DATA")
      .function("LUMO-CABLES", "IS-PATH-ELEM");
  // A build refused deep inside (its path selection fails), for the last rows.
  const std::string deep =
      std::string(ell) + "|(defun is-path-elem (e) (declare (ignore e)) (error \"selection refused\"))";
  const std::string refused_deep = "The check function failed: selection refused";
  const Row rows[] = {
      {"a length field's check", ell, ":bend_rad -5 complete",
       std::string("The bend radius is below 0: enter a positive radius") + kRest + "complete", "(\"RIGID_CABLE\")",
       "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"a choice not among the field's", ell, ":cable_material :nosuch :bend_rad 10",
       std::string("The option :nosuch was not taken: the cable dialog has no option :nosuch; it asks here for Cable "
                   "Mat'l, one of PVC or Silicone; type one of PVC or Silicone, or :points to go on adding points") +
           kRest + ":bend_rad 10",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"an integer field", ell, ":components 2.0 complete", std::string("2.0 is not an integer") + kRest + "complete",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"an option the dialog does not know", ell, ":nosuch :bend_rad 10 complete",
       std::string("The option :nosuch was not taken: the cable dialog has no option :nosuch; it asks here for a "
                   "point of the cable's path, typed x,y,z; type a point as x,y,z") +
           kRest + ":bend_rad 10 complete",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"a connector the catalog does not hold", ell, ":conn1 \"nosuch\" complete",
       std::string("The connector \"nosuch\" is not in the connector catalog of the shape Round: choose a connector "
                   "of the catalog, or none") +
           kRest + "complete",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"an input that answers no question", "rigid_cable \"/t\" 0,0,0 100,0,0 100,20,0", "5,5,5 :bend_rad 10 complete",
       std::string("5,5,5 was not added: it is no answer to the question. Answer :yes or :no, then enter it "
                   "again") +
           kRest + ":bend_rad 10 complete",
       "(\"RIGID_CABLE\")", "(length (rows))", ":no 200,0,0", "3"},
      {"a refused OK", "rigid_cable \"/t\"", "complete :bend_rad 10",
       std::string("The cable has no points") + kRest + ":bend_rad 10", "(\"RIGID_CABLE\")",
       "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"the merge's row field", cable, ":call_merge_points :start_row 0 :end_row 3 :accept",
       std::string("Entered row must be greater than 0 and less than 6") + kRest + ":end_row 3 :accept",
       "(\"RIGID_CABLE_MERGE_CURVE\" \"RIGID_CABLE\")", "(length (rows))", ":start_row 1 :end_row 3 :accept", "4"},
      {"the merge's integer field", cable, ":call_merge_points :start_row 1e1 :end_row 3 :accept",
       std::string("1e1 is not an integer") + kRest + ":end_row 3 :accept",
       "(\"RIGID_CABLE_MERGE_CURVE\" \"RIGID_CABLE\")", "(length (rows))", ":start_row 1 :end_row 3 :accept", "4"},
      {"the import's OK without edges", cable, ":call_import_points :accept :abort complete",
       std::string("Enter a value for Edges") + kRest + ":abort complete",
       "(\"RIGID_CABLE_IMPORT_CURVE\" \"RIGID_CABLE\")", "(length (rows))", ":abort", "5"},
      {"the component dialog's name", cable,
       ":comp_edit '(:action :add :row nil) :comp_name \"nosuch\" :accept complete",
       std::string("nosuch is not a valid component") + kRest + ":accept complete",
       "(\"RIGID_CABLE_EDIT_COMP\" \"RIGID_CABLE\")", "(length (rows))", ":abort", "5"},
      {"a point editor with no point to edit", cable, ":call_edit_point :bend_edit_rad -1 :accept_it",
       std::string("Select a point first") + kRest + ":bend_edit_rad -1 :accept_it", "(\"RIGID_CABLE\")",
       "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"the settings dialog's scale", "KRO_SETTINGS", ":rel_lbl_size 500 complete",
       std::string("Label Size (% of length) must be a number from 0 to 100") + kRest + "complete",
       "(\"KRO_SETTINGS\")", "(length (oli::host-inq-curr-cmds))", ":rel_lbl_size 50", "1"},
      {"a count of components below none", ell, ":components -1 :bend_rad 10",
       std::string(kNoSuchCount) + kRest + ":bend_rad 10", "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)",
       ":bend_rad 10", "10.0"},
      {"a count of components beyond the list", ell, ":components 5 :bend_rad 10",
       std::string(kNoSuchCount) + kRest + ":bend_rad 10", "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)",
       ":bend_rad 10", "10.0"},
      {"a points command with no points to convert", "rigid_cable \"/t\"",
       ":cable_points :convert-to-polyline :bend_rad 10",
       std::string("The path has no points: there is nothing to convert to a polyline") + kRest + ":bend_rad 10",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"a points command the dialog does not know", ell, ":cable_points :no-such :bend_rad 10",
       std::string("The option :no-such was not taken: the points table has no command :no-such (it takes :delete, "
                   ":clear, :edit, :convert-to-polyline and the like); point input goes on: type a point as x,y,z") +
           kRest + ":bend_rad 10",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"a points delete with no point selected", ell, ":cable_points :delete :bend_rad 10",
       std::string("Select a point first") + kRest + ":bend_rad 10", "(\"RIGID_CABLE\")", "(length (rows))",
       ":bend_rad 10", "3"},
      {"Build without a path", "rigid_cable \"/t\"", ":build_cbl :bend_rad 10",
       std::string("The cable has no points") + kRest + ":bend_rad 10", "(\"RIGID_CABLE\")",
       "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"Build refused by the build", tight, ":build_cbl :bend_rad 10", too_tight + kRest + ":bend_rad 10",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"OK refused by the build", tight, "complete :bend_rad 10", too_tight + kRest + ":bend_rad 10",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"a bend-data file that is none", ell, ":bnd_file \"" + bad_file + "\" :bend_rad 10",
       bad_file +
           ":1: not a BND file: the first line is not exactly 52 asterisks (the file was not read; nothing "
           "changed)" +
           kRest + ":bend_rad 10",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"an interpolation-point editor with no point to edit", cable, ":call_edit_i_point 200,100,0 :bend_rad 10",
       std::string("Pick an interpolation point of a spline segment to edit it") + kRest + "200,100,0 :bend_rad 10",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"an interpolation point dragged onto another point", spline, "50,0,0 0,0,0 release :accept",
       std::string("The point 0,0,0 already exists at row 1") + kRest + ":accept",
       "(\"RIGID_CABLE_EDIT_I_POINT\" \"RIGID_CABLE\")",
       "(list (length (oli::host-inq-curr-cmds)) (mapcar #'xyz (kro-get-points-list nil :with-sub-points t)))",
       ":accept", "(1 ((0.0 0.0 0.0) (50.0 0.0 0.0) (100.0 0.0 0.0)))"},
      {"a point editor's offset applied again onto another point", editor + "|:offset_vec 25,25,0",
       ":apply_ofst :accept_it", std::string("The point 150,50,0 already exists at row 3") + kRest + ":accept_it",
       "(\"RIGID_CABLE_EDIT_POINT\" \"RIGID_CABLE\")", "(list (length (oli::host-inq-curr-cmds)) (rows))", ":accept_it",
       "(1 ((0.0 0.0 0.0) (125.0 25.0 0.0) (150.0 50.0 0.0) (200.0 0.0 0.0) (300.0 0.0 0.0)))"},
      {"a point dragged beyond the working extent", dragged, "100,0,0 100,100000000,0 release :accept_it",
       "The point 100,100000000,0 " + outside + kRest + ":accept_it", "(\"RIGID_CABLE_EDIT_POINT\" \"RIGID_CABLE\")",
       subdialogs, ":accept_it", "1"},
      {"a point dragged onto another point", dragged + "|100,0,0 100,20,0 release|(modeler:click-polestar '(0 1))",
       "100,20,0 150,50,0 release :accept_it",
       std::string("The point 150,50,0 already exists at row 3") + kRest + ":accept_it",
       "(\"RIGID_CABLE_EDIT_POINT\" \"RIGID_CABLE\")", subdialogs, ":accept_it", "1"},
      {"an export the wire refuses",
       std::string(cable) +
           "|(defun calc-wire-feedback (part &rest args) (declare (ignore part args)) (error \"the kernel refused\"))",
       ":call_export_points :export_part \"exp9\" :accept :bend_rad 10",
       std::string("The curve could not be exported into exp9: the kernel refused") + kRest + ":bend_rad 10",
       "(\"RIGID_CABLE_EXPORT_CURVE\" \"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":abort :bend_rad 10", "10.0"},
      {"a store of the settings refused",
       "KRO_SETTINGS|(setf (symbol-function 'oli::host-set-persistent-data) (constantly nil))", "complete cancel",
       std::string("The settings could not be stored") + kRest + "cancel", "(\"KRO_SETTINGS\")", subdialogs, "cancel",
       "0"},
      {"Build refused deep inside the build", deep, ":build_cbl :bend_rad 10", refused_deep + kRest + ":bend_rad 10",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
      {"OK refused deep inside the build", deep, "complete :bend_rad 10", refused_deep + kRest + ":bend_rad 10",
       "(\"RIGID_CABLE\")", "(get-cable-var :bend_rad)", ":bend_rad 10", "10.0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    runtime().reset();
    step("(current_part \"/\")");
    for (const std::string& line : lines(r.setup)) {
      if (line.front() == '(')
        step(line);
      else
        runtime().feed(line);
    }
    std::string before = run(r.probe);
    host::message_log().clear();
    runtime().feed(r.refused);
    EXPECT_EQ(errors(), std::vector<std::string>{r.told});
    EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), r.running);
    EXPECT_EQ(run(r.probe), before);
    host::message_log().clear();
    runtime().feed(r.next);
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run(r.probe), r.after);
  }
}

// A point typed where a cable dialog picks an item, or at its options, is
// not added, and the refusal says so, why, and how to go on adding points:
// typed as worded, that way adds the point. One row per field a typed point
// can reach, and per kind of dialog at its options.
TEST_F(RefusedTypeAhead, APointTypedWhereAnItemIsPickedSaysHowToGoOnAddingPoints) {
  const char* repeat = "rigid_cable \"/t\" :bend_rad 20 0,0,0 200,0,0|200,0,0";
  const char* spline = "rigid_cable \"/t\" :cable_points :spline-mode 0,0,0 50,0,0 100,0,0 50,0,0";
  const std::string not_added = "The point 200,200,0 was not added: ";
  const std::string editor = "the Edit Point dialog is open and asks here for ";
  const std::string editor_way =
      "; to go on adding points, type :accept_it to end it (:abort ends it without its changes), then the point again";
  const std::string ipoint = "the Edit Interpolation Point dialog is open and asks here for ";
  const std::string ipoint_way =
      "; to go on adding points, type :accept to end it (:abort ends it without its changes), then the point again";
  const std::string curve_way =
      "; to go on adding points, type :abort to end it without its changes, then the point again";
  const std::string part_way =
      "give the cable's part, a new name in quotes (such as \"/cable1\") or a pick of a part, then type the point "
      "again";
  struct PointRow {
    const char* what;
    std::string setup, told, way;
  };
  const PointRow rows[] = {
      {"the point editor opened on a repeated point", repeat,
       editor + "a pick of its 3D Copilot or of an element" + editor_way, ":accept_it"},
      {"the point editor's point field", std::string(repeat) + "|:point_sel",
       editor + "the point to edit, picked or given by its number" + editor_way, ":abort"},
      {"the interpolation-point editor", spline, ipoint + "a pick of its 3D Copilot or of an element" + ipoint_way,
       ":accept"},
      {"the interpolation-point editor's point field", std::string(spline) + "|:i_vertex",
       ipoint + "a pick of the interpolation point to edit" + ipoint_way, ":abort"},
      {"the import's edges", "rigid_cable \"/t\" 0,0,0 200,0,0|:call_import_points :import_curves",
       "the Import Curve dialog is open and asks here for a pick of the edges to import" + curve_way, ":abort"},
      {"the export's part", "rigid_cable \"/t\" 0,0,0 200,0,0|:call_export_points :export_part",
       "the Export Curve dialog is open and asks here for the part to export to, picked or named in quotes" + curve_way,
       ":abort"},
      {"the reference cable", "rigid_cable \"/t\" 0,0,0 200,0,0|:ref_cable",
       "the cable dialog asks here for a cable to compare the length with, picked or named in quotes; to go on "
       "adding points, type :points, then the point again",
       ":points"},
      {"the reference cable before the cable has a part", "rigid_cable|:ref_cable",
       "the cable dialog asks here for a cable to compare the length with, picked or named in quotes; to add "
       "points, first type :cable_part and " +
           part_way,
       ":cable_part \"/t\""},
      {"the cable dialog's options after Build", "rigid_cable \"/t\" 0,0,0 200,0,0|:build_cbl",
       "the cable dialog asks here for an option; to go on adding points, type :points, then the point again",
       ":points"},
      // An option not offered leaves the part's prompt standing.
      {"the cable's part after an option it does not offer", "rigid_cable|:points",
       "the cable dialog asks here for the cable's part, picked or named in quotes; to add points, first " + part_way,
       "\"/t\""},
      {"the import's options", "rigid_cable \"/t\" 0,0,0 200,0,0|:call_import_points",
       "the Import Curve dialog is open and asks here for an option" + curve_way, ":abort"},
      {"the cable's part", "rigid_cable",
       "the cable dialog asks here for the cable's part, picked or named in quotes; to add points, first " + part_way,
       "\"/t\""},
  };
  for (const PointRow& r : rows) {
    SCOPED_TRACE(r.what);
    runtime().reset();
    step("(current_part \"/\")");
    for (const std::string& line : lines(r.setup)) {
      if (line.front() == '(')
        step(line);
      else
        runtime().feed(line);
    }
    std::string running = run("(oli::host-inq-curr-cmds)");
    std::string before = run("(rows)");
    host::message_log().clear();
    runtime().feed("200,200,0");
    EXPECT_EQ(errors(), std::vector<std::string>{not_added + r.told});
    EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), running);
    EXPECT_EQ(run("(rows)"), before);
    // The way named, then the point again: it is added last.
    host::message_log().clear();
    runtime().feed(r.way);
    runtime().feed("200,200,0");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
    EXPECT_EQ(run("(xyz (car (last (kro-get-points-list nil))))"), "(200.0 200.0 0.0)");
    runtime().feed("cancel");
  }
}

}  // namespace

// Typed text a prompt does not take, at every prompt of every dialog of the
// cable plug-in and of the settings dialogs: a point, a name, a number and an
// option it has not. Each is refused in the dialog's words: what was not
// taken, what the prompt asks for and a way on, never the runtime's bare
// text; the dialog waits where it was; and the way on, typed as worded, is
// taken (a point's way adds the point).
TEST_F(RefusedTypeAhead, TypedTextAPromptDoesNotTakeIsAnsweredWithAWayOn) {
  // The tools module's settings dialog and the import's edges.
  test::load_module("mirt_tools");
  const std::string ell = "rigid_cable \"/t\" 0,0,0 200,0,0 200,200,0";
  const std::string four = "rigid_cable \"/t\" :bend_rad 0 0,0,0 100,0,0 150,50,0 200,0,0 300,0,0";
  const std::string spline = "rigid_cable \"/t\" :cable_points :spline-mode 0,0,0 50,0,0 100,0,0 50,0,0";
  const std::string comp = ell + "|:comp_edit '(:action :add :row nil)";
  const std::string editor = four + "|(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))|:call_edit_point";
  test::Restore keep;
  keep.value("LUMO-CABLES", "*KRO-KEEP-CURRENT-PART*");
  // A caller's build of NAME along an L that leaves it the current part.
  step(
      "(defun caller-build (name) (setq *kro-keep-current-part* nil) (init-cable-vars) "
      "(set-cable-var :shape-uid \"Round\") "
      "(set-cable-var :current-shape-params (host-read-logical-table-row \"Round\" :row 1 :units :internal)) "
      "(lay-out '((0 0 0) (200 0 0) (200 200 0))) "
      "(prog1 (kro-build-rigid-cable name :wire-feedback (get-kro-var-wire-feedback) :build-method :part "
      ":shape-params (list :uid \"Round\" :params (get-cable-var :current-shape-params))) "
      "(kro-delete-preview-shape) (turn-cable-line-feedback-off)))");
  struct Prompt {
    const char* what;
    std::string setup;  // lines, separated by '|'; a line "(...)" is a form run as a step
    std::string enter;  // the line that enters the prompt ("": the setup waits there)
    const char* takes;  // the kinds of text the prompt takes: p point, s name, n number
  };
  const Prompt prompts[] = {
      {"the cable dialog's options", ell, ":build_method :part", ""},
      {"the cable dialog's points", ell, "", "p"},
      {"the cable's part", "rigid_cable", "", "s"},
      {"the mini toolbar switch", ell, ":mtbar_mode", ""},
      {"the rules switch", ell, ":check_rules", ""},
      {"the points table command", ell, ":cable_points", ""},
      {"the creator", ell, ":creator", "psn"},
      {"the shape and size", ell, ":cable_dia_vals", "psn"},
      {"the bend radius", ell, ":bend_rad", "n"},
      {"a connector", ell, ":conn1", "psn"},
      {"the material", ell, ":cable_material", ""},
      {"the reference cable", ell, ":ref_cable", ""},
      {"the point to insert", ell, ":insert_point", "p"},
      {"the build method", ell, ":build_method", ""},
      {"the components", comp + " :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept",
       ":components", "n"},
      {"the cable's colour", ell, ":cable_col", "n"},
      {"a connector's angle", ell, ":conn1_rot", "n"},
      {"the copilot switch", ell, ":copilot_autodir", ""},
      {"the component dialog's options", comp, "", ""},
      {"the component's type", comp, ":comp_name", "psn"},
      {"the component's distance type", comp, ":comp_dist_type", ""},
      {"the component's position", comp, ":comp_position", "p"},
      {"the component's distance", comp + "|:comp_dist_type :distance", ":comp_distance", "n"},
      {"the component's percentage", comp + "|:comp_dist_type :percentage", ":comp_percent", "n"},
      {"the component's colour", comp, ":comp_color", "n"},
      {"the component's angle", comp, ":comp_rot_angle", "n"},
      {"the point editor's options", editor, "", ""},
      {"the point editor's point", editor, ":point_sel", "n"},
      {"the point editor's bend radius", editor, ":bend_edit_rad", "n"},
      {"the point editor's offset", editor, ":offset_vec", "p"},
      {"the interpolation-point editor's options", spline, "", ""},
      {"the interpolation point", spline, ":i_vertex", ""},
      {"the import's options", ell + "|:call_import_points", "", ""},
      {"the import's edges", ell + "|:call_import_points", ":import_curves", ""},
      {"the import's start row", ell + "|:call_import_points", ":start_row", "n"},
      {"the import's accuracy", ell + "|:call_import_points", ":accuracy", "n"},
      {"the export's options", ell + "|:call_export_points", "", ""},
      {"the export's part", ell + "|:call_export_points", ":export_part", "s"},
      {"the merge's options", four + "|:call_merge_points", "", ""},
      {"the merge's end row", four + "|:call_merge_points", ":end_row", "n"},
      {"the offset dialog", ell + "|rigid_cable_offset_point", "", "p"},
      {"the offset dialog's options", ell + "|rigid_cable_offset_point|:offset_pnt 0,0,0", "", ""},
      {"the offset dialog's offset", ell + "|rigid_cable_offset_point", ":offset_pnt", "p"},
      {"the interpolation point to insert", spline + "|:points", ":insert_interpolation_point", "p"},
      {"the import's flip", ell + "|:call_import_points", ":flip_start", ""},
      {"the import's end row", ell + "|:call_import_points", ":end_row", "n"},
      // A cable current after a caller's build that leaves it so: the dialog
      // opens on it, at its points.
      {"the points of a cable current after a caller's build", "(caller-build \"/t\")|rigid_cable", "", "p"},
      {"the same where the name typed is a cable", "(caller-build \"/zz\")|(caller-build \"/t\")|rigid_cable", "", "p"},
      {"the settings dialog's options", "KRO_SETTINGS", "", ""},
      {"the settings dialog's label size", "KRO_SETTINGS", ":rel_lbl_size", "n"},
      {"the tools' settings dialog", "MITL_SETTINGS", "", ""},
  };
  struct Kind {
    char letter;
    std::string typed, told;
  };
  const Kind kinds[] = {{'p', "300,300,0", "The point 300,300,0 was not added: "},
                        {'s', "\"/zz\"", "The name \"/zz\" was not taken: "},
                        {'n', "7", "The number 7 was not taken: "},
                        {'o', ":nosuch", "The option :nosuch was not taken: "}};
  // The way on is the refusal's last clause: its input (the one after "or"
  // where a value comes first, a value the field takes where that is the
  // way), then what follows it ("then :cable_part ...", the point again).
  auto way_lines = [](const std::string& told, const std::string& typed) {
    std::string way = told.substr(told.rfind("; ") + 2);
    std::vector<std::string> out;
    if (way.find("give the cable's part") != std::string::npos) {
      if (way.find("type :cable_part and") != std::string::npos) out.push_back(":cable_part");
      return out.push_back("\"/t\""), out.push_back(typed), out;
    }
    std::string s = way.substr(way.find("type ") + 5);
    if (std::size_t o = s.find(", or "); o != std::string::npos) s = s.substr(o + 5);
    if (s.rfind("a point", 0) == 0) return std::vector<std::string>{"100,100,0"};
    if (s.rfind("a part", 0) == 0) return std::vector<std::string>{"\"/t\""};
    out.push_back(s.substr(0, std::min({s.find(" to "), s.find(", then"), s.find(" (")})));
    if (std::size_t then = way.find("then :cable_part "); then != std::string::npos)
      out.push_back(way.substr(then + 5));
    if (way.find("then :points and") != std::string::npos) out.push_back(":points");
    if (way.find("the point again") != std::string::npos) out.push_back(typed);
    return out;
  };
  auto open = [&](const std::string& setup) {
    runtime().reset();
    step("(current_part \"/\")");
    step("(dolist (n '(\"/t\" \"/zz\")) (let ((o (host-pathname-to-obj n))) (when o (delete_3d o))))");
    for (const std::string& line : lines(setup)) {
      if (line.front() == '(')
        step(line);
      else
        runtime().feed(line);
    }
  };
  for (const Prompt& p : prompts) {
    for (const Kind& k : kinds) {
      if (std::string(p.takes).find(k.letter) != std::string::npos) continue;
      SCOPED_TRACE(std::string(p.what) + ": " + k.typed);
      open(p.setup);
      if (!p.enter.empty()) runtime().feed(p.enter);
      std::string running = run("(oli::host-inq-curr-cmds)");
      host::message_log().clear();
      runtime().feed(k.typed);
      std::vector<std::string> told = errors();
      if (told.size() != 1u) {
        ADD_FAILURE() << running << " told " << told.size();
        continue;
      }
      // A settings dialog adds no points: a point there is not taken.
      std::string words = k.told;
      if (k.letter == 'p' && p.setup.find("_SETTINGS") != std::string::npos)
        words = "The point " + k.typed + " was not taken: ";
      EXPECT_EQ(told[0].rfind(words, 0), 0u) << told[0];
      for (const char* bare : {"Unknown option", "Invalid", "is not a choice", "No such item"})
        EXPECT_EQ(told[0].find(bare), std::string::npos) << told[0];
      EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), running);
      host::message_log().clear();
      std::string shown;
      for (const std::string& line : way_lines(told[0], k.typed)) {
        shown += line + " | ";
        runtime().feed(line);
      }
      EXPECT_TRUE(errors().empty()) << told[0] << "\n typed: " << shown << "\n" << errors().front();
      // A name's way starts or takes the cable named.
      // A name's way starts or takes the cable named (a new one asks first
      // whether it starts from the dialog's data).
      if (told[0].find("start or take the cable") != std::string::npos) {
        if (prompt().rfind("Do you want to use the existing data", 0) == 0) runtime().feed(":yes");
        EXPECT_TRUE(errors().empty()) << told[0] << "\n" << errors().front();
        EXPECT_EQ(run("(get-kro-cable-var-part :return-name t)"), "\"/zz\"") << told[0] << "\n" << prompt();
      }
      if (k.letter == 'p' && running != "(\"KRO_SETTINGS\")" && running != "(\"MITL_SETTINGS\")") {
        EXPECT_EQ(run("(xyz (car (last (kro-get-points-list nil))))"), "(300.0 300.0 0.0)") << told[0];
      }
    }
  }

  // An option the dialog does not offer now, typed with its value: named in
  // the dialog's words with the way to it; that way typed is taken, and
  // after it (and what it asks for) the option typed again is taken.
  struct Off {
    const char* what;
    std::string setup, typed;
    std::vector<std::string> then;  // after the way: what it asks for, then the option again
  };
  const Off offs[] = {
      {"an option before the cable has a part", "rigid_cable", ":bend_rad 10", {"\"/t\"", ":bend_rad 10"}},
      {"Build before the cable has a part", "rigid_cable", ":build_cbl", {"\"/t\""}},
      {"the point editor's offset after a deletion",
       editor + "|:delete_mode :next :edit_mode",
       ":offset_vec 0,10,0",
       {"pick 150,50,0", ":offset_vec 0,10,0"}},
      {"the point editor's coordinates after a deletion",
       editor + "|:delete_mode :next :edit_mode",
       ":x_coor 5",
       {"pick 150,50,0", ":x_coor 160"}},
      {"the interpolation-point editor's coordinates with no point picked",
       spline + "|:split_i_pt :next :edit_i_pt",
       ":x_coor 5",
       {}},
  };
  for (const Off& o : offs) {
    SCOPED_TRACE(o.what);
    open(o.setup);
    std::string running = run("(oli::host-inq-curr-cmds)");
    host::message_log().clear();
    runtime().feed(o.typed);
    std::vector<std::string> told = errors();
    ASSERT_EQ(told.size(), 1u) << running;
    const std::string option = o.typed.substr(0, o.typed.find(' '));
    EXPECT_EQ(told[0].rfind("The option " + option + " was not taken: ", 0), 0u) << told[0];
    EXPECT_NE(told[0].find(" does not offer "), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("not available"), std::string::npos) << told[0];
    EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), running);
    host::message_log().clear();
    std::string way = told[0].substr(told[0].rfind("; type ") + 7);
    runtime().feed(way.substr(0, way.find(' ')));
    for (const std::string& line : o.then) runtime().feed(line);
    EXPECT_TRUE(errors().empty()) << told[0] << "\n" << errors().front();
    runtime().feed("cancel");
  }
}

// A value the design rules refuse, and an option the dialog does not offer
// now: each refusal says what was not taken and a way on; each way, typed,
// is taken. A limit named is the limit: taken, and one place above refused.
// A refused option leaves the prompt it was typed at: a point typed next is
// added.
TEST_F(RefusedTypeAhead, ARuleRefusedValueOrAnOptionNotOfferedNamesAWayThatWorks) {
  const std::string ell = "rigid_cable \"/t\" 0,0,0 100,0,0 100,100,0";
  const std::string rule = "The minimum straight distance between bends (30) has been violated at segment 1. ";
  const std::string built =
      "The option :build_cbl was not taken: the cable dialog does not offer Build Cable now: the cable is built as "
      "it stands; type complete to keep it, or change a point or a value first and Build builds it again";
  struct Row {
    const char* what;
    std::string setup, typed, told;  // told: "" where only the way is looked at
    std::vector<std::string> way;    // typed after the refusal, each taken
    const char* probe;               // its value after the way
    const char* after;
  };
  const Row rows[] = {
      {"the bend radius, at the limit named",
       ell,
       ":bend_rad 100",
       rule + "The bend radius 100 was not taken: type a radius of at most 70 (the largest that keeps the design rules "
              "and builds here), or :check_rules :off to stop checking the design rules, then :bend_rad 100",
       {"70"},
       "(get-cable-var :bend_rad)",
       "70.0"},
      {"the bend radius, one place above the limit",
       ell,
       ":bend_rad 70.0001",
       "",
       {},
       "(get-cable-var :bend_rad)",
       "30"},
      {"the bend radius, rules off",
       ell,
       ":bend_rad 100",
       "",
       {":check_rules :off", ":bend_rad 100"},
       "(get-cable-var :bend_rad)",
       "100.0"},
      {"a row's radius in the point editor",
       ell + "|:cable_points :enable-multi-rad|(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))|:call_edit_point",
       ":bend_edit_rad 100",
       rule + "The radius 100 of point 2 was not taken: type a radius of at most 70 (the largest that keeps the "
              "design rules and builds here)",
       {"70"},
       "(kro-read-from-ltab 1 :rad)",
       "70.0"},
      {"Build at the points after a Build",
       ell + "|:build_cbl|:points",
       ":build_cbl",
       built,
       {"200,100,0"},
       "(length (rows))",
       "4"},
      {"Build at the options after a Build",
       ell + "|:build_cbl",
       ":build_cbl",
       built,
       {"complete"},
       "(oli::host-inq-curr-cmds)",
       "NIL"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    runtime().reset();
    step("(current_part \"/\")");
    step("(let ((o (host-pathname-to-obj \"/t\"))) (when o (delete_3d o)))");
    for (const std::string& line : lines(r.setup)) {
      if (line.front() == '(')
        step(line);
      else
        runtime().feed(line);
    }
    const std::string at = prompt();
    host::message_log().clear();
    runtime().feed(r.typed);
    std::vector<std::string> told = errors();
    ASSERT_EQ(told.size(), 1u);
    if (!r.told.empty()) {
      EXPECT_EQ(told[0], r.told);
    }
    // The option refused leaves the prompt it was typed at.
    if (r.typed == ":build_cbl") {
      EXPECT_EQ(prompt(), at);
    }
    host::message_log().clear();
    for (const std::string& line : r.way) runtime().feed(line);
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run(r.probe), r.after);
    runtime().reset();
  }
}
