// Values typed into the main dialog's choice and number fields, as a person
// types them, at every kind of site (round, flat, a shape without bend
// radii): a value the field cannot take is refused in words, the field asks
// again and the value held before stays; the word a refusal advises is
// taken as it reads; a typed -0 is 0.
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/stored_records.h"

namespace {

using host::dialogs::runtime;

constexpr const char* kHelpers = R"LISP(
;; Whether any coordinate of the points table's rows is a negative zero.
(defun negative-zero-rows-p ()
  (some (lambda (p) (some (lambda (c) (and (zerop c) (minusp (float-sign c))))
                          (list (gpnt3d-x p) (gpnt3d-y p) (gpnt3d-z p))))
        (kro-get-points-list nil)))
)LISP";

constexpr const char* kMaterialPrompt = "Specify the material of the Cable";
constexpr const char* kConn1Prompt = "Specify the connector for end #1.";
// The build method is no path input: the dialog's top prompt follows it.
constexpr const char* kCableTopPrompt = "Select a cable option or click OK";

// One typed input at a site whose cable holds the material and colour the
// site starts with ("PVC" and its colour on the round shape, which lists
// materials; none on the others, which list none).
struct Typed {
  const char* sites;  // the sites it is typed at ("round flat bare")
  const char* typed;
  const char* told;    // the error shown ("" for none; SHAPE: the site's shape)
  const char* prompt;  // the prompt the dialog then waits with ("" for the field left)
  const char* var;     // the cable value read after it
  const char* held;    // that value then (null: as before the input)
};

const Typed kTyped[] = {
    // A material the shape does not list, or no text at all.
    {"round flat bare", ":cable_material 42",
     "The number 42 was not taken: the cable dialog asks here for Cable Mat'l, CHOICES; type CHOICES, or :points to go "
     "on adding points",
     kMaterialPrompt, ":cable_material", nullptr},
    {"round flat bare", ":cable_material \"nosuchmat\"",
     "The name \"nosuchmat\" was not taken: the cable dialog asks here for Cable Mat'l, CHOICES; type CHOICES, or "
     ":points to go on adding points",
     kMaterialPrompt, ":cable_material", nullptr},
    {"flat bare", ":cable_material \"PVC\"",
     "The name \"PVC\" was not taken: the cable dialog asks here for Cable Mat'l, CHOICES; type CHOICES, or :points to "
     "go on adding points",
     kMaterialPrompt, ":cable_material", nullptr},
    {"round flat bare", ":cable_material 42",
     "The number 42 was not taken: the cable dialog asks here for Cable Mat'l, CHOICES; type CHOICES, or :points to go "
     "on adding points",
     kMaterialPrompt, ":cable_col", nullptr},
    // A choice is taken by the words its list shows: a material's name
    // unquoted, in any letter case; the build method by its label.
    {"round", ":cable_material silicone", "", "", ":cable_material", "\"Silicone\""},
    {"round", ":cable_material PVC", "", "", ":cable_material", "\"PVC\""},
    {"flat bare", ":cable_material PVC",
     "The text PVC was not taken: the cable dialog asks here for Cable Mat'l, CHOICES; type CHOICES, or :points to go "
     "on adding points",
     kMaterialPrompt, ":cable_material", nullptr},
    {"round flat bare", ":build_method AsAssy", "", kCableTopPrompt, ":build_method", ":ASSY"},
    {"round flat bare", ":build_method aspart", "", kCableTopPrompt, ":build_method", ":PART"},
    // "" (no material) is taken on every shape.
    {"round flat bare", ":cable_material \"\"", "", "", ":cable_material", "NIL"},
    // A connector the catalog does not hold; the "none" its refusal advises,
    // in any letter case, is no connector.
    {"round", ":conn1 \"nosuch\"",
     "The connector \"nosuch\" is not in the connector catalog of the shape SHAPE: choose a connector of the "
     "catalog, or none",
     kConn1Prompt, ":conn1", nullptr},
    // A shape without connectors advises only what it takes.
    {"flat bare", ":conn1 \"nosuch\"",
     "The connector \"nosuch\" cannot be taken: the shape SHAPE has no connectors; enter none", kConn1Prompt, ":conn1",
     nullptr},
    {"round flat bare", ":conn1 none", "", "", ":conn1", "\"0000-0000\""},
    {"round flat bare", ":conn2 \"None\"", "", "", ":conn2", "\"0000-0000\""},
    {"round flat bare", ":conn1 NONE", "", "", ":conn1", "\"0000-0000\""},
    // Words that only look like none stay refused.
    {"round", ":conn1 nil",
     "The connector \"nil\" is not in the connector catalog of the shape SHAPE: choose a connector of the catalog, "
     "or none",
     kConn1Prompt, ":conn1", nullptr},
    // The build method's choices are its own.
    {"round flat bare", ":build_method :foo",
     "The option :foo was not taken: the cable dialog has no option :foo; it asks here for Method, one of :part or "
     ":assy; type one of :part or :assy, or :points to go on adding points",
     "Enter Method", ":build_method", nullptr},
    {"round", ":build_method 3",
     "The number 3 was not taken: the cable dialog asks here for Method, one of :part or :assy; type one of :part or "
     ":assy, or :points to go on adding points",
     "Enter Method", ":build_method", nullptr},
    {"round", ":build_method \"part\"",
     "The name \"part\" was not taken: the cable dialog asks here for Method, one of :part or :assy; type one of :part "
     "or :assy, or :points to go on adding points",
     "Enter Method", ":build_method", nullptr},
    // A typed -0 is 0, in a length and in an angle.
    {"round flat bare", ":bend_rad -0", "", "", ":bend_rad", "0.0"},
    {"round flat bare", ":bend_rad -0.0", "", "", ":bend_rad", "0.0"},
    {"round flat bare", ":conn1_rot -0", "", "", ":conn1_rot", "0.0"},
    {"round flat bare", ":shape_rot -0.0", "", "", ":shape_rot", "0.0"},
};

bool typed_at(const Typed& t, const std::string& site) {
  std::string sites = std::string(" ") + t.sites + " ";
  return sites.find(" " + site + " ") != std::string::npos;
}

// SHAPE: the site's shape; CHOICES: its materials, as a refusal names them.
std::string with_shape(std::string text, const std::string& shape) {
  if (std::size_t at = text.find("SHAPE"); at != std::string::npos) text.replace(at, 5, shape);
  const std::string choices = shape == "Round" ? "one of PVC or Silicone" : "one of the choices of its list";
  for (std::size_t at; (at = text.find("CHOICES")) != std::string::npos;) text.replace(at, 7, choices);
  return text;
}

class TypedChoices : public test::SampleCatalogs {
 protected:
  void SetUp() override { load((std::string(test::kSiteShapes) + test::kStoredRecordHelpers + kHelpers).c_str()); }
  void TearDown() override { runtime().reset(); }
  static std::string prompt() {
    std::vector<std::string> p = host::message_log().texts(host::MessageKind::prompt);
    return p.empty() ? "" : p.back();
  }
  static const char* top_prompt() {
    return "Select 3D points to append to the table. Insert above a point by first "
           "selecting its row.";
  }
};

// Each input of the table at each site it names, typed into one running
// dialog after the other: the message shown, the prompt waited with, and
// the value held after.
TEST_F(TypedChoices, EachTypedValueIsTakenOrRefusedInWordsKeepingTheValueHeld) {
  for (const test::CableSite& site : test::kCableSites) {
    SCOPED_TRACE(site.name);
    step(site.use);
    runtime().feed("rigid_cable \"/t\" 0,0,0 200,0,0 200,200,0");
    if (std::string(site.name) == "round") runtime().feed(":cable_material \"PVC\"");
    ASSERT_TRUE(errors().empty()) << errors().front();
    for (const Typed& t : kTyped) {
      if (!typed_at(t, site.name)) continue;
      SCOPED_TRACE(t.typed);
      std::string before = run(std::string("(get-cable-var ") + t.var + ")");
      host::message_log().clear();
      runtime().feed(t.typed);
      std::string told = with_shape(t.told, site.shape.uid);
      EXPECT_EQ(errors(), told.empty() ? std::vector<std::string>{} : std::vector<std::string>{told});
      EXPECT_EQ(prompt(), *t.prompt ? t.prompt : top_prompt());
      EXPECT_EQ(run(std::string("(get-cable-var ") + t.var + ")"), t.held ? t.held : before);
      ASSERT_TRUE(running());
    }
    runtime().feed("cancel");
    ASSERT_FALSE(running());
  }
}

// A refused material leaves the colour it gave the cable, and the field's
// value, as they were.
TEST_F(TypedChoices, ARefusedMaterialLeavesTheColourAndTheField) {
  for (const test::CableSite& site : test::kCableSites) {
    SCOPED_TRACE(site.name);
    step(site.use);
    runtime().feed("rigid_cable \"/t\" 0,0,0 200,0,0 200,200,0 :cable_col 10,20,30");
    if (std::string(site.name) == "round") runtime().feed(":cable_material \"Silicone\"");
    std::string colour = run("(get-cable-var :cable_col)");
    std::string shown = field("cable_material");
    for (const char* typed : {":cable_material 42", ":cable_material \"nosuchmat\"", ":cable_material none"}) {
      SCOPED_TRACE(typed);
      host::message_log().clear();
      runtime().feed(typed);
      EXPECT_EQ(errors().size(), 1u);
      EXPECT_EQ(run("(get-cable-var :cable_col)"), colour);
      EXPECT_EQ(field("cable_material"), shown);
    }
    runtime().feed("cancel");
  }
}

// A cable whose connectors were typed as none, and whose first point was
// typed -0,-0,-0, builds; opened again, OK says nothing and changes nothing.
TEST_F(TypedChoices, ConnectorsTypedAsNoneBuildAndOpenUnchanged) {
  for (const test::CableSite& site : test::kCableSites) {
    SCOPED_TRACE(site.name);
    step(site.use);
    root_current();
    std::string name = std::string("/n-") + site.name;
    std::string bend = site.shape.bend > 0 ? " :bend_rad " + std::to_string(static_cast<int>(site.shape.bend)) : "";
    host::message_log().clear();
    runtime().feed("rigid_cable \"" + name + "\" -0,-0,-0 200,0,0 200,200,0" + bend + " :conn1 none :conn2 \"None\"");
    EXPECT_EQ(run("(negative-zero-rows-p)"), "NIL");
    runtime().feed("complete");
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(run("(list (stored-prop \"" + name + "\" :conn1) (stored-prop \"" + name + "\" :conn2))"),
              "(\"0000-0000\" \"0000-0000\")");
    root_current();
    std::string record = run("(prin1-to-string (stored-data \"" + name + "\"))");
    std::string digest = run("(host-model-digest)");
    host::message_log().clear();
    runtime().feed("rigid_cable :cable_part \"" + name + "\" complete");
    ASSERT_FALSE(running());
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_TRUE(warnings().empty()) << warnings().front();
    EXPECT_EQ(run("(prin1-to-string (stored-data \"" + name + "\"))"), record);
    EXPECT_EQ(run("(host-model-digest)"), digest);
  }
}

}  // namespace
