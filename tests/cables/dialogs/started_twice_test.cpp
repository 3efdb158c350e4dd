// Every sub-dialog of the cable dialog started a second time while it is
// open, by each way a person starts it (a typed command, a panel button, a
// toolbar entry, a program's call): no second run ever starts over the
// first. The open one is brought back (the offset dialog, a dialog named by
// its own name), ended and started anew by the cable dialog's command for it,
// or the start is refused in words. After its OK the cable dialog takes the
// next point as the cable's, and no panel is missing.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/panel.h"
#include "tests/cables/dialogs/main/main_dialog_fixture.h"
#include "tests/support/modules.h"

namespace {

using host::dialogs::panels;
using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun no-offset () (set-kro-var :pick_offset (make-gpnt3d :x 0 :y 0 :z 0)) :ok)
(defun last-row () (car (last (rows))))
(defun comps () (kro-num-table-rows :table *kro-comps-table*))
)LISP";

int runs_of(const std::string& dialog) {
  int n = 0;
  for (const std::string& name : runtime().running_names()) n += name == dialog;
  return n;
}

struct Case;

class StartedTwice : public test::MainDialog {
 protected:
  static void started_twice(const Case& c, const std::string& name, bool toolbar_mode);
  // A typed line, or a person's act or a program's call when it is a form.
  static void act(const std::string& what) {
    if (what.empty()) return;
    if (what[0] == '(')
      run(what);
    else
      runtime().feed(what);
  }
  // The dialog's panel is there, shown, active and visible.
  static bool panel_shown(const std::string& dialog) {
    const host::dialogs::PanelState* p = panels().find(dialog);
    return p && p->shown && p->active && run("(oli::host-control-visible-p \"" + dialog + "\")") == "T";
  }
  void SetUp() override {
    // The import reads its curve with the tools module.
    test::load_module("mirt_tools");
    load_helpers(kHelpers);
    // The curve the import takes: from the cable's last point on.
    step("(wire \"w\" '((100 100 0) (250 100 0)))");
    root_current();
  }
};

struct Case {
  const char* what;
  const char* dialog;   // the sub-dialog
  const char* setup;    // after the cable's first points
  const char* first;    // starts it
  const char* between;  // typed while it is open
  const char* second;   // starts it again
  const char* refusal;  // part of the error the second start shows ("" none)
  const char* ok;       // ends it with OK
  const char* point;    // typed next: a point of the cable
  const char* last;     // the cable's last point then
  const char* check;    // a form answering T then
};

constexpr const char* kOffsetBy = "(modeler:press \"KRO-POINTS-31-PB\")";
constexpr const char* kEnableOffset = "(modeler:press-mtbar \"rigid_cable\" \"Enable Offset\")";
constexpr const char* kSelectRow1 = "(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))";
constexpr const char* kEditButton = "(modeler:press \"KRO-POINTS-11-PB\")";
constexpr const char* kAddComp = ":comp_edit '(:action :add :row nil)";
constexpr const char* kClip = ":comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept";

const Case kCases[] = {
    // The offset dialog runs over the cable dialog: the open one is brought
    // back, and what the second start's line holds is its input.
    {"offset typed twice", "RIGID_CABLE_OFFSET_POINT", "", "rigid_cable_offset_point", "", "rigid_cable_offset_point",
     "", ":offset_pnt 0,0,7 complete", "200,100,0", "(200.0 100.0 7.0)", "t"},
    {"Offset by twice, a refused vector between", "RIGID_CABLE_OFFSET_POINT", "", kOffsetBy, "1,2", kOffsetBy, "",
     "0,0,7 complete", "200,100,0", "(200.0 100.0 7.0)", "t"},
    {"Offset by, then typed", "RIGID_CABLE_OFFSET_POINT", "", kOffsetBy, "", "rigid_cable_offset_point", "",
     ":offset_pnt 0,0,7 complete", "200,100,0", "(200.0 100.0 7.0)", "t"},
    {"Enable Offset twice", "RIGID_CABLE_OFFSET_POINT", "", kEnableOffset, "", kEnableOffset, "",
     ":offset_pnt 0,0,7 complete", "200,100,0", "(200.0 100.0 7.0)", "t"},
    {"the toolbar's offset value twice", "RIGID_CABLE_OFFSET_POINT", "(set-kro-var :pick_offset (pt 0 0 1))",
     "(modeler:press-mtbar \"rigid_cable\" \"0,0,1\")", "", "(modeler:press-mtbar \"rigid_cable\" \"0,0,1\")", "",
     ":offset_pnt 0,0,7 complete", "200,100,0", "(200.0 100.0 7.0)", "t"},
    {"typed, then the offset field", "RIGID_CABLE_OFFSET_POINT", "", "rigid_cable_offset_point", "",
     "(modeler:enter-text \"KRO-POINTS-32-TX\" \"0,0,7\")", "", "", "200,100,0", "(200.0 100.0 7.0)", "t"},
    {"typed, then Clr Offst", "RIGID_CABLE_OFFSET_POINT", "(set-kro-var :pick_offset (pt 0 0 1))",
     "rigid_cable_offset_point", "", "(modeler:press \"KRO-POINTS-32-PB\")", "", "", "200,100,0", "(200.0 100.0 0.0)",
     "t"},
    {"typed, then a program's call", "RIGID_CABLE_OFFSET_POINT", "", "rigid_cable_offset_point", "",
     "(rigid_cable_offset_point)", "Offset Points is open already and was not started again",
     ":offset_pnt 0,0,7 complete", "200,100,0", "(200.0 100.0 7.0)", "t"},
    // The cable dialog's command for an editor ends the open one and starts
    // it anew on the rows selected; its name typed brings the open one back.
    {"point editor typed twice", "RIGID_CABLE_EDIT_POINT", kSelectRow1, ":call_edit_point", ":x_coor 120",
     ":call_edit_point", "", ":x_coor 110 complete", "200,100,0", "(200.0 100.0 0.0)",
     "(equal (second (rows)) '(110.0 0.0 0.0))"},
    {"point editor, then its name", "RIGID_CABLE_EDIT_POINT", kSelectRow1, ":call_edit_point", ":x_coor 120",
     "rigid_cable_edit_point", "", ":x_coor 110 complete", "200,100,0", "(200.0 100.0 0.0)",
     "(equal (second (rows)) '(110.0 0.0 0.0))"},
    {"Edit pressed twice", "RIGID_CABLE_EDIT_POINT", kSelectRow1, kEditButton, "", kEditButton, "",
     ":x_coor 110 complete", "200,100,0", "(200.0 100.0 0.0)", "(equal (second (rows)) '(110.0 0.0 0.0))"},
    {"a corner typed, then the command", "RIGID_CABLE_EDIT_POINT", kSelectRow1, "100,0,0", "", ":call_edit_point", "",
     ":x_coor 110 complete", "200,100,0", "(200.0 100.0 0.0)", "(equal (second (rows)) '(110.0 0.0 0.0))"},
    // With nothing to edit the command ends the open interpolation-point
    // editor and says why no new one starts.
    {"interpolation point typed, then the command", "RIGID_CABLE_EDIT_I_POINT",
     ":cable_points :spline-mode 160,150,0 200,100,0", "160,150,0", "", ":call_edit_i_point",
     "Pick an interpolation point of a spline segment to edit it", "", "300,100,0", "(300.0 100.0 0.0)", "t"},
    {"interpolation point, then its name", "RIGID_CABLE_EDIT_I_POINT", ":cable_points :spline-mode 160,150,0 200,100,0",
     "160,150,0", "", "rigid_cable_edit_i_point", "", ":accept", "300,100,0", "(300.0 100.0 0.0)", "t"},
    // After the component dialog the cable dialog asks for the next
    // component: the point comes with its option.
    {"component dialog typed twice", "RIGID_CABLE_EDIT_COMP", "", kAddComp, "", kAddComp, "", kClip,
     ":points 200,100,0", "(200.0 100.0 0.0)", "(= (comps) 1)"},
    {"Add pressed, then typed", "RIGID_CABLE_EDIT_COMP", ":components", "(modeler:press \"KRO-COMPS-11-PB\")", "",
     kAddComp, "", kClip, ":points 200,100,0", "(200.0 100.0 0.0)", "(= (comps) 1)"},
    {"component dialog, then its name", "RIGID_CABLE_EDIT_COMP", "", kAddComp, "", "rigid_cable_edit_comp", "", kClip,
     ":points 200,100,0", "(200.0 100.0 0.0)", "(= (comps) 1)"},
    {"merge typed twice", "RIGID_CABLE_MERGE_CURVE", "", ":call_merge_points", "", ":call_merge_points", "",
     ":start_row 1 :end_row 3 :accept", "200,100,0", "(200.0 100.0 0.0)", "(= (kro-num-table-rows) 3)"},
    {"Merge chosen twice", "RIGID_CABLE_MERGE_CURVE", "", "(modeler:pick \"KRO-POINTS-13-RA\" :merge)", "",
     "(modeler:pick \"KRO-POINTS-13-RA\" :merge)", "", ":start_row 1 :end_row 3 :accept", "200,100,0",
     "(200.0 100.0 0.0)", "(= (kro-num-table-rows) 3)"},
    {"merge, then its name", "RIGID_CABLE_MERGE_CURVE", "", ":call_merge_points", "", "rigid_cable_merge_curve", "",
     ":start_row 1 :end_row 3 :accept", "200,100,0", "(200.0 100.0 0.0)", "(= (kro-num-table-rows) 3)"},
    {"export typed twice", "RIGID_CABLE_EXPORT_CURVE", "", ":call_export_points", "", ":call_export_points", "",
     ":export_part \"exp1\" :accept", "200,100,0", "(200.0 100.0 0.0)", "(and (host-pathname-to-obj \"/exp1\") t)"},
    {"Export chosen twice", "RIGID_CABLE_EXPORT_CURVE", "", "(modeler:pick \"KRO-POINTS-13-RA\" :export)", "",
     "(modeler:pick \"KRO-POINTS-13-RA\" :export)", "", ":export_part \"exp2\" :accept", "200,100,0",
     "(200.0 100.0 0.0)", "(and (host-pathname-to-obj \"/exp2\") t)"},
    {"import typed twice", "RIGID_CABLE_IMPORT_CURVE", "", ":call_import_points", "", ":call_import_points", "",
     ":import_curves pick 175,100,0 :accept", "350,100,0", "(350.0 100.0 0.0)",
     "(equal (fourth (rows)) '(250.0 100.0 0.0))"},
    {"Import chosen twice", "RIGID_CABLE_IMPORT_CURVE", "", "(modeler:pick \"KRO-POINTS-13-RA\" :import)", "",
     "(modeler:pick \"KRO-POINTS-13-RA\" :import)", "", ":import_curves pick 175,100,0 :accept", "350,100,0",
     "(350.0 100.0 0.0)", "(equal (fourth (rows)) '(250.0 100.0 0.0))"},
    {"import, then its name", "RIGID_CABLE_IMPORT_CURVE", "", ":call_import_points", "", "rigid_cable_import_curve", "",
     ":import_curves pick 175,100,0 :accept", "350,100,0", "(350.0 100.0 0.0)",
     "(equal (fourth (rows)) '(250.0 100.0 0.0))"},
};

// One case: the cable's first points, the sub-dialog started twice, its
// OK, then the next point. In toolbar mode the cable dialog offers its mini
// toolbar's entries for what is picked on the path.
void StartedTwice::started_twice(const Case& c, const std::string& name, bool toolbar_mode) {
  SCOPED_TRACE(c.what);
  step("(no-offset)");
  step(std::string("(setq *kro-mtbar-mode* ") + (toolbar_mode ? "t)" : "nil)"));
  runtime().feed("rigid_cable \"" + name + "\" 0,0,0 100,0,0 100,100,0");
  act(c.setup);
  // The cable dialog's panel as it stands (hidden in toolbar mode).
  const std::string shown = run("(oli::host-control-visible-p \"RIGID_CABLE\")");
  host::message_log().clear();
  act(c.first);
  ASSERT_EQ(runs_of(c.dialog), 1) << (errors().empty() ? "" : errors().back());
  act(c.between);
  host::message_log().clear();
  act(c.second);
  // One run at most, and the one that runs shows its panel.
  EXPECT_LE(runs_of(c.dialog), 1);
  EXPECT_EQ(runs_of(c.dialog) == 1, panel_shown(c.dialog));
  if (c.refusal[0]) {
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors().front().find(c.refusal), std::string::npos) << errors().front();
  } else {
    EXPECT_TRUE(errors().empty()) << errors().front();
  }
  act(c.ok);
  EXPECT_EQ(runtime().running_names(), std::vector<std::string>{"RIGID_CABLE"});
  EXPECT_EQ(panels().find(c.dialog), nullptr);
  ASSERT_NE(panels().find("RIGID_CABLE"), nullptr);
  EXPECT_TRUE(panels().find("RIGID_CABLE")->active);
  EXPECT_EQ(run("(oli::host-control-visible-p \"RIGID_CABLE\")"), shown);
  if (!toolbar_mode) {
    EXPECT_EQ(shown, "T");
  }
  host::message_log().clear();
  act(c.point);
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(last-row)"), c.last);
  EXPECT_EQ(run(c.check), "T");
  runtime().feed("cancel");
  ASSERT_FALSE(running());
  step("(setq *kro-mtbar-mode* nil)");
}

TEST_F(StartedTwice, ASubDialogStartedAgainNeverRunsTwiceAndThePointIsTheCables) {
  int n = 0;
  for (const Case& c : kCases) started_twice(c, "/s" + std::to_string(++n), false);
}

// The mini toolbar's entries for a segment picked on the path, pressed twice.
TEST_F(StartedTwice, AToolbarEntryPressedTwiceNeverRunsItsDialogTwice) {
  constexpr const char* kAddEntry = "(modeler:press-mtbar \"rigid_cable\" \"Add Component\")";
  constexpr const char* kMoveEntry = "(modeler:press-mtbar \"rigid_cable\" \"Move Segment\")";
  const Case cases[] = {
      {"Add Component twice", "RIGID_CABLE_EDIT_COMP", "pick 50,0,0", kAddEntry, "", kAddEntry, "", kClip,
       ":points 200,100,0", "(200.0 100.0 0.0)", "(= (comps) 1)"},
      {"Move Segment twice", "RIGID_CABLE_EDIT_POINT", "pick 50,0,0", kMoveEntry, "", kMoveEntry, "",
       ":offset_vec 0,0,5 complete", "200,100,0", "(200.0 100.0 0.0)", "(equal (second (rows)) '(100.0 0.0 5.0))"},
  };
  int n = 0;
  for (const Case& c : cases) started_twice(c, "/t" + std::to_string(++n), true);
}

// The settings dialog started again while it is open is brought back with
// what was entered in it; a program's call of it is refused in words. After
// its OK no panel of it is left and the next cable takes its points.
TEST_F(StartedTwice, TheSettingsDialogStartedAgainKeepsWhatWasEntered) {
  struct Start {
    const char* what;
    const char* second;
    const char* refusal;
  };
  const Start starts[] = {
      {"typed twice", "KRO_SETTINGS", ""},
      {"the ribbon's command", "(oli::host-ui-press-ribbon-button \"LUMO_CABLES-MODULE-SETTINGS\")", ""},
      {"a program's call", "(kro_settings)", "Edit Trelvix Settings is open already and was not started again"},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(s.what);
    step("(setq *kro-check-illegal-cond* t)");
    runtime().feed("KRO_SETTINGS :check_rules :off");
    host::message_log().clear();
    act(s.second);
    EXPECT_EQ(runtime().running_names(), std::vector<std::string>{"KRO_SETTINGS"});
    EXPECT_TRUE(panel_shown("KRO_SETTINGS"));
    if (s.refusal[0]) {
      ASSERT_EQ(errors().size(), 1u);
      EXPECT_NE(errors().front().find(s.refusal), std::string::npos) << errors().front();
    } else {
      EXPECT_TRUE(errors().empty()) << errors().front();
    }
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_EQ(panels().find("KRO_SETTINGS"), nullptr);
    EXPECT_EQ(run("*kro-check-illegal-cond*"), "NIL");
    host::message_log().clear();
    runtime().feed("rigid_cable \"/after\" 0,0,0 100,0,0");
    runtime().feed("100,100,0");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(last-row)"), "(100.0 100.0 0.0)");
    EXPECT_TRUE(panel_shown("RIGID_CABLE"));
    runtime().feed("cancel");
  }
}

}  // namespace
