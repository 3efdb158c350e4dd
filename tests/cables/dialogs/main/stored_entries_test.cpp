// Values that reach the stored cable record by the ways besides the record
// itself, each judged by the owner of the data with the record's own rule:
// a row's segment type written into the points table (by a caller and by
// the points panel's cell edit), the size of a cable of an early release at
// a site that does not register the default shape, and the main dialog's
// fields that write a key of the record. Each refusal is followed by the
// person's next step.
#include <string>
#include <vector>

#include "cables/model/stored_record.h"
#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun seg-types () (loop for i below (kro-num-table-rows) collect (kro-read-from-ltab i :seg_type)))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

class StoredEntries : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
  static void expect_no_modified() {
    for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
  }
};

// A row type its row cannot be drawn with is refused by the points table,
// whoever writes it: answered NIL, named in words, nothing changed. The
// cable then builds, OK stores it, and it opens again.
TEST_F(StoredEntries, ThePointsTableRefusesARowTypeItsRowCannotBeDrawnWith) {
  struct Case {
    const char* value;
    const char* words;
  };
  const Case cases[] = {
      {":spline-arc", "Point 2 ends a spline without its points"},
      {":circular-arc", "Point 2 ends an arc without its middle point"},
      {":elliptic-arc", "Point 2 ends a segment of an unknown kind: a segment is a straight line, an arc or a spline"},
      {"\"x\"", "Point 2 ends a segment of an unknown kind: a segment is a straight line, an arc or a spline"},
      {"nil", "Point 2 ends a segment of no kind"},
  };
  const std::string writers[] = {"(kro-write-to-ltab 1 :seg_type VALUE)",
                                 "(modeler:edit-cell \"KRO-POINTS-21-DT\" 1 :seg_type VALUE)",
                                 "(kro-write-subpoints-to-ltab 1 nil :s-type VALUE)"};
  int n = 0;
  for (const Case& c : cases) {
    for (std::string writer : writers) {
      writer.replace(writer.find("VALUE"), 5, c.value);
      SCOPED_TRACE(writer);
      std::string name = "/n" + std::to_string(n++);
      root_current();
      runtime().feed("rigid_cable " + q(name) + " 0,0,0 100,0,0 100,100,0");
      ASSERT_TRUE(running());
      step("(setq *kro-enable-cell-editing* t) (kro-create-dt) (show-cable-points-table)");
      host::message_log().clear();
      std::string answer = run(writer);
      if (writer.rfind("(kro-", 0) == 0) {
        EXPECT_EQ(answer, "NIL");
      }
      ASSERT_EQ(errors().size(), 1u) << answer;
      EXPECT_EQ(errors().front().rfind(c.words, 0), 0u) << errors().front();
      EXPECT_EQ(run("(seg-types)"), "(:LINE :LINE :LINE)");
      // The next step: the cable builds and is stored as it stands.
      host::message_log().clear();
      runtime().feed("complete");
      ASSERT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(round-volume-p " + q(name) + " 6 100)"), "T");
      root_current();
      runtime().feed("rigid_cable :cable_part " + q(name));
      EXPECT_TRUE(errors().empty()) << errors().front();
      runtime().feed("cancel");
      runtime().reset();
      host::message_log().clear();
    }
  }
  // The same rule takes a spline row once it has its points, and the
  // stored record's check is that rule.
  root_current();
  runtime().feed("rigid_cable \"/s\" 0,0,0 100,0,0 100,100,0");
  EXPECT_NE(run("(kro-write-subpoints-to-ltab 1 (list (pt 50 10 0) (pt 100 0 0)))"), "NIL");
  EXPECT_EQ(run("(kro-write-to-ltab 1 :sub_points nil)"), "NIL");
  EXPECT_EQ(run("(seg-types)"), "(:LINE :SPLINE-ARC :LINE)");
  EXPECT_EQ(errors().size(), 1u);
}

// A record of an early release at a site that does not register the
// default shape it is completed with: its size is named and not applied,
// the cable keeps a size the dialog builds, and OK builds it: it never
// stores a size it did not build.
TEST_F(StoredEntries, AnEarlyRecordOfAnUnregisteredShapeKeepsASizeTheDialogBuilds) {
  ASSERT_EQ(run("(host-logical-table-p \"Rigid-Cable-Diameters\")"), "NIL");
  int n = 0;
  for (const char* dia : {"-5", "0", "1d300", "6", "\"6.5\""}) {
    SCOPED_TRACE(dia);
    std::string name = "/d" + std::to_string(n++);
    build_typed(name);
    step("(legacy " + q(name) + " " + dia + ")");
    std::string stored = run("(stored-data " + q(name) + ")");
    host::message_log().clear();
    runtime().feed("rigid_cable \"/t\" 0,0,0 100,0,0 :cable_part " + q(name));
    ASSERT_TRUE(running());
    std::vector<std::string> shown = errors();
    EXPECT_EQ(test::taking_said(shown), test::new_cable_dropped("/t", 2));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front(),
              "The cable's stored size of the shape Rigid-Cable-Diameters is refused and not applied. The shape "
              "Rigid-Cable-Diameters is not registered here, so no size of it can be drawn. The cable keeps the "
              "size 6 of the shape Round until you choose another: Build or OK builds it.");
    EXPECT_EQ(field("cable_dia_vals"), "\"6\"");
    // The bend radius belongs to the size kept.
    host::message_log().clear();
    runtime().feed(":bend_rad 20");
    EXPECT_TRUE(errors().empty()) << errors().front();
    runtime().feed(":bend_rad 30");
    EXPECT_EQ(run("(stored-data " + q(name) + ")"), stored);
    // OK builds it, stores it as built, and it opens again without a word.
    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(round-volume-p " + q(name) + " 6 200)"), "T");
    EXPECT_EQ(
        run("(list (stored-prop " + q(name) + " :shape-uid) (stored-prop " + q(name) + " :current-shape-params))"),
        "(\"Round\" (:DIAMETER 6 :MIN_STR_DIST 30))");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name) + " complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    expect_no_modified();
    runtime().reset();
  }
}

// Every field of the main dialog that writes a key of the stored record
// takes only what the record's description takes for that key: a value
// beyond it is refused in the field's words, as typed and in the user's
// unit, and the field keeps its value; the boundary is taken, built,
// stored, and the cable opens and OKs again without a change.
TEST_F(StoredEntries, EveryFieldTakesOnlyWhatTheRecordKeepsForItsKey) {
  struct Field {
    const char* var;
    const char* key;
    const char* refused;  // typed
    const char* words;    // the message starts so
    const char* taken;    // typed, at the boundary
  };
  const Field fields[] = {
      {"shape_rot", "SHAPE_ROT", "1e8", "The angle 100000000 deg is beyond what a cable keeps", "57295779"},
      {"shape_rot", "SHAPE_ROT", "-1e300", "The angle -1e300 deg is beyond what a cable keeps", "-57295779"},
      {"conn1_rot", "CONN1_ROT", "1e8", "The angle 100000000 deg is beyond what a cable keeps", "57295779"},
      {"conn2_rot", "CONN2_ROT", "-57295780", "The angle -57295780 deg is beyond what a cable keeps", "-57295779"},
      {"bend_rad", "BEND_RAD", "1e300", "The bend radius reaches beyond the modeler's working extent", "40"},
      {"bend_rad", "BEND_RAD", "-1", "The bend radius is below 0", "30"},
  };
  int n = 0;
  for (const Field& f : fields) {
    SCOPED_TRACE(std::string(f.var) + " " + f.refused);
    const cables::stored_record::Key* key = cables::stored_record::find_key(f.key);
    ASSERT_NE(key, nullptr);
    std::string name = "/f" + std::to_string(n++);
    root_current();
    runtime().feed("rigid_cable " + q(name) + " 0,0,0 200,0,0 200,200,0 :col_rot_exp_expand");
    ASSERT_TRUE(running());
    std::string before = field(f.var);
    host::message_log().clear();
    runtime().feed(std::string(":") + f.var + " " + f.refused);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors().front().rfind(f.words, 0), 0u) << errors().front();
    EXPECT_EQ(field(f.var), before);
    host::message_log().clear();
    runtime().feed(std::string(":") + f.var + " " + f.taken + " complete");
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(let ((v (stored-prop " + q(name) + " :" + f.key + "))) (and (realp v) (< (abs (- v " +
                  "(host-user-to-sys-units " +
                  (key->kind == cables::stored_record::Kind::angle ? ":angle " : ":length ") + f.taken + "))) 1d-6)))"),
              "T");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name) + " complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    expect_no_modified();
    runtime().reset();
  }
}

}  // namespace
