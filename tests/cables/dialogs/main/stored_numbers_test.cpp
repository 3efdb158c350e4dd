// The values a stored cable record is opened with are named as a person
// types them: a length in the user's unit with its unit (the refused value
// and the one the cable takes alike), an angle in the user's angle unit, a
// colour as its red, green and blue, an integer beyond a double with its
// exponent, a list by its kind. After each message the cable is built with
// what it took, and OK stores that.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
;; set-prop that writes the points back along with the properties.
(defun set-prop (name key value)
  (let ((pl (copy-list (getf (stored-data name) :prop_list))))
    (setf (getf pl key) value)
    (store-record name (list :prop_list pl :points (getf (stored-data name) :points)))))
)LISP";

class StoredNumbers : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
  static std::string q(const std::string& s) { return "\"" + s + "\""; }
};

const char* const kRadius = "The cable's stored bend radius is refused and not applied: ";
const char* const kTakesMm = ". The cable takes 30 mm until you choose another: build the cable to keep it.";
const char* const kTakesIn = ". The cable takes 1.1811023622 in until you choose another: build the cable to keep it.";

using test::with_name;

TEST_F(StoredNumbers, EveryStoredValueIsNamedAsTyped) {
  const std::string radius = kRadius, mm = kTakesMm, in = kTakesIn;
  const std::string colour = "The cable's stored cable colour is refused and not applied: ";
  const std::string takes_grey = ". The cable takes 204,204,204 until you choose another: build the cable to keep it.";
  struct Row {
    std::string units, form, told, key, stored;
    std::string next = "complete";  // the person's next step: OK, or build then OK
  };
  const std::vector<Row> rows = {
      {":inch", "(set-prop NAME :bend_rad \"abc\")", radius + "\"abc\" is not a number" + in, ":bend_rad", "30"},
      {":inch", "(set-prop NAME :bend_rad 2000000)",
       radius + "78740.157480315 in reaches beyond the modeler's working extent" + in, ":bend_rad", "30"},
      {":mm", "(set-prop NAME :bend_rad (expt 10 400))",
       radius + "1e400 mm reaches beyond the modeler's working extent" + mm, ":bend_rad", "30"},
      {":mm", "(set-prop NAME :bend_rad 1d300)", radius + "1e300 mm reaches beyond the modeler's working extent" + mm,
       ":bend_rad", "30"},
      {":mm", "(set-prop NAME :bend_rad -1)", radius + "-1 mm is below 0" + mm, ":bend_rad", "30"},
      {":mm", "(set-prop NAME :bend_rad 1d-300)",
       radius + "1e-300 mm is tighter than the narrowest section a cable is drawn with" + mm, ":bend_rad", "30"},
      {":mm", "(set-prop NAME :bend_rad 0.0005d0)",
       radius + "0.0005 mm is tighter than the narrowest section a cable is drawn with" + mm, ":bend_rad", "30"},
      {":mm", "(set-prop NAME :cable_col 255.0)", colour + "255.0 is not a colour" + takes_grey, ":cable_col",
       "13421772"},
      {":mm", "(set-prop NAME :cable_col (expt 10 400))", colour + "1e400 is not a colour" + takes_grey, ":cable_col",
       "13421772"},
      {":mm", "(set-prop NAME :cable_col (expt 2 70))", colour + "1.18059162071741e21 is not a colour" + takes_grey,
       ":cable_col", "13421772"},
      {":mm", "(set-prop NAME :shape_rot 1745329.2519943295d0)",
       "The cable's stored angle of the profile is refused and not applied: 100000000 deg is beyond what a cable "
       "keeps. The cable "
       "takes 0 deg until you choose another: build the cable to keep it.",
       ":shape_rot", "0"},
      {":mm :angle :rad", "(set-prop NAME :conn1_rot 1d7)",
       "The cable's stored angle of connector 1 is refused and not applied: 10000000 rad is beyond what a cable keeps. "
       "The cable "
       "takes 0 rad until you choose another: build the cable to keep it.",
       ":conn1_rot", "0"},
      {":mm", "(legacy NAME '(1 2))",
       "The cable's stored size of the shape Rigid-Cable-Diameters is refused and not applied. A cable's size must "
       "be a number: its stored size cannot be read. The cable keeps the size 6 of the shape Round until you choose "
       "another: Build or OK builds it.",
       ":cable_dia", "\"6\"", ":build_cbl complete"},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.form);
    const std::string name = "/n" + std::to_string(n++);
    build_typed(name);
    step(with_name(r.form, name));
    step("(host-set-user-units :length " + r.units + ")");
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    EXPECT_TRUE(running());
    EXPECT_EQ(errors(), std::vector<std::string>{r.told});
    // The next step: OK (after a build for a refused size) builds with what
    // was taken, and stores it.
    host::message_log().clear();
    runtime().feed(r.next);
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(stored-prop " + q(name) + " " + r.key + ")"), r.stored);
    step("(host-set-user-units :length :mm :angle :deg)");
    runtime().reset();
  }
}

// Values of several kinds refused in one record are named in one message,
// each with what the cable takes in the session's units, and the advice to
// build is said once, closing it: after the cable's values and after its
// rows alike. Build, OK: what was taken is stored, and the cable opens
// again in silence.
TEST_F(StoredNumbers, SeveralRefusedValuesAreToldToBuildOnce) {
  struct Case {
    std::string units, damage, told;
  };
  const std::string radius = "The cable's stored bend radius is refused and not applied: ";
  const std::string conn2 =
      "The cable's stored connector 2 is refused and not applied: \"XYZ-1\" is not in the connector catalog of the "
      "shape Round. The cable takes no connector until you choose another. ";
  const std::string profile = "The cable's stored angle of the profile is refused and not applied: ";
  const std::vector<Case> cases = {
      {":length :mm :angle :deg",
       "(set-prop NAME :bend_rad -1) (set-prop NAME :conn2 \"XYZ-1\") (set-prop NAME :shape_rot 1745329.2519943295d0)",
       radius + "-1 mm is below 0. The cable takes 30 mm until you choose another. " + conn2 + profile +
           "100000000 deg is beyond what a cable keeps. The cable takes 0 deg until you choose another: build the "
           "cable to keep "
           "them."},
      {":length :inch :angle :rad",
       "(set-prop NAME :bend_rad -25.4d0) (set-prop NAME :conn2 \"XYZ-1\") (set-prop NAME :shape_rot 1d7)",
       radius + "-1 in is below 0. The cable takes 1.1811023622 in until you choose another. " + conn2 + profile +
           "10000000 rad is beyond what a cable keeps. The cable takes 0 rad until you choose another: build the cable "
           "to keep "
           "them."},
      // A row's measure made anew after the cable's values: the advice
      // closes the rows' part.
      {":length :mm :angle :deg", "(set-prop NAME :cable_col 255.0) (set-cell NAME 1 6 \"abc\")",
       "The cable's stored cable colour is refused and not applied: 255.0 is not a colour. The cable takes "
       "204,204,204 until you choose another. The cable's stored straight length of point 2 is refused and not "
       "applied: \"abc\" is not a number. The cable measures it anew along its path: build the cable to keep them."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    const std::string name = "/several" + std::to_string(n++);
    build_typed(name);
    step(with_name("(progn " + c.damage + ")", name));
    step("(host-set-user-units " + c.units + ")");
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part " + q(name));
    ASSERT_TRUE(running());
    EXPECT_EQ(errors(), std::vector<std::string>{c.told});
    host::message_log().clear();
    runtime().feed(":build_cbl complete");
    EXPECT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    opens_and_oks_quietly(name, "(stored-data " + q(name) + ")");
    step("(host-set-user-units :length :mm :angle :deg)");
    runtime().reset();
    host::message_log().clear();
  }
}

}  // namespace
