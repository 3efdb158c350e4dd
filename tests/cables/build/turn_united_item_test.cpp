// A connector turned after it was united into a cable built as one part: the
// part comes out as if the connector had been turned before it was united
// (same volume, no material where the two differ), also after the model was
// saved and opened again; a part changed in another way since is refused and
// left as it was.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <string>

#include "host/model/model.h"
#include "host/modeling/modeling.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun build (name conn1 conn2 &optional angle)
  (kro-build-rigid-cable name
                         :shape-params (list :uid "Round" :params (host-read-logical-table-row "Round" :row 1 :units :internal)
                                             :bend-rad 30)
                         :conn1-data (list :name conn1 :color 7 :rot-angle angle)
                         :conn2-data (list :name conn2 :color 8)))
(defun turn (name angle)
  (set-kro-cable-var-part (host-pathname-to-obj name))
  (kro-rotate-item :conn1 angle (pt 0 0 0) (pt 1 0 0)))
(defun conn1-colours (name)
  (remove-duplicates (mapcar #'host-inq-face-color (select_by_name :s_feature (format nil "~A/Conn1" name)))))
(defun digest () (host-model-digest))
)LISP";

double volume(const TopoDS_Shape& s) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props);
  return props.Mass();
}

// The part's solid in model space.
TopoDS_Shape solid(const char* pathname) {
  host::Path path = *host::model().find(pathname);
  auto body = host::solid_of(host::model().contents_of(path));
  if (!body) return {};
  return body->shape().Moved(TopLoc_Location(host::to_global_trsf(path)));
}

// The volume of the material one part has and the other has not, both ways.
double difference(const char* a, const char* b) {
  TopoDS_Shape x = solid(a), y = solid(b);
  return volume(BRepAlgoAPI_Cut(x, y).Shape()) + volume(BRepAlgoAPI_Cut(y, x).Shape());
}

class TurnUnitedItem : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load((std::string(test::kClipConnectorToo) + kHelpers).c_str());
    dir_ = fs::temp_directory_path() / ("turn_united_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    lay_out();
  }
  static void lay_out() {
    step("(init-cable-vars)");
    step("(lay-out '((0 0 0) (200 0 0) (200 150 0)))");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The two parts are one solid: the same volume and nothing between them.
  static void expect_same(const char* a, const char* b) {
    double va = volume(solid(a)), vb = volume(solid(b));
    EXPECT_NEAR(va / vb, 1.0, 1e-9) << a << " " << va << " vs " << b << " " << vb;
    EXPECT_LT(difference(a, b), 1e-6 * vb) << a << " vs " << b;
  }
  fs::path dir_;
};

// Turned after uniting = turned before: a plug (round) and a clip (not round,
// so a turn that went wrong shows) as the first connector; then saved, opened
// and turned once more.
TEST_F(TurnUnitedItem, TurnedAfterUnitingIsTurnedBefore) {
  for (const char* conn1 : {"plug", "clip"}) {
    SCOPED_TRACE(conn1);
    host::model().clear();
    lay_out();
    std::string c1 = std::string("\"") + conn1 + "\"";
    ASSERT_NE(run("(build \"/late\" " + c1 + " \"plug\")"), "NIL") << (errors().empty() ? "" : errors().front());
    ASSERT_NE(run("(build \"/early\" " + c1 + " \"plug\" 0.7)"), "NIL");
    ASSERT_NE(run("(build \"/twice\" " + c1 + " \"plug\" 1.4)"), "NIL");
    if (std::string(conn1) == "clip") {
      EXPECT_GT(difference("/late", "/early"), 1.0);  // the oracle tells the turns apart
    }

    EXPECT_EQ(run("(host-inq-obj-pathname (turn \"/late\" 0.7))"), "\"/late\"");
    expect_same("/late", "/early");
    // The connector's faces are still its feature, in its colour; the cable's too.
    EXPECT_EQ(run("(conn1-colours \"/late\")"), "(7)");
    EXPECT_EQ(run("(length (select_by_name :s_feature \"/late/Conn1\"))"),
              run("(length (select_by_name :s_feature \"/early/Conn1\"))"));
    EXPECT_EQ(run("(length (select_by_name :s_feature \"/late/SR_Cable\"))"),
              run("(length (select_by_name :s_feature \"/early/SR_Cable\"))"));

    std::string file = (dir_ / "turned.mdl").string();
    ASSERT_EQ(run("(oli::host-save-model \"" + file + "\")"), "T");
    host::model().clear();
    ASSERT_EQ(run("(oli::host-open-model \"" + file + "\")"), "T");
    EXPECT_EQ(run("(host-inq-obj-pathname (turn \"/late\" 0.7))"), "\"/late\"");
    expect_same("/late", "/twice");
    EXPECT_EQ(run("(conn1-colours \"/late\")"), "(7)");
    EXPECT_TRUE(errors().empty()) << errors().front();
  }
}

// A colour given to the united connector's faces stays with them when they
// turn, and a checkpoint brings back the part and its history: turning
// again from there gives the same part as the first time.
TEST_F(TurnUnitedItem, ColoursAndCheckpointsFollowTheTurn) {
  ASSERT_NE(run("(build \"/c\" \"clip\" \"plug\")"), "NIL");
  ASSERT_NE(run("(build \"/early\" \"clip\" \"plug\" 0.5)"), "NIL");
  step("(set_face_color :by_feature (select_by_name :s_feature \"/c/Conn1\") 9)");
  std::string before = run("(digest)");
  step("(defparameter *checkpoint* (host-set-model-checkpoint))");
  ASSERT_NE(run("(turn \"/c\" 0.5)"), "NIL");
  EXPECT_EQ(run("(conn1-colours \"/c\")"), "(9)");
  std::string turned = run("(digest)");
  EXPECT_NE(turned, before);
  EXPECT_EQ(run("(host-return-to-model-checkpoint *checkpoint*)"), "T");
  EXPECT_EQ(run("(digest)"), before);
  ASSERT_NE(run("(turn \"/c\" 0.5)"), "NIL");
  expect_same("/c", "/early");
  EXPECT_EQ(run("(conn1-colours \"/c\")"), "(9)");
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// What cannot be turned is refused with the reason, the model unchanged; a
// turn that can be made still works afterwards.
TEST_F(TurnUnitedItem, RefusalsLeaveTheModelAsItWas) {
  const struct {
    const char* what;
    const char* call;
    const char* reason;
  } cases[] = {
      {"the cable's own faces",
       "(move :nocheck :by_feature (select_by_name :s_feature \"/c/SR_Cable\") :transformation :rotate "
       ":axis :two_pta (pt 0 0 0) (pt 1 0 0) :rotation_angle 0.5 :done)",
       "was not united into the part as an item"},
      {"some of the connector's faces",
       "(move :nocheck :by_feature (cdr (select_by_name :s_feature \"/c/Conn1\")) :transformation :rotate "
       ":axis :two_pta (pt 0 0 0) (pt 1 0 0) :rotation_angle 0.5 :done)",
       "not all the faces of one feature"},
      {"an axis of one point",
       "(move :nocheck :by_feature (select_by_name :s_feature \"/c/Conn1\") :transformation :rotate "
       ":axis :two_pta (pt 0 0 0) (pt 0 0 0) :rotation_angle 0.5 :done)",
       "The two axis points coincide"},
  };
  ASSERT_NE(run("(build \"/c\" \"clip\" \"plug\")"), "NIL");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string digest = run("(digest)");
    host::message_log().clear();
    EXPECT_EQ(run(std::string("(frame2:with-action-call () ") + c.call + ")"), "NIL");
    EXPECT_EQ(run("(digest)"), digest);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors().front().find(c.reason), std::string::npos) << errors().front();
  }
  host::message_log().clear();
  ASSERT_NE(run("(turn \"/c\" 0.5)"), "NIL");
  EXPECT_TRUE(errors().empty()) << errors().front();

  // Material swept into the part since: its history no longer speaks for it.
  ASSERT_EQ(run("(kro-draw-profile :shape-uid \"Round\" :shape-params '(:diameter 8))"), "T");
  ASSERT_NE(run("(general_sweep_dia :add_material :blank_part (host-pathname-to-obj \"/c\") :wp (kro-profile) "
                ":spine (get-cable-path))"),
            "NIL");
  std::string digest = run("(digest)");
  host::message_log().clear();
  EXPECT_EQ(run("(turn \"/c\" 0.5)"), "NIL");
  EXPECT_EQ(run("(digest)"), digest);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find("the part was changed in another way since its items were united"), std::string::npos)
      << errors().front();
}

}  // namespace
