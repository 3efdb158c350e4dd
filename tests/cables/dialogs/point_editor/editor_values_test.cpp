// Every value the two point editors would write into the points table meets
// the table's own check first: each coordinate field of both editors, the
// point editor's radius, and a copilot drag of each beyond the working
// extent. A refused value is a message in the words of a typed point or
// radius; the prompt repeats, the table keeps the editor's accepted move, the
// editor goes on, takes the next value and keeps everything at OK.
#include "host/dialogs/action_runtime.h"
#include "tests/cables/cable_model_fixture.h"
#include "tests/support/modules.h"

namespace {

using host::dialogs::runtime;

const std::string kBeyond =
    " lies outside the modeler's working extent: the modeler works within 1000000 mm of the origin; enter a "
    "point nearer the origin";

class EditorValues : public test::CableModel {
 protected:
  void SetUp() override {
    test::CableModel::SetUp();
    test::load_module("point_editor_tests", std::string(MODULE_ROOT) + "/cable-test-modules");
    // Two straight rows, then a spline through (150,50,0) and (160,40,0);
    // one radius per row.
    ASSERT_EQ(test::printed("(progn (kro::set-cable-var :bend_rad 0) (kro::set-cable-var :multi-bend t)"
                            " (kro::update-table-with-points-rad-list (list (list (pt 0 0 0) 0 :line)"
                            " (list (pt 100 0 0) 0 :line) (list (list (pt 150 50 0) (pt 160 40 0) (pt 200 0 0)) 0"
                            " :spline-arc))) (kro::kro-update-cable-feedback)"
                            " (setf pet::*edit-rows* 1 pet::*i-vertex* (oli:get_selection :single_selection :select"
                            " :selected_part (kro::get-kro-var-wire-feedback) :vertex_3d (pt 150 50 0))) t)"),
              "T");
    runtime().feed("pet_caller");
  }
  void TearDown() override { runtime().reset(); }

  // The table's points, sub-points and radii, as a person reads them.
  static std::string table() {
    return test::printed(
        "(loop for r below (kro::kro-num-table-rows) collect (list (kro::kro-read-from-ltab r :rad)"
        " (mapcar (lambda (p) (format nil \"~,1F,~,1F,~,1F\" (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p)))"
        " (or (kro::kro-read-subpoints-from-ltab r) (list (kro::get-cable-point (1+ r)))))))");
  }
  static std::string last(host::MessageKind kind) {
    std::vector<std::string> texts = host::message_log().texts(kind);
    return texts.empty() ? "" : texts.back();
  }
};

struct Case {
  std::string editor;    // the caller's option that starts it
  std::string accepted;  // an accepted move made first
  std::string refused;   // the refused entry (a field's value, or a drag)
  std::string drag;      // the copilot axes a drag holds (empty: a typed value)
  std::string error;     // the refusal (empty: a point in the table's words)
  std::string prompt;    // the prompt repeated after it (empty after a drag)
  std::string next;      // the person's next entry, taken
  std::string ok;        // the editor's OK
};

TEST_F(EditorValues, EveryFieldAndDragMeetsTheTablesCheck) {
  const std::string rad_negative = "The bend radius is below 0: enter a positive radius";
  const std::string rad_beyond =
      "The bend radius reaches beyond the modeler's working extent: the modeler works within 1000000 mm of the "
      "origin; enter a smaller radius";
  const std::string point_x = "Specify the X coordinate.", point_y = "Specify the Y coordinate.",
                    point_z = "Specify the Z coordinate.", rad = "Specify new bend radius";
  std::vector<Case> cases;
  auto add = [&](const char* editor, const char* accepted, const std::string& refused, const char* drag,
                 const std::string& error, const std::string& prompt, const char* next, const char* ok) {
    cases.push_back({editor, accepted, refused, drag, error, prompt, next, ok});
  };
  // The point editor on point 2, moved to 100,5,0 first.
  const char* pe = ":edit";
  const char* pe_move = ":y_coor 5";
  for (const char* v : {"-2000000", "2000000"}) {
    add(pe, pe_move, std::string(":x_coor ") + v, "", "The point " + std::string(v) + ",5,0" + kBeyond, point_x,
        ":x_coor 101", ":accept_it");
    add(pe, pe_move, std::string(":y_coor ") + v, "", "The point 100," + std::string(v) + ",0" + kBeyond, point_y,
        ":y_coor 6", ":accept_it");
    add(pe, pe_move, std::string(":z_coor ") + v, "", "The point 100,5," + std::string(v) + kBeyond, point_z,
        ":z_coor 1", ":accept_it");
  }
  add(pe, pe_move, ":x_coor 1e300", "", "The point 1e300,5,0" + kBeyond, point_x, ":x_coor 101", ":accept_it");
  add(pe, pe_move, ":y_coor 1e300", "", "The point 100,1e300,0" + kBeyond, point_y, ":y_coor 6", ":accept_it");
  add(pe, pe_move, ":z_coor 1e300", "", "The point 100,5,1e300" + kBeyond, point_z, ":z_coor 1", ":accept_it");
  add(pe, pe_move, ":bend_edit_rad -1", "", rad_negative, rad, ":bend_edit_rad 2", ":accept_it");
  add(pe, pe_move, ":bend_edit_rad -2000000", "", rad_negative, rad, ":bend_edit_rad 2", ":accept_it");
  add(pe, pe_move, ":bend_edit_rad 2000000", "", rad_beyond, rad, ":bend_edit_rad 2", ":accept_it");
  add(pe, pe_move, ":bend_edit_rad 1e300", "", rad_beyond, rad, ":bend_edit_rad 2", ":accept_it");
  const std::string rad_tight =
      "The bend radius must be 0 (a sharp corner) or at least 0.001 mm, the narrowest section a cable is drawn with: "
      "enter 0 or a larger radius";
  add(pe, pe_move, ":bend_edit_rad 1e-6", "", rad_tight, rad, ":bend_edit_rad 2", ":accept_it");
  add(pe, pe_move, ":bend_edit_rad 1e-300", "", rad_tight, rad, ":bend_edit_rad 2", ":accept_it");
  // Its offset field, an offset of 0,5,0 applied first.
  const std::string offset_beyond =
      "The offset would move a point out of the modeler's working extent: enter a smaller offset";
  const std::string offset = "Use Copilot to select offset or enter an offset vector";
  for (const char* v : {"2000000,0,0", "-2000000,0,0", "0,0,1e300"})
    add(pe, ":offset_vec 0,5,0", std::string(":offset_vec ") + v, "", offset_beyond, offset, ":offset_vec 0,1,0",
        ":accept_it");
  add(pe, pe_move, "100,5,0 20000000,5,0 release", "0", "The point 20000000,5,0" + kBeyond, "", ":x_coor 101",
      ":accept_it");
  add(pe, pe_move, "100,5,0 -2000000,5,0 release", "0", "The point -2000000,5,0" + kBeyond, "", ":x_coor 101",
      ":accept_it");
  add(pe, pe_move, "100,5,0 0,0,1e300 release", "2", "The point 100,5,1e300" + kBeyond, "", ":x_coor 101",
      ":accept_it");
  // The interpolation-point editor on (150,50,0), moved to 150,60,0 first.
  const char* ie = ":edit_i";
  const char* ie_move = ":y_coor 60";
  for (const char* v : {"-2000000", "2000000", "1e300"}) {
    add(ie, ie_move, std::string(":x_coor ") + v, "", "The point " + std::string(v) + ",60,0" + kBeyond, point_x,
        ":x_coor 151", ":accept");
    add(ie, ie_move, std::string(":y_coor ") + v, "", "The point 150," + std::string(v) + ",0" + kBeyond, point_y,
        ":y_coor 61", ":accept");
    add(ie, ie_move, std::string(":z_coor ") + v, "", "The point 150,60," + std::string(v) + kBeyond, point_z,
        ":z_coor 1", ":accept");
  }
  add(ie, ie_move, "150,60,0 20000000,60,0 release", "'(0 1)", "", "", ":x_coor 151", ":accept");
  add(ie, ie_move, "150,60,0 150,-2000000,0 release", "'(0 1)", "", "", ":x_coor 151", ":accept");
  // Along the copilot's third axis: the drag's preview meets the check before
  // the kernel draws its curve, and the drag says it once.
  add(ie, ie_move, "150,60,0 0,0,1e300 release", "2", "The point 150,60,1e300" + kBeyond, "", ":x_coor 151", ":accept");
  add(ie, ie_move, "150,60,0 0,0,-2000000 release", "2", "", "", ":x_coor 151", ":accept");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor + " " + c.refused);
    const std::string start = table();
    runtime().feed(c.editor + " " + c.accepted);
    const std::string accepted = table();
    // A typed value's field, as the dialog holds it.
    const std::string dialog = c.editor == ":edit" ? "rigid_cable_edit_point" : "rigid_cable_edit_i_point";
    const std::string field =
        c.drag.empty() ? "pers::ext-" + dialog + "-" + c.refused.substr(1, c.refused.find(' ') - 1) : "nil";
    const std::string held = test::eval(field);
    if (c.drag.empty()) {
      ASSERT_TRUE(held != "NIL" && held.rfind("ERROR", 0) == std::string::npos) << field << " " << held;
    }
    ASSERT_NE(accepted, start);
    host::message_log().clear();
    if (!c.drag.empty()) test::eval("(modeler:click-polestar " + c.drag + ")");
    runtime().feed(c.refused);
    std::vector<std::string> errors = host::message_log().texts(host::MessageKind::error);
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
    // A drag's point is where the drag's plane puts it: its words, whatever its numbers.
    if (!c.error.empty()) {
      EXPECT_EQ(errors.front(), c.error);
    } else {
      EXPECT_TRUE(errors.front().rfind("The point ", 0) == 0 && errors.front().find(kBeyond) != std::string::npos)
          << errors.front();
    }
    if (!c.prompt.empty()) {
      EXPECT_EQ(last(host::MessageKind::prompt), c.prompt);
    }
    EXPECT_EQ(table(), accepted);
    EXPECT_EQ(test::eval(field), held);
    // The editor goes on: the next value is taken, OK keeps both moves.
    runtime().feed(c.next);
    const std::string mended = table();
    EXPECT_NE(mended, accepted);
    runtime().feed(c.ok);
    EXPECT_NE(last(host::MessageKind::output).find("answered (NIL"), std::string::npos)
        << last(host::MessageKind::output);
    EXPECT_EQ(table(), mended);
    test::step(
        "(kro::update-table-with-points-rad-list (list (list (pt 0 0 0) 0 :line) (list (pt 100 0 0) 0 :line)"
        " (list (list (pt 150 50 0) (pt 160 40 0) (pt 200 0 0)) 0 :spline-arc)))");
    test::step("(kro::kro-update-cable-feedback)");
    test::step(
        "(setf pet::*i-vertex* (oli:get_selection :single_selection :select :selected_part"
        " (kro::get-kro-var-wire-feedback) :vertex_3d (pt 150 50 0)))");
  }
}

// A caller's write meets the same check: a radius, point or sub-point a
// person could have typed is refused in the same words, answering NIL and
// changing nothing.
TEST_F(EditorValues, ACallersWriteMeetsTheSameCheck) {
  const std::string before = table();
  const std::vector<std::pair<const char*, std::string>> writes = {
      {"(kro::kro-write-to-ltab 1 :rad 1d300)",
       "The bend radius reaches beyond the modeler's working extent: the modeler works within 1000000 mm of the "
       "origin; enter a smaller radius"},
      {"(kro::kro-write-to-ltab 1 :rad -1)", "The bend radius is below 0: enter a positive radius"},
      {"(kro::kro-write-to-ltab 1 :rad \"abc\")", "The bend radius is not a number: enter a positive radius"},
      {"(kro::kro-write-to-ltab 1 :y_coor -2000000)", "The point 100,-2000000,0" + kBeyond},
      {"(kro::kro-write-coord-to-ltab 1 2000000 0 0)", "The point 2000000,0,0" + kBeyond},
      {"(kro::kro-write-subpoints-to-ltab 2 (list (pt 150 50 1d300) (pt 200 0 0)))",
       "The point 150,50,1e300" + kBeyond},
      {"(kro::kro-write-to-ltab 2 :sub_points (list (pt 20000000 50 0) (pt 200 0 0)))",
       "The point 20000000,50,0" + kBeyond},
      // All or nothing: the first row is not moved when the second is refused.
      {"(kro::kro-update-edit-point '(1 2) (list (pt 100 5 0) (pt 2000000 0 0)))", "The point 2000000,0,0" + kBeyond},
  };
  for (const auto& [write, error] : writes) {
    host::message_log().clear();
    EXPECT_EQ(test::printed(write), "NIL") << write;
    EXPECT_EQ(errors(), std::vector<std::string>{error}) << write;
    EXPECT_EQ(table(), before) << write;
  }
  // A row insert refuses a radius out of range before the table changes.
  for (const char* insert : {"(kro::kro-insert-points-table-row :position :bottom :x 300 :rad -1)",
                             "(kro::kro-insert-points-table-row :position :bottom :x 300 :rad 1d300)"}) {
    EXPECT_EQ(test::printed(insert).rfind("ERROR: ", 0), 0u) << insert;
    EXPECT_EQ(table(), before) << insert;
  }
  // What a person may type still goes in.
  EXPECT_EQ(test::printed("(kro::kro-write-to-ltab 1 :rad 0)"), "T");
  EXPECT_EQ(test::printed("(kro::kro-write-to-ltab 1 :rad 999999)"), "T");
}

}  // namespace
