// A stored value the cable's length is measured with (the bend radius, a
// row's radius, the length mode, a connector) that is refused and replaced,
// or missing and completed, changes the length the points measure, and not
// the points: opening names the value alone, in one message with one advice
// to build, never the stored length as well. OK builds what the dialog
// holds, and the cable opens again without a word. A record whose values
// all read but whose stored length was changed is still told so. At every
// kind of site: round and flat with bend radii, a corner bent at its own
// radius, and a shape without bend radii (with connectors); in mm and inch.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;
using test::with_name;

// The round shape without bend radii gets the sample plug, so that its
// connectors and length mode count a length too.
constexpr const char* kPlainConnectors = R"LISP(
(kro-register-connectors "Plain" :dir "parts" :title "Plain cable connectors"
  :columns '(:con_num :part_num :part_desc :cable_dia :pref :strip_len :tip_dist :min_str :ref_plane_offset)
  :columnnames '("No." "Part #" "Description" "Cable dia." "Pref." "Strip length" "Tip dist." "Min. straight"
                 "Ref. plane")
  :displaycolumns '(:part_num :part_desc :cable_dia :pref) :applycolumns '(:part_num)
  :types '(:number :string :string :length :string :length :length :length :length)
  :units '(nil nil nil :mm nil :mm :mm :mm :mm)
  :contents '((1 "plug" "Plug, straight" 6 "A" 8 3 12 5)) :filter '((:equal :cable_dia :diameter)))
)LISP";

std::string q(const std::string& s) { return "\"" + s + "\""; }

enum SiteBit : unsigned { kRound = 1, kBent = 2, kFlat = 4, kPlain = 8, kAll = 15 };

struct Site {
  SiteBit bit;
  const char* shape;  // the default shape, and its size row
  int row;
  const char* typed;        // the points and values typed
  const char* midrun = "";  // a form run in the dialog before OK
};

// Built in physical length mode with a plug where the shape has one, so
// that the length mode and the connector each count a length.
const Site kSites[] = {
    {kRound, "Round", 1, "0,0,0 200,0,0 200,200,0 :bend_rad 45 :conn1 \"plug\" :length_mode"},
    {kBent, "Round", 1, "0,0,0 200,0,0 200,200,0",
     "(progn (set-cable-var :multi-bend t) (kro-write-to-ltab 1 :rad 45))"},
    {kFlat, "Flat", 0, "0,0,0 200,0,0 200,200,0 :bend_rad 20"},
    {kPlain, "Plain", 0, "0,0,0 200,0,0 :conn1 \"plug\" :length_mode"},
};

struct Damage {
  const char* form;    // changes the record of NAME
  unsigned sites;      // the sites it is tried at (where the value counts a length)
  const char* opens;   // the one message opens with it
  const char* closes;  // ... and closes with it
};

const char* const kKeepIt = "until you choose another: build the cable to keep it.";
const char* const kChanged = "the cable was changed after it was built. Build or OK builds it along its points";

const Damage kDamages[] = {
    {"(set-prop NAME :bend_rad -1)", kRound | kFlat | kPlain,
     "The cable's stored bend radius is refused and not applied: ", kKeepIt},
    {"(set-cell NAME 1 4 -7)", kBent,
     "The cable's stored bend radius of point 2 is refused and not applied: ", kKeepIt},
    {"(set-prop NAME :length_mode :sideways)", kRound | kPlain,
     "The cable's stored length mode is refused and not applied: ", kKeepIt},
    {"(set-prop NAME :conn1 \"XYZ-1\")", kRound | kPlain,
     "The cable's stored connector 1 is refused and not applied: ", kKeepIt},
    // Several: one message, the advice said once for them all.
    {"(progn (set-prop NAME :bend_rad -1) (set-prop NAME :conn1 \"XYZ-1\") (set-prop NAME :length_mode 5))",
     kRound | kPlain, "The cable's stored bend radius is refused and not applied: ",
     "until you choose another: build the cable to keep them."},
    // The values all read, the stored length alone changed: that is told.
    {"(set-prop NAME :tot_length 500)", kAll, "The cable's stored length ", kChanged},
    // A record without a mode (an early release's) counts the electrical
    // length: the physical length stored with it is not that.
    {"(drop-prop NAME :length_mode)", kRound | kPlain, "The cable's stored length ", kChanged},
};

class StoredLengthValues : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    load((std::string(test::kStoredRecordHelpers) + test::kShapesWithoutBendRadii + kPlainConnectors).c_str());
  }
  static void open_damaged(const Site& site, const Damage& d, const char* units, const std::string& name);
  void TearDown() override {
    step("(host-set-user-units :length :mm)");
    step("(kro-set-default-shape \"Round\" 1)");
    runtime().reset();
  }
};

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::size_t count(const std::string& s, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

// Built at the site, damaged, opened in units: the one message; OK builds
// what the dialog holds; opened again, not a word.
void StoredLengthValues::open_damaged(const Site& site, const Damage& d, const char* units, const std::string& name) {
  runtime().reset();
  host::message_log().clear();
  step(std::string("(kro-set-default-shape ") + q(site.shape) + " " + std::to_string(site.row) + ")");
  root_current();
  runtime().feed("rigid_cable " + q(name) + " " + site.typed);
  ASSERT_TRUE(running());
  if (*site.midrun) step(site.midrun);
  runtime().feed("complete");
  ASSERT_FALSE(running());
  ASSERT_TRUE(errors().empty()) << errors().front();
  step(with_name(d.form, name));
  step(std::string("(host-set-user-units :length ") + units + ")");
  root_current();
  host::message_log().clear();

  runtime().feed("rigid_cable :cable_part " + q(name));
  ASSERT_TRUE(running());
  const std::vector<std::string> shown = errors();
  ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "no message" : shown.back());
  const std::string& m = shown.front();
  EXPECT_EQ(m.rfind(d.opens, 0), 0u) << m;
  EXPECT_TRUE(ends_with(m, d.closes)) << m;
  // One advice, closing it.
  EXPECT_EQ(count(m, "build the cable to keep") + count(m, "Build or OK"), 1u) << m;
  EXPECT_EQ(run("(get-cable-var :need_build)"), "T");

  host::message_log().clear();
  runtime().feed("complete");
  ASSERT_FALSE(running()) << (errors().empty() ? "no message" : errors().back());
  EXPECT_TRUE(errors().empty()) << errors().front();
  open_quietly(name);
  runtime().feed("cancel");
}

TEST_F(StoredLengthValues, AReplacedValueTheLengthCountsIsNamedAloneOnce) {
  int n = 0;
  for (const Site& site : kSites) {
    for (const Damage& d : kDamages) {
      if ((d.sites & site.bit) == 0) continue;
      for (const char* units : {":mm", ":inch"}) {
        const std::string name = "/l" + std::to_string(n++);
        SCOPED_TRACE(name + " " + site.shape + " " + site.typed + " " + d.form + " " + units);
        open_damaged(site, d, units, name);
        step("(host-set-user-units :length :mm)");
      }
    }
  }
}

}  // namespace
