// Component entries no build can place (no kind of distance, no end, no
// distance, a component the shape's catalog lacks): the build tells each in a
// warning that names it and why, and leaves it out of the solid, the stored
// record and the caller's cable state. An entry whose place lies beyond the
// path's end today is told and left out of the solid alone: the record keeps
// it at its number for a longer path. The record the build wrote opens
// without a word, and OK after it says nothing. A caller's write of an entry
// no build can place is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

constexpr const char* kHelpers = R"LISP(
;; A caller's build along an L laid out anew (a dialog run ends its preview).
(defun build-l (name uid params method comps &key (rows '((0 0 0) (200 0 0) (200 200 0))) (rad 30))
  (kro-build-rigid-cable name :build-method method :wire-feedback (lay-out rows :rad rad) :comp-list comps
    :shape-params (list :uid uid :params params :bend-rad rad)))
(defun stored-comps (name) (stored-prop name :comp-list))
;; A caller's write of the whole cable state of NAME with COMPS as its components.
(defun write-comps (name comps)
  (set-kro-cable-var-part (host-pathname-to-obj name))
  (kro-read-cable-data (host-pathname-to-obj name))
  (set-cable-var :comp-list comps)
  (prog1 (kro-attach-cable-data) (set-kro-cable-var-part "")))
)LISP";

class LeftOutComponents : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str()); }
  void TearDown() override { host::dialogs::runtime().reset(); }
};

std::string q(const std::string& s) { return "\"" + s + "\""; }

// Each entry given after a clip the build places, by a caller's build, as a
// part and as an assembly, on a round cable (whose catalog holds the clip)
// and on a flat one (whose catalog holds no component). The solid is the one
// built from the placed entries alone (same volume, same members); the record
// and the caller's state list those; the cable opens and OKs without a word.
TEST_F(LeftOutComponents, ACallersBuildStoresOnlyWhatItPlaced) {
  struct Case {
    const char* entry;
    const char* warning;  // the build's warning about the entry
    bool write_refused;   // the record's check refuses a caller's write of it (and the
                          // build leaves it out of the record); else the record keeps it
  };
  const Case cases[] = {
      {"(:component \"clip\" :dist_len 50 :from_end :start)",
       "The component Comp2 (clip) is left out of the cable: its kind of distance cannot be taken: it is missing",
       true},
      {"(:component \"clip\" :dist_len 50 :dist_type :distance)",
       "The component Comp2 (clip) is left out of the cable: its end to measure from cannot be taken: it is missing",
       true},
      {"(:component \"clip\" :dist_perc 50 :dist_type :distance :from_end :start)",
       "The component Comp2 (clip) is left out of the cable: its distance cannot be taken: it is missing", true},
      {"(:component \"clip\" :dist_len 50 :dist_type :percentage :from_end :end)",
       "The component Comp2 (clip) is left out of the cable: its percentage cannot be taken: it is missing", true},
      {"(:component \"clip\" :dist_perc 150 :dist_type :percentage :from_end :start)",
       "The component Comp2 (clip) is left out of the cable: its percentage cannot be taken: 150 is not a percentage "
       "from 0 to 100",
       true},
      {"(:component \"ghost\" :dist_len 50 :dist_type :distance :from_end :start)",
       "The component Comp2 (ghost) is left out of the cable: its name cannot be taken: \"ghost\" is not in the "
       "component catalog of the shape Round",
       true},
      // The record takes a place beyond the path and keeps it; the build
      // cannot place it today.
      {"(:component \"clip\" :dist_len 900 :dist_type :distance :from_end :start)",
       "The component Comp2 (clip) does not lie on the cable: its place is beyond an end of the path, so it is left "
       "out",
       false},
  };
  const std::string clip = "(:component \"clip\" :dist_len 100 :dist_type :distance :from_end :start)";
  for (const char* method : {":part", ":assy"}) {
    const std::string ref = std::string("/ref") + (method + 1);
    ASSERT_NE(run("(build-l " + q(ref) + " \"Round\" '(:diameter 6 :min_str_dist 30) " + method + " '(" + clip + "))"),
              "NIL");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(method) + " " + c.entry);
      root_current();
      host::message_log().clear();
      ASSERT_NE(run("(build-l \"/s\" \"Round\" '(:diameter 6 :min_str_dist 30) " + std::string(method) + " '(" + clip +
                    " " + c.entry + "))"),
                "NIL")
          << (errors().empty() ? "" : errors().back());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
      const std::string placed = c.write_refused
                                     ? "((:COMPONENT \"clip\" :DIST_LEN 100 :DIST_TYPE :DISTANCE :FROM_END :START))"
                                     : run("'(" + clip + " " + c.entry + ")");
      EXPECT_EQ(run("(stored-comps \"/s\")"), placed);
      EXPECT_EQ(run("(get-cable-var :comp-list)"), placed);
      EXPECT_EQ(run("(members \"/s\")"), run("(members " + q(ref) + ")"));
      // A part's volume, an assembly's members each with its own.
      if (std::string(method) == ":part") {
        EXPECT_EQ(run("(volume \"/s\")"), run("(volume " + q(ref) + ")"));
      }
      opens_and_oks_quietly("/s", "(list (stored-data \"/s\") (members \"/s\"))");
      EXPECT_TRUE(warnings().empty()) << warnings().front();
      // Written by a caller, the entry is refused in the same words and
      // nothing is stored.
      if (!c.write_refused) continue;
      const std::string before = run("(stored-data \"/s\")");
      host::message_log().clear();
      EXPECT_EQ(run("(write-comps \"/s\" '(" + clip + " " + c.entry + "))"), "NIL");
      std::string words = c.warning;
      words.replace(0, words.find("Comp2"), "The cable's component ");
      words.replace(words.find(" is left out of the cable"), 25, " is refused and not stored");
      EXPECT_EQ(errors(), std::vector<std::string>{words});
      EXPECT_EQ(run("(stored-data \"/s\")"), before);
    }
  }
  // A flat cable's shape has no component catalog: its clip is left out,
  // and the solid is the flat section swept along the path alone.
  root_current();
  host::message_log().clear();
  ASSERT_NE(run("(build-l \"/f\" \"Flat\" (host-read-logical-table-row \"Flat\" :row 1 :units :internal) :part '(" +
                clip + ") :rows '((0 0 0) (0 0 200) (200 0 200)) :rad 20)"),
            "NIL");
  EXPECT_EQ(warnings(), std::vector<std::string>{"The component Comp1 (clip) is left out of the cable: its name cannot "
                                                 "be taken: \"clip\" is not in the component catalog of the shape "
                                                 "Flat"});
  EXPECT_EQ(run("(stored-comps \"/f\")"), "NIL");
  const double flat20x2 = 18 * 2 + M_PI * 1 * 1;
  const double length = number("(+ (* 2 (- 200 20)) (* 10 pi))");
  EXPECT_NEAR(number("(volume \"/f\")"), flat20x2 * length, 1e-3);
  opens_and_oks_quietly("/f", "(list (stored-data \"/f\") (members \"/f\"))");
}

// An assembly built with a clip beyond the path's end between two it
// places, then built again with a clip that breaks a rule, the question
// answered no: the earlier components stand, and the record keeps the
// earlier list whole, each entry at the number its member carries, so the
// cable opens and OKs without a word and nothing is renumbered.
TEST_F(LeftOutComponents, ANoAtTheQuestionKeepsTheEarlierListAtItsNumbers) {
  const std::string earlier =
      "'((:component \"clip\" :dist_len 50 :dist_type :distance :from_end :start)"
      " (:component \"clip\" :dist_len 900 :dist_type :distance :from_end :start)"
      " (:component \"clip\" :dist_len 40 :dist_type :distance :from_end :end))";
  ASSERT_NE(run("(build-l \"/n\" \"Round\" '(:diameter 6 :min_str_dist 30) :assy " + earlier + ")"), "NIL");
  EXPECT_EQ(run("(mapcar #'car (members \"/n\"))"), "(:CABLE :COMP1 :COMP3)");
  const std::string members = run("(members \"/n\")");
  const std::string stored = run("(stored-comps \"/n\")");
  root_current();
  host::input_buffer().put(":no");
  ASSERT_NE(run("(build-l \"/n\" \"Round\" '(:diameter 6 :min_str_dist 30) :assy"
                " '((:component \"clip\" :dist_len 5 :dist_type :distance :from_end :start)))"),
            "NIL");
  EXPECT_EQ(run("(members \"/n\")"), members);
  EXPECT_EQ(run("(stored-comps \"/n\")"), stored);
  opens_and_oks_quietly("/n", "(list (stored-data \"/n\") (members \"/n\"))");
  EXPECT_TRUE(warnings().empty()) << warnings().front();
}

// An assembly built with a clip beyond the path's end between two it
// places, opened, and its first clip deleted in the components panel: the
// path is the one it was built along, so the clip beyond the end is still
// the one the build skipped, now at number 1. It stays in the list without a
// word; OK builds the remaining clip as COMP2 and keeps both entries.
TEST_F(LeftOutComponents, DeletingAnEarlierRowKeepsAnEntryBeyondTheEnd) {
  const std::string beyond = "(:component \"clip\" :dist_len 900 :dist_type :distance :from_end :start)";
  const std::string last = "(:component \"clip\" :dist_len 40 :dist_type :distance :from_end :end)";
  ASSERT_NE(run("(build-l \"/d\" \"Round\" '(:diameter 6 :min_str_dist 30) :assy"
                " '((:component \"clip\" :dist_len 50 :dist_type :distance :from_end :start) " +
                beyond + " " + last + "))"),
            "NIL");
  ASSERT_EQ(run("(mapcar #'car (members \"/d\"))"), "(:CABLE :COMP1 :COMP3)");
  open_quietly("/d");
  step("(show-cable-comps-table)");
  step("(modeler:click-rows \"KRO-COMPS-21-DT\" '(0))");
  step("(modeler:press \"KRO-COMPS-13-PB\")");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(mapcar (lambda (e) (getf e :dist_len)) (get-cable-var :comp-list))"), "(900 40)");
  host::message_log().clear();
  host::dialogs::runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(warnings(), std::vector<std::string>{"The component Comp1 (clip) does not lie on the cable: its place is "
                                                 "beyond an end of the path, so it is left out"});
  EXPECT_EQ(run("(mapcar #'car (members \"/d\"))"), "(:CABLE :COMP2)");
  EXPECT_EQ(run("(mapcar (lambda (e) (list (getf e :dist_len) (getf e :from_end))) (stored-comps \"/d\"))"),
            "((900 :START) (40 :END))");
  opens_and_oks_quietly("/d", "(list (stored-data \"/d\") (members \"/d\"))");
}

}  // namespace
