// What a person reads when something is refused, typed as a person types:
// each refusal names its true cause and the thing it is about, in one
// wording wherever it is met, once per cause; a wait shows its prompt once
// per change; and an option that was not typed is never refused.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/host_refusals.h"
#include "fuzz/shown_text.h"
#include "tests/cables/dialogs/main/main_dialog_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun prompts () (length (oli::host-message-log :prompt)))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

class RefusalTexts : public test::MainDialog {
 protected:
  void SetUp() override {
    load((std::string(test::kMainDialogHelpers) + test::kStoredRecordHelpers + kHelpers).c_str());
  }
  static std::vector<std::string> prompts() { return host::message_log().texts(host::MessageKind::prompt); }
  static void root_current() { step("(current_part \"/\")"); }
};

// A row's segment is refused by its true cause whoever writes it: an arc of
// three points holds one too many, not one too few. The table is left as
// it was, and the cable then builds.
TEST_F(RefusalTexts, AnArcOfTooManyPointsIsNamedSo) {
  const std::string three = "(list (pt 50 10 0) (pt 80 5 0) (pt 100 0 0))";
  const std::string too_many =
      "Point 2 ends an arc of 3 points, and an arc holds only its middle point and its end point";
  struct Case {
    const char* writer;
    std::string told;
  };
  const Case cases[] = {
      {"(kro-write-subpoints-to-ltab 1 THREE :s-type :circular-arc)", too_many + ": the row was not changed"},
      {"(kro-write-subpoints-to-ltab 1 (list (pt 100 0 0)) :s-type :circular-arc)",
       "Point 2 ends an arc without its middle point: the row was not changed"},
      {"(progn (kro-write-to-ltab 1 :sub_points THREE) (kro-write-to-ltab 1 :seg_type :circular-arc))",
       too_many +
           ": the row was not changed; make that segment a line, an arc through its middle point or a spline through "
           "its points"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string writer = c.writer;
    for (std::size_t at; (at = writer.find("THREE")) != std::string::npos;) writer.replace(at, 5, three);
    SCOPED_TRACE(writer);
    std::string name = "/a" + std::to_string(++n);
    runtime().feed("rigid_cable " + q(name) + " 0,0,0 100,0,0 100,100,0");
    host::message_log().clear();
    EXPECT_EQ(run(writer), "NIL");
    EXPECT_EQ(errors(), std::vector<std::string>{c.told});
    EXPECT_EQ(run("(kro-read-from-ltab 1 :seg_type)"), ":LINE");
    runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_EQ(run("(stored-rows " + q(name) + ")"), "3");
  }
}

// A stored value that cannot be taken is named by what is wrong with it:
// a blank shape names no shape, an arc row of three points holds too many.
// The cable is not opened; a sound cable then is. (A row's refused bend
// radius is replaced alone: stored_row_radius_test.)
TEST_F(RefusalTexts, AStoredValueIsRefusedByItsOneCause) {
  const std::string opened = "The cable cannot be opened: ";
  struct Case {
    const char* change;
    std::string told;
  };
  const Case cases[] = {
      // Of a record without the stamp of its build, which would name the shape.
      {"(progn (unstamp NAME) (set-prop NAME :shape-uid \"\"))",
       opened + "its stored shape cannot be taken: it names no shape."},
      {"(progn (unstamp NAME) (set-prop NAME :shape-uid \"  \"))",
       opened + "its stored shape cannot be taken: it names no shape."},
      {"(change-rows NAME (lambda (rows) (setf (nth 10 (nth 1 rows)) (list (pt 50 10 0) (pt 80 5 0) (pt 100 0 0)) "
       "(nth 11 (nth 1 rows)) :circular-arc) rows))",
       opened + "its stored points cannot be taken: point 2 ends an arc of 3 points, and an arc holds only its "
                "middle point and its end point."},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "/s" + std::to_string(++n);
    std::string change = test::with_name(c.change, name);
    SCOPED_TRACE(change);
    runtime().feed("rigid_cable " + q(name) + " 0,0,0 100,0,0 100,100,0 complete");
    ASSERT_FALSE(running());
    root_current();
    step(change);
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    EXPECT_EQ(errors(), std::vector<std::string>{c.told});
    runtime().feed("cancel");
    ASSERT_FALSE(running());
  }
  // The table's own writers name the radius the same way.
  host::message_log().clear();
  EXPECT_EQ(run("(handler-case (kro-change-points-table-contents :contents (list (list nil 0 0 0 1d-6 nil nil nil nil "
                "nil nil :line))) (error (e) (princ-to-string e)))"),
            "\"kro-change-points-table-contents: the bend radius 1e-6 is tighter than the narrowest section a cable "
            "is drawn with\"");
  runtime().feed("rigid_cable \"/next\" 0,0,0 100,0,0 100,100,0 complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// A reference cable is refused in one wording whatever is wrong with it:
// named, as a reference, with the cause. The dialog goes on and takes a
// sound reference.
TEST_F(RefusalTexts, AReferenceCableIsRefusedInOneWording) {
  struct Case {
    const char* change;
    const char* told;  // after "The cable r4 cannot be a reference: "
  };
  const Case cases[] = {
      {"(set-cell \"/r4\" 1 1 \"x\")", "its stored points cannot be taken: point 2 has \"x\" for a coordinate."},
      {"(progn (unstamp \"/r4\") (set-prop \"/r4\" :shape-uid 5))",
       "its stored shape cannot be taken: 5 is not the name of a shape."},
      {"(store-record \"/r4\" '(:prop_list 5))", "its stored data cannot be read."},
      {"(set-prop \"/r4\" :tot_length nil)", "its stored length cannot be taken: it is missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    root_current();
    runtime().feed("rigid_cable \"/r4\" 0,0,0 100,0,0 100,100,0 complete");
    ASSERT_FALSE(running());
    root_current();
    step(c.change);
    runtime().feed("rigid_cable \"/c\" 0,0,0 200,0,0");
    host::message_log().clear();
    runtime().feed(":ref_cable \"/r4\"");
    EXPECT_EQ(errors(), std::vector<std::string>{std::string("The cable r4 cannot be a reference: ") + c.told});
    runtime().feed("cancel");
    ASSERT_FALSE(running());
    step("(delete_3d (host-pathname-to-obj \"/r4\"))");
  }
}

// One cell edit is one change: the wait it comes to shows its prompt once
// more, whether the dialog waits for its part or for points.
TEST_F(RefusalTexts, OneCellEditShowsTheWaitingPromptOnce) {
  step("(setq *kro-enable-cell-editing* t)");
  struct Case {
    const char* typed;
    const char* rows;  // the rows put before the edit, as a Lisp form
    const char* waits;
  };
  const Case cases[] = {
      {"rigid_cable",
       "(progn (kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0) (kro-insert-points-table-row "
       ":position :bottom :x 200 :y 0 :z 0) (kro-create-dt) (show-cable-points-table))",
       "Select a Cable Part or enter a new name"},
      {"rigid_cable \"/p1\" 0,0,0 200,0,0", "(show-cable-points-table)",
       "Select 3D points to append to the table. Insert above a point by first selecting its row."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    runtime().feed(c.typed);
    step(c.rows);
    host::message_log().clear();
    step("(modeler:edit-cell \"KRO-POINTS-21-DT\" 1 :y_coor 5)");
    EXPECT_TRUE(errors().empty()) << errors().front();
    // The report is read as the points table's option where the run waits
    // for points; the waiting prompt comes back once.
    std::vector<std::string> shown = prompts();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(c.waits)), 1);
    EXPECT_EQ(shown.empty() ? "" : shown.back(), c.waits);
    EXPECT_EQ(run("(rows)"), "((0.0 0.0 0.0) (200.0 5.0 0.0))");
    EXPECT_TRUE(test::input_tokens().empty());
    runtime().feed("cancel");
    ASSERT_FALSE(running());
  }
}

// A field's own option typed while the field waits leaves the wait as it
// stands: its prompt is not shown again, at the first field typed on the
// command line, a point field, a typed value after a refusal, a text field.
// An editor with nothing to edit ends before it prompts.
TEST_F(RefusalTexts, AFieldsOwnOptionKeepsItsWait) {
  const std::string part = "Select a Cable Part or enter a new name";
  const std::string points =
      "Select 3D points to append to the table. Insert above a point by first selecting its row.";
  const std::string radius = "Specify the Bend Radius";
  struct Case {
    const char* typed;
    std::vector<std::string> prompts;
    const char* then = nullptr;  // typed on a line of its own
  };
  const Case cases[] = {
      {"rigid_cable :cable_part \"/f1\"", {part, points}},
      {"rigid_cable \"/f2\" :points 0,0,0 :points 100,0,0", {part, points, points, points}},
      {"rigid_cable \"/f3\" :bend_rad -1", {part, points, radius, radius, points}, ":bend_rad 20"},
      {"rigid_cable \"/f4\" :creator :creator \"me\"", {part, points, "Specify Your Name", points}},
      {"rigid_cable \"/f5\" 0,0,0 100,0,0 :call_edit_point", {part, points, points, points, points}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    host::message_log().clear();
    runtime().feed(c.typed);
    if (c.then) runtime().feed(c.then);
    EXPECT_EQ(prompts(), c.prompts);
    EXPECT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
    runtime().feed("cancel");
    ASSERT_FALSE(running());
  }
}

// An option that opens a sub-dialog, cancelled there before the cable has
// a part name, leaves the main dialog where it was: no option is refused
// that the person did not choose. The part is then named and the cable
// built.
TEST_F(RefusalTexts, ACancelledSubDialogRefusesNoOptionNobodyChose) {
  for (const char* option : {":call_merge_points", ":call_export_points", ":call_import_points"}) {
    SCOPED_TRACE(option);
    host::message_log().clear();
    runtime().feed(std::string("rigid_cable ") + option + " cancel");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
    runtime().feed(":cable_part \"/m\" 0,0,0 100,0,0 complete");
    ASSERT_FALSE(running());
    EXPECT_EQ(run("(stored-rows \"/m\")"), "2");
    step("(delete_3d (host-pathname-to-obj \"/m\"))");
  }
}

}  // namespace

// What is typed at the points prompt is named by what it is: a keyword the
// dialog has no option for as an option not taken, a malformed point or a
// word as a text not taken, each with what the prompt asks for and the way
// on; the points taken stay and the dialog waits on.
TEST_F(RefusalTexts, AStrayWordAtThePointsPromptIsNamedByWhatItIs) {
  struct Case {
    const char* typed;
    const char* told;
  };
  const Case cases[] = {
      {":cable_type", "The option :cable_type was not taken: the cable dialog has no option :cable_type; it "},
      {":no-such-option2",
       "The option :no-such-option2 was not taken: the cable dialog has no option :no-such-option2; it "},
      {"1,2", "The text 1,2 was not taken: the cable dialog "},
      {":1,2,3", "The text :1,2,3 was not taken: the cable dialog "},
      {"abc", "The text abc was not taken: the cable dialog "},
  };
  const std::string asked = "asks here for a point of the cable's path, typed x,y,z; type a point as x,y,z";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    host::message_log().clear();
    runtime().feed("rigid_cable " + q("/w" + std::to_string(++n)) + " 0,0,0 " + c.typed);
    EXPECT_EQ(errors(), std::vector<std::string>{c.told + asked});
    ASSERT_TRUE(running());
    EXPECT_EQ(run("(rows)"), "((0.0 0.0 0.0))");
    runtime().feed("cancel");
    ASSERT_FALSE(running());
  }
}

// A line whose command was not carried out loses its rest, and the message
// names what was dropped; the model is as it was, and the next line runs.
TEST_F(RefusalTexts, TheDroppedRestOfALineIsNamed) {
  runtime().feed("rigid_cable \"/e3\" 0,0,0 100,0,0 cancel 5,5,5 rigid_cable \"/e3\" 0,0,0 100,0,0 100,100,0 complete");
  EXPECT_EQ(errors(), std::vector<std::string>{"Unknown command: 5,5,5; the rest of the line was not carried out: "
                                               "rigid_cable \"/e3\" 0,0,0 100,0,0 100,100,0 complete"});
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(host-pathname-to-obj \"/e3\")"), "NIL");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/e3\" 0,0,0 100,0,0 100,100,0 complete");
  EXPECT_EQ(errors(), std::vector<std::string>{});
  EXPECT_EQ(run("(stored-rows \"/e3\")"), "3");
}

// No message a person reads is a host's refusal shown as it is or merely
// wrapped ("The normal is a null vector"): two points at one place, typed
// or stored, make a segment the preview skips in silence, and what is
// refused is refused in the cable's words. At every kind of site, in
// millimetres and in inches.
TEST_F(RefusalTexts, NoMessageIsAHostRefusal) {
  load(test::kSiteShapes);
  step("(setq *kro-enable-cell-editing* t)");
  struct Case {
    const char* what;
    const char* change;              // of a cable built along kTypedL first; none: typed afresh
    std::vector<std::string> lines;  // typed; a line in parentheses is a table's pick or cell edit
  };
  const std::string rows = "\"KRO-POINTS-21-DT\" ";
  const Case cases[] = {
      {"a point inserted onto the first",
       nullptr,
       {"rigid_cable NAME BEND 150,-100,100 187.5,-100,100 -100,100,0", ":insert_point 150,-100,100", ":yes",
        "300,500,0", "complete", "cancel"}},
      {"a point inserted onto a corner",
       nullptr,
       {"rigid_cable NAME BEND 0,0,0 200,0,0 200,200,0", "(modeler:click-rows " + rows + "'(2))",
        ":insert_point 200,0,0", ":yes", "300,200,0", "complete", "cancel"}},
      {"a cell edited onto the point before",
       nullptr,
       {"rigid_cable NAME BEND 0,0,0 200,0,0 200,200,0", "(modeler:edit-cell " + rows + "1 :x_coor 0)", "300,300,0",
        "complete", "cancel"}},
      {"a stored second point onto the first",
       "(set-cell NAME 1 1 0)",
       {"rigid_cable :cable_part NAME", "complete", "cancel"}},
      {"a stored second point 1e-300 from the first",
       "(set-cell NAME 1 1 1d-300)",
       {"rigid_cable :cable_part NAME", "complete", "cancel"}},
      {"a stored last point onto the corner",
       "(set-cell NAME 2 2 0)",
       {"rigid_cable :cable_part NAME", "complete", "cancel"}},
      {"every stored point at one place",
       "(progn (set-cell NAME 1 1 0) (set-cell NAME 2 1 0) (set-cell NAME 2 2 0))",
       {"rigid_cable :cable_part NAME", "complete", "cancel"}},
      // Curved rows through a point that repeats the one before.
      {"a stored arc through the point it starts at",
       "(change-rows NAME (lambda (rows) (setf (nth 10 (nth 1 rows)) (list (pt 0 0 0)) (nth 11 (nth 1 rows)) "
       ":circular-arc) rows))",
       {"rigid_cable :cable_part NAME", "complete", "cancel"}},
      {"a stored spline through the point it starts at",
       "(change-rows NAME (lambda (rows) (setf (nth 10 (nth 2 rows)) (list (pt 200 0 0) (pt 250 100 0)) "
       "(nth 11 (nth 2 rows)) :spline-arc) rows))",
       {"rigid_cable :cable_part NAME", "complete", "cancel"}},
  };
  int n = 0;
  for (const test::CableSite& site : test::kCableSites) {
    for (const char* units : {":mm", ":inch"}) {
      if (std::string(units) == ":inch" && std::string(site.name) != "round") continue;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(site.name) + " " + units + ": " + c.what);
        const std::string path = "/h" + std::to_string(++n), name = q(path);
        const std::string bend =
            site.shape.bend > 0 ? ":bend_rad " + std::to_string(static_cast<int>(site.shape.bend)) : "";
        runtime().reset();
        step(site.use);
        root_current();
        if (c.change) {
          runtime().feed("rigid_cable " + name + " " + bend + " " + kTypedL + " complete");
          ASSERT_FALSE(running()) << (errors().empty() ? "" : errors().back());
          step(test::with_name(c.change, path));
          root_current();
        }
        step(std::string("(host-set-user-units :length ") + units + ")");
        for (std::string line : c.lines) {
          for (std::size_t at; (at = line.find("NAME")) != std::string::npos;) line.replace(at, 4, name);
          for (std::size_t at; (at = line.find("BEND")) != std::string::npos;) line.replace(at, 4, bend);
          host::message_log().clear();
          if (line.front() == '(')
            step(line);
          else
            runtime().feed(line);
          for (const host::Message& m : host::message_log().entries()) {
            EXPECT_EQ(fuzz::host_refusal_in(m.text, line), "") << line << ": " << host::format_message(m);
            EXPECT_EQ(fuzz::internals_in(m.text, line), "") << line << ": " << host::format_message(m);
          }
        }
        EXPECT_FALSE(running());
        step("(host-set-user-units :length :mm)");
      }
    }
  }
}
