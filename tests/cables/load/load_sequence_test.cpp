// What the cable application's load leaves for the dialogs and for other
// modules: the points button the points and components panels open at, and
// the main command reached bare from the host's packages.
#include "tests/cables/sample_catalogs_fixture.h"

namespace {

class LoadSequence : public test::SampleCatalogs {
 protected:
  void SetUp() override { load(""); }
};

TEST_F(LoadSequence, WhatTheLoadLeavesForTheDialogsAndOtherModules) {
  struct Row {
    const char* form;
    const char* answer;
  } rows[] = {
      // Known before the main dialog ever ran: the panels open beside it.
      {"*kro-widget-points-tb*", "\"RIGID_CABLE-POINTS-TB\""},
      {"(nth-value 1 (find-symbol \"RIGID_CABLE\" \"LUMO-CABLES\"))", ":EXTERNAL"},
      {"(eq (find-symbol \"RIGID_CABLE\" \"OLI\") 'rigid_cable)", "T"},
      {"(nth-value 1 (find-symbol \"RIGID_CABLE\" \"OLI\"))", ":EXTERNAL"},
      {"(eq (find-symbol \"RIGID_CABLE\" \"MEI\") 'rigid_cable)", "T"},
  };
  for (const Row& r : rows) EXPECT_EQ(run(r.form), r.answer) << r.form;
}

}  // namespace
