// Saving the model and opening it again: built cables (a part and an
// assembly, with connectors, a component and the path preview's wire) come
// back as cables with their rows, shape, size, connectors and components,
// in a fresh modeler and after the model was emptied; a damaged or foreign
// file is refused with a message and the model stays as it was; numbers of
// every kind at each writer of the cable record save and open.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/dialogs/action_runtime.h"
#include "host/model/model.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"
#include "tests/support/stored_records.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun pt (x y z) (make-gpnt3d :x x :y y :z z))
(defun lay-out (rows)
  (init-cable-vars)
  (dolist (r rows)
    (kro-insert-points-table-row :position :bottom :x (first r) :y (second r) :z (third r)))
  (kro-update-cable-feedback)
  (get-kro-var-wire-feedback))
(defun holds-long-float (x)
  (typecase x (long-float t) (cons (or (holds-long-float (car x)) (holds-long-float (cdr x)))) (t nil)))
(defun file-digest () (let ((*package* (find-package "KEYWORD"))) (host-model-digest)))
(defun children (name) (mapcar #'host-inq-obj-basename (host-inq-obj-children (host-pathname-to-obj name))))
(defun cable-summary (name)
  (let ((cable (host-pathname-to-obj name)))
    (init-cable-vars)
    (kro-read-cable-data cable)
    (list (not (null (kro-cable-obj-p cable)))
          (kro-num-table-rows)
          (mapcar #'get-cable-var '(:shape-uid :cable_dia :build_method :conn1 :conn2))
          (mapcar (lambda (c) (getf c :component)) (get-cable-var :comp-list))
          (round (host-inq-part-volume (kro-find-cable-obj cable :comp :cable))))))
)LISP";

// Builds the two cables of the sample on an L-shaped path.
constexpr const char* kBuild = R"LISP(
(in-package "LUMO-CABLES")
(let ((wire (lay-out '((0 0 0) (200 0 0) (200 150 0))))
      (clip '((:component "clip" :dist_len 100 :dist_type :distance :from_end :start))))
  (and (kro-build-rigid-cable "/cable1" :build-method :part :wire-feedback wire
         :shape-params (list :uid "Round" :params (get-cable-var :current-shape-params) :bend-rad 30)
         :conn1-data '(:name "plug") :conn2-data '(:name "plug") :comp-list clip)
       (kro-build-rigid-cable "/cable2" :build-method :assy :wire-feedback wire
         :shape-params (list :uid "Round" :params (get-cable-var :current-shape-params) :bend-rad 30)
         :conn1-data '(:name "plug") :conn2-data '(:name "plug") :comp-list clip)
       :built))
)LISP";

class CableSave : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str());
    dir_ = fs::temp_directory_path() / ("cable_save_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    host::message_log().clear();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const char* name) const { return (dir_ / name).string(); }
  void build_and_save(const std::string& to) {
    ASSERT_EQ(run(kBuild), ":BUILT") << (host::message_log().texts(host::MessageKind::error).empty()
                                             ? ""
                                             : host::message_log().texts(host::MessageKind::error).back());
    ASSERT_EQ(run("(oli::host-save-model \"" + to + "\")"), "T");
  }
  fs::path dir_;
};

constexpr const char* kCable1 = "(T 3 (\"Round\" \"6\" :PART \"plug\" \"plug\") (\"clip\") ";
constexpr const char* kCable2 = "(T 3 (\"Round\" \"6\" :ASSY \"plug\" \"plug\") (\"clip\") ";

// Save, empty the model, open: the same model (digest), both cables found
// again and read back in full, the preview wire's marks with it.
TEST_F(CableSave, OpenGivesBackTheSavedModel) {
  std::string saved = file("two-cables.mdl");
  build_and_save(saved);
  std::string digest = run("(file-digest)");
  std::string cable1 = run("(cable-summary \"/cable1\")"), cable2 = run("(cable-summary \"/cable2\")");
  ASSERT_EQ(cable1.rfind(kCable1, 0), 0u) << cable1;
  ASSERT_EQ(cable2.rfind(kCable2, 0), 0u) << cable2;
  std::string members = run("(children \"/cable2\")");

  host::model().clear();
  ASSERT_NE(run("(file-digest)"), digest);
  EXPECT_EQ(run("(oli::host-open-model \"" + saved + "\")"), "T");
  EXPECT_EQ(run("(file-digest)"), digest);
  EXPECT_EQ(run("(cable-summary \"/cable1\")"), cable1);
  EXPECT_EQ(run("(cable-summary \"/cable2\")"), cable2);
  EXPECT_EQ(run("(children \"/cable2\")"), members);

  // The opened model is a working one: saving it again gives the same model,
  // and new items take ids the file does not use.
  std::string again = file("again.mdl");
  ASSERT_EQ(run("(oli::host-save-model \"" + again + "\")"), "T");
  std::string now = run("(file-digest)");
  host::model().clear();
  EXPECT_EQ(run("(oli::host-open-model \"" + again + "\")"), "T");
  EXPECT_EQ(run("(file-digest)"), now);
}

// A fresh modeler opens the file and finds both cables as they were saved.
TEST_F(CableSave, AFreshModelerOpensTheSavedCables) {
  std::string saved = file("fresh.mdl");
  build_and_save(saved);
  std::string digest = run("(file-digest)");
  std::string cable1 = run("(cable-summary \"/cable1\")"), cable2 = run("(cable-summary \"/cable2\")");

  std::string script = file("open.lsp");
  {
    std::ofstream out(script);
    out << "(oli::host-ui-press-togglebutton \"LUMO_CABLES\")\n"
        << "(progn (load \"" << SOURCE_ROOT << "/examples/customize.lsp\" :verbose nil) (values))\n"
        << kHelpers << "\n"
        << "(progn (oli::host-open-model \"" << saved << "\") (values))\n"
        << "(progn (format t \"digest ~A~%\" (file-digest)) (values))\n"
        << "(progn (format t \"cable1 ~S~%\" (cable-summary \"/cable1\")) (values))\n"
        << "(progn (format t \"cable2 ~S~%\" (cable-summary \"/cable2\")) (values))\n";
  }
  std::string command = std::string(MODULE_ROOT) + "/bin/modeler --strict " + script + " 2>&1";
  std::string output;
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  int status = ::pclose(p);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("digest " + digest.substr(1, digest.size() - 2) + "\n"), std::string::npos) << digest << "\n"
                                                                                                    << output;
  EXPECT_NE(output.find("cable1 " + cable1 + "\n"), std::string::npos) << output;
  EXPECT_NE(output.find("cable2 " + cable2 + "\n"), std::string::npos) << output;
}

// A damaged or foreign file is refused with a message naming it; the model
// stays as it was. A changed byte either makes the file refused or leaves
// the model it holds exactly as saved, never something else.
TEST_F(CableSave, DamagedAndForeignFilesAreRefused) {
  std::string saved = file("good.mdl");
  build_and_save(saved);
  std::string digest = run("(file-digest)");
  std::string bytes;
  {
    std::ifstream in(saved, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 1000u);
  auto write = [&](const std::string& name, const std::string& content) {
    std::ofstream out(file(name.c_str()), std::ios::binary);
    out << content;
    return file(name.c_str());
  };
  // Another model in the session, so that a wrongful open would show.
  ASSERT_NE(run("(elan-ui::create_part :name \"other\")"), "NIL");
  std::string session = run("(file-digest)");

  struct Case {
    std::string name, content;
  };
  std::vector<Case> refused = {
      {"empty.mdl", ""},
      {"half.mdl", bytes.substr(0, bytes.size() / 2)},
      {"no-tail.mdl", bytes.substr(0, bytes.size() - 16)},
      {"text.mdl", "(this is no model)"},
  };
  {
    std::ifstream in(std::string(SOURCE_ROOT) + "/share/lumo_cables/parts/plug.pkg", std::ios::binary);
    refused.push_back({"plug.pkg", std::string(std::istreambuf_iterator<char>(in), {})});
  }
  for (const Case& c : refused) {
    std::string path = write(c.name, c.content);
    std::string answer = run("(oli::host-open-model \"" + path + "\")");
    EXPECT_EQ(answer.rfind("ERROR", 0), 0u) << c.name << " answered " << answer;
    EXPECT_NE(answer.find("cannot open \"" + path + "\""), std::string::npos) << answer;
    EXPECT_EQ(run("(file-digest)"), session) << c.name;
  }
  std::string missing = run("(oli::host-open-model \"" + file("missing.mdl") + "\")");
  EXPECT_NE(missing.find("no such file"), std::string::npos) << missing;

  int refusals = 0;
  for (std::size_t at : {bytes.size() / 7, bytes.size() / 3, bytes.size() / 2, 2 * bytes.size() / 3, bytes.size() - 40,
                         std::size_t{40}}) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x5A);
    std::string path = write("flipped.mdl", changed);
    session = run("(file-digest)");
    std::string answer = run("(oli::host-open-model \"" + path + "\")");
    if (answer.rfind("ERROR", 0) == 0) {
      ++refusals;
      EXPECT_EQ(run("(file-digest)"), session) << "byte " << at;
    } else {
      EXPECT_EQ(run("(file-digest)"), digest) << "byte " << at;
      // Back to the session's model for the next case.
      ASSERT_EQ(run("(oli::host-open-model \"" + saved + "\")"), "T");
      ASSERT_NE(run("(elan-ui::create_part :name \"other\")"), "NIL");
    }
  }
  EXPECT_GT(refusals, 0);
}

// A value that could not be read back is not saved: the save is refused and
// an earlier file of that name stays as it was. No attribute writer takes
// such a value (it is refused at the write), so it is planted in the model
// behind their back.
TEST_F(CableSave, ASaveThatCannotBeReadBackIsRefused) {
  std::string saved = file("kept.mdl");
  build_and_save(saved);
  auto size = fs::file_size(saved);
  const std::string write =
      "(oli::host-attach-item-attribute (host-pathname-to-obj \"/cable1\") \"note\" :values (list :f #'car))";
  EXPECT_NE(run(write).find("a function cannot be saved in a model file"), std::string::npos);
  host::Model& m = host::model();
  host::Model::Data planted = m.data();
  lisp::Result function = lisp::eval_string("(list :f #'car)", false);
  ASSERT_TRUE(function.ok) << function.error;
  planted.contents[m.contents_of(*m.find("/cable1")).id].attributes.push_back(
      host::Attribute{"note", lisp::Ref(function.value()), {}});
  m.replace(planted);
  std::string answer = run("(oli::host-save-model \"" + saved + "\")");
  EXPECT_NE(answer.find("\"note\""), std::string::npos) << answer;
  EXPECT_EQ(fs::file_size(saved), size);
  EXPECT_FALSE(fs::exists(saved + ".tmp"));
}

// Numbers of every kind at each writer of the cable record: the build
// call's shape angle, bend radius and connector angle, and a connector's
// angle written during a run. Each write keeps what a model file holds (no
// long float: the double it rounds to; -0.0 as it is), so the model saves
// and opens equal with the record as it was; or the write is refused in
// words and the model is as it was.
TEST_F(CableSave, NumbersAtEveryWriterOfTheCableRecordSaveAndOpen) {
  const char* angles[] = {"-0.0", "-0.0f0", "(/ pi 4)", "(- (/ pi 8))", "1/8", "0.25f0", "0"};
  const char* radii[] = {"(* 10 pi)", "61/2", "30.5f0", "30"};
  const std::string build =
      "(kro-build-rigid-cable \"/c\" :wire-feedback (lay-out '((0 0 0) (200 0 0) (200 150 0))) :shape-params "
      "(list :uid \"Round\" :angle ANGLE :params '(:diameter 6 :min_str_dist 30) :bend-rad RADIUS) "
      ":conn1-data (list :name \"plug\" :rot-angle CONN))";
  struct Case {
    std::string writer, value;
  };
  std::vector<Case> cases;
  for (const char* a : angles)
    for (const char* writer : {"shape angle", "connector angle", "connector angle in a run"})
      cases.push_back({writer, a});
  for (const char* r : radii) cases.push_back({"bend radius", r});
  std::string saved_file = file("numbers.mdl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer + " " + c.value);
    host::model().clear();
    host::message_log().clear();
    auto with = [&](std::string form, const char* key, const std::string& value) {
      form.replace(form.find(key), std::string(key).size(), value);
      return form;
    };
    std::string form = with(with(with(build, "ANGLE", c.writer == "shape angle" ? c.value : "0"), "RADIUS",
                                 c.writer == "bend radius" ? c.value : "30"),
                            "CONN", c.writer == "connector angle" ? c.value : "0");
    std::string before = run("(file-digest)");
    std::string answer = run(form);
    if (c.writer == "connector angle in a run" && answer != "NIL" && answer.rfind("ERROR", 0) != 0) {
      root_current();
      host::dialogs::runtime().feed("rigid_cable :cable_part \"/c\"");
      ASSERT_TRUE(running());
      before = run("(file-digest)");
      answer = run("(progn (set-cable-var :conn1_rot " + c.value + ") (kro-attach-cable-data :cable-var :conn1_rot))");
      host::dialogs::runtime().feed("cancel");
      ASSERT_FALSE(running());
    }
    if (answer == "NIL" || answer.rfind("ERROR", 0) == 0) {
      // Refused at the write, in words, the model as it was.
      EXPECT_FALSE(errors().empty() && answer.rfind("ERROR", 0) != 0) << answer;
      EXPECT_EQ(run("(file-digest)"), before);
      continue;
    }
    std::string record = run("(stored-data \"/c\")");
    EXPECT_EQ(run("(holds-long-float (stored-data \"/c\"))"), "NIL") << record;
    std::string digest = run("(file-digest)");
    ASSERT_EQ(run("(oli::host-save-model \"" + saved_file + "\")"), "T");
    host::model().clear();
    ASSERT_EQ(run("(oli::host-open-model \"" + saved_file + "\")"), "T");
    EXPECT_EQ(run("(file-digest)"), digest);
    EXPECT_EQ(run("(stored-data \"/c\")"), record);
  }
}

}  // namespace
