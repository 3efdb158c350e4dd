// A dialog picks model items with `pick x,y,z` through the model's own
// resolvers: the nearest element of the wanted type, in the user's units,
// from wire parts, a swept cable, parts and workplanes; a point far from
// everything is refused and asked again.
#include <gtest/gtest.h>

#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"
#include "host/model/model.h"
#include "host/runtime/message_log.h"
#include "host/tables/units.h"
#include "tests/host/dialogs/test_dialogs.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace {

using namespace host::dialogs;
using test::run;
using test::run_step;

// In mm: wire part "/w" with an edge from the origin along x to its corner
// at (101.6 0 0) (4 inch) and on along y; "/w2" with one edge 0.008 mm from
// the first, parallel to it; a cable "/cable" of radius 2.54 mm swept along
// "/path", a straight 254 mm (10 inch) from (0 127 0) along x, from the
// workplane "/rigid_cable_wp" standing at the path's start.
void build_model() {
  test::define_helpers();
  auto wire = [](const char* name, const char* edges) {
    run_step(std::string("(create_part :name \"") + name + "\") (defparameter *w* (host-pathname-to-obj \"/" + name +
             "\"))");
    test::define_wire_helpers();
    ASSERT_EQ(run(edges).rfind("error", 0), std::string::npos) << name;
  };
  wire("w",
       "(add-edge (straight-edge (p 0 0 0) (p 101.6 0 0))) (add-edge (straight-edge (p 101.6 0 0) (p 101.6 50.8 0)))");
  wire("w2", "(add-edge (straight-edge (p 0 0.008 0) (p 101.6 0.008 0)))");
  wire("path", "(add-edge (straight-edge (p 0 127 0) (p 254 127 0)))");
  std::string swept = run(R"((create_workplane :new :name "rigid_cable_wp" :owner "/" :pt_dir
                                               :origin (p 0 127 0) :normal (p 1 0 0))
                             (host-2d-circle (make-gpnt2d :x 0 :y 0) 2.54)
                             (create_part :name "cable")
                             (general_sweep_dia :add_material :blank_part (host-pathname-to-obj "/cable")
                                                :wp (host-pathname-to-obj "/rigid_cable_wp") :spine (edges)))");
  ASSERT_EQ(swept.rfind("#S(SEL_ITEM", 0), 0u) << swept;
  // What a picked item is: its type and part, and for a face the length of
  // its box along x (254 for the cable's mantle, 0 for an end face).
  run_step(R"((defun described (it)
           (if (sel_item-p it)
               (format nil "~S ~A~@[ x ~D~]" (sel_item-type it) (host-inq-obj-pathname it)
                       (when (eq (sel_item-type it) :face_3d)
                         (let ((box (host-inq-face-geo it)))
                           (round (- (gpnt3d-x (k2::host-face-ur-pnt box)) (gpnt3d-x (k2::host-face-ll-pnt box)))))))
               (prin1-to-string it))))");
}

class ModelPicks : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_tests::declare_all();  // the model's own resolvers stay
    host::model().clear();
    build_model();
    host::units().set_length(host::LengthUnit::inch);
    host::message_log().clear();
  }
  void TearDown() override {
    runtime().reset();
    host::units().set_length(host::LengthUnit::mm);
  }
  static DialogRun& running() {
    for (const Action* a : runtime().running())
      if (a->is_dialog()) return *const_cast<DialogAction*>(static_cast<const DialogAction*>(a));
    throw std::runtime_error("no dialog runs");
  }
  static std::string value(const char* var) {
    lisp::Result r = lisp::call(lisp::symbol("DESCRIBED", "MODELING-TEST"), {running().get(var)});
    return r.ok ? lisp::to_utf8(r.value()) : "error: " + r.error;
  }
  static std::vector<std::string> texts(host::MessageKind kind) { return host::message_log().texts(kind); }
};

TEST_F(ModelPicks, EachInputTakesTheNearestElementOfItsTypeInUserUnits) {
  ASSERT_TRUE(runtime().feed("tst_model_picks"));
  const struct {
    const char* input;
    const char* var;
    const char* picked;
  } cases[] = {
      // 0.0002 inch (0.00508 mm) off the edge of /w lies nearer the one of /w2.
      {":edge pick 1,0.0002,0", "edge", ":EDGE_3D /w2"},
      {":edge pick 1,0,0", "edge", ":EDGE_3D /w"},
      // Inside the cable on its path: an edge input sees the path, not the cable's faces.
      {":edge pick 5,5,0", "edge", ":EDGE_3D /path"},
      {":face pick 5,5.1,0", "face", ":FACE_3D /cable x 254"},
      {":face pick 0,5,0.05", "face", ":FACE_3D /cable x 0"},
      {":vertex pick 4,0,0", "vertex", ":VERTEX_3D /w"},
      {":item pick 2,0,0", "item", ":PART /w"},
      // On the cable's begin face, in the workplane's plane: the part comes first.
      {":item pick 0,5,0.05", "item", ":PART /cable"},
      {":item pick 0,10,10", "item", ":WORKPLANE /rigid_cable_wp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    runtime().feed(c.input);
    EXPECT_EQ(value(c.var), c.picked);
    EXPECT_TRUE(texts(host::MessageKind::error).empty());
  }
}

TEST_F(ModelPicks, APointNearNothingOfTheTypeIsRefusedAndAskedAgain) {
  runtime().feed("tst_model_picks :edge pick 1,0,0");
  const struct {
    const char* pick;
    const char* why;
  } misses[] = {
      {"pick 40,40,40", "far from everything"},
      {"pick 1,0.001,0", "0.0254 mm from the nearest edge"},
      {"pick 5,5.1,0", "on the cable's mantle, no edge"},
  };
  runtime().feed(":edge");
  for (const auto& m : misses) {
    SCOPED_TRACE(m.why);
    host::message_log().clear();
    runtime().feed(m.pick);
    EXPECT_EQ(texts(host::MessageKind::error),
              std::vector<std::string>{"Nothing to pick at " + std::string(m.pick).substr(5)});
    EXPECT_EQ(texts(host::MessageKind::prompt), std::vector<std::string>{"Select an edge"});
  }
  EXPECT_EQ(value("edge"), ":EDGE_3D /w");
  // Still asked for an edge: the next pick is taken.
  runtime().feed("pick 2,0.0003,0");
  EXPECT_EQ(value("edge"), ":EDGE_3D /w2");
  EXPECT_EQ(texts(host::MessageKind::prompt).back(), "Select an option or click OK");
}

// A pick takes the nearest element the variable's check lets through: a
// vertex of /w2 lying on (within the resolution of) a refused vertex of /w.
// "Part or assembly" offers solid parts, not wire parts, by pick or by name.
TEST_F(ModelPicks, PicksPassTheVariablesFilterAndPartOrAssemblyOffersSolidParts) {
  ASSERT_TRUE(runtime().feed("tst_model_picks"));
  runtime().feed(":corner pick 0,0.0001,0");
  EXPECT_EQ(value("corner"), ":VERTEX_3D /w2");
  EXPECT_TRUE(texts(host::MessageKind::error).empty());
  runtime().feed(":solid pick 0,5,0.05");
  EXPECT_EQ(value("solid"), ":PART /cable");
  const struct {
    const char* input;
    const char* error;
  } refused[] = {
      {"pick 2,0,0", "Nothing to pick at 2,0,0"},
      {"\"/w\"", "No such item: /w"},
  };
  runtime().feed(":solid");
  for (const auto& r : refused) {
    SCOPED_TRACE(r.input);
    host::message_log().clear();
    runtime().feed(r.input);
    EXPECT_EQ(texts(host::MessageKind::error), std::vector<std::string>{r.error});
  }
  EXPECT_EQ(value("solid"), ":PART /cable");
}

}  // namespace
