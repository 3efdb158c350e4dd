// Persistent data: values round-trip through the module's file, keys stay
// apart, a damaged or hostile file is reported and ignored, a write never
// leaves a half or temporary file behind.
#include "host/files/persistent_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "host/runtime/message_log.h"
#include "tests/support/lisp_eval.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

// A file that cannot be opened comes back as an empty string, the same as an empty file.
std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the old content, and closes the stream at the end of the statement, so the text is on
// disk before the next Lisp call reads it.
void write_text(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// Directory iteration has no defined order, so the names are sorted to allow comparison with a
// fixed list.
V names_in(const fs::path& dir) {
  V names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test has a settings directory of its own, named by MODELER_HOME. Tests put text into the
// module's file behind the store's back or compare its bytes, so they see what is really on disk
// and not just what the calls answer.
class PersistentData : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "modeler-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    setenv("MODELER_HOME", home_.c_str(), 1);
    host::message_log().clear();
  }
  void TearDown() override { fs::remove_all(home_); }
  // The module id in lower case names the file: LUMO_CABLES is kept in lumo_cables.lsp.
  fs::path file() const { return home_ / "lumo_cables.lsp"; }
  fs::path home_;
};

TEST_F(PersistentData, ValuesRoundTrip) {
  // Chosen for what printing and reading back can lose: escaped quotes, a letter outside ASCII, an
  // integer beyond 64 bits, a ratio, a small negative exponent, nested lists, an empty string and
  // a line break inside a string.
  const char* values[] = {
      "(:kro_cable_dia 12.5d0 :name \"Cable \\\"A\\\" ä\" :count 3 :big 123456789012345678901234567890)",
      "(:ratio 2/3 :single 0.1 :double 0.1d0 :negative -1.0d-7 :zero 0)",
      "(:mode :part :flags (t nil :x (1 (2 (3)))) :empty \"\" :lines \"one\ntwo\")",
      "nil",
  };
  for (const char* value : values) {
    std::string set =
        std::string("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" '") + value + " :subkey :values)";
    EXPECT_EQ(test::eval(set), "T");
    // The comparison is made in Lisp with equal, which also tells number types apart: 3 and 3.0
    // would not pass as the same.
    EXPECT_EQ(test::eval(std::string("(equal (oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\""
                                     " :subkey :values) '") +
                         value + ")"),
              "T")
        << value;
  }
  // Neither the writes nor the reads may have logged a complaint, even though the values came back
  // right.
  EXPECT_TRUE(host::message_log().entries().empty());
  // A file left by an earlier session (or edited by hand) is read as it is.
  write_text(file(), ";; kept by the modeler\n((\"KRO_SETTINGS\" \"VALUES\" (:kro_keep_current_part t)))\n");
  // The file was replaced after the store had used it, so the new content must be noticed. The key
  // is given as a symbol here, which the reader turns to upper case, and it finds the entry
  // written under the string.
  EXPECT_EQ(test::eval("(oli::host-get-persistent-data \"LUMO_CABLES\" 'kro_settings :subkey :values)"),
            "(:KRO_KEEP_CURRENT_PART T)");
}

TEST_F(PersistentData, KeysAreKeptApartAndOtherEntriesSurviveAWrite) {
  // NIL is a key like others, and the last call replaces the first one's value under it. The
  // IMPORT entry has no subkey, and the other module uses the same NIL key in its own file.
  test::eval(
      "(progn (oli::host-set-persistent-data \"MIRT_TOOLS\" nil '(:a 1) :subkey :values)"
      "       (oli::host-set-persistent-data \"MIRT_TOOLS\" \"IMPORT\" '(:accuracy 0.5d0))"
      "       (oli::host-set-persistent-data \"LUMO_CABLES\" nil '(:other-module t) :subkey :values)"
      "       (oli::host-set-persistent-data \"MIRT_TOOLS\" nil '(:a 2) :subkey :values))");
  // The third answer is NIL because the subkey is part of an entry's identity: IMPORT was stored
  // without one. The fourth has a key never stored, and names its module by a keyword.
  EXPECT_EQ(test::eval("(list (oli::host-get-persistent-data \"MIRT_TOOLS\" nil :subkey :values)"
                       "      (oli::host-get-persistent-data \"MIRT_TOOLS\" 'import)"  // a dialog symbol: its name
                       "      (oli::host-get-persistent-data \"MIRT_TOOLS\" \"IMPORT\" :subkey :values)"
                       "      (oli::host-get-persistent-data :mirt_tools \"NEVER-STORED\"))"),
            "((:A 2) (:ACCURACY 0.5) NIL NIL)");
  EXPECT_EQ(names_in(home_), (V{"lumo_cables.lsp", "mirt_tools.lsp"})) << "one file per module, no temporary left";
  // The answer of a write is the result of its action call.
  EXPECT_EQ(test::eval("(frame2:with-action-call () (oli::host-set-persistent-data \"MIRT_TOOLS\" nil '(:a 3)))"), "T");
}

TEST_F(PersistentData, ADamagedFileIsReportedIgnoredAndKeptAside) {
  // A list that is never closed, an entry that is no list, an entry with a dotted tail, and a
  // symbol from a package that does not exist.
  for (const char* damaged : {"((\"KRO_SETTINGS\" \"VALUES\" (:a 1)", "(:not-an-entry)", "((\"X\" \"VALUES\" . 3))",
                              "(no-such-package::x)"}) {
    write_text(file(), damaged);
    host::message_log().clear();
    // Damage is answered as if nothing were stored, so a caller starts with its defaults and needs
    // no error handling of its own.
    EXPECT_EQ(test::eval("(oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values)"), "NIL")
        << damaged;
    V errors = host::message_log().texts(host::MessageKind::error);
    ASSERT_EQ(errors.size(), 1u) << damaged;
    EXPECT_NE(errors[0].find("is damaged and was ignored"), std::string::npos) << errors[0];
  }
  // A write replaces it and keeps the damaged one for the person to look at.
  EXPECT_EQ(test::eval("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" '(:a 2) :subkey :values)"),
            "T");
  // The text written last in the loop is the one in place when the write happens, so that is the
  // one found set aside.
  EXPECT_EQ(read_text(home_ / "lumo_cables.lsp.damaged"), "(no-such-package::x)");
  EXPECT_EQ(test::eval("(oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values)"), "(:A 2)");
}

TEST_F(PersistentData, HostileFilesAreRefusedAtOnceReportedOnceAndKeptAside) {
  // Texts that crashed or hung the start of the modeler under the Lisp reader.
  const std::string hostile[] = {
      "((\"KRO_SETTINGS\" \"VALUES\" #1=(:check_rules nil . #1#)))",
      "(#1=(\"KRO_SETTINGS\" \"VALUES\" (:a 1)) . #1#)",
      "((\"KRO_SETTINGS\" \"VALUES\" (:a #$)))",
      "((\"KRO_SETTINGS\" \"VALUES\" (:a #p",
      "((\"KRO_SETTINGS\" \"VALUES\" #1=",
      "((\"KRO_SETTINGS\" \"VALUES\" (:a \"\xC0\xAF\")))",
      "((\"KRO_SETTINGS\" \"VALUES\" " + std::string(25000, '(') + std::string(25000, ')') + "))",
      "((\"KRO_SETTINGS\" \"VALUES\" (:a " + std::string(1000000, '9') + ")))",
      "((\"KRO_SETTINGS\" \"VALUES\" (:a 1d999999999)))",
      "((\"KRO_SETTINGS\" \"VALUES\" (:a 1.0d400)))",
  };
  for (const std::string& text : hostile) {
    write_text(file(), text);
    host::message_log().clear();
    // The second read finds the same damaged file and must again answer NIL, but without a second
    // message; otherwise a dialog that asks often would flood the log.
    for (int read = 0; read < 2; ++read)
      EXPECT_EQ(test::eval("(oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values)"), "NIL")
          << text.substr(0, 60);
    V errors = host::message_log().texts(host::MessageKind::error);
    ASSERT_EQ(errors.size(), 1u) << "reported once: " << text.substr(0, 60);
    EXPECT_NE(errors[0].find("is damaged and was ignored: line 1, column "), std::string::npos) << errors[0];
  }
  EXPECT_EQ(test::eval("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" '(:a 2) :subkey :values)"),
            "T");
  EXPECT_EQ(read_text(home_ / "lumo_cables.lsp.damaged"), hostile[std::size(hostile) - 1]);
  EXPECT_EQ(test::eval("(oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values)"), "(:A 2)");
}

TEST_F(PersistentData, AValueThatWouldNotReadBackIsRefusedAtTheWriteAndNothingStoredIsLost) {
  test::eval(
      "(progn (oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" '(:check_rules t) :subkey :values)"
      "       (oli::host-set-persistent-data \"LUMO_CABLES\" \"OTHER\" '(:a 1)))");
  // Kept to compare the file byte for byte after each refusal: a write that failed halfway, or one
  // that dropped the other entry, would show.
  const std::string before = read_text(file());
  struct Case {
    const char* value;
    const char* problem;
  };
  // The second value subtracts infinity from infinity, which gives a NaN. The third ties the end
  // of the list to its own head, so a printer without a check would never finish.
  const Case cases[] = {
      {"(list :kro_lbl_rel_size ext:double-float-positive-infinity)", "a number that is not finite"},
      {"(list :a (- ext:double-float-positive-infinity ext:double-float-positive-infinity))",
       "a number that is not finite"},
      {"(let ((l (list :check_rules nil))) (setf (cdr (last l)) l) l)", "or a circular list"},
      {"(list :size 1.5f0)", "no double float"},
      {"(list :a (cons 1 2))", "a dotted list"},
      {"(list :kind 'host-bridge::reexport)", "not a plain symbol"},
  };
  for (const Case& c : cases) {
    std::string error =
        test::eval_error(std::string("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" ") + c.value +
                         " :subkey :values)");
    EXPECT_NE(error.find("HOST-SET-PERSISTENT-DATA: the value cannot be stored"), std::string::npos) << error;
    // The message has to say what is wrong with the value, not just that it was refused.
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.value << " -> " << error;
    EXPECT_EQ(read_text(file()), before) << c.value;
  }
  EXPECT_EQ(test::eval("(list (oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values)"
                       "      (oli::host-get-persistent-data \"LUMO_CABLES\" \"OTHER\"))"),
            "((:CHECK_RULES T) (:A 1))");
  // A refused value is raised to the caller as an error and is not logged in addition.
  EXPECT_TRUE(host::message_log().entries().empty());
}

TEST_F(PersistentData, OnlyARegularFileOfBoundedSizeIsRead) {
  // A link to an endless device, and a named pipe nobody writes: reported,
  // never read (no hang), never replaced.
  for (const char* kind : {"device", "pipe"}) {
    // Removes the link or pipe itself, not what a link points to; in the first round there is
    // nothing to remove, which is no error.
    fs::remove(file());
    if (kind[0] == 'd')
      fs::create_symlink("/dev/zero", file());
    else
      ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    host::message_log().clear();
    EXPECT_EQ(test::eval("(oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values)"), "NIL");
    // The value is fine here and the file is the obstacle, so the write answers NIL and logs,
    // where a bad value would raise.
    EXPECT_EQ(test::eval("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" '(:a 1) :subkey :values)"),
              "NIL");
    V errors = host::message_log().texts(host::MessageKind::error);
    // One message from the read and one from the write, in that order.
    ASSERT_EQ(errors.size(), 2u) << kind;
    EXPECT_NE(errors[0].find("is not a regular file and was left alone"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("could not be stored"), std::string::npos) << errors[1];
    // symlink_status looks at the link itself and does not follow it. Had the write put a new file
    // in its place, this would find a regular file.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file()))) << kind;
  }
  // A file larger than any settings is damage.
  fs::remove(file());
  // 5 << 20 is 5242880 spaces. The text is an empty list that would read without trouble, so its
  // size is the one reason to refuse it. The pipe has to be gone before this, since opening it for
  // writing would wait for a reader.
  write_text(file(), "(" + std::string(5 << 20, ' ') + ")");
  host::message_log().clear();
  EXPECT_EQ(test::eval("(oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values)"), "NIL");
  V errors = host::message_log().texts(host::MessageKind::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("is damaged and was ignored: it is larger than"), std::string::npos) << errors[0];
}

TEST_F(PersistentData, ReadingNeverEvaluates) {
  // With #. the standard Lisp reader runs the form while reading, before any check of the result
  // could step in. The variable it would set is the trace looked for below.
  write_text(file(), "((\"KRO_SETTINGS\" \"VALUES\" #.(setq cl-user::*evaluated* t)))");
  EXPECT_EQ(test::eval("(oli::host-get-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" :subkey :values)"), "NIL");
  // The NIL answer alone would not prove it, because the form could have run before the file was
  // refused; the unbound variable does.
  EXPECT_EQ(test::eval("(boundp 'cl-user::*evaluated*)"), "NIL");
}

TEST_F(PersistentData, FailedWritesChangeNothing) {
  test::eval("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" '(:a 1) :subkey :values)");
  const std::string before = read_text(file());
  // A value that could not be read back is refused before the file is touched.
  lisp::Result r = lisp::eval_string(
      "(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" (list #'car) :subkey :values)", false);
  // A function object has no printed form that reads back as the same function.
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("HOST-SET-PERSISTENT-DATA"), std::string::npos) << r.error;
  EXPECT_EQ(read_text(file()), before);
  // A module id that is no plain name never becomes a path.
  EXPECT_FALSE(lisp::eval_string("(oli::host-set-persistent-data \"../evil\" nil '(:a 1))", false).ok);
  // Neither the refused value nor the refused module id left a new or temporary file in the
  // directory.
  EXPECT_EQ(names_in(home_), V{"lumo_cables.lsp"});
  // A settings directory that cannot be made: reported, answered NIL, no raise.
  write_text(home_ / "plain-file", "x");
  // The path leads through a regular file, so creating the directory fails whatever rights the
  // user has; a directory without write permission would not stop root.
  setenv("MODELER_HOME", (home_ / "plain-file" / "sub").c_str(), 1);
  EXPECT_EQ(test::eval("(oli::host-set-persistent-data \"LUMO_CABLES\" nil '(:a 1))"), "NIL");
  // The log was not cleared since the start of the test, so the count of one also shows that the
  // two refusals above logged nothing.
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error).size(), 1u);
}

TEST_F(PersistentData, SettingsDirectoryFallbacks) {
  // MODELER_HOME is taken as it stands, while the two fallbacks below get a modeler folder of
  // their own appended.
  EXPECT_EQ(host::settings_directory(), home_);
  // The environment is read anew at each call, so removing the variable takes effect at once. The
  // directories named from here on need not exist, since only the path is worked out.
  unsetenv("MODELER_HOME");
  setenv("XDG_CONFIG_HOME", "/xdg", 1);
  EXPECT_EQ(host::settings_directory(), fs::path("/xdg/modeler"));
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/someone", 1);
  // With the first two variables unset, the answer is the usual .config folder under HOME.
  EXPECT_EQ(host::settings_directory(), fs::path("/home/someone/.config/modeler"));
}

}  // namespace
