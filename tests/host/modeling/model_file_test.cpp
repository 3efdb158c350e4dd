// Model files at the host's level: workplanes with their 2D geometry, the
// current workplane and attribute values in standard syntax come back as
// saved, and later entities never take a saved id; model data that is no
// tree is refused before the model changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/model/model.h"
#include "host/modeling/model_file.h"
#include "host/modeling/workplanes.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace {

using test::run;
using test::run_step;

std::string temp_file(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + name)).string();
}

TEST(ModelFile, WorkplanesAndAttributeValuesComeBack) {
  test::define_helpers();
  ASSERT_EQ(run(R"((create_workplane :new :name "wp" :owner "/" :pt_dir :origin (p 10 0 0) :normal (p 1 0 0))
                  (host-2d-circle (make-gpnt2d :x 1 :y 2) 2.5)
                  (create_assembly :name "a")
                  (create_part :name "p" :owner "/a")
                  (host-attach-item-attribute (host-pathname-to-obj "/a/p") "note"
                    :values '(:text "two \"quoted\" words" :n 2.5 :sym modeling-test::here))
                  :made)"),
            ":MADE");
  std::string file = temp_file("shared.mdl");
  std::string before = host::model().digest();
  host::save_model(file);
  host::model().clear();
  host::open_model(file);
  EXPECT_EQ(host::model().digest(), before);
  EXPECT_EQ(run("(host-inq-obj-pathname (host-inq-curr-wp))"), "\"/wp\"");
  EXPECT_EQ(run("(host-inq-item-attribute (host-pathname-to-obj \"/a/p\") \"note\" :values)"),
            "(:TEXT \"two \\\"quoted\\\" words\" :N 2.5 :SYM HERE)");
  // New entities after an open never take a saved one's id.
  const auto& sketch = *host::sketch_of(host::model().contents_of(*host::model().find("/wp")));
  ASSERT_EQ(sketch.elements().size(), 1u);
  host::EntityId saved_id = sketch.elements()[0].id;
  EXPECT_GT(host::new_entity_id(), saved_id);
  std::filesystem::remove(file);
}

// Attribute values of every kind a plug-in stores come back equal through a
// saved model; a value that cannot be saved is refused by the save.
TEST(ModelFile, AttributeValuesOfEveryKindComeBack) {
  test::define_helpers();
  const char* value =
      "(list :t t :nil nil :sym 'modeling-test::here :cl 'car :kw :|lower case| :int 12 :big (expt 10 60)"
      " :ratio 1/3 :single 2.5f0 :double 0.1d0 :tiny 1d-300 :neg -7.25d0 :str \"two \\\"quoted\\\" words \u00e4\""
      " :char #\\a :dotted '(a b . c) :points (list (p 1 2.5d0 -3) (make-gpnt2d :x 1 :y 2))"
      " :nested '(1 (2 (3 (4)))) :empty \"\")";
  ASSERT_EQ(
      run(std::string("(progn (create_part :name \"p\") (host-attach-item-attribute (host-pathname-to-obj \"/p\") "
                      "\"data\" :values ") +
          value + ") :made)"),
      ":MADE");
  std::string file = temp_file("values.mdl");
  std::string before = host::model().digest();
  host::save_model(file);
  host::model().clear();
  host::open_model(file);
  EXPECT_EQ(host::model().digest(), before);
  EXPECT_EQ(run(std::string("(equalp (host-inq-item-attribute (host-pathname-to-obj \"/p\") \"data\" :values) ") +
                value + ")"),
            "T");
  EXPECT_EQ(
      run("(let ((v (host-inq-item-attribute (host-pathname-to-obj \"/p\") \"data\" :values)))"
          " (list (eq (getf v :sym) 'modeling-test::here) (type-of (getf v :single)) (= (getf v :tiny) 1d-300)))"),
      "(T SINGLE-FLOAT T)");
  std::filesystem::remove(file);

  // A circular value, or a number no file holds, is refused when attached, at once.
  EXPECT_NE(run("(host-attach-item-attribute (host-pathname-to-obj \"/p\") \"bad\" :values "
                "(let ((l (list 1 2))) (setf (cddr l) l) l))")
                .find("cannot keep a circular list"),
            std::string::npos);
  EXPECT_NE(run("(host-attach-item-attribute (host-pathname-to-obj \"/p\") \"bad\" :values "
                "(list ext:double-float-positive-infinity))")
                .find("not finite"),
            std::string::npos);
  // Values that cannot be written as plain data refuse the save: nothing is written.
  for (const char* bad : {"(list #'car)", "(list (make-symbol \"FREE\"))"}) {
    ASSERT_EQ(run(std::string("(progn (host-attach-item-attribute (host-pathname-to-obj \"/p\") \"bad\" :values ") +
                  bad + ") :attached)"),
              ":ATTACHED")
        << bad;
    EXPECT_THROW(host::save_model(file), lisp::Error) << bad;
    EXPECT_FALSE(std::filesystem::exists(file)) << bad;
    std::filesystem::remove(file);
  }
}

// A saved value's text is read by the safe data reader: Lisp syntax that would
// run code, hang or crash the Lisp reader, and names of what does not exist,
// are refused with an error.
TEST(ModelFile, SavedValueTextsAreReadAsPlainDataOnly) {
  EXPECT_EQ(
      lisp::prin1(host::read_saved_value("(:list 1 :a \"b\" (:symbol \"COMMON-LISP\" \"T\") (:single 1.5d0))").get()),
      "(1 :A \"b\" T 1.5f0)");
  std::string deep(30000, '(');
  for (const std::string& text :
       {std::string("#.(setq cl-user::*ran* t)"), std::string("(:list #1=(1 . #1#))"),
        std::string("(:list 1l999999999)"), std::string("(:list #P\"x\")"),
        std::string("(:symbol \"NO-SUCH-PACKAGE\" \"X\")"), std::string("(:structure \"COMMON-LISP\" \"CAR\")"),
        std::string("(:structure \"OLI\" \"GPNT3D\" 1)"), std::string("(:unknown 1)"), std::string("(:dotted 1)"),
        std::string("(:single 1d300)"), std::string("(:character -1)"), deep, std::string("\"\xC0\"")}) {
    EXPECT_THROW(host::read_saved_value(text), lisp::Error) << text.substr(0, 60);
  }
  EXPECT_EQ(lisp::prin1(lisp::eval_string("(boundp 'cl-user::*ran*)", false).value()), "NIL");
  // Nor is a value that cannot be written so saved.
  for (const char* bad :
       {"(let ((l (list 1 2))) (setf (cddr l) l) l)", "(let ((l (list 1))) (setf (car l) l) l)", "(vector 1 2)"}) {
    lisp::Result value = lisp::eval_string(bad, false);
    ASSERT_TRUE(value.ok) << bad;
    EXPECT_THROW(host::saved_value_text(value.value()), lisp::Error) << bad;
  }
}

// Data that is no tree (contents inside themselves, an instance under an
// owner that does not list it) is refused and the model stays as it was.
TEST(ModelFile, DataThatIsNoTreeIsRefused) {
  test::define_helpers();
  run_step(R"((create_assembly :name "a") (create_part :name "p" :owner "/a"))");
  host::Model& m = host::model();
  std::string before = m.digest();
  host::Model::Data inside = m.data();
  const host::Instance& a = *m.instance(m.find("/a")->back());
  host::Instance loop = a;
  loop.id = 999999;
  loop.owner = a.contents;
  inside.instances[loop.id] = loop;
  inside.contents[a.contents].children.push_back(loop.id);
  EXPECT_THROW(m.replace(inside), lisp::Error);
  EXPECT_EQ(m.digest(), before);

  host::Model::Data stray = m.data();
  stray.instances[m.find("/a/p")->back()].owner = stray.root;
  EXPECT_THROW(m.replace(stray), lisp::Error);
  EXPECT_EQ(m.digest(), before);
}

}  // namespace
