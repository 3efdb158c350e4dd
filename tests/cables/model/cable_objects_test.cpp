// Cable objects in the model: a cable made as one part or as an assembly of
// typed member parts, found, listed, reset for a rebuild and deleted, with the
// model back exactly as it was; connector and component members taken in from
// loaded parts; the usage-log hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"
#include "host/runtime/modules.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

class CableObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    test::step("(in-package \"CL-USER\")");
    test::step(
        "(defun names (objs) (mapcar #'host-inq-obj-basename objs))"
        "(defun at (path) (host-pathname-to-obj path))"
        "(defun type-of-member (obj) (kro::kro-inq-comp-type-attr obj))"
        "(defun current () (host-inq-obj-pathname (host-inq-curr-part)))");
    host::message_log().clear();
  }
  static std::vector<std::string> errors() { return host::message_log().texts(host::MessageKind::error); }
  static std::vector<std::string> outputs() { return host::message_log().texts(host::MessageKind::output); }
};

// A new cable as a part or as an assembly: its shape in the model, its
// members, a reset for a rebuild, and its deletion back to the model as it was.
TEST_F(CableObjects, NewCableIsMadeFoundAndDeletedWithoutATrace) {
  struct Case {
    const char* path;
    const char* method;
    const char* part_number;  // the transient :part_number, a Lisp form
    const char* shape;        // kind, children with their KRO-CABLE values, current part
    const char* members;      // type of the object, :cable, :conn1 is it, :conn2, components, additional parts
  } cases[] = {
      {"/c1", ":part", "nil", "(:PART NIL NIL \"/c1\")", "(NIL (\"c1\") T (\"c1\") (\"c1\") NIL)"},
      {"/c2", ":assy", "nil", "(:ASSY (\"Cable\") ((:KRO-COMP-TYPE :CABLE :KRO-COMP-NAME \"Cable\")) \"/c2/Cable\")",
       "(NIL (\"Cable\") NIL (NIL) (\"Cable\") NIL)"},
      {"/harness/c3", ":assy", "\"4711-01\"",
       "(:ASSY (\"4711-01\") ((:KRO-COMP-TYPE :CABLE :KRO-COMP-NAME \"4711-01\")) \"/harness/c3/4711-01\")",
       "(NIL (\"4711-01\") NIL (NIL) (\"4711-01\") NIL)"},
  };
  test::step("(create_assembly :owner \"/\" :name \"harness\")");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The cable's owner is current, as when a person builds into an assembly of theirs.
    test::step(std::string("(current_part (at (host-pathlist-to-pathname (butlast (host-pathname-to-pathlist \"") +
               c.path + "\")))))");
    std::string before = test::printed("(host-model-digest)");
    test::step(std::string("(kro::set-kro-var :part_number ") + c.part_number + ")");
    test::step(std::string("(defvar *c* nil) (setq *c* (kro::kro-reset-current-cable nil \"") + c.path + "\" " +
               c.method + "))");
    EXPECT_EQ(test::printed("(host-inq-obj-pathname *c*)"), std::string("\"") + c.path + "\"");
    EXPECT_EQ(test::printed(
                  "(let ((kids (unless (host-inq-part-p *c*) (host-inq-obj-children *c*))))"
                  "  (list (if (host-inq-part-p *c*) :part :assy) (names kids)"
                  "        (mapcar (lambda (k) (host-inq-item-attribute k \"KRO-CABLE\" :values :attachment :instance))"
                  "                kids)"
                  "        (current)))"),
              c.shape);
    // A part answers itself for any member type; an assembly its typed members only.
    EXPECT_EQ(test::printed(
                  "(list (type-of-member *c*) (names (list (kro::kro-find-cable-obj *c* :comp :cable)))"
                  "      (eq (kro::kro-find-cable-obj *c* :comp :conn1) *c*) (names (list (kro::kro-find-cable-obj *c* "
                  ":comp :conn2)))"
                  "      (names (kro::kro-get-cable-components *c*)) (kro::kro-find-cable-addl-comps *c*))"),
              c.members);
    // A rebuild with the same method keeps the object; an empty cable member
    // has nothing to take off, so the model stays as it is.
    std::string made = test::printed("(host-model-digest)");
    EXPECT_EQ(
        test::printed(std::string("(eq (kro::kro-reset-current-cable *c* \"") + c.path + "\" " + c.method + ") *c*)"),
        "T");
    EXPECT_EQ(test::printed("(host-model-digest)"), made);
    host::message_log().clear();
    EXPECT_EQ(test::printed("(kro::kro-delete-cable *c*)"), "T");
    EXPECT_EQ(outputs(), std::vector<std::string>{"converting and updating cable"});
    EXPECT_EQ(test::printed("(host-model-digest)"), before);
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// An assembly cable with connectors and components: typed members found and
// listed, additional parts set up, replaced, deleted; a rebuild that keeps
// the method resets the cable member only; the model ends as it began.
TEST_F(CableObjects, AssemblyMembersAreTypedFoundResetAndDeleted) {
  std::string before = test::printed("(host-model-digest)");
  test::step("(defvar *c* (kro::kro-reset-current-cable nil \"/w\" :assy))");
  EXPECT_EQ(test::printed(
                "(list (kro::kro-setup-addl-part *c* :conn1 t \"J1\") (kro::kro-setup-addl-part *c* :conn2 t \"J2\")"
                "      (kro::kro-setup-addl-part *c* :comp1 t \"CP\") (kro::kro-setup-addl-part *c* :comp2 t \"CP\")"
                "      (kro::kro-setup-addl-part *c* :comp3 nil \"CQ\"))"
                " (mapcar #'host-inq-obj-pathname (host-inq-obj-children *c*))"),
            "(\"/w/Cable\" \"/w/J1\" \"/w/J2\" \"/w/CP\" \"/w/CP.1\")");
  EXPECT_EQ(test::printed("(mapcar (lambda (k) (host-inq-item-attribute k \"KRO-CABLE\" :values :attachment :instance))"
                          "        (host-inq-obj-children *c*))"),
            "((:KRO-COMP-TYPE :CABLE :KRO-COMP-NAME \"Cable\") (:KRO-COMP-TYPE :CONN1 :KRO-COMP-NAME \"J1\") "
            "(:KRO-COMP-TYPE :CONN2 :KRO-COMP-NAME \"J2\") (:KRO-COMP-TYPE :COMP1 :KRO-COMP-NAME \"CP\") "
            "(:KRO-COMP-TYPE :COMP2 :KRO-COMP-NAME \"CP.1\"))");
  EXPECT_EQ(test::printed(
                "(list (names (kro::kro-get-cable-components *c*)) (names (kro::kro-find-cable-addl-comps *c*))"
                "      (names (list (kro::kro-find-cable-obj *c* :comp :comp2))) (kro::kro-find-cable-obj *c* :comp :x)"
                "      (kro::kro-inq-comp-type-attr (at \"/w/J2\") :val :kro-comp-name))"),
            "((\"J1\" \"J2\" \"Cable\") (\"CP\" \"CP.1\") (\"CP.1\") NIL \"J2\")");

  // Readers look at the instance first, then at the contents.
  test::step(
      "(create_part :owner *c* :name \"loose\")"
      "(host-attach-item-attribute (at \"/w/loose\") \"KRO-CABLE\" :attachment :contents"
      "  :values '(:kro-comp-type :comp9 :kro-comp-name \"contents\"))");
  EXPECT_EQ(test::printed("(list (type-of-member (at \"/w/loose\")) (names (kro::kro-find-cable-addl-comps *c*)))"),
            "(:COMP9 (\"CP\" \"CP.1\" \"loose\"))");
  test::step("(kro::kro-add-comp-type-attr (at \"/w/loose\") :conn3 \"instance\")");
  EXPECT_EQ(test::printed("(list (type-of-member (at \"/w/loose\")) (names (kro::kro-find-cable-addl-comps *c*)))"),
            "(:CONN3 (\"CP\" \"CP.1\"))");
  test::step("(delete_3d (at \"/w/loose\"))");

  // A rebuild with the same method answers the assembly unchanged; its
  // connectors stay.
  std::string built = test::printed("(host-model-digest)");
  EXPECT_EQ(test::printed("(eq (kro::kro-reset-current-cable *c* \"/w\" :assy) *c*)"), "T");
  EXPECT_EQ(test::printed("(host-model-digest)"), built);

  // A connector file again under its own name: the member is reset and
  // renamed to a generated name, its type value kept. No file: the member goes.
  EXPECT_EQ(test::printed("(host-inq-obj-pathname (kro::kro-setup-addl-part *c* :conn2 t \"J2\"))"), "\"/w/J2.1\"");
  EXPECT_EQ(test::printed("(kro::kro-inq-comp-type-attr (at \"/w/J2.1\") :val :kro-comp-name)"), "\"J2\"");
  EXPECT_EQ(
      test::printed("(list (kro::kro-setup-addl-part *c* :conn2 nil \"J2\") (kro::kro-find-cable-obj *c* :comp :conn2)"
                    "      (names (kro::kro-get-cable-components *c*)))"),
      "(NIL NIL (\"J1\" \"Cable\"))");

  EXPECT_EQ(test::printed("(kro::kro-delete-cable *c*)"), "T");
  EXPECT_EQ(test::printed("(host-model-digest)"), before);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A rebuild with the other method replaces the object at the same pathname.
TEST_F(CableObjects, RebuildWithTheOtherMethodReplacesTheObject) {
  test::step("(defvar *c* (kro::kro-reset-current-cable nil \"/r\" :part))");
  test::step("(kro::set-kro-var :part_number \"P-9\")");
  host::message_log().clear();
  EXPECT_EQ(
      test::printed("(let ((new (kro::kro-reset-current-cable *c* \"/r\" :assy)))"
                    "  (list (host-inq-obj-pathname new) (host-inq-part-p new) (names (host-inq-obj-children new))"
                    "        (current) (names (host-inq-obj-children (at \"/\")))))"),
      "(\"/r\" NIL (\"P-9\") \"/r/P-9\" (\"r\"))");
  EXPECT_EQ(outputs(), std::vector<std::string>{"converting and updating cable"});
}

// Failed host commands are shown; the creation answers NIL. An assembly made
// before its member failed stays.
TEST_F(CableObjects, AFailedCreationIsShownAndAnswersNil) {
  std::string before = test::printed("(host-model-digest)");
  EXPECT_EQ(test::printed("(kro::kro-create-cable-obj \"/nowhere/c\" :part)"), "NIL");
  EXPECT_EQ(test::printed("(kro::kro-create-cable-obj \"/nowhere/c\" :assy)"), "NIL");
  EXPECT_EQ(errors(), (std::vector<std::string>{"No item is named \"/nowhere\"", "No item is named \"/nowhere\""}));
  EXPECT_EQ(test::printed("(host-model-digest)"), before);

  test::step("(kro::set-kro-var :part_number \"bad/name\")");
  EXPECT_EQ(test::printed("(list (kro::kro-create-cable-obj \"/a\" :assy) (host-inq-obj-children (at \"/a\")))"),
            "(NIL NIL)");
  EXPECT_EQ(errors().back(), "The name \"bad/name\" is not a valid name (it contains a \"/\")");
}

// A connector part loaded from its file takes the place of the member of its
// type; one that keeps the member's name keeps its system ids (through the
// tools plug-in's set-obj-sysid, skipped when that plug-in does not provide it).
TEST_F(CableObjects, ALoadedPartReplacesTheMemberOfItsType) {
  test::step(
      "(defvar *c* (kro::kro-reset-current-cable nil \"/w\" :assy))"
      "(kro::kro-setup-addl-part *c* :conn1 t \"J1\")"
      "(defvar *old* (list (host-inq-obj-sysid (at \"/w/J1\")) (host-inq-obj-contents-sysid (at \"/w/J1\"))))"
      "(defun load-part (name) (create_part :owner \"/\" :name name) (host-inq-curr-part))");

  // Without the tools plug-in: taken in under the same name, fresh ids.
  EXPECT_EQ(
      test::printed("(let ((new (kro::kro-addl-setup-part *c* :conn1 (load-part \"file1\") \"J1\")))"
                    "  (list (host-inq-obj-pathname new) (type-of-member new) (kro::kro-inq-comp-type-attr new :val"
                    "  :kro-comp-name) (at \"/file1\") (equal (host-inq-obj-sysid new) (first *old*))))"),
      "(\"/w/J1\" :CONN1 \"J1\" NIL NIL)");

  // With it: both ids handed on, instance first.
  test::step(
      "(setq *old* (list (host-inq-obj-sysid (at \"/w/J1\")) (host-inq-obj-contents-sysid (at \"/w/J1\"))))"
      "(unless (find-package \"MIRT-TOOLS\") (make-package \"MIRT-TOOLS\" :use nil))"
      "(defvar *sysid-calls* nil)"
      "(setf (symbol-function (intern \"SET-OBJ-SYSID\" \"MIRT-TOOLS\"))"
      "  (lambda (obj &key attachment sysid)"
      "    (push (list (host-inq-obj-pathname obj) attachment (equal sysid (if (eq attachment :instance)"
      "      (first *old*) (second *old*)))) *sysid-calls*) t))");
  EXPECT_EQ(test::printed("(host-inq-obj-pathname (kro::kro-addl-setup-part *c* :conn1 (load-part \"file2\") \"J1\"))"),
            "\"/w/J1\"");
  EXPECT_EQ(test::printed("(reverse *sysid-calls*)"), "((\"/w/J1\" :INSTANCE T) (\"/w/J1\" :CONTENTS T))");
  // A new name: no ids handed on.
  EXPECT_EQ(
      test::printed("(setq *sysid-calls* nil)"
                    "(list (host-inq-obj-pathname (kro::kro-addl-setup-part *c* :conn1 (load-part \"file3\") \"J7\"))"
                    "      *sysid-calls* (names (host-inq-obj-children *c*)))"),
      "(\"/w/J7\" NIL (\"Cable\" \"J7\"))");

  // Nothing loaded: the member goes. A part cable takes the loaded part as it is.
  EXPECT_EQ(
      test::printed("(list (kro::kro-addl-setup-part *c* :conn1 nil \"J7\") (names (host-inq-obj-children *c*)))"),
      "(NIL (\"Cable\"))");
  test::step("(defvar *p* (kro::kro-reset-current-cable nil \"/p\" :part)) (defvar *l* (load-part \"file4\"))");
  EXPECT_EQ(
      test::printed("(list (eq (kro::kro-addl-setup-part *p* :conn1 *l* \"J\") *l*) (eq (kro::kro-addl-setup-part nil"
                    " :conn1 *l* \"J\") *l*) (host-inq-obj-pathname *l*))"),
      "(T T \"/file4\")");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(CableObjects, UsageLogHookIsCalledOnlyWhenDefined) {
  EXPECT_EQ(test::printed("(kro::kro-log-usage \"load\")"), "NIL");
  test::step("(defun kro::log-src-usage (&rest args) (list* :logged args))");
  EXPECT_EQ(test::printed("(kro::kro-log-usage \"rd_bnd\")"), "(:LOGGED :VERSION \"15.1\" :COMMENT \"rd_bnd\")");
}

}  // namespace
