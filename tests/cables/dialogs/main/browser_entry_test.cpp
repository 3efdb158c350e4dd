// The main dialog's optional fields and its structure-browser entry: what a
// customization's kro-set-ui-visibility call shows, and "Modify Cable"
// offered on cable parts only, once however often the module loads.
#include "host/dialogs/action_runtime.h"
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

class BrowserEntry : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(""); }
  void TearDown() override { host::dialogs::runtime().reset(); }
};

TEST_F(BrowserEntry, ACallNamingSomeFieldsResetsTheOthersToTheirDefaults) {
  EXPECT_EQ(run("*kro-ui-visible*"),
            "(:CREATOR NIL :CREATE_DATE NIL :PART_NUMBER NIL :PART_REV NIL :WRITE_BND T :BND_FILE T "
            ":COPILOT_AUTODIR NIL :CABLE_FEEDBACK NIL :MTBAR_MODE T :CHECK_RULES NIL)");
  step("(kro-set-ui-visibility :check_rules t :mtbar_mode nil)");
  EXPECT_EQ(run("(kro-set-ui-visibility :creator t)"),
            "(:CREATOR T :CREATE_DATE NIL :PART_NUMBER NIL :PART_REV NIL :WRITE_BND T :BND_FILE T "
            ":COPILOT_AUTODIR NIL :CABLE_FEEDBACK NIL :MTBAR_MODE T :CHECK_RULES NIL)");
  EXPECT_NE(run("(kro-set-ui-visibility :colour t)").find("ERROR"), std::string::npos);
}

TEST_F(BrowserEntry, ModifyCableIsOfferedOnCablesAndOpensTheDialogOnThem) {
  step(
      "(progn (lay-out '((0 0 0) (100 0 0) (100 100 0)))"
      " (kro-build-rigid-cable \"/cable1\" :shape-params (list :uid \"Round\" :params"
      "  (host-read-logical-table-row \"Round\" :row 1 :units :internal) :bend-rad 30))"
      " (create_part :owner \"/\" :name \"plain\"))");
  ASSERT_EQ(run("(and (kro-cable-obj-p (host-pathname-to-obj \"/cable1\")) t)"), "T");
  ASSERT_EQ(run("(host-inq-obj-pathname (host-pathname-to-obj \"/plain\"))"), "\"/plain\"");
  // A second load adds no second entry.
  test::load_module("lumo_cables");
  EXPECT_EQ(run("(modeler:browser-popup \"parcel-gbrowser\" \"/cable1\")"), "(\"Modify Cable\")");
  EXPECT_EQ(run("(modeler:browser-popup \"parcel-gbrowser\" \"/plain\")"), "NIL");
  step("(modeler:choose-popup-entry \"parcel-gbrowser\" \"/cable1\" \"Modify Cable\")");
  // The entry types "rigid_cable :cable_part \"/cable1\"": the dialog runs on that cable.
  EXPECT_FALSE(host::dialogs::runtime().running().empty());
  EXPECT_EQ(run("(host-inq-obj-pathname (get-kro-cable-var-part))"), "\"/cable1\"");
  host::dialogs::runtime().feed("cancel");
}

// A cable opened for modification in mini-toolbar mode starts with the
// dialog's panel hidden; outside that mode the panel shows.
TEST_F(BrowserEntry, ACableModifiedInMiniToolbarModeStartsWithoutThePanel) {
  step(
      "(progn (lay-out '((0 0 0) (100 0 0) (100 100 0)))"
      " (kro-build-rigid-cable \"/cable1\" :shape-params (list :uid \"Round\" :params"
      "  (host-read-logical-table-row \"Round\" :row 1 :units :internal) :bend-rad 30))"
      " (elan::current_part (host-pathname-to-obj \"/cable1\")))");
  auto panel_shown = [] { return run("(not (search \"(not shown)\" (car (modeler:panel \"RIGID_CABLE\"))))") == "T"; };
  host::dialogs::runtime().feed("rigid_cable");
  EXPECT_TRUE(panel_shown());
  host::dialogs::runtime().feed("cancel");
  step("(setq *kro-mtbar-mode* t)");
  host::dialogs::runtime().feed("rigid_cable");
  EXPECT_EQ(run("(host-inq-obj-pathname (get-kro-cable-var-part))"), "\"/cable1\"");
  EXPECT_FALSE(panel_shown());
  host::dialogs::runtime().feed("cancel");
}

}  // namespace
