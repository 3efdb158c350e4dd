// A stored row's measures (the point's number, its straight and bend
// lengths, bend angle and bend plane), which every preview and build makes
// anew from the path, are never the path: a damaged one is named once and
// dropped alone, the cable opens due for a build with its path as stored,
// Build and OK store what the build measures, and the cable then opens and
// OKs without a word. At every kind of site: round, flat, and a shape
// without bend radii; with the stamp of the build and without one (a
// record of an earlier release, weighed by its stored lengths).
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/said.h"
#include "tests/support/stored_records.h"

namespace {

using test::said;

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun volume (name) (host-inq-part-volume (host-pathname-to-obj name)))
(defun path-of (name) (mapcar (lambda (r) (list (subseq r 1 5) (nthcdr 10 r))) (getf (stored-data name) :points)))
(defun drop-stamp (name)
  (let ((d (stored-data name)))
    (host-attach-item-attribute (host-pathname-to-obj name) "rigid_cable-data" :attachment :contents
                                :values (list :prop_list (getf d :prop_list) :points (getf d :points)))))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

class StoredRowMeasures : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + test::kSiteShapes + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
};

struct Damage {
  int column;         // the value of point 2's row damaged
  const char* value;  // stored there
  const char* named;  // the message's subject and cause
};

// Each measure, damaged as a file may hold it: a text, a keyword, a list,
// a number that is not finite (which the model refuses to keep), a plane
// that is no finite direction.
const Damage kDamages[] = {
    {0, "\"x\"", "number of point 2 is refused and not applied: \"x\" is not a number"},
    {0, ":first", "number of point 2 is refused and not applied: it is not a number"},
    {5, "(si:nan)", "marker of point 2 is refused and not applied: NaN is not a finite number"},
    {6, "\"abc\"", "straight length of point 2 is refused and not applied: \"abc\" is not a number"},
    {6, "(si:nan)", "straight length of point 2 is refused and not applied: NaN is not a finite number"},
    {7, "ext:double-float-positive-infinity",
     "bend length of point 2 is refused and not applied: infinity is not a finite number"},
    {7, "'(1 2)", "bend length of point 2 is refused and not applied: it is not a number"},
    {8, ":right-angle", "bend angle of point 2 is refused and not applied: it is not a number"},
    {8, "ext:double-float-negative-infinity",
     "bend angle of point 2 is refused and not applied: -infinity is not a finite number"},
    {9, "\"up\"",
     "bend plane of point 2 is refused and not applied: \"up\" is not a direction with finite coordinates"},
    {9, "5", "bend plane of point 2 is refused and not applied: 5 is not a direction with finite coordinates"},
    {9, "(make-gpnt3d :z (si:nan))",
     "bend plane of point 2 is refused and not applied: it is not a direction with finite coordinates"},
};

// Build an L at the site's default shape, damage one measure of point 2,
// open: one message naming it, the path as stored, due for a build.
// Build, OK: the path and the solid as first built, the measures made
// anew. Opened again: not a word, not due; OK: nothing said, nothing
// changed.
TEST_F(StoredRowMeasures, ADamagedMeasureIsNamedOnceAndDroppedAlone) {
  int n = 0;
  for (const test::CableSite& site : test::kCableSites) {
    for (bool stamped : {true, false}) {
      for (const Damage& d : kDamages) {
        // The record of an earlier release: the round site is enough.
        if (!stamped && std::string(site.name) != "round") continue;
        SCOPED_TRACE(std::string(site.name) + (stamped ? "" : " unstamped") + " column " + std::to_string(d.column) +
                     " " + d.value);
        std::string name = "/m" + std::to_string(n++);
        runtime().reset();
        step(site.use);
        root_current();
        std::string bend = site.shape.bend > 0 ? " :bend_rad " + std::to_string(static_cast<int>(site.shape.bend)) : "";
        runtime().feed("rigid_cable " + q(name) + bend + " 0,0,0 200,0,0 200,200,0 complete");
        ASSERT_FALSE(running());
        ASSERT_TRUE(said().empty()) << said().front();
        if (!stamped) step("(drop-stamp " + q(name) + ")");
        const std::string record = run("(stored-data " + q(name) + ")");
        const std::string path = run("(path-of " + q(name) + ")");
        const std::string volume = run("(volume " + q(name) + ")");
        // A number that is not finite is no value the model keeps: writing it
        // into the record is refused in words, and the record stays as built.
        if (std::string planted = run("(set-cell " + q(name) + " 1 " + std::to_string(d.column) + " " + d.value + ")");
            planted.rfind("ERROR", 0) == 0) {
          EXPECT_NE(planted.find("not finite"), std::string::npos) << planted;
          EXPECT_EQ(run("(stored-data " + q(name) + ")"), record);
          continue;
        }
        const std::string damaged = run("(stored-data " + q(name) + ")");
        root_current();
        host::message_log().clear();

        runtime().feed("rigid_cable :cable_part " + q(name));
        ASSERT_TRUE(running());
        EXPECT_EQ(said(), std::vector<std::string>{"Error: The cable's stored " + std::string(d.named) +
                                                   ". The cable measures it anew along its path: build the cable "
                                                   "to keep it."});
        EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
        EXPECT_EQ(run("(stored-data " + q(name) + ")"), damaged);
        host::message_log().clear();
        runtime().feed(":build_cbl complete");
        ASSERT_FALSE(running());
        EXPECT_TRUE(errors().empty()) << errors().front();
        EXPECT_TRUE(warnings().empty()) << warnings().front();
        EXPECT_EQ(run("(path-of " + q(name) + ")"), path);
        EXPECT_EQ(run("(< (abs (- (volume " + q(name) + ") " + volume + ")) (* 1d-9 " + volume + "))"), "T");
        // The measures are the build's own again; the number as a new
        // point's where it was dropped.
        if (stamped) {
          EXPECT_EQ(run("(stored-data " + q(name) + ")"), record);
        }

        root_current();
        const std::string rebuilt = run("(stored-data " + q(name) + ")");
        const std::string digest = run("(host-model-digest)");
        host::message_log().clear();
        runtime().feed("rigid_cable :cable_part " + q(name));
        ASSERT_TRUE(running());
        EXPECT_TRUE(said().empty()) << said().front();
        EXPECT_EQ(run("(get-cable-var :need_build)"), "NIL");
        runtime().feed("complete");
        EXPECT_FALSE(running());
        EXPECT_TRUE(said().empty()) << said().front();
        EXPECT_EQ(run("(stored-data " + q(name) + ")"), rebuilt);
        EXPECT_EQ(run("(host-model-digest)"), digest);
        host::message_log().clear();
      }
    }
  }
}

// Several measures damaged in one record are named in one message, each
// with its cause, and what the cable does with them is said once.
TEST_F(StoredRowMeasures, SeveralDamagedMeasuresAreToldWhatFollowsOnce) {
  struct Case {
    const char* damage;
    const char* tail;
  };
  const Case cases[] = {
      {"(set-cell \"/s\" 1 6 \"abc\")", " The cable measures it anew along its path: build the cable to keep it."},
      {"(set-cell \"/s\" 1 6 \"abc\") (set-cell \"/s\" 2 8 :right-angle)",
       " The cable measures them anew along its path: build the cable to keep them."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    runtime().reset();
    root_current();
    step("(when (host-pathname-to-obj \"/s\") (oli::delete_3d \"/s\"))");
    runtime().feed("rigid_cable \"/s\" :bend_rad 30 0,0,0 200,0,0 200,200,0 300,200,0 complete");
    ASSERT_FALSE(running());
    step(c.damage);
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part \"/s\"");
    ASSERT_EQ(said().size(), 1u) << (said().empty() ? "no message" : said().back());
    const std::string text = said().front();
    const std::string tail = std::string(c.tail).substr(1);
    EXPECT_EQ(text.find(tail), text.size() - tail.size()) << text;
    EXPECT_EQ(text.find("The cable measures"), text.rfind("The cable measures")) << text;
  }
}

}  // namespace
