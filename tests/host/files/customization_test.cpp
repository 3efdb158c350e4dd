// Customization levels: corporate, site and user files load in that order,
// so the user's value wins; a missing level is skipped and a failing file
// does not stop the next level. Also the file status inquiry.
#include "host/files/customization.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"
#include "tests/support/lisp_eval.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own directory with one folder per level, found through environment variables.
// What a load did is read from two Lisp variables: *order* collects the levels whose files ran,
// and *cable-dia* holds the value set last.
class Customization : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "modeler-custom-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and root_ may
    // take the path only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* level : {"corp", "site", "user"}) {
      fs::create_directories(root_ / level / "lumo_cables");
      // The first letter of the level picks the variable, so corp gives MODELER_CORP_DIR. The
      // final 1 overwrites an existing value; this also brings back a variable that an earlier
      // test has unset.
      setenv((std::string("MODELER_") +
              (level[0] == 'c'   ? "CORP"
               : level[0] == 's' ? "SITE"
                                 : "USER") +
              "_DIR")
                 .c_str(),
             (root_ / level).c_str(), 1);
    }
    // The log outlives a test, so it is emptied here; otherwise the exact error counts below would
    // include older messages.
    host::message_log().clear();
    // defvar assigns only when the variable is still unbound, so the setq after it is what resets
    // the values a previous test left in the same Lisp image.
    test::eval(
        "(progn (defvar cl-user::*order* nil) (setq cl-user::*order* nil)"
        " (defvar cl-user::*cable-dia* :factory) (setq cl-user::*cable-dia* :factory))");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A customization file of a level, the way a site writes one.
  void write(const char* level, const std::string& body) {
    std::ofstream(root_ / level / "lumo_cables" / "customize.lsp")
        << "(in-package \"CL-USER\")\n(push :" << level << " *order*)\n"
        << body << '\n';
  }

  // Evaluates to the list of the files that loaded to their end, so its length tells how many
  // levels succeeded.
  static constexpr const char* kLoad =
      "(oli::host-load-customization-file \"customize.lsp\" :application \"LUMO_CABLES\" :which :all"
      " :order :host-corp-site-user)";
  fs::path root_;
};

TEST_F(Customization, LaterLevelsOverrideEarlierOnes) {
  write("corp", "(setq *cable-dia* 10)");
  write("site", "(setq *cable-dia* 12)");
  write("user", "(setq *cable-dia* #.(+ 7 7))");  // reader evaluation is allowed in these files
  EXPECT_EQ(test::eval(std::string("(length ") + kLoad + ")"), "3");
  // push adds at the front, so the list is reversed to give the order of loading.
  EXPECT_EQ(test::eval("(list (reverse *order*) *cable-dia*)"), "((:CORP :SITE :USER) 14)");
  EXPECT_TRUE(host::message_log().entries().empty());
}

TEST_F(Customization, MissingLevelsAreSkipped) {
  write("corp", "(setq *cable-dia* 10)");
  write("site", "(setq *cable-dia* 12)");
  // The site file was written just above and stays on disk, so its absence from the result can
  // come only from the unset variable.
  unsetenv("MODELER_SITE_DIR");  // no site level at all
  // The user level exists but holds no file for this module.
  EXPECT_EQ(test::eval(kLoad), "(\"" + (root_ / "corp" / "lumo_cables" / "customize.lsp").string() + "\")");
  EXPECT_EQ(test::eval("(list (reverse *order*) *cable-dia*)"), "((:CORP) 10)");
}

TEST_F(Customization, AFailingFileIsReportedAndTheNextLevelStillLoads) {
  write("corp", "(setq *cable-dia* 10)");
  // The first form takes effect and is not undone by the error after it; the last form must not be
  // reached.
  write("site", "(setq *cable-dia* 12)\n(error \"Unknown cable shape ~S\" :oval)\n(setq *cable-dia* :never)");
  write("user", "(push :user-done *order*)");
  lisp::Result r = lisp::eval_string(kLoad, false);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lisp::length(r.value()), 2u) << "the failed file is not among those loaded";
  // Site is in *order* although it failed, because its push ran first. The user file sets no
  // diameter, so the 12 from before the error remains.
  EXPECT_EQ(test::eval("(list (reverse *order*) *cable-dia*)"), "((:CORP :SITE :USER :USER-DONE) 12)");
  auto errors = host::message_log().texts(host::MessageKind::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Unknown cable shape :OVAL"), std::string::npos) << errors[0];
}

TEST_F(Customization, AFileChangesTheReaderAndPrinterOnlyForItself) {
  // Each of these settings would change what the next file reads: in base 16 the text "10" is
  // sixteen, "!" would give :BANG, and 2.5 would be a single float.
  write("corp",
        "(setq *read-base* 16 *print-base* 16 *read-default-float-format* 'single-float)\n"
        "(set-macro-character #\\! (lambda (stream char) (declare (ignore stream char)) :bang))\n"
        "(in-package \"OLI\")");
  // The next level reads as the host does.
  write("site",
        "(push (list (read-from-string \"10\") (read-from-string \"!\") 2.5 (package-name *package*)) *order*)");
  EXPECT_EQ(test::eval(std::string("(length ") + kLoad + ")"), "2");
  // The newest push is first, so this is the site file's own answer, given while the load was
  // still running.
  EXPECT_EQ(test::eval("(first *order*)"), "(10 ! 2.5 \"COMMON-LISP-USER\")");
  // Asks the same once the load has returned, to show that the caller's reader, printer and
  // package are as before too.
  EXPECT_EQ(test::eval("(list *read-base* *print-base* *read-default-float-format* (read-from-string \"10\")"
                       "      (get-macro-character #\\!) (package-name *package*) (typep 2.5 'double-float))"),
            "(10 10 DOUBLE-FLOAT 10 NIL \"COMMON-LISP-USER\" T)");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error), std::vector<std::string>{});
}

TEST_F(Customization, ABreakOrAnErrorEndsOnlyItsFileAndNeverEntersTheDebugger) {
  // break and invoke-debugger go to the debugger directly without signalling an error, so a
  // handler for errors alone would not catch them and the run would stop at a prompt.
  write("corp", "(setq *cable-dia* 10)\n(break \"Stopped in ~A\" :corp)\n(setq *cable-dia* :never)");
  write("site", "(setq *cable-dia* 12)\n(invoke-debugger (make-condition 'simple-error :format-control \"Debug me\"))");
  write("user", "(push :user-done *order*)");
  lisp::Result r = lisp::eval_string(kLoad, false);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lisp::length(r.value()), 1u) << "only the user's file loaded whole";
  // The forms before each stop keep their effect and those after it never run: site's 12 replaces
  // corp's 10, and :never does not appear.
  EXPECT_EQ(test::eval("(list (reverse *order*) *cable-dia*)"), "((:CORP :SITE :USER :USER-DONE) 12)");
  auto errors = host::message_log().texts(host::MessageKind::error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("corp/lumo_cables/customize.lsp failed: Stopped in CORP"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("site/lumo_cables/customize.lsp failed: Debug me"), std::string::npos) << errors[1];
}

TEST_F(Customization, ListsNestedDeeperThanTheReaderHoldsAreRefusedBeforeReading) {
  // Gives depth lists inside each other, within the setq form's own parentheses: 900 stays under
  // the limit of 1000 and 5000 is far above it.
  auto nested = [](int depth) {
    return "(setq *cable-dia* '" + std::string(depth, '(') + std::string(depth, ')') + ")";
  };
  write("corp", nested(5000));
  write("site",
        "(setq *cable-dia* 12)\n; a ( in a comment, \"(\" in a string, #\\( and |(| are no nesting\n" + nested(900));
  write("user", "(push :user-done *order*)");
  lisp::Result r = lisp::eval_string(kLoad, false);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lisp::length(r.value()), 2u);
  // CORP is missing although its push stands before the nested list: the whole file is checked
  // before its first form is evaluated. The diameter is now site's nested list, hence consp.
  EXPECT_EQ(test::eval("(list (reverse *order*) (consp *cable-dia*))"), "((:SITE :USER :USER-DONE) T)");
  auto errors = host::message_log().texts(host::MessageKind::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("corp/lumo_cables/customize.lsp failed: line 3: lists nested deeper than 1000"),
            std::string::npos)
      << errors[0];
}

TEST_F(Customization, ADeviceOrAPipeIsReportedAndLeftAlone) {
  // Reading /dev/zero never ends, and opening a pipe nobody writes to blocks, so the kind of file
  // has to be checked before it is opened for reading. Without that this test would hang and not
  // fail.
  fs::create_symlink("/dev/zero", root_ / "corp" / "lumo_cables" / "customize.lsp");
  ASSERT_EQ(::mkfifo((root_ / "site" / "lumo_cables" / "customize.lsp").c_str(), 0600), 0);
  write("user", "(push :user-done *order*)");
  lisp::Result r = lisp::eval_string(kLoad, false);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lisp::length(r.value()), 1u);
  EXPECT_EQ(test::eval("(reverse *order*)"), "(:USER :USER-DONE)");
  auto errors = host::message_log().texts(host::MessageKind::error);
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& e : errors) EXPECT_NE(e.find("failed: it is not a regular file"), std::string::npos) << e;
}

TEST_F(Customization, BadRequestsAreErrorsNamingTheCall) {
  // An unknown level choice, an unknown order, a path that climbs out of the level's folder, and
  // an absolute path.
  for (const char* form : {"(oli::host-load-customization-file \"customize.lsp\" :which :first)",
                           "(oli::host-load-customization-file \"customize.lsp\" :order :user-first)",
                           "(oli::host-load-customization-file \"../../etc/x.lsp\")",
                           "(oli::host-load-customization-file \"/etc/x.lsp\")"}) {
    lisp::Result r = lisp::eval_string(form, false);
    EXPECT_FALSE(r.ok) << form;
    EXPECT_NE(r.error.find("HOST-LOAD-CUSTOMIZATION-FILE"), std::string::npos) << r.error;
  }
}

TEST_F(Customization, FileStatusAndLanguageVariant) {
  fs::path part = root_ / "conn.pkg";
  std::ofstream(part) << "x";
  std::string p = part.string();
  // In order: the file as a string, the same as a pathname object, a name with an extra c that
  // does not exist, the directory asked for read access, and the directory asked without it. A
  // directory therefore exists but does not count as a readable file.
  EXPECT_EQ(test::eval("(list (oli::host-inq-file-status \"" + p +
                       "\" :read-access)"
                       "      (oli::host-inq-file-status (pathname \"" +
                       p +
                       "\") :read-access)"
                       "      (oli::host-inq-file-status \"" +
                       p +
                       "c\" :read-access)"
                       "      (oli::host-inq-file-status \"" +
                       root_.string() +
                       "\" :read-access)"
                       "      (oli::host-inq-file-status \"" +
                       root_.string() + "\"))"),
            "(T T NIL NIL T)");
  // An inquiry keyword that is not known raises an error and is not answered with NIL.
  EXPECT_FALSE(lisp::eval_string("(oli::host-inq-file-status \"x\" :colour)", false).ok);
  EXPECT_EQ(test::eval("(oli::host-multi-lang-string \"kro_resources\")"), "\"kro_resources\"");
}

}  // namespace
