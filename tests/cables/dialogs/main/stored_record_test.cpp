// A stored cable record checked whole, key by key, before any of it is
// applied, by typed input: from the part field, from Modify Cable of the
// structure browser, with the cable current when the dialog starts, and
// with the record on an empty part. A wrong value is
// named and replaced by one the dialog builds (OK then builds it and stores
// what was built), a wrong size is named and a size the modeler draws is
// kept, and a record that cannot be read is refused in words while the new
// cable being typed keeps its name and points.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cables/model/stored_record.h"
#include "fuzz/host_refusals.h"
#include "fuzz/shown_text.h"
#include "host/dialogs/action_runtime.h"
#include "host/runtime/input_buffer.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/restore.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun set-row (name n row)
  (let ((rows (copy-list (getf (stored-data name) :points))))
    (setf (nth n rows) row)
    (store-record name (list :points rows))))
(defun copy-record (from to) (store-record to (copy-tree (stored-data from))))
(defun comp-entry (name) (car (stored-prop name :comp-list)))
(defun set-comp (name key value)
  (let ((e (copy-list (comp-entry name)))) (setf (getf e key) value) (set-prop name :comp-list (list e))))
(defun drop-comp (name key)
  (let ((e (copy-list (comp-entry name)))) (remf e key) (set-prop name :comp-list (list e))))
(defun same-volume-p (a b) (< (abs (- (volume a) (volume b))) (* 1d-9 (volume b))))
(defun points-now () (mapcar (lambda (r) (xyz (car r))) (create-points-rad-list)))
)LISP";

constexpr const char* kTypedPath = "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 100.0 0.0))";
constexpr const char* kStoredPath = "((0.0 0.0 0.0) (200.0 0.0 0.0) (200.0 200.0 0.0))";

std::string q(const std::string& s) { return "\"" + s + "\""; }

enum class Outcome { replaced, completed, size_kept, refused, left_out, kept };

struct Damage {
  const char* key;     // the key of the description it damages
  const char* form;    // a form that damages the record of NAME
  Outcome outcome;     // what opening it does
  const char* words;   // part of the message
  const char* stored;  // replaced: the value OK stores for the key, printed (none for a row's value)
};

struct EntryDamage {
  const char* form;    // a form that damages the clip's entry in the record of NAME
  Outcome outcome;     // what opening it does (replaced, left out, refused)
  const char* words;   // part of the message
  const char* stored;  // replaced: the entry OK stores, printed
};

class StoredRecord : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
  // Every message a person reads: no function's name, no Lisp condition,
  // no printed structure, no keyword (as the session tester judges them).
  static void expect_words(const std::vector<std::string>& shown) {
    for (const std::string& text : shown) {
      for (const char* bad : {"~", "kro-", "KRO-", "Exception", "#1=", "is not of type", "NIL", "#S(", "(0 "})
        EXPECT_EQ(text.find(bad), std::string::npos) << text;
      EXPECT_EQ(fuzz::internals_in(text, ""), "") << text;
      EXPECT_EQ(fuzz::host_refusal_in(text, ""), "") << text;
    }
  }
  // One damaged record opened every way, each with the next step.
  static void open_damaged(const Damage& d, int n);
  // One wrong value (or, for "", the key missing) of a key, opened.
  static void open_wrong_value(const cables::stored_record::Key& k, const std::string& value, int n);
  // The same cable with the catalog's clip 50 mm from its start, as typed.
  static void build_with_clip(const std::string& name) {
    root_current();
    runtime().feed("rigid_cable " + q(name) +
                   " 0,0,0 200,0,0 200,200,0 :comp_edit '(:action :add :row nil) :comp_name \"clip\" "
                   ":comp_dist_type :distance :comp_distance 50 :accept complete");
    ASSERT_FALSE(running());
    ASSERT_TRUE(errors().empty()) << errors().front();
    root_current();
  }
  // One damaged component entry opened, with the next step.
  static void open_damaged_entry(const EntryDamage& d, int n);
  // One wrong value (or, for "", the key missing) of a component entry's key, opened.
  static void open_wrong_entry_value(const cables::stored_record::Key& k, const std::string& value, int n);
  static void expect_no_modified() {
    for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
  }
};

using test::with_name;

const Damage kDamages[] = {
    // Values named and replaced by the value a new cable starts with.
    {"BEND_RAD", "(set-prop NAME :bend_rad \"thirty\")", Outcome::replaced,
     "stored bend radius is refused and not applied: \"thirty\" is not a number. The cable takes 30", "30"},
    {"BEND_RAD", "(set-prop NAME :bend_rad \"abc\")", Outcome::replaced, "\"abc\" is not a number", "30"},
    {"BEND_RAD", "(set-prop NAME :bend_rad -5)", Outcome::replaced, "-5 mm is below 0", "30"},
    {"BEND_RAD", "(set-prop NAME :bend_rad 1d300)", Outcome::replaced,
     "1e300 mm reaches beyond the modeler's working extent", "30"},
    // A bend radius may not be missing where the shape has one: named.
    {"BEND_RAD", "(drop-prop NAME :bend_rad)", Outcome::replaced,
     "stored bend radius is refused and not applied: it is missing. The cable takes 30", "30"},
    {"CONN1", "(set-prop NAME :conn1 5)", Outcome::replaced, "connector 1 is refused and not applied: 5 is not a text",
     "\"0000-0000\""},
    {"CABLE_COL", "(set-prop NAME :cable_col \"red\")", Outcome::replaced, "\"red\" is not a colour", "13421772"},
    {"CABLE_COL", "(set-prop NAME :cable_col (expt 2 70))", Outcome::replaced, "1.18059162071741e21 is not a colour",
     "13421772"},
    {"CONN1_COL", "(set-prop NAME :conn1_col (- (expt 2 70)))", Outcome::replaced, "is not a colour", "16764416"},
    {"CONN2_COL", "(set-prop NAME :conn2_col #x1000000)", Outcome::replaced, "16777216 is not a colour", "16764416"},
    {"SHAPE_ROT", "(set-prop NAME :shape_rot \"x\")", Outcome::replaced, "angle of the profile", "0"},
    {"CONN1_ROT", "(set-prop NAME :conn1_rot 1d300)", Outcome::replaced,
     "5.72957795130823e301 deg is beyond what a cable keeps", "0"},
    // Choices in the dialog's words; a value nobody types there is not quoted.
    {"LENGTH_MODE", "(set-prop NAME :length_mode :sideways)", Outcome::replaced,
     "length mode is refused and not applied: it is neither electrical length nor physical length. The cable takes "
     "electrical length until",
     ":ELECTRICAL-LENGTH"},
    {"LENGTH_MODE", "(set-prop NAME :length_mode 5)", Outcome::replaced,
     "5 is neither electrical length nor physical length", ":ELECTRICAL-LENGTH"},
    {"BUILD_METHOD", "(set-prop NAME :build_method \"part\")", Outcome::replaced,
     "\"part\" is neither AsPart nor AsAssy. The cable takes AsPart until", ":PART"},
    {"BUILD_METHOD", "(set-prop NAME :build_method :half-part)", Outcome::replaced,
     "build method is refused and not applied: it is neither AsPart nor AsAssy.", ":PART"},
    {"CREATOR", "(set-prop NAME :creator 5)", Outcome::replaced, "The cable takes no creator", "NIL"},
    {"CABLE_MATERIAL", "(set-prop NAME :cable_material '(1 2))", Outcome::replaced,
     "material is refused and not applied: it is not a text.", "\"\""},
    {"PART_REV", "(set-prop NAME :part_rev #\\a)", Outcome::replaced,
     "part revision is refused and not applied: it is not a text.", "\"1\""},
    {"CONN2", "(set-prop NAME :conn2 :x)", Outcome::replaced,
     "connector 2 is refused and not applied: it is not a text.", "\"0000-0000\""},
    {"CABLE_COL", "(set-prop NAME :cable_col '(1 2))", Outcome::replaced,
     "cable colour is refused and not applied: it is not a colour.", "13421772"},
    {"BEND_RAD", "(set-prop NAME :bend_rad :x)", Outcome::replaced,
     "bend radius is refused and not applied: it is not a number.", "30"},
    // Sizes named; the cable keeps one the modeler draws.
    {"CURRENT-SHAPE-PARAMS", "(set-prop NAME :current-shape-params \"abc\")", Outcome::size_kept,
     "A cable's size must hold a number for each column of its shape: the stored size cannot be read as values of "
     "its columns.",
     nullptr},
    {"CURRENT-SHAPE-PARAMS", "(set-prop NAME :current-shape-params 5)", Outcome::size_kept,
     "the stored size cannot be read as values of its columns", nullptr},
    {"CURRENT-SHAPE-PARAMS", "(set-prop NAME :current-shape-params '(:min_str_dist 30))", Outcome::size_kept,
     "it holds no value for its \"Diameter\"", nullptr},
    {"CURRENT-SHAPE-PARAMS", "(set-prop NAME :current-shape-params '(:diameter \"6\" :min_str_dist 30))",
     Outcome::size_kept, "its \"Diameter\" \"6\" is not a number", nullptr},
    {"CURRENT-SHAPE-PARAMS", "(set-prop NAME :current-shape-params '(:width 10 :height 2 :min_str_dist 15))",
     Outcome::size_kept, "it holds no value for its \"Diameter\"", nullptr},
    {"CURRENT-SHAPE-PARAMS", "(drop-prop NAME :current-shape-params)", Outcome::size_kept, "it holds no values",
     nullptr},
    // A shape or components the record's check refuses, of a cable whose
    // build's stamp names the ones built: named and replaced by those. An
    // entry that cannot be read, which no built one is, is left out alone.
    {"COMP-LIST", "(set-prop NAME :comp-list '(1 2 3))", Outcome::replaced,
     "The cable's stored component 1 is left out: its values cannot be taken: they cannot be read as a "
     "component's. The cable is built without it until you add it again. The cable's stored component 2 is left "
     "out",
     "NIL"},
    {"COMP-LIST", "(set-prop NAME :comp-list 5)", Outcome::replaced, "they cannot be read as components", "NIL"},
    {"COMP-LIST", "(set-prop NAME :comp-list '((:component 7)))", Outcome::replaced,
     "The cable's stored component 1 is left out: its name cannot be taken: 7 is not the name of a component.", "NIL"},
    {"SHAPE-UID", "(set-prop NAME :shape-uid 5)", Outcome::replaced,
     "The cable's stored shape is refused and not applied: 5 is not the name of a shape. The cable takes the shape "
     "Round its solid was built with until you choose another: build the cable to keep it.",
     "\"Round\""},
    // Without a stamp nothing tells the ones built: a list that is no list
    // is read as none, as an entry that cannot be read is left out alone.
    {"COMP-LIST", "(progn (unstamp NAME) (set-prop NAME :comp-list '(1 2 3)))", Outcome::replaced,
     "The cable's stored component 1 is left out: its values cannot be taken: they cannot be read as a "
     "component's.",
     "NIL"},
    {"COMP-LIST", "(progn (unstamp NAME) (set-prop NAME :comp-list 5))", Outcome::replaced,
     "The cable's stored components are refused and not applied: they cannot be read as components. The cable "
     "takes no components until you choose others",
     "NIL"},
    {"COMP-LIST", "(progn (unstamp NAME) (set-prop NAME :comp-list '((:component 7))))", Outcome::replaced,
     "The cable's stored component 1 is left out: its name cannot be taken: 7 is not the name of a component.", "NIL"},
    {"SHAPE-UID", "(progn (unstamp NAME) (set-prop NAME :shape-uid 5))", Outcome::refused,
     "The cable cannot be opened: its stored shape cannot be taken: 5 is not the name of a shape.", nullptr},
    {"PROP_LIST", "(store-record NAME '(:prop_list (:bend_rad)))", Outcome::refused,
     "The cable cannot be opened: its stored data cannot be read.", nullptr},
    {"PROP_LIST", "(store-record NAME '(:prop_list (:colour 5 :radius 30)))", Outcome::refused,
     "The cable cannot be opened: its stored cable data cannot be taken: they hold none of the cable's values.",
     nullptr},
    {"PROP_LIST", "(store-record NAME '(:prop_list 5 :points nil))", Outcome::refused,
     "The cable cannot be opened: its stored data cannot be read.", nullptr},
    {"POINTS", "(store-record NAME '(:points 7))", Outcome::refused,
     "The cable cannot be opened: its stored data cannot be read.", nullptr},
    {"POINTS", "(set-row NAME 1 '(0 200.0 0.0 0.0 30 nil 170.0 0 0 nil nil :elliptic-arc))", Outcome::refused,
     "The cable cannot be opened: its stored points cannot be taken: point 2 ends a segment of an unknown kind: a "
     "segment is a straight line, an arc or a spline.",
     nullptr},
    {"POINTS", "(set-row NAME 1 '(0 200.0 0.0 0.0 30 nil 170.0 0 0 nil nil :circular-arc))", Outcome::refused,
     "The cable cannot be opened: its stored points cannot be taken: point 2 ends an arc without its middle "
     "point.",
     nullptr},
    {"POINTS", "(set-row NAME 1 '(0 \"x\" 0.0 0.0 30 nil 170.0 0 0 nil nil :line))", Outcome::refused,
     "The cable cannot be opened: its stored points cannot be taken: point 2 has \"x\" for a coordinate.", nullptr},
    // A measure of a row (its number, lengths, angle, plane) is made anew
    // from the path: a wrong one is named and dropped alone.
    {"POINTS", "(set-row NAME 1 '(\"x\" 200.0 0.0 0.0 30 nil 170.0 0 0 nil nil :line))", Outcome::replaced,
     "The cable's stored number of point 2 is refused and not applied: \"x\" is not a number.", nullptr},
    {"POINTS", "(set-row NAME 1 '(0 200.0 0.0 0.0 30 nil \"long\" 0 0 nil nil :line))", Outcome::replaced,
     "The cable's stored straight length of point 2 is refused and not applied: \"long\" is not a number.", nullptr},
    {"POINTS", "(set-row NAME 1 '(0 :x-axis 0.0 0.0 30 nil 170.0 0 0 nil nil :line))", Outcome::refused,
     "The cable cannot be opened: its stored points cannot be taken: point 2 has an unreadable coordinate.", nullptr},
    {"POINTS", "(set-row NAME 1 '(0 200.0 0.0 0.0 30 nil 170.0 0 0 nil nil :spline-arc))", Outcome::refused,
     "The cable cannot be opened: its stored points cannot be taken: point 2 ends a spline without its points.",
     nullptr},
    {"POINTS", "(set-row NAME 1 (let ((z 0.0)) (list 0 z z)))", Outcome::refused,
     "The cable cannot be opened: its stored points cannot be taken: point 2 is not stored as a row of 10 to 12 "
     "values.",
     nullptr},
};

// Each damaged record from the part field, from an empty part that carries
// it, and as the current part when the dialog starts; each with the next
// step after the message.
TEST_F(StoredRecord, EveryWrongValueIsNamedAndReplacedOrRefusesTheRecord) {
  int n = 0;
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.form);
    // A case that fails ends alone: the dialog is reset for the next one.
    open_damaged(d, n++);
    runtime().reset();
    host::message_log().clear();
  }
}

void StoredRecord::open_damaged(const Damage& d, int n) {
  {
    ASSERT_NE(cables::stored_record::find_key(d.key), nullptr) << d.key;
    // A key missing from a record is completed without a word.
    const std::size_t expected = d.outcome == Outcome::completed ? 0u : 1u;
    std::string name = "/s" + std::to_string(n), typed = "/t" + std::to_string(n), empty = "/e" + std::to_string(n);
    build_typed(name);
    std::string digest = run("(host-model-digest)");
    step(with_name(d.form, name));
    std::string stored = run("(stored-data " + q(name) + ")");
    step("(create_part :name " + q(empty.substr(1)) + ")");
    step("(copy-record " + q(name) + " " + q(empty) + ")");
    root_current();
    host::message_log().clear();

    // The part field, while a new cable is being typed.
    runtime().feed("rigid_cable " + q(typed) + " 0,0,0 100,0,0 100,100,0 :cable_part " + q(name));
    ASSERT_TRUE(running());
    std::vector<std::string> shown = errors();
    // The new cable goes where the part is taken; a part refused takes
    // nothing, and the new cable stays.
    EXPECT_EQ(test::taking_said(shown), d.outcome == Outcome::refused ? "" : test::new_cable_dropped(typed, 3));
    ASSERT_EQ(shown.size(), expected) << (shown.empty() ? "no message" : shown.back());
    expect_words(shown);
    if (!shown.empty()) {
      EXPECT_NE(shown.front().find(d.words), std::string::npos) << shown.front();
    }
    host::message_log().clear();
    if (d.outcome == Outcome::refused) {
      EXPECT_EQ(shown.front(), d.words);
      // What was typed stays, and is built.
      EXPECT_EQ(field("cable_part"), q(typed));
      EXPECT_EQ(run("(points-now)"), kTypedPath);
      runtime().feed("complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(round-volume-p " + q(typed) + " 6 100)"), "T");
      EXPECT_EQ(run("(stored-data " + q(name) + ")"), stored);
    } else if (d.outcome == Outcome::replaced || d.outcome == Outcome::completed) {
      // OK builds what the dialog holds and stores what it built.
      EXPECT_EQ(run("(points-now)"), kStoredPath);
      if (std::string(d.key) == "BEND_RAD") {
        EXPECT_EQ(run("(let ((r pers::ext-rigid_cable-bend_rad)) (and (realp r) (= r 30)))"), "T");
      }
      runtime().feed("complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      std::string key = ":" + std::string(d.key);
      if (d.stored) {
        EXPECT_EQ(run("(stored-prop " + q(name) + " " + key + ")"), d.stored);
      }
      EXPECT_EQ(run("(< (abs (- (stored-prop " + q(name) + " :tot_length) (l-length 200))) 1d-9)"), "T");
      EXPECT_EQ(run("(round-volume-p " + q(name) + " 6 200)"), "T");
      // Opened again, the record is whole.
      host::message_log().clear();
      runtime().feed("rigid_cable :cable_part " + q(name));
      EXPECT_TRUE(errors().empty()) << errors().front();
      runtime().feed("cancel");
    } else {
      // The size kept in its place (the one its solid was built at) is
      // built by OK.
      EXPECT_EQ(run("(points-now)"), kStoredPath);
      host::message_log().clear();
      runtime().feed("complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(round-volume-p " + q(name) + " 6 200)"), "T");
      EXPECT_EQ(run("(stored-prop " + q(name) + " :current-shape-params)"), "(:DIAMETER 6 :MIN_STR_DIST 30)");
      host::message_log().clear();
      runtime().feed("rigid_cable :cable_part " + q(name));
      EXPECT_TRUE(errors().empty()) << errors().front();
      runtime().feed("cancel");
    }
    host::message_log().clear();

    // The empty part carrying the record: one path with the built part,
    // and the record's solid, which the part does not hold, is named too.
    root_current();
    runtime().feed("rigid_cable " + q(typed + "b") + " 0,0,0 100,0,0 100,100,0 :cable_part " + q(empty));
    ASSERT_TRUE(running());
    shown = errors();
    const bool opened = d.outcome != Outcome::refused;
    EXPECT_EQ(test::taking_said(shown), opened ? test::new_cable_dropped(typed + "b", 3) : "");
    ASSERT_EQ(shown.size(), expected + (opened ? 1 : 0)) << (shown.empty() ? "no message" : shown.back());
    if (!shown.empty()) {
      EXPECT_NE(shown.front().find(d.words), std::string::npos) << shown.front();
    }
    if (opened) {
      EXPECT_NE(shown.back().find("its part holds no solid"), std::string::npos) << shown.back();
    }
    if (d.outcome == Outcome::refused) {
      EXPECT_EQ(field("cable_part"), q(typed + "b"));
    }
    runtime().feed("cancel");
    EXPECT_FALSE(running());
    host::message_log().clear();
    if (d.outcome == Outcome::refused) {
      // Current, the empty part is refused as the built one is: the dialog
      // starts without it and goes on.
      step("(elan::current_part (host-pathname-to-obj " + q(empty) + "))");
      runtime().feed("rigid_cable");
      ASSERT_TRUE(running());
      EXPECT_EQ(errors(),
                std::vector<std::string>{std::string(d.words) + " The dialog starts without the current part."});
      EXPECT_EQ(field("cable_part"), "\"\"");
      runtime().feed("cancel");
      root_current();
      host::message_log().clear();
    }

    if (d.outcome == Outcome::refused) {
      // Modify Cable of the structure browser: the same refusal.
      step("(modeler:choose-popup-entry \"parcel-gbrowser\" " + q(name) + " \"Modify Cable\")");
      ASSERT_TRUE(running());
      EXPECT_EQ(errors(), std::vector<std::string>{d.words});
      EXPECT_EQ(field("cable_part"), "\"\"");
      runtime().feed("cancel");
      host::message_log().clear();
    }

    // The part current when the dialog starts.
    step(d.outcome == Outcome::refused ? "t" : with_name(d.form, name));
    step("(elan::current_part (host-pathname-to-obj " + q(name) + "))");
    runtime().feed("rigid_cable");
    ASSERT_TRUE(running());
    shown = errors();
    ASSERT_EQ(shown.size(), expected) << (shown.empty() ? "no message" : shown.back());
    if (!shown.empty()) {
      EXPECT_NE(shown.front().find(d.words), std::string::npos) << shown.front();
    }
    host::message_log().clear();
    if (d.outcome == Outcome::refused) {
      EXPECT_EQ(field("cable_part"), "\"\"");
      runtime().feed(q(typed + "c") + " 0,0,0 100,0,0 100,100,0 complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(round-volume-p " + q(typed + "c") + " 6 100)"), "T");
    } else {
      runtime().feed("cancel");
      EXPECT_FALSE(running());
    }
    root_current();
    host::message_log().clear();
    (void)digest;
  }
}

// The description walked key by key: every value a key's kind must refuse,
// and the key missing, stored with a built cable and opened from the part
// field. Whatever it does is said in words (or nothing, for a key that may
// be missing); a refused record leaves the typed cable, which OK builds; a
// replaced value (a refused size by the size its solid was built at) is
// built by OK and the cable opens again without a word. Then each key of a
// component entry, the clip's: a component left out is gone from the solid
// and the record after OK, a replaced value is built with the clip.
TEST_F(StoredRecord, EveryKeyOfTheDescriptionRefusesItsWrongValues) {
  int n = 0;
  for (const cables::stored_record::Key& k : cables::stored_record::keys()) {
    if (k.on_wrong == cables::stored_record::OnWrong::remade) continue;
    std::vector<std::string> values;
    for (std::string_view v : cables::stored_record::wrong_values(k.kind))
      if (!v.empty()) values.emplace_back(v);
    if (k.in_prop_list) values.emplace_back("");  // missing
    for (const std::string& value : values) {
      SCOPED_TRACE(std::string(k.name) + " " + (value.empty() ? "missing" : value));
      // A case that fails ends alone.
      open_wrong_value(k, value, n++);
      runtime().reset();
      host::message_log().clear();
    }
  }
  // The keys of a component entry, the clip's.
  build_with_clip("/clipped");
  for (const cables::stored_record::Key& k : cables::stored_record::component_keys()) {
    std::vector<std::string> values;
    for (std::string_view v : cables::stored_record::wrong_values(k.kind))
      if (!v.empty()) values.emplace_back(v);
    values.emplace_back("");  // missing
    for (const std::string& value : values) {
      SCOPED_TRACE("component " + std::string(k.name) + " " + (value.empty() ? "missing" : value));
      open_wrong_entry_value(k, value, n++);
      runtime().reset();
      host::message_log().clear();
    }
  }
}

void StoredRecord::open_wrong_entry_value(const cables::stored_record::Key& k, const std::string& value, int n) {
  std::string key = ":" + std::string(k.name);
  std::string name = "/w" + std::to_string(n), typed = "/x" + std::to_string(n);
  build_with_clip(name);
  step(value.empty() ? "(drop-comp " + q(name) + " " + key + ")"
                     : "(set-comp " + q(name) + " " + key + " '" + value + ")");
  std::string stored = run("(stored-data " + q(name) + ")");
  host::message_log().clear();
  runtime().feed("rigid_cable " + q(typed) + " 0,0,0 100,0,0 100,100,0 :cable_part " + q(name));
  ASSERT_TRUE(running());
  std::vector<std::string> shown = errors();
  const std::string taking = test::taking_said(shown);
  ASSERT_LE(shown.size(), 1u) << shown.back();
  // Only a colour, an angle or the other kind's distance may be left out;
  // the other kind's distance is not read, so a number out of its range
  // there changes nothing either.
  const bool other_kind = k.name == std::string_view("DIST_PERC") && value != "\"abc\"" && value != ":half-way";
  if ((!value.empty() || !k.may_be_missing) && !other_kind) {
    ASSERT_EQ(shown.size(), 1u) << "no message";
  }
  expect_words(shown);
  std::string said = shown.empty() ? "" : shown.front();
  // The new cable goes where the part is taken; a part refused takes
  // nothing, and the new cable stays.
  EXPECT_EQ(taking, said.rfind("The cable cannot be ", 0) == 0 ? "" : test::new_cable_dropped(typed, 3));
  host::message_log().clear();
  if (said.rfind("The cable cannot be ", 0) == 0) {
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(round-volume-p " + q(typed) + " 6 100)"), "T");
    EXPECT_EQ(run("(stored-data " + q(name) + ")"), stored);
    return;
  }
  bool left_out = said.find(" is left out: ") != std::string::npos;
  // Build is available whenever what the dialog holds differs from what is built.
  runtime().feed(said.empty() ? "complete" : ":build_cbl complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  if (left_out) {
    EXPECT_EQ(run("(stored-prop " + q(name) + " :comp-list)"), "NIL");
    EXPECT_EQ(run("(round-volume-p " + q(name) + " 6 200)"), "T");
  } else {
    EXPECT_EQ(run("(length (stored-prop " + q(name) + " :comp-list))"), "1");
    EXPECT_EQ(run("(same-volume-p " + q(name) + " \"/clipped\")"), "T");
  }
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part " + q(name));
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("cancel");
}

void StoredRecord::open_wrong_value(const cables::stored_record::Key& k, const std::string& value, int n) {
  std::string key = ":" + std::string(k.name);
  std::string name = "/w" + std::to_string(n), typed = "/x" + std::to_string(n);
  build_typed(name);
  if (!k.in_prop_list)
    step("(store-record " + q(name) + " '(" + key + " " + value + "))");
  else if (value.empty())
    step("(drop-prop " + q(name) + " " + key + ")");
  else
    step("(set-prop " + q(name) + " " + key + " '" + value + ")");
  std::string stored = run("(stored-data " + q(name) + ")");
  host::message_log().clear();
  runtime().feed("rigid_cable " + q(typed) + " 0,0,0 100,0,0 100,100,0 :cable_part " + q(name));
  ASSERT_TRUE(running());
  std::vector<std::string> shown = errors();
  const std::string taking = test::taking_said(shown);
  ASSERT_LE(shown.size(), 1u) << shown.back();
  if (!value.empty()) {
    ASSERT_EQ(shown.size(), 1u) << "no message";
  }
  expect_words(shown);
  std::string said = shown.empty() ? "" : shown.front();
  // The new cable goes where the part is taken; a part refused takes
  // nothing, and the new cable stays.
  EXPECT_EQ(taking, said.rfind("The cable cannot be ", 0) == 0 ? "" : test::new_cable_dropped(typed, 3));
  host::message_log().clear();
  runtime().feed("complete");
  if (said.rfind("The cable cannot be ", 0) == 0) {
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(round-volume-p " + q(typed) + " 6 100)"), "T");
    EXPECT_EQ(run("(stored-data " + q(name) + ")"), stored);
  } else {
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(round-volume-p " + q(name) + " 6 200)"), "T");
    EXPECT_EQ(run("(< (abs (- (stored-prop " + q(name) + " :tot_length) (l-length 200))) 1d-9)"), "T");
    runtime().feed("rigid_cable :cable_part " + q(name));
    EXPECT_TRUE(errors().empty()) << errors().front();
    runtime().feed("cancel");
  }
}

constexpr const char* kClipWithDefaults =
    "(:COMPONENT \"clip\" :ROT_ANGLE 0 :COLOR 65280 :DIST_LEN 50.0 :DIST_PERC NIL :DIST_TYPE :DISTANCE :FROM_END "
    ":START)";

const EntryDamage kEntryDamages[] = {
    // A wrong colour or angle: named, and the one a new component starts with is built.
    {"(set-comp NAME :color \"red\")", Outcome::replaced,
     "The cable's stored colour of component 1 (clip) is refused and not applied: \"red\" is not a colour. The "
     "cable takes 0,255,0",
     kClipWithDefaults},
    {"(set-comp NAME :color (expt 2 70))", Outcome::replaced, "1.18059162071741e21 is not a colour", kClipWithDefaults},
    {"(set-comp NAME :rot_angle \"x\")", Outcome::replaced,
     "angle of component 1 (clip) is refused and not applied: \"x\" is not a number. The cable takes 0 deg its "
     "solid was built with until",
     kClipWithDefaults},
    // A value of its place that no build takes: the one its build placed it
    // with, which the stamp lists.
    {"(set-comp NAME :from_end nil)", Outcome::replaced,
     "The cable's stored end to measure from of component 1 (clip) is refused and not applied: it is missing. The "
     "cable takes the start its solid was built with until you choose another: build the cable to keep it.",
     kClipWithDefaults},
    {"(set-comp NAME :from_end :middle)", Outcome::replaced,
     "end to measure from of component 1 (clip) is refused and not applied: it is neither the start nor the end.",
     kClipWithDefaults},
    {"(set-comp NAME :dist_type :weird)", Outcome::replaced, "it is neither distance nor percentage",
     kClipWithDefaults},
    {"(set-comp NAME :dist_type \"distance\")", Outcome::replaced, "\"distance\" is neither distance nor percentage",
     kClipWithDefaults},
    {"(set-comp NAME :dist_len -50)", Outcome::replaced,
     "distance of component 1 (clip) is refused and not applied: -50 mm is not a length", kClipWithDefaults},
    {"(set-comp NAME :dist_len \"x\")", Outcome::replaced, "The cable takes 50 mm its solid was built with",
     kClipWithDefaults},
    {"(set-comp NAME :dist_len 1d300)", Outcome::replaced, "1e300 mm is not a length", kClipWithDefaults},
    {"(set-comp NAME :dist_perc \"x\")", Outcome::replaced,
     "percentage of component 1 (clip) is refused and not applied: \"x\" is not a number. The cable takes none",
     kClipWithDefaults},
    {"(set-comp NAME :dist_type :percentage)", Outcome::replaced,
     "kind of distance of component 1 (clip) is refused and not applied: its percentage cannot be taken: it is "
     "missing. The cable takes distance 50 mm its solid was built with",
     kClipWithDefaults},
    {"(set-comp NAME :component \"nothing\")", Outcome::replaced,
     "The cable's stored name of component 1 (nothing) is refused and not applied: \"nothing\" is not in the "
     "component catalog of the shape Round. The cable takes \"clip\" its solid was built with",
     kClipWithDefaults},
    // Without the stamp nothing tells how it was placed: named and left out.
    {"(progn (unstamp NAME) (set-comp NAME :from_end nil))", Outcome::left_out,
     "The cable's stored component 1 (clip) is left out: its end to measure from cannot be taken: it is "
     "missing. The cable is built without it until you add it again.",
     nullptr},
    {"(progn (unstamp NAME) (set-comp NAME :from_end :middle))", Outcome::left_out,
     "its end to measure from cannot be taken: it is neither the start nor the end.", nullptr},
    {"(progn (unstamp NAME) (set-comp NAME :dist_type :percent))", Outcome::left_out,
     "it is neither distance nor percentage", nullptr},
    {"(progn (unstamp NAME) (set-comp NAME :dist_len -50))", Outcome::left_out,
     "its distance cannot be taken: -50 mm is not a length", nullptr},
    {"(progn (unstamp NAME) (set-comp NAME :dist_type :percentage) (set-comp NAME :dist_perc 150))", Outcome::left_out,
     "150 is not a percentage from 0 to 100", nullptr},
    {"(progn (unstamp NAME) (set-comp NAME :component \"nothing\"))", Outcome::left_out,
     "The cable's stored component 1 (nothing) is left out: its name cannot be taken: \"nothing\" is not in the "
     "component catalog of the shape Round.",
     nullptr},
    // Within the modeler's extent but beyond the cable's end: a place right
    // in itself, kept at its number; the build names it and skips it.
    {"(set-comp NAME :dist_len 5000)", Outcome::kept,
     "its stored components are not the components its solid was built with",
     "(:COMPONENT \"clip\" :ROT_ANGLE 0 :COLOR 65280 :DIST_LEN 5000 :DIST_PERC NIL :DIST_TYPE :DISTANCE :FROM_END "
     ":START)"},
    // An entry that names no component: the name the build's stamp lists
    // for it is taken.
    {"(set-comp NAME :component 7)", Outcome::replaced,
     "The cable's stored name of component 1 is refused and not applied: 7 is not the name of a component. The "
     "cable takes \"clip\" its solid was built with until you choose another: build the cable to keep it.",
     kClipWithDefaults},
    // Without the stamp nothing tells it: the entry is left out alone.
    {"(progn (unstamp NAME) (set-comp NAME :component 7))", Outcome::left_out,
     "The cable's stored component 1 is left out: its name cannot be taken: 7 is not the name of a component.",
     nullptr},
};

// Each damaged component entry opened with the part current and from the
// part field while a new cable is typed; each with the next step: Build and
// OK build what the dialog holds and store what was built, and the cable
// opens again without a word.
TEST_F(StoredRecord, EveryWrongComponentValueIsNamedReplacedOrLeftOut) {
  build_with_clip("/clipped");
  int n = 0;
  for (const EntryDamage& d : kEntryDamages) {
    SCOPED_TRACE(d.form);
    open_damaged_entry(d, n++);
    runtime().reset();
    host::message_log().clear();
  }
}

void StoredRecord::open_damaged_entry(const EntryDamage& d, int n) {
  std::string name = "/c" + std::to_string(n), typed = "/u" + std::to_string(n);
  build_with_clip(name);
  step(with_name(d.form, name));
  std::string stored = run("(stored-data " + q(name) + ")");

  // The part current when the dialog starts.
  step("(elan::current_part (host-pathname-to-obj " + q(name) + "))");
  host::message_log().clear();
  runtime().feed("rigid_cable");
  ASSERT_TRUE(running());
  std::vector<std::string> shown = errors();
  ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
  EXPECT_NE(shown.front().find(d.words), std::string::npos) << shown.front();
  runtime().feed("cancel");
  root_current();
  EXPECT_EQ(run("(stored-data " + q(name) + ")"), stored);

  // The part field, while a new cable is being typed.
  host::message_log().clear();
  runtime().feed("rigid_cable " + q(typed) + " 0,0,0 100,0,0 100,100,0 :cable_part " + q(name));
  ASSERT_TRUE(running());
  shown = errors();
  // The new cable goes where the part is taken; a part refused takes
  // nothing, and the new cable stays.
  EXPECT_EQ(test::taking_said(shown), d.outcome == Outcome::refused ? "" : test::new_cable_dropped(typed, 3));
  ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
  expect_words(shown);
  EXPECT_NE(shown.front().find(d.words), std::string::npos) << shown.front();
  host::message_log().clear();
  if (d.outcome == Outcome::refused) {
    EXPECT_EQ(field("cable_part"), q(typed));
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(round-volume-p " + q(typed) + " 6 100)"), "T");
    EXPECT_EQ(run("(stored-data " + q(name) + ")"), stored);
    return;
  }
  if (d.outcome == Outcome::left_out) {
    EXPECT_EQ(run("(get-cable-var :comp-list)"), "NIL");
  }
  runtime().feed(":build_cbl");
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  std::vector<std::string> said = statuses();
  EXPECT_NE(std::find(said.begin(), said.end(), "Modified: " + name), said.end());
  if (d.outcome == Outcome::left_out) {
    // The clip is gone from the solid and from the record alike.
    EXPECT_EQ(run("(stored-prop " + q(name) + " :comp-list)"), "NIL");
    EXPECT_EQ(run("(round-volume-p " + q(name) + " 6 200)"), "T");
  } else if (d.outcome == Outcome::kept) {
    // The record keeps the entry; the solid has no clip it could not place.
    EXPECT_EQ(run("(comp-entry " + q(name) + ")"), d.stored);
    EXPECT_EQ(run("(round-volume-p " + q(name) + " 6 200)"), "T");
  } else {
    EXPECT_EQ(run("(comp-entry " + q(name) + ")"), d.stored);
    EXPECT_EQ(run("(same-volume-p " + q(name) + " \"/clipped\")"), "T");
  }
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part " + q(name));
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("cancel");
}

// A damaged component entry damages only itself. A caller's assembly with
// clips at 80 and 300 mm; its 80 entry damaged every way (no list, each key
// missing or of a wrong kind), with the 300 entry after it, before it
// (reordered), removed, or with a clip at 150 appended: the reading names
// the damaged entry alone, takes the built one it is from the stamp, and
// keeps every other entry. Then the sessions that lost entries, end to end: Build and
// OK build, a caller's build with its own list builds, and a removed entry
// is named at the opening.
TEST_F(StoredRecord, ADamagedComponentEntryDamagesOnlyItself) {
  step(R"LISP(
(defun clip-at (d) (list :component "clip" :dist_len d :dist_type :distance :from_end :start))
(defun build-clips (comps)
  (kro-build-rigid-cable "/d" :build-method :assy :wire-feedback (lay-out '((0 0 0) (200 0 0) (200 200 0)))
    :shape-params (list :uid "Round" :params '(:diameter 6 :min_str_dist 30) :bend-rad 30) :comp-list comps))
(defun without (e key) (let ((c (copy-list e))) (remf c key) c))
(defun with (e key v) (let ((c (copy-list e))) (setf (getf c key) v) c))
(defun places (comps) (mapcar (lambda (e) (list (getf e :component) (getf e :dist_len))) comps))
(defun stored-places () (places (stored-prop "/d" :comp-list)))
(defun clip-members () (remove-if-not (lambda (k) (search "COMP" (symbol-name k))) (mapcar #'car (members "/d"))))
(defun damage (form layout)
  (let ((d (eval `(let ((e ',(first *built*))) ,form))))
    (set-prop "/d" :comp-list (eval `(let ((d ',d) (b ',(second *built*))) ,layout)))))
)LISP");
  ASSERT_NE(run("(build-clips (list (clip-at 80) (clip-at 300)))"), "NIL");
  step("(defparameter *built* (stored-prop \"/d\" :comp-list))");
  step("(defparameter *record* (copy-tree (stored-data \"/d\")))");
  const char* damages[] = {
      "42",
      "\"abc\"",
      ":clip",
      "1.5",
      "'(:component)",
      "(without e :component)",
      "(without e :dist_type)",
      "(without e :dist_len)",
      "(without e :from_end)",
      "(without e :color)",
      "(with e :component 7)",
      "(with e :component \"zzz\")",
      "(with e :dist_type \"x\")",
      "(with e :dist_len \"x\")",
      "(with e :from_end 5)",
      "(with e :rot_angle \"x\")",
      "(with e :color \"red\")",
  };
  struct Layout {
    const char* list;    // the stored list, d the damaged entry, b the 300 one
    int at;              // the damaged entry's number in it
    const char* places;  // the entries the reading takes
  };
  const Layout layouts[] = {
      {"(list d b)", 1, "((\"clip\" 80) (\"clip\" 300))"},
      {"(list b d)", 2, "((\"clip\" 300) (\"clip\" 80))"},
      {"(list d)", 1, "((\"clip\" 80))"},
      {"(list d b (clip-at 150))", 1, "((\"clip\" 80) (\"clip\" 300) (\"clip\" 150))"},
  };
  for (const char* form : damages) {
    for (const Layout& l : layouts) {
      SCOPED_TRACE(std::string(form) + " in " + l.list);
      step("(store-record \"/d\" (copy-tree *record*))");
      step(std::string("(damage '") + form + " '" + l.list + ")");
      const std::string said = run("(nth-value 1 (kro-read-cable-data (host-pathname-to-obj \"/d\")))");
      EXPECT_EQ(run("(places (get-cable-var :comp-list))"), l.places);
      EXPECT_EQ(run("(kro-num-table-rows :table *kro-comps-table*)"),
                std::to_string(std::count(l.places, l.places + std::strlen(l.places), '(') - 1));
      // Named alone, by its own number.
      EXPECT_NE(said.find("component " + std::to_string(l.at) + " "), std::string::npos) << said;
      for (int other = 1; other <= 3; ++other) {
        if (other == l.at) continue;
        EXPECT_EQ(said.find("component " + std::to_string(other) + " "), std::string::npos) << said;
      }
    }
  }
  step("(store-record \"/d\" (copy-tree *record*))");

  // Not a list: Build, then OK, build both clips; so does a caller's build
  // with its own list over such a record.
  step("(damage 42 '(list d b))");
  step("(elan::current_part (host-pathname-to-obj \"/d\"))");
  host::message_log().clear();
  runtime().feed("rigid_cable");
  ASSERT_TRUE(running());
  runtime().feed(":build_cbl");
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_EQ(run("(stored-places)"), "((\"clip\" 80) (\"clip\" 300))");
  EXPECT_EQ(run("(clip-members)"), "(:COMP1 :COMP2)");
  root_current();
  step("(damage \"abc\" '(list d b))");
  host::message_log().clear();
  ASSERT_NE(run("(build-clips (list (clip-at 80) (clip-at 300)))"), "NIL");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(stored-places)"), "((\"clip\" 80) (\"clip\" 300))");

  // Reordered, or a caller's entry appended after one without a name: OK
  // keeps every entry and builds each.
  for (const char* damaged : {"(damage '(with e :dist_len \"x\") '(list b d))",
                              "(damage '(without e :component) '(list d b (clip-at 150)))"}) {
    SCOPED_TRACE(damaged);
    step("(store-record \"/d\" (copy-tree *record*))");
    step(damaged);
    const std::string entered = run("(length (stored-prop \"/d\" :comp-list))");
    runtime().feed("rigid_cable :cable_part \"/d\" complete");
    EXPECT_FALSE(running());
    EXPECT_EQ(run("(length (stored-prop \"/d\" :comp-list))"), entered);
    EXPECT_EQ(run("(length (clip-members))"), entered);
    root_current();
  }

  // A caller's build answered no over such a record, stamped or of an
  // earlier release: the components of the earlier build stand, and what
  // it stores the reader takes.
  for (const char* record : {"t", "(unstamp \"/d\")"}) {
    SCOPED_TRACE(record);
    step("(store-record \"/d\" (copy-tree *record*))");
    step(record);
    step("(damage 42 '(list d b))");
    const std::string standing = run("(clip-members)");
    host::message_log().clear();
    host::input_buffer().put(":no");
    ASSERT_NE(run("(build-clips (list (clip-at 5) (clip-at 300)))"), "NIL");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(warnings().size(), 1u) << testing::PrintToString(warnings());
    EXPECT_EQ(run("(clip-members)"), standing);
    EXPECT_EQ(run("(every #'stringp (mapcar #'car (stored-places)))"), "T");
  }
  root_current();

  // The 300 entry removed, the 80 one damaged: the opening names the
  // damaged distance and the component its solid holds that the record no
  // longer lists; OK then builds the record's one clip.
  step("(store-record \"/d\" (copy-tree *record*))");
  step("(damage '(with e :dist_len \"x\") '(list d))");
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/d\"");
  std::vector<std::string> shown = errors();
  ASSERT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
  EXPECT_NE(shown.front().find("distance of component 1 (clip)"), std::string::npos) << shown.front();
  EXPECT_NE(shown.back().find("The cable is stored without a component its solid was built with: component 2 (clip)"),
            std::string::npos)
      << shown.back();
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(stored-places)"), "((\"clip\" 80))");
  EXPECT_EQ(run("(clip-members)"), "(:COMP1)");
}

// A reference cable is compared by its stored length, read through the
// record's check: a cable whose record the cable part check refuses, or
// whose length is missing or beyond the working extent, is refused in words
// and the reference stays as it was; the mended cable is taken.
TEST_F(StoredRecord, AReferenceCableIsReadThroughTheRecordsCheck) {
  build_typed("/g");
  build_typed("/r");
  step("(defparameter *kept* (copy-tree (stored-data \"/r\")))");
  struct Case {
    const char* form;
    const char* words;
  } cases[] = {
      {"(progn (unstamp \"/r\") (set-prop \"/r\" :shape-uid 5))",
       "The cable r cannot be a reference: its stored shape cannot be taken: 5 is not the name of a shape."},
      {"(set-prop \"/r\" :tot_length 2d12)",
       "The cable r cannot be a reference: its stored length cannot be taken: 2000000000000 mm is not a length a "
       "path within the modeler's working extent can have."},
      {"(set-prop \"/r\" :tot_length 1d300)", "its stored length cannot be taken: 1e300 mm is not a length"},
      {"(set-prop \"/r\" :tot_length \"abc\")", "its stored length cannot be taken: \"abc\" is not a number"},
      {"(drop-prop \"/r\" :tot_length)",
       "The cable r cannot be a reference: its stored length cannot be taken: it is "
       "missing."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    std::string typed = "/n" + std::to_string(n++);
    step(c.form);
    host::message_log().clear();
    runtime().feed("rigid_cable " + q(typed) + " 0,0,0 100,0,0 100,300,0 :ref_cable \"/r\"");
    ASSERT_TRUE(running());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors().front().find(c.words), std::string::npos) << errors().front();
    expect_words(errors());
    EXPECT_NE(length_field().find("Cable Length: 387.124 "), std::string::npos);
    // Another reference is taken; the refused one leaves it as it is.
    runtime().feed(":ref_cable \"/g\"");
    EXPECT_NE(length_field().find("Delta Length: 0 "), std::string::npos);
    host::message_log().clear();
    runtime().feed(":ref_cable \"/r\"");
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_NE(length_field().find("Delta Length: 0 "), std::string::npos);
    // Mended, the cable is a reference; OK builds the new cable.
    step("(store-record \"/r\" (copy-tree *kept*))");
    host::message_log().clear();
    runtime().feed(":ref_cable \"/r\"");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_NE(length_field().find("Delta Length: 0 "), std::string::npos);
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_EQ(run("(< (abs (- (volume " + q(typed) + ") (* pi 9 (+ 340 (* 15 pi))))) 1d-3)"), "T");
    runtime().reset();
  }
}

// A size the shape's own function cannot draw is refused as a typed one
// is: the Flat cable built at 10 x 2 and stored at 2 x 3 opens at the size
// its solid was built at; cancel leaves the solid and the record as they
// were, OK builds that size and stores it.
TEST_F(StoredRecord, AStoredSizeIsDrawnThroughTheShapesFunction) {
  root_current();
  runtime().feed("rigid_cable \"/f\"");
  step("(kro-set-shape \"Flat\")");
  runtime().feed(":cable_dia_vals \"10 2\" 0,0,0 200,0,0 200,200,0 complete");
  ASSERT_FALSE(running());
  root_current();
  step("(set-prop \"/f\" :current-shape-params '(:width 2 :height 3 :min_str_dist 20))");
  std::string stored = run("(stored-data \"/f\")"), digest = run("(host-model-digest)");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/t\" 0,0,0 100,0,0 100,100,0 :cable_part \"/f\"");
  ASSERT_TRUE(running());
  std::vector<std::string> shown = errors();
  EXPECT_EQ(test::taking_said(shown), test::new_cable_dropped("/t", 3));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front().rfind("The cable's stored size of the shape Flat is refused and not applied.", 0), 0u)
      << shown.front();
  EXPECT_EQ(field("cable_dia_vals"), "\"10 2\"");
  host::message_log().clear();
  runtime().feed("cancel");
  EXPECT_EQ(run("(stored-data \"/f\")"), stored);
  EXPECT_EQ(run("(host-model-digest)"), digest);
  // OK builds the size its solid was built at, and stores it.
  runtime().feed("rigid_cable :cable_part \"/f\"");
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(stored-prop \"/f\" :current-shape-params)"), "(:WIDTH 10 :HEIGHT 2 :MIN_STR_DIST 15)");
}

// OK reports a change only when it made one: a cable opened and OKed as it
// is stays as it was and is not reported modified; a change of its data is.
TEST_F(StoredRecord, OkReportsOnlyAChangeItMade) {
  build_typed("/k");
  std::string stored = run("(stored-data \"/k\")");
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/k\" complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  expect_no_modified();
  EXPECT_EQ(run("(stored-data \"/k\")"), stored);

  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/k\" :part_rev \"2\" complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(statuses().front(), "Modified: /k");
  EXPECT_EQ(run("(stored-prop \"/k\" :part_rev)"), "\"2\"");

  // A new cable typed while the part field names a cable whose stored size
  // is refused: OK builds the size its solid was built at, and reports it.
  step("(set-prop \"/k\" :current-shape-params '(:diameter 0 :min_str_dist 30))");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/n\" 0,0,0 100,0,0 100,100,0 :cable_part \"/k\" 300,200,0 complete");
  EXPECT_FALSE(running());
  std::vector<std::string> said = statuses();
  EXPECT_NE(std::find(said.begin(), said.end(), "Modified: /k"), said.end());
  EXPECT_EQ(run("(stored-prop \"/k\" :current-shape-params)"), "(:DIAMETER 6 :MIN_STR_DIST 30)");
}

// A cable opened again and given, as typed, the value a field already holds
// (or another value and then the one it holds) is not changed: OK reports no
// change, the record is as stored and the model as it was. No material is
// one value, stored as the empty text a new cable starts with or as the NIL
// a material chosen as none is stored as; from the part field and from
// Modify Cable alike.
TEST_F(StoredRecord, AFieldTypedBackToItsValueIsNoChange) {
  build_typed("/k");
  ASSERT_EQ(run("(stored-prop \"/k\" :cable_material)"), "\"\"");
  for (const char* material : {"\"\"", "nil"}) {
    SCOPED_TRACE(material);
    step(std::string("(set-prop \"/k\" :cable_material ") + material + ")");
    const std::string stored = run("(stored-data \"/k\")"), model = run("(host-model-digest)");
    for (const char* typed : {":bend_rad 30", ":cable_dia_vals \"6\"", ":shape_rot 0", ":bend_rad 45 :bend_rad 30",
                              ":cable_material \"\"", ":cable_material \"PVC\" :cable_material \"\""}) {
      for (bool browser : {false, true}) {
        SCOPED_TRACE(std::string(typed) + (browser ? " from Modify Cable" : " from the part field"));
        if (browser) {
          root_current();
          host::message_log().clear();
          step("(modeler:choose-popup-entry \"parcel-gbrowser\" \"/k\" \"Modify Cable\")");
          ASSERT_TRUE(running());
          EXPECT_TRUE(errors().empty()) << errors().front();
        } else {
          open_quietly("/k");
        }
        runtime().feed(typed);
        runtime().feed("complete");
        EXPECT_FALSE(running());
        EXPECT_TRUE(errors().empty()) << errors().front();
        expect_no_modified();
        EXPECT_EQ(run("(stored-data \"/k\")"), stored);
        root_current();
        EXPECT_EQ(run("(host-model-digest)"), model);
        runtime().reset();
      }
    }
  }
}

// The size or the material a cable has, typed back, keeps what depends on
// it: its components, its colours and angles stay, OK reports no change and
// the record and the model are as they were; another size resets them.
TEST_F(StoredRecord, TheSizeOrMaterialTypedBackKeepsWhatDependsOnIt) {
  root_current();
  runtime().feed(
      "rigid_cable \"/kc\" 0,0,0 200,0,0 200,200,0 :cable_col 255,0,0 :shape_rot 15 :comp_edit '(:action :add :row "
      "nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept complete");
  ASSERT_FALSE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  root_current();
  const std::string stored = run("(stored-data \"/kc\")"), model = run("(host-model-digest)");
  for (const char* typed :
       {":cable_dia_vals \"6\"", ":cable_material \"\"", ":cable_dia_vals \"8\" :cable_dia_vals \"6\""}) {
    SCOPED_TRACE(typed);
    open_quietly("/kc");
    runtime().feed(typed);
    const bool back = std::string(typed).find("\"8\"") == std::string::npos;
    EXPECT_EQ(run("(list (get-cable-var :cable_col) (length (get-cable-var :comp-list)))"),
              back ? "(16711680 1)" : "(13421772 0)");
    runtime().feed(back ? "complete" : "cancel");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    expect_no_modified();
    EXPECT_EQ(run("(stored-data \"/kc\")"), stored);
    root_current();
    EXPECT_EQ(run("(host-model-digest)"), model);
    runtime().reset();
  }
}

// With no size left to keep (the shape's function now refuses the stored
// size and every size of the shape's catalog), the cable opens without a
// size: Build says so in words, OK is refused, and a size chosen mends it.
TEST_F(StoredRecord, WithNoSizeToKeepBuildAsksForOne) {
  build_typed("/z");
  test::Restore keep;
  keep.function("LUMO-CABLES", "DRAW-ROUND-CABLE");
  step(
      "(let ((draw (fdefinition 'draw-round-cable)))"
      "  (setf (fdefinition 'draw-round-cable)"
      "        (lambda (params) (if (< (getf params :diameter) 9) (values :error :value-outside-range)"
      "                             (funcall draw params)))))");
  std::string stored = run("(stored-data \"/z\")");
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/z\"");
  ASSERT_TRUE(running());
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find("The cable has no size until you choose one"), std::string::npos) << errors().front();
  host::message_log().clear();
  runtime().feed(":build_cbl");
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable has no size: enter a size, then build"});
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_TRUE(running());
  expect_no_modified();
  EXPECT_EQ(run("(stored-data \"/z\")"), stored);
  host::message_log().clear();
  runtime().feed(":cable_dia_vals \"9\" :build_cbl complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(round-volume-p \"/z\" 9 200)"), "T");
}

}  // namespace
