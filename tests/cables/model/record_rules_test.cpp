// One rule per value of the stored cable record, shared by every writer and
// its reader. First the round trip at every kind of site (a shape with and
// without bend radii, round and flat): what the build writes opens without a
// word, and OK with no change says nothing and changes nothing. Then a table
// of every key of the record against each writer of it (a field typed, a
// points table writer, a caller's kro-attach-cable-data, the build), with
// the rule the writer meets: a value the record refuses is refused at the
// write, in words, and is not kept; a value the record takes, the writer
// takes.
#include <set>
#include <string>
#include <vector>

#include "cables/model/stored_record.h"
#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using cables::stored_record::OnWrong;
using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun table-now () (list (kro-num-table-rows) (create-points-rad-list)))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

class RecordRules : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load((std::string(test::kStoredRecordHelpers) + test::kShapesWithoutBendRadii + kHelpers).c_str());
  }
  void TearDown() override { runtime().reset(); }
  static void expect_no_modified() {
    for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
  }
};

struct Site {
  const char* shape;        // the default shape
  int row;                  // its default size row
  const char* path;         // the points typed
  const char* bend_radius;  // what the build stores for :bend_rad
  const char* row_radii;    // what the build stores for the rows' radii
};

// Without a bend radius a corner cannot be bent: those cables run straight.
const Site kSites[] = {
    {"Round", 1, "0,0,0 200,0,0 200,200,0", "30", "(30 30 30)"},  // round, with bend radii
    {"Flat", 0, "0,0,0 200,0,0 200,200,0", "10", "(10 10 10)"},   // flat, with bend radii
    {"Plain", 0, "0,0,0 200,0,0", "NIL", "(NIL NIL)"},            // round, without bend radii
    {"Strip", 0, "0,0,0 200,0,0", "NIL", "(NIL NIL)"},            // flat, without bend radii
};

// Build, open, OK, open, OK at every kind of site: no message, no
// "Modified", the record and the model as built. A point entered without
// a radius (a shape without bend radii) is stored without one.
TEST_F(RecordRules, ABuiltCableOpensInSilenceAndOkChangesNothingAtEverySite) {
  int n = 0;
  for (const Site& site : kSites) {
    SCOPED_TRACE(site.shape);
    std::string name = "/r" + std::to_string(n++);
    step("(kro-set-default-shape " + q(site.shape) + " " + std::to_string(site.row) + ")");
    build_typed(name, site.path);
    if (HasFatalFailure()) {
      runtime().reset();
      continue;
    }
    EXPECT_EQ(run("(stored-prop " + q(name) + " :shape-uid)"), q(site.shape));
    EXPECT_EQ(run("(stored-prop " + q(name) + " :bend_rad)"), site.bend_radius);
    EXPECT_EQ(run("(row-radii " + q(name) + ")"), site.row_radii);
    std::string record = run("(stored-data " + q(name) + ")");
    std::string digest = run("(host-model-digest)");
    for (int round = 0; round < 2; ++round) {
      open_quietly(name);
      runtime().feed("complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      expect_no_modified();
      EXPECT_EQ(run("(stored-data " + q(name) + ")"), record);
      EXPECT_EQ(run("(host-model-digest)"), digest);
      root_current();
      host::message_log().clear();
    }
    runtime().reset();
  }
}

// What a writer does with a value.
enum class Rule {
  refused,    // refused in words (or, for a caller's call, signalled), the value not kept
  taken,      // taken as it is
  completed,  // taken, completed as the record completes it
};

struct WriterCase {
  const char* key;     // the record's key the writer writes
  const char* writer;  // "field", "table", "caller", "build"
  const char* form;    // the write: typed input (field) or a form, the dialog running on the built "/w"
  Rule rule;
  const char* words;  // refused: part of the message ("" for a signalled refusal)
  const char* check;  // a form answering T once the write is done
};

// The dialog runs on the built round cable "/w" (size 6, bend radius 30, the
// L's three points); a table writer's refusal leaves the table as it was.
const WriterCase kWriterCases[] = {
    // The path: every points table writer judges a row as the record does.
    {"POINTS", "table", "(kro-write-to-ltab 0 :seg_type :spline-arc)", Rule::refused,
     "point starts the path and ends no segment: the row was not changed",
     "(eq (kro-read-from-ltab 0 :seg_type) :line)"},
    {"POINTS", "table", "(kro-write-to-ltab 0 :seg_type :line)", Rule::taken, "",
     "(eq (kro-read-from-ltab 0 :seg_type) :line)"},
    {"POINTS", "table", "(kro-write-subpoints-to-ltab 0 (list (pt 0 0 0)))", Rule::refused,
     "point starts the path and ends no segment: the row was not changed", "(null (kro-read-subpoints-from-ltab 0))"},
    {"POINTS", "table", "(kro-write-to-ltab 1 :seg_type :circular-arc)", Rule::refused,
     "ends an arc without its middle point", "(eq (kro-read-from-ltab 1 :seg_type) :line)"},
    {"POINTS", "table",
     "(kro-insert-points-table-row :position :top :x 0 :y 0 :z 0 :rad 30 :sub-points (list (pt 0 0 0)) "
     ":seg-type :spline-arc)",
     Rule::refused, "", "(= (kro-num-table-rows) 3)"},
    {"POINTS", "table",
     "(kro-change-points-table-contents :contents '((0 0 0 0 30 nil 0 0 0 nil nil :spline-arc) "
     "(0 200 0 0 30 nil 0 0 0 nil nil :line)))",
     Rule::refused, "", "(= (kro-num-table-rows) 3)"},
    {"POINTS", "table", "(kro-write-to-ltab 1 :rad -5)", Rule::refused, "The bend radius is below 0",
     "(= (kro-read-from-ltab 1 :rad) 30)"},
    {"POINTS", "table", "(kro-write-to-ltab 1 :rad 0.0005)", Rule::refused,
     "the narrowest section a cable is drawn with", "(= (kro-read-from-ltab 1 :rad) 30)"},
    {"POINTS", "table", "(kro-write-to-ltab 1 :rad nil)", Rule::refused,
     "The bend radius of point 2 must be a number: the cell is empty", "(= (kro-read-from-ltab 1 :rad) 30)"},
    {"POINTS", "table", "(kro-write-to-ltab 1 :rad 45)", Rule::taken, "", "(= (kro-read-from-ltab 1 :rad) 45)"},
    {"POINTS", "table", "(kro-insert-points-table-row :position :bottom :x 200 :y 300 :z 0 :rad nil)", Rule::completed,
     "", "(= (kro-read-from-ltab 3 :rad) 30)"},
    {"POINTS", "table",
     "(kro-change-points-table-contents :contents '((0 0 0 0 nil nil 0 0 0 nil nil :line) "
     "(0 200 0 0 nil nil 0 0 0 nil nil :line)))",
     Rule::completed, "", "(equal (list (kro-read-from-ltab 0 :rad) (kro-read-from-ltab 1 :rad)) '(30 30))"},
    // A spline's end row removed from under the first point: the new first
    // row is a straight start, as its reader takes it.
    {"POINTS", "table",
     "(progn (kro-write-subpoints-to-ltab 1 (list (pt 100 50 0) (pt 200 0 0))) (kro-remove-ltab-row 0))",
     Rule::completed, "", "(eq (kro-read-from-ltab 0 :seg_type) :line)"},
    // The bend radius: the field, the points table and the record share one rule.
    {"BEND_RAD", "field", ":bend_rad -5", Rule::refused, "The bend radius is below 0",
     "(= (get-cable-var :bend_rad) 30)"},
    {"BEND_RAD", "field", ":bend_rad 0.0005", Rule::refused, "the narrowest section a cable is drawn with",
     "(= (get-cable-var :bend_rad) 30)"},
    // During the run a caller's write stores no value the solid was not
    // built with: the bend radius waits for Build or OK (taken out of a
    // run: midrun_changes_test).
    {"BEND_RAD", "caller", "(progn (set-cable-var :bend_rad nil) (kro-attach-cable-data :cable-var :bend_rad))",
     Rule::refused, "The cable's bend radius is not stored while the cable dialog runs",
     "(eql (stored-prop \"/w\" :bend_rad) 30)"},
    {"BEND_RAD", "caller", "(progn (set-cable-var :bend_rad 45) (kro-attach-cable-data :cable-var :bend_rad))",
     Rule::refused, "The cable's bend radius is not stored while the cable dialog runs",
     "(eql (stored-prop \"/w\" :bend_rad) 30)"},
    // The size: a caller's write of a size the shape cannot draw is refused.
    {"CURRENT-SHAPE-PARAMS", "caller",
     "(progn (set-cable-var :current-shape-params '(:diameter 0 :min_str_dist 30)) "
     "(kro-attach-cable-data :cable-var :current-shape-params))",
     Rule::refused, "The cable's size is refused and not stored",
     "(equal (stored-prop \"/w\" :current-shape-params) '(:diameter 6 :min_str_dist 30))"},
    // The whole state at OK: a wrong value a caller left in the state is
    // refused before anything is written.
    {"CONN2", "caller", "(progn (set-cable-var :conn2 5) (kro-attach-cable-data :cable-var :prop_list))", Rule::refused,
     "The cable's connector 2 is refused and not stored: 5 is not a text",
     "(equal (stored-prop \"/w\" :conn2) \"0000-0000\")"},
    {"CONN1_ROT", "field", ":conn1_rot 100000000", Rule::refused, "is beyond what a cable keeps",
     "(eql (get-cable-var :conn1_rot) 0)"},
};

bool is_form(const char* s) { return s[0] == '('; }

// Each writer against the rule of the key it writes, on the running dialog
// of a built cable; the built cable's record is the record check's.
TEST_F(RecordRules, EveryWriterOfAKeyMeetsTheRecordsRule) {
  step("(kro-set-default-shape \"Round\" 1)");
  build_typed("/w");
  for (const WriterCase& c : kWriterCases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.writer + " " + c.form);
    runtime().reset();
    open_quietly("/w");
    std::string table = run("(table-now)");
    host::message_log().clear();
    std::string answer;
    if (is_form(c.form))
      answer = run("(handler-case " + std::string(c.form) + " (error () :signalled))");
    else
      runtime().feed(c.form);
    ASSERT_TRUE(running());
    if (c.rule == Rule::refused) {
      if (c.words[0] == '\0') {
        EXPECT_EQ(answer, ":SIGNALLED");
      } else {
        ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
        EXPECT_NE(errors().front().find(c.words), std::string::npos) << errors().front();
        if (is_form(c.form)) {
          EXPECT_EQ(answer, "NIL");
        }
      }
      if (std::string(c.writer) == "table") {
        EXPECT_EQ(run("(table-now)"), table);
      }
    } else {
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_NE(answer, ":SIGNALLED");
    }
    EXPECT_EQ(run(c.check), "T");
    runtime().feed("cancel");
  }
}

// Every key of the description a caller may write, with each value its kind
// must refuse: kro-attach-cable-data refuses it in words and the stored
// record keeps its value. Every key of the record has its writers listed in
// the table above or here.
TEST_F(RecordRules, ACallersWriteOfEachKeyIsCheckedByTheRecord) {
  step("(kro-set-default-shape \"Round\" 1)");
  build_typed("/w");
  std::set<std::string> covered;
  for (const WriterCase& c : kWriterCases) covered.insert(c.key);
  for (const cables::stored_record::Key& k : cables::stored_record::keys()) {
    // The build writes every key (the round trip above); remade keys are
    // made anew at reading, never taken from the record.
    if (k.on_wrong == OnWrong::remade || !k.in_prop_list) {
      covered.insert(std::string(k.name));
      continue;
    }
    covered.insert(std::string(k.name));
    std::string key = ":" + std::string(k.name);
    std::string stored = run("(stored-prop \"/w\" " + key + ")");
    for (std::string_view v : cables::stored_record::wrong_values(k.kind)) {
      if (v.empty()) continue;
      SCOPED_TRACE(std::string(k.name) + " " + std::string(v));
      runtime().reset();
      open_quietly("/w");
      std::string before = run("(get-cable-var " + key + ")");
      host::message_log().clear();
      EXPECT_EQ(run("(progn (set-cable-var " + key + " '" + std::string(v) + ") (kro-attach-cable-data :cable-var " +
                    key + "))"),
                "NIL");
      ASSERT_EQ(errors().size(), 1u) << "no message";
      EXPECT_NE(errors().front().find("is refused and not stored"), std::string::npos) << errors().front();
      EXPECT_EQ(run("(stored-prop \"/w\" " + key + ")"), stored);
      step("(set-cable-var " + key + " '" + before + ")");
      runtime().feed("cancel");
    }
  }
  for (const cables::stored_record::Key& k : cables::stored_record::keys())
    EXPECT_TRUE(covered.count(std::string(k.name))) << k.name;
  // Opened after all of it, the record is as built.
  runtime().reset();
  open_quietly("/w");
  runtime().feed("cancel");
}

// Keys described as remade are made anew at reading, never carried: a
// stored length that is no length is named at opening and the cable is due
// for a build; the build flag and the multi-bend switch are read as true
// or false.
TEST_F(RecordRules, RemadeKeysAreMadeAnewAtReading) {
  step("(kro-set-default-shape \"Round\" 1)");
  build_typed("/m");
  std::string built = run("(stored-prop \"/m\" :tot_length)");
  struct Case {
    const char* form;
    const char* words;  // the message opening shows ("" for none)
  } cases[] = {
      {"(set-prop \"/m\" :tot_length \"abc\")", "The cable's stored length is refused: \"abc\" is not a number"},
      {"(set-prop \"/m\" :tot_length -1)", "The cable's stored length is refused: -1 mm is not a length"},
      {"(set-prop \"/m\" :tot_length 1d300)", "The cable's stored length is refused: 1e300 mm is not a length"},
      {"(set-prop \"/m\" :need_build \"abc\")", ""},
      {"(set-prop \"/m\" :multi-bend 5)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    runtime().reset();
    step("(set-prop \"/m\" :tot_length " + built + ")");
    step("(set-prop \"/m\" :need_build nil)");
    step("(set-prop \"/m\" :multi-bend nil)");
    step(c.form);
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part \"/m\"");
    ASSERT_TRUE(running());
    if (c.words[0] == '\0') {
      EXPECT_TRUE(errors().empty()) << errors().front();
    } else {
      ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
      EXPECT_NE(errors().front().find(c.words), std::string::npos) << errors().front();
      EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
    }
    // The cable state holds the path's own length, and true or false.
    EXPECT_EQ(run("(< (abs (- (get-cable-var :tot_length) " + built + ")) 1d-9)"), "T");
    EXPECT_EQ(run("(member (get-cable-var :need_build) '(t nil))") == "NIL", false);
    EXPECT_EQ(run("(member (get-cable-var :multi-bend) '(t nil))") == "NIL", false);
    runtime().feed("cancel");
  }
}

}  // namespace
