// Stored values that name a catalog entry, opened in the main dialog by
// typed input with the sample catalogs (a round and a flat shape): a refused
// stored size keeps the cable's own shape and a size of it the modeler
// draws, and the size the message asks for builds that shape; a stored
// connector or material the catalogs of the cable's shape and size do not
// hold is named and replaced at opening as a typed one is refused; the
// build refuses such a value naming the field and the value.
#include <cmath>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
;; Whether the part's volume is a flat section w x h (straight sides, round
;; ends) swept along an L of two legs of 200 bent at the stored radius.
(defun flat-volume-p (name w h)
  (let* ((r (stored-prop name :bend_rad))
         (len (+ (* 2 (- 200 r)) (* pi r 0.5)))
         (area (+ (* (- w h) h) (* pi (/ h 2) (/ h 2)))))
    (< (abs (- (volume name) (* area len))) (* 1d-6 (volume name)))))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

class StoredCatalogValues : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
  // A cable built by typed input along the L of two legs of 200 (typed: what
  // follows the part name and the points, a size or a connector).
  // The cable opened again: no message; OK with no change says nothing
  // and leaves the record as it was.
  static void expect_opens_in_silence(const std::string& name) {
    opens_and_oks_quietly(name, "(stored-data " + q(name) + ")");
    host::message_log().clear();
  }
};

struct RefusedFlatSize {
  const char* params;  // the stored size of the flat 20 x 2 cable
  const char* reason;  // part of the refusal
};

// A flat 10 x 2 cable whose stored size is refused keeps the flat shape: at
// the size its solid was built at, which the build's stamp names, or,
// without a stamp (an earlier release's record), the one of the catalog
// whose section swept along its stored length is its solid, whatever the
// default shape. The message names the size kept; the size typed, built
// and OKed is a flat cable (volume: section area times path length), which
// opens again in silence.
TEST_F(StoredCatalogValues, ARefusedStoredSizeKeepsTheCablesShape) {
  const RefusedFlatSize cases[] = {
      {"(:width 2 :height 3 :min_str_dist 20)", "The values are outside the catalog's range."},
      {"(:width 28 :height 0 :min_str_dist 20)", "its \"Height\" is 0"},
      {"(:width 30 :min_str_dist 20)", "it holds no value for its \"Height\""},
      {"(:width 2.000000001d0 :height 2 :min_str_dist 20)", "at the size 2.000000001 2"},
  };
  // The record stamped by its build keeps the size its solid was built at,
  // and so does one without a stamp (an earlier release's), measured.
  struct Site {
    const char* default_shape;  // the form that sets the site's default shape
    bool stamped;
  } sites[] = {{"(kro-set-default-shape \"Round\" 1)", false},
               {"(kro-set-default-shape \"Flat\" 0)", false},
               {"(kro-set-default-shape \"Round\" 1)", true}};
  int n = 0;
  for (const Site& site : sites) {
    for (const RefusedFlatSize& c : cases) {
      SCOPED_TRACE(std::string(site.default_shape) + " " + c.params);
      std::string name = "/f" + std::to_string(n++);
      step("(kro-set-default-shape \"Flat\" 0)");
      build_typed(name);
      ASSERT_EQ(run("(flat-volume-p " + q(name) + " 10 2)"), "T");
      step(site.default_shape);
      step("(set-prop " + q(name) + " :current-shape-params '" + c.params + ")");
      if (!site.stamped)
        step("(let ((d (copy-list (stored-data " + q(name) +
             ")))) (remf d :built) (host-attach-item-attribute (host-pathname-to-obj " + q(name) +
             ") \"rigid_cable-data\" :attachment :contents :values d))");
      std::string stored = run("(stored-data " + q(name) + ")");

      runtime().feed("rigid_cable :cable_part " + q(name));
      ASSERT_TRUE(running());
      std::vector<std::string> shown = errors();
      ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
      const std::string kept = "10 2";
      EXPECT_EQ(shown.front().rfind("The cable's stored size of the shape Flat is refused and not applied. ", 0), 0u)
          << shown.front();
      EXPECT_NE(shown.front().find(c.reason), std::string::npos) << shown.front();
      EXPECT_NE(shown.front().find("The cable keeps the size " + kept +
                                   " of the shape Flat its solid was built at until you choose another"),
                std::string::npos)
          << shown.front();
      EXPECT_EQ(run("(get-cable-var :shape-uid)"), "\"Flat\"");
      EXPECT_EQ(field("cable_dia_vals"), q(kept));
      // Cancel leaves the cable as it was.
      runtime().feed("cancel");
      EXPECT_EQ(run("(stored-data " + q(name) + ")"), stored);

      // The size the message asks for, typed, built and OKed: the flat cable.
      host::message_log().clear();
      runtime().feed("rigid_cable :cable_part " + q(name));
      host::message_log().clear();
      runtime().feed(":cable_dia_vals \"10 2\" :build_cbl complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(list (stored-prop " + q(name) + " :shape-uid) (stored-prop " + q(name) +
                    " :current-shape-params) (flat-volume-p " + q(name) + " 10 2))"),
                "(\"Flat\" (:WIDTH 10 :HEIGHT 2 :MIN_STR_DIST 15) T)");
      expect_opens_in_silence(name);
      runtime().reset();
      host::message_log().clear();
    }
  }
  step("(kro-set-default-shape \"Round\" 1)");
}

struct StoredCatalogValue {
  const char* build;    // typed after the points when the cable is built
  const char* form;     // a form that stores the value with the cable NAME
  const char* message;  // the message opening it shows ("" for none)
  const char* key;      // the key OK stores
  const char* stored;   // what OK stores for it, printed
};

// Every key of the record that names a catalog entry, with a value the
// catalogs of the cable's shape and size hold (opens in silence) and one
// they do not (named at opening and replaced by a new cable's value; OK
// builds what the dialog holds and the cable opens again in silence).
const StoredCatalogValue kCatalogValues[] = {
    {"", "(set-prop NAME :conn1 \"XYZ-1\")",
     "The cable's stored connector 1 is refused and not applied: \"XYZ-1\" is not in the connector catalog of the "
     "shape Round. The cable takes no connector until you choose another: build the cable to keep it.",
     ":conn1", "\"0000-0000\""},
    {"", "(set-prop NAME :conn2 \"XYZ-1\")",
     "The cable's stored connector 2 is refused and not applied: \"XYZ-1\" is not in the connector catalog of the "
     "shape Round.",
     ":conn2", "\"0000-0000\""},
    // A connector of another size: the size changed after the build.
    {":cable_dia_vals \"8\"", "(set-prop NAME :conn2 \"plug\")",
     "The cable's stored connector 2 is refused and not applied: \"plug\" is not in the connector catalog of the "
     "shape Round for the size 8.",
     ":conn2", "\"0000-0000\""},
    {":conn2 \"plug\"", "t", "", ":conn2", "\"plug\""},
    // Replaced by the connector the solid was built with (its stamp names
    // it): the path is not named as changed.
    {":conn1 \"plug\" :conn2 \"plug\"", "(set-prop NAME :conn1 \"XYZ-1\")",
     "The cable's stored connector 1 is refused and not applied: \"XYZ-1\" is not in the connector catalog of the "
     "shape Round. The cable takes \"plug\"",
     ":conn1", "\"plug\""},
    {":conn1 \"plug\" :conn2 \"plug\"", "(set-prop NAME :conn2 \"XYZ-1\")",
     "The cable's stored connector 2 is refused and not applied: \"XYZ-1\" is not in the connector catalog of the "
     "shape Round. The cable takes \"plug\"",
     ":conn2", "\"plug\""},
    {"", "(set-prop NAME :cable_material \"NoSuchMaterial\")",
     "The cable's stored material is refused and not applied: \"NoSuchMaterial\" is not a material of the shape "
     "Round. The cable takes no material until you choose another: build the cable to keep it.",
     ":cable_material", "\"\""},
    {"", "(set-prop NAME :cable_material \"Silicone\")", "", ":cable_material", "\"Silicone\""},
};

TEST_F(StoredCatalogValues, AStoredCatalogValueTheCatalogDoesNotHoldIsNamedAndReplaced) {
  int n = 0;
  for (const StoredCatalogValue& c : kCatalogValues) {
    SCOPED_TRACE(std::string(c.build) + " " + c.form);
    std::string name = "/c" + std::to_string(n++);
    build_typed(name, kTypedL, c.build);
    std::string form = c.form;
    for (std::size_t at = form.find("NAME"); at != std::string::npos; at = form.find("NAME"))
      form.replace(at, 4, q(name));
    step(form);
    std::string volume = run("(volume " + q(name) + ")");

    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    std::vector<std::string> shown = errors();
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(shown.empty()) << shown.front();
      runtime().feed("cancel");
    } else {
      ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
      EXPECT_EQ(shown.front().rfind(c.message, 0), 0u) << shown.front();
      host::message_log().clear();
      // OK builds what the dialog holds.
      runtime().feed("complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
    }
    EXPECT_EQ(run("(stored-prop " + q(name) + " " + c.key + ")"), c.stored);
    expect_opens_in_silence(name);
    runtime().reset();
    host::message_log().clear();
  }
}

// A material only another shape lists: a flat cable stored with the round
// cable's "PVC" is named at opening and built without it.
TEST_F(StoredCatalogValues, AMaterialOfAnotherShapeIsNamed) {
  step("(kro-set-default-shape \"Flat\" 0)");
  build_typed("/flat");
  step("(set-prop \"/flat\" :cable_material \"PVC\")");
  runtime().feed("rigid_cable :cable_part \"/flat\"");
  ASSERT_TRUE(running());
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable's stored material is refused and not applied: \"PVC\" is not "
                                               "a material of the shape Flat. The cable takes no material until you "
                                               "choose another: build the cable to keep it."});
  host::message_log().clear();
  runtime().feed("complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(stored-prop \"/flat\" :cable_material)"), "NIL");
  expect_opens_in_silence("/flat");
  step("(kro-set-default-shape \"Round\" 1)");
}

// A connector or material the catalogs do not hold, reaching the build (a
// caller's write into the running dialog, the build's arguments): Build and
// OK refuse it naming the field and the value, and leave the model as it
// was; a connector typed for a size the catalog does not offer it for is
// refused at once in the same words.
TEST_F(StoredCatalogValues, TheBuildNamesTheFieldAndTheValueItRefuses) {
  struct Case {
    const char* write;    // a caller's write into the running dialog's cable
    const char* said;     // what Build and OK say
    const char* advised;  // the advice typed as it reads: the cable then builds
  } cases[] = {
      {"(set-cable-var :conn1 \"XYZ-1\")",
       "The cable cannot be built: its connector 1 \"XYZ-1\" is not in the connector catalog of the shape Round. "
       "Choose a connector of the catalog in Conn. 1, or none.",
       ":conn1 none"},
      {"(set-cable-var :conn2 \"XYZ-1\")",
       "The cable cannot be built: its connector 2 \"XYZ-1\" is not in the connector catalog of the shape Round. "
       "Choose a connector of the catalog in Conn. 2, or none.",
       ":conn2 none"},
      {"(set-cable-var :cable_material \"NoSuchMaterial\")",
       "The cable cannot be built: its material \"NoSuchMaterial\" is not a material of the shape Round. Choose one "
       "of the shape's materials in Cable Mat'l, or \"\" for none.",
       ":cable_material \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    root_current();
    std::string digest = run("(host-model-digest)");
    runtime().feed("rigid_cable \"/b\" 0,0,0 200,0,0 200,200,0");
    step(c.write);
    host::message_log().clear();
    runtime().feed(":build_cbl");
    EXPECT_EQ(errors(), std::vector<std::string>{c.said});
    host::message_log().clear();
    runtime().feed("complete");
    EXPECT_TRUE(running());
    EXPECT_EQ(errors(), std::vector<std::string>{c.said});
    runtime().feed("cancel");
    EXPECT_EQ(run("(host-model-digest)"), digest);
    runtime().reset();
    host::message_log().clear();
    // The advice followed as it reads is taken, and OK builds.
    runtime().feed("rigid_cable \"/b\" 0,0,0 200,0,0 200,200,0");
    step(c.write);
    runtime().feed(std::string(c.advised) + " complete");
    EXPECT_FALSE(running());
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(run("(round-volume-p \"/b\" 6 200)"), "T");
    runtime().reset();
    step("(delete_3d (host-pathname-to-obj \"/b\"))");
    host::message_log().clear();
  }

  // Typed: a connector the catalog offers for another size.
  runtime().feed("rigid_cable \"/t\" 0,0,0 200,0,0 200,200,0 :cable_dia_vals \"8\" :conn1 \"plug\"");
  EXPECT_EQ(errors(), std::vector<std::string>{"The connector \"plug\" is not in the connector catalog of the shape "
                                               "Round for the size 8: choose a connector of the catalog, or none"});
  EXPECT_EQ(run("(get-cable-var :conn1)"), "\"0000-0000\"");
  runtime().feed("cancel");
  runtime().reset();

  // The build's arguments.
  step("(defparameter *wire* (lay-out '((0 0 0) (200 0 0) (200 200 0))))");
  host::message_log().clear();
  std::string digest = run("(host-model-digest)");
  EXPECT_EQ(run("(kro-build-rigid-cable \"/a\" :wire-feedback *wire* :conn1-data '(:name \"plug\") "
                ":shape-params '(:uid \"Round\" :params (:diameter 8 :min_str_dist 40)))"),
            "NIL");
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable cannot be built: its connector 1 \"plug\" is not in the "
                                               "connector catalog of the shape Round for the size 8. Choose a "
                                               "connector of the catalog in Conn. 1, or none."});
  EXPECT_EQ(run("(host-model-digest)"), digest);
}

// Where only catalog values are taken, a stored size off the catalog's rows
// is refused as a typed one is, and the cable keeps a size of its own shape.
TEST_F(StoredCatalogValues, OnlyCatalogSizesAreTakenWhereOnlyCatalogValuesAre) {
  // Built at 7 mm while any size was taken.
  build_typed("/r", kTypedL, ":cable_dia_vals \"7\"");
  ASSERT_EQ(run("(round-volume-p \"/r\" 7 200)"), "T");
  step("(setq *kro-only-use-table-values* t)");
  runtime().feed("rigid_cable :cable_part \"/r\"");
  ASSERT_TRUE(running());
  EXPECT_EQ(errors(), std::vector<std::string>{"The cable's stored size of the shape Round is refused and not applied. "
                                               "The values are outside the catalog's range. The cable keeps the size 6 "
                                               "of the shape Round until you choose another: Build or OK builds it."});
  host::message_log().clear();
  runtime().feed(":cable_dia_vals \"8\" :build_cbl complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(list (stored-prop \"/r\" :current-shape-params) (round-volume-p \"/r\" 8 200))"),
            "((:DIAMETER 8 :MIN_STR_DIST 40) T)");
  expect_opens_in_silence("/r");
  step("(setq *kro-only-use-table-values* nil)");
}

}  // namespace
