// Texts no model file can hold (a NUL, which ends a name in the file; half
// of a UTF-16 pair, which is no character), and values none can hold (a
// hash table), at every writer of text into the model: each is refused
// where it enters, in words that name it, before anything is built or
// kept; a value the file holds where any value is taken (the builder) is
// kept. After each, the model saves and opens again.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/plugin/error_text.h"
#include "host/plugin/model_texts.h"
#include "host/runtime/input_buffer.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

namespace fs = std::filesystem;
using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
;; A text with character code c between A and B.
(defun odd (c) (format nil "A~CB" (code-char c)))
;; The path laid out, without the profile preview: a workplane after a
;; build is the build's.
(defvar *wire* nil)
(defun lay ()
  (setf *wire* (lay-out '((0 0 0) (200 0 0) (200 200 0))))
  (when (kro-profile) (oli::delete_3d (kro-profile)))
  t)
(defun build-with (name &rest keys)
  (apply #'kro-build-rigid-cable name :wire-feedback *wire*
         :shape-params (list :uid "Round" :params '(:diameter 6 :min_str_dist 30) :bend-rad 30) keys))
(defun clip-named (c) (list (list :component (odd c) :dist_len 50 :dist_type :distance :from_end :start)))
;; A caller's write of one value of the cable state of NAME.
(defun write-value (name key value)
  (set-kro-cable-var-part (host-pathname-to-obj name))
  (kro-read-cable-data (host-pathname-to-obj name))
  (set-cable-var key value)
  (prog1 (kro-attach-cable-data) (set-kro-cable-var-part "")))
(defun typed (field c) (oli::host-put-buffer (format nil ":~A \"A~CB\"" field (code-char c))))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

class UnkeptTexts : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str());
    dir_ = fs::temp_directory_path() / ("unkept_texts_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    runtime().reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The model saves, and opens again as it was saved.
  void saves_and_opens() {
    const std::string file = (dir_ / "model.mdl").string();
    std::string digest = run("(oli::host-model-digest)");
    ASSERT_EQ(run("(oli::host-save-model " + q(file) + ")"), "T");
    ASSERT_EQ(run("(oli::host-open-model " + q(file) + ")"), "T");
    EXPECT_EQ(run("(oli::host-model-digest)"), digest);
  }
  fs::path dir_;
};

// The name as a message names it: "A<NUL>B", "A<half of a pair D800>B".
std::string shown(int code) { return code == 0 ? "\"A<NUL>B\"" : "\"A<half of a pair D800>B\""; }

// A caller's build: refused before anything is built, the model as it was.
TEST_F(UnkeptTexts, ABuildIsRefusedAtItsArguments) {
  struct Case {
    const char* what;
    const char* call;  // C stands for the character's code
    const char* words;
  };
  const Case cases[] = {
      {"part number", "(build-with \"/p\" :part-number (odd C))", "Part number "},
      {"cable name", "(build-with (concatenate 'string \"/\" (odd C)))", "The specified cable string \"/"},
      {"component name", "(build-with \"/p\" :comp-list (clip-named C))", ":comp-list cannot be kept with the cable"},
  };
  for (const Case& c : cases) {
    for (int code : {0, 0xD800}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(code));
      // A NUL is held inside a record's text: only a name refuses it.
      if (code == 0 && std::string(c.what) == "component name") continue;
      root_current();
      std::string call = c.call;
      call.replace(call.find('C'), 1, std::to_string(code));
      step("(lay)");
      const std::string digest = run("(oli::host-model-digest)");
      host::message_log().clear();
      EXPECT_EQ(run(call), "NIL");
      ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
      EXPECT_NE(errors().front().find(c.words), std::string::npos) << errors().front();
      EXPECT_NE(errors().front().find(code == 0 ? "NUL" : "half of a pair D800"), std::string::npos)
          << errors().front();
      EXPECT_EQ(errors().front().find("HOST-"), std::string::npos) << errors().front();
      EXPECT_EQ(run("(oli::host-model-digest)"), digest);
      saves_and_opens();
    }
  }
}

// The builder takes any value a model file holds, a text with a NUL among
// them, kept and read back as given; a value none holds is refused in
// words at the call, and nothing is built.
TEST_F(UnkeptTexts, TheBuilderKeepsWhatAFileHoldsAndRefusesTheRest) {
  struct Case {
    const char* value;
    const char* words;  // "" when kept
  };
  const Case cases[] = {
      {"(odd 0)", ""},
      {"'(:team \"cables\" 3 (1.5 :x))", ""},
      {"(make-hash-table)", ":builder cannot be kept with the cable: a hash table cannot be saved in a model file"},
      {"(odd #xD800)", ":builder cannot be kept with the cable: the text \"A<half of a pair D800>B\" cannot be saved"},
      {"(list 1 (odd #xDC00))", "half of a pair DC00"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string name = "/b" + std::to_string(n++);
    root_current();
    step("(lay)");
    const std::string digest = run("(oli::host-model-digest)");
    host::message_log().clear();
    std::string answer = run("(build-with " + q(name) + " :builder " + c.value + ")");
    if (c.words[0] == '\0') {
      ASSERT_NE(answer, "NIL") << (errors().empty() ? "" : errors().back());
      EXPECT_TRUE(errors().empty()) << errors().front();
      saves_and_opens();
      EXPECT_EQ(run("(equal (stored-prop " + q(name) + " :builder) " + c.value + ")"), "T");
    } else {
      EXPECT_EQ(answer, "NIL");
      ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
      EXPECT_NE(errors().front().find(c.words), std::string::npos) << errors().front();
      EXPECT_EQ(run("(oli::host-model-digest)"), digest);
      // No profile workplane of the build is left behind.
      EXPECT_EQ(run("(kro-profile)"), "NIL");
      saves_and_opens();
    }
  }
}

// Each text field of the cable dialog refuses the text typed, named, and
// keeps its value; OK then builds and stores the cable, and the model saves
// and opens. So does a caller's write of the cable's texts, the default
// creator, a catalog's part number and a file's name.
TEST_F(UnkeptTexts, EveryOtherWriterRefusesTheTextAtItsEntry) {
  struct Field {
    const char* field;
    const char* title;
  };
  const Field fields[] = {
      {"part_number", "Part #"}, {"creator", "Creator"}, {"part_rev", "Revision"}, {"create_date", "Date"}};
  root_current();
  runtime().feed("rigid_cable \"/d\" 0,0,0 200,0,0 200,200,0 :creator \"Ann\"");
  ASSERT_TRUE(running());
  for (const Field& f : fields) {
    for (int code : {0, 0xD800}) {
      SCOPED_TRACE(std::string(f.field) + " " + std::to_string(code));
      const std::string before = field(f.field);
      host::message_log().clear();
      step("(typed " + q(f.field) + " " + std::to_string(code) + ")");
      runtime().feed("");
      ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
      EXPECT_EQ(errors().front().rfind(std::string("Invalid input for ") + f.title + ": " + shown(code), 0), 0u)
          << errors().front();
      EXPECT_EQ(field(f.field), before);
    }
  }
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running()) << (errors().empty() ? "" : errors().back());
  EXPECT_EQ(run("(stored-prop \"/d\" :creator)"), "\"Ann\"");
  saves_and_opens();

  struct Call {
    const char* what;
    const char* form;
    const char* answer;  // what the call answers
    const char* words;
  };
  const Call calls[] = {
      {"caller's write of the creator", "(write-value \"/d\" :creator (odd #xD800))", "NIL",
       "The cable's creator is refused and not stored: the text \"A<half of a pair D800>B\""},
      {"caller's write of the builder", "(write-value \"/d\" :builder (make-hash-table))", "NIL",
       "The cable's builder is refused and not stored: a hash table"},
      {"default creator", "(kro-set-default-creator (odd #xD800))", "NIL",
       "The creator \"A<half of a pair D800>B\" cannot be kept with a cable"},
      {"catalog part number",
       "(kro-register-components \"Round\" :dir \"parts\" :columns '(:part_num :part_desc) :types '(:string :string)"
       " :units '(nil nil) :contents (list (list (odd 0) \"a clip\")))",
       "NIL", "The part number \"A<NUL>B\" cannot be registered"},
      {"model file name", "(oli::host-save-model (odd 0))", "", "The file name \"A<NUL>B\" holds a NUL character"},
      {"part file name", "(oli::load_package (odd 0))", "", "The file name \"A<NUL>B\" holds a NUL character"},
      {"part named in the model", "(oli::create_part :name (odd #xD800))", "",
       "name \"A<half of a pair D800>B\" cannot be kept in the model"},
      {"part number in the model", "(elan::change_pa_id (host-pathname-to-obj \"/d\") (odd 0))", "",
       "part number \"A<NUL>B\" cannot be kept in the model"},
  };
  const std::string stored = run("(stored-data \"/d\")");
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    const std::string digest = run("(oli::host-model-digest)");
    host::message_log().clear();
    std::string answer = run("(frame2:with-action-call () " + std::string(c.form) + ")");
    if (c.answer[0] != '\0') {
      EXPECT_EQ(answer, c.answer);
    }
    ASSERT_FALSE(errors().empty()) << answer;
    EXPECT_NE(errors().back().find(c.words), std::string::npos) << errors().back();
    EXPECT_EQ(run("(oli::host-model-digest)"), digest);
    EXPECT_EQ(run("(stored-data \"/d\")"), stored);
    saves_and_opens();
  }
}

// Every field that names a part, a file or a text the cable stores refuses
// a text no model can hold where it is typed: the field keeps what it held,
// the dialog goes on, and the message names the text as a person reads it
// (valid UTF-8, no NUL, no function's name).
TEST_F(UnkeptTexts, EveryFieldRefusesItWhereItIsTyped) {
  struct Field {
    const char* dialog;  // the option that opens the dialog the field is in ("" for the cable dialog)
    const char* field;
    const char* shown;  // the text typed as the message shows it, %s for A<...>B
  };
  const Field fields[] = {
      {"", "cable_part", "\"/%s\""}, {"", "part_number", "%s"},
      {"", "creator", "%s"},         {"", "part_rev", "%s"},
      {"", "cable_material", "%s"},  {"", "conn1", "%s"},
      {"", "conn2", "%s"},           {"", "bnd_file", "%s"},
      {"", "write_bnd", "%s"},       {":call_export_points", "export_part", "\"/%s\""},
  };
  root_current();
  runtime().feed("rigid_cable \"/f\" 0,0,0 200,0,0 200,200,0 :creator \"Ann\"");
  ASSERT_TRUE(running());
  for (const Field& f : fields) {
    for (int code : {0, 0xD800}) {
      SCOPED_TRACE(std::string(f.field) + " " + std::to_string(code));
      if (*f.dialog) runtime().feed(f.dialog);
      auto value = [&] {
        return *f.dialog ? run(std::string("pers::ext-rigid_cable_export_curve-") + f.field) : field(f.field);
      };
      const std::string before = value();
      const std::string was = run("(stored-data \"/f\")");
      host::message_log().clear();
      std::string text =
          std::string(f.field) == "cable_part" || std::string(f.field) == "export_part"
              ? "(format nil \":" + std::string(f.field) + " \\\"/A~CB\\\"\" (code-char " + std::to_string(code) + "))"
              : "(format nil \":" + std::string(f.field) + " \\\"A~CB\\\"\" (code-char " + std::to_string(code) + "))";
      step("(oli::host-put-buffer " + text + ")");
      runtime().feed("");
      ASSERT_TRUE(running());
      ASSERT_FALSE(errors().empty()) << "taken: " << value();
      std::string name = shown(code);
      name = name.substr(1, name.size() - 2);  // A<NUL>B
      std::string expected = f.shown;
      expected.replace(expected.find("%s"), 2, name);
      EXPECT_NE(errors().front().find(expected), std::string::npos) << errors().front();
      for (const auto kind : {host::MessageKind::error, host::MessageKind::warning, host::MessageKind::message})
        for (const std::string& said : host::message_log().texts(kind)) {
          EXPECT_EQ(said.find('\0'), std::string::npos) << said;
          EXPECT_EQ(host::model_text_problem(said), "") << said;
          EXPECT_EQ(::text::without_function_names(said), said) << said;
        }
      EXPECT_EQ(value(), before);
      EXPECT_EQ(run("(stored-data \"/f\")"), was);
      if (*f.dialog) runtime().feed("cancel");
    }
  }
  runtime().feed("cancel");
  EXPECT_FALSE(running());
}

}  // namespace
