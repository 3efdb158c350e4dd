// The members of a cable built as an assembly (its cable solid, connectors
// and components) weighed against its record, by typed input: a member
// deleted while no dialog runs is named once when the cable opens, and
// Build or OK makes it anew; while a member is gone, the dialog's own writes
// during the run (a connector's angle, a colour) store nothing it is not
// showing, so a model saved then holds the record its solid was built from.
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

namespace fs = std::filesystem;
using host::dialogs::runtime;

std::string q(const std::string& s) { return "\"" + s + "\""; }

constexpr const char* kHelpers = R"LISP(
;; The stored record with its stamp changed: without the kinds of the
;; members (a stamp of an earlier release), or with no stamp at all.
(defun restamp (name how)
  (let ((d (copy-list (stored-data name))))
    (if (eq how :none)
        (remf d :built)
        (let ((s (copy-list (getf d :built)))) (remf s :members) (setf (getf d :built) s)))
    (host-attach-item-attribute (host-pathname-to-obj name) "rigid_cable-data" :attachment :contents
                                :values d)))
)LISP";

class AssemblyMembers : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str());
    dir_ = fs::temp_directory_path() / ("assembly_members_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    runtime().reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  // A round cable of size 6 along an L built as an assembly, a connector at
  // each end and a clip: its members as built.
  static std::string build_assembly(const std::string& name) {
    root_current();
    runtime().feed("rigid_cable " + q(name) +
                   " 0,0,0 200,0,0 200,200,0 :build_method :assy :conn1 \"plug\" :conn2 \"plug\" "
                   ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance "
                   ":comp_distance 50 :accept complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    root_current();
    host::message_log().clear();
    return run("(members " + q(name) + ")");
  }
  // Opened again: no word, nothing to build; OK says nothing, marks nothing
  // modified and leaves the record and the members as they were.
  static void opens_quietly(const std::string& name) {
    opens_and_oks_quietly(name, "(list (stored-data " + q(name) + ") (members " + q(name) + "))");
  }

 private:
  fs::path dir_;
};

struct Member {
  const char* type;
  const char* words;  // as the opening names it
  const char* typed;  // a value shown on the member, typed after the opening
  const char* back;   // the value as built, typed before the build
};
const Member kMembers[] = {
    {":cable", "the cable solid part of its assembly no longer exists", ":cable_col 255", ":cable_col 13421772"},
    {":conn1", "the connector 1 part plug of its assembly no longer exists", ":conn1_rot 30", ":conn1_rot 0"},
    {":conn2", "the connector 2 part plug of its assembly no longer exists", ":conn2_col 255", ":conn2_col 16764416"},
    {":comp1", "the component 1 part clip of its assembly no longer exists", "", ""}};

// A member deleted by typed Lisp while no dialog runs: the cable opens
// (from the part field or Modify Cable) named once and due for a build,
// whatever stamp its record carries (this release's, one without the
// members' kinds, none); a value shown on the member typed next is taken
// and stored by nothing until Build or OK makes the member anew. It then
// opens without a word.
TEST_F(AssemblyMembers, AMemberDeletedWhileNoDialogRunsIsNamedAtOpening) {
  const std::string built = build_assembly("/a");
  ASSERT_EQ(run("(mapcar #'car (members \"/a\"))"), "(:CABLE :COMP1 :CONN1 :CONN2)");
  ASSERT_EQ(run("(mapcar (lambda (k) (stored-prop \"/a\" k)) '(:cable_col :conn2_col))"), "(13421772 16764416)");
  // Whole, the cable opens without a word whatever its stamp.
  for (const char* stamp : {":members", ":none"}) {
    SCOPED_TRACE(stamp);
    step(std::string("(restamp \"/a\" ") + stamp + ")");
    open_quietly("/a");
    runtime().feed("cancel");
  }
  opens_quietly("/a");
  const char* stamps[] = {":built", ":members", ":none"};
  int turn = 0;
  for (const Member& m : kMembers) {
    for (const char* stamp : stamps) {
      const bool browser = turn % 2 == 1, build = (turn / 2) % 2 == 1;
      ++turn;
      SCOPED_TRACE(std::string(m.type) + " " + stamp + (browser ? " browser" : " field") + (build ? " build" : ""));
      if (std::string(stamp) != ":built") step(std::string("(restamp \"/a\" ") + stamp + ")");
      step(std::string("(oli::delete_3d (member-of \"/a\" ") + m.type + "))");
      const std::string stored = run("(stored-data \"/a\")");
      root_current();
      host::message_log().clear();
      if (browser)
        step("(modeler:choose-popup-entry \"parcel-gbrowser\" \"/a\" \"Modify Cable\")");
      else
        runtime().feed("rigid_cable :cable_part \"/a\"");
      ASSERT_TRUE(running());
      ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
      EXPECT_NE(errors().front().find(std::string("The cable was changed after it was built: ") + m.words),
                std::string::npos)
          << errors().front();
      EXPECT_NE(errors().front().find("Build or OK builds it"), std::string::npos) << errors().front();
      EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
      // Named once: the next input is taken, and stores nothing.
      host::message_log().clear();
      runtime().feed(m.typed);
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(stored-data \"/a\")"), stored);
      runtime().feed(std::string(m.back) + (build ? " :build_cbl complete" : " complete"));
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(members \"/a\")"), built);
      opens_quietly("/a");
    }
  }
}

// The dialog's writes during a run, each by the field that makes it, with
// the member it shows on deleted under the dialog: after the message that
// names the member, the value typed again is taken and the dialog holds it,
// but the stored record keeps the solid's value, and a caller's write of
// the key is refused in words. A model saved then holds that record: opened
// from the file the cable is named due for a build, and OK makes the member
// anew. In the run, Build makes the member with the value typed, and the
// cable opens without a word.
TEST_F(AssemblyMembers, AWriteDuringTheRunStoresOnlyWhatTheSolidShows) {
  struct Writer {
    const char* typed;
    const char* key;
    const char* member;
    const char* value;  // the value typed, as the record stores it (an angle in radians)
  };
  const Writer writers[] = {
      {":conn1_rot 30", ":conn1_rot", ":conn1", "0.5235987755982988"},
      {":conn2_rot 30", ":conn2_rot", ":conn2", "0.5235987755982988"},
      {":conn1_col 255", ":conn1_col", ":conn1", "255"},
      {":conn2_col 255", ":conn2_col", ":conn2", "255"},
      {":cable_col 255", ":cable_col", ":cable", "255"},
  };
  const std::string built = build_assembly("/a");
  const std::string saved = file("mid-run.mdl");
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.typed);
    const std::string prop = std::string("(stored-prop \"/a\" ") + w.key + ")";
    const std::string before = run(prop);
    ASSERT_NE(before, w.value);
    root_current();
    runtime().feed("rigid_cable :cable_part \"/a\"");
    ASSERT_TRUE(running());
    step(std::string("(oli::delete_3d (member-of \"/a\" ") + w.member + "))");
    host::message_log().clear();
    runtime().feed(w.typed);
    ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
    EXPECT_NE(errors().front().find("no longer exists: it was deleted while the dialog ran"), std::string::npos)
        << errors().front();
    // Typed again: taken, held by the dialog, not stored.
    host::message_log().clear();
    runtime().feed(w.typed);
    ASSERT_TRUE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run(std::string("(get-cable-var ") + w.key + ")"), w.value);
    EXPECT_EQ(run(prop), before);
    // A caller's write of the key: refused, named.
    EXPECT_EQ(run(std::string("(kro-attach-cable-data :cable-var ") + w.key + ")"), "NIL");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors().front().find("is not stored while the cable dialog runs: the "), std::string::npos)
        << errors().front();
    EXPECT_NE(errors().front().find(" it shows on is not in the solid"), std::string::npos) << errors().front();
    EXPECT_EQ(run(prop), before);
    // The model saved now holds the record of the solid.
    ASSERT_EQ(run("(oli::host-save-model " + q(saved) + ")"), "T");
    // Build makes the member with the value typed.
    host::message_log().clear();
    runtime().feed(":build_cbl complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run(prop), w.value);
    opens_quietly("/a");

    // The saved model: the member is named at opening, OK makes it anew.
    ASSERT_EQ(run("(oli::host-open-model " + q(saved) + ")"), "T");
    EXPECT_EQ(run(prop), before);
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part \"/a\"");
    ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
    EXPECT_NE(errors().front().find("of its assembly no longer exists"), std::string::npos) << errors().front();
    host::message_log().clear();
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run(prop), before);
    EXPECT_EQ(run("(members \"/a\")"), built);
    opens_quietly("/a");
  }
}

}  // namespace
