// Stored cables whose data the checks refuse, opened in the main dialog by
// typed input. A refused size (0, 0.0005 mm as an earlier release stored it,
// an older record's "abc") is named and not applied: the cable opens with its
// points and the rest of its data, keeps a size the modeler can draw, and is
// mended by choosing a size and building; until then the stored cable stays
// as it was. Data that cannot be read at all refuse the part in words, and
// the dialog goes on with what was being entered.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
(in-package "LUMO-CABLES")
(defun stored-data (name) (get-kro-cable-attr (host-pathname-to-obj name) :xform nil))
(defun store-props (name props)
  (host-add-item-attribute-values name "rigid_cable-data" (list :prop_list props) :attachment :contents))
(defun store-size (name params)
  (let ((pl (copy-list (getf (stored-data name) :prop_list))))
    (setf (getf pl :current-shape-params) params)
    (store-props name pl)))
(defun without-shape (name)
  (let ((pl (copy-list (getf (stored-data name) :prop_list)))) (remf pl :shape-uid) (store-props name pl)))
(defun with-shape (name uid)
  (let ((pl (copy-list (getf (stored-data name) :prop_list)))) (setf (getf pl :shape-uid) uid) (store-props name pl)))
(defun far-point (name)
  (host-add-item-attribute-values name "rigid_cable-data"
    (list :points '((0 0.0 0.0 0.0 30 nil 0 0 0 nil nil :line) (0 2000000.0 0.0 0.0 30 nil 0 0 0 nil nil :line)))
    :attachment :contents))
;; The record with props alone, without the stamp of its build: as an
;; earlier release stored it.
(defun store-early (name props)
  (host-attach-item-attribute (host-pathname-to-obj name) "rigid_cable-data" :attachment :contents
                              :values (list :prop_list props :points (getf (stored-data name) :points))))
(defun points-now () (mapcar (lambda (r) (xyz (car r))) (create-points-rad-list)))
(defun part-now () (let ((p (get-kro-cable-var-part))) (and p (host-inq-obj-pathname p))))
;; A round cable of diameter d along an L of two legs of length leg bent at
;; radius 30: its volume is the section's area times the path's length.
(defun round-volume-p (name d leg)
  (let ((len (+ (* 2 (- leg 30)) (* 15 pi))))
    (< (abs (- (host-inq-part-volume (host-pathname-to-obj name)) (* pi (/ (* d d) 4) len))) 1d-3)))
)LISP";

constexpr const char* kStoredPath = "((0.0 0.0 0.0) (200.0 0.0 0.0) (200.0 200.0 0.0))";
constexpr const char* kTypedPath = "((0.0 0.0 0.0) (100.0 0.0 0.0) (100.0 100.0 0.0))";

// A form with NAME standing for the cable's name.
using test::with_name;

class StoredCable : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(kHelpers); }
  void TearDown() override { runtime().reset(); }
  // What a field of the running dialog shows, printed ("" for no value).
  // A cable of size 6 built through the dialog along the stored path, with
  // the root the current part before and after (a build makes its cable
  // current, and the dialog opens the current cable).
  // Every message a person reads: no function's name, no unfilled directive.
  static void expect_words(const std::vector<std::string>& shown) {
    for (const std::string& text : shown) {
      EXPECT_EQ(text.find("~"), std::string::npos) << text;
      EXPECT_EQ(text.find("kro-"), std::string::npos) << text;
      EXPECT_EQ(text.find("KRO-"), std::string::npos) << text;
      EXPECT_EQ(text.find("Exception"), std::string::npos) << text;
    }
  }
  // Opening a cable of a refused size shows one message naming the
  // refusal and the size kept (6 of the shape Round), and loads its points;
  // taken in the part field, the cable held before is named as it goes
  // (taking: what is said of it, "" nothing).
  static void expect_opened_without_size(const std::string& name, const std::string& shape, const char* reason,
                                         const std::string& taking = "") {
    ASSERT_TRUE(running());
    std::vector<std::string> shown = errors();
    EXPECT_EQ(test::taking_said(shown), taking);
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
    EXPECT_EQ(shown.front().rfind("The cable's stored size of the shape " + shape + " is refused and not applied. ", 0),
              0u)
        << shown.front();
    EXPECT_NE(shown.front().find(reason), std::string::npos) << shown.front();
    // The size its solid was built at, where the build's stamp names it.
    EXPECT_NE(shown.front().find("The cable keeps the size 6 of the shape Round "), std::string::npos) << shown.front();
    EXPECT_NE(shown.front().find("until you choose another: Build or OK builds it."), std::string::npos)
        << shown.front();
    expect_words(shown);
    EXPECT_EQ(run("(list (part-now) (points-now) (get-cable-var :shape-uid) (get-cable-var :current-shape-params))"),
              "(\"" + name + "\" " + kStoredPath + " \"Round\" (:DIAMETER 6 :MIN_STR_DIST 30))");
    EXPECT_EQ(field("cable_dia_vals"), "\"6\"");
  }
};

struct RefusedSize {
  const char* damage;  // a form that stores the refused size with the cable NAME
  const char* shape;   // the shape the refusal names
  const char* reason;  // part of the reason it gives
};

// Each refused size, opened from the part field while a new cable is being
// entered: cancel leaves the stored cable; OK builds the size kept in its
// place and stores it, and the cable opens again without a word at that
// size.
TEST_F(StoredCable, ARefusedStoredSizeOpensWithoutItAndIsMended) {
  const RefusedSize cases[] = {
      {"(store-size NAME '(:diameter 0 :min_str_dist 30))", "Round", "its \"Diameter\" is 0"},
      {"(store-size NAME '(:diameter 0.0005d0 :min_str_dist 30))", "Round", "0.0005 mm"},
      {"(store-early NAME '(:cable_dia \"abc\" :bend_rad 30))", "Rigid-Cable-Diameters",
       "A cable's size must be a number: its stored size is \"abc\"."},
  };
  int n = 0;
  for (const RefusedSize& c : cases) {
    SCOPED_TRACE(c.damage);
    std::string name = "/s" + std::to_string(n), typed = "/n" + std::to_string(n++);
    build_typed(name);
    step(with_name(c.damage, name));
    std::string stored = run("(stored-data \"" + name + "\")"), digest = run("(host-model-digest)");

    runtime().feed("rigid_cable \"" + typed + "\" 0,0,0 100,0,0 100,100,0 :cable_part \"" + name + "\"");
    expect_opened_without_size(name, c.shape, c.reason, test::new_cable_dropped(typed, 3));
    runtime().feed("cancel");
    EXPECT_FALSE(running());
    EXPECT_EQ(run("(stored-data \"" + name + "\")"), stored);
    EXPECT_EQ(run("(host-model-digest)"), digest);

    host::message_log().clear();
    runtime().feed("rigid_cable \"" + typed + "\" 0,0,0 100,0,0 100,100,0 :cable_part \"" + name + "\"");
    expect_opened_without_size(name, c.shape, c.reason, test::new_cable_dropped(typed, 3));
    host::message_log().clear();
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();

    runtime().feed("rigid_cable :cable_part \"" + name + "\"");
    ASSERT_TRUE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(field("cable_dia_vals"), "\"6\"");
    EXPECT_EQ(run("(list (points-now) (get-cable-var :current-shape-params) (round-volume-p \"" + name + "\" 6 200))"),
              std::string("(") + kStoredPath + " (:DIAMETER 6 :MIN_STR_DIST 30) T)");
    runtime().feed("cancel");
    host::message_log().clear();
  }
}

// The current part of a refused size opens when the dialog starts, and so
// does Modify Cable of the structure browser; mended, it opens at its size.
TEST_F(StoredCable, ACurrentCableOfARefusedSizeOpensWhenTheDialogStarts) {
  build_typed("/L2");
  step("(store-size \"/L2\" '(:diameter 0 :min_str_dist 30))");
  std::string stored = run("(stored-data \"/L2\")");
  step("(modeler:choose-popup-entry \"parcel-gbrowser\" \"/L2\" \"Modify Cable\")");
  expect_opened_without_size("/L2", "Round", "its \"Diameter\" is 0");
  runtime().feed("cancel");
  EXPECT_EQ(run("(stored-data \"/L2\")"), stored);

  host::message_log().clear();
  step("(elan::current_part (host-pathname-to-obj \"/L2\"))");
  runtime().feed("rigid_cable");
  expect_opened_without_size("/L2", "Round", "its \"Diameter\" is 0");
  host::message_log().clear();
  runtime().feed(":cable_dia_vals \"8\" complete");
  EXPECT_FALSE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  runtime().feed("rigid_cable");
  ASSERT_TRUE(running());
  EXPECT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(run("(list (part-now) (points-now) (round-volume-p \"/L2\" 8 200))"),
            std::string("(\"/L2\" ") + kStoredPath + " T)");
  runtime().feed("cancel");
}

struct Unreadable {
  const char* damage;   // a form that damages the data of the cable NAME
  const char* refusal;  // the cable part check's answer
};

// Stored data that cannot be read at all: the part is refused in words, the
// new cable being entered keeps its name and points and is built; with such
// a part current the dialog starts without it and says why; Modify Cable of
// the structure browser refuses it as the part field does. (A record that
// names no shape of a cable whose build stamped it takes the stamp's shape:
// built_values_test.)
TEST_F(StoredCable, UnreadableStoredDataRefuseThePartAndTheDialogGoesOn) {
  const Unreadable cases[] = {
      {"(progn (without-shape NAME) (store-early NAME (getf (stored-data NAME) :prop_list)))",
       "The cable cannot be edited: its stored data name no shape."},
      {"(with-shape NAME \"Gone\")", "The cable cannot be edited: its shape Gone is not registered."},
      {"(store-props NAME 5)", "The cable cannot be opened: its stored data cannot be read."},
      {"(far-point NAME)",
       "The cable cannot be opened: its stored points cannot be taken: the coordinate 2000000 lies outside the "
       "modeler's working extent (the modeler works within 1000000 mm of the origin)."},
  };
  int n = 0;
  for (const Unreadable& c : cases) {
    SCOPED_TRACE(c.damage);
    std::string name = "/u" + std::to_string(n), typed = "/t" + std::to_string(n++);
    build_typed(name);
    step(with_name(c.damage, name));
    std::string stored = run("(stored-data \"" + name + "\")");

    runtime().feed("rigid_cable \"" + typed + "\" 0,0,0 100,0,0 100,100,0 :cable_part \"" + name + "\"");
    ASSERT_TRUE(running());
    EXPECT_EQ(errors(), std::vector<std::string>{c.refusal});
    EXPECT_EQ(field("cable_part"), "\"" + typed + "\"");
    EXPECT_EQ(run("(points-now)"), kTypedPath);
    host::message_log().clear();
    runtime().feed("complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(round-volume-p \"" + typed + "\" 6 100)"), "T");
    EXPECT_EQ(run("(stored-data \"" + name + "\")"), stored);

    step("(elan::current_part (host-pathname-to-obj \"" + name + "\"))");
    runtime().feed("rigid_cable");
    ASSERT_TRUE(running());
    EXPECT_EQ(errors(),
              std::vector<std::string>{std::string(c.refusal) + " The dialog starts without the current part."});
    EXPECT_EQ(field("cable_part"), "\"\"");
    host::message_log().clear();
    runtime().feed("\"" + typed + "b\" 0,0,0 100,0,0 100,100,0 complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(round-volume-p \"" + typed + "b\" 6 100)"), "T");
    step("(elan::current_part (host-pathname-to-obj \"/\"))");

    // Modify Cable of the structure browser: the same refusal, and the
    // dialog asks for a part.
    host::message_log().clear();
    step("(modeler:choose-popup-entry \"parcel-gbrowser\" \"" + name + "\" \"Modify Cable\")");
    ASSERT_TRUE(running());
    EXPECT_EQ(errors(), std::vector<std::string>{c.refusal});
    EXPECT_EQ(field("cable_part"), "\"\"");
    runtime().feed("cancel");
    EXPECT_EQ(run("(stored-data \"" + name + "\")"), stored);
    host::message_log().clear();
  }
}

}  // namespace
