// What others do to a cable while its dialog runs, by typed input and typed
// Lisp: a caller's write of the cable's data stores only what is in the
// solid already, an OK whose record the check refuses keeps the dialog
// going with the model as it was, and a cable part, a member of a cable
// built as an assembly or a reference cable deleted under the dialog is
// named in words, never in a host function's.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

std::string q(const std::string& s) { return "\"" + s + "\""; }

constexpr const char* kHelpers = R"LISP(
;; A caller's write of one key, as a customization makes it mid-run.
(defun write-key (key) (kro-attach-cable-data :cable-var key))
)LISP";

class MidrunChanges : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
  static std::string digest() { return run("(oli::host-model-digest)"); }
  // Opened again: no word, nothing to build; OK says nothing, marks nothing
  // modified and leaves the record and the members as they were.
  static void opens_quietly(const std::string& name) {
    opens_and_oks_quietly(name, "(list (stored-data " + q(name) + ") (members " + q(name) + "))");
  }
};

// A round cable of size 6 along an L with a connector at each end and a
// clip, typed; method :assy or :part.
std::string with_items(const std::string& name, const char* method) {
  return "rigid_cable " + q(name) + " 0,0,0 200,0,0 200,200,0 :build_method " + method +
         " :conn1 \"plug\" :conn2 \"plug\" :comp_edit '(:action :add :row nil) :comp_name \"clip\" "
         ":comp_dist_type :distance :comp_distance 50 :accept";
}

// A caller's write of one key during a run stores it only where the value
// is in the solid already (a colour, a connector's angle, a text the solid
// does not show) or is what the record holds: a size typed and not built,
// in any of its keys, is refused in words, and the saved record stays the
// solid's. A key the record does not describe is refused, named.
TEST_F(MidrunChanges, ACallersWriteDuringARunStoresOnlyWhatIsBuilt) {
  build_typed("/s");
  struct Case {
    const char* key;
    const char* words;  // part of the refusal; "" when the write is stored
    const char* check;  // answers T afterwards
  };
  const Case cases[] = {
      {":cable_dia", "The cable's size text is not stored while the cable dialog runs: it is not built yet",
       "(equal (stored-prop \"/s\" :cable_dia) \"6\")"},
      {":current-shape-params", "The cable's size is not stored while the cable dialog runs",
       "(eql (size-of \"/s\") 6)"},
      {":no-such-var", "Nothing is stored: the cable has no value named no-such-var",
       "(not (member :no-such-var (getf (stored-data \"/s\") :prop_list)))"},
      {":cable_col", "", "(eql (stored-prop \"/s\" :cable_col) 255)"},
      {":part_rev", "", "(equal (stored-prop \"/s\" :part_rev) \"C\")"},
      // The size written as it is stored changes nothing and is taken.
      {":shape-uid", "", "(equal (stored-prop \"/s\" :shape-uid) \"Round\")"},
  };
  root_current();
  runtime().feed("rigid_cable :cable_part \"/s\" :cable_dia_vals \"8\" :cable_col 255 :part_rev \"C\"");
  ASSERT_TRUE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    host::message_log().clear();
    std::string answer = run(std::string("(write-key ") + c.key + ")");
    if (c.words[0] == '\0') {
      EXPECT_TRUE(errors().empty()) << errors().front();
    } else {
      EXPECT_EQ(answer, "NIL");
      ASSERT_EQ(errors().size(), 1u);
      EXPECT_NE(errors().front().find(c.words), std::string::npos) << errors().front();
    }
    EXPECT_EQ(run(c.check), "T");
  }
  // The whole state, written by a caller while a size is not built, is
  // refused too.
  host::message_log().clear();
  EXPECT_EQ(run("(kro-attach-cable-data)"), "NIL");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find("changes not built yet"), std::string::npos) << errors().front();
  EXPECT_EQ(run("(size-of \"/s\")"), "6");
  // Once built, the size is the record's.
  runtime().feed(":build_cbl");
  EXPECT_EQ(run("(size-of \"/s\")"), "8");
  runtime().feed("complete");
  EXPECT_FALSE(running());
  // Out of any run a caller's write is weighed by the record's rule alone
  // (the stamp of the build tells a size from the solid at opening): a
  // cable given no bend radius stores none, as a point entered without one
  // does; an unknown key is refused.
  auto out_of_run = [](const std::string& forms) {
    return run("(progn (set-kro-cable-var-part (host-pathname-to-obj \"/s\")) (prog1 (progn " + forms +
               ") (set-kro-cable-var-part \"\")))");
  };
  host::message_log().clear();
  EXPECT_NE(out_of_run("(set-cable-var :bend_rad nil) (write-key :bend_rad)"), "NIL");
  EXPECT_EQ(run("(stored-prop \"/s\" :bend_rad)"), "NIL");
  EXPECT_NE(out_of_run("(set-cable-var :bend_rad 45) (write-key :bend_rad)"), "NIL");
  EXPECT_EQ(run("(stored-prop \"/s\" :bend_rad)"), "45");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(out_of_run("(write-key :no-such-var)"), "NIL");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find("no value named no-such-var"), std::string::npos);
}

// kro-build-rigid-cable typed while the dialog runs builds the cable the
// dialog holds. An argument naming another value (each keyword, and each
// key of the shape and connector data) is refused in one message naming the
// dialog's value and the one given as a person types them in the session's
// units (a choice in the dialog's words, an angle with its unit, no
// connector as none); nothing is built and the dialog holds what it held. A call naming the dialog's values, or none,
// builds as Build does: the dialog shows the cable built, and OK stores the solid's record without a word.
TEST_F(MidrunChanges, ACallersBuildDuringARunBuildsWhatTheDialogHolds) {
  struct Case {
    const char* args;
    const char* words;
    const char* setup = "";  // typed Lisp before the call, and after it
    const char* undo = "";
  };
  const Case cases[] = {
      {"\"/s\" :shape-params '(:bend-rad 50)", "the bend radius is 30 mm, not 50 mm"},
      // A corner that keeps a radius of its own is bent at that one.
      {"\"/s\" :shape-params '(:bend-rad 30)", "point 2 is bent at 45 mm, not at 30 mm",
       "(progn (set-cable-var :multi-bend t) (kro-write-to-ltab 1 :rad 45))",
       "(progn (kro-write-to-ltab 1 :rad 30) (set-cable-var :multi-bend nil))"},
      {"\"/s\" :shape-params '(:uid \"Flat\")", "the shape is \"Round\", not \"Flat\""},
      {"\"/s\" :shape-params '(:params (:diameter 8))", "the size is 6, not 8"},
      {"\"/s\" :shape-params (list :angle (/ pi 2))", "the angle of the profile is 0 deg, not 90 deg"},
      {"\"/s\" :shape-params '(:material \"PVC\")", "the material is none, not \"PVC\""},
      {"\"/s\" :conn1-data '(:name \"plug\")", "the cable has no connector 1, not \"plug\""},
      {"\"/s\" :conn1-data '(:name \"0000-0000\")", "connector 1 is \"plug\", not no connector",
       "(set-cable-var :conn1 \"plug\")", "(set-cable-var :conn1 \"0000-0000\")"},
      {"\"/s\" :conn2-data '(:color 255)", "the colour of connector 2 is 255,206,0, not 0,0,255"},
      {"\"/s\" :conn2-data (list :rot-angle (/ pi 2))", "the angle of connector 2 is 0 deg, not 90 deg"},
      {"\"/s\" :conn2-data (list :rot-angle (/ pi 2))", "the angle of connector 2 is 0 rad, not 1.5707963268 rad",
       "(host-set-user-units :angle :rad)", "(host-set-user-units :angle :deg)"},
      {"\"/s\" :cable-color 255", "the cable colour is 204,204,204, not 0,0,255"},
      {"\"/s\" :build-method :assy", "the build method is AsPart, not AsAssy"},
      {"\"/s\" :build-method :sideways", "the build method is AsPart, not :sideways"},
      {"\"/s\" :comp-list '((:component \"clip\" :dist_type :percentage :dist_perc 50 :from_end :start))",
       "the number of components is 0, not 1"},
      // The value given is named as typed in the call (mm), with the field's.
      {"\"/s\" :shape-params '(:bend-rad 30.01)",
       "the bend radius is 30 mm (1.1811023622 in), not 30.01 mm (1.181496063 in)",
       "(host-set-user-units :length :inch)", "(host-set-user-units :length :mm)"},
      // The dialog's size by its key with another value of a column names that column.
      {"\"/s\" :shape-params '(:params (:diameter 6 :min_str_dist 99))",
       "the size's \"Min. straight\" is 30 mm, not 99 mm"},
      {"\"/s\" :shape-params '(:params (:diameter 6 :min_str_dist 99))",
       "the size's \"Min. straight\" is 30 mm (1.1811023622 in), not 99 mm (3.8976377953 in)",
       "(host-set-user-units :length :inch)", "(host-set-user-units :length :mm)"},
      // The size as the size field shows it, and in inches the call's mm after it.
      {"\"/s\" :shape-params '(:params (:diameter 8))", "the size is 0.2362204724 (6 mm), not 0.3149606299 (8 mm)",
       "(host-set-user-units :length :inch)", "(host-set-user-units :length :mm)"},
      {"\"/s\" :shape-params '(:uid \"Flat\" :params (:width 20 :height 2))",
       "the shape is \"Round\", not \"Flat\"; the size is 6, not 20 2"},
      {"\"/s\" :part-number \"P-1\"", "the part number is none, not \"P-1\""},
      {"\"/s\" :builder :someone", "the builder is :kro, not :someone"},
      {"\"/t\"", "the cable it holds is /s, not /t"},
      {"\"/s\" :wire-feedback \"/\"", "it builds along its own path preview, not along /"},
  };
  // A dialog with no cable named yet asks for one, whatever the call names.
  root_current();
  runtime().feed("rigid_cable");
  EXPECT_EQ(run("(kro-build-rigid-cable \"/s\")"), "NIL");
  EXPECT_EQ(errors(), std::vector<std::string>{"Select the cable's part, or enter a name for a new cable, first"});
  runtime().feed("cancel");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/s\" 0,0,0 200,0,0 200,200,0");
  ASSERT_TRUE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  const std::string before = digest();
  // With the component dialog open over it, the dialog builds nothing.
  runtime().feed(":comp_edit '(:action :add :row nil)");
  EXPECT_EQ(run("(kro-build-rigid-cable \"/s\")"), "NIL");
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable is not built: the cable dialog runs with another dialog over "
                                               "it: end that dialog first, then build"});
  runtime().feed("cancel");
  EXPECT_EQ(run("(oli::host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
  EXPECT_EQ(digest(), before);
  const char* held =
      "(list (get-cable-var :bend_rad) (get-cable-var :current-shape-params) (get-cable-var :need_build)"
      " (get-cable-var :cable_dia))";
  const std::string held_before = run(held);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    if (*c.setup) step(c.setup);
    host::message_log().clear();
    EXPECT_EQ(run(std::string("(kro-build-rigid-cable ") + c.args + ")"), "NIL");
    if (*c.undo) step(c.undo);
    ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
    // One sentence: the clause reads on from the head.
    EXPECT_EQ(errors().front(),
              std::string("The cable is not built: the cable dialog runs, and a build while it runs builds the cable "
                          "it holds: ") +
                  c.words + ". Change the value in the dialog; then Build or OK builds the cable");
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(run(held), held_before);
    ASSERT_TRUE(running());
  }
  // A value a last digit's rounding apart from the dialog's is the dialog's:
  // 30 degrees typed, pi/6 given, build.
  runtime().feed(":shape_rot 30");
  host::message_log().clear();
  EXPECT_NE(run("(kro-build-rigid-cable \"/s\" :shape-params (list :angle (/ pi 6)))"), "NIL");
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed(":shape_rot 0");
  // The dialog's own values, given or not, build its cable.
  host::message_log().clear();
  EXPECT_NE(run("(kro-build-rigid-cable \"/s\" :build-method :part :wire-feedback (get-kro-var-wire-feedback)"
                " :shape-params '(:uid \"Round\" :params (:diameter 6) :bend-rad 30))"),
            "NIL");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(list (get-cable-var :need_build) (round-volume-p \"/s\" 6 200))"), "(NIL T)");
  EXPECT_NE(run("(kro-build-rigid-cable (host-pathname-to-obj \"/s\"))"), "NIL");
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(list (size-of \"/s\") (stored-prop \"/s\" :bend_rad) (round-volume-p \"/s\" 6 200))"), "(6 30 T)");
  root_current();
  runtime().feed("rigid_cable :cable_part \"/s\"");
  EXPECT_TRUE(errors().empty()) << errors().front();
  // With a component held, the components given are compared as the build
  // places them: keys left out completed as it completes them, numbers by
  // value, the distance its type does not name not read.
  runtime().feed(
      ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance "
      ":comp_distance 50 :accept");
  ASSERT_TRUE(errors().empty()) << errors().front();
  const std::string with_clip = digest();
  struct CompCase {
    const char* entry;
    const char* words;  // empty: the dialog's components, built
    bool inch = false;  // lengths typed in inches
    // The dialog's components, when set by typed Lisp before the call, and
    // the build's warning about them.
    const char* held = "";
    const char* warning = "";
  };
  const CompCase comp_cases[] = {
      {"(:component \"clip\" :dist_len 60 :dist_type :distance :from_end :start)",
       "the distance of component 1 is 50 mm, not 60 mm"},
      {"(:component \"clip\" :dist_len 60 :dist_type :distance :from_end :start)",
       "the distance of component 1 is 50 mm (1.968503937 in), not 60 mm (2.3622047244 in)", true},
      {"(:component \"clip\" :dist_len 50 :dist_type :distance :from_end :end)",
       "component 1 is measured from the start, not from the end"},
      {"(:component \"clip\" :dist_perc 25 :dist_type :percentage :from_end :start)",
       "the kind of distance of component 1 is distance, not percentage"},
      // An entry the build would skip is named as skipped, with what it lacks.
      {"(:component \"clip\" :dist_len 50 :from_end :start)",
       "component 1 is placed at 50 mm from the start, not skipped (it is given no kind of distance)"},
      {"(:component \"clip\" :dist_len 50 :dist_type :distance)",
       "component 1 is placed at 50 mm (1.968503937 in) from the start, not skipped (it is given no end to measure "
       "from)",
       true},
      {"(:component \"clip\" :dist_perc 50 :dist_type :distance :from_end :start)",
       "component 1 is placed at 50 mm from the start, not skipped (it is given no distance)"},
      {"(:component \"tie\" :dist_len 50 :dist_type :distance :from_end :start)",
       "component 1 is \"clip\", not \"tie\""},
      {"(:component \"clip\" :dist_len 50 :dist_type :distance :from_end :start :color 255)",
       "the colour of component 1 is 0,255,0, not 0,0,255"},
      {"(:component \"clip\" :dist_len 50 :dist_type :distance :from_end :start :rot_angle 1)",
       "the angle of component 1 is 0 deg, not 57.2957795131 deg"},
      {"(:component \"clip\" :dist_len 50 :dist_type :distance :from_end :start) (:component \"clip\")",
       "the number of components is 1, not 2"},
      // Skipped for a value out of its range, as the build skips it.
      {"(:component \"clip\" :dist_perc 150 :dist_type :percentage :from_end :start)",
       "component 1 is placed at 50 mm from the start, not skipped (its percentage cannot be taken: 150 is not a "
       "percentage from 0 to 100)"},
      {"(:component \"clip\" :dist_len 50 :dist_type :distance :from_end :start)", ""},
      {"(:component \"clip\" :dist_len 50.0 :dist_perc 99 :dist_type :distance :from_end :start :rot_angle 0"
       " :color ,*kro-comp-color*)",
       ""},
      // Left out, the colour and the turn are the ones the build gives.
      {"(:component \"clip\" :dist_len 50 :dist_type :distance :from_end :start :color nil :rot_angle nil)", ""},
      // The dialog's entry and the call's both skipped: the build places
      // nothing, tells it, and stores the cable with the dialog's entry at
      // its number (last: the dialog holds that entry after it).
      {"(:component \"clip\" :dist_len 70 :from_end :start)", "", false,
       "(:component \"clip\" :dist_len 50 :from_end :start)",
       "The component 1 (clip) is not placed, as its kind of distance cannot be taken: it is missing; the cable "
       "keeps its entry at its number"},
      {"(:component \"clip\" :dist_perc 120 :dist_type :percentage :from_end :start)", "", false,
       "(:component \"clip\" :dist_perc 150 :dist_type :percentage :from_end :start)",
       "The component 1 (clip) is not placed, as its percentage cannot be taken: 150 is not a percentage from 0 "
       "to 100; the cable keeps its entry at its number"},
  };
  for (const CompCase& c : comp_cases) {
    SCOPED_TRACE(c.entry);
    if (c.inch) step("(host-set-user-units :length :inch)");
    // The dialog's list alone holds them: its table, which the dialog
    // keeps as the list, is emptied, so no row stands for an earlier list.
    if (*c.held)
      step(std::string("(set-cable-var :comp-list '(") + c.held +
           ")) (kro-remove-ltab-row :all :table *kro-comps-table*)");
    host::message_log().clear();
    std::string built = run(std::string("(kro-build-rigid-cable \"/s\" :comp-list `(") + c.entry + "))");
    if (c.inch) step("(host-set-user-units :length :mm)");
    if (!*c.words) {
      EXPECT_NE(built, "NIL");
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(warnings(), *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
      EXPECT_EQ(run("(get-cable-var :need_build)"), "NIL");
      continue;
    }
    EXPECT_EQ(built, "NIL");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors().front().find(c.words), std::string::npos) << errors().front();
    EXPECT_EQ(digest(), with_clip);
  }
  // What the last build stored opens without a word, and its OK says nothing;
  // the entry holds the colour the build gives an entry given none.
  const char* kept = "((:COMPONENT \"clip\" :DIST_PERC 150 :DIST_TYPE :PERCENTAGE :FROM_END :START :COLOR 65280))";
  EXPECT_EQ(run("(get-cable-var :comp-list)"), kept);
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(stored-prop \"/s\" :comp-list)"), kept);
  opens_quietly("/s");
  EXPECT_TRUE(warnings().empty()) << warnings().front();
}

// An OK or Build whose record the check refuses (a value a caller left in
// the cable state) is a message: the dialog goes on, nothing is built or
// stored; the value mended, OK stores the cable.
TEST_F(MidrunChanges, ARefusedRecordWriteKeepsTheDialogAndTheModel) {
  build_typed("/s");
  for (const char* typed : {"", " :cable_dia_vals \"8\""}) {
    for (const char* ending : {"complete", ":build_cbl"}) {
      SCOPED_TRACE(std::string(typed) + " " + ending);
      root_current();
      runtime().feed(std::string("rigid_cable :cable_part \"/s\"") + typed);
      ASSERT_TRUE(running());
      std::string before = digest();
      step("(set-cable-var :creator 5)");
      host::message_log().clear();
      runtime().feed(ending);
      ASSERT_TRUE(running());
      ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
      EXPECT_NE(errors().front().find("The cable's creator is refused and not stored: 5 is not a text"),
                std::string::npos)
          << errors().front();
      EXPECT_EQ(digest(), before);
      EXPECT_EQ(run("(size-of \"/s\")"), "6");
      runtime().feed("cancel");
      ASSERT_FALSE(running());
    }
  }
  // Mended, the same OK builds and stores.
  root_current();
  runtime().feed("rigid_cable :cable_part \"/s\" :cable_dia_vals \"8\"");
  step("(set-cable-var :creator 5)");
  runtime().feed("complete");
  ASSERT_TRUE(running());
  step("(set-cable-var :creator \"me\")");
  host::message_log().clear();
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(list (size-of \"/s\") (stored-prop \"/s\" :creator))"), "(8 \"me\")");
}

// The cable part deleted under the running dialog: whatever is typed next
// (OK, Build, a point, a size, a colour, a connector's angle) is not
// carried out, and the dialog says so in words and goes on as a new cable
// of the same name; Build or OK then builds it anew. Cancel puts the model
// back as it was before the dialog.
TEST_F(MidrunChanges, ACablePartDeletedUnderTheDialogIsNamedInWords) {
  const char* typed[] = {"complete",       ":build_cbl",    "300,200,0",   ":cable_dia_vals \"8\"",
                         ":cable_col 255", ":conn1_rot 30", ":bend_rad 40"};
  build_typed("/s");
  std::string volume = run("(volume \"/s\")");
  for (const char* t : typed) {
    SCOPED_TRACE(t);
    root_current();
    runtime().feed("rigid_cable :cable_part \"/s\"");
    ASSERT_TRUE(running());
    step("(oli::delete_3d \"/s\")");
    std::string after_delete = digest();
    host::message_log().clear();
    runtime().feed(t);
    ASSERT_TRUE(running()) << (errors().empty() ? "no message" : errors().back());
    ASSERT_EQ(errors().size(), 1u) << errors().back();
    EXPECT_NE(errors().front().find("The cable part /s no longer exists: it was deleted while the dialog ran"),
              std::string::npos)
        << errors().front();
    EXPECT_EQ(digest(), after_delete);
    host::message_log().clear();
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(volume \"/s\")"), volume);
    // Built anew, it opens without a word.
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part \"/s\"");
    EXPECT_TRUE(errors().empty()) << errors().front();
    runtime().feed("cancel");
  }
  // Cancel after the deletion returns to the model the dialog started on.
  root_current();
  std::string before = digest();
  runtime().feed("rigid_cable :cable_part \"/s\"");
  step("(oli::delete_3d \"/s\")");
  host::message_log().clear();
  runtime().feed("cancel");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(digest(), before);
}

// A reference cable deleted while it is compared is let go in words; the
// dialog goes on and its OK stores the cable.
TEST_F(MidrunChanges, AReferenceCableDeletedUnderTheDialogIsLetGo) {
  build_typed("/s");
  build_typed("/r");
  root_current();
  runtime().feed("rigid_cable :cable_part \"/s\" :ref_cable \"/r\"");
  ASSERT_TRUE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  step("(oli::delete_3d \"/r\")");
  host::message_log().clear();
  runtime().feed(":bend_rad 40");
  ASSERT_TRUE(running());
  ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().front() + " / " + errors().back());
  EXPECT_NE(errors().front().find("The reference cable no longer exists"), std::string::npos) << errors().front();
  host::message_log().clear();
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(= (stored-prop \"/s\" :bend_rad) 40)"), "T");
}

// A member of a cable built as an assembly (its cable solid, a connector, a
// component) deleted under the running dialog: whatever is typed next is not
// carried out, the member is named in words, and the cable is due for a
// build; Build or OK makes the member anew, and the cable opens again without
// a word. Cancel puts the model back as it was before the dialog, the member
// included.
TEST_F(MidrunChanges, AMemberOfAnAssemblyCableDeletedUnderTheDialogIsNamedInWords) {
  struct Member {
    const char* type;
    const char* words;
  };
  const Member members[] = {
      {":cable", "cable solid"}, {":conn1", "connector 1"}, {":conn2", "connector 2"}, {":comp1", "component 1"}};
  const char* typed[] = {"complete", ":build_cbl", ":conn1_rot 90", ":conn2_rot 90"};
  root_current();
  runtime().feed(with_items("/a", ":assy") + " complete");
  ASSERT_FALSE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  const std::string built = run("(members \"/a\")");
  ASSERT_EQ(run("(mapcar #'car (members \"/a\"))"), "(:CABLE :COMP1 :CONN1 :CONN2)");
  for (const Member& m : members) {
    const std::string member = std::string("(member-of \"/a\" ") + m.type + ")";
    // Cancel after the deletion: the model the dialog started on.
    {
      SCOPED_TRACE(std::string(m.type) + " cancel");
      root_current();
      std::string before = digest();
      runtime().feed("rigid_cable :cable_part \"/a\"");
      step("(oli::delete_3d " + member + ")");
      runtime().feed(":conn1_rot 90");
      host::message_log().clear();
      runtime().feed("cancel");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(digest(), before);
      EXPECT_EQ(run("(members \"/a\")"), built);
    }
    for (const char* t : typed) {
      SCOPED_TRACE(std::string(m.type) + " " + t);
      root_current();
      runtime().feed("rigid_cable :cable_part \"/a\"");
      ASSERT_TRUE(running());
      const std::string path = run("(host-inq-obj-pathname " + member + ")");
      step("(oli::delete_3d " + member + ")");
      std::string after_delete = digest();
      host::message_log().clear();
      runtime().feed(t);
      ASSERT_TRUE(running()) << (errors().empty() ? "no message" : errors().back());
      ASSERT_EQ(errors().size(), 1u) << errors().back();
      const std::string said = std::string("The ") + m.words + " part " + path.substr(1, path.size() - 2) +
                               " of the cable /a no longer exists: it was deleted while the dialog ran, so that "
                               "input was not carried out";
      EXPECT_NE(errors().front().find(said), std::string::npos) << errors().front();
      EXPECT_EQ(digest(), after_delete);
      EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
      // Named once: the next input is taken.
      host::message_log().clear();
      runtime().feed(std::string(t) == ":build_cbl" ? ":build_cbl complete" : "complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(members \"/a\")"), built);
      EXPECT_EQ(run("(list (stored-prop \"/a\" :conn1_rot) (stored-prop \"/a\" :conn2_rot))"), "(0 0)");
      opens_quietly("/a");
    }
  }
  // Two members at once are named in one message.
  root_current();
  runtime().feed("rigid_cable :cable_part \"/a\"");
  step("(oli::delete_3d (member-of \"/a\" :conn1)) (oli::delete_3d (member-of \"/a\" :comp1))");
  host::message_log().clear();
  runtime().feed(":cable_col 255");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find(" and the component 1 part "), std::string::npos) << errors().front();
  EXPECT_NE(errors().front().find("no longer exist: they were deleted"), std::string::npos) << errors().front();
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(members \"/a\")"), built);
  // A build that fails returns the model to where it began: the members are
  // there, and nothing is named.
  root_current();
  runtime().feed("rigid_cable :cable_part \"/a\" :bend_rad 500 :build_cbl");
  host::message_log().clear();
  runtime().feed(":bend_rad 30");
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(members \"/a\")"), built);
}

// A connector's angle typed for a cable whose connector is there turns it,
// built as an assembly or as a part, without a word: the cable sits as one
// built at that angle, and opens again without a word.
TEST_F(MidrunChanges, AConnectorAngleTurnsTheConnectorThatIsThere) {
  for (const char* method : {":assy", ":part"}) {
    SCOPED_TRACE(method);
    root_current();
    runtime().feed(with_items("/t", method) + " complete");
    root_current();
    runtime().feed(with_items("/o", method) + " :conn1_rot 90 complete");
    ASSERT_TRUE(errors().empty()) << errors().front();
    // A connector of an assembly is a part of its own, turned as a whole.
    if (std::string(method) == ":assy") {
      EXPECT_NE(run("(members \"/t\")"), run("(members \"/o\")"));
    }
    root_current();
    runtime().feed("rigid_cable :cable_part \"/t\" :conn1_rot 90");
    EXPECT_TRUE(errors().empty()) << errors().front();
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(equal (stored-prop \"/t\" :conn1_rot) (stored-prop \"/o\" :conn1_rot))"), "T");
    EXPECT_EQ(run("(members \"/t\")"), run("(members \"/o\")"));
    opens_quietly("/t");
    step("(oli::delete_3d \"/t\") (oli::delete_3d \"/o\")");
  }
}

}  // namespace
