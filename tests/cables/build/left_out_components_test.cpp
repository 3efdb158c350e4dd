// Component entries no build can place (no kind of distance, no end, no
// distance, a percentage or distance out of range, a component the shape's
// catalog lacks, a place beyond the path's end today): the build tells each
// in a warning that names it by its number and why, and leaves it out of the
// solid alone. Every entry keeps its number (a later one is not renumbered)
// and its place in the stored record and the caller's cable state: nothing
// a caller gave is dropped. The record the build wrote opens without a
// word, and OK after it says nothing; a caller's write of such an entry is
// stored as the build stores it, and refused where no build was given it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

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
;; Where the build's stamp places its components: distance and end of each.
(defun stamp-places (name)
  (mapcar (lambda (p) (list (third p) (fourth p)))
          (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :built) :components)))
;; The entries as a build stores them: one given without a colour holds the
;; one its faces are painted, the components' own.
(defun painted (comps)
  (mapcar (lambda (e) (if (getf e :color) e (append e (list :color *kro-comp-color*)))) comps))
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
// and the caller's state list every entry given (with the colour a build
// paints an entry given none); the cable opens and OKs
// without a word; a caller's write of the same list is stored as it is.
TEST_F(LeftOutComponents, ACallersBuildStoresEveryEntryAndPlacesWhatItCan) {
  struct Case {
    const char* entry;
    const char* warning;  // the build's warning about the entry
  };
  const Case cases[] = {
      {"(:component \"clip\" :dist_len 50 :from_end :start)",
       "The component 2 (clip) is not placed, as its kind of distance cannot be taken: it is missing; the cable "
       "keeps its entry at its number"},
      {"(:component \"clip\" :dist_len 50 :dist_type :distance)",
       "The component 2 (clip) is not placed, as its end to measure from cannot be taken: it is missing; the "
       "cable keeps its entry at its number"},
      {"(:component \"clip\" :dist_perc 50 :dist_type :distance :from_end :start)",
       "The component 2 (clip) is not placed, as its distance cannot be taken: it is missing; the cable keeps "
       "its entry at its number"},
      {"(:component \"clip\" :dist_len 50 :dist_type :percentage :from_end :end)",
       "The component 2 (clip) is not placed, as its percentage cannot be taken: it is missing; the cable keeps "
       "its entry at its number"},
      {"(:component \"clip\" :dist_perc 150 :dist_type :percentage :from_end :start)",
       "The component 2 (clip) is not placed, as its percentage cannot be taken: 150 is not a percentage from 0 "
       "to 100; the cable keeps its entry at its number"},
      {"(:component \"clip\" :dist_len -20 :dist_type :distance :from_end :end)",
       "The component 2 (clip) is not placed, as its distance cannot be taken: -20 mm is not a length a path "
       "within the modeler's working extent can have; the cable keeps its entry at its number"},
      {"(:component \"ghost\" :dist_len 50 :dist_type :distance :from_end :start)",
       "The component 2 (ghost) is not placed, as its name cannot be taken: \"ghost\" is not in the component "
       "catalog of the shape Round; the cable keeps its entry at its number"},
      // A place beyond the path today: a longer path may take it.
      {"(:component \"clip\" :dist_len 900 :dist_type :distance :from_end :start)",
       "The component 2 (clip) is not placed, as its place is beyond an end of the path; the cable keeps its "
       "entry at its number"},
  };
  const std::string clip = "(:component \"clip\" :dist_len 100 :dist_type :distance :from_end :start)";
  for (const char* method : {":part", ":assy"}) {
    const std::string ref = std::string("/ref") + (method + 1);
    ASSERT_NE(run("(build-l " + q(ref) + " \"Round\" '(:diameter 6 :min_str_dist 30) " + method + " '(" + clip + "))"),
              "NIL");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(method) + " " + c.entry);
      root_current();
      // The components table the last dialog run left is not this cable's.
      step("(init-cable-vars)");
      host::message_log().clear();
      // A third clip after it keeps its number 3.
      const std::string given =
          "'(" + clip + " " + c.entry + " (:component \"clip\" :dist_len 160 :dist_type :distance :from_end :start))";
      ASSERT_NE(
          run("(build-l \"/s\" \"Round\" '(:diameter 6 :min_str_dist 30) " + std::string(method) + " " + given + ")"),
          "NIL")
          << (errors().empty() ? "" : errors().back());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
      EXPECT_EQ(run("(equal (stored-comps \"/s\") (painted " + given + "))"), "T") << run("(stored-comps \"/s\")");
      EXPECT_EQ(run("(equal (get-cable-var :comp-list) (painted " + given + "))"), "T");
      if (std::string(method) == ":assy") {
        EXPECT_EQ(run("(mapcar #'car (members \"/s\"))"), "(:CABLE :COMP1 :COMP3)");
      } else {
        EXPECT_EQ(run("(mapcar (lambda (f) (and (select_by_name :s_feature (format nil \"/s/~A\" f)) t)) "
                      "'(\"Comp1\" \"Comp2\" \"Comp3\"))"),
                  "(T NIL T)");
      }
      opens_and_oks_quietly("/s", "(list (stored-data \"/s\") (members \"/s\"))");
      EXPECT_TRUE(warnings().empty()) << warnings().front();
      // Written by a caller, the same list is stored as it is.
      host::message_log().clear();
      EXPECT_NE(run("(write-comps \"/s\" " + given + ")"), "NIL");
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(equal (stored-comps \"/s\") " + given + ")"), "T");
    }
    // An entry no build can place that the cable's build was not given is
    // refused by a caller's write, in words, and nothing is stored.
    const std::string before = run("(stored-data \"/s\")");
    host::message_log().clear();
    EXPECT_EQ(run("(write-comps \"/s\" '(" + clip +
                  " (:component \"clip\" :dist_perc 170 :dist_type :percentage :from_end :start)))"),
              "NIL");
    EXPECT_EQ(errors(), std::vector<std::string>{"The cable's component 2 (clip) is refused and not stored: its "
                                                 "percentage cannot be taken: 170 is not a percentage from 0 to 100"});
    EXPECT_EQ(run("(stored-data \"/s\")"), before);
  }
  // A flat cable's shape has no component catalog: its clip is not placed,
  // and the solid is the flat section swept along the path alone; the
  // record keeps the clip.
  root_current();
  host::message_log().clear();
  ASSERT_NE(run("(build-l \"/f\" \"Flat\" (host-read-logical-table-row \"Flat\" :row 1 :units :internal) :part '(" +
                clip + ") :rows '((0 0 0) (0 0 200) (200 0 200)) :rad 20)"),
            "NIL");
  EXPECT_EQ(warnings(), std::vector<std::string>{"The component 1 (clip) is not placed, as its name cannot be "
                                                 "taken: \"clip\" is not in the component catalog of the shape Flat; "
                                                 "the cable keeps its entry at its number"});
  EXPECT_EQ(run("(equal (stored-comps \"/f\") (painted '(" + clip + ")))"), "T");
  const double flat20x2 = 18 * 2 + M_PI * 1 * 1;
  const double length = number("(+ (* 2 (- 200 20)) (* 10 pi))");
  EXPECT_NEAR(number("(volume \"/f\")"), flat20x2 * length, 1e-3);
  opens_and_oks_quietly("/f", "(list (stored-data \"/f\") (members \"/f\"))");
}

// An assembly built with a clip beyond the path's end between two it
// places, then built again with a clip that breaks a rule, the question
// answered no: the earlier components stand, and the build's stamp lists the
// earlier list whole, each entry at the number its member carries; the
// record keeps the list given. The cable opens naming its components as
// not built and the earlier ones its list no longer holds, and OK builds
// them, asking again: no leaves all as it was.
TEST_F(LeftOutComponents, ANoAtTheQuestionKeepsTheEarlierMembersAtTheirNumbers) {
  const std::string earlier =
      "'((:component \"clip\" :dist_len 50 :dist_type :distance :from_end :start)"
      " (:component \"clip\" :dist_len 900 :dist_type :distance :from_end :start)"
      " (:component \"clip\" :dist_len 40 :dist_type :distance :from_end :end))";
  ASSERT_NE(run("(build-l \"/n\" \"Round\" '(:diameter 6 :min_str_dist 30) :assy " + earlier + ")"), "NIL");
  EXPECT_EQ(run("(mapcar #'car (members \"/n\"))"), "(:CABLE :COMP1 :COMP3)");
  const std::string members = run("(members \"/n\")");
  const std::string stamped = run("(stamp-places \"/n\")");
  ASSERT_EQ(stamped, "((50 :START) (900 :START) (40 :END))");
  root_current();
  host::input_buffer().put(":no");
  const std::string given = "'((:component \"clip\" :dist_len 5 :dist_type :distance :from_end :start))";
  ASSERT_NE(run("(build-l \"/n\" \"Round\" '(:diameter 6 :min_str_dist 30) :assy " + given + ")"), "NIL");
  EXPECT_EQ(run("(members \"/n\")"), members);
  EXPECT_EQ(run("(equal (stored-comps \"/n\") (painted " + given + "))"), "T");
  EXPECT_EQ(run("(equal (get-cable-var :comp-list) (painted " + given + "))"), "T");
  EXPECT_EQ(run("(stamp-places \"/n\")"), stamped);
  root_current();
  host::message_log().clear();
  host::dialogs::runtime().feed("rigid_cable \"/n\"");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "The cable was changed after it was built: its stored components are not the components "
                          "its solid was built with; its stored components do not hold component 1 (clip), component "
                          "2 (clip) and component 3 (clip) its solid was built with. Build or OK builds it as it is "
                          "stored"});
  host::message_log().clear();
  host::dialogs::runtime().feed("complete :no");
  EXPECT_FALSE(running());
  EXPECT_EQ(warnings(), std::vector<std::string>{"The component Comp1(Type=clip) is too close (< 10) to the end of a "
                                                 "straight segment"});
  EXPECT_EQ(run("(members \"/n\")"), members);
  EXPECT_EQ(run("(equal (stored-comps \"/n\") (painted " + given + "))"), "T");
  EXPECT_EQ(run("(stamp-places \"/n\")"), stamped);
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
  EXPECT_EQ(warnings(), std::vector<std::string>{"The component 1 (clip) is not placed, as its place is beyond "
                                                 "an end of the path; the cable keeps its entry at its number"});
  EXPECT_EQ(run("(mapcar #'car (members \"/d\"))"), "(:CABLE :COMP2)");
  EXPECT_EQ(run("(mapcar (lambda (e) (list (getf e :dist_len) (getf e :from_end))) (stored-comps \"/d\"))"),
            "((900 :START) (40 :END))");
  opens_and_oks_quietly("/d", "(list (stored-data \"/d\") (members \"/d\"))");
}

// Random component lists, built by a caller as a part and as an assembly:
// distances and percentages from either end, in range and out of it
// (negative, beyond the end, over 100 %), and entries lacking their end or
// kind. Each entry keeps its number: the members (an assembly's) or the
// item features (a part's) are exactly the entries placed, numbered by their
// place in the list; every entry not placed is named once in a warning; the
// record and the caller's state hold the list as given, each entry with the
// colour it was painted; the model saves and opens with that list, and the
// cable opens and OKs without a word.
// The clip may lie anywhere on this shape's path (no rule is asked about),
// and entries that are placed lie apart from each other.
TEST_F(LeftOutComponents, RandomListsKeepEveryEntryAtItsNumber) {
  step(
      "(kro-register-components \"Round\" :dir \"parts\" :title \"Round cable components\""
      " :columns '(:part_num :part_desc :min_str :allow_on_bend) :columnnames '(\"Part #\" \"Description\""
      " \"Min. straight\" \"On bends\") :displaycolumns '(:part_num :part_desc) :applycolumns '(:part_num)"
      " :types '(:string :string :length nil) :units '(nil nil :mm nil) :contents '((\"clip\" \"Cable clip\" 0 t)))");
  const auto dir = std::filesystem::temp_directory_path() / ("random_comps_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "model.mdl").string();
  const unsigned seed = static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed()) + 80u;
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(random)); };
  auto written = [](double x) {
    char out[40];
    std::snprintf(out, sizeof out, "%.17g", x);
    return std::string(out);
  };
  // The L every cable is built along: 200 and 150 mm legs bent at 30 mm.
  const double length = 170 + 120 + 15 * M_PI;
  const std::vector<double> slots = {20, 70, 120, 170, 220, 270, 320};  // from the start, mm
  for (int trial = 0; trial < 8; ++trial) {
    const char* method = trial % 2 == 0 ? ":part" : ":assy";
    SCOPED_TRACE("seed " + std::to_string(seed) + " trial " + std::to_string(trial) + " " + method);
    std::vector<double> free = slots;
    std::shuffle(free.begin(), free.end(), random);
    const int count = 1 + pick(6);
    std::string given;
    std::vector<int> placed, unplaced;
    for (int i = 1; i <= count; ++i) {
      std::string entry;
      if (pick(2) == 0 && !free.empty()) {
        // Placed: a free slot, said from either end, as a length or a share.
        double at = free.back();
        free.pop_back();
        bool from_end = pick(2) == 1;
        double d = from_end ? length - at : at;
        entry = pick(2) == 0 ? ":dist_len " + written(d) + " :dist_type :distance"
                             : ":dist_perc " + written(d / length * 100) + " :dist_type :percentage";
        entry += from_end ? " :from_end :end" : " :from_end :start";
        placed.push_back(i);
      } else {
        const char* end = pick(2) == 0 ? " :from_end :start" : " :from_end :end";
        switch (pick(7)) {
          case 0:
            entry = ":dist_len " + written(-0.5 - pick(400)) + " :dist_type :distance" + end;
            break;
          case 1:
            entry = ":dist_len " + written(length + 0.5 + pick(600)) + " :dist_type :distance" + end;
            break;
          case 2:
            entry = ":dist_perc " + written(-0.5 - pick(80)) + " :dist_type :percentage" + end;
            break;
          case 3:
            entry = ":dist_perc " + written(100.5 + pick(300)) + " :dist_type :percentage" + end;
            break;
          case 4:
            entry = ":dist_len 100 :dist_type :distance";  // no end
            break;
          case 5:
            entry = std::string(":dist_len 100") + end;  // no kind of distance
            break;
          default:
            entry = std::string(":dist_len 100 :dist_type :percentage") + end;  // no percentage
            break;
        }
        unplaced.push_back(i);
      }
      given += " (:component \"clip\" " + entry + ")";
    }
    given = "'(" + given + ")";
    const std::string name = "/r" + std::to_string(trial);
    root_current();
    // The components table the last dialog run left is not this cable's.
    step("(init-cable-vars)");
    host::message_log().clear();
    ASSERT_NE(run("(build-l " + q(name) + " \"Round\" '(:diameter 6 :min_str_dist 30) " + method + " " + given +
                  " :rows '((0 0 0) (200 0 0) (200 150 0)))"),
              "NIL")
        << given << (errors().empty() ? "" : " " + errors().back());
    EXPECT_TRUE(errors().empty()) << errors().front();
    ASSERT_NEAR(SampleCatalogs::number("(stored-prop " + q(name) + " :tot_length)"), length, 1e-6);
    // Numbered by place: the items there are the entries placed.
    const bool assy = std::string(method) == ":assy";
    std::string expected = assy ? "(:CABLE" : "";
    for (int i : placed)
      expected += (expected.empty() ? "(" : " ") + std::string(assy ? ":COMP" : "") + std::to_string(i);
    expected = expected.empty() ? "NIL" : expected + ")";
    if (assy) {
      EXPECT_EQ(run("(mapcar #'car (members " + q(name) + "))"), expected) << given;
    } else {
      EXPECT_EQ(run("(loop for i from 1 to " + std::to_string(count) +
                    " when (select_by_name :s_feature (format nil \"" + name + "/Comp~A\" i)) collect i)"),
                expected)
          << given;
    }
    // Each entry not placed is named once, by its number.
    std::vector<std::string> said = warnings();
    EXPECT_EQ(said.size(), unplaced.size()) << given;
    for (int i : unplaced) {
      const std::string label = "The component " + std::to_string(i) + " (clip) ";
      EXPECT_EQ(std::count_if(said.begin(), said.end(), [&](const std::string& w) { return w.rfind(label, 0) == 0; }),
                1)
          << label << given;
    }
    EXPECT_EQ(run("(equal (stored-comps " + q(name) + ") (painted " + given + "))"), "T") << given;
    EXPECT_EQ(run("(equal (get-cable-var :comp-list) (painted " + given + "))"), "T") << given;
    const std::string members = run("(members " + q(name) + ")");
    ASSERT_EQ(run("(oli::host-save-model " + q(file) + ")"), "T");
    ASSERT_EQ(run("(oli::host-open-model " + q(file) + ")"), "T");
    EXPECT_EQ(run("(equal (stored-comps " + q(name) + ") (painted " + given + "))"), "T") << given;
    EXPECT_EQ(run("(members " + q(name) + ")"), members);
    opens_and_oks_quietly(name, "(list (stored-data " + q(name) + ") (members " + q(name) + "))");
    EXPECT_TRUE(warnings().empty()) << warnings().front();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
