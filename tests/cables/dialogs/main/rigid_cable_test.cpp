// The main cable dialog typed as a person types it, on the sample catalogs:
// values in the person's units, and the ways a run ends leaving the model
// as the run found it.
#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::runtime;

class RigidCable : public test::SampleCatalogs {
 protected:
  void SetUp() override { load("(in-package \"LUMO-CABLES\")"); }
  void TearDown() override { runtime().reset(); }
  static std::vector<std::string> errors() { return host::message_log().texts(host::MessageKind::error); }
};

// Typed points and the bend radius are read in inches and kept in mm.
TEST_F(RigidCable, TypedPointsAndRadiusAreReadInTheUsersUnits) {
  run("(host-set-user-units :length :inch)");
  runtime().feed("rigid_cable \"/inch\" 0,0,0 4,0,0 4,3,0 :bend_rad 1");
  EXPECT_EQ(run("(list (kro-num-table-rows) (xyz (get-cable-point 2)) (get-cable-var :bend_rad))"),
            "(3 (101.6 0.0 0.0) 25.4)");
  runtime().feed("cancel");
}

// Cancel returns the model to the run's start, whatever the preview and
// profile added; the points stay in the table for the next run.
TEST_F(RigidCable, CancelLeavesTheModelAsTheRunFoundIt) {
  std::string before = run("(host-model-digest)");
  runtime().feed("rigid_cable \"/c1\" 0,0,0 100,0,0 100,70,0 :bend_rad 20 cancel");
  EXPECT_EQ(run("(host-model-digest)"), before);
  EXPECT_EQ(run("(kro-num-table-rows)"), "3");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// OK while a design-rule question is open answers it no: the point the
// person never confirmed is not added, and nothing is queued after the end.
TEST_F(RigidCable, OkWithAQuestionOpenDropsThePendingPoint) {
  runtime().feed("rigid_cable \"/c2\" 0,0,0 100,0,0 100,70,0 200,70,0 complete");
  EXPECT_EQ(run("(kro-num-table-rows)"), "3");
  EXPECT_TRUE(test::input_tokens().empty());
  EXPECT_TRUE(runtime().running().empty());
}

// A sub-dialog ended by its cancel hands back to point input.
TEST_F(RigidCable, ASubDialogCancelledGoesBackToPointInput) {
  runtime().feed("rigid_cable \"/c3\" 0,0,0 :call_merge_points cancel 100,0,0");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(kro-num-table-rows)"), "2");
  runtime().feed("cancel");
}

}  // namespace
