// A stored value the record's check refuses is replaced by what the rest of
// the record says the solid was built with: a bend radius by the one the
// build's stamp (or, stamped before it named one, the rows) holds, and by the build's
// stamp (the size, the profile angle, a connector, the build method), and only a
// value nothing else tells by the one a new cable starts with. At every kind of site (tests/support/cable_sites.h) and
// in inches, each key of the record damaged is named at opening, OK builds what the dialog holds (the solid's volume is
// the section's area times the stored length), the record then holds what was built, and the cable opens again in
// silence. What the solid was built with, typed back or built again, is no change: OK keeps the record as stored.
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "cables/model/built_stamp.h"
#include "cables/model/stored_record.h"
#include "host/dialogs/action_runtime.h"
#include "host/model/model.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;
namespace record = cables::stored_record;

// (record-area name) of the stored size; (volume-fits name): the part's
// volume is that area times the stored length.
constexpr const char* kHelpers = R"LISP(
(defun record-area (name) (cable-section-area (stored-prop name :current-shape-params)))
(defun volume-fits (name)
  (let ((v (volume name)) (a (record-area name)) (l (stored-prop name :tot_length)))
    (and (realp a) (realp l) (< (abs (- v (* a l))) (* 1d-6 v)))))
;; Each stored row's radius: T for 0, NIL for none.
(defun zero-radii (name) (mapcar (lambda (r) (and r (zerop r))) (row-radii name)))
;; The faces of the feature of a cable's item (:cable, :conn1, :comp1 ...):
;; in the cable part, else in the item's member; whether one shows a colour.
(defun item-faces (name kind)
  (let* ((part (host-pathname-to-obj name))
         (feature (if (eq kind :cable) "SR_Cable" (string-capitalize (symbol-name kind))))
         (in (lambda (obj) (and obj (oli::select_by_name :s_feature
                                     (format nil "~A/~A" (host-inq-obj-pathname obj) feature))))))
    (or (funcall in (kro-find-cable-obj part :comp :cable)) (funcall in (kro-find-cable-obj part :comp kind)))))
(defun faces-show (name kind colour)
  (and (some (lambda (f) (eql (host-inq-face-color f) colour)) (item-faces name kind)) t))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

struct Case {
  const test::CableSite* site;
  bool inches;  // opened and OKed with inches as the user's length unit
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.site->name << (c.inches ? " inch" : " mm"); }
};

// The radius the cable is built at: one the shape's catalog does not start
// with (the round shape starts at 30, the flat one at 10, which its section
// does not fit; the bare shape has none).
int built_radius(const test::CableSite& site) { return std::string(site.shape.uid) == "Round" ? 40 : 20; }

class BuiltValues : public test::SampleCatalogs, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    load((std::string(test::kSiteShapes) + test::kStoredRecordHelpers + kHelpers).c_str(),
         std::string("(progn ") + GetParam().site->use + ")");
  }
  void TearDown() override {
    runtime().reset();
    step("(host-set-user-units :length :mm)");
  }
  // A cable built at the site's shape by typed input, in mm, red (a colour
  // no setting starts with).
  static void build(const std::string& name) {
    build_typed(name, kTypedL, ":bend_rad " + std::to_string(built_radius(*GetParam().site)) + " :cable_col 255,0,0");
  }
  // Another cable edited in between (built and OKed; one built before is
  // opened and OKed): the site's other shape, its own size, radius and
  // colour. Nothing of it may reach a cable opened after it.
  static void edit_another(const std::string& name) {
    const test::CableSite& site = *GetParam().site;
    root_current();
    if (run("(host-pathname-to-obj " + q(name) + ")") != "NIL") {
      open_quietly(name);
      runtime().feed("complete");
      ASSERT_FALSE(running()) << testing::PrintToString(errors());
      ASSERT_EQ(run("(get-cable-var :shape-uid)"), q(site.other.uid));
      root_current();
      host::message_log().clear();
      return;
    }
    runtime().feed("rigid_cable " + q(name) + " :cable_dia_vals");
    step(std::string("(modeler:pick \"KRO-SHAPE-RA\" ") + q(site.other.display) + ")");
    step("(modeler:click-rows \"KRO-SHAPE-DT\" " + std::to_string(site.other.row) + ")");
    step("(modeler:apply-table \"KRO-SHAPE-DT\")");
    runtime().feed("0,0,0 0,150,0 150,150,0 :bend_rad " + std::to_string(static_cast<int>(site.other.bend)) +
                   " :cable_col 0,0,255 complete");
    ASSERT_FALSE(running()) << testing::PrintToString(errors());
    ASSERT_TRUE(errors().empty()) << errors().front();
    ASSERT_EQ(run("(stored-prop " + q(name) + " :shape-uid)"), q(site.other.uid));
    root_current();
    host::message_log().clear();
  }
  // The record's value of key, printed.
  static std::string stored(const std::string& name, const record::Key& k) {
    return run("(stored-prop " + q(name) + " :" + std::string(k.name) + ")");
  }
  // One key damaged by form (NAME standing for the cable), opened, OKed and
  // opened again.
  static void damaged(const record::Key& k, const std::string& form, int n);
};

// Keys the rest of the record or the solid tells the built value of: after
// OK the record holds the value it was built with.
bool told_by_record(const record::Key& k) {
  for (const char* key : {"BEND_RAD", "SHAPE_ROT", "CONN1", "CONN2", "BUILD_METHOD", "CURRENT-SHAPE-PARAMS",
                          "SHAPE-UID", "CABLE_COL", "CONN1_COL", "CONN2_COL"})
    if (k.name == key) return true;
  return false;
}

// Keys whose built value the stamp or the solid tells even where the
// record lacks them (the shape, the cable's colour on its faces): missing,
// they are named and stored again as built.
bool told_when_missing(const record::Key& k) { return k.name == "SHAPE-UID" || k.name == "CABLE_COL"; }

void BuiltValues::damaged(const record::Key& k, const std::string& form, int n) {
  const std::string name = "/s" + std::to_string(n);
  build(name);
  const std::string built = stored(name, k);
  step(test::with_name(form, name));
  // Another cable edited in between: the damaged one reads its record and
  // its solid alone.
  edit_another("/another");
  if (GetParam().inches) step("(host-set-user-units :length :inch)");
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part " + q(name));
  ASSERT_TRUE(running());
  std::vector<std::string> said = errors();
  // A key a new cable may lack is completed in silence, unless the stamp
  // or the solid tells it; any other is named once, with what it takes.
  const bool missing = form.rfind("(drop-prop", 0) == 0 && k.may_be_missing && !told_when_missing(k);
  if (!missing) {
    ASSERT_EQ(said.size(), 1u) << (said.empty() ? "no message" : said.back());
  }
  for (const std::string& s : said) EXPECT_EQ(s.find("changed after it was built"), std::string::npos) << s;
  if (k.name == "CABLE_COL") {
    EXPECT_NE(said.front().find("The cable takes 255,0,0 until"), std::string::npos) << said.front();
  }
  if (k.name == "SHAPE-UID") {
    EXPECT_NE(said.front().find("The cable takes the shape " + std::string(GetParam().site->shape.uid) +
                                " its solid was built with until"),
              std::string::npos)
        << said.front();
  }
  EXPECT_EQ(run("(get-cable-var :shape-uid)"), q(GetParam().site->shape.uid));
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running()) << (errors().empty() ? "OK did not end the dialog" : errors().back());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(volume-fits " + q(name) + ")"), "T");
  EXPECT_EQ(run("(faces-show " + q(name) + " :cable 16711680)"), "T");
  // A key a new cable may lack stays left out: each opening completes it.
  if (told_by_record(k) && !missing) {
    EXPECT_EQ(stored(name, k), built);
  }
  // What OK stored opens in silence.
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part " + q(name));
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  step("(host-set-user-units :length :mm)");
  root_current();
}

// Each key a wrong value replaces (the size too: by the one its solid was
// built at; a colour by the one its faces show; the shape by the one the
// stamp names), damaged every way its kind must refuse and left out, with
// another cable edited before it is opened.
TEST_P(BuiltValues, EachDamagedKeyIsReplacedByWhatWasBuilt) {
  int n = 0;
  for (const record::Key& k : record::keys()) {
    if (!k.in_prop_list || (k.on_wrong != record::OnWrong::replace && k.on_wrong != record::OnWrong::keep_size &&
                            k.kind != record::Kind::shape_uid))
      continue;
    std::vector<std::string> forms;
    for (std::string_view v : record::wrong_values(k.kind))
      if (!v.empty()) forms.push_back("(set-prop NAME :" + std::string(k.name) + " '" + std::string(v) + ")");
    forms.push_back("(drop-prop NAME :" + std::string(k.name) + ")");
    for (const std::string& form : forms) {
      SCOPED_TRACE(form);
      damaged(k, form, n++);
      runtime().reset();
      host::message_log().clear();
    }
  }
}

// The bend radius the cable was built at (40 on the round shape, whose
// catalog starts at 30; 20 on the flat one, whose first radius its section
// does not fit, and on the bare one, which has none), where the stored one
// is refused or none is stored: named, built and stored.
TEST_P(BuiltValues, ARefusedBendRadiusTakesTheOneBuilt) {
  const int r = built_radius(*GetParam().site);
  const std::string radius = std::to_string(r);
  int n = 0;
  for (const char* form : {"(set-prop NAME :bend_rad -5)", "(set-prop NAME :bend_rad nil)",
                           "(drop-prop NAME :bend_rad)", "(set-prop NAME :bend_rad \"thirty\")"}) {
    SCOPED_TRACE(form);
    const std::string name = "/r" + std::to_string(n++);
    build(name);
    step(test::with_name(form, name));
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_EQ(errors().size(), 1u);
    const std::string said = errors().front();
    EXPECT_NE(said.find(GetParam().inches ? " in until" : "The cable takes " + radius + " mm until"), std::string::npos)
        << said;
    EXPECT_EQ(run("(= (get-cable-var :bend_rad) " + radius + ")"), "T");
    runtime().feed(":build_cbl complete");
    ASSERT_FALSE(running()) << testing::PrintToString(errors());
    EXPECT_EQ(run("(= (stored-prop " + q(name) + " :bend_rad) " + radius + ")"), "T");
    EXPECT_EQ(run("(volume-fits " + q(name) + ")"), "T");
    step("(host-set-user-units :length :mm)");
    open_quietly(name);
    runtime().feed("cancel");
  }
}

// A stored value of the build's stamp a caller changed to another value the
// record takes (the bend radius, the size, the profile angle, the build
// method): opening names the change in its own words (never as a path or
// length changed after the build), OK builds the cable as the record says
// and keeps the caller's value, and the cable then opens in silence.
TEST_P(BuiltValues, AValidValueChangedAfterTheBuildIsNamedAndBuilt) {
  const test::CableSite& site = *GetParam().site;
  const std::string uid = q(site.shape.uid);
  // Another row of the same shape's catalog.
  const int other_row = site.shape.row == 1 ? (std::string(site.shape.uid) == "Round" ? 2 : 0) : 1;
  struct Change {
    const char* key;
    std::string value;  // Lisp data
    const char* named;  // what the message names
  };
  const Change changes[] = {
      {"bend_rad", std::to_string(built_radius(site) + 10), "its stored bend radius "},
      {"current-shape-params",
       "(host-read-logical-table-row " + uid + " :row " + std::to_string(other_row) + " :units :internal)",
       "its stored size "},
      {"shape_rot", "0.5", "its stored angle of the profile "},
      {"build_method", ":assy", "its stored build method AsAssy "},
  };
  int n = 0;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.key);
    const std::string name = "/v" + std::to_string(n++);
    build(name);
    step("(set-prop " + q(name) + " :" + c.key + " " + c.value + ")");
    const std::string changed = run("(stored-prop " + q(name) + " :" + c.key + ")");
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    ASSERT_EQ(errors().size(), 1u) << testing::PrintToString(errors());
    const std::string said = errors().front();
    EXPECT_NE(said.find("The cable was changed after it was built: " + std::string(c.named)), std::string::npos)
        << said;
    EXPECT_EQ(said.find("length"), std::string::npos) << said;
    EXPECT_EQ(said.find("points"), std::string::npos) << said;
    EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(stored-prop " + q(name) + " :" + c.key + ")"), changed);
    // Built as an assembly, the cable is a member of its own.
    if (std::string(c.key) == "build_method")
      EXPECT_EQ(run("(host-inq-part-p (host-pathname-to-obj " + q(name) + "))"), "NIL");
    else
      EXPECT_EQ(run("(volume-fits " + q(name) + ")"), "T");
    step("(host-set-user-units :length :mm)");
    open_quietly(name);
    runtime().feed("complete");
    EXPECT_TRUE(errors().empty()) << errors().front();
    runtime().reset();
  }
}

// A stored colour a caller changed after the build (of the cable, of a cable
// built as an assembly): opening shows it and names it as not shown on the
// solid, OK colours the faces with it and stores it, and then build, OK,
// open, OK, model save and open say nothing and change nothing.
TEST_P(BuiltValues, AStoredColourIsTheFacesColourAfterOk) {
  step(
      "(defun cable-faces-show (name colour)"
      "  (let* ((cable (kro-find-cable-obj (host-pathname-to-obj name) :comp :cable))"
      "         (faces (oli::select_by_name :s_feature (format nil \"~A/SR_Cable\" (host-inq-obj-pathname cable)))))"
      "    (and faces (some (lambda (f) (eql (host-inq-face-color f) colour)) faces))))");
  int n = 0;
  for (const char* method : {"", ":build_method :assy"}) {
    SCOPED_TRACE(method);
    const std::string name = "/c" + std::to_string(n++);
    build_typed(name, kTypedL, ":bend_rad " + std::to_string(built_radius(*GetParam().site)) + " " + method);
    step("(set-prop " + q(name) + " :cable_col 255)");
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
    ASSERT_EQ(run("(cable-faces-show " + q(name) + " 255)"), "NIL");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    EXPECT_EQ(errors(), std::vector<std::string>{"The cable's stored colour is not shown on its solid: the colour "
                                                 "0,0,255 of the cable (its faces show 204,204,204). OK paints its "
                                                 "faces in it"});
    EXPECT_EQ(run("(get-cable-var :need_build)"), "NIL");
    EXPECT_EQ(run("(get-cable-var :cable_col)"), "255");
    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(statuses().front().rfind("Modified", 0), 0u);
    EXPECT_EQ(run("(cable-faces-show " + q(name) + " 255)"), "T");
    EXPECT_EQ(run("(stored-prop " + q(name) + " :cable_col)"), "255");
    // The round trip: nothing said, nothing changed.
    round_trip(name);
    EXPECT_EQ(run("(cable-faces-show " + q(name) + " 255)"), "T");
    step("(host-set-user-units :length :mm)");
    runtime().reset();
  }
}

// A component's stored colour a caller changed after the build, of a cable
// built as one part and as an assembly: opening names it as not shown on
// the solid, OK paints the component's faces in it, stores it and reports
// the cable modified; then the round trip says nothing and changes nothing.
// (Components are in the round shape's catalog only.)
TEST_P(BuiltValues, AStoredComponentColourIsNamedAndPaintedByOk) {
  if (std::string(GetParam().site->shape.uid) != "Round") GTEST_SKIP() << "the site's shapes have no components";
  const std::string clip =
      ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept";
  int n = 0;
  for (const char* method : {"", ":build_method :assy"}) {
    SCOPED_TRACE(method);
    const std::string name = "/k" + std::to_string(n++);
    build_typed(name, kTypedL, ":bend_rad 40 " + std::string(method) + " " + clip);
    const std::string shown = run("*kro-comp-color*");
    ASSERT_EQ(run("(faces-show " + q(name) + " :comp1 " + shown + ")"), "T");
    step("(let ((l (copy-tree (stored-prop " + q(name) + " :comp-list)))) (setf (getf (first l) :color) 16711680) " +
         "(set-prop " + q(name) + " :comp-list l))");
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    const int c = std::stoi(shown);
    const std::string rgb =
        std::to_string((c >> 16) & 255) + "," + std::to_string((c >> 8) & 255) + "," + std::to_string(c & 255);
    EXPECT_EQ(errors(), std::vector<std::string>{"The cable's stored colour is not shown on its solid: the colour "
                                                 "255,0,0 of component 1 (clip) (its faces show " +
                                                 rgb + "). OK paints its faces in it"});
    EXPECT_EQ(run("(get-cable-var :need_build)"), "NIL");
    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty()) << errors().front();
    ASSERT_FALSE(statuses().empty());
    EXPECT_EQ(statuses().front().rfind("Modified", 0), 0u) << statuses().front();
    EXPECT_EQ(
        run("(list (faces-show " + q(name) + " :comp1 16711680) (faces-show " + q(name) + " :comp1 " + shown + "))"),
        "(T NIL)");
    EXPECT_EQ(run("(getf (first (stored-prop " + q(name) + " :comp-list)) :color)"), "16711680");
    round_trip(name);
    step("(host-set-user-units :length :mm)");
    runtime().reset();
  }
}

// A colour typed in the dialog recolours the faces at once; OK keeps it and
// reports the cable modified, as it does any change. The colour it already
// has, typed back, is no change.
TEST_P(BuiltValues, AColourTypedInTheDialogIsAChangeOkReports) {
  build_typed("/col", kTypedL, ":bend_rad " + std::to_string(built_radius(*GetParam().site)));
  if (GetParam().inches) step("(host-set-user-units :length :inch)");
  const std::string stored = run("(stored-data \"/col\")");
  open_quietly("/col");
  runtime().feed(":col_rot_exp_expand :cable_col 204,204,204 complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
  EXPECT_EQ(run("(stored-data \"/col\")"), stored);

  open_quietly("/col");
  runtime().feed(":col_rot_exp_expand :cable_col 255,0,0 complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(statuses().front(), "Modified: /col");
  EXPECT_EQ(run("(stored-prop \"/col\" :cable_col)"), "16711680");
  // Opened again and OKed: nothing more to report.
  open_quietly("/col");
  runtime().feed("complete");
  EXPECT_FALSE(running());
  for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
  step("(host-set-user-units :length :mm)");
}

// A length mode a caller changed after the build, of a cable whose
// connectors make the two lengths differ: nothing the solid holds changed,
// so it opens in silence (never as a length its points do not make), and OK
// stores the length in that mode. The round shape's catalog has connectors.
class BuiltValuesWithConnectors : public BuiltValues {};

TEST_P(BuiltValuesWithConnectors, ALengthModeChangedAfterTheBuildOpensInSilence) {
  step(
      "(progn (init-cable-vars) (dolist (p '((0 0 0) (200 0 0) (200 200 0)))"
      " (kro-insert-points-table-row :position :bottom :x (first p) :y (second p) :z (third p)))"
      " (kro-update-cable-feedback)"
      " (kro-build-rigid-cable \"/m\" :wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid"
      " \"Round\" :params (get-cable-var :current-shape-params) :bend-rad 40) :conn1-data '(:name \"plug\")"
      " :conn2-data '(:name \"plug\")) (kro-delete-preview-shape) (turn-cable-line-feedback-off) t)");
  root_current();
  ASSERT_EQ(run("(stored-prop \"/m\" :length_mode)"), ":ELECTRICAL-LENGTH");
  const std::string electrical = run("(stored-prop \"/m\" :tot_length)");
  step("(set-prop \"/m\" :length_mode :physical-length)");
  if (GetParam().inches) step("(host-set-user-units :length :inch)");
  open_quietly("/m");
  runtime().feed("complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(stored-prop \"/m\" :length_mode)"), ":PHYSICAL-LENGTH");
  EXPECT_NE(run("(stored-prop \"/m\" :tot_length)"), electrical);
  open_quietly("/m");
  runtime().feed("cancel");
  step("(host-set-user-units :length :mm)");
}

// The colours of a cable's connectors and components, and its own, stored
// as no colour or left out, are the colours their faces show: named,
// stored as built by OK, the faces keep them, and the round trip is
// silent. As one part and as an assembly, with another cable edited in
// between.
TEST_P(BuiltValuesWithConnectors, ADamagedItemColourIsTheColourItsFacesShow) {
  step(
      "(defun set-comp-colour (name value)"
      "  (let ((e (copy-list (car (stored-prop name :comp-list)))))"
      "    (if (eq value :none) (remf e :color) (setf (getf e :color) value))"
      "    (set-prop name :comp-list (list e))))");
  const struct {
    const char* key;   // the record's key, or :comp for the clip's entry
    const char* kind;  // the item whose faces show it
    const char* rgb;   // as shown
    long colour;
  } items[] = {
      {":cable_col", ":cable", "255,0,0", 0xFF0000},
      {":conn1_col", ":conn1", "0,0,255", 0x0000FF},
      {":conn2_col", ":conn2", "0,255,255", 0x00FFFF},
      {":comp", ":comp1", "255,0,255", 0xFF00FF},
  };
  int n = 0;
  for (const char* method : {"", " :build_method :assy"}) {
    for (const auto& item : items) {
      for (const char* value : {"\"red\"", ":none"}) {
        const bool comp = std::string(item.key) == ":comp";
        // A component's colour may be left out (the build takes the setting's).
        if (comp && std::string(value) == ":none") continue;
        SCOPED_TRACE(std::string(item.key) + " " + value + method);
        const std::string name = "/k" + std::to_string(n++);
        build_typed(name, kTypedL,
                    ":bend_rad 40 :conn1 \"plug\" :conn2 \"plug\" :cable_col 255,0,0 :conn1_col 0,0,255 :conn2_col "
                    "0,255,255 :comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance "
                    ":comp_distance 80 :comp_color 255,0,255 :accept" +
                        std::string(method));
        const std::string colour = std::to_string(item.colour);
        ASSERT_EQ(run("(faces-show " + q(name) + " " + item.kind + " " + colour + ")"), "T");
        if (comp)
          step("(set-comp-colour " + q(name) + " " + value + ")");
        else if (std::string(value) == ":none")
          step("(drop-prop " + q(name) + " " + item.key + ")");
        else
          step("(set-prop " + q(name) + " " + item.key + " " + value + ")");
        edit_another("/another");
        if (GetParam().inches) step("(host-set-user-units :length :inch)");
        host::message_log().clear();
        runtime().feed("rigid_cable :cable_part " + q(name));
        ASSERT_TRUE(running());
        ASSERT_EQ(errors().size(), 1u) << testing::PrintToString(errors());
        EXPECT_NE(errors().front().find(std::string("The cable takes ") + item.rgb + " until"), std::string::npos)
            << errors().front();
        host::message_log().clear();
        runtime().feed("complete");
        ASSERT_FALSE(running()) << testing::PrintToString(errors());
        EXPECT_TRUE(errors().empty()) << errors().front();
        for (const auto& each : items)
          EXPECT_EQ(run("(faces-show " + q(name) + " " + each.kind + " " + std::to_string(each.colour) + ")"), "T")
              << each.kind;
        const std::string stored = comp ? run("(getf (car (stored-prop " + q(name) + " :comp-list)) :color)")
                                        : run("(stored-prop " + q(name) + " " + item.key + ")");
        EXPECT_EQ(stored, colour);
        round_trip(name);
        step("(host-set-user-units :length :mm)");
        runtime().reset();
        root_current();
      }
    }
  }
}

// A refused stored bend radius where nothing else in the record tells the
// one built (no build stamp, rows without radii): the cable takes a radius
// its points build at (the shape's first where that builds, else the
// smallest that does: the bare shape has none, and the flat section reaches
// beyond its first), named; OK builds it and the cable opens in silence.
TEST_P(BuiltValues, WhereNothingTellsTheBendRadiusTheOneTakenBuilds) {
  int n = 0;
  for (const char* form : {"(set-prop NAME :bend_rad -5)", "(drop-prop NAME :bend_rad)"}) {
    SCOPED_TRACE(form);
    const std::string name = "/u" + std::to_string(n++);
    build(name);
    step("(let ((d (copy-list (stored-data " + q(name) +
         ")))) (remf d :built)"
         " (setf (getf d :points) (mapcar (lambda (r) (let ((r (copy-list r))) (setf (nth 4 r) nil) r))"
         " (getf d :points))) (host-attach-item-attribute (host-pathname-to-obj " +
         q(name) + ") \"rigid_cable-data\" :attachment :contents :values d))");
    step(test::with_name(form, name));
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    ASSERT_EQ(errors().size(), 1u) << testing::PrintToString(errors());
    EXPECT_NE(errors().front().find(" takes "), std::string::npos) << errors().front();
    EXPECT_EQ(errors().front().find("takes no bend radius"), std::string::npos) << errors().front();
    const std::string taken = run("(get-cable-var :bend_rad)");
    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(stored-prop " + q(name) + " :bend_rad)"), taken);
    EXPECT_EQ(run("(volume-fits " + q(name) + ")"), "T");
    step("(host-set-user-units :length :mm)");
    open_quietly(name);
    runtime().feed("cancel");
    runtime().reset();
  }
}

// A stored size holding a value beyond its shape's columns, or lacking one
// its catalog row holds, is read by the rule the build's stamp and a
// bend-data file read a size by: the first is named once, OK stores the size
// in its columns, and the cable then opens in silence; the second opens in
// silence at once.
TEST_P(BuiltValues, AStoredSizeIsReadInItsShapesColumns) {
  build("/k");
  const std::string size = run("(stored-prop \"/k\" :current-shape-params)");
  if (GetParam().inches) step("(host-set-user-units :length :inch)");
  step("(set-prop \"/k\" :current-shape-params (append (stored-prop \"/k\" :current-shape-params) '(:extra 5)))");
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/k\"");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors().front().find("The cable's stored size holds extra 5, which the shape "), std::string::npos)
      << errors().front();
  runtime().feed("complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_EQ(run("(stored-prop \"/k\" :current-shape-params)"), size);
  EXPECT_EQ(run("(volume-fits \"/k\")"), "T");
  open_quietly("/k");
  runtime().feed("cancel");
  // Its key columns alone: the catalog's row completes it.
  step(
      "(set-prop \"/k\" :current-shape-params (let ((p (copy-list (stored-prop \"/k\" :current-shape-params)))) (remf "
      "p :min_str_dist) p))");
  open_quietly("/k");
  runtime().feed("complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  open_quietly("/k");
  runtime().feed("cancel");
}

// A stored size that names the size built in other words (its keys in
// another order, its numbers as floats, its key columns alone for the
// catalog's row to complete) opens in silence, and OK then builds nothing,
// rewrites nothing and marks nothing modified.
TEST_P(BuiltValues, AStoredSizeWrittenOtherwiseIsNoChangeAtOk) {
  step("(defun pairs (p) (loop for (k v) on p by #'cddr collect (list k v)))");
  const char* forms[] = {
      "(reduce #'append (reverse (pairs P)))",
      "(mapcar (lambda (v) (if (integerp v) (float v 1d0) v)) P)",
      ("(reduce #'append (remove-if-not (lambda (kv) (member (car kv) (host-get-logical-table-key-column-identifiers "
       "(stored-prop NAME :shape-uid)))) (pairs P)))"),
  };
  int n = 0;
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    const std::string name = "/o" + std::to_string(n++);
    build(name);
    std::string written = std::regex_replace(form, std::regex("\\bP\\b"), "(stored-prop NAME :current-shape-params)");
    step(test::with_name("(set-prop NAME :current-shape-params " + written + ")", name));
    ASSERT_EQ(run("(equal (stored-prop " + q(name) + " :current-shape-params) (getf (getf (stored-data " + q(name) +
                  ") :built) :current-shape-params))"),
              "NIL");
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
    opens_and_oks_quietly(name, "(list (stored-data " + q(name) + ") (volume " + q(name) + "))");
    step("(host-set-user-units :length :mm)");
    root_current();
  }
}

// Outside multi-bend mode every corner is bent at the cable's radius: the
// stored rows of the corners hold the radius the cable was built at, never
// the one they were laid at (the L typed at the field's first radius, then the radius
// typed; a stored radius a caller changed, built at OK). Multi-bend turned
// on then builds the same cable.
TEST_P(BuiltValues, TheStoredRowsHoldTheRadiusTheCableWasBuiltAt) {
  const int r = built_radius(*GetParam().site);
  auto rows_at = [](int radius) {
    const std::string r = std::to_string(radius);
    return run("(every (lambda (x) (and (realp x) (= x " + r + "))) (butlast (rest (row-radii \"/b\"))))");
  };
  build("/b");
  EXPECT_EQ(rows_at(r), "T") << run("(row-radii \"/b\")");
  step("(set-prop \"/b\" :bend_rad " + std::to_string(r + 10) + ")");
  if (GetParam().inches) step("(host-set-user-units :length :inch)");
  root_current();
  runtime().feed("rigid_cable :cable_part \"/b\" complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_EQ(rows_at(r + 10), "T") << run("(row-radii \"/b\")");
  EXPECT_EQ(run("(volume-fits \"/b\")"), "T");
  const std::string volume = run("(volume \"/b\")");
  open_quietly("/b");
  runtime().feed(":cable_points :enable-multi-rad :build_cbl complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_EQ(run("(list (stored-prop \"/b\" :multi-bend) (< (abs (- (volume \"/b\") " + volume + ")) (* 1d-9 " + volume +
                ")))"),
            "(T T)");
}

// A record its build stamped, on a part that holds no solid (copied onto an
// empty part): it opens due for a build, named, and OK builds the solid the
// record describes.
TEST_P(BuiltValues, AStampedRecordWithoutItsSolidIsBuiltAtOk) {
  build("/c1");
  step("(create_part :name \"e1\")");
  step("(store-record \"/e1\" (copy-tree (stored-data \"/c1\")))");
  if (GetParam().inches) step("(host-set-user-units :length :inch)");
  root_current();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/e1\"");
  ASSERT_TRUE(running());
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable was changed after it was built: its part holds no solid. "
                                               "Build or OK builds it as it is stored"});
  EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_EQ(run("(volume-fits \"/e1\")"), "T");
  EXPECT_EQ(run("(< (abs (- (volume \"/e1\") (volume \"/c1\"))) 1d-6)"), "T");
  open_quietly("/e1");
  runtime().feed("cancel");
}

// A stamped record copied onto another cable, one built along a shorter
// path: record and stamp agree with each other, but not with the solid the
// part holds. Opening must name the difference (or OK build the path the
// record holds); OK must leave the solid the record describes, never keep
// a solid of another path under a record that says it was built.
TEST_P(BuiltValues, AStampedRecordOverAnotherCablesSolidIsBuiltAtOk) {
  step(
      "(defun centre (name) (let ((c (host-inq-part-mass-centre (host-pathname-to-obj name))))"
      "  (list (gpnt3d-x c) (gpnt3d-y c) (gpnt3d-z c))))");
  build("/c1");
  // Along a shorter path, and along the L mirrored: a solid of the same volume.
  const char* other_paths[] = {"0,0,0 100,0,0 100,100,0", "0,0,0 200,0,0 200,-200,0"};
  int n = 2;
  for (const char* path : other_paths) {
    SCOPED_TRACE(path);
    const std::string name = "/c" + std::to_string(n++);
    build_typed(name, path, ":bend_rad " + std::to_string(built_radius(*GetParam().site)));
    root_current();
    step("(store-record " + q(name) + " (copy-tree (stored-data \"/c1\")))");
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    const std::vector<std::string> opened = errors();
    ASSERT_EQ(opened.size(), 1u) << testing::PrintToString(opened);
    EXPECT_NE(opened.front().find(cables::built_stamp::kOtherSolidClause), std::string::npos) << opened.front();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << testing::PrintToString(errors());
    EXPECT_EQ(run("(volume-fits " + q(name) + ")"), "T") << "opening said: " << testing::PrintToString(opened);
    EXPECT_EQ(run("(< (abs (- (volume " + q(name) + ") (volume \"/c1\"))) 1d-6)"), "T");
    EXPECT_EQ(run("(every (lambda (a b) (< (abs (- a b)) 1d-6)) (centre " + q(name) + ") (centre \"/c1\"))"), "T");
    open_quietly(name);
    runtime().feed("cancel");
    step("(host-set-user-units :length :mm)");
  }
}

// A record that names no shape (as an earlier release's does), or names
// none in a text (42, a blank), or holds no list of components, over the
// solid its build stamped: the cable takes the shape and the components
// its stamp names, named, and whatever cable was edited before,
// kro-read-cable-data answers the same. Modify Cable opens it, OK stores
// what was built, and the round trip is silent. A record of an earlier
// release (no stamp, no shape, a diameter) takes the default shape's size
// where its own cannot be drawn, never the size of the cable edited before.
TEST_P(BuiltValues, AStoredShapeMissingOrRefusedIsTheOneItsStampNames) {
  const std::string uid = GetParam().site->shape.uid;
  const struct {
    const char* form;
    const char* said;  // part of the message opening says
  } rows[] = {
      {"(drop-prop NAME :shape-uid)", "The cable's stored shape is refused and not applied: it is missing."},
      {"(set-prop NAME :shape-uid 42)", "The cable's stored shape is refused and not applied: 42 is not the name"},
      {"(set-prop NAME :shape-uid \"  \")", "The cable's stored shape is refused and not applied: it names no shape."},
      {"(set-prop NAME :comp-list \"x\")",
       "The cable's stored components are refused and not applied: they cannot be read as components. The cable "
       "takes no components until you choose others"},
      {"(legacy NAME 7)", "The cable keeps the size "},
  };
  const std::string read =
      "(list (multiple-value-list (kro-read-cable-data (host-pathname-to-obj NAME))) (get-cable-var :shape-uid)"
      " (get-cable-var :current-shape-params) (get-cable-var :cable_dia) (get-cable-var :cable_col)"
      " (get-cable-var :bend_rad) (get-cable-var :comp-list))";
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.form);
    const std::string name = "/h" + std::to_string(n++);
    build(name);
    step(test::with_name(row.form, name));
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
    const std::string first = run(test::with_name(read, name));
    EXPECT_NE(first.find(row.said), std::string::npos) << first;
    if (std::string(row.form).find("legacy") == std::string::npos) {
      EXPECT_NE(first.find(" \"" + uid + "\" "), std::string::npos) << first;
    }
    step("(host-set-user-units :length :mm)");
    edit_another("/another");
    if (GetParam().inches) step("(host-set-user-units :length :inch)");
    EXPECT_EQ(run(test::with_name(read, name)), first);
    // Modify Cable of the structure browser opens it, and OK builds it.
    host::message_log().clear();
    step("(modeler:choose-popup-entry \"parcel-gbrowser\" " + q(name) + " \"Modify Cable\")");
    ASSERT_TRUE(running());
    EXPECT_EQ(run("(host-inq-obj-pathname (get-kro-cable-var-part))"), q(name));
    ASSERT_EQ(errors().size(), 1u) << testing::PrintToString(errors());
    EXPECT_NE(errors().front().find(row.said), std::string::npos) << errors().front();
    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(stored-prop " + q(name) + " :shape-uid)"), q(uid));
    EXPECT_EQ(run("(stored-prop " + q(name) + " :comp-list)"), "NIL");
    EXPECT_EQ(run("(stored-prop " + q(name) + " :cable_col)"), "16711680");
    EXPECT_EQ(run("(volume-fits " + q(name) + ")"), "T");
    round_trip(name);
    step("(host-set-user-units :length :mm)");
    root_current();
  }
}

// What the main dialog shows after label ("Bend Radius: "), as a person
// reads it.
std::string shown(const std::string& label) {
  host::message_log().clear();
  test::step("(pers::describe-dialog-ui 'rigid_cable)");
  for (const std::string& line : host::message_log().texts(host::MessageKind::output))
    if (std::size_t at = line.find(label); at != std::string::npos) {
      std::string text = line.substr(at + label.size());
      return text.substr(0, text.find(" ["));
    }
  return std::string();
}

// A value typed back as the dialog shows it (the bend radius and the size
// in the user's units, the profile angle, another radius and then the one
// shown), or the cable built again with nothing changed, is no change: OK
// says nothing, marks nothing modified and keeps the record as it was stored
// (a radius stored as 40 is not rewritten 40.0). Beside a change, OK stores
// that change alone; typed back over a part whose solid is gone, OK still
// builds the solid.
TEST_P(BuiltValues, AValueTypedBackOrTheCableBuiltAgainIsNoChange) {
  build("/t");
  const std::string stored = run("(stored-data \"/t\")"), digest = run("(host-model-digest)");
  if (GetParam().inches) step("(host-set-user-units :length :inch)");
  open_quietly("/t");
  const std::string radius = shown("Bend Radius: "), size = shown("Shape - Size: ");
  runtime().feed("cancel");
  ASSERT_FALSE(radius.empty());
  ASSERT_FALSE(size.empty());
  const struct {
    std::string typed;
    bool builds;  // Build pressed: the solid is made anew
  } rows[] = {
      {":bend_rad " + radius, false}, {":cable_dia_vals " + q(size), false},
      {":shape_rot 0", false},        {":bend_rad 1.5 :bend_rad " + radius, false},
      {":build_cbl", true},           {":bend_rad " + radius + " :cable_dia_vals " + q(size) + " :build_cbl", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    open_quietly("/t");
    runtime().feed(row.typed);
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
    EXPECT_EQ(run("(stored-data \"/t\")"), stored);
    EXPECT_EQ(run("(volume-fits \"/t\")"), "T");
    root_current();
    if (!row.builds) {
      EXPECT_EQ(run("(host-model-digest)"), digest);
    }
  }
  // Beside a change, the change alone is stored and reported.
  open_quietly("/t");
  runtime().feed(":bend_rad " + radius + " :part_rev \"2\" complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(statuses().front(), "Modified: /t");
  EXPECT_EQ(run("(stored-data \"/t\")"), std::regex_replace(stored, std::regex(":PART_REV \"1\""), ":PART_REV \"2\""));
  // A part that holds no solid under the record is built at OK all the same.
  step("(create_part :name \"e\")");
  step("(store-record \"/e\" (copy-tree (stored-data \"/t\")))");
  root_current();
  runtime().feed("rigid_cable :cable_part \"/e\"");
  ASSERT_TRUE(running());
  runtime().feed(":bend_rad " + radius + " complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_EQ(run("(< (abs (- (volume \"/e\") (volume \"/t\"))) 1d-6)"), "T");
}

// A cable of a shape without bend radii is built without one, whatever
// radius a row holds of its own (typed in its cell, kept for multi-bend):
// OK says nothing and stores no cable radius, the row's as typed, and the
// cable opens again in silence. A refused stored radius then takes none, as
// the stamp says the cable was built, never a row's.
class BuiltWithoutBendRadius : public BuiltValues {};

TEST_P(BuiltWithoutBendRadius, ARowsOwnRadiusIsNoCableRadius) {
  if (GetParam().inches) step("(host-set-user-units :length :inch)");
  root_current();
  runtime().feed("rigid_cable \"/w\" 0,0,0 200,200,0");
  ASSERT_TRUE(running());
  step("(setq *kro-enable-cell-editing* t) (kro-create-dt) (show-cable-points-table)");
  step("(modeler:edit-cell \"KRO-POINTS-21-DT\" 0 :rad 0)");
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(list (stored-prop \"/w\" :bend_rad) (stored-prop \"/w\" :need_build) (zero-radii \"/w\"))"),
            "(NIL NIL (T NIL))");
  EXPECT_EQ(run("(volume-fits \"/w\")"), "T");
  open_quietly("/w");
  runtime().feed("cancel");

  step("(set-prop \"/w\" :bend_rad -5)");
  root_current();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/w\"");
  ASSERT_EQ(errors().size(), 1u) << testing::PrintToString(errors());
  EXPECT_NE(errors().front().find("The cable takes no bend radius until"), std::string::npos) << errors().front();
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(list (stored-prop \"/w\" :bend_rad) (zero-radii \"/w\"))"), "(NIL (T NIL))");
  open_quietly("/w");
  runtime().feed("cancel");
}

INSTANTIATE_TEST_SUITE_P(EverySite, BuiltValues,
                         ::testing::Values(Case{&test::kCableSites[0], false}, Case{&test::kCableSites[1], false},
                                           Case{&test::kCableSites[2], false}, Case{&test::kCableSites[0], true},
                                           Case{&test::kCableSites[1], true}, Case{&test::kCableSites[2], true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.site->name) + (info.param.inches ? "_inch" : "_mm");
                         });
INSTANTIATE_TEST_SUITE_P(RoundSite, BuiltValuesWithConnectors,
                         ::testing::Values(Case{&test::kCableSites[0], false}, Case{&test::kCableSites[0], true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.inches ? "inch" : "mm");
                         });

INSTANTIATE_TEST_SUITE_P(BareSite, BuiltWithoutBendRadius,
                         ::testing::Values(Case{&test::kCableSites[2], false}, Case{&test::kCableSites[2], true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.inches ? "inch" : "mm");
                         });

}  // namespace
