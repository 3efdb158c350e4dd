// The component dialog's angle takes only an angle the stored cable keeps
// with the component: a larger one is refused in the field's words, as
// typed and in the user's angle unit, the field keeps its value, and the
// next answer is taken and reaches the cable's list of components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/dialogs/components/component_caller.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using namespace host::dialogs;

class ComponentAngle : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load("(in-package \"LUMO-CABLES\")", "(init-cable-vars) (lay-out '((0 0 0) (400 0 0)))");
    component_tests::declare_component_caller();
    runtime().feed("comp_caller");
    host::message_log().clear();
  }
  void TearDown() override { runtime().reset(); }
};

TEST_F(ComponentAngle, AnAngleBeyondWhatTheCableKeepsIsRefused) {
  struct Case {
    const char* typed;
    const char* words;
  };
  const Case cases[] = {
      {"1e300",
       "The angle 1e300 deg is beyond what a cable keeps: enter an angle from -57295779.5130823 to "
       "57295779.5130823 deg"},
      {"-1e8", "The angle -100000000 deg is beyond what a cable keeps"},
      {"57295780", "The angle 57295780 deg is beyond what a cable keeps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    runtime().feed(
        ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance "
        ":comp_distance 100 :comp_rot_angle 45");
    host::message_log().clear();
    runtime().feed(std::string(":comp_rot_angle ") + c.typed);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors().front().rfind(c.words, 0), 0u) << errors().front();
    EXPECT_EQ(run("(= pers::ext-rigid_cable_edit_comp-comp_rot_angle 45)"), "T");
    // The next answer is taken, and so is the field's value at accept.
    host::message_log().clear();
    runtime().feed(":comp_rot_angle 90 :accept");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(let ((a (getf (host-read-logical-table-row *kro-comps-table* :row (1- (kro-num-table-rows :table "
                  "*kro-comps-table*)) :units :internal) :rot_angle))) (< (abs (- a (/ pi 2))) "
                  "1d-12))"),
              "T");
  }
}

}  // namespace
