// Every dialog the cable dialog runs (merge, import, export, the component
// dialog, the point editors) and the offset dialog that runs over it, each
// at each of its prompts. Typed there: a cable option the cable dialog does
// not offer now (Build), one it offers (Bend Radius), cancel, and OK. A
// cable option ends the dialog the cable dialog runs, and the cable dialog
// takes it: what it says is the cable dialog's, and what it advises works
// there (complete keeps the cable as built). Cancel ends the dialog without
// its changes; OK is that dialog's own. Nothing typed is changed by what
// follows: the points table and the cable stay as they were, but for what
// an OK accepted. And the component dialog's first prompt answers typed text
// in the cable's words, with a way on that it takes.
#include <string>
#include <vector>

#include "tests/cables/dialogs/main/main_dialog_fixture.h"
#include "tests/support/modules.h"
#include "tests/support/said.h"

namespace {

using host::dialogs::runtime;

class SubdialogWaysOut : public test::MainDialog {
 protected:
  void SetUp() override {
    test::load_module("mirt_tools");
    load_helpers("");
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('|', from)) != std::string::npos; from = at + 1)
      out.push_back(text.substr(from, at - from));
    if (from < text.size()) out.push_back(text.substr(from));
    return out;
  }
  // Built, and Build pressed again: Build is not offered, and OK has nothing
  // to change.
  static constexpr const char* kBuilt =
      "rigid_cable \"/s\" 0,0,0 100,0,0 200,50,0 300,0,0 400,0,0 complete|(current_part \"/\")|"
      "rigid_cable \"/s\"|:build_cbl";
  enum class Ok { stays, ends, changes };  // OK refused and the dialog waits; ended; ended with its change
  struct Prompt {
    const char* what;
    std::string setup;  // lines, separated by '|'; a line "(...)" is a form run as a step
    std::string enter;  // the line that enters the prompt ("": the setup waits there)
    const char* running;
    bool refused;                      // Build not offered there
    bool kept;                         // the cable built, and nothing to change but what is typed
    Ok ok;                             // OK typed there
    std::vector<std::string> ok_said;  // and what it says
  };
  // Typed at each prompt: a cable option not offered, one offered, cancel
  // and OK; then the way out (the dialog still open ended by cancel, then
  // complete).
  static void each_way(const std::vector<Prompt>& prompts);
  static void type(const std::string& text) {
    for (const std::string& line : lines(text)) {
      if (line.front() == '(')
        step(line);
      else
        runtime().feed(line);
    }
  }
};

void SubdialogWaysOut::each_way(const std::vector<Prompt>& prompts) {
  const std::string not_offered =
      "The option :build_cbl was not taken: the cable dialog does not offer Build Cable now: the cable is built as "
      "it stands; type complete to keep it, or change a point or a value first and Build builds it again";
  const char* main = "(\"RIGID_CABLE\")";
  const char* offset = "(\"RIGID_CABLE_OFFSET_POINT\" \"RIGID_CABLE\")";
  for (const Prompt& p : prompts) {
    const bool over = std::string(p.running) == offset;
    for (const char* word : {":build_cbl", ":bend_rad", "cancel", "complete"}) {
      const std::string typed = word;
      SCOPED_TRACE(std::string(p.what) + ": " + typed);
      runtime().reset();
      step("(current_part \"/\")");
      step("(let ((o (host-pathname-to-obj \"/s\"))) (when o (delete_3d o)))");
      type(p.setup);
      if (!p.enter.empty()) runtime().feed(p.enter);
      ASSERT_EQ(run("(oli::host-inq-curr-cmds)"), p.running);
      const std::string rows = run("(rows)");
      const std::string volume = run("(oli::host-inq-part-volume \"/s\")");
      host::message_log().clear();
      runtime().feed(typed);
      // What is said, what runs then, and where the cable dialog waits.
      std::vector<std::string> said = errors();
      const char* running = main;
      bool changed = false;
      if (typed == ":build_cbl" || typed == ":bend_rad") {
        // A cable option ends the dialog, and the cable dialog takes it: a
        // Build not offered is refused in its words, and the way they name
        // (complete) keeps the cable as built. The offset dialog runs over
        // the cable dialog, not for it: the cable dialog's options wait
        // until it ends.
        if (over) {
          EXPECT_EQ(said, std::vector<std::string>{
                              typed + " is not available while the Rigid_Cable_Offset_Point dialog is open: end the "
                                      "Rigid_Cable_Offset_Point dialog with OK or cancel first, then enter it again"});
          running = offset;
        } else if (typed == ":build_cbl") {
          EXPECT_EQ(said, p.refused ? std::vector<std::string>{not_offered} : std::vector<std::string>{});
          EXPECT_EQ(prompt(), "Select a cable option or click OK");
        } else {
          EXPECT_EQ(said, std::vector<std::string>{});
          EXPECT_EQ(prompt(), "Specify the Bend Radius");
        }
      } else if (typed == "cancel") {
        // The dialog ends without its changes.
        EXPECT_EQ(said, std::vector<std::string>{});
      } else {
        // OK is the dialog's own.
        EXPECT_EQ(said, p.ok_said);
        if (p.ok == Ok::stays) running = p.running;
        changed = p.ok == Ok::changes;
      }
      EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), running);
      if (!changed) {
        EXPECT_EQ(run("(rows)"), rows);
      }
      host::message_log().clear();
      if (std::string(running) != main) runtime().feed("cancel");
      runtime().feed("complete");
      EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), "NIL");
      EXPECT_TRUE(errors().empty()) << errors().front();
      if (p.kept && !changed) {
        EXPECT_EQ(test::said(), std::vector<std::string>{});
        EXPECT_EQ(run("(oli::host-inq-part-volume \"/s\")"), volume);
        EXPECT_EQ(run("(stored-rows \"/s\")"), "5");
      }
    }
  }
}

TEST_F(SubdialogWaysOut, TheCurveDialogs) {
  const std::string built = kBuilt;
  const char* merge = "(\"RIGID_CABLE_MERGE_CURVE\" \"RIGID_CABLE\")";
  const char* import = "(\"RIGID_CABLE_IMPORT_CURVE\" \"RIGID_CABLE\")";
  const char* exporter = "(\"RIGID_CABLE_EXPORT_CURVE\" \"RIGID_CABLE\")";
  const std::vector<std::string> no_edges = {"Enter a value for Edges"};
  const std::vector<std::string> no_part = {"Enter a value for Part"};
  // The merge's rows are the table's, all of them on a cable opened again:
  // its OK merges them.
  each_way({
      {"the merge's options", built + "|:call_merge_points", "", merge, true, true, Ok::changes, {}},
      {"the merge's start row", built + "|:call_merge_points", ":start_row", merge, true, true, Ok::changes, {}},
      {"the merge's end row", built + "|:call_merge_points", ":end_row", merge, true, true, Ok::changes, {}},
      {"the import's options", built + "|:call_import_points", "", import, true, true, Ok::stays, no_edges},
      {"the import's edges", built + "|:call_import_points", ":import_curves", import, true, true, Ok::stays, no_edges},
      {"the import's start row", built + "|:call_import_points", ":start_row", import, true, true, Ok::stays, no_edges},
      {"the import's accuracy", built + "|:call_import_points", ":accuracy", import, true, true, Ok::stays, no_edges},
      {"the export's options", built + "|:call_export_points", "", exporter, true, true, Ok::stays, no_part},
      {"the export's part", built + "|:call_export_points", ":export_part", exporter, true, true, Ok::stays, no_part},
  });
}

// A component being entered is the component dialog's: a cable option ends
// it without the component, as cancel does.
TEST_F(SubdialogWaysOut, TheComponentDialog) {
  const std::string built = kBuilt;
  const std::string comp = built + "|:comp_edit '(:action :add :row nil)";
  const char* component = "(\"RIGID_CABLE_EDIT_COMP\" \"RIGID_CABLE\")";
  const std::vector<std::string> no_comp = {"Enter a value for Comp Type", "Enter a value for Position"};
  each_way({
      {"the component dialog's options", comp, "", component, true, true, Ok::stays, no_comp},
      {"the component's type", comp, ":comp_name", component, true, true, Ok::stays, no_comp},
      {"the component's distance type", comp, ":comp_dist_type", component, true, true, Ok::stays, no_comp},
      {"the component's position", comp, ":comp_position", component, true, true, Ok::stays, no_comp},
      {"the component's distance",
       comp + "|:comp_dist_type :distance",
       ":comp_distance",
       component,
       true,
       true,
       Ok::stays,
       {"Enter a value for Comp Type", "Enter a value for Distance"}},
      {"the component's colour", comp, ":comp_color", component, true, true, Ok::stays, no_comp},
      {"the component's angle", comp, ":comp_rot_angle", component, true, true, Ok::stays, no_comp},
      {"the component's action, refused", built + "|:comp_edit 5", "", component, true, true, Ok::stays, no_comp},
      {"a component entered",
       comp + "|:comp_name \"clip\" :comp_dist_type :distance :comp_distance 120",
       "",
       component,
       true,
       true,
       Ok::changes,
       {}},
  });
}

// The point editors end by OK, their changes checked as they were made. The
// point editor's start leaves Build offered: Build ends it and builds the
// cable as it stands. The interpolation-point editor runs on a spline not
// built yet.
TEST_F(SubdialogWaysOut, TheEditorsAndTheOffsetDialog) {
  const std::string built = kBuilt;
  const std::string editor = built + "|(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))|:call_edit_point";
  const std::string spline =
      "rigid_cable \"/s\" :cable_points :spline-mode 0,0,0 50,0,0 100,0,0 50,0,0|"
      "(progn (modeler:click-polestar '(0 1)) t)";
  const char* point_editor = "(\"RIGID_CABLE_EDIT_POINT\" \"RIGID_CABLE\")";
  const char* ipoint_editor = "(\"RIGID_CABLE_EDIT_I_POINT\" \"RIGID_CABLE\")";
  const char* offset = "(\"RIGID_CABLE_OFFSET_POINT\" \"RIGID_CABLE\")";
  each_way({
      {"the point editor's options", editor, "", point_editor, false, true, Ok::ends, {}},
      {"the point editor's point", editor, ":point_sel", point_editor, false, true, Ok::ends, {}},
      {"the point editor's bend radius", editor, ":bend_edit_rad", point_editor, false, true, Ok::ends, {}},
      {"the point editor's offset", editor, ":offset_vec", point_editor, false, true, Ok::ends, {}},
      {"the interpolation-point editor's options", spline, "", ipoint_editor, false, false, Ok::ends, {}},
      {"the interpolation point", spline, ":i_vertex", ipoint_editor, false, false, Ok::ends, {}},
      {"the offset dialog's options", built + "|rigid_cable_offset_point", "", offset, true, true, Ok::ends, {}},
      {"the offset dialog's offset",
       built + "|rigid_cable_offset_point",
       ":offset_pnt",
       offset,
       true,
       true,
       Ok::ends,
       {}},
  });
}

// The component dialog's first prompt, after a start list it refused or a
// number typed for one: typed text it does not take is answered in the
// cable's words, with what it asks for and a way on; each way typed as
// worded is taken (a point's way adds the point), and so is the example.
TEST_F(SubdialogWaysOut, TheComponentDialogsActionIsAnsweredWithAWayOn) {
  const std::string cable = "rigid_cable \"/w2\" :bend_rad 30 0,0,0 200,0,0 200,150,0";
  const std::string asked =
      "the Component Specfication dialog is open and asks here for what to do with the components, such as "
      "'(:action :add :row nil); ";
  const char* component = "(\"RIGID_CABLE_EDIT_COMP\" \"RIGID_CABLE\")";
  struct Case {
    std::string typed, told;
    std::vector<std::string> way;  // typed after it, each taken
  };
  const Case cases[] = {
      {"200,300,0",
       "The point 200,300,0 was not added: " + asked +
           "to go on adding points, type :abort to end it without its changes, then :points and the point again",
       {":abort", ":points", "200,300,0"}},
      {"7",
       "The number 7 was not taken: " + asked + "type a list, or :abort to end it without its changes",
       {":abort"}},
      {":nosuch",
       "The option :nosuch was not taken: the Component Specfication dialog is open and has no option :nosuch; it "
       "asks here for what to do with the components, such as '(:action :add :row nil); type a list, or :abort to "
       "end it without its changes",
       {":abort"}},
      {"abc",
       "The text abc was not taken: " + asked + "type a list, or :abort to end it without its changes",
       {"'(:action :add :row nil)"}},
  };
  for (const char* start : {":comp_edit '(:action :edit :row (0))", ":comp_edit 5"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(start) + " then " + c.typed);
      runtime().reset();
      step("(current_part \"/\")");
      runtime().feed(cable);
      runtime().feed(start);
      ASSERT_EQ(run("(oli::host-inq-curr-cmds)"), component);
      const std::string rows = run("(rows)");
      host::message_log().clear();
      runtime().feed(c.typed);
      EXPECT_EQ(errors(), std::vector<std::string>{c.told});
      EXPECT_EQ(prompt(), "Enter Action");
      EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), component);
      EXPECT_EQ(run("(rows)"), rows);
      host::message_log().clear();
      for (const std::string& line : c.way) runtime().feed(line);
      EXPECT_TRUE(errors().empty()) << errors().front();
      if (c.way.front() == ":abort") {
        EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
      } else {
        // The example starts an addition: the component dialog asks for it.
        EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), component);
        EXPECT_EQ(prompt(), "Select an option or click OK");
      }
      if (c.way.back() == c.typed) {
        EXPECT_EQ(run("(xyz (car (last (kro-get-points-list nil))))"), "(200.0 300.0 0.0)");
      }
    }
  }
}

// Before the cable has its part the cable dialog takes no points: a point
// typed in the component dialog it runs is answered with the way out of that
// dialog, then the part, then the point; each step is taken as worded, and
// the point is added.
TEST_F(SubdialogWaysOut, APointTypedBeforeTheCableHasItsPartNamesThePartFirst) {
  step("(current_part \"/\")");
  runtime().feed("rigid_cable");
  runtime().feed(":comp_edit '(:action :add :row nil)");
  ASSERT_EQ(run("(oli::host-inq-curr-cmds)"), "(\"RIGID_CABLE_EDIT_COMP\" \"RIGID_CABLE\")");
  host::message_log().clear();
  runtime().feed("100,100,255");
  EXPECT_EQ(errors(), std::vector<std::string>{"The point 100,100,255 was not added: the Component Specfication "
                                               "dialog is open and asks here for an option; to add points, type "
                                               ":abort to end it without its changes, then :cable_part \"/cable1\" "
                                               "(or another new name in quotes, or a pick of a part), then the point "
                                               "again"});
  for (const char* typed : {":abort", ":cable_part \"/cable1\"", "100,100,255"}) {
    SCOPED_TRACE(typed);
    host::message_log().clear();
    runtime().feed(typed);
    EXPECT_TRUE(errors().empty()) << errors().front();
  }
  EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
  EXPECT_EQ(run("(length (rows))"), "1");
}

}  // namespace

namespace {

// A cable option typed in a dialog the cable dialog runs ends it without
// its changes: what it held is named first, in the words it gives when a
// command ends it, and then the cable dialog takes the option. The points
// table and the components stay as before the dialog; a dialog holding
// nothing says nothing.
TEST_F(SubdialogWaysOut, ACableOptionThatEndsADialogNamesWhatItHeld) {
  step("(wire \"w\" '((100 100 0) (250 100 0)))");
  const std::string built = kBuilt;
  const std::string spline =
      "rigid_cable \"/s\" 0,0,0 100,0,0 100,100,0 :cable_points :spline-mode 160,150,0 200,100,0";
  const std::string row = "|(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))";
  struct Case {
    const char* what;
    std::string setup;  // lines, separated by '|'
    std::string held;   // typed in the dialog
    std::string said;   // after "ended by OPTION, and " ("" nothing said)
    const char* dialog;
  };
  const Case cases[] = {
      {"a component entered", built,
       ":comp_edit '(:action :add :row nil)|:comp_name \"clip\"|"
       ":comp_dist_type :distance|:comp_distance 120",
       "the component clip was not added", "component"},
      {"a component being entered, none chosen", built, ":comp_edit '(:action :add :row nil) :comp_distance 30",
       "the component being entered was not added", "component"},
      {"a component dialog, nothing entered", built, ":comp_edit '(:action :add :row nil)", "", "component"},
      {"the merge's rows", built, ":call_merge_points :start_row 2", "rows 2 to 5 were not merged", "Merge Curves"},
      {"the export's rows", built, ":call_export_points :export_part \"exp\"", "rows 1 to 5 were not exported",
       "Export Curve"},
      {"an edge picked", built, ":call_import_points :import_curves pick 175,100,0 :accuracy",
       "the edge picked was not imported", "Import Curve"},
      {"an edge picked, its selection open", built, ":call_import_points :import_curves pick 175,100,0",
       "the edge picked was not imported", "Import Curve"},
      {"a point moved", built + row, ":call_edit_point :x_coor 120",
       "the changes made in it to the points were not kept", "Edit Point"},
      {"the point editor, nothing moved", built + row, ":call_edit_point", "", "Edit Point"},
      {"an interpolation point moved", spline, "160,150,0|:x_coor 170",
       "the changes made in it to the interpolation points were not kept", "Edit Interpolation Point"},
  };
  for (const Case& c : cases) {
    for (const char* option : {":build_cbl", ":bend_rad"}) {
      SCOPED_TRACE(std::string(c.what) + ": " + option);
      runtime().reset();
      step("(current_part \"/\")");
      step("(let ((o (host-pathname-to-obj \"/s\"))) (when o (delete_3d o)))");
      type(c.setup);
      const std::string rows = run("(rows)");
      const std::string comps = run("(kro-num-table-rows :table *kro-comps-table*)");
      type(c.held);
      ASSERT_NE(run("(oli::host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
      host::message_log().clear();
      runtime().feed(option);
      const std::vector<std::string> messages = host::message_log().texts(host::MessageKind::message);
      EXPECT_EQ(messages, c.said.empty()
                              ? std::vector<std::string>{}
                              : std::vector<std::string>{"The " + std::string(c.dialog) + " dialog was ended by " +
                                                         option + ", and " + c.said});
      EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
      EXPECT_EQ(run("(rows)"), rows);
      EXPECT_EQ(run("(kro-num-table-rows :table *kro-comps-table*)"), comps);
      EXPECT_EQ(run("(host-pathname-to-obj \"/exp\")"), "NIL");
    }
  }
  runtime().reset();
}

}  // namespace
