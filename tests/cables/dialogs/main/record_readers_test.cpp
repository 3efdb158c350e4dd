// Every reader of a stored record reads what its check takes: a damaged
// record opens in a dialog that lives and says what it takes; Build, OK and
// a caller's build on the part build that, never the raw stored value; a
// component entry keeps its place; an OK that builds says nothing about
// building and the next OK is silent; the model saved and opened again
// opens without a word. At every kind of site: round with bend radii, flat,
// a shape without bend radii, and in inches.
#include <string>
#include <vector>

#include "fuzz/host_refusals.h"
#include "fuzz/shown_text.h"
#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;
using test::with_name;

constexpr const char* kHelpers = R"LISP(
(defun set-row (name n row)
  (let ((rows (copy-tree (getf (stored-data name) :points))))
    (setf (nth n rows) row)
    (store-record name (list :points rows))))
;; Row n's segment made an arc whose middle point lies on its chord.
(defun arc-on-chord (name n)
  (let* ((rows (getf (stored-data name) :points))
         (a (nth (1- n) rows)) (b (copy-list (nth n rows)))
         (mid (pt (/ (+ (nth 1 a) (nth 1 b)) 2) (/ (+ (nth 2 a) (nth 2 b)) 2) (/ (+ (nth 3 a) (nth 3 b)) 2))))
    (setf (nth 10 b) (list mid (pt (nth 1 b) (nth 2 b) (nth 3 b))) (nth 11 b) :circular-arc)
    (set-row name n b)))
;; Row n's segment made a spline whose interpolation points repeat one.
(defun spline-repeating (name n)
  (let* ((rows (getf (stored-data name) :points)) (b (copy-list (nth n rows))))
    (setf (nth 10 b) (list (pt 100 0 0) (pt 100 0 0) (pt (nth 1 b) (nth 2 b) (nth 3 b))) (nth 11 b) :spline-arc)
    (set-row name n b)))
;; The stored size ended by a dotted value.
(defun dotted-size (name)
  (let ((p (copy-list (stored-prop name :current-shape-params)))) (setf (cdr (last p)) 5)
    (set-prop name :current-shape-params p)))
(defun comps (name) (stored-prop name :comp-list))
(defun set-first-comp (name key value)
  (let ((l (copy-tree (comps name)))) (setf (getf (car l) key) value) (set-prop name :comp-list l)))
(defun drop-first-comp (name key)
  (let ((l (copy-tree (comps name)))) (remf (car l) key) (set-prop name :comp-list l)))
(defun drop-second-comp (name key)
  (let ((l (copy-tree (comps name)))) (remf (second l) key) (set-prop name :comp-list l)))
;; The record as a person reads it and the solid's volume, to compare.
(defun held-now (name) (list (stored-data name) (round (volume name))))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

struct Site {
  const char* shape;  // the default shape and its size row
  int row;
  const char* typed;  // the path and values typed
  const char* units;
};

const Site kSites[] = {
    {"Round", 1, "0,0,0 200,0,0 200,200,0 :bend_rad 45", ":mm"},
    {"Flat", 0, "0,0,0 200,0,0 200,200,0 :bend_rad 20", ":mm"},
    {"Plain", 0, "0,0,0 200,0,0", ":mm"},
    {"Round", 1, "0,0,0 200,0,0 200,200,0 :bend_rad 45", ":inch"},
};

class RecordReaders : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load((std::string(test::kStoredRecordHelpers) + test::kShapesWithoutBendRadii + kHelpers).c_str());
  }
  void TearDown() override {
    step("(host-set-user-units :length :mm)");
    step("(kro-set-default-shape \"Round\" 1)");
    runtime().reset();
  }
  // Built by typed input at the site (in mm), then units set to the site's.
  static void build_at(const Site& site, const std::string& name) {
    runtime().reset();
    step("(host-set-user-units :length :mm)");
    step(std::string("(kro-set-default-shape ") + q(site.shape) + " " + std::to_string(site.row) + ")");
    build_typed(name, site.typed);
    step(std::string("(host-set-user-units :length ") + site.units + ")");
  }
  // Every message a person reads: words, no Lisp.
  static void expect_words() {
    for (const auto kind : {host::MessageKind::error, host::MessageKind::warning, host::MessageKind::status})
      for (const std::string& text : host::message_log().texts(kind)) {
        for (const char* bad : {"Exception in", "is not of type", "is not a model item", "NIL"})
          EXPECT_EQ(text.find(bad), std::string::npos) << text;
        EXPECT_EQ(fuzz::internals_in(text, ""), "") << text;
        EXPECT_EQ(fuzz::host_refusal_in(text, ""), "") << text;
      }
  }
  // OK in a dialog that holds the cable: it ends without a word about
  // building and with nothing due for a build.
  static void ok_builds(const std::string& name) {
    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
    expect_words();
    for (const std::string& text : errors()) EXPECT_EQ(text.find("build the cable"), std::string::npos) << text;
    EXPECT_EQ(run("(stored-prop " + q(name) + " :need_build)"), "NIL");
  }
  // Opened and OK'd again without a word, then the same after the model is
  // saved and opened.
  static void round_trip(const std::string& name) {
    auto silent = [&] {
      open_quietly(name);
      const std::string before = run("(held-now " + q(name) + ")");
      runtime().feed("complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      for (const std::string& s : statuses()) EXPECT_EQ(s.rfind("Modified", 0), std::string::npos) << s;
      EXPECT_EQ(run("(held-now " + q(name) + ")"), before);
    };
    silent();
    model_saved_and_opened();
    silent();
  }
};

// A stored row the path cannot draw: the dialog opens with the reason and
// lives; Build and OK refuse in words until the row is mended; the record
// stays as stored; a row made a line again builds.
TEST_F(RecordReaders, ARowThePathCannotDrawOpensInALivingDialog) {
  struct Case {
    const char* form;
    const char* told;
  };
  const Case cases[] = {
      {"(arc-on-chord NAME 2)", "the arc from point 2 to point 3 makes no circle"},
      {"(spline-repeating NAME 1)", "cannot be drawn through its interpolation points"},
  };
  int n = 0;
  for (const Site& site : kSites) {
    for (const Case& c : cases) {
      // Where the shape takes curves (another converts them at opening).
      if (std::string(site.shape) != "Round") continue;
      const std::string name = "/r" + std::to_string(n++);
      SCOPED_TRACE(name + " " + site.shape + " " + site.units + " " + c.form);
      build_at(site, name);
      step(with_name(c.form, name));
      const std::string stored = run("(stored-data " + q(name) + ")");
      for (const char* opening : {"rigid_cable :cable_part ", "rigid_cable "}) {
        root_current();
        host::message_log().clear();
        runtime().feed(opening + q(name));
        ASSERT_TRUE(running());
        ASSERT_FALSE(errors().empty());
        EXPECT_NE(errors().front().find(c.told), std::string::npos) << errors().front();
        for (const std::string& text : errors())
          EXPECT_EQ(text.find("Build or OK builds it as it is stored"), std::string::npos) << text;
        expect_words();
        for (const char* refused : {":build_cbl", "complete"}) {
          host::message_log().clear();
          runtime().feed(refused);
          ASSERT_TRUE(running()) << refused;
          ASSERT_FALSE(errors().empty()) << refused;
          EXPECT_NE(errors().front().find(c.told), std::string::npos) << errors().front();
          expect_words();
        }
        runtime().feed("cancel");
        ASSERT_FALSE(running());
        EXPECT_EQ(run("(stored-data " + q(name) + ")"), stored);
      }
      // Mended in the dialog, the cable builds.
      root_current();
      runtime().feed("rigid_cable :cable_part " + q(name));
      ASSERT_TRUE(running());
      step("(kro-write-to-ltab " + std::string(c.form[1] == 's' ? "1" : "2") + " :seg_type :line)");
      ok_builds(name);
      round_trip(name);
    }
  }
}

// A stored size written as a dotted list: named at opening, and Build, OK
// and a caller's build on the part build the size the cable took.
TEST_F(RecordReaders, ADottedSizeIsReadAsCheckedByEveryBuild) {
  int n = 0;
  for (const Site& site : kSites) {
    const std::string name = "/d" + std::to_string(n++);
    SCOPED_TRACE(name + " " + site.shape + " " + site.units);
    build_at(site, name);
    const std::string size = run("(stored-prop " + q(name) + " :current-shape-params)");
    step("(dotted-size " + q(name) + ")");
    open_due_for_build(name, "size");
    host::message_log().clear();
    runtime().feed(":build_cbl");
    EXPECT_TRUE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    ok_builds(name);
    EXPECT_EQ(run("(stored-prop " + q(name) + " :current-shape-params)"), size);
    round_trip(name);

    // A caller's build on the damaged part, with clean arguments.
    step("(dotted-size " + q(name) + ")");
    host::message_log().clear();
    EXPECT_EQ(
        run("(progn (init-cable-vars) (kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0)"
            " (kro-insert-points-table-row :position :bottom :x 150 :y 0 :z 0) (kro-update-cable-feedback)"
            " (not (null (kro-build-rigid-cable " +
            q(name) + " :build-method :part :wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid " +
            q(site.shape) + " :params (quote " + size + "))))))"),
        "T");
    expect_words();
    EXPECT_EQ(run("(stored-prop " + q(name) + " :current-shape-params)"), size);
  }
}

// A component entry with one damaged key keeps its place: the value its
// build placed it with is taken, named; OK stores every entry, and the
// solid holds every component. A missing colour takes its faces', the
// components' own colour (the second clip's) as any other.
TEST_F(RecordReaders, AComponentEntryKeepsItsPlaceAsBuilt) {
  const char* const kClips =
      "'((:component \"clip\" :dist_len 80 :dist_type :distance :from_end :start :color 255 :rot_angle 0)"
      " (:component \"clip\" :dist_len 300 :dist_type :distance :from_end :start :color 65280 :rot_angle 0))";
  struct Case {
    const char* form;
    const char* told;
  };
  const Case cases[] = {
      {"(set-first-comp NAME :dist_len \"x\")", "distance of component 1 (clip)"},
      {"(drop-first-comp NAME :dist_len)", "distance of component 1 (clip)"},
      {"(set-first-comp NAME :dist_len -5)", "distance of component 1 (clip)"},
      {"(set-first-comp NAME :dist_len 1d300)", "distance of component 1 (clip)"},
      {"(set-first-comp NAME :dist_type :bogus)", "kind of distance of component 1 (clip)"},
      {"(drop-first-comp NAME :dist_type)", "kind of distance of component 1 (clip)"},
      {"(set-first-comp NAME :from_end :middle)", "end to measure from of component 1 (clip)"},
      {"(drop-first-comp NAME :from_end)", "end to measure from of component 1 (clip)"},
      {"(set-first-comp NAME :dist_perc \"x\")", "percentage of component 1 (clip)"},
      {"(set-first-comp NAME :component \"nope\")", "name of component 1 (nope)"},
      {"(drop-first-comp NAME :color)", "colour of component 1 (clip)"},
      {"(drop-second-comp NAME :color)", "colour of component 2 (clip)"},
  };
  int n = 0;
  for (const char* units : {":mm", ":inch"}) {
    for (const Case& c : cases) {
      const std::string name = "/c" + std::to_string(n++);
      SCOPED_TRACE(name + " " + units + " " + c.form);
      step("(host-set-user-units :length :mm)");
      step(
          "(progn (init-cable-vars) (kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0)"
          " (kro-insert-points-table-row :position :bottom :x 400 :y 0 :z 0)"
          " (kro-insert-points-table-row :position :bottom :x 400 :y 200 :z 0) (kro-update-cable-feedback)"
          " (kro-build-rigid-cable " +
          q(name) +
          " :build-method :assy :wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid \"Round\""
          " :params '(:diameter 6 :min_str_dist 30) :bend-rad 30) :cable-color 13421772 :comp-list " +
          kClips + "))");
      const std::string members = run("(members " + q(name) + ")");
      const std::string built = run("(comps " + q(name) + ")");
      step(with_name(c.form, name));
      step(std::string("(host-set-user-units :length ") + units + ")");
      root_current();
      host::message_log().clear();
      runtime().feed("rigid_cable :cable_part " + q(name));
      ASSERT_TRUE(running());
      ASSERT_EQ(errors().size(), 1u);
      EXPECT_NE(errors().front().find(c.told), std::string::npos) << errors().front();
      EXPECT_NE(errors().front().find("build the cable to keep it"), std::string::npos) << errors().front();
      EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
      expect_words();
      ok_builds(name);
      EXPECT_EQ(run("(members " + q(name) + ")"), members);
      EXPECT_EQ(run("(length (comps " + q(name) + "))"), "2");
      EXPECT_EQ(run("(mapcar (lambda (e) (list (getf e :component) (getf e :dist_len) (getf e :from_end)"
                    " (getf e :color))) (comps " +
                    q(name) + "))"),
                run("(mapcar (lambda (e) (list (getf e :component) (getf e :dist_len) (getf e :from_end)"
                    " (getf e :color))) (quote " +
                    built + "))"));
      round_trip(name);
    }
  }
}

// An OK that builds a record with values missing (no colour, a size text
// that is none) says nothing about building, stores the cable as built, and
// the next OK is silent.
TEST_F(RecordReaders, AnOkThatBuildsSaysNothingOfBuilding) {
  const char* const kRecords[] = {
      "(:shape-uid SHAPE :current-shape-params SIZE :cable_dia \"6\")",
      "(:shape-uid SHAPE :current-shape-params SIZE :cable_dia \"abc\")",
  };
  int n = 0;
  for (const Site& site : kSites) {
    for (const char* record : kRecords) {
      const std::string name = "/k" + std::to_string(n++);
      const std::string built = name + "b";
      SCOPED_TRACE(name + " " + site.shape + " " + site.units + " " + record);
      build_at(site, built);
      std::string props = record;
      props.replace(props.find("SHAPE"), 5, q(site.shape));
      props.replace(props.find("SIZE"), 4,
                    "(quote " + run("(stored-prop " + q(built) + " :current-shape-params)") + ")");
      step("(create_part :name " + q(name.substr(1)) + ")");
      step("(host-attach-item-attribute (host-pathname-to-obj " + q(name) +
           ") \"rigid_cable-data\" :attachment :contents :values (list :prop_list (list " + props.substr(1) +
           " :points (getf (stored-data " + q(built) + ") :points)))");
      root_current();
      host::message_log().clear();
      runtime().feed("rigid_cable :cable_part " + q(name));
      ASSERT_TRUE(running());
      expect_words();
      ok_builds(name);
      EXPECT_NE(run("(round (volume " + q(name) + "))"), "0");
      round_trip(name);
    }
  }
}

// An early release's record (a diameter, no shape), with the stamp of a
// build at another shape or size or without any, is named at opening and
// built as stored; the size it then stores reads back as the diameter it
// was (6.5, in inches too), and so does the size the field shows, typed
// back.
TEST_F(RecordReaders, ALegacySizeIsNamedAndBuiltAsStored) {
  step(
      "(kro-register-cable \"Rigid-Cable-Diameters\" :function 'draw-round-cable :columns '(:diameter "
      ":min_str_dist) :displaycolumns '(:diameter) :types '(:length :length) :units '(:mm :mm) :contents '((6.5 "
      "30) (8 40)))");
  const Site kDiameters = {"Rigid-Cable-Diameters", 1, "0,0,0 200,0,0", ":mm"};
  struct Case {
    const Site* site;
    bool stamped;
    const char* told;
  };
  const Case cases[] = {
      {&kSites[0], true, "its stored shape Rigid-Cable-Diameters is not the shape Round its solid was built with"},
      {&kDiameters, true, "is not the size "},
      {&kSites[0], false, "is not the size its solid was built at"},
  };
  int n = 0;
  for (const char* units : {":mm", ":inch"}) {
    for (const Case& c : cases) {
      const std::string name = "/g" + std::to_string(n++);
      SCOPED_TRACE(name + " " + units + " " + c.site->shape + (c.stamped ? " stamped" : ""));
      build_at(*c.site, name);
      step(with_name(std::string("(let ((pl (copy-list (getf (stored-data NAME) :prop_list)))) (remf pl :shape-uid)"
                                 " (remf pl :current-shape-params) (setf (getf pl :cable_dia) 6.5 (getf pl "
                                 ":lumocablerev) \"1.0\") (host-attach-item-attribute (host-pathname-to-obj NAME) "
                                 "\"rigid_cable-data\" :attachment :contents :values (list :prop_list pl :points (getf "
                                 "(stored-data NAME) :points)") +
                         (c.stamped ? " :built (getf (stored-data NAME) :built)" : "") + ")))",
                     name));
      step(std::string("(host-set-user-units :length ") + units + ")");
      root_current();
      host::message_log().clear();
      runtime().feed("rigid_cable :cable_part " + q(name));
      ASSERT_TRUE(running());
      ASSERT_EQ(errors().size(), 1u) << testing::PrintToString(errors());
      EXPECT_NE(errors().front().find(c.told), std::string::npos) << errors().front();
      EXPECT_NE(errors().front().find("Build or OK builds it"), std::string::npos) << errors().front();
      EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
      expect_words();
      ok_builds(name);
      EXPECT_EQ(run("(stored-prop " + q(name) + " :shape-uid)"), "\"Rigid-Cable-Diameters\"");
      EXPECT_EQ(run("(size-of " + q(name) + ")"), "6.5");
      EXPECT_EQ(run("(getf (getf (stored-data " + q(name) + ") :built) :current-shape-params)"),
                run("(stored-prop " + q(name) + " :current-shape-params)"));
      round_trip(name);
      // The size the field shows, typed back and built: no other size.
      open_quietly(name);
      const std::string shown = field("cable_dia_vals");
      runtime().feed(":cable_dia_vals " + shown + " :build_cbl complete");
      ASSERT_FALSE(running()) << testing::PrintToString(errors());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(size-of " + q(name) + ")"), "6.5") << shown;
    }
  }
}

// A component entry given without a colour is stored with the colour its
// faces were painted (the components' own): the record holds what was
// built, and the cable opens and OKs in silence.
TEST_F(RecordReaders, AComponentGivenNoColourIsStoredAsPainted) {
  const std::string name = "/p0";
  step(
      "(progn (init-cable-vars) (kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0)"
      " (kro-insert-points-table-row :position :bottom :x 400 :y 0 :z 0) (kro-update-cable-feedback)"
      " (kro-build-rigid-cable " +
      q(name) +
      " :build-method :assy :wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid \"Round\""
      " :params '(:diameter 6 :min_str_dist 30) :bend-rad 30) :cable-color 13421772 :comp-list"
      " '((:component \"clip\" :dist_len 80 :dist_type :distance :from_end :start :rot_angle 0))))");
  EXPECT_EQ(run("(getf (car (comps " + q(name) + ")) :color)"), run("*kro-comp-color*"));
  EXPECT_EQ(run("(get-cable-var :comp-list)"), run("(comps " + q(name) + ")"));
  round_trip(name);
}

// An entry no build places today (beyond the path's end, out of range) is
// told in one wording, the one that says the cable keeps it.
TEST_F(RecordReaders, AnEntryNotPlacedIsToldInOneWording) {
  const char* const kEntries[] = {
      "(:component \"clip\" :dist_len 900 :dist_type :distance :from_end :start)",
      "(:component \"clip\" :dist_perc 110 :dist_type :percentage :from_end :start)",
      "(:component \"clip\" :dist_len -5 :dist_type :distance :from_end :start)",
  };
  int n = 0;
  for (const char* entry : kEntries) {
    const std::string name = "/w" + std::to_string(n++);
    SCOPED_TRACE(entry);
    host::message_log().clear();
    step(
        "(progn (init-cable-vars) (kro-insert-points-table-row :position :bottom :x 0 :y 0 :z 0)"
        " (kro-insert-points-table-row :position :bottom :x 200 :y 0 :z 0) (kro-update-cable-feedback)"
        " (kro-build-rigid-cable " +
        q(name) +
        " :build-method :assy :wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid \"Round\""
        " :params '(:diameter 6 :min_str_dist 30) :bend-rad 30) :cable-color 13421772 :comp-list '(" +
        entry + ")))");
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings().front().find("is not placed, as its "), std::string::npos) << warnings().front();
    EXPECT_NE(warnings().front().find("; the cable keeps its entry at its number"), std::string::npos)
        << warnings().front();
    EXPECT_EQ(run("(length (comps " + q(name) + "))"), "1");
  }
}

}  // namespace
