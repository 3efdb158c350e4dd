// A cell of the points table edited while the cable dialog waits for
// something else: the table's report of the change is carried out as that
// change wherever the run waits, is never read as the value or answer
// awaited, and names no token nobody typed; the waiting prompt comes back
// and the person's next step goes on from there.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/input_buffer.h"
#include "tests/cables/dialogs/main/main_dialog_fixture.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun stored (name key)
  (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) key))
(defun stored-path (name)
  (mapcar (lambda (r) (list (nth 1 r) (nth 2 r)))
          (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :points)))
(defun stored-comps (name) (mapcar (lambda (c) (getf c :dist_len)) (stored name :comp-list)))
)LISP";

class ChangeReports : public test::MainDialog {
 protected:
  void SetUp() override { load_helpers(kHelpers); }
};

constexpr const char* kPointsPrompt =
    "Select 3D points to append to the table. Insert above a point by first selecting its row.";
constexpr const char* kAddClip = ":comp_edit '(:action :add :row nil)";

// Each state the run can wait in when the cell is edited: its prompt comes
// back after the edit (the cable's own question drops the point it asked
// about and says so), then the awaited input is typed and OK builds the
// path as edited.
TEST_F(ChangeReports, ACellEditedWhereverTheRunWaitsIsCarriedOut) {
  struct Case {
    const char* state;
    const char* waits;  // typed after the first two points
    const char* prompt;
    std::vector<std::string> told;  // at the edit
    const char* prompt_after;       // empty: the same prompt
    const char* next;               // the person's next step, up to OK
    const char* check;              // a form on the stored cable ("~" is its name)
    const char* stored;
  };
  const std::string dropped =
      "100,40,0 was not added: the points table was changed while its question was open. "
      "Enter it again";
  const Case cases[] = {
      {"the points", "", kPointsPrompt, {}, "", "100,100,0 complete", "(length (stored-path ~))", "3"},
      {"a points table command",
       ":cable_points",
       "Enter a points table command, such as :delete, :clear or :edit",
       {},
       "",
       ":polyline-mode 100,100,0 complete",
       "(length (stored-path ~))",
       "3"},
      {"a typed length",
       ":bend_rad",
       "Specify the Bend Radius",
       {},
       "",
       "20 100,100,0 complete",
       "(stored ~ :bend_rad)",
       "20.0"},
      {"an input function's value",
       ":cable_col",
       "Specify the Color of the Cable",
       {},
       "",
       "255,0,0 100,100,0 complete",
       "(stored ~ :cable_col)",
       "16711680"},
      {"a sub-dialog",
       kAddClip,
       "Select an option or click OK",
       {},
       "",
       ":comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept complete",
       "(stored-comps ~)",
       "(50.0)"},
      {"a sub-dialog's field",
       ":comp_edit '(:action :add :row nil) :comp_name",
       "Select a component to ADD from the table",
       {},
       "",
       "\"clip\" :comp_dist_type :distance :comp_distance 50 :accept complete",
       "(stored-comps ~)",
       "(50.0)"},
      {"a sub-dialog's question",
       ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 5",
       "The component Comp1(Type=clip) is too close (< 10) to the end of a straight segment. Do you want to "
       "continue",
       {},
       "",
       ":yes :accept complete :yes",
       "(stored-comps ~)",
       "(5.0)"},
      {"the cable's question",
       "100,40,0",
       "The minimum straight distance between bends (30) has been violated at segment 2.",
       {dropped},
       kPointsPrompt,
       "100,40,0 :yes complete",
       "(stored-path ~)",
       "((0.0 0.0) (100.0 5.0) (100.0 40.0))"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    std::string name = "\"/r" + std::to_string(++n) + "\"";
    step("(setq *kro-enable-cell-editing* t)");
    runtime().feed("rigid_cable " + name + " 0,0,0 100,0,0 " + c.waits);
    ASSERT_TRUE(errors().empty()) << errors().front();
    ASSERT_EQ(prompt(), c.prompt);
    host::message_log().clear();
    step("(modeler:edit-cell \"KRO-POINTS-21-DT\" 1 :y_coor 5)");
    EXPECT_EQ(errors(), c.told);
    EXPECT_EQ(prompt(), *c.prompt_after ? c.prompt_after : c.prompt);
    EXPECT_EQ(run("(rows)"), "((0.0 0.0 0.0) (100.0 5.0 0.0))");
    EXPECT_TRUE(test::input_tokens().empty());
    ASSERT_TRUE(running());
    host::message_log().clear();
    runtime().feed(c.next);
    EXPECT_TRUE(errors().empty()) << errors().front();
    ASSERT_FALSE(running());
    std::string check = c.check;
    check.replace(check.find('~'), 1, name);
    EXPECT_EQ(run(check), c.stored);
    EXPECT_EQ(run("(second (stored-path " + name + "))"), "(100.0 5.0)");
  }
}

}  // namespace
