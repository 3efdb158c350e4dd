// A stored cable record whose connectors, components or build method a
// caller changed after the build, by typed input: opening names what
// differs from the solid once, in words, and the cable is due for a build;
// OK builds it before it stores, and the solid is then the one a fresh
// build of the stored values makes (same members, volume and centre of
// mass); opened again, the cable says nothing and OK changes nothing.
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/model/model.h"
#include "host/modeling/modeling.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;
using test::with_name;

constexpr const char* kHelpers = R"LISP(
;; A value of the first component entry of the stored record changed.
(defun set-comp (name key value)
  (let ((entry (copy-list (car (stored-prop name :comp-list)))))
    (setf (getf entry key) value)
    (set-prop name :comp-list (cons entry (cdr (stored-prop name :comp-list))))))
(defun shown-record (name) (list (stored-data name) (members name)))
;; A caller's build of a round cable of size 6 along the L, with a plug at
;; each end and the clip at 50.
(defun build-call (name method)
  (init-cable-vars)
  (set-cable-var :shape-uid "Round")
  (set-cable-var :current-shape-params (host-read-logical-table-row "Round" :row 1 :units :internal))
  (lay-out '((0 0 0) (200 0 0) (200 200 0)) :rad 30)
  (prog1 (kro-build-rigid-cable name :wire-feedback (get-kro-var-wire-feedback) :build-method method
                                :shape-params (list :uid "Round" :params (get-cable-var :current-shape-params))
                                :conn1-data (list :name "plug") :conn2-data (list :name "plug")
                                :comp-list (list (list :component "clip" :dist_len 50 :dist_type :distance
                                                       :from_end :start)))
    (kro-delete-preview-shape) (turn-cable-line-feedback-off)))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

// The build by typed input of a round cable of size 6 along an L, with the
// extras typed after its points.
constexpr const char* kClipAt50 =
    " :comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 :accept";
constexpr const char* kClipAt80 =
    " :comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 80 :accept";
constexpr const char* kClipAt50FromEnd =
    " :comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance 50 "
    ":comp_dist_end :accept";

class StoredItems : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    // The curve import is the tools module's.
    test::load_module("lumo_cables");
    test::load_module("mirt_tools");
    load((std::string(test::kStoredRecordHelpers) + test::kShapesWithoutBendRadii + test::kClipConnectorToo + kHelpers)
             .c_str());
  }
  void TearDown() override {
    runtime().reset();
    std::error_code ec;
    std::filesystem::remove_all(dir(), ec);
  }
  static std::filesystem::path dir() {
    return std::filesystem::temp_directory_path() / ("stored_items_" + std::to_string(::getpid()));
  }

  // What the solid of the cable is: its members (each its volume and
  // placement; a cable built as a part is its own member) and, for a part,
  // the centre of mass of its solid, to a thousandth.
  static std::string solid_of(const std::string& name) {
    std::string said = run("(members " + q(name) + ")");
    auto found = host::model().find(name);
    if (!found) return said + " not found";
    host::Path path = *found;
    auto body = host::solid_of(host::model().contents_of(path));
    if (!body) return said;
    GProp_GProps props;
    BRepGProp::VolumeProperties(body->shape().Moved(TopLoc_Location(host::to_global_trsf(path))), props);
    gp_Pnt c = props.CentreOfMass();
    char centre[128];
    std::snprintf(centre, sizeof centre, " centre %.3f %.3f %.3f", c.X(), c.Y(), c.Z());
    return said + centre;
  }
};

struct ItemChange {
  const char* built;      // typed after the points of the cable's build
  const char* form;       // the caller's write of the record of NAME after it
  const char* words;      // the clause opening names
  const char* reference;  // typed after the points: a build of what is stored then
};

const char* const kBoth = " :conn1 \"plug\" :conn2 \"plug\"";

const ItemChange kItemChanges[] = {
    {kClipAt50, "(drop-prop NAME :comp-list)",
     "The cable is stored without a component its solid was built with: component 1 (clip)", ""},
    {kClipAt50, "(set-prop NAME :comp-list nil)",
     "The cable is stored without a component its solid was built with: component 1 (clip)", ""},
    {kClipAt50, "(set-comp NAME :from_end :end)",
     "its stored components are not the components its solid was built with", kClipAt50FromEnd},
    {kClipAt50, "(set-comp NAME :dist_len 80)", "its stored components are not the components its solid was built with",
     kClipAt80},
    {"",
     "(set-prop NAME :comp-list (list (list :component \"clip\" :dist_len 80 :dist_type :distance :from_end :start)))",
     "its stored components are not the components its solid was built with", kClipAt80},
    {kBoth, "(set-prop NAME :conn1 \"clip\")",
     "its stored connector 1 clip is not the connector plug its solid was "
     "built with",
     " :conn1 \"clip\" :conn2 \"plug\""},
    {kBoth, "(set-prop NAME :conn2 \"0000-0000\")",
     "its stored connector 2 is none, not the connector plug its solid was built with", " :conn1 \"plug\""},
    {kBoth, "(drop-prop NAME :conn1)",
     "its stored connector 1 is none, not the connector plug its solid was built with", " :conn2 \"plug\""},
    {" :conn1 \"plug\"", "(set-prop NAME :conn2 \"clip\")",
     "its stored connector 2 clip is not in its solid, which was built without connector 2",
     " :conn1 \"plug\" :conn2 \"clip\""},
};

// Each caller's write of the record after a build, on a cable built as one
// part and as an assembly: opening names it in one message and the cable is
// due for a build; OK builds the solid a fresh build of the stored values
// makes, and the cable then opens and OKs without a word.
TEST_F(StoredItems, ACallersChangeOfItemsIsNamedAndBuiltAtOk) {
  int n = 0;
  for (const char* method : {":part", ":assy"}) {
    for (const ItemChange& c : kItemChanges) {
      SCOPED_TRACE(std::string(method) + " " + c.form);
      std::string name = "/i" + std::to_string(++n);
      std::string as = std::string(" :build_method ") + method;
      build_typed(name, kTypedL, as + c.built);
      step(with_name(c.form, name));
      open_due_for_build(name, c.words);
      if (HasFatalFailure()) return;

      host::message_log().clear();
      runtime().feed("complete");
      ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
      EXPECT_TRUE(errors().empty()) << errors().front();
      std::string reference = "/r" + std::to_string(n);
      build_typed(reference, kTypedL, as + c.reference);
      EXPECT_EQ(solid_of(name), solid_of(reference));
      opens_and_oks_quietly(name, "(shown-record " + q(name) + ")");
      runtime().reset();
    }
  }
}

// A clip at distance d along the cable, as typed.
std::string clip_at(int d) {
  return " :comp_edit '(:action :add :row nil) :comp_name \"clip\" :comp_dist_type :distance :comp_distance " +
         std::to_string(d) + " :accept";
}

// Entries removed from the stored component list after the build (the
// first, one in the middle, the last, two, one beside a damaged entry, one
// beside a moved one): opening names each removed entry as its solid holds
// it, before OK acts; OK builds the clips the record keeps, and the cable
// then opens and OKs without a word, the model saved and opened too.
TEST_F(StoredItems, AnEntryRemovedFromTheRecordIsNamedAtOpening) {
  struct Removed {
    const char* form;  // keeps these entries of the list built (80, 150, 300 mm)
    std::vector<int> kept;
    std::vector<std::string> said;
  };
  const std::string alone = "The cable is stored without a component its solid was built with: ";
  const Removed cases[] = {
      {"(list (nth 1 l) (nth 2 l))", {150, 300}, {alone + "component 1 (clip). Build or OK builds it as it is stored"}},
      {"(list (nth 0 l) (nth 2 l))", {80, 300}, {alone + "component 2 (clip). Build or OK builds it as it is stored"}},
      {"(list (nth 0 l) (nth 1 l))", {80, 150}, {alone + "component 3 (clip). Build or OK builds it as it is stored"}},
      {"(list (nth 1 l))",
       {150},
       {"The cable is stored without components its solid was built with: component 1 (clip) and component 3 "
        "(clip). Build or OK builds it as it is stored"}},
      {"(list (let ((e (copy-list (nth 0 l)))) (setf (getf e :dist_len) \"x\") e) (nth 1 l))",
       {80, 150},
       {"The cable's stored distance of component 1 (clip) is refused and not applied: \"x\" is not a number. "
        "The cable takes 80 mm its solid was built with until you choose another: build the cable to keep it.",
        alone + "component 3 (clip). Build or OK builds it as it is stored"}},
      {"(list (nth 0 l) (let ((e (copy-list (nth 1 l)))) (setf (getf e :dist_len) 160) e))",
       {80, 160},
       {"The cable was changed after it was built: its stored components are not the components its solid was "
        "built with; its stored components do not hold component 3 (clip) its solid was built with. Build or OK "
        "builds it as it is stored"}},
  };
  int n = 0;
  for (const Removed& c : cases) {
    SCOPED_TRACE(c.form);
    const std::string name = "/x" + std::to_string(++n);
    build_typed(name, kTypedL, clip_at(80) + clip_at(150) + clip_at(300));
    step("(let ((l (stored-prop " + q(name) + " :comp-list))) (set-prop " + q(name) + " :comp-list " + c.form + "))");
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    EXPECT_EQ(errors(), c.said);
    EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    std::string reference = "/rx" + std::to_string(n), typed;
    for (int d : c.kept) typed += clip_at(d);
    build_typed(reference, kTypedL, typed);
    EXPECT_EQ(solid_of(name), solid_of(reference));
    round_trip(name);
    runtime().reset();
  }
}

// The stored build method changed: the solid is a part where the record
// says assembly, or the other way round. Opening names both in the
// dialog's words; OK builds it as stored.
TEST_F(StoredItems, AStoredBuildMethodOtherThanBuiltIsNamedAndBuiltAtOk) {
  struct Method {
    const char* built;
    const char* stored;
    const char* words;
  };
  const Method methods[] = {
      {":part", ":assy", "its stored build method AsAssy is not the build method AsPart its solid was built with"},
      {":assy", ":part", "its stored build method AsPart is not the build method AsAssy its solid was built with"},
  };
  int n = 0;
  for (const Method& m : methods) {
    SCOPED_TRACE(m.stored);
    std::string name = "/m" + std::to_string(++n);
    build_typed(name, kTypedL, std::string(" :build_method ") + m.built + kBoth + kClipAt50);
    step("(set-prop " + q(name) + " :build_method " + m.stored + ")");
    root_current();
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    ASSERT_EQ(errors().size(), 1u) << (errors().empty() ? "no message" : errors().back());
    EXPECT_NE(errors().front().find(m.words), std::string::npos) << errors().front();
    host::message_log().clear();
    runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    std::string reference = "/rm" + std::to_string(n);
    build_typed(reference, kTypedL, std::string(" :build_method ") + m.stored + kBoth + kClipAt50);
    EXPECT_EQ(solid_of(name), solid_of(reference));
    opens_and_oks_quietly(name, "(shown-record " + q(name) + ")");
    runtime().reset();
  }
}

// A stamp written before it held the connectors, components and build
// method: the record is weighed as before, without them, and the round
// trip stays silent.
TEST_F(StoredItems, AStampWithoutItemsIsWeighedWithoutThem) {
  build_typed("/o", kTypedL, std::string(kBoth) + kClipAt50);
  step(
      "(let ((d (copy-list (stored-data \"/o\"))) (s (copy-list (getf (stored-data \"/o\") :built))))"
      "  (dolist (k '(:conn1 :conn2 :components :build_method)) (remf s k)) (setf (getf d :built) s)"
      "  (host-attach-item-attribute (host-pathname-to-obj \"/o\") \"rigid_cable-data\" :attachment :contents"
      "                              :values d))");
  ASSERT_EQ(run("(getf (getf (stored-data \"/o\") :built) :components)"), "NIL");
  opens_and_oks_quietly("/o", "(shown-record \"/o\")");
}

// The round trip at every kind of site: built (typed, from a bend-data
// file read, a curve imported, points merged, a caller's build call), as one
// part and as an assembly, with connectors and a component and without,
// round, flat and of a shape without bend radii; opened, OK says nothing
// and changes nothing.
TEST_F(StoredItems, EveryBuildOpensAndOksInSilence) {
  const std::string file = (dir() / "cable.bnd").string();
  std::filesystem::create_directories(dir());
  const std::string items = std::string(kBoth) + kClipAt50;
  struct Site {
    const char* shape;  // picked in the shape panel ("" keeps the round cable of 6)
    int row;
    std::string typed;  // typed after the cable's name ("CALL": the caller's build call)
    const char* built;  // the stored shape and the kinds of connectors and components built
  };
  const Site sites[] = {
      {"", 0, std::string(kTypedL) + items, "(\"Round\" \"plug\" \"plug\" (\"clip\"))"},
      {"", 0, std::string(kTypedL), "(\"Round\" \"0000-0000\" \"0000-0000\" NIL)"},
      {"", 0, " :bnd_file " + q(file) + items, "(\"Round\" \"plug\" \"plug\" (\"clip\"))"},
      {"", 0, " :call_import_points :import_curves pick 100,0,0 pick 200,100,0 :accept" + items,
       "(\"Round\" \"plug\" \"plug\" (\"clip\"))"},
      {"", 0,
       " 0,0,0 100,0,0 200,100,0 300,0,0 :call_merge_points :start_row 1 :end_row 4 :accept" + std::string(kBoth),
       "(\"Round\" \"plug\" \"plug\" NIL)"},
      {"", 0, "CALL", "(\"Round\" \"plug\" \"plug\" (\"clip\"))"},
      {"Flat cable", 1, std::string(kTypedL), "(\"Flat\" \"0000-0000\" \"0000-0000\" NIL)"},
      {"Plain", 0, std::string(" :bend_rad 30 ") + kTypedL, "(\"Plain\" \"0000-0000\" \"0000-0000\" NIL)"},
      {"Strip", 0, std::string(" :bend_rad 20 ") + kTypedL, "(\"Strip\" \"0000-0000\" \"0000-0000\" NIL)"},
  };
  // The bend-data file of the L, and the wire to import.
  root_current();
  runtime().feed(std::string("rigid_cable \"/written\" ") + kTypedL + " :write_bnd " + q(file) + " cancel");
  ASSERT_FALSE(running());
  ASSERT_TRUE(std::filesystem::exists(file));
  step("(wire \"w\" '((0 0 0) (200 0 0) (200 200 0)))");
  int n = 0;
  for (const char* method : {":part", ":assy"}) {
    for (const Site& site : sites) {
      SCOPED_TRACE(std::string(method) + " " + site.shape + " " + site.typed);
      std::string name = "/t" + std::to_string(++n);
      root_current();
      host::message_log().clear();
      if (site.typed == "CALL") {
        ASSERT_NE(step("(build-call " + q(name) + " " + method + ")"), "NIL");
      } else {
        std::string typed = " " + site.typed + " :build_method " + method + " complete";
        if (!*site.shape)
          typed = "rigid_cable " + q(name) + typed;
        else
          runtime().feed("rigid_cable " + q(name));
        if (*site.shape) {
          runtime().feed(":cable_dia_vals");
          step(std::string("(modeler:pick \"KRO-SHAPE-RA\" ") + q(site.shape) + ")");
          step("(modeler:click-rows \"KRO-SHAPE-DT\" " + std::to_string(site.row) + ")");
          step("(modeler:apply-table \"KRO-SHAPE-DT\")");
        }
        runtime().feed(typed);
        ASSERT_FALSE(running()) << (errors().empty() ? "" : errors().back());
      }
      ASSERT_TRUE(errors().empty()) << errors().front();
      ASSERT_TRUE(warnings().empty()) << warnings().front();
      EXPECT_EQ(run(with_name("(list (stored-prop NAME :shape-uid) (stored-prop NAME :conn1) (stored-prop NAME :conn2) "
                              "(mapcar (lambda (e) (getf e :component)) (stored-prop NAME :comp-list)))",
                              name)),
                site.built);
      EXPECT_EQ(run("(host-inq-part-p (host-pathname-to-obj " + q(name) + "))"),
                *method == ':' && method[1] == 'p' ? "T" : "NIL");
      opens_and_oks_quietly(name, "(shown-record " + q(name) + ")");
      runtime().reset();
    }
  }
}

}  // namespace
