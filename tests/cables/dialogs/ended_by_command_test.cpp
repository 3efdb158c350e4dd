// A new command typed while the cable dialogs run (a settings dialog, or the
// cable dialog's own command for the next cable) ends them, as it always
// has; each dialog ended says first, in its own words, what it held that is
// not kept, the model is as it was before what was lost, and the new command
// runs and takes what is typed next. A dialog holding nothing unbuilt says
// nothing. And while the offset dialog runs over the cable dialog, the cable
// dialog's panel buttons are refused in words, and the offset dialog goes on.
#include <algorithm>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/geometry/kernel_guard.h"
#include "tests/cables/dialogs/main/main_dialog_fixture.h"
#include "tests/support/modules.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun no-offset () (set-kro-var :pick_offset (make-gpnt3d :x 0 :y 0 :z 0)) :ok)
(defun offset () (xyz (get-kro-var :pick_offset)))
(defun kept-fields (name)
  (let* ((part (host-pathname-to-obj name))
         (props (getf (get-kro-cable-attr part :xform nil) :prop_list)))
    (list (getf props :creator) (getf props :create_date) (host-inq-obj-contents-name part) (getf props :part_rev))))
)LISP";

// Typed as a step: the root part made current (a cable is then opened by name).
constexpr const char* kRootCurrent = "(elan::current_part (host-pathname-to-obj \"/\"))";

class EndedByCommand : public test::MainDialog {
 protected:
  void SetUp() override {
    // MITL_SETTINGS is the tools module's, and the import reads its curve with it.
    test::load_module("mirt_tools");
    load_helpers(kHelpers);
    step("(wire \"w\" '((100 100 0) (250 100 0)))");
    // A second edge, on from the first one's end.
    step("(wire \"w2\" '((250 100 0) (250 200 0)))");
    step("(no-offset)");
    root_current();
  }
  // Typed lines, or forms run as steps (a control pressed).
  static void type(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      if (!line.empty() && line[0] == '(')
        step(line);
      else
        runtime().feed(line);
    }
  }
  static std::vector<std::string> messages() { return host::message_log().texts(host::MessageKind::message); }
  static std::string digest() { return run("(host-model-digest)"); }
  static std::string q(const std::string& s) { return "\"" + s + "\""; }
};

// The cable dialog holding points it has not built, ended by each command
// that can end it: it says so, the model is as before the dialog, and the
// new command runs and takes the next input.
TEST_F(EndedByCommand, ACableWithPointsNotBuiltIsSaidToBeLost) {
  struct Case {
    const char* command;
    const char* runs;   // the dialog that runs then
    const char* next;   // typed next
    const char* probe;  // a form showing the new dialog took it
    const char* answer;
  };
  const Case cases[] = {
      {"KRO_SETTINGS", "KRO_SETTINGS", ":check_rules :off", "pers::ext-kro_settings-check_rules", "NIL"},
      {"MITL_SETTINGS", "MITL_SETTINGS", "complete", "(oli::host-inq-curr-cmds)", "NIL"},
      {"rigid_cable \"/next\"", "RIGID_CABLE", "0,0,0 100,0,0", "(rows)", "((0.0 0.0 0.0) (100.0 0.0 0.0))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string before = digest();
    runtime().feed("rigid_cable \"/la\" 0,0,0 200,0,0");
    ASSERT_EQ(run("(rows)"), "((0.0 0.0 0.0) (200.0 0.0 0.0))");
    host::message_log().clear();
    runtime().feed(c.command);
    const std::string word = std::string(c.command).substr(0, std::string(c.command).find(' '));
    EXPECT_EQ(messages(), std::vector<std::string>{"The cable dialog was ended by " + word +
                                                   ", and the cable /la was not built: its 2 points were not kept"});
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(runtime().running_names(), std::vector<std::string>{c.runs});
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(run("(host-pathname-to-obj \"/la\")"), "NIL");
    runtime().feed(c.next);
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run(c.probe), c.answer);
    runtime().reset();
    root_current();
  }
}

// Every dialog a command ends, holding something or nothing: what each says,
// innermost first, and the model and the values it held as they were.
TEST_F(EndedByCommand, EveryDialogEndedSaysWhatItDidNotKeepAndOnlyThat) {
  const std::string by = " dialog was ended by MITL_SETTINGS, and ";
  auto cable = [&](const char* name, int points) {
    return "The cable" + by + "the cable " + name + " was not built: its " + std::to_string(points) +
           " points were not kept";
  };
  struct Case {
    const char* what;
    std::vector<std::string> kept;  // typed first: what the model keeps
    std::vector<std::string> held;  // typed next: what is lost
    std::vector<std::string> said;
    const char* probe;  // a form answering T afterwards ("" none)
  };
  const Case cases[] = {
      {"a cable dialog with no points", {}, {"rigid_cable \"/n1\""}, {}, ""},
      {"a cable built, nothing since",
       {"rigid_cable \"/n2\" 0,0,0 200,0,0 :build_cbl"},
       {},
       {},
       "(= (stored-rows \"/n2\") 2)"},
      {"a cable built, a point added since",
       {"rigid_cable \"/n3\" 0,0,0 200,0,0 :build_cbl"},
       {":points 200,100,0"},
       {"The cable" + by + "the changes to /n3 that were not built were not kept: /n3 stays as it was"},
       "(= (stored-rows \"/n3\") 2)"},
      {"the settings dialog, nothing changed", {}, {"KRO_SETTINGS"}, {}, ""},
      {"the settings dialog, a setting changed",
       {"(setq *kro-check-illegal-cond* t)"},
       {"KRO_SETTINGS :check_rules :off"},
       {"The Edit Trelvix Settings" + by + "its changes to Show Design Rules were not stored"},
       "(eq *kro-check-illegal-cond* t)"},
      {"the offset dialog, nothing entered", {}, {"rigid_cable \"/n4\"", "rigid_cable_offset_point"}, {}, ""},
      {"the offset dialog, an offset entered",
       {},
       {"rigid_cable \"/n5\" 0,0,0 200,0,0", "rigid_cable_offset_point :offset_pnt 0,0,7"},
       {"The offset" + by + "the offset 0,0,7 was not set: points are still offset by 0,0,0", cable("/n5", 2)},
       "(equal (offset) '(0.0 0.0 0.0))"},
      {"the merge dialog",
       {},
       {"rigid_cable \"/n6\" 0,0,0 100,0,0 100,100,0 200,100,0", ":call_merge_points"},
       {"The Merge Curves" + by + "rows 1 to 4 were not merged", cable("/n6", 4)},
       ""},
      {"the export dialog",
       {},
       {"rigid_cable \"/n7\" 0,0,0 100,0,0 100,100,0", ":call_export_points :export_part \"exp\""},
       {"The Export Curve" + by + "rows 1 to 3 were not exported", cable("/n7", 3)},
       "(null (host-pathname-to-obj \"/exp\"))"},
      {"the import dialog, an edge picked",
       {},
       {"rigid_cable \"/n8\" 0,0,0 100,0,0 100,100,0", ":call_import_points :import_curves pick 175,100,0 :accuracy"},
       {"The Import Curve" + by + "the edge picked was not imported", cable("/n8", 3)},
       ""},
      {"the import dialog, an edge picked, its selection still open",
       {},
       {"rigid_cable \"/n13\" 0,0,0 100,0,0 100,100,0", ":call_import_points :import_curves pick 175,100,0"},
       {"The Import Curve" + by + "the edge picked was not imported", cable("/n13", 3)},
       ""},
      {"the import dialog, one edge picked twice, its selection still open",
       {},
       {"rigid_cable \"/n29\" 0,0,0 100,0,0 100,100,0",
        ":call_import_points :import_curves pick 175,100,0 pick 150,100,0"},
       {"The Import Curve" + by + "the edge picked was not imported", cable("/n29", 3)},
       ""},
      {"the import dialog, an edge taken, another picked in its selection opened again",
       {},
       {"rigid_cable \"/n14\" 0,0,0 100,0,0 100,100,0",
        ":call_import_points :import_curves pick 175,100,0 :accuracy 0.1 :import_curves pick 250,150,0"},
       {"The Import Curve" + by + "the 2 edges picked were not imported", cable("/n14", 3)},
       ""},
      {"the import dialog, an edge taken, the same edge picked in its selection opened again",
       {},
       {"rigid_cable \"/n30\" 0,0,0 100,0,0 100,100,0",
        ":call_import_points :import_curves pick 175,100,0 :accuracy 0.1 :import_curves pick 150,100,0"},
       {"The Import Curve" + by + "the edge picked was not imported", cable("/n30", 3)},
       ""},
      {"the point editor, a point moved",
       {"rigid_cable \"/n9\" 0,0,0 100,0,0 100,100,0 :build_cbl", "(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))"},
       {":call_edit_point :x_coor 120"},
       {"The Edit Point" + by + "the changes made in it to the points were not kept",
        "The cable" + by + "the changes to /n9 that were not built were not kept: /n9 stays as it was"},
       "(= (stored-rows \"/n9\") 3)"},
      {"the point editor, a point picked to be deleted",
       {"rigid_cable \"/n15\" 0,0,0 100,0,0 100,100,0 200,100,0 :build_cbl",
        "(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))"},
       {":call_edit_point :delete_mode :point_sel 3"},
       {"The Edit Point" + by + "point 3 picked to be deleted was not deleted"},
       "(= (stored-rows \"/n15\") 4)"},
      {"the point editor, nothing moved",
       {"rigid_cable \"/n10\" 0,0,0 100,0,0 100,100,0 :build_cbl", "(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))"},
       {":call_edit_point"},
       {},
       ""},
      // A cable opened, a build marked due by what changed nothing (a
      // radius typed back to the one built, an editor aborted or refused):
      // nothing is lost. A colour written at once and taken back is.
      {"a cable opened, its radius typed again",
       {"rigid_cable \"/n17\" 0,0,0 200,0,0 200,200,0 :bend_rad 30 complete", kRootCurrent, "rigid_cable \"/n17\""},
       {":bend_rad 30"},
       {},
       "(= (stored-rows \"/n17\") 3)"},
      {"a cable opened, the point editor aborted",
       {"rigid_cable \"/n18\" 0,0,0 100,0,0 100,100,0 complete", kRootCurrent, "rigid_cable \"/n18\"",
        "(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))"},
       {":call_edit_point :x_coor 120 :abort"},
       {},
       "(= (stored-rows \"/n18\") 3)"},
      {"a cable opened, the interpolation-point editor refused",
       {"rigid_cable \"/n19\" 0,0,0 100,0,0 100,100,0 complete", kRootCurrent, "rigid_cable \"/n19\""},
       {":call_edit_i_point"},
       {},
       "(= (stored-rows \"/n19\") 3)"},
      {"a cable opened, its radius typed again and a point added",
       {"rigid_cable \"/n20\" 0,0,0 200,0,0 complete", kRootCurrent, "rigid_cable \"/n20\""},
       {":bend_rad 30 :points 200,100,0"},
       {"The cable" + by + "the changes to /n20 that were not built were not kept: /n20 stays as it was"},
       "(= (stored-rows \"/n20\") 2)"},
      {"a cable opened, its colour changed",
       {"rigid_cable \"/n21\" 0,0,0 200,0,0 complete", kRootCurrent, "rigid_cable \"/n21\""},
       {":cable_col 255"},
       {"The cable" + by + "the changes to /n21 that were not built were not kept: /n21 stays as it was"},
       "(not (eql (getf (getf (get-kro-cable-attr (host-pathname-to-obj \"/n21\") :xform nil) :prop_list) :cable_col) "
       "255))"},
      // After a build in the run, the same: what changed nothing since the
      // build loses nothing; a colour written at once is lost.
      {"a cable built, the point editor asked with no point selected",
       {"rigid_cable \"/n22\" 0,0,0 100,0,0 100,100,0 :build_cbl"},
       {":call_edit_point"},
       {},
       "(= (stored-rows \"/n22\") 3)"},
      {"a cable built, the point editor aborted",
       {"rigid_cable \"/n23\" 0,0,0 100,0,0 100,100,0 :build_cbl", "(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))"},
       {":call_edit_point :x_coor 120 :abort"},
       {},
       "(= (stored-rows \"/n23\") 3)"},
      {"a cable built, its radius typed again",
       {"rigid_cable \"/n24\" 0,0,0 200,0,0 200,200,0 :bend_rad 30 :build_cbl"},
       {":bend_rad 30"},
       {},
       "(= (stored-rows \"/n24\") 3)"},
      {"a cable built, its colour changed",
       {"rigid_cable \"/n25\" 0,0,0 200,0,0 :build_cbl"},
       {":cable_col 255"},
       {"The cable" + by + "the changes to /n25 that were not built were not kept: /n25 stays as it was"},
       "(not (eql (getf (getf (get-kro-cable-attr (host-pathname-to-obj \"/n25\") :xform nil) :prop_list) :cable_col) "
       "255))"},
      // A curve exported since the run's checkpoint is taken back with it,
      // and named; one exported before a build stays.
      {"a stored cable, a curve exported into a new part",
       {"rigid_cable \"/n26\" 0,0,0 100,0,0 100,100,0 complete", kRootCurrent, "rigid_cable \"/n26\""},
       {":call_export_points :export_part \"/x26\" :accept"},
       {"The cable" + by + "the part /x26 made by an export was removed"},
       "(null (host-pathname-to-obj \"/x26\"))"},
      {"a cable not built, a curve exported into a new part",
       {},
       {"rigid_cable \"/n27\" 0,0,0 100,0,0 100,100,0", ":call_export_points :export_part \"x27\" :accept"},
       {cable("/n27", 3) + "; the part /x27 made by an export was removed"},
       "(null (host-pathname-to-obj \"/x27\"))"},
      {"a curve exported, then the cable built",
       {"rigid_cable \"/n28\" 0,0,0 100,0,0 100,100,0", ":call_export_points :export_part \"x28\" :accept",
        ":build_cbl"},
       {},
       {},
       "(not (null (host-pathname-to-obj \"/x28\")))"},
      {"the interpolation-point editor, a point moved",
       {},
       {"rigid_cable \"/n11\" 0,0,0 100,0,0 100,100,0 :cable_points :spline-mode 160,150,0 200,100,0", "160,150,0",
        ":x_coor 170"},
       {"The Edit Interpolation Point" + by + "the changes made in it to the interpolation points were not kept",
        cable("/n11", 4)},
       ""},
      {"the component dialog, a component chosen",
       {},
       {"rigid_cable \"/n12\" 0,0,0 200,0,0", ":comp_edit '(:action :add :row nil) :comp_name \"clip\""},
       {"The component" + by + "the component clip was not added", cable("/n12", 2)},
       ""},
      {"the component dialog, a component being entered, none chosen",
       {},
       {"rigid_cable \"/n16\" 0,0,0 200,0,0", ":comp_edit '(:action :add :row nil) :comp_distance 30"},
       {"The component" + by + "the component being entered was not added", cable("/n16", 2)},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = digest();
    type(c.kept);
    // Where what is kept ended no dialog (nothing built), the model is as
    // it was before any; a cable built keeps its stored rows (the probe).
    const bool nothing_built = runtime().running().empty();
    type(c.held);
    host::message_log().clear();
    runtime().feed("MITL_SETTINGS");
    EXPECT_EQ(messages(), c.said);
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(runtime().running_names(), std::vector<std::string>{"MITL_SETTINGS"});
    if (nothing_built) {
      EXPECT_EQ(digest(), before);
    }
    if (c.probe[0]) {
      EXPECT_EQ(run(c.probe), "T");
    }
    runtime().reset();
    root_current();
  }
}

// A new cable's points (and its components' entries) carried over by the
// Keep answer to the question a new name raises are the new cable's, held
// by the dialog alone: every ending by a command names each by the name
// they were kept for, however they came (typed, picked, from a cable built
// or opened), and the model is as it was (a cable built before stands).
// The question still open, they are the first cable's.
TEST_F(EndedByCommand, PointsKeptForANewNameAreNamedByEveryEnding) {
  struct Case {
    const char* what;
    std::vector<std::string> kept;  // typed first: what the model keeps
    std::vector<std::string> held;  // typed next
    const char* said;               // after "and "
  };
  const Case cases[] = {
      {"typed points kept",
       {},
       {"rigid_cable \"/k1\" 0,0,0 200,0,0 200,200,0", ":cable_part \"/k2\"", ":yes"},
       "the cable /k2 was not built: its 3 points were not kept"},
      {"five picked points kept",
       {},
       {"rigid_cable \"/k1\"", "pick 0,0,0", "pick 100,0,0", "pick 100,100,0", "pick 200,100,0", "pick 200,200,0",
        ":cable_part \"/k2\" :yes"},
       "the cable /k2 was not built: its 5 points were not kept"},
      {"a built cable's points kept",
       {"rigid_cable \"BUILT\" 0,0,0 200,0,0 :build_cbl"},
       {":cable_part \"/k2\" :yes"},
       "the cable /k2 was not built: its 2 points were not kept"},
      {"an opened cable's points kept",
       {"rigid_cable \"BUILT\" 0,0,0 200,0,0 200,200,0 complete", kRootCurrent},
       {"rigid_cable :cable_part \"BUILT\"", ":cable_part \"/k2\" :yes"},
       "the cable /k2 was not built: its 3 points were not kept"},
      {"kept twice, the second name cancelled",
       {},
       {"rigid_cable \"/k1\" 0,0,0 200,0,0", ":cable_part \"/k2\" :yes", ":cable_part \"/k4\" :no"},
       "the cable /k2 was not built: its 2 points were not kept"},
      {"typed points and a clip kept",
       {},
       {"rigid_cable \"/k1\" 0,0,0 200,0,0 200,200,0",
        ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept",
        ":cable_part \"/k2\" :yes"},
       "the cable /k2 was not built: its 3 points and component 1 (clip) were not kept"},
      {"the question still open",
       {},
       {"rigid_cable \"/k1\" 0,0,0 200,0,0 200,200,0", ":cable_part \"/k2\""},
       "the cable /k1 was not built: its 3 points were not kept"},
  };
  // Each built cable a name of its own.
  int built = 0;
  const auto named = [&](std::vector<std::string> lines) {
    for (std::string& line : lines)
      if (const std::size_t at = line.find("BUILT"); at != std::string::npos)
        line.replace(at, 5, "/b" + std::to_string(built));
    return lines;
  };
  for (const char* command : {"KRO_SETTINGS", "rigid_cable :cable_part \"/k3\""}) {
    const std::string word = std::string(command).substr(0, std::string(command).find(' '));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", ended by " + command);
      ++built;
      type(named(c.kept));
      const std::string before = digest();
      type(named(c.held));
      ASSERT_TRUE(errors().empty()) << errors().front();
      host::message_log().clear();
      runtime().feed(command);
      EXPECT_EQ(messages(), std::vector<std::string>{"The cable dialog was ended by " + word + ", and " + c.said});
      EXPECT_TRUE(errors().empty()) << errors().front();
      // Nothing built, the model is as before; a cable built stands.
      if (c.kept.empty()) {
        EXPECT_EQ(digest(), before);
      } else {
        EXPECT_NE(run("(host-pathname-to-obj \"/b" + std::to_string(built) + "\")"), "NIL");
      }
      for (const char* name : {"/k1", "/k2", "/k3", "/k4"})
        EXPECT_EQ(run("(host-pathname-to-obj " + q(name) + ")"), "NIL") << name;
      runtime().reset();
      root_current();
    }
  }
}

// Another cable part taken (or the same one taken again) reads its record,
// or starts it anew: the cable the dialog held until then, where its points
// or changes were not built, is named as it goes; nothing is said where
// nothing was held unbuilt, or where the part taken carries on with what
// the dialog holds (an empty part, while the data are kept for new
// cables). The cables built stand as they were.
TEST_F(EndedByCommand, ACableHeldUnbuiltIsNamedWhenAnotherPartIsTaken) {
  type({"rigid_cable \"/h1\" 0,0,0 200,0,0 200,200,0 complete", kRootCurrent,
        "rigid_cable \"/h2\" 0,0,0 100,0,0 complete", kRootCurrent, "(create_part :name \"hempty\")", kRootCurrent});
  ASSERT_TRUE(errors().empty()) << errors().front();
  struct Case {
    const char* what;
    std::vector<std::string> held;  // typed, then the part is taken
    const char* taken;
    std::string said;  // "" nothing
    long long rows;    // the table's rows after
  };
  const std::string other = "Another cable part was taken, and ";
  const Case cases[] = {
      {"a new cable's points, a cable taken",
       {"rigid_cable \"/hx\" 0,0,0 300,0,0"},
       "/h1",
       other + "the cable /hx was not built: its 2 points were not kept",
       3},
      {"a cable opened and changed, taken again",
       {"rigid_cable \"/h1\"", ":points 300,300,0"},
       "/h1",
       "The cable part was taken again, and the changes to /h1 that were not built were not kept: /h1 stays as it was",
       3},
      {"a cable opened and changed, another taken",
       {"rigid_cable \"/h1\"", ":points 300,300,0"},
       "/h2",
       other + "the changes to /h1 that were not built were not kept: /h1 stays as it was",
       2},
      {"a cable opened, nothing changed, another taken", {"rigid_cable \"/h1\""}, "/h2", "", 2},
      {"a new cable's points, an empty part taken, the data kept",
       {"rigid_cable \"/hy\" 0,0,0 300,0,0"},
       "/hempty",
       "",
       2},
      {"a new cable's points, an empty part taken, the data cleared",
       {"(setq *kro-use-previous-cabledata* nil)", "rigid_cable \"/hz\" 0,0,0 300,0,0"},
       "/hempty",
       other + "the cable /hz was not built: its 2 points were not kept",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::message_log().clear();
    type(c.held);
    ASSERT_TRUE(errors().empty()) << errors().front();
    runtime().feed(":cable_part " + q(c.taken));
    EXPECT_EQ(errors(), c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
    EXPECT_EQ(run("(kro-num-table-rows)"), std::to_string(c.rows));
    EXPECT_EQ(run("(list (stored-rows \"/h1\") (stored-rows \"/h2\"))"), "(3 2)");
    runtime().reset();
    step("(setq *kro-use-previous-cabledata* t)");
    root_current();
  }
}

// An empty part holds no cable: the points placed on it are a new cable's,
// and every ending names them so (never as changes to a cable); the part
// stays, empty. A cable opened and changed is still named by its changes.
TEST_F(EndedByCommand, PointsPlacedOnAnEmptyPartAreANewCablesAtEveryEnding) {
  type({"rigid_cable \"/g1\" 0,0,0 200,0,0 200,200,0 complete", kRootCurrent, "(create_part :name \"gempty\")",
        kRootCurrent});
  ASSERT_TRUE(errors().empty()) << errors().front();
  const std::string new_cable = "the cable /gempty was not built: its 2 points and component 1 (clip) were not kept";
  const std::string changes = "the changes to /g1 that were not built were not kept: /g1 stays as it was";
  struct Case {
    const char* what;
    const char* part;    // the part opened
    const char* points;  // typed on it
    const char* ending;
    std::string said;  // message or error, the ending's
  };
  const Case cases[] = {
      {"a command", "/gempty", "0,0,0 300,0,0", "KRO_SETTINGS",
       "The cable dialog was ended by KRO_SETTINGS, and " + new_cable},
      {"the cable command", "/gempty", "0,0,0 300,0,0", "rigid_cable",
       "The cable dialog was ended by rigid_cable, and " + new_cable},
      {"another part taken", "/gempty", "0,0,0 300,0,0", ":cable_part \"/g1\"",
       "Another cable part was taken, and " + new_cable},
      {"a cable, a command", "/g1", "200,400,0", "KRO_SETTINGS",
       "The cable dialog was ended by KRO_SETTINGS, and " + changes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = digest();
    type({std::string("rigid_cable ") + q(c.part) + " " + c.points,
          ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 "
          ":accept"});
    ASSERT_TRUE(errors().empty()) << errors().front();
    host::message_log().clear();
    runtime().feed(c.ending);
    std::vector<std::string> said = messages();
    for (const std::string& e : errors()) said.push_back(e);
    EXPECT_EQ(said, std::vector<std::string>{c.said});
    runtime().reset();
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(run("(list (stored-rows \"/g1\") (stored-rows \"/gempty\"))"), "(3 0)");
    root_current();
    host::message_log().clear();
  }
}

// Another cable part taken returns the model to where the dialog began: a
// curve exported since is named as it goes, once, and the new cable opens.
TEST_F(EndedByCommand, ACurveExportedIsNamedWhenAnotherCableIsTaken) {
  type({"rigid_cable \"/t2\" 0,0,0 200,0,0 complete", kRootCurrent,
        "rigid_cable \"/t1\" 0,0,0 100,0,0 100,100,0 complete", kRootCurrent, "rigid_cable \"/t1\"",
        ":call_export_points :export_part \"/xt\" :accept"});
  ASSERT_EQ(run("(null (host-pathname-to-obj \"/xt\"))"), "NIL");
  host::message_log().clear();
  runtime().feed(":cable_part \"/t2\"");
  EXPECT_EQ(errors(), std::vector<std::string>{"Another cable part was taken, and the part /xt made by an export was "
                                               "removed: the model went back to where the dialog began or last built"});
  EXPECT_EQ(run("(null (host-pathname-to-obj \"/xt\"))"), "T");
  host::message_log().clear();
  runtime().feed("MITL_SETTINGS");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// The fields OK alone stores (no build is due for them: creator, date, part
// number, revision), typed and not stored when a command ends the cable
// dialog: each is named by its title, beside the points or the changes not
// built, and the cable keeps what it held. A value typed back to what the
// cable holds, or one a build stored, is no loss and is not named.
TEST_F(EndedByCommand, TheFieldsOkAloneStoresAreNamedWhenNotKept) {
  runtime().feed("rigid_cable \"/e1\" 0,0,0 200,0,0 :creator \"Ann\" :part_number \"PN1\" :build_cbl complete");
  ASSERT_TRUE(errors().empty()) << errors().front();
  runtime().reset();
  const std::string found = run("(kept-fields \"/e1\")");
  ASSERT_EQ(found.substr(0, 7), "(\"Ann\" ") << found;
  const std::string by = "The cable dialog was ended by KRO_SETTINGS, and ";
  struct Case {
    const char* what;
    const char* typed;
    const char* said;  // "" nothing
  };
  const Case cases[] = {
      {"creator and revision", "rigid_cable :cable_part \"/e1\" :creator \"Someone\" :part_rev \"B\"",
       "the Creator and Revision typed for /e1 were not kept: /e1 stays as it was"},
      {"date", "rigid_cable :cable_part \"/e1\" :create_date \"2020-01-01\"",
       "the Date typed for /e1 was not kept: /e1 stays as it was"},
      {"part number", "rigid_cable :cable_part \"/e1\" :part_number \"PN7\"",
       "the Part # typed for /e1 was not kept: /e1 stays as it was"},
      {"every one of them",
       "rigid_cable :cable_part \"/e1\" :creator \"S\" :create_date \"2020\" :part_number "
       "\"PN7\" :part_rev \"B\"",
       "the Creator, Date, Part # and Revision typed for /e1 were not kept: /e1 stays as it was"},
      {"beside a change not built", "rigid_cable :cable_part \"/e1\" :part_rev \"B\" :cable_col 255",
       "the changes to /e1 that were not built were not kept, nor the Revision typed: /e1 stays as it was"},
      {"typed back as it is", "rigid_cable :cable_part \"/e1\" :creator \"Someone\" :creator \"Ann\"", ""},
      {"beside a build method typed back as it is",
       "rigid_cable :cable_part \"/e1\" :build_method :part :creator \"Someone\"",
       "the Creator typed for /e1 was not kept: /e1 stays as it was"},
      {"a new cable's points and creator", "rigid_cable \"/e2\" 0,0,0 200,0,0 :creator \"Someone\"",
       "the cable /e2 was not built: its 2 points and the Creator typed were not kept"},
      {"a new cable without points", "rigid_cable \"/e3\" :part_rev \"B\"",
       "the Revision typed for the cable /e3 was not kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root_current();
    runtime().feed(c.typed);
    ASSERT_TRUE(errors().empty()) << errors().front();
    host::message_log().clear();
    runtime().feed("KRO_SETTINGS");
    EXPECT_EQ(messages(), *c.said ? std::vector<std::string>{by + c.said} : std::vector<std::string>{});
    EXPECT_EQ(runtime().running_names(), std::vector<std::string>{"KRO_SETTINGS"});
    EXPECT_EQ(run("(kept-fields \"/e1\")"), found);
    EXPECT_EQ(run("(host-pathname-to-obj \"/e2\")"), "NIL");
    runtime().reset();
  }
  // Typed, then built: the build stored them, and nothing is lost.
  root_current();
  runtime().feed("rigid_cable :cable_part \"/e1\" :creator \"Someone\" :part_rev \"B\" :build_cbl");
  host::message_log().clear();
  runtime().feed("KRO_SETTINGS");
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(run("(list (first (kept-fields \"/e1\")) (fourth (kept-fields \"/e1\")))"), "(\"Someone\" \"B\")");
}

// Each way a run ends (a command, cancel, OK) after each kind of opening
// (found, due for a build, entries declined, stored damage) and each kind of
// step (none, a Build, a Build answered no, a refused Build or OK): an
// ending claims a change not kept only where one was typed and not built,
// names the cable by its record's part (an assembly, not its member), and
// leaves the record and the solid as the run's checkpoint keeps them; OK
// says "Modified" only where the record or the solid it leaves are not as
// the dialog found them.
TEST_F(EndedByCommand, EveryEndingSaysWhatChangedAfterEveryOpeningAndStep) {
  load_helpers(test::kStoredRecordHelpers);
  load_helpers(R"LISP(
(defun cable-now (name) (list (stored-data name) (members name)))
(defun damage-entry (name)
  (let ((l (copy-tree (stored-prop name :comp-list)))) (setf (getf (first l) :dist_len) "x") (set-prop name :comp-list l)))
)LISP");
  const std::string clip =
      ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance ";
  const std::string clips = clip + "50 :accept " + clip + "120 :accept";
  struct Opening {
    const char* what;
    std::string built;          // typed after the path at the cable's first build
    std::string change;         // a form (NAME the cable) or a typed run, before the opening
    std::string left_out = {};  // what OK right after the opening says it left out
  };
  const Opening openings[] = {
      {"found", "", ""},
      {"due for a build: a stored radius other than built", "", "(set-prop \"NAME\" :bend_rad 45)"},
      {"due for a build: a stored radius 0", "", "(set-prop \"NAME\" :bend_rad 0)"},
      {"a stored radius damaged", "", "(set-prop \"NAME\" :bend_rad \"abc\")"},
      {"an assembly with an entry declined", ":build_method :assy " + clips,
       "rigid_cable :cable_part \"NAME\" " + clip + "5 :yes :accept :build_cbl :no cancel",
       "The cable was built without the components of its list, as the question was answered :no: component 3 "
       "(clip) was left out; the components of its earlier build stand as they were"},
      {"an assembly with an entry damaged", ":build_method :assy " + clips, "(damage-entry \"NAME\")"},
  };
  // What a step leaves typed: nothing, a change not built, or a change
  // its build stores where the build is not refused (a stored radius 0
  // refuses every build).
  enum class Typed { nothing, not_built, built };
  struct Step {
    const char* what;
    std::vector<std::string> lines;  // "!" plants a fault in the next sweep
    Typed typed;
  };
  const Step steps[] = {
      {"none", {}, Typed::nothing},
      {"a Build", {":build_cbl"}, Typed::nothing},
      {"a Build answered no", {clip + "5 :yes :accept", ":build_cbl :no"}, Typed::built},
      {"a refused Build", {":bend_rad 40", "!", ":build_cbl"}, Typed::not_built},
      {"a refused OK", {":bend_rad 40", "!", "complete"}, Typed::not_built},
  };
  // Each pair of an opening and a step ends by OK and by one of the others
  // in turn: each of them follows every opening and every step.
  enum class End { kro, mitl_after_a_point, cancel, ok };
  int n = 0;
  for (std::size_t i = 0; i < std::size(openings); ++i)
    for (std::size_t j = 0; j < std::size(steps); ++j)
      for (End end : {static_cast<End>((i + j) % 3), End::ok}) {
        const Opening& o = openings[i];
        const Step& st = steps[j];
        const std::string name = "/k" + std::to_string(++n);
        auto named = [&](std::string text) {
          for (std::size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
          return text;
        };
        SCOPED_TRACE(std::string(o.what) + ", " + st.what + ", ended " + std::to_string(static_cast<int>(end)));
        root_current();
        runtime().feed("rigid_cable \"" + name + "\" 0,0,0 200,0,0 200,150,0 " + o.built + " complete");
        ASSERT_FALSE(running()) << testing::PrintToString(errors());
        root_current();
        type({named(o.change)});
        runtime().reset();
        root_current();
        const std::string found = run("(cable-now " + q(name) + ")");
        runtime().feed("rigid_cable :cable_part " + q(name));
        ASSERT_TRUE(running());
        for (const std::string& line : st.lines)
          if (line == "!")
            host::plant_kernel_fault(host::KernelFault::memory, "pipe_solid");
          else
            runtime().feed(line);
        ASSERT_TRUE(running());
        const std::string kept = run("(cable-now " + q(name) + ")");
        if (st.typed == Typed::not_built) {
          EXPECT_EQ(kept, found);
        }
        const bool unbuilt = st.typed == Typed::not_built || (st.typed == Typed::built && kept == found);
        host::message_log().clear();
        std::string said;
        switch (end) {
          case End::kro:
            runtime().feed("KRO_SETTINGS");
            if (unbuilt) said = "The cable dialog was ended by KRO_SETTINGS, and ";
            break;
          case End::mitl_after_a_point:
            runtime().feed(":points 200,300,0");
            host::message_log().clear();
            runtime().feed("MITL_SETTINGS");
            said = "The cable dialog was ended by MITL_SETTINGS, and ";
            break;
          case End::cancel:
            runtime().feed("cancel");
            break;
          case End::ok:
            runtime().feed("complete");
            break;
        }
        if (end == End::ok) {
          // OK refused (a stored radius 0) changes nothing; OK that ends
          // the run says "Modified" where the record or solid changed.
          const bool changed = !running() && run("(cable-now " + q(name) + ")") != found;
          if (running()) {
            EXPECT_EQ(run("(cable-now " + q(name) + ")"), kept);
          }
          const std::vector<std::string> status = host::message_log().texts(host::MessageKind::status);
          if (j == 0) {
            EXPECT_EQ(messages(),
                      o.left_out.empty() ? std::vector<std::string>{} : std::vector<std::string>{o.left_out});
          }
          EXPECT_EQ(std::count(status.begin(), status.end(), "Modified: " + name), changed ? 1 : 0)
              << testing::PrintToString(status);
        } else {
          if (!said.empty())
            said += "the changes to " + name + " that were not built were not kept: " + name + " stays as it was";
          EXPECT_EQ(messages(), said.empty() ? std::vector<std::string>{} : std::vector<std::string>{said});
          EXPECT_EQ(run("(cable-now " + q(name) + ")"), kept);
        }
        runtime().reset();
      }
}

// The offset dialog runs over the cable dialog: the cable dialog's panel
// buttons, and its options typed, are refused in words wherever the offset
// dialog waits, never named by their keyword; the points stay as they were
// and the offset dialog takes its offset next.
TEST_F(EndedByCommand, TheCablePanelsButtonsAreRefusedInWordsWhileTheOffsetDialogRuns) {
  const std::string open =
      " is not available while the Rigid_Cable_Offset_Point dialog is open: end the Rigid_Cable_Offset_Point dialog "
      "with OK or cancel first, then ";
  struct Case {
    const char* what;
    const char* waits;  // typed after the offset dialog's start
    const char* act;
    std::string said;
  };
  const Case cases[] = {
      {"Edit at its top prompt", "", "(modeler:press \"KRO-POINTS-11-PB\")",
       "Edit was pressed, but Edit" + open + "press Edit again"},
      {"Edit while it waits for the offset", ":offset_pnt", "(modeler:press \"KRO-POINTS-11-PB\")",
       "Edit was pressed, but Edit" + open + "press Edit again"},
      {"Delete", "", "(modeler:press \"KRO-POINTS-12-PB\")",
       "Delete was pressed, but Delete" + open + "press Delete again"},
      {"Merge chosen", ":offset_pnt", "(modeler:pick \"KRO-POINTS-13-RA\" :merge)",
       "Merge was chosen, but Merge" + open + "choose Merge again"},
      {"the command typed", "", ":call_edit_point 1,1,1", ":call_edit_point 1,1,1" + open + "enter it again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime().feed("rigid_cable \"/o\" 0,0,0 100,0,0 100,100,0");
    step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))");
    runtime().feed(std::string("rigid_cable_offset_point ") + c.waits);
    const std::string rows = run("(rows)");
    host::message_log().clear();
    type({c.act});
    EXPECT_EQ(errors(), std::vector<std::string>{c.said});
    const std::vector<host::Message>& log = host::message_log().entries();
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const host::Message& m) {
      return m.text.find("Unknown option") != std::string::npos;
    }));
    EXPECT_EQ(runtime().running_names(), (std::vector<std::string>{"RIGID_CABLE_OFFSET_POINT", "RIGID_CABLE"}));
    EXPECT_EQ(run("(rows)"), rows);
    host::message_log().clear();
    runtime().feed(":offset_pnt 0,0,7 complete");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(offset)"), "(0.0 0.0 7.0)");
    EXPECT_EQ(runtime().running_names(), std::vector<std::string>{"RIGID_CABLE"});
    runtime().reset();
    root_current();
    step("(no-offset)");
  }
}

}  // namespace
