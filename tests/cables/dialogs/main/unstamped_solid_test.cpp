// A stored cable record without the stamp of its build (an earlier
// release's) weighed by measuring its solid, by typed input: a record whose
// solid is its stored size swept along its path opens in silence and OK
// changes nothing; a stored size other than the one built opens named and
// due for a build, and Build and OK build it, after which the cable opens
// in silence. The measure answers what the stamp answers.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun drop-stamp (name)
  (let ((d (copy-list (stored-data name))))
    (remf d :built)
    (host-attach-item-attribute (host-pathname-to-obj name) "rigid_cable-data" :attachment :contents
                                :values d)))
;; The stored size set to a row of a shape's catalog, as a caller of an
;; earlier release wrote it.
(defun set-size (name uid row)
  (set-prop name :shape-uid uid)
  (set-prop name :current-shape-params (host-read-logical-table-row uid :row row :units :internal)))
(defun body-volume (name)
  (host-inq-part-volume (kro-find-cable-obj (host-pathname-to-obj name) :comp :cable)))
;; Whether the cable's own solid is the stored size's section swept along
;; the stored length (within the kernel's sweep approximation).
(defun swept-stored-p (name)
  (let ((a (cable-section-area (stored-prop name :current-shape-params)))
        (l (stored-prop name :tot_length)))
    (and a (realp l) (< (abs (- (body-volume name) (* a l))) (* 1d-3 a l)))))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

class UnstampedSolid : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + test::kSiteShapes + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
  // The dialog opened on the stored cable: the messages it shows.
  static std::vector<std::string> open(const std::string& name) {
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    EXPECT_TRUE(running());
    return errors();
  }
  // Opened: no word, nothing to build; OK says nothing, marks nothing
  // modified and leaves the record and the solid as they were.
  static void opens_quietly(const std::string& name) {
    std::string before = run("(list (stored-data " + q(name) + ") (body-volume " + q(name) + "))");
    std::vector<std::string> shown = open(name);
    EXPECT_TRUE(shown.empty()) << shown.front();
    EXPECT_EQ(run("(get-cable-var :need_build)"), "NIL");
    runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    for (const std::string& s : statuses()) EXPECT_EQ(s.find("Modified"), std::string::npos) << s;
    EXPECT_EQ(run("(list (stored-data " + q(name) + ") (body-volume " + q(name) + "))"), before);
  }
  static void build(const std::string& typed) {
    root_current();
    finish(typed);
  }
  // Typed into the running dialog, ending it with the cable built.
  static void finish(const std::string& typed) {
    host::message_log().clear();
    runtime().feed(typed);
    ASSERT_FALSE(running()) << (errors().empty() ? "the dialog runs" : errors().back());
    ASSERT_TRUE(errors().empty()) << errors().front();
  }
};

struct Case {
  const char* name;
  const char* site;   // the site's default shape (tests/support/cable_sites.h)
  const char* typed;  // builds the cable NAME (the dialog started on it)
  const char* uid;    // the size stored after the build: a row of a catalog
  int row;
  const char* words;      // what opening says of it
  const char* also = "";  // a stored key left out with the size changed
};

constexpr const char* kL = " 0,0,0 200,0,0 200,200,0 complete";

const Case kCases[] = {
    {"round", "round", kL, "Round", 2, "its stored size 8 is not the size its solid was built at"},
    {"flat", "flat", " :bend_rad 20 0,0,0 200,0,0 200,200,0 complete", "Flat", 0,
     "its stored size 10 2 is not the size its solid was built at"},
    {"bare site", "bare", " :bend_rad 20 0,0,0 200,0,0 200,200,0 complete", "Bare", 1,
     "its stored size 10 is not the size its solid was built at"},
    {"spline row", "round",
     " 0,0,0 100,0,0 200,100,0 300,0,0 :call_merge_points :start_row 1 :end_row 4 :accept complete", "Round", 0,
     "its stored size 4 is not the size its solid was built at"},
    {"no stored length", "round", kL, "Round", 2, "its solid is not its stored size 8 swept along its stored points",
     ":tot_length"},
    {"assembly", "round", " 0,0,0 200,0,0 200,200,0 :build_method :assy complete", "Round", 0,
     "its stored size 4 is not the size its solid was built at"},
};

// A record without a stamp whose solid is its stored size opens in silence;
// its stored size changed opens named and due for a build; Build and OK
// build it at that size; it then opens in silence.
TEST_F(UnstampedSolid, AStoredSizeThatIsNotItsSolidsIsNamedAndBuilt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    step(std::string("(progn ") + test::cable_site(c.site).use + ")");
    std::string name = std::string("/") + c.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    build("rigid_cable " + q(name) + c.typed);
    if (HasFatalFailure()) return;
    step("(drop-stamp " + q(name) + ")");
    ASSERT_EQ(run("(getf (stored-data " + q(name) + ") :built)"), "NIL");
    ASSERT_EQ(run("(swept-stored-p " + q(name) + ")"), "T");
    opens_quietly(name);

    step("(set-size " + q(name) + " " + q(c.uid) + " " + std::to_string(c.row) + ")");
    if (*c.also) step("(drop-prop " + q(name) + " " + c.also + ")");
    std::vector<std::string> shown = open(name);
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
    EXPECT_NE(shown.front().find(c.words), std::string::npos) << shown.front();
    EXPECT_NE(shown.front().find("Build or OK builds it"), std::string::npos) << shown.front();
    EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
    host::message_log().clear();
    runtime().feed(":build_cbl complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "the dialog runs" : errors().back());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(swept-stored-p " + q(name) + ")"), "T");
    EXPECT_EQ(run("(getf (stored-prop " + q(name) + " :current-shape-params) :min_str_dist)"),
              run("(getf (host-read-logical-table-row " + q(c.uid) + " :row " + std::to_string(c.row) +
                  " :units :internal) :min_str_dist)"));
    opens_quietly(name);
    runtime().reset();
  }
}

// Connectors set the cable's end faces back by their tip distances where
// the setting asks it; built as an assembly, the cable's own member is
// measured, and it opens in silence, whether its ends were set back or not.
// United into a part, a connector leaves no measure of the cable alone: the
// record opens as before, without a word.
TEST_F(UnstampedSolid, ConnectorsLeaveARecordThatMatchesSilent) {
  int n = 0;
  for (const char* tips : {"nil", "t"})
    for (const char* method : {":assy", ":part"}) {
      SCOPED_TRACE(std::string(method) + " tips set back " + tips);
      step(std::string("(setq *kro-model-tip-dist* ") + tips + ")");
      const std::string name = "/plugs" + std::to_string(++n);
      build("rigid_cable " + q(name) + " 0,0,0 200,0,0 200,200,0 :conn1 \"plug\" :conn2 \"plug\" :build_method " +
            method + " complete");
      if (HasFatalFailure()) return;
      // The plug's tip is 3 mm: the cable member is shorter by both.
      if (std::string(method) == ":assy") {
        EXPECT_NEAR(number("(body-volume " + q(name) + ")"),
                    number("(* 9 pi (- (stored-prop " + q(name) + " :tot_length) 10" +
                           (std::string(tips) == "t" ? " 6" : "") + "))"),
                    1e-6 * number("(body-volume " + q(name) + ")"));
      }
      step("(drop-stamp " + q(name) + ")");
      opens_quietly(name);
      runtime().reset();
    }
  // The assembly's cable, its size changed, is due for a build.
  step("(set-size \"/plugs3\" \"Round\" 0)");
  std::vector<std::string> shown = open("/plugs3");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
}

// For random built cables (random site, size and path; connectors, build
// method and length mode), with a stored size changed to a random catalog
// row of any shape or left alone, the build method stored the other way or
// not, a flat profile stored turned a quarter or not, the record opens
// named exactly when its stamp says it is not its solid's: once with the
// stamp, once without.
TEST_F(UnstampedSolid, TheMeasureAnswersWhatTheStampAnswers) {
  struct Shape {
    const char* uid;
    int rows;
    int bends[3];  // the bend radius typed for each row
  };
  const Shape shapes[] = {{"Round", 3, {20, 30, 40}}, {"Flat", 2, {20, 20}}, {"Bare", 2, {20, 20}}};
  const char* sites[] = {"round", "flat", "bare"};
  std::mt19937 random(63);
  int agreed_differs = 0, agreed_same = 0;
  for (int n = 0; n < 24; ++n) {
    std::uniform_int_distribution<int> pick(0, 2);
    const Shape& shape = shapes[pick(random)];
    int row = std::uniform_int_distribution<int>(0, shape.rows - 1)(random);
    step(std::string("(progn ") + test::cable_site(sites[pick(random)]).use + ")");
    // A path of one to three legs, each 150 to 300 long along an axis,
    // turning a right angle at every corner.
    std::string points = "0,0,0";
    int at[3] = {0, 0, 0};
    int legs = std::uniform_int_distribution<int>(1, 3)(random), last = -1;
    for (int l = 0; l < legs; ++l) {
      int axis = pick(random);
      while (axis == last) axis = pick(random);
      last = axis;
      at[axis] += (random() % 2 ? 1 : -1) * std::uniform_int_distribution<int>(150, 300)(random);
      points += " " + std::to_string(at[0]) + "," + std::to_string(at[1]) + "," + std::to_string(at[2]);
    }
    const std::string name = "/r" + std::to_string(n);
    SCOPED_TRACE(name + " " + shape.uid + " row " + std::to_string(row) + ": " + points);
    root_current();
    runtime().feed("rigid_cable " + q(name));
    runtime().feed(":cable_dia_vals");
    step(std::string("(modeler:pick \"KRO-SHAPE-RA\" ") +
         q(std::string(shape.uid) == "Round"  ? "Round cable"
           : std::string(shape.uid) == "Flat" ? "Flat cable"
                                              : "Bare cable") +
         ")");
    step("(modeler:click-rows \"KRO-SHAPE-DT\" " + std::to_string(row) + ")");
    step("(modeler:apply-table \"KRO-SHAPE-DT\")");
    // The round 6 mm cable, half the time, with a connector whose tip sets its
    // end back, as an assembly, in the other length mode.
    std::string extra = std::string(shape.uid) == "Round" && row == 1 && random() % 2
                            ? " :conn2 \"plug\" :build_method :assy :length_mode"
                            : "";
    finish(" :bend_rad " + std::to_string(shape.bends[row]) + " " + points + extra + " complete");
    if (HasFatalFailure()) return;

    // A stored size changed, or none.
    const Shape& other = shapes[pick(random)];
    int other_row = std::uniform_int_distribution<int>(-1, other.rows - 1)(random);
    if (other_row >= 0) step("(set-size " + q(name) + " " + q(other.uid) + " " + std::to_string(other_row) + ")");
    // The build method stored the other way, a third of the time; a flat
    // cable's profile stored at a quarter turn, a third of the time (a
    // half turn makes the same solid, which no measure tells).
    if (random() % 3 == 0)
      step("(set-prop " + q(name) + " :build_method (if (eq (stored-prop " + q(name) +
           " :build_method) :assy) :part :assy))");
    if (std::string(shape.uid) == "Flat" && random() % 3 == 0) step("(set-prop " + q(name) + " :shape_rot (/ pi 2))");
    std::string record = run("(stored-data " + q(name) + ")");
    bool stamp_named = !open(name).empty();
    runtime().feed("cancel");
    step("(drop-stamp " + q(name) + ")");
    bool measure_named = !open(name).empty();
    runtime().feed("cancel");
    EXPECT_EQ(measure_named, stamp_named) << record;
    (stamp_named ? agreed_differs : agreed_same) += measure_named == stamp_named;
    runtime().reset();
  }
  // Both answers were met.
  EXPECT_GT(agreed_differs, 0);
  EXPECT_GT(agreed_same, 0);
}

// A record without a stamp copied onto another cable's solid (of the same
// size, along another path): no size of its shape swept along its points
// is that solid, and opening never says its stored size is not its
// solid's; the cable is due for a build, which makes the record's.
TEST_F(UnstampedSolid, ARecordCopiedOntoAnotherCablesSolidIsNotSaidToBeAnotherSize) {
  build("rigid_cable \"/mine\"" + std::string(kL));
  if (HasFatalFailure()) return;
  build("rigid_cable \"/other\" 0,0,0 300,0,0 300,200,0 complete");
  if (HasFatalFailure()) return;
  step("(drop-stamp \"/mine\")");
  step("(store-record \"/other\" (stored-data \"/mine\"))");
  step("(drop-stamp \"/other\")");
  ASSERT_EQ(run("(getf (stored-data \"/other\") :built)"), "NIL");
  std::vector<std::string> shown = open("/other");
  ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
  EXPECT_EQ(shown.front(),
            "The cable was changed after it was built: its solid is not its stored size 6 swept along its stored "
            "points. Build or OK builds it as it is stored");
  EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
  finish("complete");
  if (HasFatalFailure()) return;
  EXPECT_EQ(run("(swept-stored-p \"/other\")"), "T");
}

// A record of an earlier release, of today's form without a stamp or of an
// early release's (a diameter, no shape), with a value it lacks completed
// without a word (the cable colour its faces show) or none: put on another
// cable's solid (its legs 300 mm where the record's are 200 mm), opening
// names it, OK builds the record's and reports the part modified. On its
// own solid it opens in silence, and OK, nothing typed, says nothing,
// reports nothing modified and leaves the record as stored and the solid
// as built (its stored size's section along its length), and so again
// after the model is saved and opened; a creator typed is stored and
// reported: round or flat, with bend radii or without (a shape with none,
// a straight path), in mm or inches.
TEST_F(UnstampedSolid, AnEarlierReleasesRecordIsWeighedByItsSolidWhateverItCompletes) {
  step(
      "(kro-register-cable \"Rigid-Cable-Diameters\" :function 'draw-round-cable :columns '(:diameter "
      ":min_str_dist) :displaycolumns '(:diameter) :types '(:length :length) :units '(:mm :mm) :contents '((6 30) "
      "(8 40)))");
  // The volume of the section the record's size draws (an early release's
  // diameter as its reading takes it) along its stored length.
  step(
      "(defun stored-swept-p (name) (let* ((pl (getf (stored-data name) :prop_list)) (a (cable-section-area (or "
      "(getf pl :current-shape-params) (list :diameter (getf pl :cable_dia))))) (l (getf pl :tot_length))) (and a "
      "(realp l) (< (abs (- (body-volume name) (* a l))) (* 1d-3 a l)))))");
  struct Case {
    const char* site;
    const char* typed;  // after the name and before the path
    const char* path;   // the record's; the other cable's is longer
    const char* form;   // makes the record of NAME an earlier release's
    const char* completed;
    const char* units;
  };
  constexpr const char* kBent = " 0,0,0 200,0,0 200,200,0";
  constexpr const char* kStraight = " 0,0,0 300,0,0";
  const char* kNoColour = "(drop-prop NAME :cable_col)";
  const Case cases[] = {
      {"round", "", kBent, "(unstamp NAME)", "", ":mm"},
      {"round", "", kBent, "(unstamp NAME)", kNoColour, ":inch"},
      {"round", "", kBent, "(legacy NAME 6)", "", ":mm"},
      {"round", "", kBent, "(legacy NAME 6)", kNoColour, ":mm"},
      {"round", "", kBent, "(legacy NAME 6)", "", ":inch"},
      {"round", "", kStraight, "(legacy NAME 6)", kNoColour, ":inch"},
      {"flat", " :bend_rad 20", kBent, "(unstamp NAME)", kNoColour, ":mm"},
      {"flat", " :bend_rad 20", kBent, "(unstamp NAME)", "", ":inch"},
      {"bare", " :bend_rad 20", kBent, "(unstamp NAME)", kNoColour, ":mm"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.site) + c.typed + c.path + " " + c.form + " " + c.completed + " " + c.units);
    step(std::string("(progn ") + test::cable_site(c.site).use + " (host-set-user-units :length :mm))");
    const std::string tag = std::to_string(++n);
    const std::string mine = "/mine" + tag, other = "/other" + tag, own = "/own" + tag;
    const std::string longer = c.path == kBent ? " 0,0,0 300,0,0 300,300,0" : " 0,0,0 450,0,0";
    build("rigid_cable " + q(mine) + c.typed + c.path + " complete");
    build("rigid_cable " + q(other) + c.typed + longer + " complete");
    build("rigid_cable " + q(own) + c.typed + c.path + " complete");
    if (HasFatalFailure()) return;
    for (const std::string& name : {mine, own}) {
      step(test::with_name(c.form, name));
      if (*c.completed) step(test::with_name(c.completed, name));
    }
    step("(host-attach-item-attribute (host-pathname-to-obj " + q(other) +
         ") \"rigid_cable-data\" :attachment :contents :values (stored-data " + q(mine) + "))");
    ASSERT_EQ(run("(getf (stored-data " + q(own) + ") :built)"), "NIL");
    ASSERT_EQ(run("(stored-swept-p " + q(own) + ")"), "T");
    step(std::string("(host-set-user-units :length ") + c.units + ")");

    // On its own solid, nothing typed: not a word, nothing modified, the
    // record as stored and the solid as built.
    const std::string held = "(list (stored-data " + q(own) + ") (body-volume " + q(own) + "))";
    const std::string before = run(held);
    auto ok_says_nothing = [&](const char* when) {
      SCOPED_TRACE(when);
      std::vector<std::string> shown = open(own);
      EXPECT_TRUE(shown.empty()) << shown.front();
      host::message_log().clear();
      runtime().feed("complete");
      ASSERT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_TRUE(warnings().empty()) << warnings().front();
      for (const std::string& s : statuses()) EXPECT_EQ(s.find("Modified"), std::string::npos) << s;
      EXPECT_EQ(run(held), before);
    };
    ok_says_nothing("opened and OKed");
    if (HasFatalFailure()) return;
    model_saved_and_opened();
    ok_says_nothing("after the model was saved and opened");
    if (HasFatalFailure()) return;
    EXPECT_EQ(run("(stored-swept-p " + q(own) + ")"), "T");
    // Something typed is stored, and the part reported modified.
    open(own);
    finish(":creator \"X\" complete");
    EXPECT_EQ(run("(stored-prop " + q(own) + " :creator)"), "\"X\"");
    EXPECT_NE(std::find(statuses().begin(), statuses().end(), "Modified: " + own), statuses().end());

    // On another cable's solid: named, and OK builds the record's.
    std::vector<std::string> shown = open(other);
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
    EXPECT_NE(shown.front().find("The cable was changed after it was built: its solid is not its stored size"),
              std::string::npos)
        << shown.front();
    EXPECT_NE(shown.front().find("swept along its stored points. Build or OK builds it as it is stored"),
              std::string::npos)
        << shown.front();
    finish("complete");
    EXPECT_NE(std::find(statuses().begin(), statuses().end(), "Modified: " + other), statuses().end());
    EXPECT_EQ(run("(swept-stored-p " + q(other) + ")"), "T");
    opens_quietly(other);
    runtime().reset();
  }
}

// A record without a stamp whose length mode a caller changed, of a cable
// whose connectors make the two lengths differ: its stored length is not
// the one its values make, so OK with nothing typed stores the length in
// that mode, in silence.
TEST_F(UnstampedSolid, AStoredLengthItsValuesDoNotMakeIsStoredAnewByOk) {
  build("rigid_cable \"/m\" 0,0,0 200,0,0 200,200,0 :conn1 \"plug\" :conn2 \"plug\" complete");
  if (HasFatalFailure()) return;
  step("(drop-stamp \"/m\")");
  const std::string electrical = run("(stored-prop \"/m\" :tot_length)");
  step("(set-prop \"/m\" :length_mode :physical-length)");
  std::vector<std::string> shown = open("/m");
  EXPECT_TRUE(shown.empty()) << shown.front();
  finish("complete");
  EXPECT_EQ(run("(stored-prop \"/m\" :length_mode)"), ":PHYSICAL-LENGTH");
  EXPECT_NE(run("(stored-prop \"/m\" :tot_length)"), electrical);
  opens_quietly("/m");
}

}  // namespace

namespace {

// A record without a stamp, of today's form or an early release's (a
// diameter, no shape), holding a value its solid disagrees on: the build
// method (an assembly stored where a part stands, and the reverse), the
// profile angle of a flat cable, a size refused or missing (the solid's is
// kept), another size, a bend radius refused (the rows' is kept), a
// component list that is no list (none is taken). Opening names it, OK
// builds what the record holds, and the cable then opens in silence.
TEST_F(UnstampedSolid, AnOldRecordsValuesAreWeighedAgainstItsSolidAndBuilt) {
  step(
      "(kro-register-cable \"Rigid-Cable-Diameters\" :function 'draw-round-cable :columns '(:diameter "
      ":min_str_dist) :displaycolumns '(:diameter) :types '(:length :length) :units '(:mm :mm) :contents '((4 20) "
      "(6 30) (8 40)))");
  struct Row {
    const char* what;
    const char* site;
    const char* typed;   // builds NAME, the dialog started on it
    const char* change;  // makes the record an old one disagreeing with its solid
    const char* words;   // what opening says
    const char* built;   // true of what OK builds
    const char* units = ":mm";
  };
  constexpr const char* kPath = " 0,0,0 200,0,0 200,200,0";
  const std::string volume6 = "(< (abs (- (body-volume NAME) 10945.67)) 0.01)";
  const Row rows[] = {
      {"an assembly stored on a part", "round", " complete",
       "(progn (unstamp NAME) (set-prop NAME :build_method :assy))",
       "The cable was changed after it was built: its stored build method AsAssy is not the build method AsPart its "
       "solid was built with. Build or OK builds it as it is stored",
       "(not (host-inq-part-p (host-pathname-to-obj NAME)))"},
      {"a part stored on an assembly", "round", " :build_method :assy complete",
       "(progn (unstamp NAME) (set-prop NAME :build_method :part))",
       "its stored build method AsPart is not the build method AsAssy its solid was built with",
       "(host-inq-part-p (host-pathname-to-obj NAME))"},
      {"an early release's assembly stored on a part", "round", " complete",
       "(progn (legacy NAME 6) (set-prop NAME :build_method :assy))",
       "its stored build method AsAssy is not the build method AsPart its solid was built with",
       "(not (host-inq-part-p (host-pathname-to-obj NAME)))"},
      {"a flat profile turned", "flat", " complete", "(progn (unstamp NAME) (set-prop NAME :shape_rot (/ pi 2)))",
       "its stored angle of the profile 90 deg is not the angle 0 deg its solid was built at",
       "(< (abs (- (getf (getf (stored-data NAME) :built) :shape_rot) (/ pi 2))) 1d-9)"},
      {"a size refused", "round", " complete",
       "(progn (unstamp NAME) (set-prop NAME :current-shape-params '(:diameter -6 :min_str_dist 30)))",
       "The cable keeps the size 6 of the shape Round its solid was built at", volume6.c_str()},
      {"an early release's size refused", "round", " complete", "(legacy NAME -6)",
       "The cable keeps the size 6 of the shape Rigid-Cable-Diameters its solid was built at", volume6.c_str()},
      {"an early release's size missing", "round", " complete", "(legacy NAME nil)",
       "The cable keeps the size 6 of the shape Rigid-Cable-Diameters its solid was built at", volume6.c_str()},
      {"another size", "round", " complete", "(progn (unstamp NAME) (set-size NAME \"Round\" 2))",
       "its stored size 8 is not the size its solid was built at", "(swept-stored-p NAME)"},
      {"a bend radius refused", "round", " complete", "(progn (unstamp NAME) (set-prop NAME :bend_rad -1))",
       "The cable takes 30 mm", volume6.c_str()},
      {"a size refused, in inches", "round", " complete",
       "(progn (unstamp NAME) (set-prop NAME :current-shape-params '(:diameter -6 :min_str_dist 30)))",
       "The cable keeps the size 0.2362204724 of the shape Round its solid was built at", volume6.c_str(), ":inch"},
      {"an early release's bend radius refused", "round", " complete",
       "(progn (legacy NAME 6) (set-prop NAME :bend_rad -1))", "The cable takes 30 mm", volume6.c_str()},
      {"an early release's components that are no list", "round", " complete",
       "(progn (legacy NAME 6) (set-prop NAME :comp-list 5))", "The cable takes no components",
       "(null (stored-prop NAME :comp-list))"},
      // None taken, the build that is advised stores none.
      {"components that are no list", "round", " complete", "(progn (unstamp NAME) (set-prop NAME :comp-list 5))",
       "The cable's stored components are refused and not applied: they cannot be read as components. The cable "
       "takes no components until you choose others: build the cable to store it without them.",
       "(null (stored-prop NAME :comp-list))"},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    step(std::string("(progn ") + test::cable_site(r.site).use + ")");
    const std::string name = "/old" + std::to_string(++n);
    const std::string radius = std::string(r.site) == "flat" ? " :bend_rad 20" : "";
    build("rigid_cable " + q(name) + radius + kPath + r.typed);
    if (HasFatalFailure()) return;
    step(test::with_name(r.change, name));
    ASSERT_EQ(run("(getf (stored-data " + q(name) + ") :built)"), "NIL");
    step(std::string("(host-set-user-units :length ") + r.units + ")");
    std::vector<std::string> shown = open(name);
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
    EXPECT_NE(shown.front().find(r.words), std::string::npos) << shown.front();
    EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
    finish("complete");
    step("(host-set-user-units :length :mm)");
    if (HasFatalFailure()) return;
    EXPECT_NE(std::find(statuses().begin(), statuses().end(), "Modified: " + name), statuses().end());
    EXPECT_EQ(run(test::with_name(r.built, name)), "T");
    opens_quietly(name);
    runtime().reset();
  }
}

}  // namespace
