// The members of a cable built as an assembly deleted under the running
// dialog, by typed input and typed Lisp: what a sub-dialog of the dialog has
// carried out stands and the message does not say otherwise, an input that
// is dropped is named with its own value and no more, and a cable solid made
// anew is named as a new assembly's is.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

std::string q(const std::string& s) { return "\"" + s + "\""; }

constexpr const char* kHelpers = R"LISP(
(defun kids (name) (mapcar #'host-inq-obj-pathname (host-inq-obj-children (host-pathname-to-obj name))))
(defun clips () (host-get-logical-table-number-of-rows *kro-comps-table*))
)LISP";

constexpr const char* kGone = " no longer exists: it was deleted while the dialog ran";
constexpr const char* kNotCarriedOut = "so that input was not carried out";

class HeldMembers : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
  // An assembly along a path of four points with a connector at each end
  // and a clip, typed.
  static void build_assembly(const std::string& name, const std::string& more = "") {
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable " + q(name) +
                   " 0,0,0 200,0,0 200,200,0 300,200,0 :build_method :assy :conn1 \"plug\" :conn2 \"plug\" " + more +
                   " :comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance "
                   ":comp_distance 50 :accept complete");
    ASSERT_FALSE(running());
    ASSERT_TRUE(errors().empty()) << errors().front();
    root_current();
    host::message_log().clear();
  }
};

struct SubDialogEnd {
  const char* picked;    // rows clicked in the points panel first
  const char* opened;    // typed in the main dialog: opens the sub-dialog
  const char* finished;  // typed after the member is deleted
  const char* state;     // a form on what the sub-dialog changes
  const char* done;      // its value when the sub-dialog's work stands
  bool carried_out;      // the sub-dialog returned its result
};

// Each sub-dialog the main dialog opens, with the connector 1 member deleted
// while it runs: a sub-dialog that returns its result has done its work,
// which stands; the message names the member without saying the input was
// not carried out. A sub-dialog ended by an option of the main dialog
// returns nothing: that option is not carried out, and the message says so.
// Either way the cable is due for a build, and OK makes the member anew.
TEST_F(HeldMembers, WhatASubDialogCarriedOutIsToldTruly) {
  const SubDialogEnd ends[] = {
      {"nil", ":comp_edit '(:action :add :row nil)",
       ":comp_name \"clip\" :comp_dist_type :distance :comp_distance 120 :accept", "(clips)", "2", true},
      {"nil", ":call_merge_points", ":start_row 1 :end_row 3 :accept", "(kro-num-table-rows)", "3", true},
      {"nil", ":comp_edit '(:action :add :row nil)", ":comp_name \"clip\" cancel", "(clips)", "1", true},
      {"nil", ":comp_edit '(:action :add :row nil)",
       ":comp_name \"clip\" :comp_dist_type :distance :comp_distance 120 :conn2_rot 30",
       "(list (clips) (get-cable-var :conn2_rot))", "(1 0)", false},
  };
  int n = 0;
  for (const SubDialogEnd& e : ends) {
    SCOPED_TRACE(std::string(e.opened) + " " + e.finished);
    const std::string name = "/a" + std::to_string(n++);
    build_assembly(name);
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    step(std::string("(modeler:click-rows \"KRO-POINTS-21-DT\" ") + e.picked + ")");
    runtime().feed(e.opened);
    ASSERT_TRUE(running());
    ASSERT_TRUE(errors().empty()) << errors().front();
    step("(oli::delete_3d (member-of " + q(name) + " :conn1))");
    host::message_log().clear();
    runtime().feed(e.finished);
    ASSERT_TRUE(running());
    ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
    const std::string gone = "The connector 1 part " + name + "/plug of the cable " + name + kGone;
    EXPECT_EQ(errors().front().rfind(gone, 0), 0u) << errors().front();
    EXPECT_EQ(errors().front().find(kNotCarriedOut) != std::string::npos, !e.carried_out) << errors().front();
    // An option that ended the sub-dialog is refused with its value.
    EXPECT_EQ(errors().front().find("the rest of the line"), std::string::npos) << errors().front();
    EXPECT_EQ(run(e.state), e.done);
    EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
    host::message_log().clear();
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(not (null (member-of " + q(name) + " :conn1)))"), "T");
    runtime().reset();
  }
}

// An option refused because a member is gone is the input with its value:
// the message names only what follows the value as the rest of the line.
TEST_F(HeldMembers, ARefusedOptionIsNotNamedAsTheRestOfItsLine) {
  struct Case {
    const char* typed;
    const char* rest;  // the end of the message
  };
  const Case cases[] = {
      {":shape_rot 10", "before the dialog"},
      {":shape_rot 10 :conn2_rot 5", "; the rest of the line was not carried out: :conn2_rot 5"},
      {":cable_col 255 complete", "; the rest of the line was not carried out: complete"},
      {":build_cbl complete", "; the rest of the line was not carried out: complete"},
  };
  build_assembly("/a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    root_current();
    runtime().feed("rigid_cable :cable_part \"/a\"");
    step("(oli::delete_3d (member-of \"/a\" :conn1))");
    host::message_log().clear();
    runtime().feed(c.typed);
    ASSERT_TRUE(running());
    ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
    const std::string said = errors().front();
    EXPECT_NE(said.find(kNotCarriedOut), std::string::npos) << said;
    EXPECT_EQ(said.size() - said.rfind(c.rest), std::string(c.rest).size()) << said;
    EXPECT_EQ(run("(list (get-cable-var :shape_rot) (get-cable-var :conn2_rot))"), "(0 0)");
    runtime().feed("cancel");
    EXPECT_FALSE(running());
  }
}

// A cable solid member deleted is made anew by the build under the name a
// new assembly gives it: "Cable", or the part number typed for it.
TEST_F(HeldMembers, ACableSolidMadeAnewIsNamedAsANewAssemblys) {
  struct Case {
    const char* name;
    const char* more;  // typed at the first build
    const char* solid;
  };
  const Case cases[] = {{"/a", "", "\"/a/Cable\""}, {"/b", ":part_number \"PN1\"", "\"/b/PN1\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build_assembly(c.name, c.more);
    const std::string solid = "(host-inq-obj-pathname (member-of " + q(c.name) + " :cable))";
    ASSERT_EQ(run(solid), c.solid);
    // Deleted while no dialog runs, and while the dialog runs.
    for (bool midrun : {false, true}) {
      SCOPED_TRACE(midrun);
      root_current();
      if (!midrun) step("(oli::delete_3d (member-of " + q(c.name) + " :cable))");
      runtime().feed("rigid_cable :cable_part " + q(c.name));
      if (midrun) step("(oli::delete_3d (member-of " + q(c.name) + " :cable))");
      runtime().feed(":build_cbl");
      runtime().feed("complete");
      EXPECT_FALSE(running());
      EXPECT_EQ(run(solid), c.solid);
    }
  }
}

}  // namespace
