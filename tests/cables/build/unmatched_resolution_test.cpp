// A connector or component whose resolution cannot be made to agree with the
// cable part's cannot be united with it: the build is refused in one
// message that names the item, never built without it, and the model and the
// caller's cable are as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/restore.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun build (name &rest keys)
  (apply #'kro-build-rigid-cable name
         :shape-params (list :uid "Round" :bend-rad 30
                             :params (host-read-logical-table-row "Round" :row 1 :units :internal))
         keys))
(defun volume (name) (host-inq-part-volume name))
;; What a caller keeps of the cable it works on: the points table and the cable state.
(defun callers-cable ()
  (list (loop for i below (kro-num-table-rows)
              collect (host-read-logical-table-row *kro-points-table* :row i :units :internal))
        (get-cable-var :prop_list)))
;; The host refuses every change of a part's resolution, as for a part it may not write.
(defun refuse-resolutions ()
  (defun oli::set_part_resolution (&rest r) (declare (ignore r)) (error "the part may not be changed")))
)LISP";

const std::string kTold =
    "During unite of connector/component to cable,the following error occurred: the part may not be changed; "
    "choose another one, or build the cable as an assembly";

class UnmatchedResolution : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override { runtime().reset(); }
};

// The cable "/c" built once and its part set to a coarser resolution than a
// loaded item's: the next build of it must change one of the two.
void coarse_cable() {
  test::step("(in-package \"LUMO-CABLES\") (lay-out '((0 0 0) (200 0 0) (200 150 0)))");
  test::step("(in-package \"LUMO-CABLES\") (build \"/c\")");
  test::step("(oli::set_part_resolution :mypart \"/c\" :resol_number 1e-2)");
}

// Each item of a part build whose resolution cannot be matched (connector 1,
// connector 2, a component after both connectors): refused in the one
// message naming it, the model and the caller's cable as they were; an
// assembly build matches nothing and goes through.
TEST_F(UnmatchedResolution, EachItemRefusesThePartBuildInOneMessage) {
  struct Case {
    const char* what;
    const char* items;
    const char* named;
  };
  const Case cases[] = {
      {"connector 1", ":conn1-data '(:name \"plug\")", "connector 1 (plug)"},
      {"connector 2", ":conn2-data '(:name \"plug\")", "connector 2 (plug)"},
      {"a component after both connectors",
       ":conn1-data '(:name \"0000-0000\") :conn2-data '(:name \"0000-0000\")"
       " :comp-list '((:component \"clip\" :dist_len 100 :dist_type :distance :from_end :start))",
       "component 1 (clip)"},
  };
  coarse_cable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Restore keep;
    keep.function("OLI", "SET_PART_RESOLUTION");
    step("(lay-out '((0 0 0) (200 0 0) (200 150 0)))");
    step("(refuse-resolutions)");
    host::message_log().clear();
    const std::string before = run("(host-model-digest)"), callers = run("(callers-cable)");
    EXPECT_EQ(run(std::string("(build \"/c\" ") + c.items + ")"), "NIL");
    EXPECT_EQ(errors(), std::vector<std::string>{std::string("The cable was not built: ") + c.named +
                                                 " could not be joined to the cable's solid. " + kTold});
    EXPECT_EQ(run("(host-model-digest)"), before);
    EXPECT_EQ(run("(callers-cable)"), callers);
    // As an assembly nothing is united, so nothing is matched.
    host::message_log().clear();
    step("(lay-out '((0 0 0) (200 0 0) (200 150 0)))");
    EXPECT_NE(run(std::string("(build \"/a\" :build-method :assy ") + c.items + ")"), "NIL");
    EXPECT_TRUE(errors().empty()) << errors().front();
  }
  // With the host changing resolutions again, the same part build goes
  // through: the plug's solid united, the cable at the coarser resolution.
  step("(lay-out '((0 0 0) (200 0 0) (200 150 0)))");
  host::message_log().clear();
  const double bare = number("(volume \"/c\")");
  EXPECT_NE(run("(build \"/c\" :conn1-data '(:name \"plug\"))"), "NIL");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_GT(number("(volume \"/c\")"), bare);
  EXPECT_EQ(run("(host-inq-part-geo-resolution \"/c\")"), "0.01");
}

// The dialog's Build and OK: refused in the one message, the cable as it was,
// the dialog going on with Build Cable available; the host mended, Build
// Cable and OK build the cable with its connector.
TEST_F(UnmatchedResolution, TheDialogsBuildAndOkRefuseAndGoOn) {
  coarse_cable();
  const std::string told =
      "The cable was not built: connector 1 (plug) could not be joined to the cable's solid. " + kTold;
  root_current();
  runtime().feed("rigid_cable \"/c\" :conn1 \"plug\"");
  ASSERT_TRUE(errors().empty()) << errors().front();
  {
    test::Restore keep;
    keep.function("OLI", "SET_PART_RESOLUTION");
    step("(refuse-resolutions)");
    const std::string before = run("(host-model-digest)");
    for (const char* typed : {":build_cbl", "complete"}) {
      SCOPED_TRACE(typed);
      host::message_log().clear();
      runtime().feed(typed);
      EXPECT_EQ(errors(), std::vector<std::string>{told});
      EXPECT_EQ(run("(host-model-digest)"), before);
      ASSERT_TRUE(running());
    }
  }
  host::message_log().clear();
  const double bare = number("(volume \"/c\")");
  runtime().feed(":build_cbl");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_GT(number("(volume \"/c\")"), bare);
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
