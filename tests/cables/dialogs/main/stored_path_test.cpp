// A stored cable whose stored path is not the path its solid was built
// along (its record changed after the build: a point moved, left out or
// given points between, the bend radius changed, a row's radius or first
// segment that no build writes), opened by typed input: the dialog names
// what it takes, Build is available, and OK builds the path it holds and
// stores what it built, so that the stored length is the solid's path's
// and the cable opens again without a word.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/stored_records.h"
#include "tests/support/typed_numbers.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
;; Whether the solid is a round section of diameter 6 swept along a path as
;; long as the stored length (the connectors add nothing).
(defun swept-along-stored-length-p (name)
  (let ((v (host-inq-part-volume (host-pathname-to-obj name)))
        (l (stored-prop name :tot_length)))
    (and (realp l) (< (abs (- v (* pi 9 l))) (* 1d-6 v)))))
(defun row-radius (name row) (nth 4 (nth row (getf (stored-data name) :points))))
(defun row-type (name row) (nth 11 (nth row (getf (stored-data name) :points))))
;; A row's point, sub-points and kind as stored.
(defun row-shape (name row)
  (let ((r (nth row (getf (stored-data name) :points)))) (list (nth 1 r) (nth 2 r) (nth 3 r) (nth 10 r) (nth 11 r))))
;; A row made a curve through the points subs (its last the row's point), and
;; a row's point moved.
(defun gp (x y z) (make-gpnt3d :x x :y y :z z))
(defun set-curve (name row type subs)
  (change-rows name (lambda (rows)
                      (let ((r (nth row rows)) (e (car (last subs))))
                        (setf (nth 10 r) subs (nth 11 r) type
                              (nth 1 r) (gpnt3d-x e) (nth 2 r) (gpnt3d-y e) (nth 3 r) (gpnt3d-z e)))
                      rows)))
(defun set-xyz (name row x y z)
  (change-rows name (lambda (rows) (let ((r (nth row rows))) (setf (nth 1 r) x (nth 2 r) y (nth 3 r) z)) rows)))
;; The rows given radii of their own, and one row's radius set so.
(defun own-row-radius (name row value)
  (let ((pl (copy-list (getf (stored-data name) :prop_list))) (rows (mapcar #'copy-list (getf (stored-data name) :points))))
    (setf (getf pl :multi-bend) t (nth 4 (nth row rows)) value)
    (store-record name (list :prop_list pl :points rows))))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

// The way a message names to make one segment a line, as a person types it
// (a line in parentheses is a click in the points table): the segment's
// point deleted, its curve with it (the question answered yes), then typed
// again as printed, or inserted above the point that followed it. "" when
// the message names no such way.
std::string typed_line_way(const std::string& said) {
  static const std::regex way(
      "make that segment a line: delete point (\\d+), then (type|insert) ([-0-9.e+]*[0-9],[-0-9.e+]+,[-0-9.e+]*[0-9])"
      "( above the point that followed it)?");
  std::smatch m;
  if (!std::regex_search(said, m, way) || (m[2] == "insert") != m[4].matched) return "";
  const std::string click = "(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + std::to_string(std::stol(m[1]) - 1) + "))";
  return click + "\n:cable_points :delete\n:yes\n" +
         (m[4].matched ? click + "\n:insert_point " + m[3].str() : m[3].str());
}

// A message's words as a clause of another: first letter small, no stop.
std::string as_clause(std::string words) {
  while (!words.empty() && words.back() == '.') words.pop_back();
  if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

constexpr const char* kRefusesAsStored = ". OK refuses it as it is stored";

// Each refusal an opening names is named once: no message of the opening
// holds the words of OK's refusal another message names.
void each_refusal_told_once(const std::vector<std::string>& shown) {
  const std::string refuses = std::string(kRefusesAsStored) + ": ";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::size_t at = shown[i].find(refuses);
    if (at == std::string::npos) continue;
    const std::string words = as_clause(shown[i].substr(at + refuses.size()));
    for (std::size_t j = 0; j < shown.size(); ++j) {
      if (j == i) continue;
      EXPECT_EQ(as_clause(shown[j]).find(words), std::string::npos) << shown[j] << "\n" << shown[i];
    }
  }
}

// How many of the messages name a fault, in any of its wordings.
int naming(const std::vector<std::string>& shown, std::initializer_list<const char*> wordings) {
  return static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const std::string& e) {
    return std::any_of(wordings.begin(), wordings.end(), [&](const char* w) { return e.find(w) != std::string::npos; });
  }));
}

struct PathDamage {
  const char* form;            // changes the record of NAME
  const char* words;           // part of the one message opening shows
  const char* check;           // after OK, a form of NAME that answers T
  const char* mend = nullptr;  // when the path cannot be built: typed after OK's refusal
};

const PathDamage kPathDamages[] = {
    {"(drop-row NAME 2)", "is not the length of its stored points, 200 mm",
     "(= (length (getf (stored-data NAME) :points)) 2)"},
    {"(set-cell NAME 2 1 -1)", "is not the length of its stored points",
     "(= (nth 1 (nth 2 (getf (stored-data NAME) :points))) -1)"},
    {"(set-cell NAME 0 2 -1)", "is not the length of its stored points", "t"},
    // A bend radius changed after the build is named as such, never as a
    // length its points do not make.
    {"(set-prop NAME :bend_rad 20)", "its stored bend radius 20 mm is not the bend radius 30 mm its solid was built at",
     "(< (abs (- (stored-prop NAME :tot_length) (+ 360 (* 10 pi)))) 1d-9)"},
    {"(set-prop NAME :bend_rad 0)", "its stored bend radius 0 mm is not the bend radius 30 mm its solid was built at",
     "(< (abs (- (stored-prop NAME :tot_length) (+ 360 (* 10 pi)))) 1d-9)", ":bend_rad 20"},
    // Points between given to a row: its segment ends at the last of them,
    // and the row's point is taken from there.
    {"(set-cell NAME 1 10 (list (make-gpnt3d :x 100 :y 50 :z 0)))",
     "The cable's stored point 2 is refused and not applied: it is not where its segment ends. The cable takes "
     "100,50,0",
     "(equal (subseq (nth 1 (getf (stored-data NAME) :points)) 1 4) '(100.0 50.0 0.0))"},
    {"(set-prop NAME :tot_length 1d-300)", "stored length 1e-300 mm is not the length", "t"},
    // The bend mirrored across the first leg: the same length along another path.
    {"(set-cell NAME 2 2 -200)", "stored points are not the path it was built along",
     "(= (nth 2 (nth 2 (getf (stored-data NAME) :points))) -200)"},
    {"(set-cell NAME 0 11 :spline-arc)",
     "The cable's stored kind of segment of point 1 is refused and not applied: the first point starts the path "
     "and ends no segment. The cable takes a straight start",
     "(eq (row-type NAME 0) :line)"},
};

using test::with_name;

class StoredPath : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + kHelpers + test::kSiteShapes).c_str()); }
  void TearDown() override { runtime().reset(); }
  static void open_changed(const PathDamage& d, int n);
  // A new cable NAME typed at SITE in mm along PATH at radius 20, its
  // dialog left running.
  void start_at(const test::CableSite& site, const std::string& name, const std::string& path) {
    runtime().reset();
    step("(host-set-user-units :length :mm)");
    step(site.use);
    root_current();
    runtime().feed("rigid_cable " + q(name) + " :bend_rad 20 " + path);
  }
  // Each line of text as a person follows a way out: a Lisp form in
  // parentheses is a click or a caller's step, any other line is typed.
  void follow_lines(std::string text) {
    for (std::size_t at; (at = text.find('\n')) != std::string::npos; text.erase(0, at + 1)) {
      const std::string line = text.substr(0, at);
      if (line.starts_with("("))
        step(line);
      else
        runtime().feed(line);
    }
  }
};

void StoredPath::open_changed(const PathDamage& d, int n) {
  std::string name = "/p" + std::to_string(n);
  build_typed(name);
  ASSERT_EQ(run("(swept-along-stored-length-p " + q(name) + ")"), "T");
  step(with_name(d.form, name));
  root_current();
  host::message_log().clear();

  runtime().feed("rigid_cable :cable_part " + q(name));
  ASSERT_TRUE(running());
  std::vector<std::string> shown = errors();
  ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
  EXPECT_NE(shown.front().find(d.words), std::string::npos) << shown.front();
  for (const char* bad : {"~", "kro-", "KRO-", "NIL", "#S(", "is not of type", " :"})
    EXPECT_EQ(shown.front().find(bad), std::string::npos) << shown.front();
  // What the dialog holds is not what is built: Build is available.
  EXPECT_EQ(run("(get-cable-var :need_build)"), "T");

  // OK builds the path the dialog holds and stores what it built.
  host::message_log().clear();
  runtime().feed("complete");
  if (d.mend) {
    // The sharp corner cannot be built: OK says so, the dialog goes on and
    // the record stays; a radius typed mends it.
    ASSERT_TRUE(running());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors().front().find("sharp corner"), std::string::npos) << errors().front();
    host::message_log().clear();
    runtime().feed(d.mend);
    runtime().feed("complete");
  }
  ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(swept-along-stored-length-p " + q(name) + ")"), "T");
  EXPECT_EQ(run(with_name(d.check, name)), "T");

  // Opened again, the record is the solid's: no word, nothing to build.
  open_quietly(name);
  runtime().feed("cancel");
}

TEST_F(StoredPath, AStoredPathThatWasNotBuiltIsNamedAndBuiltAtOk) {
  int n = 0;
  for (const PathDamage& d : kPathDamages) {
    SCOPED_TRACE(d.form);
    open_changed(d, n++);
    runtime().reset();
    host::message_log().clear();
  }
}

}  // namespace

// A row stored without a radius takes the cable's, as the points table
// gives it one: a point entered before the cable had a radius is built and
// stored so. Opened, the cable says nothing and OK changes nothing.
TEST_F(StoredPath, ARowWithoutARadiusTakesTheCablesInSilence) {
  root_current();
  runtime().feed("rigid_cable \"/n\" 0,0,0 200,0,0 200,200,0 complete");
  ASSERT_FALSE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  for (int row : {1, 2}) step(with_name("(set-cell NAME " + std::to_string(row) + " 4 nil)", "/n"));
  std::string before = run("(host-model-digest)");
  root_current();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/n\"");
  ASSERT_TRUE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(row-radius \"/n\" 1)"), "NIL");
  runtime().feed("complete");
  ASSERT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(swept-along-stored-length-p \"/n\")"), "T");
  EXPECT_EQ(run("(host-model-digest)"), before);
}

// A build in the run is kept by cancel: the record it wrote is the built
// cable's, so the cable opens in silence and OK with no change changes
// nothing.
TEST_F(StoredPath, ACableBuiltInARunThenCancelledOpensAsBuilt) {
  root_current();
  runtime().feed("rigid_cable \"/b\" 0,0,0 200,0,0 200,200,0 complete");
  ASSERT_FALSE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  runtime().feed("rigid_cable :cable_part \"/b\"");
  runtime().feed(":cable_dia_vals \"8\"");
  runtime().feed(":build_cbl");
  ASSERT_TRUE(errors().empty()) << errors().front();
  runtime().feed("cancel");
  ASSERT_FALSE(running());
  EXPECT_EQ(run("(getf (getf (stored-data \"/b\") :prop_list) :need_build)"), "NIL");
  std::string before = run("(host-model-digest)");
  root_current();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/b\"");
  ASSERT_TRUE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("complete");
  ASSERT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(host-model-digest)"), before);
}

// A spline's row stored with a point that is not where its spline ends (the
// table keeps the two one point): opening names the point and takes the
// spline's end, OK builds and stores the row as the table holds it, and the
// cable opens again without a word.
TEST_F(StoredPath, ASplineRowsPointIsWhereItsSplineEnds) {
  root_current();
  runtime().feed("rigid_cable \"/s\" 0,0,0 100,0,0 :cable_points :spline-mode 150,50,0 200,0,0 complete");
  ASSERT_FALSE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  const std::string volume = run("(host-inq-part-volume (host-pathname-to-obj \"/s\"))");
  step("(set-cell \"/s\" 2 2 -1)");
  root_current();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/s\"");
  ASSERT_TRUE(running());
  ASSERT_EQ(errors(), std::vector<std::string>{
                          "The cable's stored point 3 is refused and not applied: it is not where its segment ends. "
                          "The cable takes 200,0,0 until you choose another: build the cable to keep it."});
  EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
  // The table shows where the path ends.
  EXPECT_EQ(run("(list (kro-read-coord-from-ltab 2) (car (last (kro-read-subpoints-from-ltab 2))))"),
            "(#S(GPNT3D :X 200.0 :Y 0.0 :Z 0.0) #S(GPNT3D :X 200.0 :Y 0.0 :Z 0.0))");
  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(subseq (nth 2 (getf (stored-data \"/s\") :points)) 1 4)"), "(200.0 0.0 0.0)");
  EXPECT_EQ(run("(swept-along-stored-length-p \"/s\")"), "T");
  EXPECT_EQ(run("(host-inq-part-volume (host-pathname-to-obj \"/s\"))"), volume);
  root_current();
  runtime().feed("rigid_cable :cable_part \"/s\"");
  ASSERT_TRUE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(get-cable-var :need_build)"), "NIL");
  runtime().feed("cancel");
}

// A stored bend radius, as a caller may write it, the cable's or a
// corner's own: 0 and -0 leave the corners sharp, 2 is no wider than some
// sections, 500 is too wide for the segments. Opening names it and says what OK does: where OK refuses the
// cable as it is, it says so with a radius its points build at, never that
// Build or OK builds it; following that advice builds the cable. Where it
// says Build or OK builds it, OK does. Either way the cable opens again in
// silence: at every kind of site, in millimetres and inches.
TEST_F(StoredPath, TheOpeningMessageSaysWhatOkDoesWithAStoredRadius) {
  struct Radius {
    const char* value;
    bool sharp;        // OK refuses it wherever the path has a corner
    bool row = false;  // the corner's own radius, the rows having radii of their own
  };
  const Radius radii[] = {{"0", true},   {"-0.0d0", true},  {"2", false},
                          {"500", true}, {"0", true, true}, {"500", true, true}};
  int n = 0;
  for (const test::CableSite& site : test::kCableSites) {
    for (const char* units : {":mm", ":inch"}) {
      if (std::string(units) == ":inch" && std::string(site.name) != "round") continue;
      for (const Radius& radius : radii) {
        SCOPED_TRACE(std::string(site.name) + " " + units + (radius.row ? " row radius " : " radius ") + radius.value);
        const std::string name = "/r" + std::to_string(n++);
        runtime().reset();
        step(site.use);
        root_current();
        const std::string bend =
            site.shape.bend > 0 ? " :bend_rad " + std::to_string(static_cast<int>(site.shape.bend)) : "";
        runtime().feed("rigid_cable " + q(name) + bend + " 0,0,0 200,0,0 200,200,0 complete");
        ASSERT_FALSE(running()) << (errors().empty() ? "" : errors().back());
        step(with_name(
            std::string(radius.row ? "(own-row-radius NAME 1 " : "(set-prop NAME :bend_rad ") + radius.value + ")",
            name));
        step(std::string("(host-set-user-units :length ") + units + ")");
        root_current();
        host::message_log().clear();
        runtime().feed("rigid_cable :cable_part " + q(name));
        ASSERT_TRUE(running());
        // The last message says what OK does; no other promises a build.
        std::vector<std::string> shown = errors();
        ASSERT_FALSE(shown.empty());
        const std::string told = shown.back();
        for (std::size_t i = 0; i + 1 < shown.size(); ++i)
          EXPECT_EQ(shown[i].find("Build or OK"), std::string::npos) << shown[i];
        each_refusal_told_once(shown);
        EXPECT_LE(naming(shown, {"radius is too large at point 2", "bend at point 2 does not fit"}), 1);
        const bool refuses = told.find(kRefusesAsStored) != std::string::npos;
        const bool promises = told.find(". Build or OK builds it as it is stored") != std::string::npos ||
                              told.find(". Build or OK builds it along its points") != std::string::npos;
        EXPECT_NE(refuses, promises) << told;
        if (radius.sharp) {
          EXPECT_TRUE(refuses) << told;
        }
        host::message_log().clear();
        runtime().feed("complete");
        if (refuses) {
          // OK refuses as told; the advice followed builds.
          ASSERT_TRUE(running());
          EXPECT_EQ(errors().size(), 1u);
          const std::string such = "such as ";
          std::size_t at = told.find(such);
          ASSERT_NE(at, std::string::npos) << told;
          at += such.size();
          const std::string advised = told.substr(at, told.find(' ', at) - at);
          host::message_log().clear();
          if (radius.row) {
            // The corner's own radius, given in the point editor.
            step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))");
            runtime().feed(":call_edit_point :bend_edit_rad " + advised + " complete");
            ASSERT_TRUE(errors().empty()) << errors().front();
            runtime().feed("complete");
          } else {
            runtime().feed(":bend_rad " + advised + " complete");
          }
        }
        ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
        EXPECT_TRUE(errors().empty()) << errors().front();
        open_quietly(name);
        runtime().feed("cancel");
        step("(host-set-user-units :length :mm)");
      }
    }
  }
}

// A flat cable of 20 x 2 along 0,0,0 200,0,0 200,200,0, its stored bend
// radius changed after its build, weighed by how far its section reaches
// toward the bend's centre: turned by 0 its thin side faces it (1, though
// half its width is 10), so at 2 the opening message says Build or OK builds
// it, and at 0.5 that OK refuses it, naming the catalog's radius 10 as one
// its points build at; turned by 90 its width faces the bend, and 2 is
// refused. Each followed as told (OK, or the radius named typed, then OK)
// builds the cable with its section's area times its stored length, and it
// opens again in silence.
TEST_F(StoredPath, AFlatCablesStoredRadiusIsWeighedByItsReachTowardTheBend) {
  struct Case {
    const char* angle;
    const char* radius;
    const char* told;     // the end of the opening message
    const char* advised;  // the radius it names ("": none, OK builds)
  };
  const Case cases[] = {
      {"0", "2", "its solid was built at. Build or OK builds it as it is stored", ""},
      {"0", "0.5",
       "OK refuses it as it is stored: its bend at point 2 is too tight for its size at radius 0.5 mm. Give the cable "
       "a bend radius its points build at, such as 10 mm, then Build or OK builds it",
       "10"},
      {"90", "2",
       "OK refuses it as it is stored: its bend at point 2 is too tight for its size at radius 2 mm. Give the cable a "
       "bend radius its points build at, such as 15 mm, then Build or OK builds it",
       "15"},
  };
  step("(kro-set-default-shape \"Flat\" 1)");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("turned by ") + c.angle + ", stored radius " + c.radius);
    const std::string name = "/flat" + std::to_string(n++);
    build_typed(name, kTypedL, std::string(":shape_rot ") + c.angle + " :bend_rad 20");
    step(with_name(std::string("(set-prop NAME :bend_rad ") + c.radius + ")", name));
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    ASSERT_FALSE(errors().empty());
    const std::string told = errors().back(), end = c.told;
    EXPECT_EQ(told.substr(told.size() - std::min(told.size(), end.size())), end) << told;
    host::message_log().clear();
    if (*c.advised) runtime().feed(std::string(":bend_rad ") + c.advised);
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
    EXPECT_TRUE(errors().empty()) << errors().front();
    const double volume = number("(host-inq-part-volume (host-pathname-to-obj " + q(name) + "))");
    const double length = number(with_name("(stored-prop NAME :tot_length)", name));
    EXPECT_NEAR(volume, (36 + M_PI) * length, 1e-6 * volume);
    open_quietly(name);
    runtime().feed("cancel");
  }
}

// A stored row no cable is built along, at every kind of site (round, flat,
// bare, and round in inches): an arc whose middle point lies on its chord, a
// spline through one interpolation point twice, two consecutive points at
// one place (or 1e-300 apart), a path that ends where it starts, a single
// point (also in a record of an earlier release). The opening names what OK
// will refuse, never that Build or OK builds it; Build and OK refuse it
// naming the same way out. Every way out named, followed by typing in the
// main dialog (the curve made lines through its points, a point deleted or
// moved in the point editor, the next point entered; where the shape takes
// no curves, the opening's question to make its curves lines answered yes),
// and OK builds the section's area times the stored length. Opened again,
// OK says and changes nothing; nor after the model is saved and opened.
TEST_F(StoredPath, EveryWayOutOfAStoredRowNoCableIsBuiltAlongIsTypedAndBuilds) {
  using Typed = test::TypedLengths;
  struct Kind {
    const char* what;
    bool curve;          // a curve row: a shape without curves asks to make it lines
    const char* path;    // built, in mm
    const char* damage;  // the record of NAME changed
    const char* way;     // the way out every refusal names
    // Typed, given what the opening said; a line in parentheses is a click in the points table.
    std::string (*follow)(const Typed&, const std::string& said);
  };
  static const char* const kSquare = "0,0,0 200,0,0 200,200,0 0,200,0";
  const Kind kinds[] = {
      {"an arc whose middle point lies on its chord", true, kSquare,
       "(set-curve NAME 2 :circular-arc (list (gp 200 100 0) (gp 200 200 0)))", "; make that segment a line",
       [](const Typed&, const std::string& said) { return typed_line_way(said); }},
      {"a spline through one interpolation point twice", true, "0,0,0 100,0,0 300,0,0 300,200,0",
       "(set-curve NAME 2 :spline-arc (list (gp 200 50 0) (gp 200 50 0) (gp 300 0 0)))", "; make that segment a line",
       [](const Typed&, const std::string& said) { return typed_line_way(said); }},
      {"two consecutive points at one place, one deleted", false, kSquare, "(set-xyz NAME 2 200 0 0)",
       "points 2 and 3 are both at",
       [](const Typed&, const std::string&) {
         return std::string("(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))\n:cable_points :delete");
       }},
      {"two consecutive points at one place, one moved", false, kSquare, "(set-xyz NAME 2 200 0 0)",
       ": delete one of them or move it",
       [](const Typed& t, const std::string&) {
         return "(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))\n:call_edit_point :y_coor " + t.n(100) + " :accept_it";
       }},
      {"two consecutive points 1e-300 apart, one deleted", false, kSquare, "(set-xyz NAME 2 200 1d-300 0)",
       "points 2 and 3 are both at",
       [](const Typed&, const std::string&) {
         return std::string("(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))\n:cable_points :delete");
       }},
      {"a path that ends where it starts", false, kSquare, "(set-xyz NAME 3 0 0 0)",
       "move or delete its first or last point",
       [](const Typed&, const std::string&) {
         return std::string("(modeler:click-rows \"KRO-POINTS-21-DT\" '(3))\n:cable_points :delete");
       }},
      {"a single point", false, "0,0,0 200,0,0 200,200,0", "(progn (drop-row NAME 2) (drop-row NAME 1))",
       "needs at least two points: enter the next point of its path",
       [](const Typed& t, const std::string&) { return t.p(200, 0, 0); }},
      // A record of an earlier release carries no stamp of its build: no
      // solid was built along rows no cable is built along all the same.
      {"an arc whose middle point lies on its chord, in an earlier release's record", true, kSquare,
       "(progn (set-curve NAME 2 :circular-arc (list (gp 200 100 0) (gp 200 200 0))) (unstamp NAME))",
       "; make that segment a line", [](const Typed&, const std::string& said) { return typed_line_way(said); }},
      {"a single point, in an earlier release's record", false, "0,0,0 200,0,0 200,200,0",
       "(progn (drop-row NAME 2) (drop-row NAME 1) (unstamp NAME))",
       "needs at least two points: enter the next point of its path",
       [](const Typed& t, const std::string&) { return t.p(200, 0, 0); }},
  };
  struct Site {
    const test::CableSite* site;
    bool inches;
  };
  const Site sites[] = {{&test::cable_site("round"), false},
                        {&test::cable_site("flat"), false},
                        {&test::cable_site("bare"), false},
                        {&test::cable_site("round"), true}};
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("stored_path_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Opened and ended by OK with no change: nothing said, nothing changed.
  const auto opens_and_oks_in_silence = [&](const std::string& name, const std::string& when) {
    root_current();
    const std::string record = run(with_name("(stored-data NAME)", name));
    const std::string digest = run("(host-model-digest)");
    open_quietly(name);
    host::message_log().clear();
    runtime().feed("complete");
    EXPECT_FALSE(running()) << when;
    EXPECT_TRUE(errors().empty()) << when << ": " << errors().front();
    EXPECT_EQ(run(with_name("(stored-data NAME)", name)), record) << when;
    EXPECT_EQ(run("(host-model-digest)"), digest) << when;
  };
  int n = 0;
  for (const Site& s : sites)
    for (const Kind& k : kinds) {
      // A flat cable takes no curves: the opening asks to make them lines.
      const bool asked = k.curve && std::string(s.site->name) == "flat";
      SCOPED_TRACE(std::string(k.what) + " at the " + s.site->name + " site" + (s.inches ? " in inches" : ""));
      const Typed t{s.inches};
      const std::string name = "/u" + std::to_string(n++);
      runtime().reset();
      step("(host-set-user-units :length :mm)");
      step(s.site->use);
      const int bend = static_cast<int>(s.site->shape.bend);
      build_typed(name, k.path, bend > 0 ? ":bend_rad " + std::to_string(bend) : "");
      step(with_name(k.damage, name));
      if (s.inches) step("(host-set-user-units :length :inch)");
      root_current();
      host::message_log().clear();
      runtime().feed("rigid_cable :cable_part " + q(name));
      ASSERT_TRUE(running());
      // The opening names the way out, and promises no build.
      std::string all;
      for (const std::string& e : errors()) all += e + "\n";
      EXPECT_NE(all.find(k.way), std::string::npos) << all;
      for (const char* promise : {". Build or OK builds it as it is stored", ". Build or OK builds it along"})
        EXPECT_EQ(all.find(promise), std::string::npos) << all;
      each_refusal_told_once(errors());
      EXPECT_LE(naming(errors(), {"last point is its first", "ends where it starts"}), 1);
      // Build and OK refuse it with the same way out; nothing is built.
      const std::string digest = run("(host-model-digest)");
      for (const char* ending : {":build_cbl", "complete"}) {
        if (asked) break;
        host::message_log().clear();
        runtime().feed(ending);
        ASSERT_TRUE(running()) << ending;
        ASSERT_FALSE(errors().empty()) << ending;
        EXPECT_NE(errors().back().find(k.way), std::string::npos) << ending << ": " << errors().back();
        EXPECT_EQ(run("(host-model-digest)"), digest) << ending;
      }
      // The way out typed, then OK builds what the dialog holds.
      host::message_log().clear();
      std::string follow = (asked ? std::string(":yes") : k.follow(t, all)) + "\n";
      ASSERT_NE(follow, "\n") << all;
      follow_lines(follow);
      EXPECT_TRUE(errors().empty()) << errors().front();
      runtime().feed("complete");
      ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
      EXPECT_TRUE(errors().empty()) << errors().front();
      const double volume = number("(host-inq-part-volume (host-pathname-to-obj " + q(name) + "))");
      const double length = number(with_name("(stored-prop NAME :tot_length)", name));
      EXPECT_NEAR(volume, s.site->shape.area * length, 1e-6 * volume);
      opens_and_oks_in_silence(name, "after OK");
      const std::string saved = (dir / (name.substr(1) + ".mdl")).string();
      ASSERT_EQ(run("(oli::host-save-model " + q(saved) + ")"), "T");
      ASSERT_EQ(run("(oli::host-open-model " + q(saved) + ")"), "T");
      opens_and_oks_in_silence(name, "after the model was saved and opened");
      EXPECT_NEAR(number("(host-inq-part-volume (host-pathname-to-obj " + q(name) + "))"), volume, 1e-9 * volume);
    }
  step("(host-set-user-units :length :mm)");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A cable with a good spline, a good arc and an arc whose middle point lies
// on its chord, opened in mm and in inches: the way out the opening names,
// typed as printed, makes that one segment a line. Every other row keeps
// its point, its sub-points and its kind, and OK builds the section's area
// times the stored length.
TEST_F(StoredPath, TheWayOutOfOneUnbuiltSegmentChangesThatSegmentAlone) {
  const std::vector<std::string> kinds = {":LINE", ":LINE",         ":SPLINE-ARC", ":LINE",
                                          ":LINE", ":CIRCULAR-ARC", ":LINE",       ":LINE"};
  struct Case {
    bool inches;
    int damaged;          // the row made an arc with its middle point on its chord
    const char* damage;   // its sub-points
    const char* advised;  // the way out names this point
  };
  const Case cases[] = {{false, 6, "(list (gp 150 250 0) (gp 100 300 0))", "delete point 7, then insert"},
                        {true, 7, "(list (gp 50 300 0) (gp 0 300 0))", "delete point 8, then type"}};
  int n = 0;
  for (const Case& c : cases) {
    const bool inches = c.inches;
    SCOPED_TRACE(std::string(inches ? "in inches" : "in mm") + ", row " + std::to_string(c.damaged));
    const std::string name = "/c" + std::to_string(n++);
    runtime().reset();
    step("(host-set-user-units :length :mm)");
    build_typed(name, "0,0,0 100,0,0 200,100,0 300,100,0 300,200,0 200,200,0 100,300,0 0,300,0");
    step(with_name("(set-curve NAME 2 :spline-arc (list (gp 170.0 30.0 0.0) (gp 200.0 100.0 0.0)))", name));
    step(with_name("(set-curve NAME 5 :circular-arc (list (gp 250.0 250.0 0.0) (gp 200.0 200.0 0.0)))", name));
    step(with_name("(set-curve NAME " + std::to_string(c.damaged) + " :circular-arc " + c.damage + ")", name));
    std::vector<std::string> rows;
    for (int r = 0; r < 8; ++r) rows.push_back(run(with_name("(row-shape NAME " + std::to_string(r) + ")", name)));
    if (inches) step("(host-set-user-units :length :inch)");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    std::string all;
    for (const std::string& e : errors()) all += e + "\n";
    std::string follow = typed_line_way(all) + "\n";
    ASSERT_NE(follow, "\n") << all;
    EXPECT_NE(all.find(c.advised), std::string::npos) << all;
    host::message_log().clear();
    follow_lines(follow);
    EXPECT_TRUE(errors().empty()) << errors().front();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
    EXPECT_TRUE(errors().empty()) << errors().front();
    for (int r = 0; r < 8; ++r) {
      const std::string row = std::to_string(r);
      EXPECT_EQ(run(with_name("(row-type NAME " + row + ")", name)), kinds[static_cast<std::size_t>(r)]) << row;
      if (r != c.damaged) {
        EXPECT_EQ(run(with_name("(row-shape NAME " + row + ")", name)), rows[static_cast<std::size_t>(r)]);
      }
    }
    const double volume = number("(host-inq-part-volume (host-pathname-to-obj " + q(name) + "))");
    const double length = number(with_name("(stored-prop NAME :tot_length)", name));
    EXPECT_NEAR(volume, 9 * M_PI * length, 1e-6 * volume);
  }
  step("(host-set-user-units :length :mm)");
}

// A stored path the build's sweep refuses (it turns back on itself at a
// corner or where an arc ends, or would pass through itself), at every kind
// of site: the opening names OK's refusal and its way out, as OK then words
// it, and promises no build; the way out typed as worded, OK builds the
// section's area times the stored length, and the cable opens in silence.
// So too where a bend does not fit at the stored radius and the path at the
// radius the opening names passes through itself: that radius typed, OK
// refuses as the opening said it would.
TEST_F(StoredPath, TheOpeningNamesTheRefusalOfOksSweep) {
  struct Case {
    const char* site;
    bool inches;
    const char* path;     // built, in mm
    const char* damage;   // the record of NAME changed
    const char* words;    // the start of OK's refusal, after its head
    const char* follow;   // typed; a line in parentheses is a click in the points table; "" moves as advised
    bool radius = false;  // the opening names a bend radius, typed before OK, and OK's refusal at it
  };
  const char* const uturn = "the path turns back on itself at point 2; delete point 2";
  const char* const delete2 = "(modeler:click-rows \"KRO-POINTS-21-DT\" '(1))\n:cable_points :delete";
  const Case cases[] = {
      {"round", false, kTypedL, "(set-xyz NAME 2 100 0 0)", uturn, delete2},
      {"flat", false, kTypedL, "(set-xyz NAME 2 100 0 0)", uturn, delete2},
      {"bare", false, kTypedL, "(set-xyz NAME 2 100 0 0)", uturn, delete2},
      {"round", true, kTypedL, "(set-xyz NAME 2 100 0 0)", uturn, delete2},
      {"round", false, "0,0,0 200,0,0 200,200,0 300,200,0",
       "(set-curve NAME 2 :circular-arc (list (gp 300 100 0) (gp 200 200 0)))",
       "the path turns back on itself at point 3; move or delete that point",
       "(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))\n:cable_points :delete\n:yes"},
      {"round", false, "0,0,0 200,0,0 200,200,0 0,200,0 0,100,0", "(set-xyz NAME 4 0 1 0)",
       "it would pass through itself where the stretch from point 1 to point 2 meets the stretch from point 4 to "
       "point 5; move point 4 to ",
       ""},
      {"round", false, "0,0,0 200,0,0 200,150,0 0,150,0", "(set-xyz NAME 3 100 -50 0)",
       "it would pass through itself where the stretch from point 1 to point 2 meets the stretch from point 3 to "
       "point 4; move point 3 to ",
       "", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const test::CableSite& site = test::cable_site(c.site);
    SCOPED_TRACE(std::string(c.damage) + " at the " + c.site + " site" + (c.inches ? " in inches" : ""));
    const std::string name = "/w" + std::to_string(n++);
    runtime().reset();
    step("(host-set-user-units :length :mm)");
    step(site.use);
    const int bend = static_cast<int>(site.shape.bend);
    build_typed(name, c.path, bend > 0 ? ":bend_rad " + std::to_string(bend) : "");
    step(with_name(c.damage, name));
    if (c.inches) step("(host-set-user-units :length :inch)");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    ASSERT_FALSE(errors().empty());
    const std::vector<std::string> shown = errors();
    for (const std::string& e : shown) EXPECT_EQ(e.find("Build or OK builds it"), std::string::npos) << e;
    // The last message says OK refuses it; OK's words and way out are told
    // once: there, or in the preview's message before it.
    EXPECT_NE(shown.back().find(kRefusesAsStored), std::string::npos) << shown.back();
    each_refusal_told_once(shown);
    std::string words;
    int telling = 0;
    for (const std::string& e : shown) {
      const std::size_t refuses = e.find(std::string(kRefusesAsStored) + ": ");
      std::string said = as_clause(refuses == std::string::npos ? e : e.substr(refuses + 2 + strlen(kRefusesAsStored)));
      if (c.radius) said = said.find(c.words) == std::string::npos ? "" : as_clause(said.substr(said.find(c.words)));
      if (said.rfind(c.words, 0) != 0) continue;
      words = said;
      ++telling;
    }
    ASSERT_EQ(telling, 1) << shown.back();
    // OK refuses it so, and the dialog goes on: at the radius the opening
    // names, typed as printed.
    host::message_log().clear();
    if (c.radius) {
      static const std::regex named("such as ([-0-9.e]+) mm, OK refuses it too: ");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(shown.back(), m, named)) << shown.back();
      runtime().feed(":bend_rad " + m[1].str());
    }
    runtime().feed("complete");
    ASSERT_TRUE(running());
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors().back(), "The cable cannot be built: " + words);
    // The way out typed as worded: a point deleted, or each point moved where
    // the words put it, in the point editor.
    host::message_log().clear();
    std::string follow = std::string(c.follow) + "\n";
    if (!*c.follow) {
      static const std::regex move("point ([0-9]+) to ([-0-9.e]+),([-0-9.e]+),([-0-9.e]+)");
      follow.clear();
      for (std::sregex_iterator m(words.begin(), words.end(), move), end; m != end; ++m)
        follow += "(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + std::to_string(std::stoi((*m)[1]) - 1) +
                  "))\n:call_edit_point :x_coor " + (*m)[2].str() + " :y_coor " + (*m)[3].str() + " :z_coor " +
                  (*m)[4].str() + " :accept_it\n";
      ASSERT_FALSE(follow.empty()) << words;
    }
    follow_lines(follow);
    EXPECT_TRUE(errors().empty()) << errors().front();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
    EXPECT_TRUE(errors().empty()) << errors().front();
    const double volume = number("(host-inq-part-volume (host-pathname-to-obj " + q(name) + "))");
    const double length = number(with_name("(stored-prop NAME :tot_length)", name));
    EXPECT_NEAR(volume, site.shape.area * length, 1e-6 * volume);
    open_quietly(name);
    runtime().feed("cancel");
  }
  step("(host-set-user-units :length :mm)");
  // The bend given a radius of its own: the opening promises no build at
  // a radius of point 3's own that OK's sweep refuses, and OK refuses.
  runtime().reset();
  step(test::cable_site("round").use);
  build_typed("/w-own", "0,0,0 200,0,0 200,150,0 0,150,0", ":bend_rad 30");
  step("(own-row-radius \"/w-own\" 2 30)");
  step("(set-xyz \"/w-own\" 3 100 -50 0)");
  root_current();
  host::message_log().clear();
  runtime().feed("rigid_cable :cable_part \"/w-own\"");
  ASSERT_TRUE(running());
  ASSERT_FALSE(errors().empty());
  for (const std::string& e : errors()) EXPECT_EQ(e.find("Build or OK builds it"), std::string::npos) << e;
  EXPECT_NE(errors().back().find(kRefusesAsStored), std::string::npos) << errors().back();
  runtime().feed("complete");
  EXPECT_TRUE(running());
  runtime().feed("cancel");
}

// The advice a stored cable's opening, Build and OK give for a row no cable
// is built along, or a path the sweep refuses (a segment made a line, a
// point deleted, a point moved, a shape's curves made lines), followed as
// worded, as a person types it, with each point's own radius or the
// cable's, round and flat, in mm and inches. Every row and value the
// advice did not name is as it was: each point's own radius among them,
// given back where the way names it; the rows are compared value by value
// with the rows the opening read. OK then builds the section's area times
// the stored length.
TEST_F(StoredPath, AnAdviceFollowedKeepsEveryValueItDoesNotName) {
  enum class Route { points, insert_field };  // how a point is put above a row
  struct Case {
    const char* what;
    const char* site;
    bool inches;
    const char* path;    // typed, in mm, at the cable's radius 20
    bool multi;          // each point its own radius: the rows' radii typed in the point editor
    const char* radii;   // "row radius ...", 1-based, typed in the point editor
    const char* damage;  // the record of NAME changed
    const char* words;   // in the advice OK gives
    Route route = Route::points;
  };
  static const char* const kS = "0,0,0 300,0,0 300,300,0 0,300,0 0,600,0 200,600,0";
  const Case cases[] = {
      {"an arc on its chord, its point's own radius", "round", false, kS, true, "4 45",
       "(set-curve NAME 3 :circular-arc (list (gp 150 300 0) (gp 0 300 0)))",
       "then insert 0,300,0 above the point that followed it, and accept the point editor if it opens on it, then "
       "give point 4 its radius 45 again: select it and type :call_edit_point :bend_edit_rad 45 :accept_it"},
      {"an arc on its chord, its point's own radius, in inches", "round", true, kS, true, "4 45 3 30",
       "(set-curve NAME 3 :circular-arc (list (gp 150 300 0) (gp 0 300 0)))",
       "then give point 4 its radius 1.7716535433 again", Route::insert_field},
      {"a spline through one point twice, last, its own radius", "round", false, kS, true, "6 30 5 35",
       "(set-curve NAME 5 :spline-arc (list (gp 100 650 0) (gp 100 650 0) (gp 200 600 0)))",
       "delete point 6, then type 200,600,0, then give point 6 its radius 30 again"},
      {"an arc on its chord, its point's radius the cable's", "round", false, kS, true, "3 40",
       "(set-curve NAME 3 :circular-arc (list (gp 150 300 0) (gp 0 300 0)))",
       "delete point 4, then insert 0,300,0 above the point that followed it, and accept the point editor if it opens "
       "on it\n"},
      {"an arc on its chord, one radius", "round", true, kS, false, "",
       "(set-curve NAME 3 :circular-arc (list (gp 150 300 0) (gp 0 300 0)))",
       "then insert 0,11.811023622,0 above the point that followed it, and accept the point editor if it opens on "
       "it\n",
       Route::insert_field},
      {"a path turning back, own radii", "round", false, kS, true, "3 40 4 45", "(set-xyz NAME 2 100 0 0)",
       "the path turns back on itself at point 2; delete point 2"},
      {"a path through itself, own radii", "round", false, "0,0,0 200,0,0 200,200,0 0,200,0 0,100,0", true, "4 30 3 25",
       "(set-xyz NAME 4 0 1 0)", "; move point 4 to "},
      {"a path through itself, own radii, in inches", "flat", true, "0,0,0 200,0,0 200,200,0 0,200,0 0,100,0", true,
       "4 30 3 25", "(set-xyz NAME 4 0 1 0)", "; move point 4 to "},
      {"a point's own radius too tight, in inches", "round", true, kS, true, "4 45 2 30", "(set-cell NAME 2 4 1)",
       "make the radius of point 3 (in the point editor) larger than 0.1181102363"},
      {"an arc on its chord on a flat cable, own radii", "flat", false, kS, true, "4 45 2 30",
       "(set-curve NAME 3 :circular-arc (list (gp 150 300 0) (gp 0 300 0)))", ""},
  };
  struct Row {
    std::vector<double> point;       // x, y, z (mm)
    std::string radius, subs, type;  // as stored
    // Typed as the advice names them: read back within the last place
    // written; every other value is as it was, exactly.
    bool point_typed = false, radius_typed = false;
  };
  const auto rows_of = [&](const std::string& name) {
    std::vector<Row> rows;
    const int n = static_cast<int>(number(with_name("(length (getf (stored-data NAME) :points))", name)));
    for (int r = 0; r < n; ++r) {
      const std::string row = "(nth " + std::to_string(r) + " (getf (stored-data " + q(name) + ") :points))";
      Row got;
      for (int c = 1; c <= 3; ++c) got.point.push_back(number("(float (nth " + std::to_string(c) + " " + row + "))"));
      got.radius = run("(nth 4 " + row + ")");
      got.subs = run("(nth 10 " + row + ")");
      got.type = run("(nth 11 " + row + ")");
      rows.push_back(got);
    }
    return rows;
  };
  // A typed length reads back within the last place it was written at.
  const auto near = [](const std::string& a, const std::string& b) {
    char* end_a = nullptr;
    char* end_b = nullptr;
    const double x = std::strtod(a.c_str(), &end_a), y = std::strtod(b.c_str(), &end_b);
    return *end_a == '\0' && *end_b == '\0' && end_a != a.c_str() &&
           std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(x));
  };
  const auto click = [](long long row) {
    return "(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + std::to_string(row - 1) + "))";
  };
  int n = 0;
  for (const Case& c : cases) {
    const test::CableSite& site = test::cable_site(c.site);
    SCOPED_TRACE(std::string(c.what) + " at the " + c.site + " site" + (c.inches ? " in inches" : ""));
    const std::string name = "/k" + std::to_string(n++);
    start_at(site, name, c.path);
    if (c.multi) {
      runtime().feed(":cable_points :enable-multi-rad");
      std::istringstream radii(c.radii);
      for (long long row = 0, radius = 0; radii >> row >> radius;) {
        step(click(row));
        runtime().feed(":call_edit_point :bend_edit_rad " + std::to_string(radius) + " :accept_it");
      }
    }
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "" : errors().back());
    step(with_name(c.damage, name));
    const std::vector<Row> before = rows_of(name);
    const std::string multi = run(with_name("(stored-prop NAME :multi-bend)", name));
    if (c.inches) step("(host-set-user-units :length :inch)");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    std::string said;
    for (const std::string& e : errors()) said += e + "\n";
    // A shape that takes no curves asks to make them lines; any other
    // refusal OK gives names its way out.
    const bool asked = std::string(c.site) == "flat" && std::string(c.damage).find("set-curve") != std::string::npos;
    if (!asked) {
      // The opening, Build and OK name one way out of a row or point (the
      // opening names a radius that builds, OK the least that may).
      const std::string opened = said;
      host::message_log().clear();
      runtime().feed(":build_cbl");
      ASSERT_FALSE(errors().empty());
      const std::string built = errors().back();
      host::message_log().clear();
      runtime().feed("complete");
      ASSERT_TRUE(running());
      ASSERT_FALSE(errors().empty());
      said = errors().back() + "\n";
      const std::string way = said.substr(said.rfind("; ") + 2, said.size() - said.rfind("; ") - 3);
      if (way.rfind("make the radius", 0) != 0) {
        EXPECT_NE(opened.find(way), std::string::npos) << opened << "\n" << way;
      }
      EXPECT_NE(built.find(way), std::string::npos) << built << "\n" << way;
    }
    EXPECT_NE(said.find(c.words), std::string::npos) << said;
    // The rows as the advice, followed, leaves them: what it names changed,
    // every other row and value as it was.
    std::vector<Row> expected = before;
    std::string follow;
    std::smatch m;
    // The radius given back is typed as the words type it: after "select
    // it and type", on the row selected; any other words are typed where
    // they put the person (in a point editor they say is open).
    static const std::regex line_way(
        "make that segment a line: delete point (\\d+), then (type|insert) ([-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+)"
        "( above the point that followed it)?(, and accept the point editor if it opens on it)?"
        "(, then give point (\\d+) its radius ([0-9.e+-]+) again(: select it and type ([^\\n]*))?)?");
    static const std::regex move_way(
        "move point (\\d+) to [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+(?: and point \\d+ to [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+)*"
        ": select (?:it|both) and type (:call_edit_point :offset_vec [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+ :accept_it)");
    static const std::regex radius_way(
        "radius of point (\\d+) \\(in the point editor\\) (larger than|at most) ([0-9.e+]+)");
    static const std::regex delete_way("move or delete that point|delete point (\\d+)");
    if (asked) {
      follow = ":yes";
      // Each curve a line through its points, each point at its row's radius.
      for (std::size_t r = expected.size(); r-- > 0;) {
        if (expected[r].type == ":LINE" || expected[r].subs == "NIL") continue;
        const Row curve = expected[r];
        expected.erase(expected.begin() + static_cast<long>(r));
        const int subs = static_cast<int>(number(
            with_name("(length (nth 10 (nth " + std::to_string(r) + " (getf (stored-data NAME) :points))))", name)));
        for (int k = subs; k-- > 0;) {
          Row line = curve;
          line.subs = "NIL";
          line.type = ":LINE";
          line.point.clear();
          for (const char* axis : {"X", "Y", "Z"})
            line.point.push_back(
                number(with_name("(float (gpnt3d-" + std::string(axis) + " (nth " + std::to_string(k) +
                                     " (nth 10 (nth " + std::to_string(r) + " (getf (stored-data NAME) :points))))))",
                                 name)));
          expected.insert(expected.begin() + static_cast<long>(r), line);
        }
      }
    } else if (std::regex_search(said, m, line_way)) {
      const long long point = std::stoll(m[1]);
      const bool insert = m[2] == "insert";
      ASSERT_EQ(insert, m[4].matched) << said;
      follow = click(point) + "\n:cable_points :delete\n:yes\n";
      if (insert && c.route == Route::insert_field)
        follow += click(point) + "\n:insert_point " + m[3].str() + "\n";
      else
        follow += (insert ? click(point) + "\n" : std::string()) + m[3].str() + "\n";
      // The point editor the insert opened: accepted where the words say so.
      const bool editor = insert && c.route == Route::points;
      if (editor && m[5].matched) follow += ":accept_it\n";
      if (m[6].matched) {
        EXPECT_EQ(std::stoll(m[7]), point) << said;
        if (m[9].matched)
          follow += click(point) + "\n" + m[10].str() + "\n";
        else
          follow += ":bend_edit_rad " + m[8].str() + " :accept_it\n";
      }
      Row& row = expected[static_cast<std::size_t>(point - 1)];
      row.subs = "NIL";
      row.type = ":LINE";
      row.point_typed = true;
      row.radius_typed = m[6].matched;
    } else if (std::regex_search(said, m, move_way)) {
      // The points named selected together and the words typed: each
      // point moves where they put it.
      static const std::regex moved("point (\\d+) to ([-0-9.e+]+),([-0-9.e+]+),([-0-9.e+]+)");
      const std::string ways = m.str(0);
      std::string rows;
      for (std::sregex_iterator w(ways.begin(), ways.end(), moved), end; w != end; ++w) {
        const long long point = std::stoll((*w)[1]);
        rows += (rows.empty() ? "" : " ") + std::to_string(point - 1);
        Row& row = expected[static_cast<std::size_t>(point - 1)];
        for (std::size_t i = 0; i < 3; ++i) row.point[i] = std::stod((*w)[i + 2]) * (c.inches ? 25.4 : 1);
        row.point_typed = true;
      }
      follow += "(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + rows + "))\n" + m[2].str() + "\n";
    } else if (std::regex_search(said, m, radius_way)) {
      // The radius as named, a hair above a least one.
      const long long point = std::stoll(m[1]);
      const double typed = std::stod(m[3]) + (m[2] == "larger than" ? 0.001 : 0);
      char text[64];
      std::snprintf(text, sizeof text, "%.12g", typed);
      follow = click(point) + "\n:call_edit_point :bend_edit_rad " + text + " :accept_it\n";
      Row& row = expected[static_cast<std::size_t>(point - 1)];
      row.radius = std::to_string(typed * (c.inches ? 25.4 : 1));
      row.radius_typed = true;
    } else if (std::regex_search(said, m, delete_way)) {
      static const std::regex at("at point (\\d+)");
      std::smatch p;
      const long long point = m[1].matched ? std::stoll(m[1]) : (std::regex_search(said, p, at) ? std::stoll(p[1]) : 0);
      ASSERT_GT(point, 0) << said;
      follow = click(point) + "\n:cable_points :delete\n";
      expected.erase(expected.begin() + static_cast<long>(point - 1));
    }
    ASSERT_FALSE(follow.empty()) << said;
    host::message_log().clear();
    follow_lines(follow + "\n");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
    EXPECT_TRUE(errors().empty()) << errors().front();
    const double volume = number("(host-inq-part-volume (host-pathname-to-obj " + q(name) + "))");
    const double length = number(with_name("(stored-prop NAME :tot_length)", name));
    EXPECT_NEAR(volume, site.shape.area * length, 1e-6 * volume);
    EXPECT_EQ(run(with_name("(stored-prop NAME :multi-bend)", name)), multi);
    EXPECT_EQ(run(with_name("(stored-prop NAME :bend_rad)", name)), "20.0");
    const std::vector<Row> after = rows_of(name);
    ASSERT_EQ(after.size(), expected.size()) << follow;
    for (std::size_t r = 0; r < after.size(); ++r) {
      SCOPED_TRACE("point " + std::to_string(r + 1));
      for (std::size_t i = 0; i < 3; ++i)
        if (expected[r].point_typed)
          EXPECT_NEAR(after[r].point[i], expected[r].point[i], 1e-9 * std::max(1.0, std::abs(expected[r].point[i])));
        else
          EXPECT_EQ(after[r].point[i], expected[r].point[i]);
      if (expected[r].radius_typed)
        EXPECT_TRUE(near(after[r].radius, expected[r].radius)) << after[r].radius << " for " << expected[r].radius;
      else
        EXPECT_EQ(after[r].radius, expected[r].radius);
      EXPECT_EQ(after[r].subs, expected[r].subs);
      EXPECT_EQ(after[r].type, expected[r].type);
    }
  }
  step("(host-set-user-units :length :mm)");
}

// Every move of points a refused Build names is typed as it is worded (the
// rows it names selected together, then the words after "type") and
// builds: the points named stand where it puts them, every other row as it
// was.
TEST_F(StoredPath, EachMoveOfPointsIsTypedAsWordedAndBuilds) {
  struct Case {
    const char* site;
    bool inches;
    const char* path;    // built, in mm
    const char* damage;  // the record of NAME changed
    int moved;           // how many points the move names
  };
  static const char* const kS = "0,0,0 300,0,0 300,300,0 0,300,0 0,600,0 200,600,0";
  static const char* const kC = "0,0,0 200,0,0 200,200,0 0,200,0 0,100,0";
  const Case cases[] = {
      // Back along the whole segment, and along part of it.
      {"round", false, kS, "(set-xyz NAME 2 100 0 0)", 1},
      {"round", true, kS, "(set-xyz NAME 2 100 0 0)", 1},
      {"round", false, "0,0,0 100,0,0 100,100,0 200,100,0 200,0,0", "(set-xyz NAME 3 100 30 0)", 1},
      // A stretch through another.
      {"round", false, kC, "(set-xyz NAME 4 0 1 0)", 2},
      {"flat", true, kC, "(set-xyz NAME 4 0 1 0)", 2},
  };
  static const std::regex move_way(
      "move point (\\d+) to [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+(?: and point \\d+ to [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+)*"
      ": select (?:it|both) and type (:call_edit_point :offset_vec [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+ :accept_it)");
  static const std::regex moved("point (\\d+) to ([-0-9.e+]+),([-0-9.e+]+),([-0-9.e+]+)");
  const auto points_of = [&](const std::string& name) {
    std::vector<std::vector<double>> points;
    const int n = static_cast<int>(number(with_name("(length (getf (stored-data NAME) :points))", name)));
    for (int r = 0; r < n; ++r) {
      const std::string row = "(nth " + std::to_string(r) + " (getf (stored-data " + q(name) + ") :points))";
      std::vector<double> p;
      for (int c = 1; c <= 3; ++c) p.push_back(number("(float (nth " + std::to_string(c) + " " + row + "))"));
      points.push_back(p);
    }
    return points;
  };
  int n = 0;
  for (const Case& c : cases) {
    const test::CableSite& site = test::cable_site(c.site);
    SCOPED_TRACE(std::string(c.damage) + " at the " + c.site + " site" + (c.inches ? " in inches" : ""));
    const std::string name = "/mv" + std::to_string(n++);
    start_at(site, name, c.path);
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "" : errors().back());
    step(with_name(c.damage, name));
    std::vector<std::vector<double>> expected = points_of(name);
    if (c.inches) step("(host-set-user-units :length :inch)");
    root_current();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    host::message_log().clear();
    runtime().feed(":build_cbl");
    ASSERT_FALSE(errors().empty());
    const std::string said = errors().back();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(said, m, move_way)) << said;
    const std::string way = m.str(0);
    std::string rows;
    int named = 0;
    for (std::sregex_iterator w(way.begin(), way.end(), moved), end; w != end; ++w, ++named) {
      const long long point = std::stoll((*w)[1]);
      rows += (rows.empty() ? "" : " ") + std::to_string(point - 1);
      for (std::size_t i = 0; i < 3; ++i)
        expected[static_cast<std::size_t>(point - 1)][i] = std::stod((*w)[i + 2]) * (c.inches ? 25.4 : 1);
    }
    EXPECT_EQ(named, c.moved) << said;
    // The message holds the way as its steps: the rows named selected, then
    // the point editor's inputs as worded.
    const auto& log = host::message_log().entries();
    const auto shown = std::find_if(log.rbegin(), log.rend(),
                                    [](const host::Message& e) { return e.kind == host::MessageKind::error; });
    const auto held =
        std::find_if(shown->ways.begin(), shown->ways.end(), [&](const host::WayOn& w) { return w.words() == way; });
    ASSERT_NE(held, shown->ways.end()) << said;
    std::string lines, typed;
    for (const std::string& input : held->inputs()) {
      lines += input + "\n";
      if (input[0] != '(') typed += (typed.empty() ? "" : " ") + input;
    }
    EXPECT_EQ(held->inputs().front(), "(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + rows + "))");
    EXPECT_EQ(typed, m[2].str());
    host::message_log().clear();
    follow_lines(lines);
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(host-inq-curr-cmds)"), "(\"RIGID_CABLE\")");
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
    EXPECT_TRUE(errors().empty()) << errors().front();
    const double volume = number("(host-inq-part-volume (host-pathname-to-obj " + q(name) + "))");
    EXPECT_NEAR(volume, site.shape.area * number(with_name("(stored-prop NAME :tot_length)", name)), 1e-6 * volume);
    const std::vector<std::vector<double>> after = points_of(name);
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t r = 0; r < after.size(); ++r)
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(after[r][i], expected[r][i], 1e-9 * std::max(1.0, std::abs(expected[r][i]))) << "point " << r + 1;
  }
  step("(host-set-user-units :length :mm)");
}

// A cable whose stored spline cannot be drawn, opened and then given a point
// typed as a person types it: the point is refused, and the words are of the
// table the person then sees. Where the table itself cannot be drawn, they
// number its rows, and the line way they name, typed as printed, changes
// that segment alone and OK builds; where that segment made a line would
// leave a bend that does not fit, no line way is named (and the line typed
// is refused at OK); where the table draws, the point typed is the cause.
TEST_F(StoredPath, APointRefusedForAnUndrawnPathIsToldOfTheTableAsItStands) {
  struct Case {
    const char* what;
    const char* path;  // built, at the radius
    int radius;
    const char* damage;  // the record of NAME changed
    int click;           // the row clicked (1-based) before the point is typed; 0: none
    const char* typed;
    const char* said;     // part of the words the typed point gets
    const char* way;      // the line way named; "" where none is
    const char* untried;  // where none is: the line, typed, that OK refuses
  };
  const Case cases[] = {
      {"a point inserted above a row before the spline", "0,0,0 100,0,0 300,0,0 300,200,0", 0,
       "(set-curve NAME 2 :spline-arc (list (gp 200 50 0) (gp 200 50 0) (gp 300 0 0)))", 2, "50,0,0",
       "The path cannot be drawn: the spline from point 2 to point 3 cannot",
       "make that segment a line: delete point 3, then insert 300,0,0 above the point that followed it", ""},
      {"a point typed at the end", "0,0,0 100,0,0 300,0,0 300,200,0", 0,
       "(set-curve NAME 2 :spline-arc (list (gp 200 50 0) (gp 200 50 0) (gp 300 0 0)))", 0, "300,400,0",
       "The path cannot be drawn: the spline from point 2 to point 3 cannot",
       "make that segment a line: delete point 3, then insert 300,0,0 above the point that followed it", ""},
      {"a line that leaves a bend too tight", "0,0,0 200,0,0 300,100,0 300,300,0", 30,
       "(set-curve NAME 2 :spline-arc (list (gp 205 5 0) (gp 205 5 0) (gp 210 10 0)))", 0, "300,400,0",
       "The path cannot be drawn: the spline from point 2 to point 3 cannot", "",
       "(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))\n:cable_points :delete\n:yes\n"
       "(modeler:click-rows \"KRO-POINTS-21-DT\" '(2))\n:insert_point 210,10,0\n:yes\n"},
      {"a point inserted into a good spline at its interpolation point", "0,0,0 100,0,0 300,0,0 300,200,0", 0,
       "(set-curve NAME 2 :spline-arc (list (gp 200 50 0) (gp 300 0 0)))", 3, ":insert_point 200,50,0",
       "The point 200,50,0 was not taken: with it, the path cannot be drawn: the spline from point 2 to "
       "point 3 cannot be drawn through its interpolation points (two of them may coincide)\n",
       "", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "/r" + std::to_string(n++);
    runtime().reset();
    host::message_log().clear();
    build_typed(name, c.path, c.radius > 0 ? ":bend_rad " + std::to_string(c.radius) : "");
    step(with_name(c.damage, name));
    std::vector<std::string> rows;
    for (int r = 0; r < 4; ++r) rows.push_back(run(with_name("(row-shape NAME " + std::to_string(r) + ")", name)));
    root_current();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    host::message_log().clear();
    if (c.click > 0) step("(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + std::to_string(c.click - 1) + "))");
    runtime().feed(c.typed);
    std::string all;
    for (const std::string& e : errors()) all += e + "\n";
    EXPECT_NE(all.find(c.said), std::string::npos) << all;
    EXPECT_EQ(run("(kro-num-table-rows)"), "4") << all;
    const std::string follow = typed_line_way(all);
    if (*c.way == '\0') {
      EXPECT_EQ(all.find("make that segment a line"), std::string::npos) << all;
      host::message_log().clear();
      follow_lines(c.untried);
      runtime().feed("complete");
      // The table as it stood builds; the line untried does not.
      EXPECT_EQ(running(), *c.untried != '\0');
      if (running()) runtime().feed("cancel");
      continue;
    }
    EXPECT_NE(all.find(c.way), std::string::npos) << all;
    host::message_log().clear();
    follow_lines(follow + "\n");
    EXPECT_TRUE(errors().empty()) << errors().front();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
    for (int r : {0, 1, 3})
      EXPECT_EQ(run(with_name("(row-shape NAME " + std::to_string(r) + ")", name)), rows[static_cast<std::size_t>(r)])
          << r;
    EXPECT_EQ(run(with_name("(row-type NAME 2)", name)), ":LINE");
    const double volume = number("(host-inq-part-volume (host-pathname-to-obj " + q(name) + "))");
    EXPECT_NEAR(volume, 9 * M_PI * number(with_name("(stored-prop NAME :tot_length)", name)), 1e-6 * volume);
  }
}
