// A stored row's bend radius that the bend radius field would refuse is
// named and replaced alone: the row takes the cable's radius (none for a
// shape without bend radii), the cable opens due for a build, OK builds it,
// and the cable then opens without a word. At every kind of site: a shape
// with and without bend radii, round and flat.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

std::string q(const std::string& s) { return "\"" + s + "\""; }

class StoredRowRadius : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kStoredRecordHelpers) + test::kShapesWithoutBendRadii).c_str()); }
  void TearDown() override { runtime().reset(); }
};

struct Site {
  const char* shape;      // the default shape
  int row;                // its default size row
  const char* path;       // the points typed
  const char* taken;      // what a refused row radius is replaced by, in words
  const char* row_radii;  // what the build stores for the rows' radii
};

const Site kSites[] = {
    {"Round", 1, "0,0,0 200,0,0 200,200,0", "30 mm", "(30 30 30)"},  // round, with bend radii
    {"Flat", 0, "0,0,0 200,0,0 200,200,0", "10 mm", "(10 10 10)"},   // flat, with bend radii
    {"Plain", 0, "0,0,0 200,0,0", "no bend radius", "(NIL NIL)"},    // round, without bend radii
    {"Strip", 0, "0,0,0 200,0,0", "no bend radius", "(NIL NIL)"},    // flat, without bend radii
};

struct Damage {
  const char* value;  // stored as point 2's radius
  const char* why;    // the cause named
};

// Every fault of a bend radius, each a value a damaged file may hold (the
// model refuses to keep one that is not finite).
const Damage kDamages[] = {
    {"-7", "-7 mm is below 0"},
    {"ext:double-float-negative-infinity", "-infinity mm is below 0"},
    {"1d-6", "1e-6 mm is tighter than the narrowest section a cable is drawn with"},
    {"2000000", "2000000 mm reaches beyond the modeler's working extent"},
    {"ext:double-float-positive-infinity", "infinity mm reaches beyond the modeler's working extent"},
    {"(si:nan)", "NaN mm is not a number"},
    {"\"thirty\"", "\"thirty\" is not a number"},
    {"'(30)", "it is not a number"},
    {":x", "it is not a number"},
};

// Build, damage point 2's radius, open: one message naming the point and
// the value, the rest of the cable as stored, due for a build. OK builds it
// as first built; opened again, not a word.
TEST_F(StoredRowRadius, ARefusedRowRadiusIsReplacedAloneAndTheCableOpens) {
  int n = 0;
  for (const Site& site : kSites) {
    for (const Damage& d : kDamages) {
      SCOPED_TRACE(std::string(site.shape) + " " + d.value);
      std::string name = "/r" + std::to_string(n++);
      runtime().reset();
      step("(kro-set-default-shape " + q(site.shape) + " " + std::to_string(site.row) + ")");
      root_current();
      runtime().feed("rigid_cable " + q(name) + " " + site.path + " complete");
      ASSERT_FALSE(running());
      ASSERT_TRUE(errors().empty()) << errors().front();
      std::string record = run("(stored-data " + q(name) + ")");
      std::string volume = run("(volume " + q(name) + ")");
      // A number that is not finite is no value the model keeps: writing it
      // into the record is refused in words, and the record stays as built.
      if (std::string planted = run("(set-cell " + q(name) + " 1 4 " + d.value + ")"); planted.rfind("ERROR", 0) == 0) {
        EXPECT_NE(planted.find("not finite"), std::string::npos) << planted;
        EXPECT_EQ(run("(stored-data " + q(name) + ")"), record);
        continue;
      }
      std::string damaged = run("(stored-data " + q(name) + ")");
      root_current();
      host::message_log().clear();

      runtime().feed("rigid_cable :cable_part " + q(name));
      ASSERT_TRUE(running());
      EXPECT_EQ(errors(), std::vector<std::string>{"The cable's stored bend radius of point 2 is refused and not "
                                                   "applied: " +
                                                   std::string(d.why) + ". The cable takes " + site.taken +
                                                   " until you choose another: build the cable to keep it."});
      EXPECT_EQ(run("(get-cable-var :need_build)"), "T");
      // Opening stores nothing.
      EXPECT_EQ(run("(stored-data " + q(name) + ")"), damaged);
      host::message_log().clear();
      runtime().feed("complete");
      ASSERT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(row-radii " + q(name) + ")"), site.row_radii);
      EXPECT_EQ(run("(stored-data " + q(name) + ")"), record);
      EXPECT_EQ(run("(< (abs (- (volume " + q(name) + ") " + volume + ")) (* 1d-9 " + volume + "))"), "T");

      open_quietly(name);
      runtime().feed("complete");
      EXPECT_FALSE(running());
      EXPECT_TRUE(errors().empty()) << errors().front();
      EXPECT_EQ(run("(stored-data " + q(name) + ")"), record);
      host::message_log().clear();
    }
  }
}

}  // namespace
