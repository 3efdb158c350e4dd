// Where a person names a part, typed into the main cable dialog and the
// export it opens: a curve is never exported into the part the cable is
// built into, and "." and ".." (steps of a path) name no part. A refused
// name changes nothing and the next name typed is taken.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun edge-count (name) (length (get_selection :select :selected_part name :edge_3d :all_3d)))
(defun children (name) (mapcar #'host-inq-obj-pathname (host-inq-obj-children (host-pathname-to-obj name))))
)LISP";

class PartNames : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override { runtime().reset(); }
  static void type(const std::string& text) { runtime().feed(text); }
  static std::string digest() { return run("(host-model-digest)"); }
};

// An existing empty part taken as the cable part: an export named inside it
// (typed as a new name, or picked as an empty part there) is refused when
// it is entered, with the reason; a name outside it is taken, and the cable
// is then built into the part it was meant for.
TEST_F(PartNames, AnExportInsideTheCablePartIsRefusedWhenItIsEntered) {
  step("(create_part :name \"asm\")");
  step("(create_part :name \"other\")");
  type("rigid_cable :cable_part \"/asm\" 0,0,0 100,0,0 100,100,0 :call_export_points");
  ASSERT_TRUE(running());
  std::string before = digest();
  const std::string why =
      ": it lies inside the cable part \"/asm\", which the cable is built into; enter a part or a new part name "
      "outside it";
  for (const char* typed : {"\"/asm/e1\"", "\"asm/e1\""}) {
    host::message_log().clear();
    type(std::string(":export_part ") + typed);
    EXPECT_EQ(errors(), std::vector<std::string>{"The curve cannot be exported into \"/asm/e1\"" + why}) << typed;
    EXPECT_EQ(digest(), before) << typed;
  }
  type(":abort");
  // An empty part made inside the cable part later, picked by its name.
  step("(create_part :name \"e2\" :owner (host-pathname-to-obj \"/asm\"))");
  before = digest();
  host::message_log().clear();
  type(":call_export_points :export_part \"/asm/e2\"");
  EXPECT_EQ(errors(), std::vector<std::string>{"The curve cannot be exported into \"/asm/e2\"" + why});
  EXPECT_EQ(digest(), before);
  type(":abort");
  step("(delete_3d (host-pathname-to-obj \"/asm/e2\"))");
  // A name outside the cable part is taken, and the cable builds into /asm.
  host::message_log().clear();
  type(":call_export_points :export_part \"/other/e1\" :accept");
  EXPECT_EQ(run("(edge-count \"/other/e1\")"), "3");  // two straights and a fillet
  EXPECT_EQ(run("(children \"/asm\")"), "NIL");
  type("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(plusp (host-inq-part-volume (host-pathname-to-obj \"/asm\")))"), "T");
}

// The cable part named by a new name: an export under that name is refused
// for the same reason, not as a name under a part that does not exist.
TEST_F(PartNames, AnExportUnderANewCablePartNameIsRefused) {
  type("rigid_cable :cable_part \"/c40\" 0,0,0 100,0,0 :call_export_points");
  std::string before = digest();
  type(":export_part \"/c40/e1\"");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "The curve cannot be exported into \"/c40/e1\": it lies inside the cable part \"/c40\", "
                          "which the cable is built into; enter a part or a new part name outside it"});
  EXPECT_EQ(digest(), before);
  type("\"/e40\" :accept");
  EXPECT_EQ(run("(edge-count \"/e40\")"), "1");
  type("cancel");
}

// "." and ".." are refused wherever they stand in a typed name: as the
// cable part, as the export's part, and as the part a program builds into.
TEST_F(PartNames, PathStepsAreNoPartNames) {
  step("(create_part :name \"asm\")");
  std::string before = digest();
  for (const char* name : {"\".\"", "\"..\"", "\"/asm/..\"", "\"/asm/./c\"", "\"../c\""}) {
    host::message_log().clear();
    type(std::string("rigid_cable :cable_part ") + name);
    EXPECT_EQ(errors(), std::vector<std::string>{std::string(name) +
                                                 " is not a name for a part: \".\" and \"..\" are steps of a path, "
                                                 "not part names; enter a part name"})
        << name;
    EXPECT_EQ(digest(), before) << name;
    type("cancel");
  }
  type("rigid_cable :cable_part \"/asm/c41\" 0,0,0 100,0,0 100,100,0 :call_export_points");
  before = digest();
  for (const char* name : {"\".\"", "\"/..\"", "\"/asm/.\"", "\"/asm/../e\""}) {
    host::message_log().clear();
    type(std::string(":export_part ") + name);
    EXPECT_EQ(errors(), std::vector<std::string>{std::string(name) +
                                                 " is not a name for a new part: \".\" and \"..\" are steps of a "
                                                 "path, not part names; enter a part or a new part name"})
        << name;
    EXPECT_EQ(digest(), before) << name;
  }
  type("\"/asm/e41\" :accept complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(list (edge-count \"/asm/e41\") (plusp (host-inq-part-volume (host-pathname-to-obj \"/asm/c41\"))))"),
            "(3 T)");
  // A program naming the cable part so builds nothing.
  step("(lay-out '((0 0 0) (100 0 0)))");
  before = digest();
  host::message_log().clear();
  EXPECT_EQ(run("(kro-build-rigid-cable \"/asm/..\" :shape-params '(:uid \"Round\" :params (:diameter 6)))"), "NIL");
  EXPECT_EQ(errors(), std::vector<std::string>{"The specified cable string names no part: \".\" and \"..\" are steps "
                                               "of a path, not part names"});
  EXPECT_EQ(digest(), before);
}

// The part number names the cable's solid member of an assembly: where a
// connector already carries that name, the person is told so in plain words
// and the dialog goes on with nothing made; a cable built whole (first
// build, or built as one part) takes the number without a clash.
TEST_F(PartNames, APartNumberUsedByAConnectorIsRefusedInPlainWords) {
  struct Site {
    const char* typed;
    const char* cable;
  };
  const Site fine[] = {
      {"rigid_cable \"/e\" 0,0,0 200,0,0 200,200,0 :build_method :assy :conn1 \"plug\" :part_number \"plug\" complete",
       "/e"},
      {"rigid_cable \"/f\" 0,0,0 200,0,0 200,200,0 :build_method :part :conn1 \"plug\" :part_number \"plug\" complete",
       "/f"},
  };
  for (const Site& site : fine) {
    SCOPED_TRACE(site.typed);
    host::message_log().clear();
    type(site.typed);
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run(std::string("(plusp (host-inq-part-volume (kro-find-cable-obj (host-pathname-to-obj \"") +
                  site.cable + "\") :comp :cable)))"),
              "T");
  }
  EXPECT_EQ(run("(host-inq-obj-pathname (kro-find-cable-obj (host-pathname-to-obj \"/e\") :comp :cable))"),
            "\"/e/plug\"");

  // A built assembly whose solid member was deleted, given the connector's
  // name as its part number: Build and OK are refused alike.
  type("rigid_cable \"/d\" 0,0,0 200,0,0 200,200,0 :build_method :assy :conn1 \"plug\" complete");
  ASSERT_FALSE(running());
  type("rigid_cable :cable_part \"/d\" :part_number \"plug\"");
  ASSERT_TRUE(running());
  step("(oli::delete_3d (kro-find-cable-obj (host-pathname-to-obj \"/d\") :comp :cable))");
  type(":build_cbl");  // told the member is gone
  const std::string before = digest();
  for (const char* typed : {":build_cbl", "complete"}) {
    SCOPED_TRACE(typed);
    host::message_log().clear();
    type(typed);
    EXPECT_EQ(errors(), std::vector<std::string>{"A part named plug already exists in /d, so the cable's solid part "
                                                 "cannot take that name: enter another part number, then build "
                                                 "again"});
    EXPECT_TRUE(running());
    EXPECT_EQ(digest(), before);
  }
  host::message_log().clear();
  type(":part_number \"wire\" complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(children \"/d\")"), "(\"/d/wire\" \"/d/plug\")");
}

}  // namespace
