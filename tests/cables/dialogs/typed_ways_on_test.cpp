// A way on that a refusal of typed text names is one the dialog takes: each
// step it names ("type ...", "then ..."), typed in the state the refusal
// left, is taken. One table over the dialogs and their fields: a number at
// the options (its example is a value the option named takes), an empty
// text or a name at a field (no cable is advised for a name the cable's part
// refuses, nor at a field that asks another kind of value), the offset
// dialog alone (no way through a cable dialog that does not run), a pick
// at the options (the option that takes a pick is named), a switch's values
// (each named is taken) and a point where no point is added.
#include <string>
#include <vector>

#include "tests/cables/dialogs/main/main_dialog_fixture.h"
#include "tests/support/restore.h"

namespace {

using host::dialogs::runtime;

std::vector<std::string> split(const std::string& text, const std::string& by) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size())
    out.push_back(text.substr(from, at - from));
  out.push_back(text.substr(from));
  return out;
}

// The ways on a refusal names, each as the lines a person types for it in
// the order it names them. The way is the refusal's last clause: "type X
// PURPOSE[, or Y PURPOSE]" (each input a way of its own; a kind of value,
// "a length", is none to type), "type a value after its option, such as
// :opt 5", then what follows an input: ", then :cable_part NAME", ", then
// [:points and ]the point again"; "a pick goes after its option: type :opt".
std::vector<std::vector<std::string>> ways_named(const std::string& told, const std::string& typed) {
  // What the runtime adds on the rest of a line dropped is no way.
  const std::string words = told.substr(0, told.find("; the rest of the line was not carried out"));
  const std::string way = words.substr(words.rfind("; ") + 2);
  std::vector<std::vector<std::string>> ways;
  const std::size_t type = way.find("type ");
  if (type == std::string::npos) return ways;
  std::string rest = way.substr(type + 5);
  std::vector<std::string> after;
  if (std::size_t then = rest.find(", then "); then != std::string::npos) {
    const std::string tail = rest.substr(then + 7);
    rest = rest.substr(0, then);
    if (tail.rfind(":cable_part ", 0) == 0) after.push_back(tail.substr(0, tail.find(' ', 12)));
    if (tail.rfind(":points and ", 0) == 0) after.push_back(":points");
    if (tail.find("the point again") != std::string::npos) after.push_back(typed);
  }
  for (const std::string& alternative : split(rest, ", or ")) {
    std::vector<std::string> steps;
    const std::string example = "a value after its option, such as ";
    if (alternative.rfind(example, 0) == 0) {
      steps.push_back(alternative.substr(example.size()));
    } else {
      // A point where a point is asked for: any point.
      if (alternative.rfind("a point as x,y,z", 0) == 0) {
        ways.push_back({"300,300,0"});
        continue;
      }
      // A switch's values, each a way of its own.
      if (alternative.rfind(":on or :off", 0) == 0) {
        ways.push_back({":on"});
        ways.push_back({":off"});
        continue;
      }
      const std::string input = alternative.substr(0, alternative.find(' '));
      if (input.empty() || !(input[0] == ':' || input == "complete" || input == "cancel")) continue;
      steps.push_back(input);
    }
    steps.insert(steps.end(), after.begin(), after.end());
    ways.push_back(steps);
  }
  return ways;
}

class TypedWaysOn : public test::MainDialog {
 protected:
  void SetUp() override { load_helpers(""); }
  // Opens the setup's lines ('|' between them; a line "(...)" is a form run
  // as a step) on an empty model, then types the line that enters the prompt.
  void open(const std::string& setup, const std::string& enter) {
    runtime().reset();
    step("(current_part \"/\")");
    step("(dolist (n '(\"/t\" \"/v1\" \"/zz\")) (let ((o (host-pathname-to-obj n))) (when o (delete_3d o))))");
    for (const std::string& line : split(setup, "|")) {
      if (line.empty()) continue;
      if (line.front() == '(')
        step(line);
      else
        runtime().feed(line);
    }
    if (!enter.empty()) runtime().feed(enter);
  }
};

}  // namespace

TEST_F(TypedWaysOn, EveryStepAWayOnNamesIsTakenWhereItIsNamed) {
  test::load_module("mirt_tools");
  const std::string ell = "rigid_cable \"/t\" 0,0,0 200,0,0 200,200,0";
  const std::string four = "rigid_cable \"/t\" :bend_rad 0 0,0,0 100,0,0 150,50,0 200,0,0 300,0,0";
  const std::string spline = "rigid_cable \"/t\" :cable_points :spline-mode 0,0,0 50,0,0 100,0,0 50,0,0";
  const std::string comp = ell + "|:comp_edit '(:action :add :row nil)";
  const std::string editor = four + "|(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))|:call_edit_point";
  const std::string import = ell + "|:call_import_points";
  const std::string merge = four + "|:call_merge_points";
  const std::string options = ":build_method :part";
  struct Row {
    const char* what;
    std::string setup, enter, typed;
    std::vector<std::string> said, unsaid;  // words the refusal holds, and words it must not
  };
  const Row rows[] = {
      // A number at the options: an example only with a value its option takes.
      {"the cable dialog's options, a radius no field takes", ell, options, "-5", {}, {":bend_rad -5"}},
      {"the cable dialog's options, a radius", ell, options, "20", {"such as :bend_rad 20"}, {}},
      {"the import's options, a row beyond its rows", import, "", "45", {}, {":start_row 45"}},
      {"the merge's options, a row beyond its rows", merge, "", "45", {}, {":start_row 45", ":end_row 45"}},
      {"the point editor's options, a number", editor, "", "45", {}, {}},
      {"the settings' options, a size beyond its scale", "KRO_SETTINGS", "", "250", {}, {":rel_lbl_size 250"}},
      {"the settings' options, a size on its scale", "KRO_SETTINGS", "", "1", {"such as :rel_lbl_size 1"}, {}},
      // A switch: each value named is taken.
      {"the cable dialog's Mfg Rules, a number", ell, ":check_rules", "5", {"type :on or :off"}, {}},
      {"the settings' Show Design Rules, a number", "KRO_SETTINGS", ":check_rules", "5", {"type :on or :off"}, {}},
      // A point is added only where the dialog adds points.
      {"the cable dialog's Bend Radius, a point",
       ell,
       ":bend_rad",
       "300,300,0",
       {"The point 300,300,0 was not added"},
       {}},
      {"the settings' Label Size, a point",
       "KRO_SETTINGS",
       ":rel_lbl_size",
       "1,2,3",
       {"The point 1,2,3 was not taken"},
       {"was not added"}},
      // OK named only where it ends the dialog: a field it asks a value for
      // is empty.
      {"the settings' options, a field OK asks for empty",
       "KRO_SETTINGS|:cable_color none",
       "",
       "250",
       {"type cancel"},
       {"type complete"}},
      // An empty text or a name where no cable name is asked.
      {"the cable dialog's points, an empty text",
       "rigid_cable \"/v1\" 0,0,0 200,0,0",
       "",
       "\"\"",
       {},
       {":cable_part"}},
      {"the cable dialog's points, a name",
       "rigid_cable \"/v1\" 0,0,0 200,0,0",
       "",
       "\"/zz\"",
       {"type :cable_part \"/zz\""},
       {}},
      {"the point editor's X", editor, ":x_coor", "\"\"", {}, {":cable_part"}},
      {"the interpolation-point editor's X", spline + "|:i_vertex|pick 50,0,0", ":x_coor", "\"\"", {}, {":cable_part"}},
      {"the offset dialog's Offset", ell + "|rigid_cable_offset_point", "", "\"\"", {}, {":cable_part"}},
      {"the component's Distance", comp + "|:comp_dist_type :distance", ":comp_distance", "\"\"", {}, {":cable_part"}},
      // A point in the component dialog of a cable with no part yet: the
      // cable dialog beneath then asks for the part before points.
      {"the component dialog before the cable has its part",
       "rigid_cable|:comp_edit '(:action :add :row nil)",
       "",
       "300,300,0",
       {"then :cable_part \"/cable1\""},
       {":points"}},
      {"the merge's end row", merge, ":end_row", "\"/zz\"", {}, {":cable_part"}},
      {"the import's start row", import, ":start_row", "\"\"", {}, {":cable_part"}},
      {"the import's accuracy", import, ":accuracy", "\"/zz\"", {}, {":cable_part"}},
      {"the export's options, an empty text", ell + "|:call_export_points", "", "\"\"", {}, {":cable_part"}},
      {"the import's options, a name", import, "", "\"/zz\"", {"then :cable_part \"/zz\""}, {}},
      // The offset dialog alone: no cable dialog beneath to go on in.
      {"the offset dialog alone, at its Offset",
       "rigid_cable_offset_point",
       "",
       "\"/zz\"",
       {},
       {":cable_part", "again"}},
      {"the offset dialog alone, a name",
       "rigid_cable_offset_point|:offset_pnt 0,0,0",
       "",
       "\"/zz\"",
       {},
       {":cable_part", "again"}},
      {"the offset dialog alone, a point",
       "rigid_cable_offset_point|:offset_pnt 0,0,0",
       "",
       "300,300,300",
       {},
       {":cable_part", "again"}},
      // Ended, the offset dialog leaves the cable dialog at the prompt it
      // was started over: from point input the point goes on at once, from
      // the points table's commands after :done, from any other prompt
      // after :points.
      {"the offset dialog over the cable dialog, a point",
       ell + "|rigid_cable_offset_point|:offset_pnt 0,0,0",
       "",
       "300,300,300",
       {"then the point again"},
       {":points and"}},
      // A point the cable dialog would refuse in turn is not named again.
      {"the export's End Row, a point outside the working extent",
       ell + "|:call_export_points",
       ":end_row",
       "20000000,50,0",
       {"then another point (the point 20000000,50,0 lies outside the modeler's working extent)"},
       {"the point again"}},
      {"the cable dialog's reference cable, the one point the cable has",
       "rigid_cable \"/t\" 0,0,0",
       ":ref_cable",
       "0,0,0",
       {"type :points, then another point (the path has a point there already)"},
       {"the point again"}},
      {"the cable dialog's Components, a point of the path",
       ell,
       ":components",
       "200,0,0",
       {"type :points, then another point (the path has a point there already)"},
       {"the point again"}},
      {"the merge over a cable with no part yet, a point",
       "rigid_cable",
       ":call_merge_points",
       "250,250,250",
       {"then :cable_part \"/cable1\""},
       {"changes, then the point again"}},
      // Ended by its OK, the offset dialog leaves its own offset in force.
      {"the offset dialog over the cable dialog, an offset that takes the point out",
       ell + "|rigid_cable_offset_point|:offset_pnt 999990,0,0",
       "",
       "300,300,300",
       {"then another point (the point 1000290,300,300 lies outside the modeler's working extent)"},
       {"the point again"}},
      {"the points table's commands before the cable has a part, a point",
       "rigid_cable|:cable_points",
       "",
       "10,0,0",
       {"type :done, then :cable_part \"/cable1\""},
       {}},
      {"the offset dialog over the points table's commands, a point",
       ell + "|:cable_points|rigid_cable_offset_point|:offset_pnt 0,0,0",
       "",
       "300,300,300",
       {"then :done and the point again"},
       {}},
      {"the offset dialog over the points table's commands before the cable has a part, a point",
       "rigid_cable|:cable_points|rigid_cable_offset_point|:offset_pnt 0,0,0",
       "",
       "10,20,30",
       {"then :done, then :cable_part \"/cable1\""},
       {}},
      // Over another of the cable's dialogs, only its own way out is named.
      {"the offset dialog over the import, a point",
       import + "|rigid_cable_offset_point|:offset_pnt 0,0,0",
       "",
       "300,300,300",
       {"type complete to end it"},
       {"the point again", ":points"}},
      {"the offset dialog over the cable dialog's Cable Feedback, a point",
       ell + "|:cable_feedback|rigid_cable_offset_point|:offset_pnt 0,0,0",
       "",
       "300,300,300",
       {"then :points and the point again"},
       {}},
      // A pick at the options: the option that takes it.
      {"the export's options, a pick", ell + "|:call_export_points", "", "pick 200,100,0", {"type :export_part"}, {}},
      {"the import's options, a pick", import, "", "pick 200,100,0", {"type :import_curves"}, {}},
      {"the cable dialog's options, a pick", ell, options, "pick 200,100,0", {"type :points"}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.what) + ": " + r.typed);
    open(r.setup, r.enter);
    const std::string running = run("(oli::host-inq-curr-cmds)");
    host::message_log().clear();
    runtime().feed(r.typed);
    std::vector<std::string> told = errors();
    ASSERT_EQ(told.size(), 1u) << running;
    EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), running);
    // The trials behind the words leave the dialog as it was: typed again,
    // the text gets the same words.
    host::message_log().clear();
    runtime().feed(r.typed);
    EXPECT_EQ(errors(), told);
    for (const std::string& words : r.said) EXPECT_NE(told[0].find(words), std::string::npos) << told[0];
    for (const std::string& words : r.unsaid) EXPECT_EQ(told[0].find(words), std::string::npos) << told[0];
    // The ways the refusal holds as their steps are typed as held; where it
    // holds none (a way described, "a point as x,y,z"), as its words read.
    std::vector<std::vector<std::string>> ways;
    for (const host::Message& m : host::message_log().entries())
      for (const host::WayOn& held : m.ways) ways.push_back(held.inputs());
    if (ways.empty()) ways = ways_named(told[0], r.typed);
    EXPECT_FALSE(ways.empty()) << told[0];
    // Each way, typed after the same refusal, is taken step by step.
    for (const std::vector<std::string>& way : ways) {
      open(r.setup, r.enter);
      runtime().feed(r.typed);
      std::string typed;
      for (const std::string& line : way) {
        host::message_log().clear();
        typed += line + " | ";
        runtime().feed(line);
        std::vector<std::string> refused = errors();
        EXPECT_TRUE(refused.empty()) << told[0] << "\n typed: " << typed << "\n" << refused.front();
        if (!refused.empty()) break;
      }
    }
  }
}
