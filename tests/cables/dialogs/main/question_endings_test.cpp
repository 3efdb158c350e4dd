// Questions of the main cable dialog and of its build, typed as a person
// types: the build's question about a component too close to a bend refuses
// what is no answer and asks again, and no leaves the cable without the
// components it did not build, while what is stored of it keeps them (its
// build's stamp says which stand), to be built at the next build; a point dropped at
// its question is named whatever ended the question, and a change made
// meanwhile is never called not carried out.
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/runtime/input_buffer.h"
#include "tests/cables/dialogs/main/main_dialog_fixture.h"
#include "tests/support/typed_lines.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(defun vol (name) (let ((o (host-pathname-to-obj name))) (and o (round (host-inq-part-volume o)))))
(defun stored-comps (name)
  (mapcar (lambda (e) (getf e :dist_len))
          (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) :comp-list)))
(defun comp-rows () (host-get-logical-table-number-of-rows *kro-comps-table*))
(defun stamp-comps (name)
  (mapcar #'third (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :built) :components)))
)LISP";

constexpr const char* kPath = " 0,0,0 200,0,0 200,150,0";
// A clip 5 mm from the start: too close to the end of the first straight.
constexpr const char* kClipAt5 =
    ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 5 :yes :accept";
constexpr const char* kTooClose = "The component Comp1(Type=clip) is too close (< 10) to the end of a straight segment";
// What opening a cable built without its one clip says.
constexpr const char* kClipNotBuilt =
    "The cable is stored with a component its solid was built without: component 1 (clip). Build or OK builds it as "
    "it is stored";

// What stands after a no, weighed by the members themselves: where each
// component member of the assembly stands (its placement frame's origin),
// the places the build's stamp and the record list, each as
// "number distance end" separated by ";".
constexpr const char* kStandingHelpers = R"LISP(
(defun places (entries)
  (format nil "~{~{~A ~F ~A~};~}"
          (loop for e in entries for n from 1 collect (list n (getf e :dist_len) (getf e :from_end)))))
(defun member-places (name)
  (format nil "~{~{~A ~F ~F ~F~};~}"
          (mapcar (lambda (c) (let ((p (host-vec-xform (pt 0 0 0) :source-space c :dest-space :global)))
                                (list (subseq (symbol-name (kro-inq-comp-type-attr c)) 4)
                                      (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))
                  (kro-find-cable-addl-comps (host-pathname-to-obj name)))))
(defun stamp-places (name)
  (places (mapcar (lambda (p) (list :dist_len (third p) :from_end (fourth p)))
                  (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :built) :components))))
(defun record-places (name)
  (places (getf (getf (get-kro-cable-attr (host-pathname-to-obj name) :xform nil) :prop_list) :comp-list)))
(defun clip (at end) (list :component "clip" :dist_len at :dist_type :distance :from_end end))
)LISP";

struct Place {
  int number;
  double a, b, c;  // a distance and 1 for the end (0 for the start), or a point
};

// text: a form's answer, the string as printed.
std::vector<Place> places(const std::string& printed) {
  std::vector<Place> out;
  const std::string text =
      printed.size() >= 2 && printed.front() == '"' ? printed.substr(1, printed.size() - 2) : printed;
  std::istringstream all(text);
  std::string one;
  while (std::getline(all, one, ';')) {
    std::istringstream in(one);
    Place p{};
    std::string b;
    in >> p.number >> p.a >> b;
    if (b == "END" || b == "START") {
      p.b = b == "END" ? 1 : 0;
    } else {
      p.b = std::stod(b);
      in >> p.c;
    }
    out.push_back(p);
  }
  return out;
}

// The L of these tests, 0,0,0 200,0,0 200,150,0 bent at radius r: how far a
// point lies from its centreline, and how far along it its nearest point is.
struct AlongL {
  double off, s, total;
};
AlongL along_l(double x, double y, double z, double r) {
  const double straight = 200 - r, arc = r * std::numbers::pi / 2;
  AlongL best{1e300, 0, straight + arc + (150 - r)};
  auto take = [&](double qx, double qy, double s) {
    double off = std::hypot(x - qx, y - qy, z);
    if (off < best.off) best = {off, s, best.total};
  };
  const double t1 = std::clamp(x, 0.0, straight);
  take(t1, 0, t1);
  // The bend about (200 - r, r), from (200 - r, 0) to (200, r).
  const double angle = std::clamp(std::atan2(x - straight, r - y), 0.0, std::numbers::pi / 2);
  take(straight + r * std::sin(angle), r - r * std::cos(angle), straight + r * angle);
  const double t2 = std::clamp(y, r, 150.0);
  take(200, t2, straight + arc + (t2 - r));
  return best;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// The oracle of a no: each component member of cable name stands on the
// centreline of the L built at radius r, where the stamp's entry of its
// number places it; the stamp lists no entry without a member; and the
// entries of the record no member stands for (each member standing for one
// entry, in the list's order) are those the words name, each as
// "component n (clip)". Answers them.
// The texts are member-places, stamp-places and record-places of the cable.
std::vector<std::string> entries_no_member_stands_for(const std::string& name, double r, const std::string& member_text,
                                                      const std::string& stamp_text, const std::string& record_text) {
  const std::vector<Place> members = places(member_text);
  const std::vector<Place> stamp = places(stamp_text);
  const std::vector<Place> record = places(record_text);
  EXPECT_EQ(stamp.size(), members.size()) << name;
  std::vector<double> at;
  for (const Place& m : members) {
    const AlongL on = along_l(m.a, m.b, m.c, r);
    EXPECT_LT(on.off, 1e-6) << name << ": Comp" << m.number << " stands off the cable";
    at.push_back(on.s);
    if (m.number < 1 || static_cast<std::size_t>(m.number) > stamp.size()) {
      ADD_FAILURE() << name << ": the stamp lists no entry of Comp" << m.number;
      continue;
    }
    const Place& placed = stamp[static_cast<std::size_t>(m.number - 1)];
    EXPECT_NEAR(on.s, placed.b == 1 ? on.total - placed.a : placed.a, 1e-6) << name << ": Comp" << m.number;
  }
  std::vector<char> taken(members.size(), 0);
  std::vector<std::string> left;
  for (const Place& e : record) {
    const double s = e.b == 1 ? along_l(0, 0, 0, r).total - e.a : e.a;
    bool stands = false;
    for (std::size_t i = 0; i < at.size() && !stands; ++i)
      if (!taken[i] && std::abs(at[i] - s) < 1e-6) taken[i] = stands = true;
    if (!stands) left.push_back("component " + std::to_string(e.number) + " (clip)");
  }
  return left;
}

class QuestionEndings : public test::MainDialog {
 protected:
  void SetUp() override { load_helpers(kHelpers); }
};

// The build's question, asked at Build Cable or at OK, takes only :yes or
// :no: a point, a word, an option or a pick typed there is refused in words
// and the question asked again; the answer is typed on the next line. Yes builds the clip and stores it; no
// builds the cable bare, and the stored cable keeps the clip, to be built:
// opened again, it names the clip, and Build asks again. The next cable is
// then built as usual.
TEST_F(QuestionEndings, TheBuildsQuestionRefusesWhatIsNoAnswer) {
  runtime().feed(std::string("rigid_cable \"/bare\"") + kPath + " complete");
  ASSERT_FALSE(running());
  const std::string bare = run("(vol \"/bare\")");
  struct Case {
    const char* builds;  // what starts the build
    const char* typed;   // typed at its question first
    std::vector<std::string> refused;
    const char* answer;
  };
  const std::string again = ": it is no answer to the question. Answer :yes or :no";
  const Case cases[] = {
      {":build_cbl", "50,50,0", {"50,50,0 was not added" + again + ", then enter it again"}, ":yes"},
      {":build_cbl", "50,50,0", {"50,50,0 was not added" + again + ", then enter it again"}, ":no"},
      {"complete", "yse", {"yse was not taken" + again}, ":no"},
      {"complete", "yse", {"yse was not taken" + again}, ":yes"},
      // The option's value typed after it on its line goes with it.
      {":build_cbl",
       ":bend_rad 20",
       {":bend_rad was not taken" + again + "; the rest of the line was not carried out: 20"},
       ":no"},
      {"complete", "pick 100,0,0", {"The pick at 100,0,0 was not taken" + again + ", then pick again"}, ":no"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "/w" + std::to_string(++n);
    SCOPED_TRACE(name + " " + c.builds + " " + c.typed + " " + c.answer);
    host::message_log().clear();
    runtime().feed("rigid_cable \"" + name + "\"" + kPath);
    runtime().feed(kClipAt5);
    ASSERT_TRUE(errors().empty()) << errors().front();
    host::message_log().clear();
    // Each typed on a line of its own, as the question asks again.
    test::typed_lines({c.builds, c.typed, c.answer});
    EXPECT_EQ(errors(), c.refused);
    EXPECT_EQ(warnings(), std::vector<std::string>{kTooClose});
    bool yes = std::string(c.answer) == ":yes";
    // No at Build keeps the clip in the dialog, to be built again (OK asks
    // again); no at OK ends the run with the clip entered.
    bool at_ok = std::string(c.builds) == "complete";
    EXPECT_EQ(run("(list (get-cable-var :need_build) (comp-rows))"), yes || at_ok ? "(NIL 1)" : "(T 1)");
    if (running()) runtime().feed("complete :no");
    ASSERT_FALSE(running());
    EXPECT_EQ(run("(stored-comps \"" + name + "\")"), "(5.0)");
    EXPECT_EQ(run("(stamp-comps \"" + name + "\")"), yes ? "(5.0)" : "NIL");
    if (yes)
      EXPECT_GT(number("(vol \"" + name + "\")"), number("(vol \"/bare\")"));
    else
      EXPECT_EQ(run("(vol \"" + name + "\")"), bare);
    EXPECT_TRUE(test::input_tokens().empty());
  }
  // Opened again, a cable built bare names the clip it was built without;
  // Build asks again, and yes builds it.
  host::message_log().clear();
  runtime().feed("rigid_cable \"/w2\"");
  EXPECT_EQ(errors(), std::vector<std::string>{kClipNotBuilt});
  host::message_log().clear();
  runtime().feed(":build_cbl :yes complete");
  ASSERT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(warnings(), std::vector<std::string>{kTooClose});
  EXPECT_EQ(run("(list (stored-comps \"/w2\") (stamp-comps \"/w2\"))"), "((5.0) (5.0))");
  EXPECT_GT(number("(vol \"/w2\")"), number("(vol \"/bare\")"));
}

// In an assembly built before with the clip where it fits, a later build
// with the clip moved too close answered no keeps the clip of the earlier
// build, and the build's stamp lists that one; the dialog and the stored
// cable keep the clip as moved, and OK asks again.
TEST_F(QuestionEndings, NoKeepsTheComponentsAnEarlierBuildLeft) {
  runtime().feed(std::string("rigid_cable \"/a1\"") + kPath + " :build_method :assy");
  runtime().feed(
      ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 "
      ":accept :build_cbl");
  ASSERT_TRUE(errors().empty()) << errors().front();
  const std::string members = "(length (host-inq-obj-children (host-pathname-to-obj \"/a1\")))";
  ASSERT_EQ(run(members), "2");
  runtime().feed(":comp_edit '(:action :edit :row (0)) :comp_distance 5 :yes :accept :build_cbl :no");
  EXPECT_EQ(run(members), "2");
  EXPECT_EQ(run("(list (comp-rows) (getf (car (get-cable-var :comp-list)) :dist_len))"), "(1 5.0)");
  EXPECT_EQ(run("(list (stored-comps \"/a1\") (stamp-comps \"/a1\"))"), "((5.0) (50.0))");
  host::message_log().clear();
  runtime().feed("complete :no");
  ASSERT_FALSE(running());
  EXPECT_EQ(warnings(), std::vector<std::string>{kTooClose});
  EXPECT_EQ(run("(list (stored-comps \"/a1\") (stamp-comps \"/a1\"))"), "((5.0) (50.0))");
  EXPECT_EQ(run(members), "2");
}

// No at the build's question takes back every component of that build, the
// well-placed ones too, and says which: the dialog keeps them as entered and
// differs from what was built, so Build and OK build again and ask again;
// what is stored keeps them as entered, its build's stamp listing only what
// was built, and the cable built stays: a cancel keeps it as that build left
// it. Each way on from there is the person's next step; a cable left without
// its clips opens naming them, and OK builds them, asking again.
TEST_F(QuestionEndings, NoKeepsTheEnteredComponentsStoredAndTheStampSaysWhatWasBuilt) {
  auto add_clip = [](const char* at) {
    return std::string(
               ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance "
               ":comp_distance ") +
           at + " :accept";
  };
  runtime().feed(std::string("rigid_cable \"/bare\"") + kPath + " complete");
  const std::string bare = run("(vol \"/bare\")");
  const std::string left_out =
      "The cable was built without the components of its list, as the question was answered :no: component 1 "
      "(clip) and component 2 (clip) were left out";
  struct Case {
    const char* next;    // typed after the no
    const char* stored;  // the stored cable's components afterwards
    bool clips_built;    // its volume is more than the bare cable's
  };
  const Case cases[] = {
      {"cancel", "(5.0 120.0)", false},  // as the build left it
      {":build_cbl :yes complete", "(5.0 120.0)", true},
      {"complete :yes", "(5.0 120.0)", true},
      {"complete :no", "(5.0 120.0)", false},
  };
  const std::string not_built =
      "The cable is stored with components its solid was built without: component 1 (clip) and component 2 "
      "(clip). Build or OK builds it as it is stored";
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "/s" + std::to_string(++n);
    SCOPED_TRACE(c.next);
    runtime().feed("rigid_cable \"" + name + "\"" + kPath + " " + add_clip("50") + " " + add_clip("120") + " complete");
    ASSERT_FALSE(running());
    const std::string clipped = run("(vol \"" + name + "\")");
    ASSERT_GT(std::stod(clipped), std::stod(bare));
    runtime().feed("rigid_cable \"" + name + "\" :comp_edit '(:action :edit :row (0)) :comp_distance 5 :yes :accept");
    host::message_log().clear();
    runtime().feed(":build_cbl :no");
    ASSERT_TRUE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(host::message_log().texts(host::MessageKind::message), std::vector<std::string>{left_out});
    EXPECT_EQ(run("(list (comp-rows) (mapcar (lambda (e) (getf e :dist_len)) (get-cable-var :comp-list)) "
                  "(get-cable-var :need_build))"),
              "(2 (5.0 120.0) T)");
    EXPECT_EQ(run("(list (stored-comps \"" + name + "\") (stamp-comps \"" + name + "\") (vol \"" + name + "\"))"),
              "((5.0 120.0) NIL " + bare + ")");
    runtime().feed(c.next);
    ASSERT_FALSE(running()) << c.next;
    EXPECT_EQ(run("(stored-comps \"" + name + "\")"), c.stored);
    if (c.clips_built)
      EXPECT_GT(number("(vol \"" + name + "\")"), number("(vol \"/bare\")"));
    else
      EXPECT_EQ(run("(vol \"" + name + "\")"), bare);
    // Opened again, it lists what is stored and names what is not built;
    // OK builds it, asking again.
    host::message_log().clear();
    runtime().feed("rigid_cable \"" + name + "\"");
    EXPECT_EQ(errors(), c.clips_built ? std::vector<std::string>{} : std::vector<std::string>{not_built});
    EXPECT_EQ(run("(mapcar (lambda (e) (getf e :dist_len)) (get-cable-var :comp-list))"), c.stored);
    runtime().feed(c.clips_built ? "complete" : "complete :yes");
    ASSERT_FALSE(running());
    EXPECT_EQ(run("(list (stored-comps \"" + name + "\") (stamp-comps \"" + name + "\"))"),
              std::string("(") + c.stored + " " + c.stored + ")");
    EXPECT_GT(number("(vol \"" + name + "\")"), number("(vol \"/bare\")"));
  }
  // A new cable answered no at Build and cancelled stays as built, without
  // its clips, which it keeps stored; it opens naming them, due for a
  // build, and OK builds them; the next cable builds with its clips.
  host::message_log().clear();
  runtime().feed(std::string("rigid_cable \"/n1\"") + kPath + " " + add_clip("50") + " " + kClipAt5);
  runtime().feed(":build_cbl :no");
  EXPECT_EQ(run("(list (comp-rows) (get-cable-var :need_build))"), "(2 T)");
  runtime().feed("cancel");
  ASSERT_FALSE(running());
  EXPECT_EQ(run("(list (stored-comps \"/n1\") (vol \"/n1\"))"), "((50.0 5.0) " + bare + ")");
  host::message_log().clear();
  runtime().feed("rigid_cable \"/n1\"");
  EXPECT_EQ(errors(), std::vector<std::string>{
                          "The cable is stored with components its solid was built without: component 1 (clip) and "
                          "component 2 (clip). Build or OK builds it as it is stored"});
  EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
  runtime().feed("complete :yes");
  ASSERT_FALSE(running());
  EXPECT_EQ(run("(list (stored-comps \"/n1\") (stamp-comps \"/n1\"))"), "((50.0 5.0) (50.0 5.0))");
  EXPECT_GT(number("(vol \"/n1\")"), number("(vol \"/bare\")"));
  host::message_log().clear();
  runtime().feed(std::string("rigid_cable \"/n2\"") + kPath + " " + add_clip("50") + " complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(stored-comps \"/n2\")"), "(50.0)");
}

// OK or cancel typed at the build's question answers it no and is taken with
// it, told in the dialog's words; it is never read again once the question
// is over (no unknown command, no OK or cancel that was not meant). At
// Build Cable the dialog stays open and OK builds again and asks again; at
// OK the run ends with the cable built bare, its clip stored. Then the next step.
TEST_F(QuestionEndings, OkOrCancelAtTheBuildsQuestionIsTakenByIt) {
  runtime().feed(std::string("rigid_cable \"/bare\"") + kPath + " complete");
  const std::string bare = run("(vol \"/bare\")");
  struct Case {
    const char* builds;
    const char* typed;
    bool open;  // the dialog goes on
  };
  const Case cases[] = {
      {":build_cbl", "complete", true},
      {":build_cbl", "cancel", true},
      {"complete", "complete", false},
      {"complete", "cancel", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "/q" + std::to_string(++n);
    SCOPED_TRACE(std::string(c.builds) + " " + c.typed);
    runtime().feed("rigid_cable \"" + name + "\"" + kPath + " " + kClipAt5);
    host::message_log().clear();
    runtime().feed(std::string(c.builds) + " " + c.typed);
    EXPECT_EQ(errors(), std::vector<std::string>{std::string(c.typed) +
                                                 " was not carried out: it answered its open question :no"});
    EXPECT_EQ(warnings(), std::vector<std::string>{kTooClose});
    EXPECT_TRUE(test::input_tokens().empty());
    EXPECT_EQ(running(), c.open);
    EXPECT_EQ(run("(list (stored-comps \"" + name + "\") (vol \"" + name + "\"))"), "((5.0) " + bare + ")");
    host::message_log().clear();
    if (c.open) {
      // The clip is still there: OK builds again and asks again.
      EXPECT_EQ(run("(comp-rows)"), "1");
      runtime().feed("complete :yes");
      ASSERT_FALSE(running());
      EXPECT_EQ(warnings(), std::vector<std::string>{kTooClose});
      EXPECT_EQ(run("(stored-comps \"" + name + "\")"), "(5.0)");
      EXPECT_GT(number("(vol \"" + name + "\")"), number("(vol \"/bare\")"));
    } else {
      // Opened again, it names the clip it was built without; Build asks
      // again.
      runtime().feed("rigid_cable \"" + name + "\"");
      EXPECT_EQ(errors(), std::vector<std::string>{kClipNotBuilt});
      host::message_log().clear();
      runtime().feed(":build_cbl :yes complete");
      EXPECT_EQ(warnings(), std::vector<std::string>{kTooClose});
      EXPECT_EQ(run("(stored-comps \"" + name + "\")"), "(5.0)");
      EXPECT_GT(number("(vol \"" + name + "\")"), number("(vol \"/bare\")"));
    }
    EXPECT_TRUE(errors().empty()) << errors().front();
  }
}

// OK or cancel typed, or the dialog's own OK or abort option, at any
// question of the dialogs answers it no and is used up: the value under
// question is named as dropped, the dialog that asked goes on as after no,
// and nothing ends. The next step then finishes the cable as the person
// means: the value entered again and answered yes, then OK.
TEST_F(QuestionEndings, OkOrCancelAtAnyQuestionAnswersItNo) {
  struct Case {
    const char* opens;  // typed: what opens the question
    const char* typed;  // the value under question as typed
    const char* ends;
    const char* still;  // the innermost dialog still running
    const char* next;   // the next step, ending every dialog
    const char* check;  // a Lisp form on the stored cable, and its answer
    const char* stored;
  };
  const char* comp =
      ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 5";
  const Case cases[] = {
      {":cable_part \"/k2\"", "\"/k2\"", "complete", "RIGID_CABLE", "\"/k2\" :yes complete", "(stored-rows \"/k2\")",
       "3"},
      {":cable_part \"/k2\"", "\"/k2\"", "cancel", "RIGID_CABLE", "\"/k2\" :yes complete", "(stored-rows \"/k2\")",
       "3"},
      {comp, "5", "complete", "RIGID_CABLE_EDIT_COMP", ":comp_distance 50 :accept complete", "(stored-comps \"/k1\")",
       "(50.0)"},
      {comp, "5", "cancel", "RIGID_CABLE_EDIT_COMP", ":comp_distance 50 :accept complete", "(stored-comps \"/k1\")",
       "(50.0)"},
      {comp, "5", ":accept", "RIGID_CABLE_EDIT_COMP", ":comp_distance 50 :accept complete", "(stored-comps \"/k1\")",
       "(50.0)"},
      {comp, "5", ":abort", "RIGID_CABLE_EDIT_COMP", ":comp_distance 50 :accept complete", "(stored-comps \"/k1\")",
       "(50.0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.opens) + " " + c.ends);
    step("(current_part \"/\")");
    for (const char* name : {"/k1", "/k2"})
      step(std::string("(let ((o (host-pathname-to-obj \"") + name + "\"))) (when o (delete_3d o)))");
    runtime().feed(std::string("rigid_cable \"/k1\"") + kPath + " " + c.opens);
    host::message_log().clear();
    runtime().feed(c.ends);
    EXPECT_EQ(errors(),
              std::vector<std::string>{std::string(c.typed) + " was not taken: " + c.ends +
                                       " answered its open question :no, and " + c.ends + " was not carried out"});
    EXPECT_TRUE(test::input_tokens().empty());
    EXPECT_EQ(run("(car (host-inq-curr-cmds))"), std::string("\"") + c.still + "\"");
    host::message_log().clear();
    runtime().feed(c.next);
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run(c.check), c.stored);
  }
}

// The point 100,40,0 opens the question about the minimum straight. Every
// way the question can end: an answer after a refused word, point or pick
// keeps the point; an option (with its value, one that opens a sub-dialog, a
// button's) names the point as not added and the option as not carried out;
// a cell edited meanwhile names the point only, and the edit stands; OK and
// cancel answer the question no and are used up, the dialog going on. Each
// is followed by the person's next
// step: the point typed again and answered, then OK builds what the table
// holds.
TEST_F(QuestionEndings, APointDroppedAtItsQuestionIsNamedWhateverEndedIt) {
  const std::string again = ": it is no answer to the question. Answer :yes or :no";
  const std::string dropped = "100,40,0 was not added: ";
  auto not_carried_out = [&](const std::string& command) {
    return dropped + "a question about it was open when " + command + " was typed, and " + command +
           " was not carried out. Enter both again";
  };
  struct Case {
    const char* ends;  // typed at the question, or a form (a person's act in a panel)
    std::vector<std::string> told;
    const char* rows;  // the path afterwards
    bool open;         // the question is still open
  };
  const char* two = "((0.0 0.0 0.0) (100.0 0.0 0.0))";
  const char* three = "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 40.0 0.0))";
  const char* edited = "((0.0 0.0 0.0) (100.0 5.0 0.0))";
  const Case cases[] = {
      {"keep", {"keep was not taken" + again}, two, true},
      {"100,20,0", {"100,20,0 was not added" + again + ", then enter it again"}, two, true},
      {"pick 100,0,0", {"The pick at 100,0,0 was not taken" + again + ", then pick again"}, two, true},
      {":bend_rad 20", {not_carried_out(":bend_rad 20")}, two, false},
      {":insert_point 100,40,0", {not_carried_out(":insert_point 100,40,0")}, two, false},
      {":comp_edit '(:action :add :row nil)", {not_carried_out(":comp_edit '(:action :add :row nil)")}, two, false},
      {"(progn (modeler:click-rows \"KRO-POINTS-21-DT\" '(1)) (modeler:press \"KRO-POINTS-11-PB\"))",
       {dropped + "a question about it was open when Edit was pressed, and Edit was not carried out. Enter it "
                  "again, then press Edit again"},
       two,
       false},
      {"(modeler:edit-cell \"KRO-POINTS-21-DT\" 1 :y_coor 5)",
       {dropped + "the points table was changed while its question was open. Enter it again"},
       edited,
       false},
      {"complete", {dropped + "complete answered its open question :no, and complete was not carried out"}, two, false},
      {"cancel", {dropped + "cancel answered its open question :no, and cancel was not carried out"}, two, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "/c" + std::to_string(++n);
    SCOPED_TRACE(c.ends);
    step("(setq *kro-enable-cell-editing* t)");
    runtime().feed("rigid_cable \"" + name + "\" 0,0,0 100,0,0 100,40,0");
    ASSERT_EQ(prompt().rfind("The minimum straight distance between bends (30) has been violated", 0), 0u) << prompt();
    host::message_log().clear();
    if (c.ends[0] == '(')
      step(c.ends);
    else
      runtime().feed(c.ends);
    EXPECT_EQ(errors(), c.told);
    EXPECT_EQ(run("(rows)"), c.rows);
    EXPECT_TRUE(test::input_tokens().empty());
    EXPECT_TRUE(running());
    // The next step: answered, or the point typed again and answered; then OK.
    host::message_log().clear();
    runtime().feed(c.open ? ":yes" : "100,40,0 :yes");
    EXPECT_TRUE(errors().empty()) << errors().front();
    const std::string added = c.rows == edited ? "((0.0 0.0 0.0) (100.0 5.0 0.0) (100.0 40.0 0.0))" : three;
    EXPECT_EQ(run("(rows)"), added);
    runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_EQ(run("(stored-rows \"" + name + "\")"), "3");
  }
  // The next cable starts as any does.
  runtime().feed("rigid_cable \"/next\" 0,0,0 100,0,0 100,100,0 complete");
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(stored-rows \"/next\")"), "3");
}

// A no at the build's question, after each change an assembly's components
// may meet (entries deleted and added, the path bent otherwise under a clip,
// one clip going while a later one stays, every clip going, a caller's
// list), leaves standing only the members of the earlier build that lie on
// the cable built where their entries place them: the stamp lists those and
// no other, and the words name as left out exactly the entries no member
// stands for, whatever their numbers. The cable then opens naming them,
// after the model was saved and opened too, and every later OK answered no
// says the same. A cable built as one part, on the same steps, loses its
// clips with its solid, as it always did.
class WhatStandsAfterNo : public QuestionEndings {
 protected:
  void SetUp() override { load_helpers((std::string(kHelpers) + kStandingHelpers).c_str()); }
  // The oracle's entries left out of cable name, built at radius r.
  static std::vector<std::string> left_out(const std::string& name, double r) {
    return entries_no_member_stands_for(name, r, run("(member-places \"" + name + "\")"),
                                        run("(stamp-places \"" + name + "\")"),
                                        run("(record-places \"" + name + "\")"));
  }
  // The words of a no that left out named, the earlier build told by told.
  static std::string said_of_no(const std::vector<std::string>& named, const std::string& told) {
    if (named.empty())
      return "The cable was built without placing its components anew, as the question was answered :no" + told;
    return "The cable was built without the components of its list, as the question was answered :no: " +
           listed(named) + (named.size() == 1 ? " was" : " were") + " left out" + told;
  }
};

constexpr const char* kStand = "; the components of its earlier build stand as they were";
constexpr const char* kSomeOff =
    "; the components of its earlier build that the path still places where they stood stand as they were, and the "
    "others were taken off";
constexpr const char* kAllOff =
    "; the components of its earlier build were taken off, as the path no longer places them where they stood";

TEST_F(WhatStandsAfterNo, OnlyMembersWhereTheirEntriesPlaceThemStandAndTheWordsSayWhichWereLeftOut) {
  const std::string add = ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance ";
  auto clip = [&](const std::string& at) { return add + ":comp_distance " + at + " :accept "; };
  auto clip_from_end = [&](const std::string& at) { return add + ":comp_dist_end :comp_distance " + at + " :accept "; };
  struct Case {
    const char* what;
    const char* method;
    std::string clips;    // typed at the first build, along the L bent at 30
    std::string change;   // typed at the opening, before OK (or a caller's build, a form)
    double r;             // the radius built then
    std::string told;     // what the words say of the earlier build
    std::string opening;  // what the opening names not built
  };
  const Case cases[] = {
      {"an entry deleted, one added close to the start and one added where a member stands", ":assy",
       clip("50") + clip("120"),
       ":comp_edit '(:action :delete :row (0)) " + add + ":comp_distance 5 :yes :accept " + clip("50"), 30, kStand,
       "component 2 (clip)"},
      {"the bend grown over a clip", ":assy", clip("50") + clip("150"), ":bend_rad 80", 80, kSomeOff,
       "component 2 (clip)"},
      {"the bend grown over the first clip, the second one measured from the end", ":assy",
       clip("150") + clip_from_end("50"), ":bend_rad 80", 80, kSomeOff, "component 1 (clip)"},
      {"the bend grown over every clip", ":assy", clip("150") + clip("160"), ":bend_rad 80", 80, kAllOff,
       "component 1 (clip) and component 2 (clip)"},
      {"a caller's list of one clip more", ":assy", clip("50") + clip("120"),
       "(progn (kro-read-cable-data (host-pathname-to-obj \"NAME\")) (kro-build-rigid-cable \"NAME\" :build-method "
       ":assy :wire-feedback (lay-out '((0 0 0) (200 0 0) (200 150 0)) :rad 30) :comp-list (list (clip 5 :start) "
       "(clip 50 :start) (clip 120 :start)) :shape-params (list :uid (get-cable-var :shape-uid) :params "
       "(get-cable-var :current-shape-params) :bend-rad 30)) (kro-delete-preview-shape) "
       "(turn-cable-line-feedback-off) t)",
       30, kStand, "component 1 (clip)"},
      {"a cable built as one part, the bend grown over a clip", ":part", clip("50") + clip("150"), ":bend_rad 80", 80,
       "", "component 1 (clip) and component 2 (clip)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "/w" + std::to_string(++n);
    runtime().feed("rigid_cable \"" + name + "\" :build_method " + c.method + " :bend_rad 30" + kPath + " " + c.clips +
                   "complete");
    ASSERT_FALSE(running());
    ASSERT_TRUE(errors().empty()) << errors().front();
    // A cable built as one part holds its clips in its solid.
    if (std::string(c.method) == ":assy") {
      ASSERT_EQ(left_out(name, 30), std::vector<std::string>{});
    }
    host::message_log().clear();
    if (c.change.front() == '(') {
      std::string form = c.change;
      for (std::size_t at; (at = form.find("NAME")) != std::string::npos;) form.replace(at, 4, name);
      ASSERT_EQ(run(form), "T");  // a caller's question, no input left, is answered no
    } else {
      runtime().feed("rigid_cable \"" + name + "\" " + c.change + " complete :no");
      ASSERT_FALSE(running());
    }
    const std::vector<std::string> named = left_out(name, c.r);
    EXPECT_EQ(host::message_log().texts(host::MessageKind::message),
              std::vector<std::string>{said_of_no(named, c.told)});
    EXPECT_EQ(listed(named), c.opening);
    // What stands now stands at every later no.
    const std::string stood = run("(member-places \"" + name + "\")");
    if (std::string(c.method) == ":part") {
      EXPECT_EQ(stood, "\"\"");
    }
    // The cable opens naming what was not built, before and after the model
    // was saved and opened; every later OK answered no says the same.
    for (const char* when : {"after the no", "after the model was saved and opened"}) {
      SCOPED_TRACE(when);
      if (std::string(when) != "after the no") model_saved_and_opened();
      root_current();
      host::message_log().clear();
      runtime().feed("rigid_cable \"" + name + "\"");
      ASSERT_TRUE(running());
      EXPECT_EQ(errors(), std::vector<std::string>{std::string("The cable is stored with ") +
                                                   (named.size() == 1 ? "a component" : "components") +
                                                   " its solid was built without: " + c.opening +
                                                   ". Build or OK builds it as it is stored"});
      host::message_log().clear();
      runtime().feed("complete :no");
      ASSERT_FALSE(running());
      EXPECT_EQ(left_out(name, c.r), named);
      EXPECT_EQ(host::message_log().texts(host::MessageKind::message),
                std::vector<std::string>{said_of_no(named, stood == "\"\"" ? "" : kStand)});
    }
  }
}

// A record without the stamp of its build (an earlier release's) does not
// say which entry each member was built from: after a no, every member
// stands as it was (nothing is taken off), and the words name those that no
// entry of their component places where they stand on the path just laid.
TEST_F(WhatStandsAfterNo, AnEarlierReleasesMembersAllStandAndThoseOffThePathAreNamed) {
  step(
      "(defun unstamp (name) (let ((d (copy-list (get-kro-cable-attr (host-pathname-to-obj name) :xform nil)))) "
      "(remf d :built) (host-attach-item-attribute (host-pathname-to-obj name) \"rigid_cable-data\" :attachment "
      ":contents :values d)))");
  const std::string add = ":comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance ";
  auto clip = [&](const std::string& at) { return add + ":comp_distance " + at + " :accept "; };
  const struct {
    const char* what;
    std::string clips, change;
    std::vector<std::string> named;  // entries left out
    std::string told;
  } cases[] = {
      {"the bend grown over a clip",
       clip("50") + clip("150"),
       ":bend_rad 80",
       {},
       "; the components of its earlier build stand as they were, as its record does not say which entry each was "
       "built from, though component 2 (clip) no longer lies where the path places a component of its list"},
      {"one added close to the start, the path as it was",
       clip("50") + clip("120"),
       add + ":comp_distance 5 :yes :accept",
       {"component 3 (clip)"},
       kStand},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "/e" + std::to_string(++n);
    runtime().feed("rigid_cable \"" + name + "\" :build_method :assy :bend_rad 30" + kPath + " " + c.clips +
                   "complete");
    ASSERT_FALSE(running());
    step("(unstamp \"" + name + "\")");
    const std::string stood = run("(member-places \"" + name + "\")");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable \"" + name + "\" " + c.change + " complete :no");
    ASSERT_FALSE(running());
    EXPECT_EQ(host::message_log().texts(host::MessageKind::message),
              std::vector<std::string>{said_of_no(c.named, c.told)});
    EXPECT_EQ(run("(member-places \"" + name + "\")"), stood);
  }
}

}  // namespace
