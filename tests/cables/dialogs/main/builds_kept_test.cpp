// What a build made stays, and a record never built is built: at every kind
// of site (tests/support/cable_sites.h) and in inches, a cable built in a
// dialog run stays in the model whatever ends the run (cancel, another
// command) and however its questions were answered, and a record put on a
// part that holds no solid opens due for its first build, which OK makes.
// Each case is followed on: cancel, the cable opened again, OK, the model
// saved and opened.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

// (volume-fits name): the part's volume is its stored size's section area
// times its stored length; (solid-p name): the part holds a solid.
constexpr const char* kHelpers = R"LISP(
(defun volume-fits (name)
  (let ((v (volume name)) (a (cable-section-area (stored-prop name :current-shape-params)))
        (l (stored-prop name :tot_length)))
    (and (realp v) (realp a) (realp l) (< (abs (- v (* a l))) (* 1d-6 v)))))
(defun solid-p (name) (not (host-inq-empty-part-p (host-pathname-to-obj name))))
(defun comp-places (name) (mapcar (lambda (e) (getf e :dist_len)) (stored-prop name :comp-list)))
)LISP";

struct Case {
  const test::CableSite* site;
  bool inches;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.site->name << (c.inches ? " inch" : " mm"); }
};

class BuildsKept : public test::SampleCatalogs, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    load((std::string(test::kSiteShapes) + test::kStoredRecordHelpers + kHelpers).c_str(),
         std::string("(progn ") + GetParam().site->use + ")");
  }
  void TearDown() override {
    runtime().reset();
    step("(host-set-user-units :length :mm)");
  }
  static bool round_site() { return std::string(GetParam().site->name) == "round"; }
  static std::string radius() { return round_site() ? "40" : "20"; }
  static void in_units() {
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
  }
};

// A record never built: a complete record (shape, size, radius, rows) on a
// part that holds no solid and with no stamp of a build. Opening says the
// cable has not been built; cancel leaves the model as it was; OK builds
// the solid the record describes, and the cable then opens in silence.
TEST_P(BuildsKept, ARecordNeverBuiltIsBuiltByOk) {
  build_typed("/src", kTypedL, ":bend_rad " + radius());
  step("(create_part :name \"u2\")");
  step("(store-record \"/u2\" (copy-tree (stored-data \"/src\")))");
  step("(unstamp \"/u2\")");
  ASSERT_EQ(run("(solid-p \"/u2\")"), "NIL");
  in_units();
  root_current();
  const std::string not_built =
      "The cable has not been built: its part holds no solid. Build or OK builds it as it is stored";
  // Cancelled, nothing changes.
  const std::string digest = host::model().digest();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/u2\"");
  ASSERT_TRUE(running());
  EXPECT_EQ(errors(), std::vector<std::string>{not_built});
  EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
  runtime().feed("cancel");
  ASSERT_FALSE(running());
  EXPECT_EQ(host::model().digest(), digest);
  // Opened again: the same words; OK builds it.
  root_current();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/u2\"");
  EXPECT_EQ(errors(), std::vector<std::string>{not_built});
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(volume-fits \"/u2\")"), "T");
  EXPECT_EQ(run("(< (abs (- (volume \"/u2\") (volume \"/src\"))) 1d-6)"), "T");
  round_trip("/u2");
}

// The same record built with Build, then cancelled: the cable built stays.
TEST_P(BuildsKept, ABuildThenCancelKeepsTheCableBuilt) {
  build_typed("/src", kTypedL, ":bend_rad " + radius());
  step("(create_part :name \"u3\")");
  step("(store-record \"/u3\" (copy-tree (stored-data \"/src\")))");
  step("(unstamp \"/u3\")");
  in_units();
  root_current();
  runtime().feed("rigid_cable :cable_part \"/u3\"");
  ASSERT_TRUE(running());
  runtime().feed(":build_cbl");
  ASSERT_TRUE(running());
  EXPECT_EQ(run("(volume-fits \"/u3\")"), "T");
  runtime().feed("cancel");
  ASSERT_FALSE(running());
  EXPECT_EQ(run("(volume-fits \"/u3\")"), "T");
  round_trip("/u3");
}

// A cable built with its components declined at the build's question
// stands as built, its record keeping the components entered: cancel keeps
// it, and so does another command that ends the dialog, which loses nothing
// and says nothing. Opened again, the cable names the component it was
// built without, ended at once it names nothing lost, and OK builds it,
// asking again. (Components are in the round shape's catalog only.)
TEST_P(BuildsKept, ABuildAnsweredNoStaysAfterCancelOrAnEndingCommand) {
  if (!round_site()) GTEST_SKIP() << "the site's shapes have no components";
  in_units();
  struct Ending {
    const char* typed;
    std::vector<std::string> said;  // the messages the ending shows
  };
  const Ending endings[] = {
      {"cancel", {}},
      {"KRO_SETTINGS", {}},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.typed);
    step("(when (host-pathname-to-obj \"/q2\") (oli::delete_3d \"/q2\"))");
    ASSERT_EQ(run("(host-pathname-to-obj \"/q2\")"), "NIL");
    root_current();
    const std::string path =
        GetParam().inches ? "0,0,0 7.874015748,0,0 7.874015748,5.905511811,0" : "0,0,0 200,0,0 200,150,0";
    runtime().feed("rigid_cable \"/q2\" :bend_rad " + std::string(GetParam().inches ? "1.181102362" : "30") + " " +
                   path);
    runtime().feed(":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance " +
                   std::string(GetParam().inches ? "0.196850394" : "5") + " :yes :accept");
    host::message_log().clear();
    runtime().feed(":build_cbl :no");
    ASSERT_TRUE(running());
    ASSERT_EQ(run("(solid-p \"/q2\")"), "T");
    const std::string volume = run("(volume \"/q2\")");
    EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
    host::message_log().clear();
    runtime().feed(e.typed);
    runtime().reset();
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(host::message_log().texts(host::MessageKind::message), e.said);
    EXPECT_EQ(run("(volume \"/q2\")"), volume);
    EXPECT_EQ(run("(mapcar #'round (comp-places \"/q2\"))"), "(5)");
    EXPECT_EQ(run("(volume-fits \"/q2\")"), "T");
    root_current();
    host::message_log().clear();
    const std::vector<std::string> named = {
        "The cable is stored with a component its solid was built without: "
        "component 1 (clip). Build or OK builds it as it is stored"};
    runtime().feed("rigid_cable \"/q2\"");
    EXPECT_EQ(errors(), named);
    // Opened so and ended again at once, the run changed nothing: nothing
    // is named lost.
    host::message_log().clear();
    runtime().feed(e.typed);
    runtime().reset();
    EXPECT_EQ(host::message_log().texts(host::MessageKind::message), e.said);
    EXPECT_EQ(run("(mapcar #'round (comp-places \"/q2\"))"), "(5)");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable \"/q2\"");
    EXPECT_EQ(errors(), named);
    runtime().feed("complete :yes");
    ASSERT_FALSE(running());
    EXPECT_GT(number("(volume \"/q2\")"), std::stod(volume));
    EXPECT_EQ(run("(mapcar #'round (comp-places \"/q2\"))"), "(5)");
    round_trip("/q2");
  }
}

INSTANTIATE_TEST_SUITE_P(EverySite, BuildsKept,
                         ::testing::Values(Case{&test::kCableSites[0], false}, Case{&test::kCableSites[1], false},
                                           Case{&test::kCableSites[2], false}, Case{&test::kCableSites[0], true},
                                           Case{&test::kCableSites[1], true}, Case{&test::kCableSites[2], true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.site->name) + (info.param.inches ? "_inch" : "_mm");
                         });

}  // namespace
