// The unit a session works in (mm or inch) and what the main dialog tells and
// stores, typed as a person types it on the sample catalogs:
// - every text that names a size to the user names it in the session's unit,
//   also after an earlier session in the other unit (what the plug-in learnt
//   of the catalog then is not kept as text);
// - a cable built in one unit and opened in the other opens in silence, and
//   OK with no change says nothing and changes nothing (the record keeps the
//   size text it was built with), at every kind of site;
// - a new size keeps the connectors its catalog still holds, and replaces
//   one it does not hold in words, naming the connector and the size.
#include <cstdio>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/model/model.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/said.h"
#include "tests/support/stored_records.h"

namespace {

using test::said;

using host::dialogs::runtime;

std::string q(const std::string& s) { return "\"" + s + "\""; }

// A connector catalog of the round cable in which "plug" fits the sizes 6
// and 8.
constexpr const char* kTwoSizeConnectors = R"LISP(
(kro-register-connectors "Round"
  :dir "parts" :title "Round cable connectors"
  :columns '(:con_num :part_num :part_desc :cable_dia :pref :strip_len :tip_dist :min_str :ref_plane_offset)
  :columnnames '("No." "Part #" "Description" "Cable dia." "Pref." "Strip length" "Tip dist." "Min. straight" "Ref. plane")
  :displaycolumns '(:part_num :part_desc :cable_dia :pref) :applycolumns '(:part_num)
  :types '(:number :string :string :length :string :length :length :length :length)
  :units '(nil nil nil :mm nil :mm :mm :mm :mm)
  :contents '((1 "plug" "Plug, straight" 6 "A" 8 3 12 5) (2 "plug" "Plug, straight" 8 "A" 8 3 12 5))
  :filter '((:equal :cable_dia :diameter)))
)LISP";

class SessionUnits : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(test::kStoredRecordHelpers); }
  void TearDown() override {
    runtime().reset();
    step("(host-set-user-units :length :mm)");
  }
  static bool running() { return !runtime().running().empty(); }
  static void type(const std::string& text) { runtime().feed(text); }
  static void units(const char* unit) { step(std::string("(host-set-user-units :length :") + unit + ")"); }
  static void root_current() { step("(elan::current_part (host-pathname-to-obj \"/\"))"); }
  // Errors and messages, in the order shown.
  static std::vector<std::string> told() {
    std::vector<std::string> all;
    for (const host::Message& m : host::message_log().entries())
      if (m.kind == host::MessageKind::error || m.kind == host::MessageKind::warning ||
          m.kind == host::MessageKind::message)
        all.push_back(m.text);
    return all;
  }
  static std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    return all;
  }
};

// Every text that names a size to the user, each tried in a session in mm,
// then in one in inches: the second names the size in inches, the size the
// size field takes.
struct NamedSize {
  const char* what;
  const char* setup;  // Lisp run before each session ("" for none)
  const char* mm;     // typed in the session in mm (NAME: the cable's name)
  const char* inch;   // typed in the session in inches
  const char* said_mm;
  const char* said_inch;
};

const NamedSize kNamedSizes[] = {
    {"the smaller size a refused bend's advice names (the dialog's build)", "",
     "rigid_cable NAME 0,0,0 100,0,0 100,100,0 :bend_rad 3 :build_cbl",
     "rigid_cable NAME 0,0,0 4,0,0 4,4,0 :bend_rad 0.11811023622 :build_cbl", "or choose the smaller size 4",
     "or choose the smaller size 0.157480315"},
    {"the size a typed connector does not fit", "",
     "rigid_cable NAME 0,0,0 100,0,0 :cable_dia_vals \"8\" :conn2 \"plug\"",
     "rigid_cable NAME 0,0,0 4,0,0 :cable_dia_vals \"0.3149606299\" :conn2 \"plug\"",
     "\"plug\" is not in the connector catalog of the shape Round for the size 8",
     "\"plug\" is not in the connector catalog of the shape Round for the size 0.3149606299"},
    {"the size a new size's connector is replaced for", "",
     "rigid_cable NAME 0,0,0 100,0,0 :conn2 \"plug\" :cable_dia_vals \"4\"",
     "rigid_cable NAME 0,0,0 4,0,0 :conn2 \"plug\" :cable_dia_vals \"0.157480315\"",
     "Connector 2 \"plug\" is not offered for the size 4 of the shape Round",
     "Connector 2 \"plug\" is not offered for the size 0.157480315 of the shape Round"},
    {"the size a cable keeps for a refused stored size",
     "(progn (init-cable-vars) (set-cable-var :shape-uid \"Round\") (set-cable-var :current-shape-params "
     "(host-read-logical-table-row \"Round\" :row 1 :units :internal)) (lay-out '((0 0 0) (100 0 0)) :rad 30) "
     "(kro-build-rigid-cable NAME :wire-feedback (get-kro-var-wire-feedback) :shape-params (list :uid \"Round\" "
     ":params (get-cable-var :current-shape-params) :bend-rad 30)) (kro-delete-preview-shape) "
     "(turn-cable-line-feedback-off) (set-prop NAME :current-shape-params '(:diameter 0 :min_str_dist 30)) t)",
     "rigid_cable :cable_part NAME", "rigid_cable :cable_part NAME", "The cable keeps the size 6 ",
     "The cable keeps the size 0.2362204724 "},
};

TEST_F(SessionUnits, EveryTextNamingASizeNamesItInTheSessionsUnit) {
  int n = 0;
  for (const NamedSize& c : kNamedSizes) {
    SCOPED_TRACE(c.what);
    for (bool inch : {false, true}) {
      const std::string name = q("/n" + std::to_string(n++));
      auto named = [&](std::string text) {
        for (std::size_t at = text.find("NAME"); at != std::string::npos; at = text.find("NAME"))
          text.replace(at, 4, name);
        return text;
      };
      root_current();
      if (*c.setup) step(named(c.setup));
      units(inch ? "inch" : "mm");
      host::message_log().clear();
      type(named(inch ? c.inch : c.mm));
      std::string all = joined(told());
      EXPECT_NE(all.find(inch ? c.said_inch : c.said_mm), std::string::npos)
          << (inch ? "in inches: " : "in mm: ") << all;
      runtime().reset();
      units("mm");
    }
  }
}

// A size change and the connectors: the connector a new size's catalog
// holds stays without a word; one it does not hold is replaced by no
// connector and the user is told, naming it and the size.
struct SizeChange {
  const char* typed;  // after the points of a new cable of size 6 (Round)
  const char* pick;   // then the shape picked in the shape panel, its second size applied ("" for none)
  const char* conn1;  // the connectors the cable then holds
  const char* conn2;
  const char* said;  // the message ("" for none)
};

const SizeChange kSizeChanges[] = {
    {":conn2 \"plug\" :cable_dia_vals \"8\"", "", "0000-0000", "plug", ""},
    {":conn1 \"plug\" :conn2 \"plug\" :cable_dia_vals \"6\"", "", "plug", "plug", ""},
    {":conn2 \"plug\" :cable_dia_vals \"4\"", "", "0000-0000", "0000-0000",
     "Connector 2 \"plug\" is not offered for the size 4 of the shape Round: the cable takes no connector "
     "until you choose another"},
    {":conn1 \"plug\" :conn2 \"plug\" :cable_dia_vals \"4\"", "", "0000-0000", "0000-0000",
     "Connector 2 \"plug\" is not offered for the size 4 of the shape Round: the cable takes no connector "
     "until you choose another"},
    // Another shape, picked in the shape panel: its catalog holds no connector.
    {":conn1 \"plug\" :cable_dia_vals", "Flat cable", "0000-0000", "0000-0000",
     "Connector 1 \"plug\" is not offered for the size 20 2 of the shape Flat: the cable takes no connector "
     "until you choose another"},
};

TEST_F(SessionUnits, ANewSizeKeepsTheConnectorsItsCatalogHoldsAndNamesThoseItReplaces) {
  step(kTwoSizeConnectors);
  int n = 0;
  for (const SizeChange& c : kSizeChanges) {
    SCOPED_TRACE(c.typed);
    type("rigid_cable " + q("/k" + std::to_string(n++)) + " 0,0,0 100,0,0");
    host::message_log().clear();
    type(c.typed);
    if (*c.pick) {
      step(std::string("(modeler:pick \"KRO-SHAPE-RA\" ") + q(c.pick) + ")");
      step("(modeler:click-rows \"KRO-SHAPE-DT\" 1)");
      step("(modeler:apply-table \"KRO-SHAPE-DT\")");
    }
    ASSERT_TRUE(running());
    EXPECT_EQ(run("(list (get-cable-var :conn1) (get-cable-var :conn2) pers::ext-rigid_cable-conn1 "
                  "pers::ext-rigid_cable-conn2)"),
              "(" + q(c.conn1) + " " + q(c.conn2) + " " + q(c.conn1) + " " + q(c.conn2) + ")");
    std::vector<std::string> said = told();
    // The last size's message: an earlier size of the case may have said its own.
    if (*c.said) {
      ASSERT_FALSE(said.empty());
      EXPECT_EQ(said.back(), c.said);
    } else {
      EXPECT_EQ(said, std::vector<std::string>{});
    }
    runtime().reset();
  }
}

// A bend-data file that gives a size and no connectors: the cable's
// connector stays where the file's size offers it, and is replaced in words
// where it does not.
TEST_F(SessionUnits, AFilesSizeKeepsOnlyTheConnectorsItOffers) {
  step(kTwoSizeConnectors);
  const struct {
    const char* size;  // the file's size row
    const char* conn2;
    const char* said;
  } cases[] = {
      {"(:DIAMETER 8 :MIN_STR_DIST 40)", "plug", ""},
      {"(:DIAMETER 4 :MIN_STR_DIST 20)", "0000-0000",
       "Connector 2 \"plug\" is not offered for the size 4 of the shape Round: the cable takes no connector "
       "until you choose another"},
  };
  const std::string file = ::testing::TempDir() + "session_units_test.bnd";
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f,
                 "****************************************************\nC\n    30\nS\nRound\n%s\nXXX\nP\n"
                 "                  0             0 0\n                100             0 0\n"
                 "                100           100 0\nXXX\n",
                 c.size);
    std::fclose(f);
    type("rigid_cable " + q("/f" + std::to_string(n++)) + " 0,0,0 100,0,0 :conn2 \"plug\"");
    host::message_log().clear();
    type(":bnd_file " + q(file));
    EXPECT_EQ(run("(list (get-cable-var :conn2) pers::ext-rigid_cable-conn2)"),
              "(" + q(c.conn2) + " " + q(c.conn2) + ")");
    std::vector<std::string> said = told();
    if (*c.said)
      EXPECT_EQ(said, std::vector<std::string>{c.said});
    else
      EXPECT_EQ(said, std::vector<std::string>{});
    runtime().reset();
  }
  std::remove(file.c_str());
}

// A cable built in one unit and opened in the other, at every kind of site
// with its default shape and another: opened, then OK with no change, says
// nothing and leaves the record and the model as they were; opened again in
// the unit it was built in, the same. A size typed anew in the other unit
// is stored as typed there.
struct AcrossUnits {
  const test::CableSite* site;
  bool other;
  const char* built;   // the unit the cable is built in
  const char* opened;  // the unit it is opened in
  const test::SiteShape& shape() const { return other ? site->other : site->shape; }
  friend void PrintTo(const AcrossUnits& c, std::ostream* os) {
    *os << c.site->name << (c.other ? " other " : " default ") << c.built << " to " << c.opened;
  }
};

class RoundTripAcrossUnits : public SessionUnits, public ::testing::WithParamInterface<AcrossUnits> {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    load((std::string(test::kStoredRecordHelpers) + test::kSiteShapes).c_str(),
         std::string("(progn ") + GetParam().site->use + ")");
  }
  static void open_and_ok_in_silence(const char* unit) {
    SCOPED_TRACE(std::string("opened in ") + unit);
    units(unit);
    root_current();
    const std::string record = run("(stored-data \"/s\")");
    const std::string digest = host::model().digest();
    host::message_log().clear();
    type("rigid_cable :cable_part \"/s\"");
    EXPECT_TRUE(running());
    EXPECT_EQ(said(), std::vector<std::string>{}) << "opening";
    type("complete");
    EXPECT_FALSE(running());
    EXPECT_EQ(said(), std::vector<std::string>{}) << "OK with no change";
    EXPECT_EQ(run("(stored-data \"/s\")"), record);
    EXPECT_EQ(host::model().digest(), digest);
  }
};

TEST_P(RoundTripAcrossUnits, BuiltInOneUnitOpensAndOksInTheOtherInSilence) {
  const AcrossUnits& c = GetParam();
  const bool inch = std::string(c.built) == "inch";
  const double per = inch ? 25.4 : 1.0;
  units(c.built);
  root_current();
  // The L of two legs of 200 mm, in the unit typed, bent where the shape
  // has no bend radii at the radius a person types.
  auto len = [&](double mm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", mm / per);
    return std::string(text);
  };
  type("rigid_cable \"/s\"");
  if (c.other) {
    type(":cable_dia_vals");
    step(std::string("(modeler:pick \"KRO-SHAPE-RA\" ") + q(c.shape().display) + ")");
    step("(modeler:click-rows \"KRO-SHAPE-DT\" " + std::to_string(c.shape().row) + ")");
    step("(modeler:apply-table \"KRO-SHAPE-DT\")");
  }
  std::string bend = c.shape().bend > 0 ? " :bend_rad " + len(c.shape().bend) : "";
  std::string leg = len(200);
  host::message_log().clear();
  type(bend + " 0,0,0 " + leg + ",0,0 " + leg + "," + leg + ",0 complete");
  ASSERT_FALSE(running()) << joined(said());
  ASSERT_EQ(said(), std::vector<std::string>{}) << "the build";
  const std::string built_text = run("(stored-prop \"/s\" :cable_dia)");

  open_and_ok_in_silence(c.opened);
  EXPECT_EQ(run("(stored-prop \"/s\" :cable_dia)"), built_text);
  open_and_ok_in_silence(c.built);

  // The size shown in the other unit and typed again there is the size
  // the record names: its text stays the one it was built with.
  units(c.opened);
  root_current();
  type("rigid_cable :cable_part \"/s\"");
  std::string size = run("pers::ext-rigid_cable-cable_dia_vals");
  EXPECT_NE(size, built_text) << "the size field shows the size in the unit opened in";
  host::message_log().clear();
  type(":cable_dia_vals " + size + " complete");
  EXPECT_FALSE(running());
  EXPECT_EQ(run("(stored-prop \"/s\" :cable_dia)"), built_text) << "the same size keeps its stored text";
}

std::vector<AcrossUnits> across_units() {
  std::vector<AcrossUnits> all;
  for (const test::CableSite& site : test::kCableSites)
    for (bool other : {false, true})
      for (auto [built, opened] : {std::pair{"inch", "mm"}, std::pair{"mm", "inch"}})
        all.push_back({&site, other, built, opened});
  return all;
}

INSTANTIATE_TEST_SUITE_P(EverySite, RoundTripAcrossUnits, ::testing::ValuesIn(across_units()),
                         [](const ::testing::TestParamInfo<AcrossUnits>& info) {
                           return std::string(info.param.site->name) + (info.param.other ? "_other_" : "_default_") +
                                  info.param.built + "_to_" + info.param.opened;
                         });

}  // namespace
