// set-obj-sysid on parts placed twice over one contents: the instance's own
// id or the shared contents' id, nothing else; calls that set nothing leave
// the model as it was; a cable member replaced by a loaded part keeps both
// ids through it.
#include <gtest/gtest.h>

#include <string>

#include "host/model/model.h"
#include "tests/tools/tools_fixture.h"

namespace {

using test::tools_printed;
using test::tools_value;

// "/a" and "/b" are two instances of one contents.
void two_instances() {
  test::load_tools();
  tools_value(R"((create_part :name "a"))");
  host::Model& m = host::model();
  m.add_instance(m.contents_of(*m.find("/a")).id, m.root_path(), "b");
  tools_value(R"((defvar *a* (host-pathname-to-obj "/a"))
                 (defvar *b* (host-pathname-to-obj "/b"))
                 (defun ids ()
                   (list (host-inq-obj-sysid *a*) (host-inq-obj-sysid *b*)
                         (host-inq-obj-contents-sysid *a*) (host-inq-obj-contents-sysid *b*))))");
}

TEST(ObjectSysids, InstanceAndContentsEachTakeTheirOwn) {
  two_instances();
  lisp::Ref before = tools_value("(ids)");
  ASSERT_EQ(tools_printed("(equal (third (ids)) (fourth (ids)))"), "T");

  EXPECT_EQ(tools_printed("(mirt-tools:set-obj-sysid *a* :attachment :instance :sysid \"A-1\")"), "T");
  EXPECT_EQ(tools_printed("(ids)"), "(\"A-1\" " + lisp::prin1(lisp::nth(before, 1)) + " " +
                                        lisp::prin1(lisp::nth(before, 2)) + " " + lisp::prin1(lisp::nth(before, 3)) +
                                        ")");
  // The contents' id is seen from both instances; the instances keep theirs.
  EXPECT_EQ(tools_printed("(mirt-tools:set-obj-sysid *b* :attachment :contents :sysid \"PART-7\")"), "T");
  EXPECT_EQ(tools_printed("(ids)"), "(\"A-1\" " + lisp::prin1(lisp::nth(before, 1)) + " \"PART-7\" \"PART-7\")");
  // An empty text is a text like any other.
  EXPECT_EQ(tools_printed("(list (mirt-tools:set-obj-sysid *a* :attachment :instance :sysid \"\") (first (ids)))"),
            "(T \"\")");
}

TEST(ObjectSysids, CallsThatSetNothingLeaveTheModelAsItWas) {
  two_instances();
  std::string before = tools_printed("(host-model-digest)");
  const char* nil_calls[] = {
      "(mirt-tools:set-obj-sysid *a* :sysid \"X\")",                      // no attachment
      "(mirt-tools:set-obj-sysid *a* :attachment :shared :sysid \"X\")",  // not an attachment
      "(mirt-tools:set-obj-sysid *a* :attachment :contents :sysid nil)",  // no text
      "(mirt-tools:set-obj-sysid *a* :attachment :instance)",             // no text
      "(mirt-tools::set-entity-sysid (sel_item-item *a*) :sysid nil)",
  };
  for (const char* call : nil_calls) {
    SCOPED_TRACE(call);
    EXPECT_EQ(tools_printed(call), "NIL");
  }
  const char* errors[] = {
      "(mirt-tools:set-obj-sysid)",                                            // too few arguments
      "(mirt-tools:set-obj-sysid *a* :attachment :instance :sysid 42)",        // not a text
      "(mirt-tools:set-obj-sysid \"/a\" :attachment :instance :sysid \"X\")",  // not a selection item
      "(mirt-tools::set-entity-sysid (sel_item-item *a*) \"X\")",              // two arguments
      "(mirt-tools::set-entity-sysid 7 :sysid \"X\")",                         // not an entity
  };
  for (const char* call : errors) {
    SCOPED_TRACE(call);
    EXPECT_EQ(tools_printed(call).rfind("error:", 0), 0u);
  }
  EXPECT_EQ(tools_printed("(host-model-digest)"), before);
  EXPECT_NE(tools_printed("(documentation 'mirt-tools:set-obj-sysid 'function)").find("Set the sysid of an object"),
            std::string::npos);
}

// The cable plug-in hands a replaced member's ids to the loaded part that
// takes its place under the same name.
TEST(ObjectSysids, AReplacedCableMemberKeepsItsIds) {
  ASSERT_EQ(test::load_module("lumo_cables"), 1);
  test::load_tools();
  tools_value(R"((defvar *c* (kro::kro-reset-current-cable nil "/w" :assy))
                 (kro::kro-setup-addl-part *c* :conn1 t "J1")
                 (defun ids-of (path)
                   (list (host-inq-obj-sysid (host-pathname-to-obj path))
                         (host-inq-obj-contents-sysid (host-pathname-to-obj path))))
                 (defvar *old* (ids-of "/w/J1"))
                 (create_part :owner "/" :name "file1"))");
  EXPECT_EQ(tools_printed("(host-inq-obj-pathname (kro::kro-addl-setup-part *c* :conn1 (host-inq-curr-part) \"J1\"))"),
            "\"/w/J1\"");
  EXPECT_EQ(tools_printed("(equal (ids-of \"/w/J1\") *old*)"), "T");
}

}  // namespace
