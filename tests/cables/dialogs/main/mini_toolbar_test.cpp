// Point input in mini-toolbar mode and its live preview, driven through a
// small dialog that stands for the main dialog's point input: a pick on the
// path offers the entries that fit it and never changes the table, pushing
// an entry puts its command as typed input ("x,y,z" in the user's unit), and
// every cursor move leaves exactly one preview polyline.
#include "host/dialogs/action_runtime.h"
#include "host/plugin/dialog_decl.h"
#include "tests/cables/dialogs/main/plugin_entry.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using namespace host::dialogs;

// The run is made the main dialog's through the plug-in's own C++ entry;
// everything else goes by Lisp name.
using test::set_main_dialog_run;

LAOBJ* kcall(const char* name, std::initializer_list<LAOBJ*> args = {}) {
  return lisp::call_checked(lisp::symbol(name, "LUMO-CABLES"), args).value();
}

// The main dialog's point input as far as these units need it: the run's
// locals, the mini toolbar's defaults, a point decoder with the measure
// feedback, and a pick handed to the mini toolbar.
void declare_point_input() {
  DialogDecl d;
  d.name = "tst_cable_points";
  d.package = "LUMO-CABLES";
  VarDecl& v = d.add("points", UiType::toggle_data, ValueType::point_3d);
  v.input.kind = InputKind::point;
  v.input.feedback = [](DialogRun&, LAOBJ* pos) {
    lisp::call_checked(lisp::symbol("RIGID_CABLE-POINTS-FEEDBACK-UPDATE", "PERS"), {pos});
  };
  v.after_input = [](DialogRun& run) { kcall("ADD-POINT-MTBAR", {run.get("points")}); };
  v.next = "points";
  // The insertion the "Insert Point" entry types: a point read as input.
  VarDecl& insert = d.add("insert_point", UiType::toggle_data, ValueType::point_3d);
  insert.input.kind = InputKind::point;
  insert.after_input = [](DialogRun& run) {
    host::message_log().add(host::MessageKind::output,
                            "Inserted at " + lisp::prin1(kcall("XYZ", {run.get("insert_point")})));
  };
  insert.next = "points";
  d.start = [](DialogRun& run) {
    set_main_dialog_run(&run);
    run.set_local("dynamic-feedback",
                  lisp::call_checked(lisp::symbol("ADD-FBACK", "FRAME2"), {lisp::keyword("ALL-GPORTS"), lisp::t(),
                                                                           lisp::keyword("PERMANENT-FDBCK"), lisp::t()})
                      .value());
    lisp::Ref last = kcall("GET-CABLE-POINT", {lisp::keyword("LAST")});
    run.set_local("fback-points", lisp::is_nil(last) ? lisp::nil() : lisp::list({last, lisp::nil()}));
    kcall("SET-MTBAR-DEFAULTS");
  };
  d.first_variable = "points";
  d.cleanup = [](DialogRun&) { set_main_dialog_run(nullptr); };
  declare_dialog(std::move(d));
}

class MiniToolbar : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load("", "(progn (kro-set-default-shape \"Round\" 1) (lay-out '((0 0 0) (100 0 0) (100 100 0)) :rad 20))");
    declare_point_input();
  }
  static std::string toolbar() { return run("(modeler:mtbar \"rigid_cable\")"); }
  static std::string rows() { return run("(mapcar #'xyz (mapcar #'car (create-points-rad-list)))"); }
};

TEST_F(MiniToolbar, APickOnASegmentOffersItsEntriesAndInsertPointTypesThePoint) {
  runtime().feed("tst_cable_points");
  std::string before = rows();
  runtime().feed("pick 50,0,0");
  EXPECT_EQ(rows(), before);
  std::string shown = toolbar();
  for (const char* title : {"Insert Point", "Move Segment", "Delete Segment", "Connector 1", "Change/Set Shape",
                            "Add Component", "Enable Offset", "Show Table", "Clear Pts"})
    EXPECT_NE(shown.find(std::string("\"") + title + "\""), std::string::npos) << title << " in " << shown;
  for (const char* title : {"Connector 2", "Change Radius", "Insert Spline Point", "Edit Point"})
    EXPECT_EQ(shown.find(std::string("\"") + title + "\""), std::string::npos) << title << " in " << shown;
  // Pushed, the entry types ":insert_point 50,0,0", which reads as a point;
  // in inches the same pick types the point in inches.
  step("(modeler:press-mtbar \"rigid_cable\" \"Insert Point\")");
  step("(host-set-user-units :length :inch)");
  runtime().feed("pick 1.968503937,0,0");
  step("(modeler:press-mtbar \"rigid_cable\" \"Insert Point\")");
  std::vector<std::string> out = host::message_log().texts(host::MessageKind::output);
  std::vector<std::string> inserted;
  for (const std::string& line : out)
    if (line.rfind("Inserted at ", 0) == 0) inserted.push_back(line);
  EXPECT_EQ(inserted, (std::vector<std::string>{"Inserted at (50.0 0.0 0.0)", "Inserted at (50.0 0.0 0.0)"}));
  EXPECT_EQ(rows(), before);
  runtime().feed("cancel");
}

TEST_F(MiniToolbar, APickOnTheLastPointOffersConnector2AndAPickInSpaceAppends) {
  // The point entry's append, as the dialog's own would do it.
  step(
      "(progn (defvar *builds* 0) (defun need-cable-build (on) (when on (incf *builds*)))"
      " (defun add-point-to-table (p) (kro-insert-points-table-row :position :bottom :x (gpnt3d-x p)"
      "   :y (gpnt3d-y p) :z (gpnt3d-z p) :rad 20)))");
  runtime().feed("tst_cable_points");
  runtime().feed("pick 100,100,0");
  std::string shown = toolbar();
  for (const char* title : {"Connector 2", "Edit Point", "Delete Point"})
    EXPECT_NE(shown.find(std::string("\"") + title + "\""), std::string::npos) << title << " in " << shown;
  EXPECT_EQ(shown.find("\"Connector 1\""), std::string::npos) << shown;
  // A pick on empty space appends it and goes back to the defaults.
  runtime().feed("pick 300,300,0");
  EXPECT_EQ(toolbar().find("\"Connector 2\""), std::string::npos);
  EXPECT_EQ(rows(), "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 100.0 0.0) (300.0 300.0 0.0))");
  EXPECT_EQ(run("*builds*"), "1");
  runtime().feed("cancel");
}

TEST_F(MiniToolbar, EveryCursorMoveLeavesOnePreviewFromTheLastPoint) {
  runtime().feed("tst_cable_points");
  for (const char* at : {"hover 120,100,0", "hover 130,110,0", "hover 140,120,5"}) runtime().feed(at);
  std::string feedback = run("(modeler:viewport :feedback)");
  std::size_t first = feedback.find("CALCULATE-CURVE-FEEDBACK");
  ASSERT_NE(first, std::string::npos) << feedback;
  EXPECT_EQ(feedback.find("CALCULATE-CURVE-FEEDBACK", first + 1), std::string::npos) << feedback;
  EXPECT_NE(feedback.find("(100,100,0)"), std::string::npos) << feedback;
  EXPECT_NE(feedback.find("(140,120,5)"), std::string::npos) << feedback;
  runtime().feed("cancel");
}

}  // namespace
