// A stored cable record weighed against its solid, by typed input: a record
// whose stored size, profile angle or path (moved or turned as a whole) is
// not what its solid was built from opens named and due for a build, and OK
// builds it before it stores; a value typed in a run never reaches the
// stored record before it is built, whenever the model is saved; and no
// dialog goes on over a model opened while it runs.
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

namespace fs = std::filesystem;
using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
;; Whether the solid is a round section of diameter d swept along a path as
;; long as the stored length (the connectors add nothing).
(defun swept-p (name d)
  (let ((v (host-inq-part-volume (host-pathname-to-obj name)))
        (l (stored-prop name :tot_length)))
    (and (realp l) (< (abs (- v (* pi (/ (* d d) 4) l))) (* 1d-6 v)))))
;; Every stored row moved by dx,dy,dz, or turned a quarter about z through
;; the origin: the path as a whole, its lengths and bends as they were.
(defun move-rows (name dx dy dz)
  (change-rows name (lambda (rows)
                      (dolist (r rows rows)
                        (incf (nth 1 r) dx) (incf (nth 2 r) dy) (incf (nth 3 r) dz)))))
(defun turn-rows (name)
  (change-rows name (lambda (rows)
                      (dolist (r rows rows)
                        (psetf (nth 1 r) (- (nth 2 r)) (nth 2 r) (nth 1 r))))))
(defun drop-stamp (name)
  (let ((d (copy-list (stored-data name))))
    (remf d :built)
    (host-attach-item-attribute (host-pathname-to-obj name) "rigid_cable-data" :attachment :contents
                                :values d)))
(defun first-row (name) (subseq (car (getf (stored-data name) :points)) 1 4))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

class StoredSolid : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str());
    dir_ = fs::temp_directory_path() / ("stored_solid_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    runtime().reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A round cable of size 6 along an L, built by typed input.
  static void build(const std::string& name) {
    build_typed(name);
    ASSERT_EQ(run("(swept-p " + q(name) + " 6)"), "T");
  }
  // Opened again: no word, nothing to build; OK says nothing, marks nothing
  // modified and leaves the record and the solid as they were.
  static void opens_quietly(const std::string& name) {
    open_quietly(name);
    std::string digest =
        run("(list (stored-data " + q(name) + ") (host-inq-part-volume (host-pathname-to-obj " + q(name) + ")))");
    runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
    EXPECT_EQ(run("(list (stored-data " + q(name) + ") (host-inq-part-volume (host-pathname-to-obj " + q(name) + ")))"),
              digest);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

struct Change {
  const char* form;   // changes the record of NAME after its build
  const char* words;  // part of the one message opening shows
  double size;        // the diameter OK builds
  const char* check;  // after OK, a form of NAME that answers T
};

const Change kChanges[] = {
    {"(set-prop NAME :current-shape-params (list :diameter 8 :min_str_dist 30))",
     "its stored size 8 is not the size 6 its solid was built at", 8, "(= (size-of NAME) 8)"},
    {"(move-rows NAME 0 50 0)", "its stored points are not the path its solid was built along", 6,
     "(every #'= (first-row NAME) '(0 50 0))"},
    {"(move-rows NAME 1d-3 0 0)", "its stored points are not the path its solid was built along", 6,
     "(every #'= (first-row NAME) '(1d-3 0 0))"},
    {"(turn-rows NAME)", "its stored points are not the path its solid was built along", 6,
     "(every #'= (subseq (second (getf (stored-data NAME) :points)) 1 4) '(0 200 0))"},
    {"(set-prop NAME :shape_rot 0.5d0)", "its stored angle of the profile", 6,
     "(= (stored-prop NAME :shape_rot) 0.5d0)"},
};

using test::with_name;

// A record changed after its build, in a way no row measure shows (a size,
// a profile angle, the path moved or turned as a whole): opening names it in
// words and makes the cable due for a build; OK builds it, never reporting
// "Modified" over a solid it did not build, and the cable then opens
// without a word.
TEST_F(StoredSolid, ARecordThatIsNotItsSolidsIsNamedAndBuiltAtOk) {
  int n = 0;
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.form);
    std::string name = "/s" + std::to_string(++n);
    build(name);
    step(with_name(c.form, name));
    open_due_for_build(name, c.words);
    if (HasFatalFailure()) return;

    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(swept-p " + q(name) + " " + std::to_string(c.size) + ")"), "T");
    EXPECT_EQ(run(with_name(c.check, name)), "T");
    opens_quietly(name);
    runtime().reset();
  }
}

// A stored cable opened with what its opening says, named again in the part
// field while it stands as opened (the part current, named by the start
// and again): the opening is said once, and the cable stays due for its
// build. Named again after a change, the stored cable is read again: the
// change is replaced, and the opening is said again, once.
TEST_F(StoredSolid, AnOpeningIsSaidOnceWhenTheCableIsNamedAgain) {
  build("/again");
  step("(set-prop \"/again\" :current-shape-params (list :diameter 8 :min_str_dist 30))");
  const std::string words = "its stored size 8 is not the size 6 its solid was built at";
  struct Case {
    const char* what;
    const char* current;  // the part current when the dialog starts
    const char* typed;
    int said;  // how many times the opening is said
    const char* size;
    const char* taking;  // what naming it again says of the change it drops ("" nothing)
  };
  const Case cases[] = {
      {"the part current, named at the start", "/again", "rigid_cable :cable_part \"/again\"", 1, "8", ""},
      {"named twice", "/", "rigid_cable :cable_part \"/again\" :cable_part \"/again\"", 1, "8", ""},
      {"named again after a size typed", "/",
       "rigid_cable :cable_part \"/again\" :cable_dia_vals \"4\" :cable_part \"/again\"", 2, "8",
       "The cable part was taken again, and the changes to /again that were not built were not kept: /again stays "
       "as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    step(std::string("(elan::current_part (host-pathname-to-obj \"") + c.current + "\"))");
    host::message_log().clear();
    runtime().feed(c.typed);
    ASSERT_TRUE(running());
    std::vector<std::string> shown = errors();
    EXPECT_EQ(test::taking_said(shown), c.taking);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.said)) << (shown.empty() ? "no message" : shown.back());
    for (const std::string& said : shown) EXPECT_NE(said.find(words), std::string::npos) << said;
    EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
    EXPECT_EQ(run("(getf (get-cable-var :current-shape-params) :diameter)"), c.size);
    runtime().reset();
  }
}

// A record of an earlier release carries no stamp of its build: it opens
// as before, weighed by its stored length alone, and OK after it says
// nothing.
TEST_F(StoredSolid, ARecordWithoutAStampOpensAsBefore) {
  build("/old");
  step("(drop-stamp \"/old\")");
  ASSERT_EQ(run("(getf (stored-data \"/old\") :built)"), "NIL");
  opens_quietly("/old");
  // Its path changed is still found by its length.
  step("(drop-row \"/old\" 2)");
  root_current();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/old\"");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find("is not the length of its stored points"), std::string::npos);
  runtime().feed("complete");
  EXPECT_EQ(run("(swept-p \"/old\" 6)"), "T");
  opens_quietly("/old");
}

// Values typed in a run reach the stored record only with the build that
// makes them: a model saved while the dialog holds a size not built, a
// connector's angle and a colour changed keeps the built size, with the
// colour that is in the solid already (the cable has no connector to turn);
// cancelled and opened from
// the file, the cable opens without a word and OK changes nothing.
TEST_F(StoredSolid, AModelSavedMidRunHoldsOnlyWhatIsBuilt) {
  build("/s1");
  runtime().feed("rigid_cable :cable_part \"/s1\" :cable_dia_vals \"8\" :conn1_rot 30 :cable_col 255");
  ASSERT_TRUE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(getf (get-cable-var :current-shape-params) :diameter)"), "8");
  std::string saved = file("mid-run.mdl");
  ASSERT_EQ(run("(oli::host-save-model " + q(saved) + ")"), "T");
  EXPECT_EQ(run("(size-of \"/s1\")"), "6");
  // The colour is on the solid's faces; the cable has no connector the
  // angle could turn, so the angle waits for the build.
  EXPECT_EQ(run("(list (stored-prop \"/s1\" :conn1_rot) (stored-prop \"/s1\" :cable_col))"), "(0 255)");
  EXPECT_EQ(run("(get-cable-var :conn1_rot)"), "0.5235987755982988");
  runtime().feed("cancel");
  ASSERT_FALSE(running());

  ASSERT_EQ(run("(oli::host-open-model " + q(saved) + ")"), "T");
  EXPECT_EQ(run("(size-of \"/s1\")"), "6");
  EXPECT_EQ(run("(swept-p \"/s1\" 6)"), "T");
  opens_quietly("/s1");
  EXPECT_EQ(run("(swept-p \"/s1\" 6)"), "T");
  EXPECT_EQ(run("(size-of \"/s1\")"), "6");

  // A caller's write of the size, of that key alone or of the record whole,
  // stores it; the stamp of the build stays, and the cable then opens due
  // for a build of it.
  for (const char* write : {"(kro-attach-cable-data :cable-var :current-shape-params)", "(kro-attach-cable-data)"}) {
    SCOPED_TRACE(write);
    step(std::string("(progn (set-kro-cable-var-part (host-pathname-to-obj \"/s1\")) (set-cable-var "
                     ":current-shape-params (list :diameter 8 :min_str_dist 30)) ") +
         write + " (set-kro-cable-var-part \"\"))");
    EXPECT_EQ(run("(size-of \"/s1\")"), "8");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part \"/s1\"");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors().front().find("its stored size 8 is not the size 6"), std::string::npos) << errors().front();
    runtime().feed("complete");
    EXPECT_EQ(run("(swept-p \"/s1\" 8)"), "T");
    opens_quietly("/s1");
    // Built at 6 again for the next write.
    root_current();
    runtime().feed("rigid_cable :cable_part \"/s1\" :cable_dia_vals \"6\" complete");
    ASSERT_EQ(run("(swept-p \"/s1\" 6)"), "T");
  }
}

// Opening a model file while a dialog runs is refused in words: the dialog
// goes on over the model it started on, its cancel returns to its own
// checkpoint, and the model is as the dialog left it. Every dialog, reached
// as a person reaches it.
TEST_F(StoredSolid, NoDialogGoesOnOverAModelOpenedWhileItRuns) {
  build("/base");
  std::string saved = file("other.mdl");
  ASSERT_EQ(run("(oli::host-save-model " + q(saved) + ")"), "T");
  struct Reach {
    const char* typed;
    const char* dialog;  // the innermost running dialog
  };
  const Reach reaches[] = {
      {"rigid_cable \"/d1\" 0,0,0 100,0,0", "RIGID_CABLE"},
      {"rigid_cable :cable_part \"/base\" pick 200,0,0", "RIGID_CABLE_EDIT_POINT"},
      {"rigid_cable \"/d2\" 0,0,0 rigid_cable_offset_point", "RIGID_CABLE_OFFSET_POINT"},
      {"rigid_cable :cable_part \"/base\" :call_export_points", "RIGID_CABLE_EXPORT_CURVE"},
      {"rigid_cable :cable_part \"/base\" :call_import_points", "RIGID_CABLE_IMPORT_CURVE"},
      {"rigid_cable :cable_part \"/base\" :call_merge_points", "RIGID_CABLE_MERGE_CURVE"},
      {"rigid_cable :cable_part \"/base\" :comp_edit '(:action :add :row nil)", "RIGID_CABLE_EDIT_COMP"},
      {"kro_settings", "KRO_SETTINGS"},
  };
  for (const Reach& r : reaches) {
    SCOPED_TRACE(r.typed);
    root_current();
    host::message_log().clear();
    std::string before = run("(oli::host-model-digest)");
    runtime().feed(r.typed);
    ASSERT_TRUE(running());
    ASSERT_EQ(runtime().running_names().front(), r.dialog);
    std::string during = run("(oli::host-model-digest)");
    host::message_log().clear();
    std::string answer = run("(oli::host-open-model " + q(saved) + ")");
    EXPECT_NE(answer.find("The model was not opened: the dialog"), std::string::npos) << answer;
    EXPECT_NE(answer.find("End it with OK or cancel, then open the model"), std::string::npos) << answer;
    EXPECT_EQ(run("(oli::host-model-digest)"), during);
    ASSERT_TRUE(running());
    EXPECT_EQ(runtime().running_names().front(), r.dialog);
    // Cancel, as often as dialogs run, returns to the model as it was.
    for (int i = 0; i < 4 && running(); ++i) runtime().feed("cancel");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(oli::host-model-digest)"), before);
    // Once no dialog runs, the file opens.
    EXPECT_EQ(run("(oli::host-open-model " + q(saved) + ")"), "T");
  }
}

}  // namespace
