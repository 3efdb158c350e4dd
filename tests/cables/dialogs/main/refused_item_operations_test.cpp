// Item operations the solid refuses while the cable dialog runs: a connector
// turned in a part changed in another way since its items were united, a
// connector recoloured whose member is read-only, a connector whose part
// file does not load. The refusal is said; the record keeps what the solid
// was built with; OK builds what the dialog holds (or is refused and goes
// on); and the cable opens again with record and solid in agreement.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/model/model.h"
#include "host/modeling/modeling.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
;; Material swept into the cable's solid where it is already: volume and
;; centre of mass stay, but the part no longer holds what its items were
;; united into, so a united connector cannot be turned.
(defun sweep-again (name)
  (kro-read-cable-data (host-pathname-to-obj name))
  (kro-update-cable-feedback)
  (kro-draw-profile :shape-uid "Round" :shape-params '(:diameter 6))
  (general_sweep_dia :add_material :blank_part (host-pathname-to-obj name) :wp (kro-profile) :spine (get-cable-path))
  (oli::delete_3d (kro-profile))
  (turn-cable-wire-feedback-off)
  (init-cable-vars)
  t)
;; The colours the faces of a connector member show.
(defun member-colours (name type)
  (remove-duplicates (mapcar #'host-inq-face-color (select_by_name :s_feature
    (format nil "~A/~A" (host-inq-obj-pathname (member-of name type)) (if (eq type :conn1) "Conn1" "Conn2"))))))
(defun set-read-only (item) (host-set-obj-flags :sel-item item :attachment :contents :host-read-only t))
(defun point-conn-parts-at (dir)
  (dotimes (r (host-get-logical-table-number-of-rows +kro-connector-ltab+))
    (when (equal (host-read-logical-table-cell +kro-connector-ltab+ :row r :column :uid) "Round")
      (host-write-logical-table-cell +kro-connector-ltab+ :row r :column :directory :value dir))))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

double volume(const TopoDS_Shape& s) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props);
  return props.Mass();
}

// A part's solid in model space.
TopoDS_Shape solid(const std::string& pathname) {
  host::Path path = *host::model().find(pathname);
  auto body = host::solid_of(host::model().contents_of(path));
  if (!body) return {};
  return body->shape().Moved(TopLoc_Location(host::to_global_trsf(path)));
}

// The material one part has and the other has not, both ways, mm³.
double difference(const std::string& a, const std::string& b) {
  TopoDS_Shape x = solid(a), y = solid(b);
  return volume(BRepAlgoAPI_Cut(x, y).Shape()) + volume(BRepAlgoAPI_Cut(y, x).Shape());
}

class RefusedItemOperations : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load((std::string(test::kClipConnectorToo) + test::kStoredRecordHelpers + kHelpers).c_str());
  }
  void TearDown() override { runtime().reset(); }
  static std::string built(const std::string& name, const char* method, const std::string& more = "") {
    return "rigid_cable " + q(name) + " 0,0,0 200,0,0 200,200,0 :build_method " + method +
           " :conn1 \"clip\" :conn2 \"plug\" " + more + " complete";
  }
  static std::string record(const std::string& name) { return run("(stored-data " + q(name) + ")"); }
};

// Each refused operation, typed into the dialog of a cable built before;
// then OK; then the cable opened again. What OK stores is what its solid
// shows: the one built at the value typed (a reference cable built so), or,
// where the build itself is refused, the record and solid as they were.
TEST_F(RefusedItemOperations, ARefusedOperationIsNotStoredAndOkBuildsWhatTheRecordAsks) {
  struct Case {
    const char* what;
    const char* method;
    const char* spoil;       // a form of NAME that makes the operation refused
    const char* typed;       // the operation typed into the dialog
    const char* refusal;     // part of the refusal said at once
    const char* key;         // the stored key the operation writes
    bool ok_builds;          // OK builds the cable as typed; else OK is refused
    const char* refused_ok;  // part of the refusal of OK (ok_builds false)
  };
  const Case cases[] = {
      {"turn", ":part", "(sweep-again NAME)", ":conn1_rot 40",
       "cannot be turned: the part was changed in another way since its items were united", ":conn1_rot", true, ""},
      {"colour", ":assy", "(set-read-only (member-of NAME :conn1))", ":conn1_col 255", "read-only", ":conn1_col", true,
       ""},
      {"load", ":assy", "(point-conn-parts-at (damaged-dir))", ":conn2 \"clip\"", "", ":conn2", false,
       "(clip) could not be loaded from its part file"},
  };
  const std::string dir = testing::TempDir() + "refused_item_parts";
  step("(ensure-directories-exist \"" + dir + "/\")");
  for (const char* part : {"plug", "clip"})
    step("(with-open-file (s \"" + dir + "/" + part +
         ".pkg\" :direction :output :if-exists :supersede) (write-line \"not a part file\" s))");
  step("(defun damaged-dir () \"" + dir + "\")");
  const std::string kept_dir = run("(get-obj-lib \"Round\" :ltab +kro-connector-ltab+)");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "/c" + std::to_string(n), ref = "/r" + std::to_string(n);
    ++n;
    root_current();
    runtime().feed(built(ref, c.method, c.typed));
    ASSERT_FALSE(running());
    root_current();
    runtime().feed(built(name, c.method));
    ASSERT_FALSE(running());
    ASSERT_TRUE(errors().empty()) << errors().front();
    root_current();
    const std::string unchanged = "/u" + std::to_string(n);
    runtime().feed(built(unchanged, c.method));
    root_current();
    step(test::with_name(c.spoil, name));
    const std::string stored = record(name), digest = run("(oli::host-model-digest)");

    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    ASSERT_TRUE(errors().empty()) << errors().front();
    runtime().feed(c.typed);
    if (c.refusal[0] != '\0') {
      ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
      EXPECT_NE(errors().front().find(c.refusal), std::string::npos) << errors().front();
    }
    // Nothing the solid did not take is stored.
    EXPECT_EQ(record(name), stored);
    host::message_log().clear();
    runtime().feed("complete");
    if (!c.ok_builds) {
      // The build OK asks for is refused: the dialog goes on, nothing is
      // stored; cancel leaves the model as it was.
      ASSERT_TRUE(running());
      ASSERT_FALSE(errors().empty());
      EXPECT_NE(errors().back().find(c.refused_ok), std::string::npos) << errors().back();
      EXPECT_EQ(record(name), stored);
      runtime().feed("cancel");
      EXPECT_FALSE(running());
      EXPECT_EQ(run("(oli::host-model-digest)"), digest);
      step("(point-conn-parts-at " + kept_dir + ")");
    } else {
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      // Stored as typed, and built so: as the cable built at it from the start.
      EXPECT_EQ(run("(equal (stored-prop " + q(name) + " " + c.key + ") (stored-prop " + q(ref) + " " + c.key + "))"),
                "T");
      EXPECT_EQ(run("(members " + q(name) + ")"), run("(members " + q(ref) + ")"));
      if (std::string(c.method) == ":part") {
        // The solid is the one built turned, not the one left unturned.
        double v = volume(solid(ref));
        EXPECT_LT(difference(name, ref), 1e-6 * v);
        EXPECT_GT(difference(name, unchanged), 1.0);
      } else {
        EXPECT_EQ(run("(member-colours " + q(name) + " :conn1)"), run("(member-colours " + q(ref) + " :conn1)"));
      }
    }
    // Opened again: record and solid agree, nothing to say, nothing to build.
    opens_and_oks_quietly(name, "(list (stored-data " + q(name) + ") (members " + q(name) + "))");
    runtime().reset();
  }
}

// A turn refused and then typed back to the angle the solid stands at is no
// change; a turn typed after it is measured from the angle the solid stands
// at, never from the one refused.
TEST_F(RefusedItemOperations, AnAngleAfterARefusedTurnIsMeasuredFromTheSolid) {
  root_current();
  runtime().feed(built("/t", ":part"));
  ASSERT_FALSE(running());
  root_current();
  step("(sweep-again \"/t\")");
  const std::string stored = record("/t");
  runtime().feed("rigid_cable :cable_part \"/t\" :conn1_rot 40");
  ASSERT_EQ(errors().size(), 1u);
  const std::string digest = run("(oli::host-model-digest)");
  host::message_log().clear();
  runtime().feed(":conn1_rot 0");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(oli::host-model-digest)"), digest);
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(record("/t"), stored);
  for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
}

}  // namespace
