// Model files other than this release saves them: those of the earlier
// version of the format, which held attribute values as Lisp text, still
// open, their values read as plain data, and a value that is more than plain
// data refuses the whole file with the model left as it was; a file whose
// model reads back different is refused naming what differs.
#include <gtest/gtest.h>

#include <TDF_ChildIterator.hxx>

#include <filesystem>
#include <string>

#include "host/model/model.h"
#include "host/modeling/model_file.h"
#include "tests/host/modeling/modeling_lisp.h"
#include "tests/support/saved_model_file.h"

namespace {

using test::run;
using test::run_step;

using test::ext;

// Rewrites the value text of the attribute named `name` in a saved model
// file as `value`; with version, the file's version too.
void rewrite_value(const std::string& file, const char* name, const std::string& value, int version = 0) {
  test::edit_saved_model(file, [&](const Handle(TDocStd_Document) & doc, const Handle(TDataStd_NamedData) & model) {
    if (version) model->SetInteger(ext("version"), version);
    int rewritten = 0;
    for (TDF_ChildIterator it(doc->GetData()->Root(), Standard_True); it.More(); it.Next()) {
      Handle(TDataStd_NamedData) data;
      if (!it.Value().FindAttribute(TDataStd_NamedData::GetID(), data)) continue;
      if (!data->HasString(ext("name"))) continue;
      if (data->GetString(ext("name")) != ext(name)) continue;
      data->SetString(ext("value"), ext(value));
      ++rewritten;
    }
    EXPECT_EQ(rewritten, 1) << name;
  });
}

// A saved model file as the earlier version wrote it: version 1, and the
// value of the attribute named `name` as the Lisp text `value`.
void make_version_1(const std::string& file, const char* name, const std::string& value) {
  rewrite_value(file, name, value, 1);
}

TEST(ModelFileVersions, Version1ValuesReadAsPlainDataAndCodeIsRefused) {
  test::define_helpers();
  ASSERT_EQ(run(R"((create_assembly :name "a")
                  (create_part :name "p" :owner "/a")
                  (host-attach-item-attribute (host-pathname-to-obj "/a/p") "note"
                    :values '(:text "two \"quoted\" words" :n 2.5 :l (1 -2 (3))))
                  :made)"),
            ":MADE");
  std::string file = (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "v1.mdl")).string();
  host::Model& m = host::model();
  std::string saved = m.digest();
  host::save_model(file);
  make_version_1(file, "note", R"((:TEXT "two \"quoted\" words" :N 2.5 :L (1 -2 (3))))");
  m.clear();
  host::open_model(file);
  EXPECT_EQ(m.digest(), saved);
  EXPECT_EQ(run("(host-inq-item-attribute (host-pathname-to-obj \"/a/p\") \"note\" :values)"),
            "(:TEXT \"two \\\"quoted\\\" words\" :N 2.5 :L (1 -2 (3)))");

  // Lisp text that would run code, or that no plain reading can hold,
  // refuses the file before the model changes.
  run_step(R"((create_part :name "q" :owner "/a"))");
  std::string before = m.digest();
  for (const char* text : {"#.(setq cl-user::*ran* t)", "(1 . #1=(2 . #1#))", "(:n 1e999)", "(:x"}) {
    host::save_model(file);
    make_version_1(file, "note", text);
    EXPECT_THROW(host::open_model(file), lisp::Error) << text;
    EXPECT_EQ(m.digest(), before) << text;
  }
  EXPECT_EQ(run("(boundp 'cl-user::*ran*)"), "NIL");
  std::filesystem::remove(file);
}

// A file whose model reads back other than it was saved (an attribute's
// value changed behind the digest's back) is refused by a message naming
// the attribute and its item; the model stays as it was.
TEST(ModelFileVersions, AnOpenThatFindsADifferenceNamesIt) {
  test::define_helpers();
  run_step(R"((create_assembly :name "a")
              (create_part :name "p" :owner "/a")
              (host-attach-item-attribute (host-pathname-to-obj "/a/p") "note" :values '(:n 2.5d0))
              (host-attach-item-attribute (host-pathname-to-obj "/a") "other" :values '(:n 1)))");
  std::string file = (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "differs.mdl")).string();
  host::save_model(file);
  rewrite_value(file, "note", "(:list :n 3.5d0)");
  run_step(R"((create_part :name "q"))");
  host::Model& m = host::model();
  std::string before = m.digest();
  std::string why;
  try {
    host::open_model(file);
  } catch (const lisp::Error& e) {
    why = e.what();
  }
  EXPECT_NE(why.find("the model read back differs from the model saved: the attribute \"note\" of \"/a/p\" differs"),
            std::string::npos)
      << why;
  EXPECT_EQ(m.digest(), before);
  std::filesystem::remove(file);
}

}  // namespace
