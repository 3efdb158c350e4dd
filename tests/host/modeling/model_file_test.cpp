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

// Data that is no tree (contents inside themselves, an instance under an
// owner that does not list it) is refused and the model stays as it was.
TEST(ModelFile, DataThatIsNoTreeIsRefused) {
  test::define_helpers();
  run(R"((create_assembly :name "a") (create_part :name "p" :owner "/a"))");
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
