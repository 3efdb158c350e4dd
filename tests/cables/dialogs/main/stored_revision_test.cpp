// The revision stored with a cable decides whether the main dialog may edit
// a cable whose shape is no longer registered. It is data from a model file:
// read as decimal text only, so reader syntax in it counts as no revision
// and never runs.
#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

using host::dialogs::runtime;

// Cables of a shape that is gone, one stored by a later revision of the
// module, one with reader syntax where the revision goes.
constexpr const char* kStoredCables = R"LISP(
(defun stored (name revision)
  (create_assembly :owner "/" :name name)
  (host-attach-item-attribute (host-pathname-to-obj (format nil "/~A" name)) "rigid_cable-data"
    :values (list :prop_list (list :shape-uid "Gone" :lumocablerev revision) :points nil)))
(stored "later" "9")
(stored "evil" "#.(progn (setq cl-user::*ran* t) \"9\")")
)LISP";

class StoredRevision : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kStoredCables); }
  void TearDown() override { runtime().reset(); }
};

TEST_F(StoredRevision, IsReadAsDecimalTextOnly) {
  runtime().feed("rigid_cable :cable_part \"/later\"");
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable cannot be edited: its shape Gone is not registered."});
  // "#." is no revision (0, an old cable the dialog may open), and nothing
  // of it runs.
  runtime().feed(":cable_part \"/evil\"");
  EXPECT_EQ(run("(list (host-inq-obj-pathname (get-kro-cable-var-part)) (boundp 'cl-user::*ran*))"), "(\"/evil\" NIL)");
  // Its size, of a shape this site does not register, is named and not
  // applied: the cable keeps a size the dialog can build.
  ASSERT_EQ(errors().size(), 2u);
  EXPECT_NE(errors().back().find("The shape Gone is not registered here"), std::string::npos) << errors().back();
}

}  // namespace
